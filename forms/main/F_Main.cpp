#include "F_Main.h"

#include "Application.h"
#include "Clock.h"
#include "DateFormat.h"
#include "DatePicker.h"
#include "DateValue.h"
#include "Dating.h"
#include "DBEdit.h"
#include "DBMemo.h"
#include "Dialogs.h"
#include "Field.h"
#include "Image.h"
#include "Label.h"
#include "NidoraData.h"
#include "DatabaseError.h"
#include "RecoveryFile.h"
#include "Session.h"
#include "Table.h"
#include "Termination.h"
#include "TrackBar.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <utility>

TFNidora *FNidora = nullptr;

TFNidora::TFNidora(NidoraData &nidoraData, QWidget *parent)
    : QWidget(parent), m_data(&nidoraData)
{
    // An error inside a record filter is shown; the record is judged by the
    // accept flag as it stood.
    m_data->Tesami->setFilterHandler([this](Table &table, bool &accept) {
        Application::guard([&] { TesamiFilterRecord(table, accept); });
    });
    m_data->Tprogressi->setFilterHandler([this](Table &table, bool &accept) {
        Application::guard([&] { TprogressiFilterRecord(table, accept); });
    });
    createControls();
    connectHandlers();
    m_dayTimer = new QTimer(this);
    m_dayTimer->setSingleShot(true);
    m_dayTimer->setTimerType(Qt::CoarseTimer);
    connect(m_dayTimer, &QTimer::timeout, this, [this] {
        Application::guard([this] { followToday(); });
        Application::guard([this] { remindVisits(); });
        armDayTimer();
    });
    Application::guard([this] { FormCreate(); });
}

TFNidora::~TFNidora() = default;

void TFNidora::connectHandlers()
{
    auto on = [this](auto *sender, auto signal, void (TFNidora::*handler)(QObject *)) {
        connect(sender, signal, this, [this, sender, handler] {
            Application::guard([&] { (this->*handler)(sender); });
        });
    };
    on(DMestruazione, &DatePicker::changed, &TFNidora::DMestruazioneChange);
    on(TBSettimane, &TrackBar::changed, &TFNidora::TBSettimaneChange);
    on(BBContatti, &QPushButton::clicked, &TFNidora::BBContattiClick);
    on(BBNew, &QPushButton::clicked, &TFNidora::BBNewClick);
    on(BBCancella, &QPushButton::clicked, &TFNidora::BBCancellaClick);
    on(BBStampa, &QPushButton::clicked, &TFNidora::BBStampaClick);
    on(BBInfo, &QPushButton::clicked, &TFNidora::BBInfoClick);
    on(Image3, &Image::clicked, &TFNidora::Image3Click);
    on(ModificaAnalisi1, &QAction::triggered, &TFNidora::ModificaAnalisi1Click);
    on(Datazione1, &QAction::triggered, &TFNidora::Datazione1Click);
}

// ---- life of the window ------------------------------------------------------

void TFNidora::FormCreate()
{
    m_data->SNidora->setActive(true);
}

void TFNidora::FormShow()
{
    // Until the figures are worked out they show nothing, never the
    // designer's placeholders.
    for (Label *figure : {Lsettimane, Lgiorni, Ldpp, LDayLeft, LConcepimento})
        figure->setText(QString());
    LDumNonImpostata->setVisible(false);
    const QString failures = openTables();
    m_today = Clock::today();
    DTPAppuntamento->setDateValue(DateValue::fromDate(m_today));
    DateFormat::setShortDateFormat(QStringLiteral("dd/mm/yyyy"));

    // A date that is missing, unreadable or beyond what the picker can show
    // is shown as not set, and stays as stored until she picks one.
    const QDate stored = m_data->TNidora->active() ? m_data->TNidoraDUM->asDate() : QDate();
    if (stored.isValid() && stored >= DMestruazione->minimumDate() && stored <= DMestruazione->maximumDate()) {
        DMestruazione->setDateValue(m_data->TNidoraDUM->asDateValue());
        DMestruazioneChange(this);
    } else {
        showDatingNotSet();
    }
    armDayTimer();
    remindVisits();
    if (!failures.isEmpty())
        throw EDatabaseError(failures);
}

// Wakes at the next local midnight, and at least once a minute: a timer
// does not see a suspend, nor a clock or time zone set anew.
void TFNidora::armDayTimer()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime midnight(now.date().addDays(1), QTime(0, 0));
    const qint64 untilMidnight = now.msecsTo(midnight) + 500;
    m_dayTimer->start(int(qBound(qint64(500), untilMidnight, qint64(60 * 1000))));
}

void TFNidora::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        Application::guard([this] { followToday(); });
        Application::guard([this] { remindVisits(); });
    }
}

void TFNidora::followToday()
{
    const QDate today = Clock::today();
    if (!m_today.isValid() || today == m_today || !isVisible() || terminationRequested())
        return;
    // Not under an open window, nor while she types a date or into the
    // settings record (the figures store the date with it): the next check
    // comes soon.
    Table *settings = m_data->TNidora;
    if (QApplication::activeModalWidget() || !settings->active() || settings->state() != Table::Browse
        || DMestruazione->isTyping() || DTPAppuntamento->isTyping())
        return;
    if (!DMestruazione->showsDate()) {
        // No last period yet: only the new-visit date follows the day.
        if (DTPAppuntamento->date() == m_today)
            DTPAppuntamento->setDateValue(DateValue::fromDate(today));
        m_today = today;
        return;
    }
    const int dayBeforeWeek = Dating::compute(DMestruazione->value(), m_today).weeks;
    const int shownWeek = TBSettimane->position();
    if (DTPAppuntamento->date() == m_today)
        DTPAppuntamento->setDateValue(DateValue::fromDate(today));
    m_today = today;
    // The date stored is the one shown: storing it again writes nothing.
    DMestruazioneChange(this);
    if (shownWeek != dayBeforeWeek)
        TBSettimane->setPosition(shownWeek); // she was looking at another week
}

// Opens every table that can be opened, so that the window shows what they
// hold even when one of them cannot be used; returns their errors, one a
// line, to be raised once the window is filled.
// A table file missing beside the others is made again as at a first start,
// and noted so that she is told (a first start, with no file at all, is not).
QString TFNidora::openTables()
{
    QStringList errors;
    QList<Table *> missing;
    bool anyFound = false;
    for (Table *table : m_data->tables()) {
        const QFileInfo file(QDir::current().absoluteFilePath(table->tableName()));
        if (file.exists() || file.isSymLink())
            anyFound = true;
        else
            missing << table;
    }
    for (Table *table : m_data->tables()) {
        try {
            table->open();
        } catch (const std::exception &error) {
            errors << QString::fromUtf8(error.what());
        }
    }
    m_tablesFailed = !errors.isEmpty();
    m_remadeTables.clear();
    for (Table *table : missing) {
        if (anyFound && table->active())
            m_remadeTables << table->tableName();
    }
    return errors.join(QLatin1Char('\n'));
}

// Shown after the window is filled (and after any error of the show).
void TFNidora::tellRemadeTables()
{
    const QStringList names = std::exchange(m_remadeTables, {});
    if (names.isEmpty())
        return;
    QStringList quoted;
    for (const QString &name : names)
        quoted << QLatin1Char('"') + name + QLatin1Char('"');
    const QString text = names.size() == 1
        ? QStringLiteral("Il file dei dati %1 non c'era accanto agli altri: è stato creato di nuovo, come al "
                         "primo avvio. Ciò che conteneva non è stato ritrovato.").arg(quoted.constFirst())
        : QStringLiteral("I file dei dati %1 non c'erano accanto agli altri: sono stati creati di nuovo, come al "
                         "primo avvio. Ciò che contenevano non è stato ritrovato.")
              .arg(quoted.join(QStringLiteral(", ")));
    warningBox(QStringLiteral("Nidora"), text, this);
}

void TFNidora::showDatingNotSet()
{
    DMestruazione->showNoDate(Clock::today());
    checkLastPeriod();
    LDumNonImpostata->setVisible(m_data->TNidora->active());
    // The panels follow the bar where it stands.
    TBSettimaneChange(this);
}

void TFNidora::FormClose()
{
    for (Table *table : m_data->tables()) {
        if (table->state() == Table::Edit || table->state() == Table::Insert)
            table->post();
    }
    for (Table *table : m_data->tables())
        table->close();
    m_data->SNidora->setActive(false);
}

void TFNidora::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    if (!m_placed) {
        centreOnScreen();
        m_placed = true;
    }
    Application::guard([this] { FormShow(); });
    tellRemadeTables();
}

void TFNidora::closeEvent(QCloseEvent *event)
{
    bool closed;
    if (!terminationRequested() && !m_closeFailed) {
        // A post that fails keeps the window open with the table still in edit.
        closed = Application::guard([this] { FormClose(); });
        m_closeFailed = !closed;
    } else {
        closed = closeSavingWhatCan(!terminationRequested());
    }
    if (closed)
        event->accept();
    else
        event->ignore();
}

// The close after one that failed, or an end ordered by a signal or by the
// desktop session: each pending record is posted on its own; what still cannot
// be saved is copied to a recovery file first, and the window closes without
// it once the user agrees (nobody is asked when the end was ordered).
bool TFNidora::closeSavingWhatCan(bool ask)
{
    const QList<Table *> tables = m_data->tables();
    QStringList reasons;
    for (Table *table : tables) {
        if (table->state() != Table::Edit && table->state() != Table::Insert)
            continue;
        try {
            table->post();
        } catch (const std::exception &error) {
            reasons << QString::fromUtf8(error.what());
        } catch (...) {
            reasons << QStringLiteral("Unknown error");
        }
    }
    if (reasons.isEmpty())
        return Application::guard([this] { FormClose(); });

    const QDateTime now = QDateTime::currentDateTime();
    const QString text = RecoveryFile::text({{QStringLiteral("Dati della mamma e impostazioni"), m_data->TNidora},
                                             {QStringLiteral("Esami del periodo"), m_data->Tesami},
                                             {QStringLiteral("Note della settimana"), m_data->Tprogressi},
                                             {QStringLiteral("Appuntamento"), m_data->TPrenotazioni}},
                                            reasons, now);
    QString failure;
    const QString path = RecoveryFile::save(text, now, &failure);
    const QString why = reasons.join(QLatin1Char('\n'));
    if (ask) {
        QString question = QStringLiteral("Non è stato possibile salvare nelle tabelle:\n%1\n\n").arg(why);
        if (!path.isEmpty())
            question += QStringLiteral("I testi non ancora salvati sono stati copiati nel file:\n%1\n\n"
                                       "Vuoi chiudere senza salvare nelle tabelle?")
                            .arg(QDir::toNativeSeparators(path));
        else
            question += QStringLiteral("Non è stato possibile nemmeno copiare i testi non salvati in un file "
                                       "di recupero (%1): chiudendo ora andranno persi. Scegli No per restare "
                                       "e copiarli a mano.\n\nVuoi chiudere senza salvare?")
                            .arg(failure);
        if (!confirmBox(question, MessageKind::Warning, this))
            return false;
    } else if (!path.isEmpty()) {
        std::fprintf(stderr, "Nidora: %s\nThe texts not yet saved were copied to %s\n", qPrintable(why),
                     qPrintable(QDir::toNativeSeparators(path)));
    } else {
        std::fprintf(stderr, "Nidora: %s\nThe texts not yet saved are lost: %s\n", qPrintable(why),
                     qPrintable(failure));
    }
    for (Table *table : tables) {
        table->cancel();
        table->close();
    }
    m_data->SNidora->setActive(false);
    m_closedWithoutSaving = true;
    m_recoveryFile = path;
    return true;
}

// ---- dating ---------------------------------------------------------------------

void TFNidora::DMestruazioneChange(QObject *)
{
    LDumNonImpostata->setVisible(false);
    // A scan or a transfer in force stands in for the last period: every
    // figure is computed from the date it gives.
    const PregnancyDating::Outcome inForce = datingInForce();
    const double from = inForce.inForce == PregnancyDating::Source::Menstrual
                          ? DMestruazione->value()
                          : DateValue::fromDate(inForce.lastPeriodInForce);
    const Dating dating = Dating::compute(from, Clock::today());
    Lsettimane->setText(dating.weeksText());
    Lgiorni->setText(dating.daysText());
    DateFormat::setShortDateFormat(QStringLiteral("dd/mm/yyyy"));
    Ldpp->setText(dating.dueDateText());
    showDatingSource(inForce);
    LConcepimento->setText(dating.conceptionText());
    LDayLeft->setText(dating.dayCountText());
    TBSettimane->setPosition(dating.weeks);
    checkLastPeriod();
    announceDating(dating);
    m_data->TNidora->edit();
    m_data->TNidoraDUM->setAsDateValue(DMestruazione->value());
    m_data->TNidora->post();
}

// ---- week bar and weekly panels ---------------------------------------------------

void TFNidora::TBSettimaneChange(QObject *)
{
    m_data->Tesami->setFiltered(true);
    m_data->Tprogressi->setFiltered(true);
    describeNotes();
}

void TFNidora::TesamiFilterRecord(Table &, bool &accept)
{
    const int week = TBSettimane->position();
    if (m_data->TesamiWeekstart->asInteger() > week) {
        accept = false;
        return;
    }
    accept = m_data->TesamiWeekend->asInteger() >= week;
}

void TFNidora::TprogressiFilterRecord(Table &, bool &accept)
{
    accept = m_data->TprogressiSettimana->asInteger() == TBSettimane->position();
}

// ---- contact card, other windows ---------------------------------------------------

void TFNidora::BBContattiClick(QObject *)
{
    DBMEBiglietto->setVisible(!DBMEBiglietto->isVisible());
    describeContactCard();
}

void TFNidora::ModificaAnalisi1Click(QObject *)
{
    m_data->Tesami->setFiltered(false);
    if (m_setupWindow)
        runModal(*m_setupWindow);
    m_data->Tesami->setFiltered(true);
}

void TFNidora::BBStampaClick(QObject *)
{
    if (m_reportPreview)
        m_reportPreview();
}

void TFNidora::BBInfoClick(QObject *)
{
    if (m_infoWindow)
        runModal(*m_infoWindow);
}

void TFNidora::Image3Click(QObject *)
{
    if (m_infoWindow)
        runModal(*m_infoWindow);
}

// ---- appointments ----------------------------------------------------------------------

void TFNidora::BBNewClick(QObject *)
{
    const QString question = QStringLiteral("Vuoi aggiungere un nuovo appuntamento per il ")
                             + DateFormat::formatDate(DTPAppuntamento->date());
    if (!confirmBox(question, MessageKind::Confirmation, this))
        return;
    m_data->TPrenotazioni->insert();
    m_data->TPrenotazioniData->setAsDateValue(DTPAppuntamento->value());
    m_data->TPrenotazioniAppuntamento->setAsString(
        inputBox(QStringLiteral("Descrizione"), QStringLiteral("Appuntamento:"), QString(), this,
                 m_data->TPrenotazioniAppuntamento->size()));
    m_data->TPrenotazioni->post();
}

void TFNidora::BBCancellaClick(QObject *)
{
    if (confirmBox(QStringLiteral("Vuoi cancellare l'appuntamento selezionato?"), MessageKind::Warning, this))
        m_data->TPrenotazioni->remove();
}
