// Rendering the exam report (laying out its pages) for 1, 10 and 40
// examination periods, each with its notes, under the settings' heading.
#include "F_Main.h"
#include "NidoraData.h"
#include "F_Qresami.h"
#include "Report.h"
#include "Table.h"
#include "Workspace.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <string>

namespace {

// The shipped periods repeated until there are `count` of them.
QString periodsSample(int count)
{
    return Workspace::makeSample(QStringLiteral("esami.DB"), QStringLiteral("esami-%1.DB").arg(count),
                                 [count](sqlite3 *db) {
        const std::string sql =
            "CREATE TEMP TABLE shipped AS SELECT Weekstart, Weekend, Esami, Titolo FROM esami;"
            "DELETE FROM esami;"
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < "
            + std::to_string(count) + ") "
            "INSERT INTO esami (Weekstart, Weekend, Esami, Note, Titolo) "
            "SELECT s.Weekstart, s.Weekend, s.Esami, 'Annotazioni del periodo ' || (n.i + 1) || "
            "': portare gli esami precedenti e la tessera sanitaria.', s.Titolo "
            "FROM n JOIN shipped s ON s.rowid = 1 + n.i % (SELECT count(*) FROM shipped) ORDER BY n.i;";
        Workspace::exec(db, sql.c_str());
    });
}

void Report_Render(benchmark::State &state)
{
    const int periods = int(state.range(0));
    TFNidora *window = Workspace::mainWindow();
    Workspace::useFile(window->data().Tesami, periodsSample(periods));
    window->data().Tesami->setFiltered(false);
    if (window->data().Tesami->recordCount() != periods)
        state.SkipWithError("the sample has the wrong number of periods");
    int pages = 0;
    for (auto _ : state) {
        const ReportDocument document = FQresami->findChild<Report *>(QStringLiteral("QREsami"))->render();
        pages = document.pageCount();
    }
    state.counters["pages"] = pages;
    Workspace::restoreFile(window->data().Tesami);
    window->data().Tesami->setFiltered(true);
}

} // namespace

BENCHMARK(Report_Render)->Arg(1)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);
