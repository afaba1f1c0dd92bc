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

QHash<QString, QSet<QByteArray>> ShippedTexts::listed(const QString &section)
{
    QFile file(QStringLiteral(":/content/shipped.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject records = QJsonDocument::fromJson(file.readAll()).object().value(section).toObject();
    QHash<QString, QSet<QByteArray>> result;
    for (auto it = records.begin(); it != records.end(); ++it) {
        for (const QJsonValue &hash : it.value().toArray())
            result[it.key()].insert(hash.toString().toLatin1());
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
    struct Stale
    {
        qint64 id;
        QByteArray from, to;
    };
    QVector<Stale> stale;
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
            const auto now = current.constFind(name);
            const QByteArray text = columnText(st.stmt, 1).toUtf8();
            if (now == current.constEnd() || text == now->toUtf8())
                continue;
            if (shipped.value(name).contains(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex()))
                stale.append({sqlite3_column_int64(st.stmt, 0), text, now->toUtf8()});
        }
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
