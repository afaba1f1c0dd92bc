#pragma once

#include "PregnancyDating.h"

#include <QDate>
#include <QStringList>
#include <QList>
#include <QWidget>
#include <functional>

class Announcer;
class ProportionalLayout;
struct Dating;
class DatePicker;
class DBEdit;
class DBGrid;
class DBMemo;
class DBText;
class Image;
class Label;
class QAction;
class QDialog;
class QMenu;
class QPushButton;
class QTimer;
class NidoraData;
class Table;
class TrackBar;
class VisitReminders;
class WeekScale;

// The main window: dating of the pregnancy, the week bar with the weekly
// panels, the appointments diary and the doors to the other windows. It shows
// the program's data (NidoraData), which it is given and which outlives it.
class TFNidora : public QWidget
{
    Q_OBJECT

public:
    // An error of FormCreate (the session's folders) escapes to the caller.
    explicit TFNidora(NidoraData &nidoraData, QWidget *parent = nullptr);
    ~TFNidora() override;

    // The windows this one opens.
    void setSetupWindow(QDialog *window) { m_setupWindow = window; }
    void setInfoWindow(QDialog *window) { m_infoWindow = window; }
    void setReportPreview(std::function<void()> preview) { m_reportPreview = std::move(preview); }
    void setJournalPreview(std::function<void()> preview) { m_journalPreview = std::move(preview); }
    // Opens an archived data set (its folder) to be read in a window of its own.
    using ArchiveViewer = std::function<void(const QString &folder)>;
    void setArchiveViewer(ArchiveViewer viewer) { m_archiveViewer = std::move(viewer); }
    const ArchiveViewer &archiveViewer() const { return m_archiveViewer; }
    // "Copia di sicurezza…", "Ripristina da una copia…", "Nuova gravidanza…",
    // "Gravidanze archiviate…" (DataSetCommands), for the setup window too.
    const QList<QAction *> &dataSetActions() const { return m_dataSetActions; }

    // Event handlers.
    void FormCreate();
    void FormShow();
    void FormClose();
    void DMestruazioneChange(QObject *sender);
    void TBSettimaneChange(QObject *sender);
    void TesamiFilterRecord(Table &dataSet, bool &accept);
    void TprogressiFilterRecord(Table &dataSet, bool &accept);
    void BBContattiClick(QObject *sender);
    void BBNewClick(QObject *sender);
    void BBCancellaClick(QObject *sender);
    void ModificaAnalisi1Click(QObject *sender);
    void BBStampaClick(QObject *sender);
    void BBInfoClick(QObject *sender);
    void Image3Click(QObject *sender);
    // "Datazione…": how the pregnancy was dated (the last period's pop-up
    // menu, Ctrl+D, and the setup window).
    void Datazione1Click(QObject *sender);
    // "Diario della gravidanza…": the journal of her notes and visits (the
    // examination list's pop-up menu, Ctrl+G).
    void DiarioGravidanza1Click(QObject *sender);

    // True once the window has closed leaving edits it could not save to the
    // tables (they were copied to a recovery file, if it could be written).
    bool closedWithoutSaving() const { return m_closedWithoutSaving; }
    // True when a table could not be opened at the last show: the window
    // shows what the others hold, and the program ends with an error code.
    bool tablesFailedToOpen() const { return m_tablesFailed; }
    // The recovery file written by the last close that could not save, or "".
    QString recoveryFile() const { return m_recoveryFile; }

    // The session, tables, data sources and fields this window shows.
    NidoraData &data() const { return *m_data; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Controls, each reached by its objectName from outside.
    Label *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9;
    Label *Label10, *Label11, *Label12, *Label13, *Label15, *Label17, *Label18, *Label19;
    WeekScale *Label14; // the week numbers over the bar's ticks
    Label *Lsettimane, *Lgiorni, *Ldpp, *LDayLeft, *LConcepimento;
    Label *LDumNonImpostata; // says so when no usable date of last period is stored
    Label *LDumAvviso;       // a date of last period after today or more than 44 weeks back
    QPushButton *BBInfo, *BBContatti, *BBStampa, *BBNew, *BBCancella;
    DBEdit *DBEMamma;
    DatePicker *DMestruazione;
    DatePicker *DTPAppuntamento;
    Image *Image1, *Image2, *Image3, *Image4;
    TrackBar *TBSettimane;
    DBMemo *DBMemo1, *DBMemo2, *DBMemo3, *DBMemo4, *DBMemo5;
    DBText *DBText1;
    DBGrid *DBGrid1;
    DBMemo *DBMEBiglietto;
    QMenu *PMSetup;
    QAction *ModificaAnalisi1;
    // Under the due date's caption: where the due date comes from, when not
    // from the last period; and the last period's pop-up menu.
    Label *LDatazione;
    QMenu *PMDatazione;
    QAction *Datazione1;

    // A new day (midnight, a wake from suspend, a change of the clock or of
    // the time zone): the figures, the week shown and the new-visit date
    // follow it, if they showed the day before; nothing is stored.
    void followToday();
    void armDayTimer();
    void createControls();
    void connectHandlers();
    void alignWeekStrip();
    void centreOnScreen();
    bool closeSavingWhatCan(bool ask);
    void createDatingControls();
    void createJournalControls();
    // Announces the visits of today and tomorrow not yet announced today.
    void remindVisits();
    // The keyboard's ways in: the window's shortcuts and the buttons' mnemonics.
    void createShortcuts();
    // Under the picker: asks her to check a date of last period after today
    // or more than 44 weeks back, until she confirms it or picks another.
    void createLastPeriodCheck();
    void checkLastPeriod();
    void confirmLastPeriod();
    void createAccessibleTexts();
    void describeNotes();
    void describeContactCard();
    void announceDating(const Dating &dating);
    // The dating in force for the date the picker holds, as the settings
    // record keeps it (the last period's alone while the record is closed).
    PregnancyDating::Outcome datingInForce() const;
    PregnancyDating::Input storedDating() const;
    void showDatingSource(const PregnancyDating::Outcome &dating);
    void assignDating(const PregnancyDating::Input &input); // the record is in edit
    QString openTables();
    void tellRemadeTables();
    void showDatingNotSet();

    NidoraData *const m_data;
    bool m_placed = false;
    bool m_closeFailed = false;
    bool m_closedWithoutSaving = false;
    bool m_tablesFailed = false;
    QStringList m_remadeTables; // files made again at the last show, beside the others
    QString m_recoveryFile;
    QDialog *m_setupWindow = nullptr;
    QDialog *m_infoWindow = nullptr;
    std::function<void()> m_reportPreview;
    std::function<void()> m_journalPreview;
    VisitReminders *m_reminders = nullptr;
    ArchiveViewer m_archiveViewer;
    QList<QAction *> m_dataSetActions;
    QDate m_today; // the day the figures were computed for
    QDate m_confirmedLastPeriod; // a date she was asked about and confirmed
    QTimer *m_dayTimer;
    Announcer *m_announcer = nullptr;
    QString m_spokenDating; // the dating last said
    ProportionalLayout *m_layout = nullptr;
};

extern TFNidora *FNidora;
