#include "Keeping.h"
#include "NidoraTables.h"
#include "SafeWrite.h"
#include "Snapshot.h"
#include "Sqlite.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <sys/stat.h>

using namespace Keeping::Sql;

namespace {

// Pages copied per step of the online backup: small enough for the progress
// to move and for a writer to get in between steps.
constexpr int kPagesPerStep = 64;

QString unreadable(const QString &path, const QString &cause)
{
    return QStringLiteral("Impossibile fare la copia di sicurezza: il file \"%1\" non si può leggere (%2). "
                          "Nessuna copia è stata scritta.")
        .arg(QDir::toNativeSeparators(path), cause);
}

// What keeps a table file from being read, or "".
QString fileProblem(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return SafeWrite::causeText(errno);
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("non è un file normale");
    if (st.st_size == 0)
        return QStringLiteral("il file è vuoto");
    return QString();
}

// Copies one table file into the backup being made in out: a consistent
// image of the file through the online backup API (restarted by the engine
// should the file change between steps), then its table and index into the
// backup, and a line about it into nidora_backup_tables.
QString copyTable(sqlite3 *out, const TableDef &def, const QString &path, qint64 &done, qint64 total,
                  const Keeping::Progress &progress)
{
    Db source;
    int rc = source.open(path, SQLITE_OPEN_READONLY);
    if (rc != SQLITE_OK)
        return unreadable(path, source.message());
    const QVariant pageSize = scalar(source.db, QStringLiteral("PRAGMA page_size"), {}, &rc);
    if (rc != SQLITE_OK)
        return unreadable(path, source.message());
    exec(out, QStringLiteral("DETACH snap"));
    if (exec(out, QStringLiteral("ATTACH ':memory:' AS snap; PRAGMA snap.page_size=%1").arg(pageSize.toLongLong()))
        != SQLITE_OK)
        return unreadable(path, QString::fromUtf8(sqlite3_errmsg(out)));

    sqlite3_backup *copy = sqlite3_backup_init(out, "snap", source.db, "main");
    if (!copy)
        return unreadable(path, QString::fromUtf8(sqlite3_errmsg(out)));
    int waits = 0;
    int steps = 0;
    do {
        // A writer that changes the file between steps makes the engine start
        // the copy again; one that never stops would keep it from ending, so
        // after a few rounds the rest is copied in one step.
        const int pages = sqlite3_backup_pagecount(copy);
        const bool late = ++steps > 2 * (pages / kPagesPerStep) + 8;
        rc = sqlite3_backup_step(copy, late ? -1 : kPagesPerStep);
        if (progress)
            progress(done + sqlite3_backup_pagecount(copy) - sqlite3_backup_remaining(copy), total);
        if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) {
            // A writer holds the file for a moment: its commit is waited for.
            if (++waits > 500)
                break;
            sqlite3_sleep(10);
        }
    } while (rc == SQLITE_OK || (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED);
    done += sqlite3_backup_pagecount(copy);
    rc = sqlite3_backup_finish(copy);
    if (rc != SQLITE_OK)
        return unreadable(path, QString::fromUtf8(sqlite3_errstr(rc)));

    const QString table = def.sqlName;
    QStringList schema;
    {
        Statement st;
        rc = st.prepare(out, QStringLiteral("SELECT sql FROM snap.sqlite_master WHERE tbl_name=? AND sql IS NOT NULL "
                                            "ORDER BY type='index', rowid"));
        if (rc == SQLITE_OK) {
            st.bind(1, table);
            while ((rc = sqlite3_step(st.stmt)) == SQLITE_ROW)
                schema << st.column(0).toString();
        }
    }
    if (schema.isEmpty())
        return unreadable(path, QStringLiteral("non è una tabella di Nidora"));
    const qint64 applicationId = scalar(out, QStringLiteral("PRAGMA snap.application_id")).toLongLong();
    const qint64 layout = scalar(out, QStringLiteral("PRAGMA snap.user_version")).toLongLong();
    const QVariant sequence =
        scalar(out, QStringLiteral("SELECT seq FROM snap.sqlite_sequence WHERE name=?"), {table});
    // Unqualified, the table and its index are made in the backup itself.
    for (const QString &sql : std::as_const(schema)) {
        if (exec(out, sql) != SQLITE_OK)
            return unreadable(path, QString::fromUtf8(sqlite3_errmsg(out)));
    }
    if (exec(out, QStringLiteral("INSERT INTO main.%1 SELECT * FROM snap.%1").arg(quoted(table))) != SQLITE_OK)
        return unreadable(path, QString::fromUtf8(sqlite3_errmsg(out)));
    const QVariant records = scalar(out, QStringLiteral("SELECT count(*) FROM main.%1").arg(quoted(table)));
    Statement line;
    rc = line.prepare(out, QStringLiteral("INSERT INTO nidora_backup_tables VALUES (?,?,?,?,?,?)"));
    if (rc == SQLITE_OK) {
        const QVariantList values{def.fileName, table, applicationId, layout, sequence.isNull() ? 0 : sequence,
                                  records};
        for (int i = 0; i < values.size(); ++i)
            line.bind(i + 1, values.at(i));
        rc = sqlite3_step(line.stmt);
    }
    exec(out, QStringLiteral("DETACH snap"));
    if (rc != SQLITE_DONE)
        return unreadable(path, QString::fromUtf8(sqlite3_errmsg(out)));
    return QString();
}

} // namespace

namespace Keeping {

QVector<TableDef> tableDefs()
{
    return {NidoraTables::settings(), NidoraTables::examinations(), NidoraTables::progress(),
            NidoraTables::appointments()};
}

QString backupFileName(const QDate &day)
{
    return QStringLiteral("Nidora copia %1.nidora").arg(day.toString(Qt::ISODate));
}

QString archiveFolder(const QString &dataFolder)
{
    return QDir(dataFolder).absoluteFilePath(QStringLiteral("archivio"));
}

QString snapshot(const QString &dataFolder, QByteArray *bytes, const Progress &progress)
{
    const QDir folder(dataFolder);
    const QVector<TableDef> defs = tableDefs();
    qint64 total = 0;
    for (const TableDef &def : defs) {
        const QString path = folder.absoluteFilePath(def.fileName);
        const QString problem = fileProblem(path);
        if (!problem.isEmpty())
            return unreadable(path, problem);
        total += QFileInfo(path).size() / 4096 + 1;
    }

    Db out;
    if (out.open(QStringLiteral(":memory:"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) != SQLITE_OK)
        return QStringLiteral("Impossibile fare la copia di sicurezza: memoria insufficiente.");
    const QString meta =
        QStringLiteral("PRAGMA application_id=%1; PRAGMA user_version=%2;"
                       "CREATE TABLE nidora_backup (program TEXT, program_version TEXT, format INTEGER, made TEXT);"
                       "CREATE TABLE nidora_backup_tables (file TEXT PRIMARY KEY, sql_name TEXT, application_id "
                       "INTEGER, layout_version INTEGER, sequence INTEGER, records INTEGER);")
            .arg(QString::number(kBackupApplicationId), QString::number(kFormatVersion));
    if (exec(out.db, meta) != SQLITE_OK)
        return QStringLiteral("Impossibile fare la copia di sicurezza: %1.").arg(out.message());
    {
        Statement st;
        int rc = st.prepare(out.db, QStringLiteral("INSERT INTO nidora_backup VALUES ('Nidora', ?, ?, ?)"));
        if (rc == SQLITE_OK) {
            st.bind(1, QStringLiteral(NIDORA_VERSION));
            st.bind(2, kFormatVersion);
            st.bind(3, QDateTime::currentDateTime().toString(Qt::ISODate));
            rc = sqlite3_step(st.stmt);
        }
        if (rc != SQLITE_DONE)
            return QStringLiteral("Impossibile fare la copia di sicurezza: %1.").arg(out.message());
    }
    qint64 done = 0;
    for (const TableDef &def : defs) {
        const QString problem = copyTable(out.db, def, folder.absoluteFilePath(def.fileName), done, total, progress);
        if (!problem.isEmpty())
            return problem;
    }
    sqlite3_int64 size = 0;
    unsigned char *data = sqlite3_serialize(out.db, "main", &size, 0);
    if (!data)
        return QStringLiteral("Impossibile fare la copia di sicurezza: memoria insufficiente.");
    *bytes = QByteArray(reinterpret_cast<const char *>(data), int(size));
    sqlite3_free(data);
    return QString();
}

QString makeBackup(const QString &dataFolder, const QString &target, const Progress &progress)
{
    QByteArray bytes;
    const QString problem = snapshot(dataFolder, &bytes, progress);
    if (!problem.isEmpty())
        return problem;
    return SafeWrite::write(target, bytes);
}

} // namespace Keeping
