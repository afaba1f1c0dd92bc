// Posting a note: one durable transaction. The program edits the weekly
// progress record, assigns the note and posts it through its table; the
// comparison is a bare sqlite3 connection on the same file running the same
// UPDATE between BEGIN IMMEDIATE and COMMIT, with synchronous=FULL as the
// table has it. Only the transaction is timed on either side.
#include "F_Main.h"
#include "NidoraData.h"
#include "Field.h"
#include "Table.h"
#include "Workspace.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <chrono>
#include <sqlite3.h>

namespace {

using Clock = std::chrono::steady_clock;

void Post_Nidora(benchmark::State &state)
{
    TFNidora *window = Workspace::mainWindow();
    Table *table = window->data().Tprogressi;
    int n = 0;
    for (auto _ : state) {
        table->edit();
        window->data().TprogressiNote->setAsString(QStringLiteral("Nota numero %1").arg(++n));
        const auto start = Clock::now();
        table->post();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}

void Post_BareSqlite3(benchmark::State &state)
{
    TFNidora *window = Workspace::mainWindow();
    const qint64 id = window->data().Tprogressi->recordId(window->data().Tprogressi->recNo());
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(Workspace::file(QStringLiteral("progressi.db"))).constData(), &db,
                        SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        state.SkipWithError("cannot open progressi.db");
        return;
    }
    Workspace::exec(db, "PRAGMA synchronous=FULL");
    sqlite3_stmt *update = nullptr;
    sqlite3_prepare_v2(db, "UPDATE progressi SET Note=? WHERE id=?", -1, &update, nullptr);
    int n = 0;
    for (auto _ : state) {
        const QByteArray note = QStringLiteral("Nota numero %1").arg(++n).toUtf8();
        const auto start = Clock::now();
        Workspace::exec(db, "BEGIN IMMEDIATE");
        sqlite3_bind_text(update, 1, note.constData(), note.size(), SQLITE_TRANSIENT);
        sqlite3_bind_int64(update, 2, id);
        if (sqlite3_step(update) != SQLITE_DONE)
            state.SkipWithError("the update failed");
        sqlite3_reset(update);
        Workspace::exec(db, "COMMIT");
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    sqlite3_finalize(update);
    sqlite3_close(db);
}

} // namespace

BENCHMARK(Post_Nidora)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Post_BareSqlite3)->UseManualTime()->Unit(benchmark::kMicrosecond);
