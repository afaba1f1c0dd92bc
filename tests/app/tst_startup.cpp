// Start-up and shutdown of the real main window in a fresh working folder:
// the first figures, the files made on first start, the stored date and name,
// errors while showing and closing, a data set that cannot be written, dates
// before 1900, and the order the windows are made in.

#include "Application.h"
#include "Clock.h"
#include "DBEdit.h"
#include "DBMemo.h"
#include "DatePicker.h"
#include "Dialogs.h"
#include "DateValue.h"
#include "F_Main.h"
#include "NidoraData.h"
#include "F_Parametri.h"
#include "F_Qresami.h"
#include "F_splash.h"
#include "FolderSnapshot.h"
#include "Field.h"
#include "Label.h"
#include "MainWindowHolder.h"
#include "RecoveryFile.h"
#include "NidoraProgram.h"
#include "NidoraTables.h"
#include "Session.h"
#include "Table.h"
#include "TableFiles.h"
#include "TestSupport.h"
#include "TrackBar.h"

#include <QCalendarWidget>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>
#include <memory>
#include <sys/stat.h>
#include <sqlite3.h>

namespace {

// The clock is set to this day before each test, and the expected figures count from it: 2 March
// 2026 plus 280 days gives the due date 07/12/2026, and a last period on this same day gives 0 -
// 280 = -280 in LDayLeft.
const QDate kToday(2026, 3, 2);

// Reads what is on disk, not what a table holds in memory, so tests can compare a file byte for
// byte before and after a run. A file that cannot be opened reads as empty.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The main window's five computed figures.
QList<Label *> figures(const TFNidora *w)
{
    // Callers loop over this list either to install a LabelWatcher or to check that the figures
    // are all blank when there is no date to work from.
    return {control<Label>(w, "Lsettimane"), control<Label>(w, "Lgiorni"), control<Label>(w, "Ldpp"),
            control<Label>(w, "LDayLeft"), control<Label>(w, "LConcepimento")};
}

// The texts the labels showed whenever they were painted.
class LabelWatcher : public QObject
{
public:
    // Whole texts in the order of painting, repeats included. Tests look a placeholder up here by
    // exact, case-sensitive match.
    QStringList seen;

protected:
    // Runs before the label handles the event, so the text read here is the one about to be drawn.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The cast to QLabel is unchecked: install this filter on labels only.
        if (event->type() == QEvent::Paint)
            seen << static_cast<QLabel *>(watched)->text();
        // False lets the event go on to the label, which still paints as usual.
        return false;
    }
};

// Top-level widgets in the order they were created.
class CreationWatcher : public QObject
{
public:
    // Pointers for comparing positions only; the watcher does not own the widgets. The list can
    // hold more than the program's four windows, as other widgets made without a parent land here
    // too.
    QList<QObject *> windows;

protected:
    // Installed on the application object, this sees the events of every object in the main
    // thread, not just widgets. Qt sends Create from within the QWidget constructor, so the order
    // of arrival is the order of construction.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The widget check has to come first: the cast below it is valid only for a QWidget.
        if (event->type() == QEvent::Create && watched->isWidgetType()
            && !static_cast<QWidget *>(watched)->parentWidget())
            windows << watched;
        return false;
    }
};

// What a modal box showed, filled in by a callback while the box is open and read by the test
// afterwards. Despite the name it also records the yes/no questions at closing.
struct ErrorBox
{
    QString text;
    // Tells a box that never appeared from one that appeared with an empty text.
    bool seen = false;
};

// Answers the next error box with OK. The record outlives the test function
// that asked, should the box never come.
std::shared_ptr<ErrorBox> readErrorBox()
{
    // The callback captures the pointer by value, so it shares ownership with the caller. Call
    // this before the action that raises the box: the box blocks inside that action, and the test
    // gets control back only once it has been answered.
    auto box = std::make_shared<ErrorBox>();
    answerModal([box](QWidget *dialog) {
        box->seen = true;
        box->text = dialogText(dialog);
        clickButton(dialog, QStringLiteral("OK"));
    });
    // Returned still unfilled; check seen and text after the action, not before.
    return box;
}

} // namespace

// QtTest runs the private slots in the order they are declared. A slot ending in _data supplies
// the rows for the slot of the same name, and init() and cleanup() run around every row, so each
// row starts with a new folder, no window and the clock at kToday.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    // QtTest calls this after a failed test too, so it has to cope with whatever state an early
    // return left behind.
    void cleanup();

    void firstStartShowsTodaysFigures();
    void formCreateStartsSession();
    void placeholdersNeverSeen();
    void nextStartLoadsStoredDate();
    void typedNameStoredAtClose();
    void userPickedDateStoredAtOnce();
    void typedDateComputedOnce();
    void sameWeekDoesNotRefilter();
    void missingTableMadeAgainAndTold_data();
    void missingTableMadeAgainAndTold();
    void damagedTableAtShow_data();
    void damagedTableAtShow();
    void firstStartInAnyFolder_data();
    void firstStartInAnyFolder();
    void lastPeriodNotSet_data();
    void lastPeriodNotSet();
    void failingPostKeepsWindowOpen_data();
    void failingPostKeepsWindowOpen();
    void secondCloseMayLeaveWithoutSaving_data();
    void secondCloseMayLeaveWithoutSaving();
    void noPlaceForTheRecoveryFile();
    void recoveryFileOwnerOnly_data();
    void recoveryFileOwnerOnly();
    void emptySettingsTable();
    void readOnlyDataSetOpensAndBrowses_data();
    void readOnlyDataSetOpensAndBrowses();
    void datesBeforeDayZeroStayPut_data();
    void datesBeforeDayZeroStayPut();
    void windowsCreatedInOrder();

private:
    // Creates and shows the window in the current folder. The pointer belongs to m_window and is
    // dangling after m_window.reset().
    TFNidora *openWindow();
    // A first start makes the four files; then a visit "Ecografia" on
    // 01/04/2026 is stored in the diary.
    void firstStartWithAVisit();

    // Declared before m_window, so that on destruction the window goes first and its folder after
    // it; cleanup() keeps the same order by hand.
    std::unique_ptr<TempWorkDir> m_dir;
    MainWindowHolder m_window;
};

// Both steps must come before a window is created, since start-up reads the clock and makes its
// files in the folder.
void TestStartup::init()
{
    m_dir = std::make_unique<TempWorkDir>();
    Clock::setToday(kToday);
}

void TestStartup::cleanup()
{
    // Several tests take the write permission off the folder. It is given back first, because
    // entries of a folder the owner may not write to cannot be removed.
    QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A window left open by a failed test is closed here in the normal way. A refusal is only
    // reported, and the window is destroyed below all the same.
    if (m_window && m_window->isVisible() && !m_window->close())
        qWarning("the window refused to close");
    // The window goes before the folder, since its tables work on files in there.
    m_window.reset();
    m_dir.reset();
    Clock::reset();
}

// The tables open during show(), not during create(). Boxes that start-up may raise must therefore
// be prepared before this call, and a test that has to act between the two steps calls them itself
// instead.
TFNidora *TestStartup::openWindow()
{
    m_window.create();
    m_window->show();
    // A warning rather than a failure: this helper is not a test function, so the checks that
    // follow in the caller decide.
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        qWarning("the main window was not exposed");
    return m_window.get();
}

void TestStartup::firstStartWithAVisit()
{
    // The first start makes the table files that the diary entry below relies on.
    openWindow();
    if (!m_window->close())
        qWarning("the window refused to close");
    // The window and its session are gone before a second session opens the same files.
    m_window.reset();
    // The visit is written through the table classes, without a window. The session is declared
    // before the table, so it is destroyed after it.
    Session session(QStringLiteral("Nidora"));
    session.setActive(true);
    Table diary(&session, NidoraTables::appointments());
    diary.open();
    // append() starts a new record and post() writes it; the two fields have to be set in between.
    diary.append();
    diary.fieldByName(QStringLiteral("Data"))->setValue(QDate(2026, 4, 1));
    diary.fieldByName(QStringLiteral("Appuntamento"))->setAsString(QStringLiteral("Ecografia"));
    diary.post();
}

void TestStartup::firstStartShowsTodaysFigures()
{
    TFNidora *w = openWindow();
    // Last period and today are the same day, so 0 days have passed: week 0, day 0.
    QCOMPARE(control<Label>(w, "Lsettimane")->text(), QStringLiteral("0"));
    QCOMPARE(control<Label>(w, "Lgiorni")->text(), QStringLiteral("0"));
    QCOMPARE(control<Label>(w, "Ldpp")->text(), QStringLiteral("07/12/2026"));
    QCOMPARE(control<Label>(w, "LDayLeft")->text(), QStringLiteral("-280"));
    // This figure runs two weeks behind the week count: 0 - 2 = -2.
    QCOMPARE(control<Label>(w, "LConcepimento")->text(), QStringLiteral("-2"));
    // The bar stands at 1 although the computed week is 0.
    QCOMPARE(control<TrackBar>(w, "TBSettimane")->position(), 1);
    QCOMPARE(control<DatePicker>(w, "DMestruazione")->date(), kToday);
    QCOMPARE(control<DatePicker>(w, "DTPAppuntamento")->date(), kToday);
    QCOMPARE(control<DBEdit>(w, "DBEMamma")->maxLength(), 100); // the size of "Nominativo"

    QStringList files = QDir(m_dir->path()).entryList(QDir::Files);
    // Sorted here so that the comparison does not depend on the order in which the folder is
    // listed.
    files.sort();
    QCOMPARE(files, (QStringList{"appuntamenti.db", "esami.DB", "nidora.db", "progressi.db"}));
    for (Table *t : {w->data().TNidora, w->data().Tesami, w->data().Tprogressi, w->data().TPrenotazioni})
        QCOMPARE(t->state(), Table::Browse);
    // The query result comes back as text with columns joined by a bar: one record, with the date
    // in ISO form.
    QCOMPARE(sqlite3Query(m_dir->file(QStringLiteral("nidora.db")), QStringLiteral("SELECT count(*), DUM FROM nidora")),
             QStringLiteral("1|2026-03-02"));

    // Closing does not destroy the window: m_window still holds it, so the states of its tables
    // can be read below.
    QVERIFY(w->close());
    for (Table *t : {w->data().TNidora, w->data().Tesami, w->data().Tprogressi, w->data().TPrenotazioni})
        QCOMPARE(t->state(), Table::Inactive);
    QVERIFY(!w->data().SNidora->active());
}

void TestStartup::formCreateStartsSession()
{
    // Built directly, without the holder, because the window is not to be shown here. The data is
    // declared first so that it outlives the window that refers to it.
    NidoraData data;
    TFNidora w(data);
    QVERIFY(w.data().SNidora->active());
    QCOMPARE(w.data().SNidora->sessionName(), QStringLiteral("Nidora"));
    // Nothing is opened before the window is shown.
    QCOMPARE(w.data().TNidora->state(), Table::Inactive);
    // No file yet either: constructing the window starts the session but leaves the folder empty.
    QVERIFY(QDir(m_dir->path()).entryList(QDir::Files).isEmpty());
}

void TestStartup::placeholdersNeverSeen()
{
    // create() and show() are called separately here, because the watcher must be in place before
    // the first paint.
    m_window.create();
    TFNidora *w = m_window.get();
    LabelWatcher watcher;
    for (QLabel *l : figures(w))
        l->installEventFilter(&watcher);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // At least one paint must have been recorded, or the absence of placeholders below would prove
    // nothing.
    QTRY_VERIFY(!watcher.seen.isEmpty());
    w->repaint(); // what the window shows now, besides every paint before
    // The comparison is with whole label texts, capitals included.
    for (const char *placeholder : {"LSettimane", "LGiorni", "99/99/9999", "GGG", "LConcepimento"})
        QVERIFY2(!watcher.seen.contains(QLatin1String(placeholder)), placeholder);
}

// The date of last period survives in the settings record; the appointment
// picker starts on the new day whatever it held.
void TestStartup::nextStartLoadsStoredDate()
{
    // The first start stores kToday as the date of last period; the second, 100 days later, has to
    // bring that date back rather than take the new day.
    openWindow();
    QVERIFY(m_window->close());
    m_window.reset();

    Clock::setToday(kToday.addDays(100));
    m_window.create();
    // An old date is planted before the window is shown, so that the new day found afterwards can
    // only have been set during show().
    control<DatePicker>(m_window.get(), "DTPAppuntamento")->setPickedDate(QDate(2020, 1, 1));
    m_window->show();
    TFNidora *w = m_window.get();
    QCOMPARE(control<DatePicker>(w, "DMestruazione")->date(), kToday);
    QCOMPARE(control<DatePicker>(w, "DTPAppuntamento")->date(), kToday.addDays(100));
    // 100 days are 14 full weeks (98 days) and 2 days over; 100 - 280 gives the -180 further down.
    // The due date hangs on the stored date alone and does not move.
    QCOMPARE(control<Label>(w, "Lsettimane")->text(), QStringLiteral("14"));
    QCOMPARE(control<Label>(w, "Lgiorni")->text(), QStringLiteral("2"));
    QCOMPARE(control<Label>(w, "LDayLeft")->text(), QStringLiteral("-180"));
    QCOMPARE(control<Label>(w, "Ldpp")->text(), QStringLiteral("07/12/2026"));
    QCOMPARE(control<TrackBar>(w, "TBSettimane")->position(), 14);
}

void TestStartup::typedNameStoredAtClose()
{
    TFNidora *w = openWindow();
    control<DBEdit>(w, "DBEMamma")->setFocus();
    QTest::keyClicks(control<DBEdit>(w, "DBEMamma"), QStringLiteral("Giulia Rossi"));
    // Typing alone puts the record into the edit state; nothing has been posted yet.
    QCOMPARE(w->data().TNidora->state(), Table::Edit);
    // Closing posts the pending edit, which the query below then finds in the file.
    QVERIFY(w->close());
    QVERIFY(!w->isVisible());
    QCOMPARE(sqlite3Query(m_dir->file(QStringLiteral("nidora.db")), QStringLiteral("SELECT Nominativo FROM nidora")),
             QStringLiteral("Giulia Rossi"));
}

// A date the user picks is stored at once, together with a name being typed.
void TestStartup::userPickedDateStoredAtOnce()
{
    TFNidora *w = openWindow();
    // The name is still pending when the date changes. Both live in the same settings record, so
    // storing the date carries the name along.
    QTest::keyClicks(control<DBEdit>(w, "DBEMamma"), QStringLiteral("Giulia"));
    control<DatePicker>(w, "DMestruazione")->setFocus();
    control<DatePicker>(w, "DMestruazione")->setCurrentSection(QDateTimeEdit::MonthSection);
    // One step down in the month section turns 02/03 into 02/02. From 2 February to 2 March 2026
    // is 28 days: week 4, day 0, and 28 - 280 = -252.
    QTest::keyClick(control<DatePicker>(w, "DMestruazione"), Qt::Key_Down);
    QCOMPARE(control<DatePicker>(w, "DMestruazione")->date(), QDate(2026, 2, 2));
    QCOMPARE(control<Label>(w, "Lsettimane")->text(), QStringLiteral("4"));
    QCOMPARE(control<Label>(w, "Lgiorni")->text(), QStringLiteral("0"));
    QCOMPARE(control<Label>(w, "LDayLeft")->text(), QStringLiteral("-252"));
    QCOMPARE(control<TrackBar>(w, "TBSettimane")->position(), 4);
    // Back in the browse state without the window being closed: the change itself posted the
    // record.
    QCOMPARE(w->data().TNidora->state(), Table::Browse);
    QCOMPARE(sqlite3Query(m_dir->file(QStringLiteral("nidora.db")),
                          QStringLiteral("SELECT DUM, Nominativo FROM nidora")),
             QStringLiteral("2026-02-02|Giulia"));
}

// A whole date typed into the picker runs the dating computation once, with
// the date complete; an impossible one runs nothing and stores nothing.
void TestStartup::typedDateComputedOnce()
{
    TFNidora *w = openWindow();
    QList<QDate> computed; // the picker's date each time the figures are worked out
    // Connected after start-up, so the changes made while loading are not counted.
    connect(control<DatePicker>(w, "DMestruazione"), &DatePicker::changed, this,
            [&] { computed << control<DatePicker>(w, "DMestruazione")->date(); });
    control<DatePicker>(w, "DMestruazione")->setFocus();
    // Selecting the whole text first makes the typed date replace the old one instead of going
    // into a single section.
    QTest::keyClick(control<DatePicker>(w, "DMestruazione"), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(control<DatePicker>(w, "DMestruazione"), QStringLiteral("15/12/2025"));
    // A single entry shows that the half-typed states on the way raised no change of their own.
    QCOMPARE(computed, QList<QDate>{QDate(2025, 12, 15)});
    // From 15 December 2025 to 2 March 2026 is 16 + 31 + 28 + 2 = 77 days: 11 weeks exactly, and
    // 77 - 280 = -203.
    QCOMPARE(control<Label>(w, "Lsettimane")->text(), QStringLiteral("11"));
    QCOMPARE(control<Label>(w, "Lgiorni")->text(), QStringLiteral("0"));
    QCOMPARE(control<Label>(w, "Ldpp")->text(), QStringLiteral("21/09/2026"));
    QCOMPARE(control<Label>(w, "LDayLeft")->text(), QStringLiteral("-203"));
    QCOMPARE(control<TrackBar>(w, "TBSettimane")->position(), 11);
    const QString file = m_dir->file(QStringLiteral("nidora.db"));
    QCOMPARE(sqlite3Query(file, QStringLiteral("SELECT DUM FROM nidora")), QStringLiteral("2025-12-15"));

    QTest::keyClick(control<DatePicker>(w, "DMestruazione"), Qt::Key_A, Qt::ControlModifier);
    // November has 30 days, so the text is complete but is not a date.
    QTest::keyClicks(control<DatePicker>(w, "DMestruazione"), QStringLiteral("31/11/2025"));
    QVERIFY(control<DatePicker>(w, "DMestruazione")->isRefused());
    // Escape gives up the refused text and puts the last accepted date back.
    QTest::keyClick(control<DatePicker>(w, "DMestruazione"), Qt::Key_Escape);
    QCOMPARE(control<DatePicker>(w, "DMestruazione")->text(), QStringLiteral("15/12/2025"));
    // Still the one entry from the first date: neither the refused text nor Escape led to a
    // computation.
    QCOMPARE(computed.size(), 1);
    QCOMPARE(control<Label>(w, "Lsettimane")->text(), QStringLiteral("11"));
    QCOMPARE(sqlite3Query(file, QStringLiteral("SELECT DUM FROM nidora")), QStringLiteral("2025-12-15"));
}

// The week bar's change event, and with it the re-filtering of the weekly
// panels, runs only when the computed week moves the bar.
void TestStartup::sameWeekDoesNotRefilter()
{
    TFNidora *w = openWindow();
    // Both spies are made after start-up, so what the window does while opening does not count.
    QSignalSpy barChanges(control<TrackBar>(w, "TBSettimane"), &TrackBar::changed);
    QSignalSpy examsRefiltered(w->data().Tesami, &Table::layoutChanged);
    control<DatePicker>(w, "DMestruazione")->setFocus();

    control<DatePicker>(w, "DMestruazione")->setCurrentSection(QDateTimeEdit::MonthSection);
    QTest::keyClick(control<DatePicker>(w, "DMestruazione"), Qt::Key_Down); // 28 days: week 4
    QCOMPARE(control<TrackBar>(w, "TBSettimane")->position(), 4);
    QCOMPARE(barChanges.count(), 1);
    // At least once, not exactly once: a re-filtering may signal the layout more than one time.
    QVERIFY(examsRefiltered.count() >= 1);

    // Emptied so that the counts below belong to the second key press alone.
    barChanges.clear();
    examsRefiltered.clear();
    control<DatePicker>(w, "DMestruazione")->setCurrentSection(QDateTimeEdit::DaySection);
    // From 02/02 down to 01/02: 29 = 4 * 7 + 1, so the day figure moves while the week, and with
    // it the bar, stays.
    QTest::keyClick(control<DatePicker>(w, "DMestruazione"), Qt::Key_Down); // 29 days: still week 4
    QCOMPARE(control<Label>(w, "Lgiorni")->text(), QStringLiteral("1"));
    QCOMPARE(control<TrackBar>(w, "TBSettimane")->position(), 4);
    QCOMPARE(barChanges.count(), 0);
    QCOMPARE(examsRefiltered.count(), 0);
    // The new date is stored even though the bar did not move.
    QCOMPARE(sqlite3Query(m_dir->file(QStringLiteral("nidora.db")), QStringLiteral("SELECT DUM FROM nidora")),
             QStringLiteral("2026-02-01"));
}

void TestStartup::damagedTableAtShow_data()
{
    // The value serves twice: as the name of the file to damage and, further down, as the
    // tableName() of the one table expected to stay closed.
    QTest::addColumn<QString>("damaged");
    QTest::newRow("examinations") << "esami.DB";
    QTest::newRow("settings") << "nidora.db";
    QTest::newRow("appointments") << "appuntamenti.db";
}

// An error while showing is reported by file name; the other tables open
// and the window shows what they hold, and nothing made up: no designer's
// placeholder, no invented date. It closes without another error, the file
// untouched, and says that the start failed (the program's exit code).
void TestStartup::damagedTableAtShow()
{
    QFETCH(QString, damaged);
    // With a visit stored, the test can tell a diary that was really read from one that merely
    // opened empty.
    firstStartWithAVisit();
    const QString path = m_dir->file(damaged);
    QByteArray bytes = bytesOf(path);
    // Overwriting starts after the first 100 bytes, which are SQLite's file header. The header
    // stays whole while the content behind it becomes unreadable. The second bound keeps the loop
    // inside a shorter file.
    for (int i = 100; i < 3100 && i < bytes.size(); ++i)
        bytes[i] = char(0xFF);
    {
        // The block closes the file, and so flushes it, before the window reads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Not openWindow(): the label filters and the answer to the box must be ready before show().
    TFNidora *w = m_window.create();
    LabelWatcher watcher;
    for (QLabel *l : figures(w))
        l->installEventFilter(&watcher);
    // The box opens inside show() and holds it until answered, so the answer is arranged
    // beforehand.
    const auto box = readErrorBox();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QVERIFY(box->seen);
    // The name is looked for with its quotation marks around it.
    QVERIFY2(box->text.contains(QStringLiteral("\"%1\"").arg(damaged)), qPrintable(box->text));
    QVERIFY(w->isVisible());
    QVERIFY(w->tablesFailedToOpen());
    // Only the damaged table stays inactive; the failure of one does not keep the others from
    // opening.
    for (Table *t : w->data().tables())
        QCOMPARE(t->state(), t->tableName() == damaged ? Table::Inactive : Table::Browse);
    w->repaint(); // what the window shows now, besides every paint before
    for (const char *placeholder : {"LSettimane", "LGiorni", "99/99/9999", "GGG", "LConcepimento"})
        QVERIFY2(!watcher.seen.contains(QLatin1String(placeholder)), placeholder);
    // The date of last period is kept in nidora.db, so damage to that file takes the figures away,
    // while damage to another leaves them as on a first start.
    if (damaged == QLatin1String("nidora.db")) {
        // No date to work from: no figures, no date in the picker.
        for (Label *l : figures(w))
            QCOMPARE(l->text(), QString());
        QVERIFY(!control<DatePicker>(w, "DMestruazione")->showsDate());
        QCOMPARE(control<DatePicker>(w, "DMestruazione")->text(), QString());
    } else {
        QCOMPARE(control<Label>(w, "Lsettimane")->text(), QStringLiteral("0"));
        QCOMPARE(control<DatePicker>(w, "DMestruazione")->date(), kToday);
    }
    // The stored visit can be read back unless the diary is itself the damaged file.
    if (damaged != QLatin1String("appuntamenti.db")) {
        QCOMPARE(w->data().TPrenotazioni->recordCount(), 1);
        QCOMPARE(w->data().TPrenotazioniAppuntamento->asString(), QStringLiteral("Ecografia"));
    }

    {
        // Records the boxes that come up while it exists. The inner block limits it to the
        // closing, after the expected box of the start.
        BoxWatch atClose;
        QVERIFY(w->close());
        QCOMPARE(atClose.seen, QStringList());
    }
    QVERIFY(!w->isVisible());
    // Neither the failed opening nor the closing repaired or rewrote the damaged file.
    QCOMPARE(bytesOf(path), bytes);
}

void TestStartup::missingTableMadeAgainAndTold_data()
{
    QTest::addColumn<QStringList>("removed");
    // With all four gone the folder looks like that of a first start, so this row expects no box.
    QTest::newRow("every file: a first start") << QStringList{"nidora.db", "esami.DB", "progressi.db",
                                                              "appuntamenti.db"};
    QTest::newRow("appointments") << QStringList{"appuntamenti.db"};
    QTest::newRow("settings and week notes") << QStringList{"nidora.db", "progressi.db"};
}

// A table file missing beside the others is made again, and a box names it;
// a first start, with none of them, shows no box. The diary made again is
// empty and takes a new visit.
void TestStartup::missingTableMadeAgainAndTold()
{
    QFETCH(QStringList, removed);
    firstStartWithAVisit();
    for (const QString &name : removed)
        QVERIFY(QFile::remove(m_dir->file(name)));

    // The prepared answers are shared by the whole program, so leftovers are dropped before the
    // test and, through the guard, on every way out of it, a failed check included.
    DialogAnswers::clear();
    auto clearAnswers = qScopeGuard([] { DialogAnswers::clear(); });
    // Arranged before the window opens, because the warning comes up during show(). Its text is
    // fetched afterwards with lastWarning().
    DialogAnswers::setNextWarningRead();
    TFNidora *w = openWindow();
    const QString told = DialogAnswers::lastWarning();
    QVERIFY(!w->tablesFailedToOpen());
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), 4);
    if (removed.size() == 4) {
        QVERIFY2(told.isEmpty(), qPrintable(told));
    } else {
        // Checked both ways: a removed file must be named, and a file that was still there must
        // not be.
        for (const QString &name : QStringList{"nidora.db", "esami.DB", "progressi.db", "appuntamenti.db"})
            QVERIFY2(told.contains(QLatin1Char('"') + name + QLatin1Char('"')) == removed.contains(name),
                     qPrintable(told));
        // A word stem, so that the check holds whatever ending the Italian word takes.
        QVERIFY2(told.contains(QStringLiteral("creat")), qPrintable(told));
    }

    Table *diary = w->data().TPrenotazioni;
    // If the diary was among the removed files its visit is gone with it, so the counts below run
    // from 0 to 1 instead of from 1 to 2.
    const bool diaryRemoved = removed.contains(QStringLiteral("appuntamenti.db"));
    QCOMPARE(diary->recordCount(), diaryRemoved ? 0 : 1);
    // The button asks for a confirmation and then for a text; both answers must be waiting before
    // the click.
    DialogAnswers::setNextConfirm(true);
    DialogAnswers::setNextInput(QStringLiteral("Visita"));
    QTest::mouseClick(control<QPushButton>(w, "BBNew"), Qt::LeftButton);
    QCOMPARE(diary->recordCount(), diaryRemoved ? 1 : 2);
    QVERIFY(w->close());
    QCOMPARE(sqlite3Query(m_dir->file(QStringLiteral("appuntamenti.db")),
                          QStringLiteral("SELECT count(*) FROM appuntamenti WHERE Appuntamento = 'Visita'")),
             QStringLiteral("1"));
}

void TestStartup::firstStartInAnyFolder_data()
{
    QTest::addColumn<QString>("folder");
    // Percent signs followed by digits are the place markers of QString::arg(), so a folder name
    // holding them would be altered if it were used as a pattern.
    QTest::newRow("percent and digit") << "Gravidanza 100%1 sicura";
    QTest::newRow("markers in order") << "%1%2%3 %L1 %99";
    QTest::newRow("double percent") << "100%% sicura";
    QTest::newRow("quotes") << "la \"mia\" cartella 'dati'";
    QTest::newRow("spaces") << "  spazi  in  mezzo ";
    QTest::newRow("accents") << "Perché così è già più";
    QTest::newRow("emoji") << "Mamma 🤰👶";
    // Two of the 200 characters are replaced by two others, so the length stays 200 with a marker
    // in the middle.
    QTest::newRow("200 characters") << QString(200, QLatin1Char('x')).replace(50, 2, QStringLiteral("%1"));
}

// A first start makes the four tables in a folder named with any characters
// the file system allows; a second start that changes nothing leaves every
// byte of them as it was.
void TestStartup::firstStartInAnyFolder()
{
    QFETCH(QString, folder);
    QVERIFY(QDir(m_dir->path()).mkdir(folder));
    const QString path = m_dir->file(folder);
    // The window makes its files in the current folder, so changing it is enough to move the start
    // there.
    QVERIFY(QDir::setCurrent(path));
    // The current folder goes back on every way out, before cleanup() removes the folders.
    auto back = qScopeGuard([this] { QDir::setCurrent(m_dir->path()); });

    // Held by pointer so that the watch can begin before the start and be ended at a chosen point
    // after the close.
    auto boxes = std::make_unique<BoxWatch>();
    TFNidora *w = openWindow();
    QVERIFY(!w->tablesFailedToOpen());
    QCOMPARE(control<Label>(w, "Lsettimane")->text(), QStringLiteral("0"));
    QVERIFY(w->close());
    m_window.reset();
    QCOMPARE(boxes->seen, QStringList());
    boxes.reset();
    // Taken after the window is gone, when nothing is left to be written.
    const auto first = folderSnapshot(path);
    QCOMPARE(first.keys(), (QStringList{"appuntamenti.db", "esami.DB", "nidora.db", "progressi.db"}));

    w = openWindow();
    QVERIFY(!w->tablesFailedToOpen());
    QCOMPARE(control<DatePicker>(w, "DMestruazione")->date(), kToday);
    QVERIFY(w->close());
    m_window.reset();
    QCOMPARE(folderSnapshot(path), first);
}

void TestStartup::lastPeriodNotSet_data()
{
    QTest::addColumn<QString>("sql");          // what is stored instead of a usable date
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::newRow("NULL") << "UPDATE nidora SET DUM = NULL" << false;
    QTest::newRow("unreadable") << "UPDATE nidora SET DUM = 'garbage'" << false;
    // A readable date, but centuries before 1753, where the picker begins.
    QTest::newRow("out of range") << "UPDATE nidora SET DUM = '0100-01-01'" << false;
    QTest::newRow("no settings record") << "DELETE FROM nidora" << false;
    // The read-only rows check that the start does not try to put the missing date right: an
    // attempt to write would fail and raise a box.
    QTest::newRow("unreadable, read-only folder") << "UPDATE nidora SET DUM = 'garbage'" << true;
    QTest::newRow("no settings record, read-only folder") << "DELETE FROM nidora" << true;
}

// A date of last period that is missing, unreadable or beyond the picker is
// shown as not set (a line under the picker says so; no figures, no date in
// the picker) and nothing is written at start or close, a read-only folder
// included. The date she then picks is stored, even today's.
void TestStartup::lastPeriodNotSet()
{
    QFETCH(QString, sql);
    QFETCH(bool, readOnlyFolder);
    // A normal first start makes sound files, one of which is then spoiled.
    openWindow();
    m_window->close();
    m_window.reset();
    const QString settings = m_dir->file(QStringLiteral("nidora.db"));
    {
        // Written through SQLite itself, since the stored value is one the program's own tables
        // are not meant to produce. The connection is closed before a window opens the file.
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(settings).constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    // quote() keeps NULL apart from text: it gives NULL for a missing value and 'garbage', in
    // quotation marks, for a stored one. With no record at all the count still returns one row,
    // 0|NULL.
    const QString storedBefore = sqlite3Query(settings, QStringLiteral("SELECT count(*), quote(DUM) FROM nidora"));
    // The files keep their write permission, but SQLite cannot make its journal in a folder it may
    // not write to. Execute permission stays, as without it the files could not be reached.
    if (readOnlyFolder)
        QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner));
    const auto before = folderSnapshot(m_dir->path());

    // The second start shows that the first left nothing behind that would change the outcome.
    for (int start = 1; start <= 2; ++start) {
        BoxWatch boxes;
        TFNidora *w = openWindow();
        QVERIFY(!control<DatePicker>(w, "DMestruazione")->showsDate());
        QCOMPARE(control<DatePicker>(w, "DMestruazione")->text(), QString());
        QVERIFY(control<Label>(w, "LDumNonImpostata")->isVisible());
        QVERIFY(!control<Label>(w, "LDumNonImpostata")->text().isEmpty());
        for (Label *l : figures(w))
            QCOMPARE(l->text(), QString());
        QCOMPARE(control<TrackBar>(w, "TBSettimane")->position(), 1);
        // With no week to compute, the weekly notes stand on the record of week 1, in step with
        // the bar.
        QCOMPARE(w->data().TprogressiSettimana->asInteger(), 1);
        QVERIFY(w->close());
        m_window.reset();
        QCOMPARE(boxes.seen, QStringList());
        QCOMPARE(folderSnapshot(m_dir->path()), before);
    }
    // Picking a date needs a folder that can be written to, so these rows end here.
    if (readOnlyFolder)
        return;
    QCOMPARE(sqlite3Query(settings, QStringLiteral("SELECT count(*), quote(DUM) FROM nidora")), storedBefore);

    // She picks today's date from the calendar: it is stored.
    TFNidora *w = openWindow();
    control<DatePicker>(w, "DMestruazione")->showCalendar();
    QCalendarWidget *calendar = control<DatePicker>(w, "DMestruazione")->calendarWidget();
    QTRY_VERIFY(calendar->isVisible());
    // The calendar opens on today although the picker shows no date. Return then picks a day that
    // was already selected, which must count as a choice all the same.
    QCOMPARE(calendar->selectedDate(), kToday);
    // The key goes to the part of the calendar that has the focus, or to the calendar itself when
    // none has.
    QTest::keyClick(calendar->focusWidget() ? calendar->focusWidget() : calendar, Qt::Key_Return);
    QTRY_VERIFY(control<DatePicker>(w, "DMestruazione")->showsDate());
    QCOMPARE(control<DatePicker>(w, "DMestruazione")->date(), kToday);
    QVERIFY(!control<Label>(w, "LDumNonImpostata")->isVisible());
    QCOMPARE(control<Label>(w, "Lsettimane")->text(), QStringLiteral("0"));
    QCOMPARE(control<Label>(w, "Ldpp")->text(), QStringLiteral("07/12/2026"));
    QCOMPARE(sqlite3Query(settings, QStringLiteral("SELECT count(*), DUM FROM nidora")),
             QStringLiteral("1|2026-03-02"));
}

void TestStartup::failingPostKeepsWindowOpen_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("read-only file") << false;
    QTest::newRow("read-only folder") << true;
}

void TestStartup::failingPostKeepsWindowOpen()
{
    QFETCH(bool, folder);
    TFNidora *w = openWindow();
    // Leaves an edit pending, so that closing has something to write.
    QTest::keyClicks(control<DBEdit>(w, "DBEMamma"), QStringLiteral("Giulia"));
    const QString settings = m_dir->file(QStringLiteral("nidora.db"));
    const QString target = folder ? m_dir->path() : settings;
    // Kept so that the very same permissions can be put back for the second close.
    const QFile::Permissions writable = QFile::permissions(target);
    QVERIFY(QFile::setPermissions(target, writable & ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup
                                                       | QFile::WriteOther)));

    const auto box = readErrorBox();
    // A false result means the window refused to close.
    QVERIFY(!w->close());
    QVERIFY(box->seen);
    QVERIFY2(box->text.contains(QStringLiteral("nidora.db")), qPrintable(box->text));
    QVERIFY(w->isVisible());
    // The failed write loses nothing: the record is still being edited and the name is still in
    // its field.
    QCOMPARE(w->data().TNidora->state(), Table::Edit);
    QCOMPARE(control<DBEdit>(w, "DBEMamma")->text(), QStringLiteral("Giulia"));
    QCOMPARE(w->data().Tesami->state(), Table::Browse); // the remaining close steps were skipped

    QVERIFY(QFile::setPermissions(target, writable));
    // Once the file can be written again, the same pending edit is saved by an ordinary close,
    // with no typing repeated.
    QVERIFY(w->close());
    QCOMPARE(sqlite3Query(settings, QStringLiteral("SELECT Nominativo FROM nidora")), QStringLiteral("Giulia"));
}

void TestStartup::secondCloseMayLeaveWithoutSaving_data()
{
    QTest::addColumn<QString>("broken");      // "file", "folder" or "deleted"
    QTest::addColumn<QString>("brokenTable"); // the file that cannot be written
    QTest::addColumn<bool>("noteSaved");      // the week's note still reaches its table
    QTest::newRow("read-only settings file") << "file" << "nidora.db" << true;
    // A read-only folder stops writes to every table in it, so the note cannot be saved either,
    // unlike with a single read-only file.
    QTest::newRow("read-only folder") << "folder" << "nidora.db" << false;
    QTest::newRow("settings file deleted") << "deleted" << "nidora.db" << true;
    QTest::newRow("week notes file deleted") << "deleted" << "progressi.db" << false;
}

// The first close shows the error and stays; the next one copies what is
// pending into a recovery file, names it, and asks whether to close without
// saving: No stays with every edit still pending, Yes closes and leaves the
// tables' files as they were.
void TestStartup::secondCloseMayLeaveWithoutSaving()
{
    QFETCH(QString, broken);
    QFETCH(QString, brokenTable);
    QFETCH(bool, noteSaved);
    TFNidora *w = openWindow();
    // Two tables get an edit each, the settings and the week's notes, so that one can fail while
    // the other may still be saved. The note has two lines to show how the recovery file sets out
    // longer texts.
    QTest::keyClicks(control<DBEdit>(w, "DBEMamma"), QStringLiteral("Giulia Rossi"));
    control<DBMemo>(w, "DBMemo5")->setFocus();
    QTest::keyClicks(control<DBMemo>(w, "DBMemo5"), QStringLiteral("prima riga"));
    QTest::keyClick(control<DBMemo>(w, "DBMemo5"), Qt::Key_Return);
    QTest::keyClicks(control<DBMemo>(w, "DBMemo5"), QStringLiteral("seconda riga"));
    QCOMPARE(w->data().TNidora->state(), Table::Edit);
    QCOMPARE(w->data().Tprogressi->state(), Table::Edit);

    const QString path = m_dir->file(brokenTable);
    const QString folder = m_dir->path();
    // The file is removed while the program has its table open, which the system permits.
    if (broken == QLatin1String("deleted")) {
        QVERIFY(QFile::remove(path));
    } else {
        const QString target = broken == QLatin1String("folder") ? folder : path;
        QVERIFY(QFile::setPermissions(target, QFile::permissions(target)
                                                  & ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup
                                                      | QFile::WriteOther)));
    }
    const QStringList names{"nidora.db", "esami.DB", "progressi.db", "appuntamenti.db"};
    // Only files that exist are recorded, so a deleted one is recognised later by its missing
    // entry.
    QMap<QString, QByteArray> before;
    for (const QString &name : names) {
        if (QFile::exists(m_dir->file(name)))
            before[name] = bytesOf(m_dir->file(name));
    }

    // First attempt: just the error, no question yet.
    const auto first = readErrorBox();
    QVERIFY(!w->close());
    QVERIFY(first->seen);
    QVERIFY2(first->text.contains(brokenTable), qPrintable(first->text));

    // Second attempt, answered No.
    auto question = std::make_shared<ErrorBox>();
    // Answered through a callback of its own, because readErrorBox() would press OK.
    answerModal([question](QWidget *dialog) {
        question->seen = true;
        question->text = dialogText(dialog);
        clickButton(dialog, QStringLiteral("No"));
    });
    QVERIFY(!w->close());
    QVERIFY(question->seen);
    QVERIFY(w->isVisible());
    const QString recovery = w->recoveryFile();
    QVERIFY(recovery.isEmpty()); // not closed: nothing to report yet
    const QString text = question->text;
    QVERIFY2(text.contains(QStringLiteral("Vuoi chiudere senza salvare nelle tabelle?")), qPrintable(text));
    QVERIFY2(text.contains(brokenTable), qPrintable(text));
    const int named = text.indexOf(QStringLiteral("copiati nel file:\n"));
    QVERIFY2(named > 0, qPrintable(text));
    // 18 is the length of the phrase searched for, its line break included, so the path begins
    // right after it; section() then cuts at the end of that line.
    const QString file = text.mid(named + 18).section(QLatin1Char('\n'), 0, 0);
    QVERIFY2(file.startsWith(qEnvironmentVariable("XDG_DATA_HOME")), qPrintable(file));
    QVERIFY2(QFile::exists(file), qPrintable(file));
    const QString saved = QString::fromUtf8(bytesOf(file));
    QVERIFY2(saved.startsWith(QStringLiteral("Nidora: testi non salvati\nCopiati il ")), qPrintable(saved));
    QVERIFY2(saved.contains(QStringLiteral("cannot save the record")), qPrintable(saved));
    // If the broken file is that of the week notes, the settings could be written and must be
    // absent from the recovery file; if it is the settings file, they must be in it.
    const bool settingsPending = brokenTable == QLatin1String("nidora.db");
    QCOMPARE(saved.contains(QStringLiteral("Dati della mamma e impostazioni (nidora.db), record modificato:\n")),
             settingsPending);
    QCOMPARE(saved.contains(QStringLiteral("  Nominativo: Giulia Rossi\n")), settingsPending);
    QCOMPARE(saved.contains(QStringLiteral("  Note:\n    prima riga\n    seconda riga\n")), !noteSaved);
    QCOMPARE(saved.contains(QStringLiteral("Note della settimana (progressi.db), record modificato:\n"
                                           "  Settimana: 1\n")),
             !noteSaved);
    // What could be saved was saved; the rest is still pending, on screen.
    QCOMPARE(w->data().Tprogressi->state(), noteSaved ? Table::Browse : Table::Edit);
    QCOMPARE(w->data().TNidora->state(), settingsPending ? Table::Edit : Table::Browse);
    QCOMPARE(control<DBEdit>(w, "DBEMamma")->text(), QStringLiteral("Giulia Rossi"));

    // Third attempt, answered Yes: the window closes.
    auto yes = std::make_shared<ErrorBox>();
    answerModal([yes](QWidget *dialog) {
        yes->seen = true;
        yes->text = dialogText(dialog);
        clickButton(dialog, QStringLiteral("Yes"));
    });
    // Two attempts have failed by now; this one closes because the question is answered Yes, not
    // because the tables could be written.
    QVERIFY(w->close());
    QVERIFY(yes->seen);
    QVERIFY(!w->isVisible());
    QVERIFY(w->closedWithoutSaving());
    QVERIFY(!w->recoveryFile().isEmpty());
    QVERIFY2(yes->text.contains(QDir::toNativeSeparators(w->recoveryFile())), qPrintable(yes->text));
    // The third attempt wrote a file of its own instead of reusing the one from the second.
    QVERIFY(w->recoveryFile() != file);
    // The first two lines are skipped, since the second holds the time of copying. From the third
    // on, the two files must agree.
    QCOMPARE(QString::fromUtf8(bytesOf(w->recoveryFile())).section(QLatin1Char('\n'), 2),
             saved.section(QLatin1Char('\n'), 2));
    for (Table *t : {w->data().TNidora, w->data().Tesami, w->data().Tprogressi, w->data().TPrenotazioni})
        QCOMPARE(t->state(), Table::Inactive);
    QVERIFY(!w->data().SNidora->active());

    // Tables whose edit did reach the disk are left out, as their files rightly changed. The
    // others must be as recorded before the first close; a deleted file must not have come back.
    for (const QString &name : names) {
        if ((noteSaved && name == QLatin1String("progressi.db"))
            || (!settingsPending && name == QLatin1String("nidora.db")))
            continue;
        QCOMPARE(QFile::exists(m_dir->file(name)), before.contains(name));
        if (before.contains(name))
            QVERIFY2(bytesOf(m_dir->file(name)) == before[name], qPrintable(name));
    }
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (noteSaved)
        QCOMPARE(sqlite3Query(m_dir->file(QStringLiteral("progressi.db")),
                              QStringLiteral("SELECT Note FROM progressi WHERE Settimana = 1")),
                 QStringLiteral("prima riga\nseconda riga"));
}

// With nowhere to write the recovery file, the question says so and closing
// is still allowed.
void TestStartup::noPlaceForTheRecoveryFile()
{
    TFNidora *w = openWindow();
    QTest::keyClicks(control<DBEdit>(w, "DBEMamma"), QStringLiteral("Giulia Rossi"));
    const QString settings = m_dir->file(QStringLiteral("nidora.db"));
    // The read-only settings file makes the first close fail, which is what leads to the question
    // at the second.
    QVERIFY(QFile::setPermissions(settings, QFile::ReadOwner));
    const QByteArray before = bytesOf(settings);

    // Every folder the file could go to lies under a plain file.
    const QString blocker = m_dir->file(QStringLiteral("not-a-folder"));
    {
        // An empty plain file. No folder can be made below it, because a path cannot pass through
        // something that is not a folder.
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QByteArray data = qgetenv("XDG_DATA_HOME"), home = qgetenv("HOME"), tmp = qgetenv("TMPDIR");
    const QByteArray nowhere = QFile::encodeName(blocker + QStringLiteral("/x"));
    qputenv("XDG_DATA_HOME", nowhere);
    qputenv("HOME", nowhere);
    qputenv("TMPDIR", nowhere);
    // These variables belong to the whole process, so the guard puts them back even when a check
    // fails and returns early.
    auto restore = qScopeGuard([&] {
        qputenv("XDG_DATA_HOME", data);
        qputenv("HOME", home);
        qputenv("TMPDIR", tmp);
    });

    const auto first = readErrorBox();
    QVERIFY(!w->close());
    QVERIFY(first->seen);
    auto question = std::make_shared<ErrorBox>();
    answerModal([question](QWidget *dialog) {
        question->seen = true;
        question->text = dialogText(dialog);
        clickButton(dialog, QStringLiteral("Yes"));
    });
    QVERIFY(w->close());
    QVERIFY(question->seen);
    QVERIFY2(question->text.contains(QStringLiteral("Non è stato possibile nemmeno copiare i testi non salvati")),
             qPrintable(question->text));
    QVERIFY2(question->text.contains(QStringLiteral("Scegli No per restare")), qPrintable(question->text));
    // The message names the path that was tried, so she can see where the copying failed.
    QVERIFY2(question->text.contains(QStringLiteral("not-a-folder")), qPrintable(question->text));
    QVERIFY(w->closedWithoutSaving());
    // Closed without saving and without a recovery file: the empty path is how the window reports
    // that no copy exists.
    QVERIFY(w->recoveryFile().isEmpty());
    QCOMPARE(bytesOf(settings), before);
    // The four tables and the blocker: the attempts left no stray file in the folder.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), 5);
}

// The recovery file and the folders made for it are the owner's alone
// whatever the umask; a folder that was already there is left as it was, and
// a file of the same name is never written over.
void TestStartup::recoveryFileOwnerOnly_data()
{
    QTest::addColumn<int>("mask");
    QTest::newRow("umask 000") << 0;
    QTest::newRow("umask 022") << 022;
    // An octal mask that takes write from the owner and everything from the others. A file or
    // folder made with it in force and not adjusted would be of no use to its owner.
    QTest::newRow("umask 277 (owner may not write)") << 0277;
}

void TestStartup::recoveryFileOwnerOnly()
{
    QFETCH(int, mask);
    const QByteArray data = qgetenv("XDG_DATA_HOME");
    auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", data); });
    const QString kept = m_dir->file(QStringLiteral("kept"));
    QVERIFY(QDir().mkdir(kept));
    // Readable by others on purpose: if the saving tightened a folder it had not made, the check
    // further down would show it.
    const auto keptMode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                          | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    QVERIFY(QFile::setPermissions(kept, keptMode));
    // The share folder does not exist yet, so saving has to make three levels: share, nidora and
    // recovery.
    qputenv("XDG_DATA_HOME", QFile::encodeName(kept + QStringLiteral("/share")));
    const QDateTime when(kToday, QTime(10, 30));
    const QString folder = kept + QStringLiteral("/share/nidora/recovery");
    QString path, failure;
    {
        // The umask holds for the whole process, so it is put back straight after the save, before
        // any check can leave the function.
        const mode_t previous = ::umask(mode_t(mask));
        path = RecoveryFile::save(QStringLiteral("Nominativo: Giulia Rossi\n"), when, &failure);
        ::umask(previous);
    }
    QVERIFY2(!path.isEmpty(), qPrintable(failure));
    // The name is built from the moment passed in: 2 March 2026 at 10:30:00 gives
    // 2026-03-02-103000.
    QCOMPARE(path, folder + QStringLiteral("/nidora-testi-non-salvati-2026-03-02-103000.txt"));
    QCOMPARE(bytesOf(path), QByteArray("Nominativo: Giulia Rossi\n"));
    // Qt reports the rights of the current user beside those of the owner. Those bits are masked
    // out, which leaves owner, group and others to compare.
    QCOMPARE(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    for (const QString &made : {kept + QStringLiteral("/share"), kept + QStringLiteral("/share/nidora"), folder})
        QCOMPARE(QFile::permissions(made) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), ownerOnly);
    QCOMPARE(QFile::permissions(kept) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), keptMode);
    // A single entry: no temporary file remains beside the finished one.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});

    // A second save in the same second takes another name.
    const QString second = RecoveryFile::save(QStringLiteral("altro"), when, &failure);
    // The taken name gets -2 added, and the first file keeps its content.
    QCOMPARE(second, folder + QStringLiteral("/nidora-testi-non-salvati-2026-03-02-103000-2.txt"));
    QCOMPARE(bytesOf(path), QByteArray("Nominativo: Giulia Rossi\n"));
    QCOMPARE(bytesOf(second), QByteArray("altro"));
}

// With no settings record there is no date: shown as not set, nothing
// written, until she gives one; that makes the record.
void TestStartup::emptySettingsTable()
{
    {
        // Makes the settings file ahead of the window. The block ends the session before the
        // window starts its own.
        Session session(QStringLiteral("Nidora"));
        session.setActive(true);
        TableDef def = NidoraTables::settings();
        // Without the seed rows the table is made with its columns but without its usual first
        // record.
        def.seedRows = nullptr;
        Table empty(&session, def);
        empty.open();
        QVERIFY(empty.isEmpty());
    }
    completeTables();
    TFNidora *w = openWindow();
    QVERIFY(!control<DatePicker>(w, "DMestruazione")->showsDate());
    QVERIFY(control<Label>(w, "LDumNonImpostata")->isVisible());
    QCOMPARE(control<Label>(w, "Lsettimane")->text(), QString());
    QCOMPARE(w->data().TNidora->recordCount(), 0);
    QCOMPARE(sqlite3Query(m_dir->file(QStringLiteral("nidora.db")), QStringLiteral("SELECT count(*) FROM nidora")),
             QStringLiteral("0"));

    // A typed date makes the record.
    control<DatePicker>(w, "DMestruazione")->setFocus();
    // The picker shows no date, so there is no old text to select before typing.
    QTest::keyClicks(control<DatePicker>(w, "DMestruazione"), QStringLiteral("15/12/2025"));
    QVERIFY(control<DatePicker>(w, "DMestruazione")->showsDate());
    QCOMPARE(control<Label>(w, "Lsettimane")->text(), QStringLiteral("11"));
    // The count goes from 0 to 1: with no record to edit, storing the date adds one.
    QCOMPARE(w->data().TNidora->recordCount(), 1);
    QCOMPARE(sqlite3Query(m_dir->file(QStringLiteral("nidora.db")), QStringLiteral("SELECT count(*), DUM FROM nidora")),
             QStringLiteral("1|2025-12-15"));
}

void TestStartup::readOnlyDataSetOpensAndBrowses_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("read-only files") << false;
    QTest::newRow("read-only folder") << true;
}

// A data set that cannot be written opens without an error, since storing an
// unchanged date writes nothing; the weeks can be browsed and the window
// closes, and not a byte changes.
void TestStartup::readOnlyDataSetOpensAndBrowses()
{
    QFETCH(bool, folder);
    openWindow();
    QVERIFY(m_window->close());
    m_window.reset();
    // Reading stays possible. For the folder the owner's execute permission is added below, as its
    // files could not be opened without it.
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    if (folder) {
        QVERIFY(QFile::setPermissions(m_dir->path(), readOnly | QFile::ExeOwner));
    } else {
        for (const QString &name : QDir(m_dir->path()).entryList(QDir::Files))
            QVERIFY(QFile::setPermissions(m_dir->file(name), readOnly));
    }
    const auto before = folderSnapshot(m_dir->path());
    QCOMPARE(before.size(), 4);

    // 100 days on, the figures have to be worked out anew, while the stored date, and so the file,
    // stays the same.
    Clock::setToday(kToday.addDays(100));
    auto boxes = std::make_unique<BoxWatch>();
    TFNidora *w = openWindow(); // a box would have run inside the show
    QCOMPARE(boxes->seen, QStringList());
    boxes.reset();
    QCOMPARE(control<Label>(w, "Lsettimane")->text(), QStringLiteral("14"));
    QCOMPARE(w->data().TNidora->state(), Table::Browse);

    control<TrackBar>(w, "TBSettimane")->setFocus();
    QTest::keyClick(control<TrackBar>(w, "TBSettimane"), Qt::Key_PageUp);
    // Only that the bar moved is checked; the size of a page step is left open.
    QVERIFY(control<TrackBar>(w, "TBSettimane")->position() != 14);
    // The other panels must follow the bar: the notes stand on its very week, and the current
    // examination starts no later than it.
    QCOMPARE(w->data().TprogressiSettimana->asInteger(), control<TrackBar>(w, "TBSettimane")->position());
    QVERIFY(w->data().TesamiWeekstart->asInteger() <= control<TrackBar>(w, "TBSettimane")->position());
    // Moving between weeks must not put the record into the edit state, or closing would try to
    // write it.
    QCOMPARE(w->data().Tprogressi->state(), Table::Browse);

    boxes = std::make_unique<BoxWatch>();
    QVERIFY(w->close()); // a box would have run inside the close
    QCOMPARE(boxes->seen, QStringList());
    QCOMPARE(folderSnapshot(m_dir->path()), before);
}

void TestStartup::datesBeforeDayZeroStayPut_data()
{
    QTest::addColumn<QDate>("date");
    QTest::newRow("day before day zero") << QDate(1899, 12, 29);
    QTest::newRow("1850") << QDate(1850, 6, 15);
    QTest::newRow("first day of the picker") << QDate(1753, 1, 1);
}

// The picker keeps its own time of day (here 18:00) and takes the stored day:
// a day before 30/12/1899 is shown, computed and stored as it is, start after
// start.
void TestStartup::datesBeforeDayZeroStayPut()
{
    QFETCH(QDate, date);
    {
        // The date goes in through the table classes, on the record a new settings table is seeded
        // with, before a window has been opened.
        Session session(QStringLiteral("Nidora"));
        session.setActive(true);
        Table settings(&session, NidoraTables::settings());
        settings.open();
        settings.edit();
        settings.fieldByName(QStringLiteral("DUM"))->setValue(date);
        settings.post();
    }
    completeTables();
    const QString settings = m_dir->file(QStringLiteral("nidora.db"));
    // A day lost or gained at each start would add up, and the check of the file after every round
    // would catch it.
    for (int start = 1; start <= 3; ++start) {
        m_window.create();
        // Planted before show(), with another date: the stored day must replace 01/01/2000 while
        // the 18:00 stays.
        control<DatePicker>(m_window.get(), "DMestruazione")
            ->setValue(DateValue::fromDateTime(QDate(2000, 1, 1), QTime(18, 0)));
        m_window->show();
        TFNidora *w = m_window.get();
        QCOMPARE(control<DatePicker>(w, "DMestruazione")->date(), date);
        QCOMPARE(control<DatePicker>(w, "DMestruazione")->timeOfDay(), QTime(18, 0));
        QCOMPARE(control<Label>(w, "Ldpp")->text(), date.addDays(280).toString(QStringLiteral("dd/MM/yyyy")));
        // Days passed minus 280, large and positive for these dates. For 29/12/1899 the due date
        // is 05/10/1900 and the figure is 46084 - 280 = 45804.
        QCOMPARE(control<Label>(w, "LDayLeft")->text(), QString::number(date.daysTo(kToday) - 280));
        QVERIFY(w->close());
        m_window.reset();
        QCOMPARE(sqlite3Query(settings, QStringLiteral("SELECT DUM FROM nidora")), date.toString(Qt::ISODate));
    }
}

// The program's data is made before every window and each is given it: the
// main window first, then the other three in their order; at the end they go
// in the reverse order, the main window last, then the data.
void TestStartup::windowsCreatedInOrder()
{
    CreationWatcher watcher;
    // On the application object, so that windows are seen from their construction on, before a
    // filter could be put on each. It is taken off right after, so later widgets are not recorded.
    qApp->installEventFilter(&watcher);
    auto windows = std::make_unique<NidoraProgram>();
    qApp->removeEventFilter(&watcher);

    QVERIFY(FNidora && FQresami && Fsplash && FParametri);
    // Positions in the list of created widgets, written in the expected order; a window that was
    // not seen gives -1.
    const QList<qsizetype> order{watcher.windows.indexOf(FNidora), watcher.windows.indexOf(FQresami),
                                 watcher.windows.indexOf(Fsplash), watcher.windows.indexOf(FParametri)};
    QVERIFY2(!order.contains(-1), qPrintable(QString::number(watcher.windows.size())));
    QVERIFY(std::is_sorted(order.begin(), order.end()));
    QCOMPARE(order.first(), watcher.windows.indexOf(FNidora));
    // Stronger than the order above: no top-level widget of any kind came before the main window.
    QCOMPARE(watcher.windows.first(), FNidora);
    QVERIFY(!FQresami->isVisible() && !Fsplash->isVisible() && !FParametri->isVisible());

    // The main window is used once and closed, so that the destruction below is that of a program
    // that has run.
    FNidora->show();
    QVERIFY(QTest::qWaitForWindowExposed(FNidora));
    QCOMPARE(control<Label>(FNidora, "Lsettimane")->text(), QStringLiteral("0"));
    QVERIFY(FNidora->close());
    QStringList destroyed;
    // The data object is watched along with the windows. Each name is copied when the connection
    // is made, so the slot does not have to ask an object that is being destroyed.
    for (QObject *window : std::initializer_list<QObject *>{FNidora, FQresami, Fsplash, FParametri, &FNidora->data()}) {
        connect(window, &QObject::destroyed, this,
                [&destroyed, name = window->objectName()] { destroyed << name; });
    }
    windows.reset();
    QCOMPARE(destroyed, QStringList({QStringLiteral("FParametri"), QStringLiteral("Fsplash"),
                                     QStringLiteral("FQresami"), QStringLiteral("FNidora"),
                                     QStringLiteral("NidoraData")}));
    // The global pointers are null again once their windows are gone, so code that tests them does
    // not meet a dangling one.
    QVERIFY(!FNidora && !FQresami && !Fsplash && !FParametri);
}

// Written out instead of using a QtTest main macro, because the windows run under the program's
// own Application class. It is made before the test object, and so outlives it and the window it
// holds.
int main(int argc, char **argv)
{
    Application app(argc, argv);
    Application::setTitle(QStringLiteral("Nidora"));
    TestStartup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
