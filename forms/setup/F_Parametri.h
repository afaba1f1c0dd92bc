#pragma once

#include <QDialog>
#include <QList>
#include <functional>

class DBEdit;
class DBGrid;
class DBMemo;
class Label;
class QAction;
class NidoraData;
class QPushButton;

// The setup window: every examination period, the contact text and the
// report heading. It has no tables of its own: its controls are bound to the
// data sources of the program's data, which it is given when it is made.
class TFParametri : public QDialog
{
    Q_OBJECT

public:
    explicit TFParametri(NidoraData &nidoraData, QWidget *parent = nullptr);

    // What "Datazione…" opens: the main window's dating dialog.
    void setDatingCommand(std::function<void()> command) { m_datingCommand = std::move(command); }
    // The main window's commands on the whole data set (backup, restore, new
    // pregnancy, archive), offered by the menu of BBDati.
    void setDataSetActions(const QList<QAction *> &actions);

    // Event handlers.
    void BitBtn1Click(QObject *sender);
    void BitBtn2Click(QObject *sender);
    void BBDatazioneClick(QObject *sender);

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Controls, each reached by its objectName from outside.
    Label *Label1, *Label2, *Label3, *Label4, *Label5;
    DBGrid *DBGrid1;
    DBMemo *DBMemo1, *DBMemo2, *DBMemo3, *DBMemo4;
    DBEdit *DBEdit1;
    QPushButton *BitBtn1, *BitBtn2;
    QPushButton *BBDatazione; // in the free corner above "Salva": no placed control moves
    QPushButton *BBDati;      // above it, in the same free corner

    void build();
    void createControls();
    void offerDataSetActions();

    NidoraData &m_data;
    bool m_built = false;
    bool m_placed = false;
    QList<QAction *> m_dataSetActions;
    std::function<void()> m_datingCommand;
};

extern TFParametri *FParametri;
