// SafeWrite: the file written for the user replaces the old one only when it
// is complete. Each failure case checks the message (file and cause), that
// the old file keeps its bytes and that no temporary file is left behind.
// The full disk is a small tmpfs, mounted where the machine allows it.
#include "FileLock.h"
#include "SafeWrite.h"
#include "FileModes.h"
#include "SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

namespace {


QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Text that is not the same at every offset, so that a torn copy shows.
QByteArray content(int size, char seed)
{
    QByteArray out(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        out[i] = char('A' + (i * 7 + seed) % 26);
    return out;
}

enum class Place { FullDisk, NearlyFullDisk, ReadOnlyFolder, TargetIsFolder, MissingFolder };

} // namespace

Q_DECLARE_METATYPE(Place)

class TestSafeWrite : public QObject
{
    Q_OBJECT

private slots:
    void replacesTheOldFileWhole();
    void writesANewFile();
    void failureLeavesTheOldFile_data();
    void failureLeavesTheOldFile();
    void newFilesAreTheOwnersAlone_data();
    void newFilesAreTheOwnersAlone();
    void neverOverAFileTheProgramHolds_data();
    void neverOverAFileTheProgramHolds();
};

void TestSafeWrite::replacesTheOldFileWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("visite.ics"));
    QVERIFY(put(path, content(50000, 1)));
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    const QByteArray shorter = content(1234, 2);
    QCOMPARE(SafeWrite::write(path, shorter), QString());
    QCOMPARE(bytesOf(path), shorter);
    QCOMPARE(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::ReadGroup);
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("visite.ics")});
}

void TestSafeWrite::writesANewFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("per il medico.pdf"));
    const QByteArray large = content(300000, 3); // past Qt's write buffer
    QCOMPARE(SafeWrite::write(path, large), QString());
    QCOMPARE(bytesOf(path), large);
    QCOMPARE(SafeWrite::write(path, QByteArray()), QString());
    QCOMPARE(QFileInfo(path).size(), 0);
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("per il medico.pdf")});
}

void TestSafeWrite::failureLeavesTheOldFile_data()
{
    QTest::addColumn<Place>("place");
    QTest::addColumn<QByteArray>("old"); // empty: no file there before
    QTest::addColumn<int>("newSize");
    QTest::addColumn<QString>("cause"); // empty: depends on how the folder was made read-only

    const QByteArray old = content(3000, 9);
    const QString noSpace = QStringLiteral("spazio su disco esaurito");
    // Small enough for Qt's write buffer: the disk says no only at the final flush.
    QTest::newRow("full disk, over an old file") << Place::FullDisk << old << 10000 << noSpace;
    QTest::newRow("full disk, a new file") << Place::FullDisk << QByteArray() << 10000 << noSpace;
    // Larger than the room left: the first writes go through, a later one fails.
    QTest::newRow("nearly full disk, over an old file") << Place::NearlyFullDisk << old << 300000 << noSpace;
    QTest::newRow("nearly full disk, a new file") << Place::NearlyFullDisk << QByteArray() << 300000 << noSpace;
    QTest::newRow("read-only folder, over an old file") << Place::ReadOnlyFolder << old << 10000 << QString();
    QTest::newRow("read-only folder, a new file") << Place::ReadOnlyFolder << QByteArray() << 10000 << QString();
    QTest::newRow("target is a folder") << Place::TargetIsFolder << QByteArray() << 10000
                                        << QStringLiteral("al suo posto c'è una cartella");
    QTest::newRow("folder missing") << Place::MissingFolder << QByteArray() << 10000
                                    << QStringLiteral("la cartella non esiste");
}

void TestSafeWrite::failureLeavesTheOldFile()
{
    QFETCH(Place, place);
    QFETCH(QByteArray, old);
    QFETCH(int, newSize);
    QFETCH(QString, cause);

    SmallDisk disk;
    const bool needsMount = place == Place::FullDisk || place == Place::NearlyFullDisk;
    if (needsMount && !disk.isMounted())
        QSKIP(qPrintable(QStringLiteral("no small disk to fill: ") + disk.mountFailure()));
    qInfo("target folder: %s", qPrintable(disk.where()));

    QString path = disk.file(QStringLiteral("visite.ics"));
    if (!old.isEmpty())
        QVERIFY(put(path, old));
    switch (place) {
    case Place::FullDisk:
        QVERIFY(disk.fill());
        QCOMPARE(disk.freeBytes(), 0);
        break;
    case Place::NearlyFullDisk:
        QVERIFY(disk.fill(8192));
        QVERIFY(disk.freeBytes() > 0);
        QVERIFY(disk.freeBytes() < newSize);
        break;
    case Place::ReadOnlyFolder: {
        QString how;
        if (!disk.makeReadOnly(&how))
            QSKIP(qPrintable(QStringLiteral("cannot make a read-only folder: ") + how));
        qInfo("read-only folder: %s", qPrintable(how));
        cause = disk.isMounted() ? QStringLiteral("il disco è in sola lettura")
                                 : QStringLiteral("la cartella non permette di scrivere");
        break;
    }
    case Place::TargetIsFolder:
        QVERIFY(QDir(disk.path()).mkdir(QStringLiteral("visite.ics")));
        QVERIFY(put(disk.file(QStringLiteral("visite.ics/dentro.txt")), "resta"));
        break;
    case Place::MissingFolder:
        path = disk.file(QStringLiteral("manca/visite.ics"));
        break;
    }
    const QStringList before = entries(disk.path());

    const QString message = SafeWrite::write(path, content(newSize, 4));

    QVERIFY2(!message.isEmpty(), "the write was reported as done");
    QVERIFY2(message.startsWith(QStringLiteral("Impossibile scrivere il file \"%1\": ")
                                    .arg(QDir::toNativeSeparators(path))),
             qPrintable(message));
    QVERIFY2(message.contains(cause), qPrintable(message));
    QCOMPARE(message.contains(QStringLiteral("Il file esistente non è stato modificato.")), !old.isEmpty());
    if (!old.isEmpty())
        QCOMPARE(bytesOf(path), old);
    else if (place != Place::TargetIsFolder)
        QVERIFY2(!QFileInfo::exists(path), "a file was left where there was none");
    QCOMPARE(entries(disk.path()), before);
    if (place == Place::TargetIsFolder)
        QCOMPARE(entries(path), QStringList{QStringLiteral("dentro.txt")});
}


void TestSafeWrite::newFilesAreTheOwnersAlone_data()
{
    QTest::addColumn<int>("mask");
    QTest::newRow("umask 000") << 0;
    QTest::newRow("umask 022") << 022;
    QTest::newRow("umask 002") << 02;
}

// An export, report or PDF made new is 0600, every folder made for the
// recovery file 0700, whatever the umask; a file written over and a folder
// already there keep their modes.
void TestSafeWrite::newFilesAreTheOwnersAlone()
{
    QFETCH(int, mask);
    QTemporaryDir dir;
    const Umask umask(mode_t(mask & 0777));
    const QString made = dir.filePath(QStringLiteral("nuovo.ics"));
    QCOMPARE(SafeWrite::write(made, "nuovo"), QString());
    QCOMPARE(fileMode(made), 0600);

    const QString old = dir.filePath(QStringLiteral("vecchio.ics"));
    QVERIFY(put(old, "vecchio"));
    QVERIFY(::chmod(QFile::encodeName(old).constData(), 0644) == 0);
    QCOMPARE(SafeWrite::write(old, "nuovo"), QString());
    QCOMPARE(fileMode(old), 0644);
    QCOMPARE(bytesOf(old), QByteArray("nuovo"));

    QVERIFY(::mkdir(QFile::encodeName(dir.filePath(QStringLiteral("c'era"))).constData(), 0755) == 0);
    QVERIFY(::chmod(QFile::encodeName(dir.filePath(QStringLiteral("c'era"))).constData(), 0755) == 0);
    const QString deep = dir.filePath(QStringLiteral("c'era/a/b/recovery"));
    QVERIFY(SafeWrite::makePrivateFolder(deep));
    QVERIFY(SafeWrite::makePrivateFolder(deep)); // already there
    for (const char *folder : {"c'era/a", "c'era/a/b", "c'era/a/b/recovery"})
        QCOMPARE(fileMode(dir.filePath(QLatin1String(folder))), 0700);
    QCOMPARE(fileMode(dir.filePath(QStringLiteral("c'era"))), 0755);
    QVERIFY(put(dir.filePath(QStringLiteral("un file")), "x"));
    QVERIFY(!SafeWrite::makePrivateFolder(dir.filePath(QStringLiteral("un file/sotto"))));
}

void TestSafeWrite::neverOverAFileTheProgramHolds_data()
{
    QTest::addColumn<QString>("name"); // what the user picks, in the folder of the held file or another one
    QTest::newRow("the file itself") << "appuntamenti.db";
    QTest::newRow("a link to it") << "altrove/collegamento.ics";
    QTest::newRow("a hard link to it") << "altrove/stesso.ics";
}

// A file the program holds open (its tables) is never replaced by an
// export, however the chosen name leads to it: the message says why, and
// not a byte changes. Once the file is let go it can be written again.
void TestSafeWrite::neverOverAFileTheProgramHolds()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString table = dir.filePath(QStringLiteral("appuntamenti.db"));
    QVERIFY(put(table, "SQLite format 3"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("altrove")));
    QVERIFY(QFile::link(table, dir.filePath(QStringLiteral("altrove/collegamento.ics"))));
    QVERIFY(::link(QFile::encodeName(table).constData(),
                   QFile::encodeName(dir.filePath(QStringLiteral("altrove/stesso.ics"))).constData())
            == 0);
    const QString target = dir.filePath(name);
    const QStringList before = entries(dir.path());
    {
        const FileLock held(table, false);
        QCOMPARE(held.result(), FileLock::Taken);
        const QString message = SafeWrite::write(target, "BEGIN:VCALENDAR");
        QVERIFY2(message.startsWith(QStringLiteral("Impossibile scrivere il file \"%1\": è uno dei file dei dati "
                                                   "che Nidora sta usando")
                                        .arg(QDir::toNativeSeparators(target))),
                 qPrintable(message));
        QVERIFY2(message.endsWith(QStringLiteral("Il file esistente non è stato modificato.")), qPrintable(message));
        QCOMPARE(bytesOf(table), QByteArray("SQLite format 3"));
        QCOMPARE(entries(dir.path()), before);
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("altrove/collegamento.ics"))).isSymLink());
    }
    QCOMPARE(SafeWrite::write(target, "BEGIN:VCALENDAR"), QString());
    QCOMPARE(bytesOf(target), QByteArray("BEGIN:VCALENDAR"));
}

QTEST_GUILESS_MAIN(TestSafeWrite)
#include "tst_safe_write.moc"
