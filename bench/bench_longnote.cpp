// A note of one line of a million characters in the week the window opens
// on, against the notes the program ships with: the main window shown and
// painted (the memos lay their text out then), and keys typed at the end of
// the note, each painted. The window is hidden and the progress table put on
// the sample's file before each show; only the show and the keys are timed.
#include "DBMemo.h"
#include "F_Main.h"
#include "NidoraData.h"
#include "Table.h"
#include "Workspace.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <benchmark/benchmark.h>
#include <chrono>
#include <sqlite3.h>

namespace {

using Clock = std::chrono::steady_clock;

QString longNoteSample()
{
    return Workspace::makeSample(QStringLiteral("progressi.db"), QStringLiteral("progressi-longnote.db"),
                                 [](sqlite3 *db) {
                                     QByteArray line;
                                     while (line.size() < 1000000)
                                         line += "Nidoraunalineasenzaspazi";
                                     line.truncate(1000000);
                                     sqlite3_stmt *update = nullptr;
                                     sqlite3_prepare_v2(db, "UPDATE progressi SET Note=?", -1, &update, nullptr);
                                     sqlite3_bind_text(update, 1, line.constData(), int(line.size()),
                                                       SQLITE_TRANSIENT);
                                     sqlite3_step(update);
                                     sqlite3_finalize(update);
                                 });
}

void paint(TFNidora *window)
{
    QCoreApplication::processEvents();
    window->findChild<DBMemo *>(QStringLiteral("DBMemo5"))->viewport()->repaint();
}

void showWith(benchmark::State &state, bool longNote)
{
    TFNidora *window = Workspace::mainWindow();
    Table *progress = window->data().Tprogressi;
    const QString sample = longNote ? longNoteSample() : QString();
    for (auto _ : state) {
        window->hide();
        if (longNote)
            Workspace::useFile(progress, sample);
        else
            Workspace::restoreFile(progress);
        const auto start = Clock::now();
        window->show();
        paint(window);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    if (longNote != (window->findChild<DBMemo *>(QStringLiteral("DBMemo5"))->text().size() == 1000000))
        state.SkipWithError("the note shown is not the one stored");
    Workspace::restoreFile(progress);
}

void typeWith(benchmark::State &state, bool longNote)
{
    TFNidora *window = Workspace::mainWindow();
    Table *progress = window->data().Tprogressi;
    if (longNote)
        Workspace::useFile(progress, longNoteSample());
    paint(window);
    DBMemo *memo = window->findChild<DBMemo *>(QStringLiteral("DBMemo5"));
    memo->moveCursor(QTextCursor::End);
    // Keys typed while the note is being edited: the first one, which puts
    // the record in edit, is not timed.
    auto type = [memo] {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QCoreApplication::sendEvent(memo, &key);
    };
    type();
    for (auto _ : state) {
        const auto start = Clock::now();
        type();
        paint(window);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    if (progress->state() != Table::Edit)
        state.SkipWithError("the note was not being edited");
    progress->cancel();
    Workspace::restoreFile(progress);
}

void NoteShow_Shipped(benchmark::State &state)
{
    showWith(state, false);
}

void NoteShow_OneLine1MB(benchmark::State &state)
{
    showWith(state, true);
}

void NoteKey_Shipped(benchmark::State &state)
{
    typeWith(state, false);
}

void NoteKey_OneLine1MB(benchmark::State &state)
{
    typeWith(state, true);
}

} // namespace

BENCHMARK(NoteShow_Shipped)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(NoteShow_OneLine1MB)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(NoteKey_Shipped)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(NoteKey_OneLine1MB)->UseManualTime()->Unit(benchmark::kMillisecond);
