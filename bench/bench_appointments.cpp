// Opening the appointments table of the main window, with its diary grid
// bound, at 1,000, 10,000 and 100,000 records: the time to open and the heap
// the open table holds, both of which should grow in step with the records.
#include "F_Main.h"
#include "NidoraData.h"
#include "Table.h"
#include "Workspace.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <malloc.h>
#include <sqlite3.h>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void Appointments_Open(benchmark::State &state)
{
    const int records = int(state.range(0));
    Table *table = Workspace::mainWindow()->data().TPrenotazioni;
    Workspace::useFile(table, Workspace::appointmentsSample(records));
    double bytes = 0;
    for (auto _ : state) {
        table->close();
        malloc_trim(0);
        const size_t before = heapInUse();
        const auto start = Clock::now();
        table->open();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        bytes = double(heapInUse()) - double(before);
    }
    if (table->recordCount() != records)
        state.SkipWithError("the sample has the wrong number of records");
    state.counters["records"] = records;
    state.counters["bytes"] = bytes;
    Workspace::restoreFile(table);
}

} // namespace

// A copy of the appointments table with `count` visits over two years.
QString Workspace::appointmentsSample(int count)
{
    return Workspace::makeSample(QStringLiteral("appuntamenti.db"),
                                 QStringLiteral("appuntamenti-%1.db").arg(count), [count](sqlite3 *db) {
        const std::string sql =
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < "
            + std::to_string(count) + ") "
            "INSERT INTO appuntamenti (Data, Appuntamento, Note) "
            "SELECT date('2024-01-01', '+' || (i * 7 % 730) || ' days'), 'Visita di controllo ' || i, "
            "'Portare gli esami precedenti' FROM n;";
        Workspace::exec(db, sql.c_str());
    });
}

BENCHMARK(Appointments_Open)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
