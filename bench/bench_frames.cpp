// Every user action, from the event that starts it until the windows it
// changed are painted again: does it fit in one 16 ms frame? Each is driven
// as the user drives it: a key on the week bar, a date picked in the last
// period's picker, the setup window opened from its menu and closed with its
// button, the print preview opened and closed, the diary opened on 10,000
// appointments. A modal window is closed as soon as it has been painted and
// its event loop waits for the user.
#include "DatePicker.h"
#include "F_Main.h"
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
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;

// Runs what once the event loop has nothing left to do and would wait.
void whenIdle(const std::function<void()> &what)
{
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, qApp, what,
                     Qt::SingleShotConnection);
}

// Paints what the action left to paint.
void paint()
{
    QCoreApplication::processEvents();
}

void Frame_WeekBar(benchmark::State &state)
{
    TrackBar *bar = Workspace::mainWindow()->TBSettimane;
    paint();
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
}

void Frame_NewDate(benchmark::State &state)
{
    TFNidora *window = Workspace::mainWindow();
    const QDate original = window->DMestruazione->date();
    const QDate dates[2] = {QDate::currentDate().addDays(-20 * 7), QDate::currentDate().addDays(-9 * 7 - 3)};
    paint();
    int n = 0;
    for (auto _ : state) {
        // Where a day picked in the calendar lands: the picker's own date.
        window->DMestruazione->setDate(dates[n++ % 2]);
        paint();
    }
    if (window->Lsettimane->text() == QLatin1String("LSettimane"))
        state.SkipWithError("the dating did not run");
    window->DMestruazione->setDate(original);
    paint();
}

void Frame_SetupWindow(benchmark::State &state)
{
    TFNidora *window = Workspace::mainWindow();
    paint();
    int shown = 0;
    for (auto _ : state) {
        whenIdle([&shown] {
            shown += FParametri->isVisible();
            FParametri->BitBtn2->click();
        });
        window->ModificaAnalisi1->trigger();
        paint();
    }
    if (shown != int(state.iterations()))
        state.SkipWithError("the setup window was not shown");
}

void Frame_Preview(benchmark::State &state)
{
    TFNidora *window = Workspace::mainWindow();
    paint();
    int shown = 0;
    for (auto _ : state) {
        whenIdle([&shown] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->objectName() == QLatin1String("QREsamiPreview") && w->isVisible()) {
                    ++shown;
                    w->close();
                }
            }
        });
        window->BBStampa->click();
        paint();
    }
    if (shown != int(state.iterations()))
        state.SkipWithError("the preview was not shown");
    if (window->Tesami->recordCount() != 1)
        state.SkipWithError("the week is not covered by exactly one period");
}

void Frame_Diary(benchmark::State &state)
{
    const int records = 10000;
    Table *table = Workspace::mainWindow()->TPrenotazioni;
    Workspace::useFile(table, Workspace::appointmentsSample(records));
    for (auto _ : state) {
        table->close();
        paint();
        const auto start = Clock::now();
        table->open();
        paint();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    if (table->recordCount() != records)
        state.SkipWithError("the sample has the wrong number of records");
    Workspace::restoreFile(table);
    paint();
}

} // namespace

BENCHMARK(Frame_WeekBar)->Unit(benchmark::kMillisecond);
BENCHMARK(Frame_NewDate)->Unit(benchmark::kMillisecond);
BENCHMARK(Frame_SetupWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(Frame_Preview)->Unit(benchmark::kMillisecond);
BENCHMARK(Frame_Diary)->UseManualTime()->Unit(benchmark::kMillisecond);
