// "Esporta calendario…" on the appointments grid: the file written is read
// back by a real iCalendar parser (Debian's python3-icalendar) and compared
// with the diary. The escaping and line folding are tested with the tables
// (tst_icalendar).
#include "Application.h"
#include "MainWindowHolder.h"
#include "CalendarExport.h"
#include "Clock.h"
#include "DBGrid.h"
#include "DBMemo.h"
#include "DatabaseError.h"
#include "F_Main.h"
#include "NidoraData.h"
#include "Field.h"
#include "ICalendar.h"
#include "SmallDisk.h"
#include "Table.h"
#include "TestSupport.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <memory>

namespace {

// Checks the calendar export of the appointments grid by reading the written file back and
// comparing it with the diary. Tests fill the diary through add(), then write a file either
// through the grid's menu with exportFromMenu() or by passing the output of ICalendar::calendar to
// CalendarExport::writeFile. import() runs an external Python reader on that file and turns its
// JSON into an Imported. init() fixes today at 1 March 2011 and opens a window over a new
// temporary folder, and cleanup() undoes this in reverse, so dates in the tests are past or future
// relative to that day.
struct Appointment
{
    QDate date;
    QString description;
    QString notes;
};

// Texts that need escaping, accented letters, and notes long enough to be folded.
const QList<Appointment> kThree{
    {QDate(2011, 3, 5), QStringLiteral("Visita, controllo; peso \\ pressione"),
     QStringLiteral("Portare:\nanalisi del sangue\r\nesame urine")},
    {QDate(2011, 4, 2), QStringLiteral("Ecografia morfologica – è già fissata"),
     QStringLiteral("Accompagnata da papà. Là si parcheggia più facilmente, però è già tutto pieno "
                    "alle 9: arrivare prima, perché c'è fila all'accettazione")},
    {QDate(2011, 12, 31), QStringLiteral("Corso pre-parto"), QString()},
};

// What the reader reported: the whole JSON object, its "events" array unpacked in the same order,
// and an error text. A non-empty failure means the other two were never filled, so tests check it
// first.
struct Imported
{
    QJsonObject calendar;
    QList<QJsonObject> events;
    QString failure;
};

// The file as the parser reads it.
Imported import(const QString &path)
{
    Imported out;
    QProcess reader;
    reader.start(QStringLiteral(ICS_PYTHON), {QStringLiteral(ICS_READER), path});
    // The wait fails when the interpreter cannot be started or needs more than 60 seconds; the
    // exit code covers a reader that ran but gave up on the file.
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0) {
        out.failure = QStringLiteral("%1 could not read the file (python3-icalendar installed?): %2")
                          .arg(QStringLiteral(ICS_PYTHON), QString::fromUtf8(reader.readAllStandardError()));
        return out;
    }
    // Standard output must hold one JSON object and nothing else. Any other output leaves calendar
    // and events empty with failure still empty, so an empty failure alone does not prove that
    // events were read.
    out.calendar = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    for (const QJsonValue &e : out.calendar.value(QStringLiteral("events")).toArray())
        out.events << e.toObject();
    return out;
}

// Keeps the order of the events, and an event without a UID gives an empty string, so index n here
// is event n.
QStringList uids(const Imported &imported)
{
    QStringList out;
    for (const QJsonObject &e : imported.events)
        out << e.value(QStringLiteral("uid")).toString();
    return out;
}

} // namespace

// Qt Test runs the private slots as tests, except init() and cleanup(), which it calls before and
// after each of them.
class TestDiaryExport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void threeAppointmentsImportCorrectly();
    void uidsStayAcrossExports();
    void visitsToComeRemindTheEveningBefore();
    void undatedAppointmentIsLeftOut();
    void exportOverTheProgramsOwnTable();
    void cancelWritesNothing();
    void unwritableFileIsAnError();
    void fullDiskKeepsTheOldFile();

private:
    void add(const Appointment &a);
    void exportFromMenu(const QString &path, QString *errorBox = nullptr);

    // Declared before m_form, so that on destruction the window goes first and the folder holding
    // its tables last.
    std::unique_ptr<TempWorkDir> m_dir;
    MainWindowHolder m_form;
};

void TestDiaryExport::init()
{
    // Set before the window is created, so that whatever it works out from today while opening
    // already sees the fixed date.
    Clock::setToday(QDate(2011, 3, 1));
    m_dir = std::make_unique<TempWorkDir>();
    m_form.create();
    QVERIFY(showActive(m_form.get()));
}

void TestDiaryExport::cleanup()
{
    // The window goes before the folder, because the diary's table file lies in that folder.
    if (m_form)
        m_form->close();
    m_form.reset();
    m_dir.reset();
    Clock::reset();
}

// Writes through the data module, not the grid. The fields are set between append(), which begins
// the record, and post(), which stores it.
void TestDiaryExport::add(const Appointment &a)
{
    m_form->data().TPrenotazioni->append();
    m_form->data().TPrenotazioniData->setValue(a.date);
    m_form->data().TPrenotazioniAppuntamento->setAsString(a.description);
    m_form->data().TPrenotazioniNote->setAsString(a.notes);
    m_form->data().TPrenotazioni->post();
}

// Right-click on the grid, "Esporta calendario…", the file name typed into
// the save dialog and Enter.
// With errorBox, the error box that follows is read and closed.
void TestDiaryExport::exportFromMenu(const QString &path, QString *errorBox)
{
    // A failed check in this helper returns from the helper only; the calling test then goes on
    // with its next line.
    DBGrid *grid = control<DBGrid>(m_form.get(), "DBGrid1");
    auto *menu = grid->findChild<QMenu *>(QStringLiteral("PMAppuntamenti"));
    QVERIFY(menu);
    // The event is sent straight to the viewport, with the position in both viewport and screen
    // coordinates, so the real mouse pointer plays no part.
    const QPoint at = grid->viewport()->rect().center();
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &rightClick);
    QTRY_VERIFY(menu->isVisible());
    // The export, then below a line the commands on the whole data set.
    QCOMPARE(menu->actions().size(), 6);
    // A separator counts as an action: the six are the export, this line and four commands.
    QVERIFY(menu->actions().at(1)->isSeparator());
    QAction *item = menu->actions().constFirst();
    QCOMPARE(item->text(), QStringLiteral("Esporta calendario…"));

    // Shared with the handler below, which may still run after a failed check has ended this
    // function and its locals.
    auto seen = std::make_shared<QString>();
    // Arranged before the click that opens the dialog, as a modal dialog can hold up that click
    // until it is closed.
    answerModal([path, seen, errorBox](QWidget *dialog) {
        *seen = dialog->windowTitle();
        // "fileNameEdit" is the name field of Qt's own file dialog. Any other dialog is closed, so
        // that it does not block the test, and its title, already noted, fails the comparison
        // further down.
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!qobject_cast<QFileDialog *>(dialog) || !name) {
            dialog->close();
            return;
        }
        // Pasted, as typing a whole path would fight the name completion.
        QApplication::clipboard()->setText(path);
        name->setFocus();
        // The paste must replace a name the dialog may already suggest, not add to it.
        name->selectAll();
        QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
        // Set up before Save is pressed, since the box can appear while that click is still being
        // handled.
        if (errorBox)
            readMessageAfterSaving(errorBox);
        clickButton(dialog, QStringLiteral("Save"));
        // A dialog that stayed open after Save would keep the last wait of this function from
        // ending.
        if (dialog->isVisible())
            dialog->close();
    });
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    QTRY_COMPARE(*seen, QStringLiteral("Esporta calendario"));
    // Returns only once no modal window is left, so that callers look at the file after the
    // dialogs are done.
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

void TestDiaryExport::threeAppointmentsImportCorrectly()
{
    for (const Appointment &a : kThree)
        add(a);
    const QString path = m_dir->file(QStringLiteral("visite.ics"));
    exportFromMenu(path);
    QVERIFY(QFile::exists(path));

    const Imported imported = import(path);
    QVERIFY2(imported.failure.isEmpty(), qPrintable(imported.failure));
    QCOMPARE(imported.calendar.value(QStringLiteral("problems")).toArray(), QJsonArray());
    QCOMPARE(imported.calendar.value(QStringLiteral("version")).toString(), QStringLiteral("2.0"));
    QVERIFY(!imported.calendar.value(QStringLiteral("prodid")).toString().isEmpty());
    QCOMPARE(imported.events.size(), 3);
    const QStringList ids = uids(imported);
    // A set drops duplicates, so three entries mean three different UIDs.
    QCOMPARE(QSet<QString>(ids.cbegin(), ids.cend()).size(), 3);

    // The events are the table's records, in the grid's order.
    Table *t = m_form->data().TPrenotazioni;
    // Columns of the table by index: 0 is the date, 1 the description, 2 the notes.
    for (int row = 0; row < t->recordCount(); ++row) {
        const QJsonObject e = imported.events.at(row);
        const QDate day = t->valueAt(row, 0).toDate();
        QCOMPARE(e.value(QStringLiteral("start")).toString(), day.toString(Qt::ISODate));
        // The end of an all-day event is the first day after it: the visit of 2011-12-31 must end
        // on 2012-01-01.
        QCOMPARE(e.value(QStringLiteral("end")).toString(), day.addDays(1).toString(Qt::ISODate));
        QVERIFY(e.value(QStringLiteral("allDay")).toBool());
        QCOMPARE(e.value(QStringLiteral("summary")).toString(), t->valueAt(row, 1).toString());
        // Calendars hand back line breaks as LF.
        QCOMPARE(e.value(QStringLiteral("description")).toString(),
                 t->valueAt(row, 2).toString().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        QVERIFY(!e.value(QStringLiteral("stamp")).toString().isEmpty());
    }
    // The loop compares the file only with the table; this ties the first event to a known text,
    // the visit of 5 March.
    QCOMPARE(imported.events.at(0).value(QStringLiteral("summary")).toString(), kThree.at(0).description);
}

void TestDiaryExport::uidsStayAcrossExports()
{
    for (const Appointment &a : kThree)
        add(a);
    const QString first = m_dir->file(QStringLiteral("primo.ics"));
    const QString second = m_dir->file(QStringLiteral("secondo.ics"));
    // The two exports get different times, so a UID made from the time of export would not match
    // in the second file.
    CalendarExport::writeFile(first, ICalendar::calendar(*m_form->data().TPrenotazioni,
                                                              QDateTime(QDate(2011, 3, 1), QTime(10, 0))));

    // Edited, reopened, one removed and one added: the others keep their UIDs.
    Table *t = m_form->data().TPrenotazioni;
    t->moveTo(0);
    t->edit();
    m_form->data().TPrenotazioniAppuntamento->setAsString(QStringLiteral("Visita spostata"));
    t->post();
    m_form->close();
    m_form.create();
    m_form->show();
    // Fetched again, because the table now in use belongs to the new window.
    t = m_form->data().TPrenotazioni;
    // Row 2 is the visit of 31 December. Removing it and adding one for 1 June leaves three
    // records, the first two being the old ones.
    t->moveTo(2);
    t->remove();
    add({QDate(2011, 6, 1), QStringLiteral("Nuova visita"), QString()});
    CalendarExport::writeFile(second, ICalendar::calendar(*t, QDateTime::currentDateTimeUtc()));

    const Imported before = import(first);
    const Imported after = import(second);
    QVERIFY2(before.failure.isEmpty(), qPrintable(before.failure));
    QVERIFY2(after.failure.isEmpty(), qPrintable(after.failure));
    const QStringList a = uids(before), b = uids(after);
    QCOMPARE(b.size(), 3);
    QCOMPARE(b.at(0), a.at(0));
    QCOMPARE(after.events.at(0).value(QStringLiteral("summary")).toString(), QStringLiteral("Visita spostata"));
    QCOMPARE(b.at(1), a.at(1));
    // The added visit must not take over the UID of the removed one, or a calendar would treat it
    // as the same event.
    QVERIFY(!a.contains(b.at(2)));
}

// Read back as a calendar imports it: each visit after today has one
// reminder, shown at 18:00 of the day before its all-day start; a visit of
// today or of the past has none.
void TestDiaryExport::visitsToComeRemindTheEveningBefore()
{
    // With today at 1 March, these are yesterday, today, tomorrow and a day far ahead: both sides
    // of the limit are covered.
    add({QDate(2011, 2, 28), QStringLiteral("Visita di ieri"), QString()});
    add({QDate(2011, 3, 1), QStringLiteral("Visita di oggi"), QString()});
    add({QDate(2011, 3, 2), QStringLiteral("Prelievo; a digiuno"), QStringLiteral("Portare l'impegnativa")});
    add({QDate(2011, 6, 15), QStringLiteral("Ecografia morfologica"), QString()});
    const QString path = m_dir->file(QStringLiteral("visite.ics"));
    exportFromMenu(path);
    const Imported imported = import(path);
    QVERIFY2(imported.failure.isEmpty(), qPrintable(imported.failure));
    QCOMPARE(imported.calendar.value(QStringLiteral("problems")).toArray(), QJsonArray());
    QCOMPARE(imported.events.size(), 4);

    for (const QJsonObject &e : imported.events) {
        const QDate day = QDate::fromString(e.value(QStringLiteral("start")).toString(), Qt::ISODate);
        const QJsonArray alarms = e.value(QStringLiteral("alarms")).toArray();
        if (day <= QDate(2011, 3, 1)) {
            QVERIFY2(alarms.isEmpty(), qPrintable(day.toString()));
            continue;
        }
        QCOMPARE(alarms.size(), 1);
        const QJsonObject alarm = alarms.first().toObject();
        QCOMPARE(alarm.value(QStringLiteral("action")).toString(), QStringLiteral("DISPLAY"));
        // The summary with a semicolon, "Prelievo; a digiuno", must also come back unescaped
        // inside the reminder's text.
        QCOMPARE(alarm.value(QStringLiteral("description")).toString(),
                 QStringLiteral("Domani: %1").arg(e.value(QStringLiteral("summary")).toString()));
        QCOMPARE(alarm.value(QStringLiteral("related")).toString(), QStringLiteral("START"));
        // The trigger is in seconds from the start, negative when before it. For 2 March, midnight
        // minus 21600 seconds is 1 March at 18:00.
        const QDateTime fires = QDateTime(day, QTime(0, 0)).addSecs(alarm.value(QStringLiteral("triggerSeconds")).toInt());
        QCOMPARE(fires, QDateTime(day.addDays(-1), QTime(18, 0)));
    }
}

void TestDiaryExport::undatedAppointmentIsLeftOut()
{
    add(kThree.at(0));
    // A row begun in the grid with only a description.
    DBGrid *grid = control<DBGrid>(m_form.get(), "DBGrid1");
    grid->setFocus();
    // Down from the only row begins a new one, Right skips the date, and the letter opens the
    // editor with itself as first character, so that the text typed next completes "senza data".
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_S);
    auto *edit = qobject_cast<QLineEdit *>(grid->indexWidget(grid->currentIndex()));
    QVERIFY(edit);
    QTest::keyClicks(edit, QStringLiteral("enza data"));
    // Leaving the row stores it, still without a date; the count of 2 confirms that.
    QTest::keyClick(edit, Qt::Key_Up);
    QCOMPARE(m_form->data().TPrenotazioni->recordCount(), 2);

    const QString path = m_dir->file(QStringLiteral("visite.ics"));
    QString box;
    exportFromMenu(path, &box);
    const Imported imported = import(path);
    QVERIFY2(imported.failure.isEmpty(), qPrintable(imported.failure));
    QCOMPARE(imported.events.size(), 1);
    QCOMPARE(imported.events.at(0).value(QStringLiteral("summary")).toString(), kThree.at(0).description);
    // Not without a word: how many, and why.
    QVERIFY2(box.contains(QStringLiteral("Un appuntamento non è stato esportato: 1 non ha una data leggibile")),
             qPrintable(box));
}

// "Esporta calendario…" over the diary's own table file, answered Yes to
// the file dialog's question: refused with a message, the table intact.
void TestDiaryExport::exportOverTheProgramsOwnTable()
{
    add(kThree.at(0));
    const QString table = m_dir->file(QStringLiteral("appuntamenti.db"));
    QFile file(table);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    // Closed before the export, so that the test's own handle cannot affect the result.
    file.close();

    QString box;
    exportFromMenu(table, &box);
    QVERIFY2(box.contains(QStringLiteral("è uno dei file dei dati che Nidora sta usando")), qPrintable(box));
    QVERIFY2(box.contains(QStringLiteral("Il file esistente non è stato modificato.")), qPrintable(box));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    add(kThree.at(1)); // the table still works
    QCOMPARE(m_form->data().TPrenotazioni->recordCount(), 2);
}

void TestDiaryExport::cancelWritesNothing()
{
    add(kThree.at(0));
    // The menu is opened by hand here, because exportFromMenu() ends by saving.
    DBGrid *grid = control<DBGrid>(m_form.get(), "DBGrid1");
    auto *menu = grid->findChild<QMenu *>(QStringLiteral("PMAppuntamenti"));
    const QPoint at = grid->viewport()->rect().center();
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &rightClick);
    QTRY_VERIFY(menu->isVisible());
    auto asked = std::make_shared<bool>(false);
    answerModal([asked](QWidget *dialog) {
        *asked = true;
        clickButton(dialog, QStringLiteral("Cancel"));
    });
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().constFirst()).center());
    // Without this, the test would also pass if no dialog had ever opened.
    QTRY_VERIFY(*asked);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("*.ics")}), QStringList());
}

void TestDiaryExport::unwritableFileIsAnError()
{
    // The folder "manca" is never created, so the path has no parent to write into.
    const QString path = m_dir->file(QStringLiteral("manca/visite.ics"));
    try {
        CalendarExport::writeFile(path, QByteArrayLiteral("BEGIN:VCALENDAR\r\n"));
        // Reached only if nothing was thrown.
        QFAIL("the file was written");
    } catch (const NidoraError &e) {
        QCOMPARE(Application::kindOf(e), QStringLiteral("EFCreateError"));
        QCOMPARE(e.message(), QStringLiteral("Impossibile scrivere il file \"%1\": la cartella non esiste.")
                                  .arg(QDir::toNativeSeparators(path)));
    }
}

// The case seen by a user: exporting again over last month's file on a disk
// that is full. The old file keeps its bytes, nothing else is left in the
// folder, and the error box says which file and why.
void TestDiaryExport::fullDiskKeepsTheOldFile()
{
    SmallDisk disk;
    // Where no small disk can be mounted the test is skipped, not failed.
    if (!disk.isMounted())
        QSKIP(qPrintable(QStringLiteral("no small disk to fill: ") + disk.mountFailure()));
    qInfo("full disk: %s, filled up", qPrintable(disk.where()));
    for (const Appointment &a : kThree)
        add(a);
    const QString path = disk.file(QStringLiteral("visite.ics"));
    CalendarExport::writeFile(path, ICalendar::calendar(*m_form->data().TPrenotazioni,
                                                             QDateTime(QDate(2011, 2, 1), QTime(9, 0))));
    // Called on the spot, so the file is closed again before the export. If it cannot be opened
    // the result is empty, which the next check catches.
    const QByteArray old = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QVERIFY(old.contains("Corso pre-parto"));
    // A fourth visit makes the new export differ from the old one; otherwise equal bytes would not
    // show that the old file was kept.
    add({QDate(2011, 5, 10), QStringLiteral("Ecografia di controllo"), QStringLiteral("a digiuno")});
    QVERIFY(disk.fill());

    QString errorBox;
    exportFromMenu(path, &errorBox);
    QTRY_VERIFY(!errorBox.isEmpty());
    QCOMPARE(errorBox, QStringLiteral("Impossibile scrivere il file \"%1\": spazio su disco esaurito. "
                                      "Il file esistente non è stato modificato.")
                           .arg(QDir::toNativeSeparators(path)));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), old);
    // Hidden and system entries are listed too, so a leftover temporary file would show up. The
    // expected names stand in the order of the sort.
    QCOMPARE(QDir(disk.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                         QDir::Name),
             (QStringList{SmallDisk::fillerName(), QStringLiteral("visite.ics")}));
}

// The application object must exist before any widget and outlive the tests. The exit code is what
// qExec returns, zero when no test failed.
int main(int argc, char **argv)
{
    Application app(argc, argv);
    TestDiaryExport test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_diary_export.moc"
