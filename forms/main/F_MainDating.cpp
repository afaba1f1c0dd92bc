// The main window's side of the dating by scan or assisted reproduction: the
// "Datazione…" command, the record fields that keep it, and the caption that
// says where the due date comes from.
#include "F_Main.h"

#include "Application.h"
#include "Clock.h"
#include "DatePicker.h"
#include "DatingDialog.h"
#include "Dialogs.h"
#include "Field.h"
#include "Fonts.h"
#include "Label.h"
#include "NidoraData.h"
#include "Place.h"
#include "Table.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

using namespace PregnancyDating;

void TFNidora::createDatingControls()
{
    // Under "Data Presunta Parto:", in the gap above the egg picture: no
    // placed control moves. Empty (and so invisible) while the last period
    // dates the pregnancy.
    LDatazione = new Label(QString(), this);
    LDatazione->setFont(formFont(QStringLiteral("MS Sans Serif"), 8, true));
    place(LDatazione, "LDatazione", 24, 139);

    PMDatazione = new QMenu(this);
    PMDatazione->setObjectName(QStringLiteral("PMDatazione"));
    Datazione1 = PMDatazione->addAction(QStringLiteral("Datazione…"));
    Datazione1->setObjectName(QStringLiteral("Datazione1"));
    Datazione1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    Datazione1->setShortcutContext(Qt::WindowShortcut);
    addAction(Datazione1); // the shortcut works wherever the focus is in the window
    DMestruazione->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DMestruazione, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PMDatazione->popup(DMestruazione->mapToGlobal(pos)); });
}

Input TFNidora::storedDating() const
{
    Table *settings = m_data->TNidora;
    const QDate lastPeriod = DMestruazione->date();
    if (!settings->active())
        return inputFrom([](const QString &) { return QVariant(); }, lastPeriod);
    return inputFrom([settings](const QString &field) { return settings->fieldByName(field)->value(); },
                     lastPeriod);
}

Outcome TFNidora::datingInForce() const
{
    return resolve(storedDating(), Clock::today());
}

void TFNidora::showDatingSource(const Outcome &dating)
{
    const QString suffix = dueDateSuffix(dating.inForce);
    LDatazione->setText(suffix);
    LDatazione->setToolTip(suffix.isEmpty() ? QString() : dating.reason);
    Ldpp->setToolTip(LDatazione->toolTip());
    Label7->setAccessibleName(dueDateCaption(dating.inForce));
    Ldpp->setAccessibleCaption(dueDateCaption(dating.inForce));
}

// The choice goes into the settings record beside the last period, which
// stays as typed; "Ultima mestruazione" empties it.
void TFNidora::assignDating(const Input &in)
{
    Table *settings = m_data->TNidora;
    auto set = [settings](const QString &field, int value) {
        settings->fieldByName(field)->setValue(value ? QVariant(value) : QVariant());
    };
    const bool dated = in.method != Method::Menstrual;
    set(Fields::method, int(in.method));
    settings->fieldByName(Fields::eventDate)->setValue(dated ? QVariant(in.eventDate) : QVariant());
    set(Fields::crlTenths, in.method == Method::ScanCrl ? in.crlTenths : 0);
    set(Fields::reportDays, in.method == Method::ScanReport ? in.reportDays : 0);
    set(Fields::embryoDays, in.method == Method::Transfer ? in.embryoDays : 0);
}

void TFNidora::Datazione1Click(QObject *)
{
    const Input before = storedDating();
    bool failed = false;
    // A save that fails is shown and leaves the dialog open, with the choice
    // still pending in the settings record: nothing typed is lost.
    auto save = [this, &failed](const Input &in) {
        failed = !Application::guard([&] {
            m_data->TNidora->edit();
            assignDating(in);
            m_data->TNidora->post();
        });
        if (!failed)
            Application::guard([this] { DMestruazioneChange(this); });
        return !failed;
    };
    QWidget *parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : this;
    DatingDialog dialog(before, save, parent);
    if (runModal(dialog) == QDialog::Accepted || !failed)
        return;
    // Given up after a failed save: the record gets back the dating it had.
    const Table::State state = m_data->TNidora->state();
    if (state == Table::Edit || state == Table::Insert)
        assignDating(before);
}
