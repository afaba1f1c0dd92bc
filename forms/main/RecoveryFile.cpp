#include "RecoveryFile.h"

#include "DateFormat.h"
#include "Field.h"
#include "SafeWrite.h"
#include "Table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RecoveryFile {

namespace {

QString valueText(const Field *field)
{
    if (field->isNull())
        return QString();
    if (field->type() == FieldType::Date)
        return DateFormat::formatDate(field->asDate());
    return field->asString();
}

// "Name: value"; a text of several lines starts on the next line, indented.
void writeField(QString &out, const Field *field)
{
    const QString value = valueText(field);
    out += QStringLiteral("  %1:").arg(field->fieldName());
    if (value.contains(QLatin1Char('\n'))) {
        const QStringList lines = value.split(QLatin1Char('\n'));
        for (const QString &line : lines)
            out += line.isEmpty() ? QStringLiteral("\n") : QStringLiteral("\n    ") + line;
    } else if (!value.isEmpty()) {
        out += QLatin1Char(' ') + value;
    }
    out += QLatin1Char('\n');
}

// Makes the folder and those above it that are missing, each for its
// owner's eyes only whatever the umask; folders already there are left as
// they are. Returns an empty string, or why the folder could not be made.
QString makeFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (info.isDir())
        return QString();
    if (info.exists() || info.isSymLink())
        return SafeWrite::causeText(ENOTDIR);
    const QString parent = info.absolutePath();
    if (parent == info.absoluteFilePath())
        return SafeWrite::causeText(ENOENT);
    const QString above = makeFolder(parent);
    if (!above.isEmpty())
        return above;
    const QByteArray name = QFile::encodeName(folder);
    if (::mkdir(name.constData(), S_IRWXU) != 0)
        return errno == EEXIST && QFileInfo(folder).isDir() ? QString() : SafeWrite::causeText(errno);
    ::chmod(name.constData(), S_IRWXU); // a umask may have taken the owner's bits
    return QString();
}

} // namespace

QString text(const QVector<Record> &records, const QStringList &reasons, const QDateTime &when)
{
    QString out = QStringLiteral("Nidora: testi non salvati\n");
    out += QStringLiteral("Copiati il %1 alle %2, perché non è stato possibile salvarli nelle tabelle.\n")
               .arg(DateFormat::formatDate(when.date()), when.time().toString(QStringLiteral("HH:mm:ss")));
    out += QStringLiteral("\nMotivo:\n");
    for (const QString &reason : reasons)
        out += QStringLiteral("  ") + reason + QLatin1Char('\n');
    for (const Record &record : records) {
        const Table *table = record.table;
        if (table->state() != Table::Edit && table->state() != Table::Insert)
            continue;
        out += QStringLiteral("\n%1 (%2), %3:\n")
                   .arg(record.caption, table->tableName(),
                        table->state() == Table::Insert ? QStringLiteral("nuovo record")
                                                        : QStringLiteral("record modificato"));
        for (int i = 0; i < table->fieldCount(); ++i)
            writeField(out, table->field(i));
    }
    return out;
}

QStringList folders()
{
    QStringList list;
    // Beside the data folder the menu entry starts Nidora in.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!data.isEmpty())
        list << QDir(data).filePath(QStringLiteral("nidora/recovery"));
    list << QDir::homePath() << QDir::tempPath();
    list.removeAll(QString()); // a temporary folder that does not exist reads as ""
    return list;
}

QString save(const QString &text, const QDateTime &when, QString *failure)
{
    const QByteArray bytes = text.toUtf8();
    const QString stem = QStringLiteral("nidora-testi-non-salvati-")
                         + when.toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    QStringList reasons;
    for (const QString &folder : folders()) {
        const QString notMade = makeFolder(folder);
        if (!notMade.isEmpty()) {
            reasons << QStringLiteral("%1: la cartella non si può creare (%2)")
                           .arg(QDir::toNativeSeparators(folder), notMade);
            continue;
        }
        // The name is taken first, by a file for her eyes only (her name and
        // notes): the write below keeps the permissions of the file it
        // replaces, so the text is never readable by others, not even for
        // a moment in a shared temporary folder.
        QString path = QDir(folder).filePath(stem + QStringLiteral(".txt"));
        int taken = -1;
        for (int n = 2; n < 1000; ++n) {
            taken = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                           S_IRUSR | S_IWUSR);
            if (taken >= 0 || errno != EEXIST)
                break;
            path = QDir(folder).filePath(stem + QStringLiteral("-%1.txt").arg(n));
        }
        if (taken < 0) {
            reasons << QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), SafeWrite::causeText(errno));
            continue;
        }
        ::fchmod(taken, S_IRUSR | S_IWUSR); // a umask may have taken the owner's bits
        ::close(taken);
        // Written and synced to the disk before it takes the name.
        QString failed = SafeWrite::write(path, bytes);
        if (failed.isEmpty())
            return path;
        QFile::remove(path); // the empty file that held the name
        failed.remove(QStringLiteral(" Il file esistente non è stato modificato."));
        reasons << failed;
    }
    if (failure)
        *failure = reasons.join(QLatin1String("; "));
    return QString();
}

} // namespace RecoveryFile
