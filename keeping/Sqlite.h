#pragma once

#include <QString>
#include <QVariant>
#include <sqlite3.h>

// Small owners of SQLite handles and the few calls the keeping code makes,
// shared by its units.
namespace Keeping::Sql {

struct Db
{
    sqlite3 *db = nullptr;
    Db() = default;
    Db(const Db &) = delete;
    Db &operator=(const Db &) = delete;
    ~Db() { close(); }
    void close()
    {
        if (db)
            sqlite3_close_v2(db);
        db = nullptr;
    }
    // Opens a file (or ":memory:"); SQLITE_OK or the engine's code.
    int open(const QString &path, int flags);
    QString message() const { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString(); }
};

struct Statement
{
    sqlite3_stmt *stmt = nullptr;
    Statement() = default;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    ~Statement() { sqlite3_finalize(stmt); }
    int prepare(sqlite3 *db, const QString &sql);
    void bind(int column, const QVariant &value); // null, integer or text
    QVariant column(int column) const;            // null, qint64 or QString
};

// Runs one or more statements without results; SQLITE_OK or the failure.
int exec(sqlite3 *db, const QString &sql);
// The first column of the first row of sql with the values bound in order,
// or a null QVariant (with *rc set to the failure, if given).
QVariant scalar(sqlite3 *db, const QString &sql, const QVariantList &values = {}, int *rc = nullptr);
// "name" quoted as an SQL identifier.
QString quoted(const QString &name);

} // namespace Keeping::Sql
