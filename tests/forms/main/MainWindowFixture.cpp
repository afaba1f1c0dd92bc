#include "MainWindowFixture.h"

#include "Clock.h"
#include "F_Main.h"
#include "NidoraTables.h"
#include "Session.h"
#include "Table.h"
#include "TrackBar.h"

#include <QDialog>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QFile>
#include <QTest>

namespace {

TableDef definitionOf(const QString &fileName)
{
    for (const TableDef &def : {NidoraTables::settings(), NidoraTables::examinations(), NidoraTables::progress(),
                                NidoraTables::appointments()}) {
        if (def.fileName == fileName)
            return def;
    }
    qFatal("no table %s", qPrintable(fileName));
}

} // namespace

const QDate MainWindowFixture::kToday(2026, 3, 2);

MainWindowFixture::MainWindowFixture()
{
    Clock::setToday(kToday);
}

MainWindowFixture::~MainWindowFixture()
{
    close();
    Clock::reset();
}

void MainWindowFixture::writeSettings(int daysAgo, const QString &contatti)
{
    writeTable(NidoraTables::settings(),
               {{kToday.addDays(-daysAgo), QStringLiteral("Anna"), contatti, QStringLiteral("Intestazione"),
                 QStringLiteral("Titolo")}});
}

void MainWindowFixture::writeExaminations(const QList<Period> &periods)
{
    QVector<QVariantList> rows;
    for (const Period &p : periods)
        rows.append(periodRow(p));
    writeTable(NidoraTables::examinations(), rows);
}

void MainWindowFixture::writeProgress(const QList<WeekText> &weeks)
{
    QVector<QVariantList> rows;
    for (const WeekText &w : weeks)
        rows.append({w.settimana, w.progressi, QVariant()});
    writeTable(NidoraTables::progress(), rows);
}

void MainWindowFixture::writeStandardTables(int daysAgo)
{
    writeSettings(daysAgo);
    QList<Period> periods;
    for (const auto &[start, end] : {std::pair{1, 12}, {12, 20}, {14, 20}, {22, 40}})
        periods.append({start, end, periodTitle(start, end), periodExams(start, end)});
    writeExaminations(periods);
    QList<WeekText> weeks;
    for (int week = 40; week >= 1; --week) {
        if (week != 30)
            weeks.append({week, weekText(week)});
    }
    writeProgress(weeks);
}

TFNidora *MainWindowFixture::open()
{
    completeTables();
    m_setup = std::make_unique<QDialog>();
    m_setup->setObjectName(QStringLiteral("setupStandIn"));
    m_window.create();
    m_window->setSetupWindow(m_setup.get());
    m_window->show();
    if (!QTest::qWaitForWindowActive(m_window.get()))
        qWarning("the main window did not become active");
    return m_window.get();
}

void MainWindowFixture::close()
{
    if (m_window)
        m_window->close();
    m_window.reset();
    m_setup.reset();
}

void MainWindowFixture::selectWeek(int week)
{
    TrackBar *bar = control<TrackBar>(m_window.get(), "TBSettimane");
    QTest::keyClick(bar, Qt::Key_Home);
    while (bar->position() < week)
        QTest::keyClick(bar, Qt::Key_Right);
}

QByteArray MainWindowFixture::fileBytes(const QString &name) const
{
    QFile f(m_dir.file(name));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

QStringList MainWindowFixture::column(const QString &fileName, const QString &field) const
{
    TableDef def = definitionOf(fileName);
    Session session(QStringLiteral("Reader"));
    session.setActive(true);
    Table table(&session, def);
    table.open();
    const int index = table.fieldByName(field)->index();
    QStringList values;
    for (int row = 0; row < table.recordCount(); ++row)
        values << table.valueAt(row, index).toString();
    table.close();
    return values;
}

QRect MainWindowFixture::thumbRect(const QSlider *bar, int week)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.state |= QStyle::State_Horizontal;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.tickPosition = bar->tickPosition();
    option.tickInterval = bar->tickInterval();
    option.sliderPosition = week;
    option.sliderValue = week;
    return bar->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, bar);
}
