// A restore run by the program's own entry: from the check of the copy to
// the end of the swap the folder stays held, so that a second Nidora started
// meanwhile is turned away (tst_program shows that one held out by this lock
// ends with exit code 3 and touches nothing); the lock is the system's
// flock on the folder, which the flock tool tries from another process.

#include "TableFiles.h"
#include "Clock.h"
#include "Dialogs.h"
#include "F_Main.h"
#include "Keeping.h"
#include "NidoraProgram.h"
#include "ProgramRun.h"
#include "NidoraTables.h"
#include "Session.h"
#include "Table.h"
#include "TestSupport.h"

#include <QAction>
#include <QDir>
#include <QProcess>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {

// Exit code of a process that tries, without waiting, the lock a second
// Nidora takes on the folder: 0 when it got it, 99 when it is held.
int tryFolderLock(const QString &folder)
{
    return QProcess::execute(QStringLiteral("flock"), {QStringLiteral("-n"), QStringLiteral("-E"),
                                                       QStringLiteral("99"), folder, QStringLiteral("true")});
}

} // namespace

class TestRestoreLock : public QObject
{
    Q_OBJECT

private slots:
    void folderHeldDuringRestore();
};

void TestRestoreLock::folderHeldDuringRestore()
{
    TempWorkDir dir;
    Clock::setToday(QDate(2026, 12, 17));
    firstStartTables();
    QTemporaryDir out;
    const QString copy = out.filePath(QStringLiteral("copia.nidora"));
    QCOMPARE(Keeping::makeBackup(dir.path(), copy), QString());
    QCOMPARE(tryFolderLock(dir.path()), 0);

    int whileAsked = -1;
    QString done;
    g_onStart = [&] {
        auto *timer = new QTimer(qApp);
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, timer, [&, timer] {
            if (!FNidora || !FNidora->isVisible())
                return;
            timer->stop();
            DialogAnswers::setNextFileName(copy);
            // The question comes once the copy is checked, before the swap.
            answerModal([&](QWidget *question) {
                whileAsked = tryFolderLock(dir.path());
                clickButton(question, QStringLiteral("Yes"));
                answerModal([&](QWidget *box) {
                    done = box->objectName();
                    clickButton(box, QStringLiteral("OK"));
                    FNidora->close();
                });
            });
            FNidora->findChild<QAction *>(QStringLiteral("Ripristina1"))->trigger();
        });
        timer->start();
    };
    QCOMPARE(runProgram(), 0);
    Clock::reset();

    QCOMPARE(whileAsked, 99);
    QCOMPARE(done, QStringLiteral("restoreDoneBox"));
    QCOMPARE(QDir(dir.file(QStringLiteral("archivio"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
    QCOMPARE(tryFolderLock(dir.path()), 0);
}

QTEST_APPLESS_MAIN(TestRestoreLock)
#include "tst_restore_lock.moc"
