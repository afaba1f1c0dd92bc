#include "CalendarExport.h"

#include "Dialogs.h"

#include "Application.h"
#include "DBGrid.h"
#include "DatabaseError.h"
#include "F_Main.h"
#include "ICalendar.h"
#include "NidoraData.h"
#include "SafeWrite.h"
#include "Table.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QStandardPaths>

namespace {

// Raised when the calendar file cannot be written.
class EFCreateError : public NidoraError
{
public:
    using NidoraError::NidoraError;
    const char *kind() const noexcept override { return "EFCreateError"; }
};

} // namespace

namespace CalendarExport {

void writeFile(const QString &path, const QByteArray &content)
{
    const QString failure = SafeWrite::write(path, content);
    if (!failure.isEmpty())
        throw EFCreateError(failure);
}

void exportAppointments(Table *appointments, QWidget *parent)
{
    // What is being typed in the diary belongs in the file too.
    appointments->checkBrowseMode();
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    QFileDialog dialog(parent, QStringLiteral("Esporta calendario"), folder,
                       QStringLiteral("Calendario iCalendar (*.ics)"));
    dialog.setObjectName(QStringLiteral("exportDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("ics"));
    dialog.selectFile(QStringLiteral("appuntamenti.ics"));
    const QString fileName = chooseFile(dialog);
    if (fileName.isEmpty())
        return;
    const QString &path = fileName;
    ICalendar::Skipped skipped;
    writeFile(path, ICalendar::calendar(*appointments, QDateTime::currentDateTimeUtc(), &skipped));
    if (skipped.total() == 0)
        return;
    // No visit is left out without a word.
    QStringList why;
    if (skipped.withoutDate > 0)
        why << (skipped.withoutDate == 1 ? QStringLiteral("1 non ha una data leggibile")
                                         : QStringLiteral("%1 non hanno una data leggibile").arg(skipped.withoutDate));
    if (skipped.outOfRange > 0)
        why << (skipped.outOfRange == 1
                    ? QStringLiteral("1 ha una data che un calendario non può contenere (prima dell'anno 1 o dopo il 9999)")
                    : QStringLiteral("%1 hanno una data che un calendario non può contenere (prima dell'anno 1 o dopo "
                                     "il 9999)")
                          .arg(skipped.outOfRange));
    const QString lead = skipped.total() == 1
                             ? QStringLiteral("Un appuntamento non è stato esportato: ")
                             : QStringLiteral("%1 appuntamenti non sono stati esportati: ").arg(skipped.total());
    QMessageBox box(QMessageBox::Information, Application::title(),
                    QStringLiteral("Il calendario è stato salvato nel file \"%1\".\n\n")
                            .arg(QDir::toNativeSeparators(path))
                        + lead + why.join(QStringLiteral("; ")) + QStringLiteral(
                            ". Correggi la data nella tabella delle visite ed esporta di nuovo."),
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("exportSkippedBox"));
    runModal(box);
}

void installMenu(TFNidora *form, DBGrid *grid)
{
    auto *menu = new QMenu(grid);
    menu->setObjectName(QStringLiteral("PMAppuntamenti"));
    QAction *exportAction = menu->addAction(QStringLiteral("Esporta calendario…"));
    exportAction->setObjectName(QStringLiteral("EsportaCalendario1"));
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(grid, &QWidget::customContextMenuRequested, menu, [grid, menu](const QPoint &pos) {
        menu->popup(grid->viewport()->mapToGlobal(pos));
    });
    QObject::connect(exportAction, &QAction::triggered, form, [form] {
        Application::guard([form] { exportAppointments(form->data().TPrenotazioni, form); });
    });
}

} // namespace CalendarExport
