#include "RecoveryFile.h"

#include "DateFormat.h"
#include "Field.h"
#include "SafeWrite.h"
#include "Table.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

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
        // Every folder made on the way is private (0700): her notes are copied there.
        if (!SafeWrite::makePrivateFolder(folder)) {
            reasons << QStringLiteral("%1: la cartella non si può creare").arg(QDir::toNativeSeparators(folder));
            continue;
        }
        QString path = QDir(folder).filePath(stem + QStringLiteral(".txt"));
        for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
            path = QDir(folder).filePath(stem + QStringLiteral("-%1.txt").arg(n));
        QSaveFile file(path);
        // Her name and notes: for her eyes only.
        if (file.open(QIODevice::WriteOnly | QIODevice::Text)
            && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            && file.write(bytes) == bytes.size() && file.flush() && file.commit())
            return path;
        reasons << QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        file.cancelWriting();
    }
    if (failure)
        *failure = reasons.join(QLatin1String("; "));
    return QString();
}

} // namespace RecoveryFile
