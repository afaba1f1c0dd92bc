// Moving to another week: the examination periods and the weekly progress
// texts are filtered for it and the five panels show the new records. The
// program does it through its week bar. Its peer is what a Qt developer would
// write: QSqlTableModel on the same files, filtered the same way, with
// QDataWidgetMapper filling the same five kinds of widget (four plain-text
// boxes and a label, placed and sized as in the main window, which is shown).
// For reference, the same filters with QSqlTableModel and the five fields
// read with no widget, and the program's two tables alone, filtered and read
// the same way with no control bound to them, to tell tables from panels.
#include "DBMemo.h"
#include "F_Main.h"
#include "Field.h"
#include "Fonts.h"
#include "NidoraTables.h"
#include "Session.h"
#include "Table.h"
#include "TrackBar.h"
#include "Workspace.h"

#include <QDataWidgetMapper>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSqlDatabase>
#include <QSqlTableModel>
#include <benchmark/benchmark.h>

namespace {

void WeekChange_Nidora(benchmark::State &state)
{
    TFNidora *window = Workspace::mainWindow();
    TrackBar *bar = window->findChild<TrackBar *>(QStringLiteral("TBSettimane"));
    int week = bar->position();
    for (auto _ : state) {
        week = week % 40 + 1;
        bar->setPosition(week);
    }
    if (window->findChild<DBMemo *>(QStringLiteral("DBMemo2"))->toPlainText().isEmpty())
        state.SkipWithError("the progress panel is empty");
}

void WeekChange_TablesAlone(benchmark::State &state)
{
    Session session(QStringLiteral("Bench"));
    session.setActive(true);
    Table exams(&session, NidoraTables::examinations());
    Table progress(&session, NidoraTables::progress());
    int week = 1;
    Field *weekStart = exams.fieldByName(QStringLiteral("Weekstart"));
    Field *weekEnd = exams.fieldByName(QStringLiteral("Weekend"));
    Field *progressWeek = progress.fieldByName(QStringLiteral("Settimana"));
    exams.setFilterHandler([&](Table &, bool &accept) {
        accept = weekStart->asInteger() <= week && weekEnd->asInteger() >= week;
    });
    progress.setFilterHandler([&](Table &, bool &accept) { accept = progressWeek->asInteger() == week; });
    exams.open();
    progress.open();
    progress.setFiltered(true);
    Field *const shown[5] = {exams.fieldByName(QStringLiteral("Esami")), exams.fieldByName(QStringLiteral("Note")),
                             exams.fieldByName(QStringLiteral("Titolo")),
                             progress.fieldByName(QStringLiteral("Progressi")),
                             progress.fieldByName(QStringLiteral("Note"))};

    QString panels[5];
    for (auto _ : state) {
        week = week % 40 + 1;
        exams.setFiltered(true);
        progress.setFiltered(true);
        for (int i = 0; i < 5; ++i)
            panels[i] = shown[i]->asString();
        benchmark::DoNotOptimize(panels);
    }
    if (panels[3].isEmpty())
        state.SkipWithError("the progress text is empty");
}

// The two tables' files through QSqlDatabase, for as long as it lives.
class SqlFiles
{
public:
    SqlFiles()
    {
        QSqlDatabase exams = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kExams);
        exams.setDatabaseName(Workspace::file(QStringLiteral("esami.DB")));
        QSqlDatabase progress = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kProgress);
        progress.setDatabaseName(Workspace::file(QStringLiteral("progressi.db")));
        m_open = exams.open() && progress.open();
    }
    ~SqlFiles()
    {
        QSqlDatabase::removeDatabase(kExams);
        QSqlDatabase::removeDatabase(kProgress);
    }
    bool isOpen() const { return m_open; }
    QSqlDatabase exams() const { return QSqlDatabase::database(kExams); }
    QSqlDatabase progress() const { return QSqlDatabase::database(kProgress); }

private:
    static inline const QString kExams = QStringLiteral("bench-esami");
    static inline const QString kProgress = QStringLiteral("bench-progressi");
    bool m_open = false;
};

// The five panels as a Qt developer would lay them out, in a shown window of
// the main window's size.
struct PeerPanels
{
    PeerPanels()
    {
        window.resize(Workspace::mainWindow()->size());
        const QFont memo = formFont(QStringLiteral("MS Sans Serif"), 10);
        auto box = [this, &memo](int x, int y, int w, int h, bool readOnly, bool scrollBar) {
            auto *b = new QPlainTextEdit(&window);
            b->setGeometry(x, y, w, h);
            b->setFont(memo);
            b->setReadOnly(readOnly);
            b->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            b->setVerticalScrollBarPolicy(scrollBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
            return b;
        };
        exams = box(8, 296, 297, 225, true, true);
        title = new QLabel(&window);
        title->setGeometry(8, 542, 217, 17);
        title->setFont(formFont(QStringLiteral("MS Sans Serif"), 8, true));
        title->setTextFormat(Qt::PlainText);
        examsNote = box(8, 560, 297, 105, false, false);
        progress = box(312, 296, 337, 225, true, true);
        progressNote = box(312, 560, 337, 105, false, true);
        window.show();
    }

    QWidget window;
    QPlainTextEdit *exams, *examsNote, *progress, *progressNote;
    QLabel *title;
};

void WeekChange_QDataWidgetMapper(benchmark::State &state)
{
    SqlFiles files;
    if (!files.isOpen()) {
        state.SkipWithError("cannot open the tables with QSqlDatabase");
        return;
    }
    {
        QSqlTableModel exams(nullptr, files.exams());
        exams.setTable(QStringLiteral("esami"));
        QSqlTableModel progress(nullptr, files.progress());
        progress.setTable(QStringLiteral("progressi"));
        PeerPanels panels;
        QDataWidgetMapper examsMapper;
        examsMapper.setModel(&exams);
        examsMapper.addMapping(panels.exams, exams.fieldIndex(QStringLiteral("Esami")));
        examsMapper.addMapping(panels.title, exams.fieldIndex(QStringLiteral("Titolo")), "text");
        examsMapper.addMapping(panels.examsNote, exams.fieldIndex(QStringLiteral("Note")));
        QDataWidgetMapper progressMapper;
        progressMapper.setModel(&progress);
        progressMapper.addMapping(panels.progress, progress.fieldIndex(QStringLiteral("Progressi")));
        progressMapper.addMapping(panels.progressNote, progress.fieldIndex(QStringLiteral("Note")));

        int week = Workspace::mainWindow()->findChild<TrackBar *>(QStringLiteral("TBSettimane"))->position();
        for (auto _ : state) {
            week = week % 40 + 1;
            exams.setFilter(QStringLiteral("Weekstart <= %1 AND Weekend >= %1").arg(week));
            exams.select();
            examsMapper.toFirst();
            progress.setFilter(QStringLiteral("Settimana = %1").arg(week));
            progress.select();
            progressMapper.toFirst();
        }
        if (panels.progress->toPlainText().isEmpty() || panels.title->text().isEmpty())
            state.SkipWithError("the peer's panels are empty");
        // The models end their reads before the connections go.
    }
}

void WeekChange_QSqlTableModel(benchmark::State &state)
{
    SqlFiles files;
    if (!files.isOpen()) {
        state.SkipWithError("cannot open the tables with QSqlDatabase");
        return;
    }
    {
        QSqlDatabase examsDb = files.exams();
        QSqlDatabase progressDb = files.progress();
        QSqlTableModel exams(nullptr, examsDb);
        exams.setTable(QStringLiteral("esami"));
        QSqlTableModel progress(nullptr, progressDb);
        progress.setTable(QStringLiteral("progressi"));
        const int examsColumn = exams.fieldIndex(QStringLiteral("Esami"));
        const int examsNoteColumn = exams.fieldIndex(QStringLiteral("Note"));
        const int titleColumn = exams.fieldIndex(QStringLiteral("Titolo"));
        const int progressColumn = progress.fieldIndex(QStringLiteral("Progressi"));
        const int progressNoteColumn = progress.fieldIndex(QStringLiteral("Note"));

        QString panels[5];
        int week = 0;
        for (auto _ : state) {
            week = week % 40 + 1;
            exams.setFilter(QStringLiteral("Weekstart <= %1 AND Weekend >= %1").arg(week));
            exams.select();
            progress.setFilter(QStringLiteral("Settimana = %1").arg(week));
            progress.select();
            panels[0] = exams.data(exams.index(0, examsColumn)).toString();
            panels[1] = exams.data(exams.index(0, examsNoteColumn)).toString();
            panels[2] = exams.data(exams.index(0, titleColumn)).toString();
            panels[3] = progress.data(progress.index(0, progressColumn)).toString();
            panels[4] = progress.data(progress.index(0, progressNoteColumn)).toString();
            benchmark::DoNotOptimize(panels);
        }
        if (panels[3].isEmpty())
            state.SkipWithError("the progress text is empty");
        // The models end their reads before the connections go.
    }
}

} // namespace

BENCHMARK(WeekChange_Nidora)->Unit(benchmark::kMicrosecond);
BENCHMARK(WeekChange_TablesAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(WeekChange_QDataWidgetMapper)->Unit(benchmark::kMicrosecond);
BENCHMARK(WeekChange_QSqlTableModel)->Unit(benchmark::kMicrosecond);
