#include "CalendarExport.h"

#include "Application.h"
#include "DBGrid.h"
#include "DatabaseError.h"
#include "F_Main.h"
#include "Field.h"
#include "SafeWrite.h"
#include "Table.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QStandardPaths>

namespace {

constexpr int kLineOctets = 75;

// Raised when the calendar file cannot be written.
class EFCreateError : public NidoraError
{
public:
    using NidoraError::NidoraError;
    const char *kind() const noexcept override { return "EFCreateError"; }
};

QByteArray contentLine(const char *name, const QString &value)
{
    return CalendarExport::foldedLine(QByteArray(name) + ':' + value.toUtf8());
}

QString icalDate(const QDate &date)
{
    return date.toString(QStringLiteral("yyyyMMdd"));
}

} // namespace

namespace CalendarExport {

QString escapedText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') || c == QLatin1Char(';') || c == QLatin1Char(',')) {
            out += QLatin1Char('\\');
            out += c;
        } else if (c == QLatin1Char('\r')) {
            out += QLatin1String("\\n");
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\n')) {
            out += QLatin1String("\\n");
        } else {
            out += c;
        }
    }
    return out;
}

QByteArray foldedLine(const QByteArray &line)
{
    QByteArray out;
    int start = 0;
    int room = kLineOctets;
    while (line.size() - start > room) {
        int end = start + room;
        // Step back over continuation octets (10xxxxxx) to a character's start.
        while (end > start && (uchar(line.at(end)) & 0xC0) == 0x80)
            --end;
        out += line.mid(start, end - start);
        out += "\r\n ";
        start = end;
        room = kLineOctets - 1; // the leading space counts
    }
    out += line.mid(start);
    out += "\r\n";
    return out;
}

QByteArray calendar(const Table &appointments, const QDateTime &stamp)
{
    const Field *date = appointments.findField(QStringLiteral("Data"));
    const Field *summary = appointments.findField(QStringLiteral("Appuntamento"));
    const Field *notes = appointments.findField(QStringLiteral("Note"));
    const QString dtstamp = stamp.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));

    QByteArray out;
    out += "BEGIN:VCALENDAR\r\n";
    out += "VERSION:2.0\r\n";
    out += contentLine("PRODID", QStringLiteral("-//Nidora//Nidora 1.7//IT"));
    out += "CALSCALE:GREGORIAN\r\n";
    out += "METHOD:PUBLISH\r\n";
    out += contentLine("X-WR-CALNAME", escapedText(QStringLiteral("Visite Prenotate")));
    for (int row = 0; row < appointments.recordCount(); ++row) {
        const QDate day = appointments.valueAt(row, date->index()).toDate();
        if (!day.isValid())
            continue; // an event needs a day
        const QString text = appointments.valueAt(row, summary->index()).toString();
        const QString note = appointments.valueAt(row, notes->index()).toString();
        out += "BEGIN:VEVENT\r\n";
        out += contentLine("UID", QStringLiteral("appuntamento-%1@nidora").arg(appointments.recordId(row)));
        out += contentLine("DTSTAMP", dtstamp);
        out += contentLine("DTSTART;VALUE=DATE", icalDate(day));
        out += contentLine("DTEND;VALUE=DATE", icalDate(day.addDays(1)));
        if (!text.isEmpty())
            out += contentLine("SUMMARY", escapedText(text));
        if (!note.isEmpty())
            out += contentLine("DESCRIPTION", escapedText(note));
        out += "END:VEVENT\r\n";
    }
    out += "END:VCALENDAR\r\n";
    return out;
}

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
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    writeFile(dialog.selectedFiles().constFirst(), calendar(*appointments, QDateTime::currentDateTimeUtc()));
}

void installMenu(TFNidora *form)
{
    DBGrid *grid = form->DBGrid1;
    auto *menu = new QMenu(grid);
    menu->setObjectName(QStringLiteral("PMAppuntamenti"));
    QAction *exportAction = menu->addAction(QStringLiteral("Esporta calendario…"));
    exportAction->setObjectName(QStringLiteral("EsportaCalendario1"));
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(grid, &QWidget::customContextMenuRequested, menu, [grid, menu](const QPoint &pos) {
        menu->popup(grid->viewport()->mapToGlobal(pos));
    });
    QObject::connect(exportAction, &QAction::triggered, form, [form] {
        Application::guard([form] { exportAppointments(form->TPrenotazioni, form); });
    });
}

} // namespace CalendarExport
