#include "Sqlite.h"

#include <QFile>

namespace Keeping::Sql {

int Db::open(const QString &path, int flags)
{
    close();
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, 2000);
    }
    return rc;
}

int Statement::prepare(sqlite3 *db, const QString &sql)
{
    sqlite3_finalize(stmt);
    stmt = nullptr;
    return sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr);
}

void Statement::bind(int column, const QVariant &value)
{
    if (value.isNull()) {
        sqlite3_bind_null(stmt, column);
    } else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong) {
        sqlite3_bind_int64(stmt, column, value.toLongLong());
    } else {
        const QByteArray text = value.toString().toUtf8();
        sqlite3_bind_text(stmt, column, text.constData(), text.size(), SQLITE_TRANSIENT);
    }
}

QVariant Statement::column(int column) const
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL: return QVariant();
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(stmt, column)));
    default:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)),
                                 sqlite3_column_bytes(stmt, column));
    }
}

int exec(sqlite3 *db, const QString &sql)
{
    return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
}

QVariant scalar(sqlite3 *db, const QString &sql, const QVariantList &values, int *rc)
{
    Statement st;
    int code = st.prepare(db, sql);
    QVariant result;
    if (code == SQLITE_OK) {
        for (int i = 0; i < values.size(); ++i)
            st.bind(i + 1, values.at(i));
        code = sqlite3_step(st.stmt);
        if (code == SQLITE_ROW) {
            result = st.column(0);
            code = SQLITE_OK;
        } else if (code == SQLITE_DONE) {
            code = SQLITE_OK;
        }
    }
    if (rc)
        *rc = code;
    return result;
}

QString quoted(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

} // namespace Keeping::Sql
