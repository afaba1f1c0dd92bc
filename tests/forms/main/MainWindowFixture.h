#pragma once

#include "MainWindowHolder.h"
#include "TableFiles.h"
#include "TestSupport.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QRect>
#include <QString>
#include <QVariant>
#include <memory>

class QDialog;
class QSlider;
class QWidget;
class TFNidora;

// A weekly progress text as the tests store it.
struct WeekText
{
    int settimana;
    QString progressi;
};

// Small tables written into a temporary working folder before the main
// window opens, the clock on a fixed day, and the main window itself.
class MainWindowFixture
{
public:
    static const QDate kToday;

    MainWindowFixture();
    ~MainWindowFixture();

    // The settings record: the date of last period as a number of days
    // before today, and the contact text.
    void writeSettings(int daysAgo, const QString &contatti = QStringLiteral("Ostetrica: tel. 0123"));
    // Every examination period / weekly text, in this stored order.
    void writeExaminations(const QList<Period> &periods);
    void writeProgress(const QList<WeekText> &weeks);
    // The usual fixture: periods 1-12, 12-20, 14-20 and 22-40 (no period for
    // week 21); a text for every week but 30, stored from week 40 down.
    void writeStandardTables(int daysAgo);

    // Creates and shows the main window, with a stand-in setup window.
    TFNidora *open();
    // Closes the window (posting what is pending) and destroys it.
    void close();
    TFNidora *window() const { return m_window.get(); }
    QDialog *setupWindow() const { return m_setup.get(); }

    // Moves the week bar as the user does, with the keyboard: Home, then
    // Right until the week is reached.
    void selectWeek(int week);

    QString file(const QString &name) const { return m_dir.file(name); }
    // The bytes of a table file, to tell whether anything was written.
    QByteArray fileBytes(const QString &name) const;
    // One field of every record of a table file, in stored order.
    QStringList column(const QString &fileName, const QString &field) const;

    // Where the bar's thumb stands for a week, as the bar's style draws it.
    static QRect thumbRect(const QSlider *bar, int week);

    static QString periodTitle(int start, int end) { return QStringLiteral("Periodo %1-%2").arg(start).arg(end); }
    static QString periodExams(int start, int end) { return QStringLiteral("Esami %1-%2").arg(start).arg(end); }
    static QString weekText(int week) { return QStringLiteral("Testo della settimana %1").arg(week); }

private:
    TempWorkDir m_dir;
    std::unique_ptr<QDialog> m_setup;
    MainWindowHolder m_window;
};
