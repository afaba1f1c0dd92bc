// The commands on the whole data set, driven in the program's windows: they
// are in every pop-up menu of the main window (Shift+F10 too) and in the
// setup window; a backup taken while a note is being typed holds the note
// whole; a restore shows the copy's data at once and keeps the old set under
// archivio/; a damaged copy changes nothing and says why; a new pregnancy
// starts empty, and the archived one opens read-only with its old notes.

#include "Application.h"
#include "Clock.h"
#include "DBMemo.h"
#include "Dialogs.h"
#include "F_Main.h"
#include "F_Parametri.h"
#include "FolderSnapshot.h"
#include "NidoraProgram.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

const QDate kToday(2026, 12, 17);
const QStringList kCommands{QStringLiteral("CopiaSicurezza1"), QStringLiteral("Ripristina1"),
                            QStringLiteral("NuovaGravidanza1"), QStringLiteral("GravidanzeArchiviate1")};

template <typename T>
T *child(QWidget *window, const char *name)
{
    T *found = window->findChild<T *>(QLatin1String(name));
    if (!found)
        qWarning("no %s", name);
    return found;
}

// Answers the next modal window named name (a progress window on the way is
// left to end by itself); *text gets what it says. Another box is closed,
// and *text says which it was.
void answerBox(const QString &name, QString *text, const QString &button = QStringLiteral("OK"))
{
    answerModal([=](QWidget *box) {
        if (box->objectName() == QLatin1String("progressDialog")) {
            answerBox(name, text, button);
            return;
        }
        if (box->objectName() != name) {
            if (text)
                *text = QStringLiteral("unexpected box %1: %2").arg(box->objectName(), dialogText(box));
            box->close();
            return;
        }
        if (text)
            *text = dialogText(box);
        clickButton(box, button);
    });
}

QStringList actionNames(const QMenu *menu)
{
    QStringList names;
    for (const QAction *action : menu->actions()) {
        if (!action->objectName().isEmpty() && action->isVisible())
            names << action->objectName();
    }
    return names;
}

void trigger(QWidget *window, const char *name)
{
    QAction *action = window->findChild<QAction *>(QLatin1String(name));
    QVERIFY(action);
    action->trigger();
}

} // namespace

class TestDataSet : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void commandsInTheMenus();
    void backupWhileTyping();
    void restoreShowsTheCopy();
    void damagedCopyChangesNothing();
    void newPregnancyThenReadTheOldOne();
    void archivedSetRestoredFromTheList();

private:
    TFNidora *openProgram();
    DBMemo *weekNote(QWidget *window) { return child<DBMemo>(window, "DBMemo5"); }
    void typeWeekNote(const QString &text);

    std::unique_ptr<TempWorkDir> m_dir;
    std::unique_ptr<NidoraProgram> m_program;
};

void TestDataSet::init()
{
    m_dir = std::make_unique<TempWorkDir>();
    Clock::setToday(kToday);
}

void TestDataSet::cleanup()
{
    DialogAnswers::clear();
    if (FNidora && FNidora->isVisible())
        FNidora->close();
    m_program.reset();
    m_dir.reset();
    Clock::reset();
}

TFNidora *TestDataSet::openProgram()
{
    m_program = std::make_unique<NidoraProgram>();
    if (!showActive(FNidora))
        qWarning("the main window did not become active");
    return FNidora;
}

// Types over the note on the week shown, as she does: the table goes into edit.
void TestDataSet::typeWeekNote(const QString &text)
{
    DBMemo *memo = weekNote(FNidora);
    QVERIFY(memo);
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(memo, text);
    QCOMPARE(memo->toPlainText(), text);
}

void TestDataSet::commandsInTheMenus()
{
    TFNidora *main = openProgram();
    for (const char *menu : {"PMSetup", "PMDatazione", "PMAppuntamenti"}) {
        QMenu *m = child<QMenu>(main, menu);
        QVERIFY(m);
        QVERIFY2(actionNames(m).mid(actionNames(m).size() - 4) == kCommands, menu);
    }
    // From the keyboard: Shift+F10 on the examination list opens its menu.
    QWidget *list = child<QWidget>(main, "DBMemo1");
    list->setFocus();
    QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
    QMenu *setupMenu = child<QMenu>(main, "PMSetup");
    QTRY_VERIFY(setupMenu->isVisible());
    QCOMPARE(setupMenu->actions().constLast()->text(), QStringLiteral("Gravidanze archiviate…"));
    setupMenu->close();

    // The setup window, as it opens: a button with the same commands, no control moved.
    QPushButton *button = nullptr;
    QStringList commands;
    QRect dating, notes, save;
    answerModal([&](QWidget *dialog) {
        button = child<QPushButton>(dialog, "BBDati");
        if (button && button->menu())
            commands = actionNames(button->menu());
        dating = child<QPushButton>(dialog, "BBDatazione")->geometry();
        notes = child<QWidget>(dialog, "DBMemo2")->geometry();
        save = child<QWidget>(dialog, "BitBtn1")->geometry();
        clickButton(dialog, QStringLiteral("Annulla"));
    });
    trigger(main, "ModificaAnalisi1");
    QVERIFY(button && button->isEnabled());
    QCOMPARE(commands, kCommands);
    QCOMPARE(dating, QRect(544, 496, 227, 25));
    QVERIFY(!button->geometry().intersects(notes));
    QVERIFY(!button->geometry().intersects(save));
}

// What is being typed is saved first, and the copy holds it whole.
void TestDataSet::backupWhileTyping()
{
    TFNidora *main = openProgram();
    const QString note = QStringLiteral("Primo calcio sentito stamattina, proprio vivace");
    typeWeekNote(note);
    const QString target = m_dir->file(QStringLiteral("chiavetta/Nidora copia.nidora"));
    QVERIFY(QDir().mkpath(QFileInfo(target).path()));
    DialogAnswers::setNextFileName(target);
    QString done;
    answerBox(QStringLiteral("backupDoneBox"), &done);
    trigger(main, "CopiaSicurezza1");
    QVERIFY2(done.contains(QDir::toNativeSeparators(target)), qPrintable(done));
    QCOMPARE(sqlite3Query(target, QStringLiteral("SELECT count(*) FROM progressi WHERE Note='%1'").arg(note)),
             QStringLiteral("1"));
    QCOMPARE(weekNote(main)->toPlainText(), note);
}

void TestDataSet::restoreShowsTheCopy()
{
    TFNidora *main = openProgram();
    typeWeekNote(QStringLiteral("nota della copia"));
    const QString copy = m_dir->file(QStringLiteral("copia.nidora"));
    DialogAnswers::setNextFileName(copy);
    answerBox(QStringLiteral("backupDoneBox"), nullptr);
    trigger(main, "CopiaSicurezza1");
    QVERIFY(QFileInfo::exists(copy));
    typeWeekNote(QStringLiteral("nota scritta dopo"));

    DialogAnswers::setNextFileName(copy);
    DialogAnswers::setNextConfirm(true);
    QString done;
    answerBox(QStringLiteral("restoreDoneBox"), &done);
    trigger(main, "Ripristina1");
    QVERIFY2(done.contains(QStringLiteral("ripristinati")), qPrintable(done));
    QCOMPARE(weekNote(main)->toPlainText(), QStringLiteral("nota della copia"));

    // The set that was replaced, with the note typed after the copy.
    const QStringList kept = QDir(m_dir->file(QStringLiteral("archivio"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(kept.size(), 1);
    QVERIFY(kept.constFirst().endsWith(QStringLiteral("prima del ripristino")));
    const QString old = m_dir->file(QStringLiteral("archivio/%1/progressi.db").arg(kept.constFirst()));
    QCOMPARE(sqlite3Query(old, QStringLiteral("SELECT count(*) FROM progressi WHERE Note='nota scritta dopo'")),
             QStringLiteral("1"));
    // The program goes on writing to the restored set.
    typeWeekNote(QStringLiteral("dopo il ripristino"));
    QVERIFY(main->close());
    QCOMPARE(sqlite3Query(m_dir->file(QStringLiteral("progressi.db")),
                          QStringLiteral("SELECT count(*) FROM progressi WHERE Note='dopo il ripristino'")),
             QStringLiteral("1"));
}

void TestDataSet::damagedCopyChangesNothing()
{
    TFNidora *main = openProgram();
    typeWeekNote(QStringLiteral("nota da non perdere"));
    const QString copy = m_dir->file(QStringLiteral("copia.nidora"));
    DialogAnswers::setNextFileName(copy);
    answerBox(QStringLiteral("backupDoneBox"), nullptr);
    trigger(main, "CopiaSicurezza1");
    QVERIFY(QFile::resize(copy, QFileInfo(copy).size() - 3000));
    const auto before = folderSnapshot(m_dir->path());

    DialogAnswers::setNextFileName(copy);
    QString error;
    answerBox(QStringLiteral("errorBox"), &error);
    trigger(main, "Ripristina1");
    QVERIFY2(error.contains(QStringLiteral("danneggiata o incompleta")), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("I dati attuali non sono stati modificati.")), qPrintable(error));
    QCOMPARE(folderSnapshot(m_dir->path()), before);
    QCOMPARE(weekNote(main)->toPlainText(), QStringLiteral("nota da non perdere"));
}

void TestDataSet::newPregnancyThenReadTheOldOne()
{
    TFNidora *main = openProgram();
    const QString note = QStringLiteral("Nausea finita, finalmente");
    typeWeekNote(note);
    DialogAnswers::setNextConfirm(true);
    QString done;
    answerBox(QStringLiteral("newPregnancyDoneBox"), &done);
    trigger(main, "NuovaGravidanza1");
    QVERIFY2(done.contains(QStringLiteral("nuova gravidanza")), qPrintable(done));
    QCOMPARE(weekNote(main)->toPlainText(), QString());

    const QStringList kept = QDir(m_dir->file(QStringLiteral("archivio"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(kept.size(), 1);
    const QString keptFolder = m_dir->file(QStringLiteral("archivio/") + kept.constFirst());
    const auto keptBefore = folderSnapshot(keptFolder);

    // The list, then the set opened from it.
    QStringList row;
    answerModal([&row](QWidget *dialog) {
        auto *list = dialog->findChild<QTreeWidget *>(QStringLiteral("archiveList"));
        QTreeWidgetItem *item = list ? list->topLevelItem(0) : nullptr;
        for (int c = 0; item && c < list->columnCount(); ++c)
            row << item->text(c);
        dialog->findChild<QPushButton *>(QStringLiteral("openArchived"))->click();
        clickButton(dialog, QStringLiteral("Chiudi"));
    });
    trigger(main, "GravidanzeArchiviate1");
    QCOMPARE(row.size(), 6);
    QCOMPARE(row.at(0), kept.constFirst());
    QCOMPARE(row.at(4), QStringLiteral("1")); // the note
    QCOMPARE(row.at(5), QStringLiteral("0")); // no visits

    QWidget *archived = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("FNidoraArchiviata"))
            archived = w;
    }
    QVERIFY(archived);
    QTRY_VERIFY(archived->isVisible());
    QVERIFY(archived->windowTitle().contains(QStringLiteral("sola lettura")));
    QCOMPARE(weekNote(archived)->toPlainText(), note);
    // Its menus offer no command on whole sets.
    QCOMPARE(actionNames(child<QMenu>(archived, "PMSetup")),
             (QStringList{QStringLiteral("ModificaAnalisi1"), QStringLiteral("DiarioGravidanza1")}));
    QVERIFY(archived->close());
    QCOMPARE(folderSnapshot(keptFolder), keptBefore);
}

// From the list, the archived set comes back in place of the current one,
// which is archived in turn.
void TestDataSet::archivedSetRestoredFromTheList()
{
    TFNidora *main = openProgram();
    typeWeekNote(QStringLiteral("nota della prima gravidanza"));
    DialogAnswers::setNextConfirm(true);
    answerBox(QStringLiteral("newPregnancyDoneBox"), nullptr);
    trigger(main, "NuovaGravidanza1");
    typeWeekNote(QStringLiteral("nota della seconda"));

    int before = -1, after = -1;
    QString done;
    answerModal([&](QWidget *dialog) {
        auto *list = dialog->findChild<QTreeWidget *>(QStringLiteral("archiveList"));
        before = list->topLevelItemCount();
        list->setCurrentItem(list->topLevelItem(0));
        DialogAnswers::setNextConfirm(true);
        answerBox(QStringLiteral("restoreDoneBox"), &done);
        dialog->findChild<QPushButton *>(QStringLiteral("restoreArchived"))->click();
        after = list->topLevelItemCount();
        clickButton(dialog, QStringLiteral("Chiudi"));
    });
    trigger(main, "GravidanzeArchiviate1");
    QVERIFY2(done.contains(QStringLiteral("ripristinati")), qPrintable(done));
    QCOMPARE(before, 1);
    QCOMPARE(after, 2);
    QCOMPARE(weekNote(main)->toPlainText(), QStringLiteral("nota della prima gravidanza"));
    // No work file is left beside the tables.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).size(), 4);
}

int main(int argc, char **argv)
{
    Application app(argc, argv);
    Application::setTitle(QStringLiteral("Nidora"));
    TestDataSet test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_data_set.moc"
