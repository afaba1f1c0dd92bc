// Every user action, from the event that starts it until the windows it
// changed are painted again: does it fit in one 16 ms frame? Each is driven
// as the user drives it: a key on the week bar, a date picked in the last
// period's picker, the setup window opened from its menu and closed with its
// button, the print preview opened and closed, the diary opened on 10,000
// appointments. A modal window is closed as soon as it has been painted and
// its event loop waits for the user.
#include "DatePicker.h"
#include "F_Main.h"
#include "NidoraData.h"
#include "F_Parametri.h"
#include "Label.h"
#include "Table.h"
#include "TrackBar.h"
#include "Workspace.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;

// Runs what when the event loop is next about to wait for events.
void whenIdle(const std::function<void()> &what)
{
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, qApp, what,
                     Qt::SingleShotConnection);
}

// Counts the paint events that the controls of one window receive.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(const QString &windowName) : m_windowName(windowName) { qApp->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window()->objectName() == m_windowName)
            ++count;
        return false;
    }

private:
    QString m_windowName;
};

// Paints what the action left to paint.
void paint()
{
    QCoreApplication::processEvents();
}

void Frame_WeekBar(benchmark::State &state)
{
    TrackBar *bar = Workspace::mainWindow()->findChild<TrackBar *>(QStringLiteral("TBSettimane"));
    paint();
    PaintCounter painted(QStringLiteral("FNidora"));
    int step = Qt::Key_Right;
    for (auto _ : state) {
        if (bar->position() == bar->maximum())
            step = Qt::Key_Left;
        else if (bar->position() == bar->minimum())
            step = Qt::Key_Right;
        QKeyEvent press(QEvent::KeyPress, step, Qt::NoModifier);
        QApplication::sendEvent(bar, &press);
        paint();
    }
    if (painted.count < state.iterations())
        state.SkipWithError("the main window was not painted again");
}

void Frame_NewDate(benchmark::State &state)
{
    TFNidora *window = Workspace::mainWindow();
    DatePicker *picker = window->findChild<DatePicker *>(QStringLiteral("DMestruazione"));
    const QDate original = picker->date();
    const QDate dates[2] = {QDate::currentDate().addDays(-20 * 7), QDate::currentDate().addDays(-9 * 7 - 3)};
    paint();
    PaintCounter painted(QStringLiteral("FNidora"));
    int n = 0;
    for (auto _ : state) {
        // Where a day picked in the calendar lands: the picker's own date.
        picker->setDate(dates[n++ % 2]);
        paint();
    }
    const QString weeks = window->findChild<Label *>(QStringLiteral("Lsettimane"))->text();
    if (weeks == QLatin1String("LSettimane") || painted.count < state.iterations())
        state.SkipWithError("the dating did not run or the window was not painted again");
    picker->setDate(original);
    paint();
}

// Opens the modal window named `name` through `open`, which returns when it
// closes; once the window has been painted and its event loop waits,
// `close` closes it. Returns whether it was painted (a window never painted
// is closed after two seconds).
bool openPaintAndClose(const QString &name, const std::function<void()> &open,
                       const std::function<void(QWidget *)> &close)
{
    auto find = [&name]() -> QWidget * {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == name && w->isVisible())
                return w;
        }
        return nullptr;
    };
    PaintCounter painted(name);
    bool done = false;
    std::function<void()> check = [&] {
        QWidget *window = find();
        if (window && painted.count > 0) {
            done = true;
            close(window);
        } else {
            whenIdle(check);
        }
    };
    whenIdle(check);
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [&] {
        if (QWidget *window = find())
            close(window);
    });
    giveUp.start(2000);
    open();
    return done;
}

void Frame_SetupWindow(benchmark::State &state)
{
    QAction *setup = Workspace::mainWindow()->findChild<QAction *>(QStringLiteral("ModificaAnalisi1"));
    paint();
    bool painted = true;
    // The window makes its controls when it is first shown: "Annulla" is
    // looked for in the open window.
    auto close = [](QWidget *window) {
        if (auto *cancel = window->findChild<QPushButton *>(QStringLiteral("BitBtn2")))
            cancel->click();
        else
            window->close();
    };
    for (auto _ : state) {
        painted &= openPaintAndClose(QStringLiteral("FParametri"), [setup] { setup->trigger(); }, close);
        paint();
    }
    if (!painted)
        state.SkipWithError("the setup window was not shown and painted");
}

void Frame_Preview(benchmark::State &state)
{
    TFNidora *window = Workspace::mainWindow();
    paint();
    bool painted = true;
    for (auto _ : state) {
        // "Stampa" returns with the preview on screen; the frame ends when it has gone.
        auto printAndWait = [window] {
            window->findChild<QPushButton *>(QStringLiteral("BBStampa"))->click();
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->objectName() == QLatin1String("QREsamiPreview") && w->isVisible()) {
                    QEventLoop untilClosed;
                    QObject::connect(w, &QObject::destroyed, &untilClosed, &QEventLoop::quit);
                    untilClosed.exec();
                    return;
                }
            }
        };
        painted &= openPaintAndClose(QStringLiteral("QREsamiPreview"), printAndWait, [](QWidget *w) { w->close(); });
        paint();
    }
    if (!painted)
        state.SkipWithError("the preview was not shown and painted");
    if (window->data().Tesami->recordCount() != 1)
        state.SkipWithError("the week is not covered by exactly one period");
}

void Frame_Diary(benchmark::State &state)
{
    const int records = 10000;
    Table *table = Workspace::mainWindow()->data().TPrenotazioni;
    Workspace::useFile(table, Workspace::appointmentsSample(records));
    PaintCounter painted(QStringLiteral("FNidora"));
    for (auto _ : state) {
        table->close();
        paint();
        const auto start = Clock::now();
        table->open();
        paint();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    if (table->recordCount() != records || painted.count < state.iterations())
        state.SkipWithError("the sample has the wrong number of records, or the diary was not painted");
    Workspace::restoreFile(table);
    paint();
}

} // namespace

BENCHMARK(Frame_WeekBar)->Unit(benchmark::kMillisecond);
BENCHMARK(Frame_NewDate)->Unit(benchmark::kMillisecond);
BENCHMARK(Frame_SetupWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(Frame_Preview)->Unit(benchmark::kMillisecond);
BENCHMARK(Frame_Diary)->UseManualTime()->Unit(benchmark::kMillisecond);
