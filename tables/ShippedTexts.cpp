#include "ShippedTexts.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVector>
#include <sqlite3.h>

namespace {

QString quoted(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// As for a post: no write bits means read-only, even to a user the system
// would let write.
bool writable(const QFileInfo &info)
{
    return info.isWritable()
        && (info.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
}

QString columnText(sqlite3_stmt *stmt, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)),
                             sqlite3_column_bytes(stmt, column));
}

struct Statement
{
    sqlite3_stmt *stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

} // namespace

ShippedTexts::Hashes ShippedTexts::listed(const QString &section)
{
    // Read once: every table file opened afterwards looks its section up.
    static const QJsonObject all = [] {
        QFile file(QStringLiteral(":/content/shipped.json"));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }();
    Hashes result;
    const QJsonObject current = all.value(QLatin1String("current")).toObject().value(section).toObject();
    for (auto it = current.begin(); it != current.end(); ++it)
        result.current.insert(it.key(), it.value().toString().toLatin1());
    const QJsonObject records = all.value(section).toObject();
    for (auto it = records.begin(); it != records.end(); ++it) {
        QSet<QByteArray> &hashes = result.shipped[it.key()];
        const QJsonArray listedHashes = it.value().toArray();
        for (const QJsonValue &hash : listedHashes)
            hashes.insert(hash.toString().toLatin1());
    }
    return result;
}

void ShippedTexts::refresh(sqlite3 *db) const
{
    const QFileInfo file(QString::fromUtf8(sqlite3_db_filename(db, "main")));
    if (sqlite3_db_readonly(db, "main") != 0 || !writable(file) || !writable(QFileInfo(file.absolutePath())))
        return;

    QStringList columns{QStringLiteral("id"), quoted(textField)};
    for (const QString &field : keyFields)
        columns << quoted(field);
    // A text is compared with the current one by its hash, so that the texts
    // shipped now are read only when one is to be replaced.
    struct Candidate
    {
        qint64 id;
        QString key;
        QByteArray text;
    };
    QVector<Candidate> candidates;
    {
        Statement st;
        const QByteArray sql = QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QLatin1Char(',')), quoted(sqlTable)).toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st.stmt, nullptr) != SQLITE_OK)
            return;
        while (sqlite3_step(st.stmt) == SQLITE_ROW) {
            if (sqlite3_column_type(st.stmt, 1) != SQLITE_TEXT)
                continue;
            QStringList key;
            for (int i = 0; i < keyFields.size(); ++i)
                key << columnText(st.stmt, i + 2);
            const QString name = key.join(QLatin1Char('-'));
            const auto known = hashes.shipped.constFind(name);
            if (known == hashes.shipped.constEnd())
                continue;
            const QByteArrayView text(reinterpret_cast<const char *>(sqlite3_column_text(st.stmt, 1)),
                                      sqlite3_column_bytes(st.stmt, 1));
            if (QCryptographicHash::hash(text, QCryptographicHash::Blake2b_256).toHex() == hashes.current.value(name))
                continue;
            if (known->contains(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex()))
                candidates.append({sqlite3_column_int64(st.stmt, 0), name, text.toByteArray()});
        }
    }
    if (candidates.isEmpty() || !current)
        return;

    // Should the hashes of the current texts be out of date, a text equal to
    // the current one is still left as it is.
    const QHash<QString, QString> texts = current();
    struct Stale
    {
        qint64 id;
        QByteArray from, to;
    };
    QVector<Stale> stale;
    for (const Candidate &candidate : std::as_const(candidates)) {
        const auto now = texts.constFind(candidate.key);
        if (now != texts.constEnd() && candidate.text != now->toUtf8())
            stale.append({candidate.id, candidate.text, now->toUtf8()});
    }
    if (stale.isEmpty())
        return;

    // Each record is written only if it still holds the text that was read.
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return;
    bool ok = true;
    {
        Statement st;
        const QByteArray sql = QStringLiteral("UPDATE %1 SET %2=? WHERE id=? AND %2=?")
                                   .arg(quoted(sqlTable), quoted(textField)).toUtf8();
        ok = sqlite3_prepare_v2(db, sql.constData(), -1, &st.stmt, nullptr) == SQLITE_OK;
        for (int i = 0; ok && i < stale.size(); ++i) {
            sqlite3_reset(st.stmt);
            sqlite3_bind_text(st.stmt, 1, stale[i].to.constData(), int(stale[i].to.size()), SQLITE_STATIC);
            sqlite3_bind_int64(st.stmt, 2, stale[i].id);
            sqlite3_bind_text(st.stmt, 3, stale[i].from.constData(), int(stale[i].from.size()), SQLITE_STATIC);
            ok = sqlite3_step(st.stmt) == SQLITE_DONE;
        }
    }
    if (!ok || sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}
