#include "F_Parametri.h"

#include "Application.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "DBMemo.h"
#include "FocusFrame.h"
#include "Fonts.h"
#include "Label.h"
#include "LazyLoading.h"
#include "NidoraData.h"
#include "Place.h"
#include "Table.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QWindow>

TFParametri *FParametri = nullptr;

namespace {

const QString kSans = QStringLiteral("MS Sans Serif");

// Where the window opens the first time, frame included.
const QRect kOuterGeometry(196, 68, 812, 637);

} // namespace

TFParametri::TFParametri(NidoraData &nidoraData, QWidget *parent)
    : QDialog(parent), m_data(nidoraData)
{
    setObjectName(QStringLiteral("FParametri"));
    if (!LazyLoading::enabled())
        build();
}

// The controls are made the first time the window is shown: until then it
// costs start-up nothing, and its bound controls follow no record.
void TFParametri::setVisible(bool visible)
{
    if (visible && !m_built)
        build();
    QDialog::setVisible(visible);
}

void TFParametri::build()
{
    m_built = true;
    createControls();
    auto on = [this](QPushButton *sender, void (TFParametri::*handler)(QObject *)) {
        connect(sender, &QPushButton::clicked, this, [this, sender, handler] {
            Application::guard([&] { (this->*handler)(sender); });
        });
    };
    on(BitBtn1, &TFParametri::BitBtn1Click);
    on(BitBtn2, &TFParametri::BitBtn2Click);
    on(BBDatazione, &TFParametri::BBDatazioneClick);
    offerDataSetActions();
}

void TFParametri::createControls()
{
    setObjectName(QStringLiteral("FParametri"));
    setWindowTitle(QStringLiteral("Nidora Impostazioni parametri programma"));
    setFont(defaultFormFont());
    setBackgroundRole(QPalette::Button);
    // A placed (moved) dialog is not centred over its parent when shown.
    move(kOuterGeometry.topLeft());
    resize(kOuterGeometry.size());

    const QFont labelFont = formFont(kSans, 10, true);
    auto label = [this, &labelFont](const char *name, const QString &text, int x, int y) {
        auto *l = new Label(QString(), this);
        l->setFont(labelFont);
        l->setText(text);
        return place(l, name, x, y);
    };
    auto memo = [this](const char *name, DataSource *source, const char *field, int x, int y, int w, int h) {
        auto *m = place(new DBMemo(this), name, x, y, w, h);
        m->bind(source, QLatin1String(field));
        return m;
    };
    auto button = [this](const char *name, const QString &text, int x, int y) {
        auto *b = place(new QPushButton(text, this), name, x, y, 75, 25);
        // Enter in an edit box must not press a button behind the user's back.
        b->setAutoDefault(false);
        return b;
    };

    Label1 = label("Label1", QStringLiteral("Periodo Esami per settimana:"), 8, 8);
    DBGrid1 = place(new DBGrid(this), "DBGrid1", 8, 24, 473, 225);
    DBGrid1->setDataSource(m_data.DSEsami);
    const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignVCenter;
    DBGrid1->setColumns({{QStringLiteral("Weekstart"), QStringLiteral("Dalla Sett."), 72, centred},
                         {QStringLiteral("Weekend"), QStringLiteral("Fino alla Sett."), 88, centred},
                         {QStringLiteral("Titolo"), QStringLiteral("Note Periodo Esami"), 270}});

    Label2 = label("Label2", QStringLiteral("Esami suggeriti:"), 488, 8);
    DBMemo1 = memo("DBMemo1", m_data.DSEsami, "Esami", 488, 24, 297, 225);
    DBMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Label4 = label("Label4", QStringLiteral("Note:"), 496, 256);
    DBMemo2 = memo("DBMemo2", m_data.DSEsami, "Note", 488, 280, 297, 105);

    Label3 = label("Label3", QStringLiteral("Informazione Contatti:"), 48, 264);
    DBMemo3 = memo("DBMemo3", m_data.DSNidora, "Contatti", 48, 280, 401, 161);
    Label5 = label("Label5", QStringLiteral("Etichetta Stampe:"), 48, 464);
    DBEdit1 = place(new DBEdit(this), "DBEdit1", 48, 488, 297, 21);
    DBEdit1->bind(m_data.DSNidora, QStringLiteral("Titolo"));
    DBMemo4 = memo("DBMemo4", m_data.DSNidora, "Report", 48, 512, 297, 73);

    // The underlined letter adds no character to the captions.
    BitBtn1 = button("BitBtn1", QStringLiteral("&Salva"), 544, 544);
    BitBtn2 = button("BitBtn2", QStringLiteral("&Annulla"), 696, 544);
    BBDatazione = button("BBDatazione", QStringLiteral("&Datazione…"), 544, 496);
    BBDatazione->resize(227, 25);
    BBDatazione->setToolTip(QStringLiteral("Datazione della gravidanza da ecografia o procreazione assistita"));
    BBDati = button("BBDati", QStringLiteral("Copie e &gravidanze…"), 544, 464);
    BBDati->resize(227, 25);
    BBDati->setToolTip(QStringLiteral("Copia di sicurezza, ripristino, nuova gravidanza, gravidanze archiviate"));
    BBDati->setEnabled(false); // until the commands are given

    // Each control is read by a screen reader with the caption beside it.
    DBGrid1->setAccessibleName(QStringLiteral("Periodo esami per settimana"));
    DBMemo1->setAccessibleName(QStringLiteral("Esami suggeriti"));
    DBMemo2->setAccessibleName(QStringLiteral("Note"));
    DBMemo3->setAccessibleName(QStringLiteral("Informazione contatti"));
    DBEdit1->setAccessibleName(QStringLiteral("Etichetta stampe, titolo"));
    DBMemo4->setAccessibleName(QStringLiteral("Etichetta stampe, intestazione"));

    const QList<QWidget *> order{DBGrid1, DBMemo1, DBMemo2, DBMemo3, DBMemo4, BitBtn1, BitBtn2, DBEdit1, BBDati, BBDatazione};
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order.at(i), order.at(i + 1));
    DBGrid1->setFocus();
    FocusFrame::follow(this);
}

void TFParametri::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    // The frame's thickness is known once the window system has the window:
    // the client area is what is left of the designed outer size. Later
    // showings keep whatever size and place the user gave the window.
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    if (!frame.isNull())
        resize(kOuterGeometry.size().shrunkBy(frame));
}

void TFParametri::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // As "Annulla": the pending change is abandoned and the window closes.
        BitBtn2->click();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (auto *b = qobject_cast<QPushButton *>(focusWidget()))
            b->click();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TFParametri::BitBtn1Click(QObject *)
{
    if (m_data.TNidora->state() != Table::Browse)
        m_data.TNidora->post();
    if (m_data.Tesami->state() != Table::Browse)
        m_data.Tesami->post();
    close();
}

void TFParametri::BitBtn2Click(QObject *)
{
    m_data.TNidora->cancel();
    m_data.Tesami->cancel();
    close();
}

void TFParametri::BBDatazioneClick(QObject *)
{
    if (m_datingCommand)
        m_datingCommand();
}

void TFParametri::setDataSetActions(const QList<QAction *> &actions)
{
    m_dataSetActions = actions;
    if (m_built)
        offerDataSetActions();
}

void TFParametri::offerDataSetActions()
{
    const QList<QAction *> &actions = m_dataSetActions;
    auto *menu = new QMenu(BBDati);
    menu->setObjectName(QStringLiteral("PMDati"));
    for (QAction *action : actions) {
        // The command runs from the main window, with this one closed: a new
        // set is shown as the main window shows it.
        QAction *item = menu->addAction(action->text());
        item->setObjectName(action->objectName());
        connect(item, &QAction::triggered, this, [this, action] {
            close();
            action->trigger();
        });
    }
    BBDati->setMenu(menu);
    BBDati->setEnabled(!actions.isEmpty());
}
