#include "RowStore.h"

#include "FileLock.h"
#include "TableError.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kApplicationId = 0x4E69446F; // "NiDo": marks a file as one of our tables

QString quoted(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// The cause of a failed call to the system, in the engine's words.
QString systemCause(int error)
{
    switch (error) {
    case EACCES: return QStringLiteral("the folder that holds it is read-only");
    case EROFS: return QStringLiteral("the disk that holds it is mounted read-only");
    case ENOSPC:
    case EDQUOT: return QStringLiteral("the disk is full");
    case ENOENT: return QStringLiteral("the folder that holds it is missing");
    default: return QStringLiteral("the system refused it (error %1)").arg(error);
    }
}

// Finalizes a statement when it goes out of scope.
struct Statement
{
    sqlite3_stmt *stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

bool hasWriteBits(const QFileInfo &info)
{
    return info.isWritable()
        && (info.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
}

// The tables hold health data: a new file is its owner's alone, whatever the
// umask (which can only take bits away at creation, hence the second step).
// SQLite gives a journal the mode of its database file.
bool createPrivateFile(const QString &path)
{
    const QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly, mode) && file.setPermissions(mode);
}

// A stored date, "yyyy-MM-dd". The usual form is read digit by digit, which
// matters for a diary of thousands of visits; anything else goes to Qt.
QDate isoDate(const char *text, int size)
{
    auto digits = [text](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    if (size == 10 && text[4] == '-' && text[7] == '-') {
        const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
        if (year >= 0 && month >= 0 && day >= 0)
            return QDate(year, month, day);
    }
    return QDate::fromString(QString::fromUtf8(text, size), Qt::ISODate);
}

// Binds the value of a field of the given type: integers as integers, dates
// as "yyyy-MM-dd" text, anything else as text.
void bindValue(sqlite3_stmt *stmt, int column, const QVariant &value, FieldType type)
{
    if (value.isNull()) {
        sqlite3_bind_null(stmt, column);
    } else if (type == FieldType::SmallInt) {
        sqlite3_bind_int(stmt, column, value.toInt());
    } else {
        const QByteArray text = value.typeId() == QMetaType::QDate ? value.toDate().toString(Qt::ISODate).toUtf8()
                                                                   : value.toString().toUtf8();
        sqlite3_bind_text(stmt, column, text.constData(), text.size(), SQLITE_TRANSIENT);
    }
}

} // namespace

int TableDef::version() const
{
    int v = 1;
    for (const FieldDef &f : fields)
        v = std::max(v, f.since);
    return v;
}

RowStore::RowStore(const TableDef &def)
    : m_def(def)
{
}

RowStore::~RowStore()
{
    closeConnection();
}

QString RowStore::engineMessage() const
{
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
}

QString RowStore::fileProblem(Access access) const
{
    const QString path = m_path.isEmpty() ? QDir::current().absoluteFilePath(m_def.fileName) : m_path;
    const QFileInfo info(path);
    if (info.isSymLink() && !info.exists())
        return QStringLiteral("it is a link to a file that does not exist");
    if (!info.exists())
        return QStringLiteral("the file is missing");
    if (info.isDir())
        return QStringLiteral("it is a folder");
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        // Reading one would wait for a writer, or never end.
        if (S_ISFIFO(st.st_mode))
            return QStringLiteral("it is a pipe (FIFO), not a file");
        if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
            return QStringLiteral("it is a device (such as /dev/zero), not a file");
        if (S_ISSOCK(st.st_mode))
            return QStringLiteral("it is a socket, not a file");
        return QStringLiteral("it is not a regular file");
    }
    if (!info.isReadable())
        return QStringLiteral("access to the file is denied");
    if (info.size() == 0)
        return QStringLiteral("the file is empty");
    if (m_fileId.known) {
        // The engine would go on writing to the file it opened, which
        // nobody would ever read again.
        struct stat now;
        if (::stat(QFile::encodeName(path).constData(), &now) == 0
            && (now.st_dev != m_fileId.device || now.st_ino != m_fileId.inode))
            return QStringLiteral("the file was replaced by another one after it was opened");
    }
    if (access == Access::Write) {
        // A disk mounted read-only leaves every write bit as it was.
        errno = 0;
        if (::access(QFile::encodeName(path).constData(), W_OK) != 0 && errno == EROFS)
            return QStringLiteral("the disk that holds it is mounted read-only");
        if (!hasWriteBits(info))
            return QStringLiteral("the file is read-only");
        if (!hasWriteBits(QFileInfo(info.absolutePath())))
            return QStringLiteral("the folder that holds the file is read-only");
    }
    return QString();
}

EDatabaseError RowStore::failure(const QString &what, int rc, Access access) const
{
    return tableError(m_def.fileName, what, fileProblem(access), rc, engineMessage());
}

// ---- opening and closing -----------------------------------------------

QVector<Row> RowStore::open(const SeedRows &seed, bool exclusive)
{
    close();
    m_path = QDir::current().absoluteFilePath(m_def.fileName);
    try {
        const QFileInfo info(m_path);
        const bool existed = info.exists() || info.isSymLink();
        if (!existed) {
            // As for a post: a folder without write bits is read-only, even
            // to a user whom the system would let write.
            if (!hasWriteBits(QFileInfo(info.absolutePath())))
                throw tableError(m_def.fileName, QStringLiteral("cannot create the file"),
                                 QStringLiteral("the folder that holds it is read-only"));
            createFile(seed);
        }
        const QString problem = fileProblem(Access::Read);
        if (!problem.isEmpty())
            throw tableError(m_def.fileName, QStringLiteral("cannot open the file"), problem);
        m_lock = std::make_unique<FileLock>(m_path, exclusive);
        if (m_lock->result() == FileLock::HeldElsewhere)
            throw tableError(m_def.fileName, QStringLiteral("cannot open the file"),
                             QStringLiteral("another Nidora has it open (perhaps through a link or from another "
                                            "folder)"));
        openConnection(!hasWriteBits(QFileInfo(m_path)));
        struct stat opened;
        if (::stat(QFile::encodeName(m_path).constData(), &opened) == 0)
            m_fileId = FileId{true, opened.st_dev, opened.st_ino};
        validateSchema();
        if (!m_missing.isEmpty() && sqlite3_db_readonly(m_db, "main") == 0) {
            // Should it fail (a full disk, a lock), the file is read as it
            // is and the first write tries again, saying why it cannot.
            try {
                upgradeSchema(QStringLiteral("cannot add the new fields to the file"));
            } catch (const EDatabaseError &) {
            }
        }
        if (existed && m_def.refreshTexts)
            m_def.refreshTexts(m_db);
        return loadRows();
    } catch (...) {
        close();
        throw;
    }
}

void RowStore::close()
{
    closeConnection();
    m_lock.reset();
    m_path.clear();
    m_fileId = FileId();
}

void RowStore::createFile(const SeedRows &seed)
{
    // A name of its own, so that two programs starting at the same moment
    // each build a whole file; only one of them is put in place.
    // Put together by concatenation: the path may hold "%1" or any other
    // characters, which an .arg chain would read again as markers.
    const QString temp = m_path + QLatin1Char('.') + QString::number(qint64(::getpid())) + QLatin1Char('-')
                         + QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
                         + QStringLiteral(".new");

    sqlite3 *db = nullptr;
    errno = 0;
    const bool made = createPrivateFile(temp);
    const int madeError = made ? 0 : errno;
    int rc = made ? sqlite3_open_v2(QFile::encodeName(temp).constData(), &db,
                                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
                  : SQLITE_CANTOPEN;
    // The file system's view does not help here: the file is not in place yet.
    auto fail = [&](const QString &cause) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
        sqlite3_close(db);
        QFile::remove(temp);
        QFile::remove(temp + QStringLiteral("-journal"));
        throw tableError(m_def.fileName, QStringLiteral("cannot create the file"), cause, rc, message);
    };
    if (rc != SQLITE_OK)
        fail(madeError != 0 ? systemCause(madeError) : QString());

    // AUTOINCREMENT: an id is never given again after its record is deleted,
    // so it names one record for the life of the file (exported calendar
    // events are known by it).
    QStringList columns{QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT")};
    for (const FieldDef &f : m_def.fields) {
        const bool integer = f.type == FieldType::SmallInt;
        columns << quoted(f.name) + (integer ? QStringLiteral(" INTEGER") : QStringLiteral(" TEXT"));
    }
    QString sql = QStringLiteral("PRAGMA application_id=%1; PRAGMA user_version=%2; BEGIN;"
                                 "CREATE TABLE %3 (%4);")
                      .arg(QString::number(kApplicationId), QString::number(m_def.version()),
                           quoted(m_def.sqlName), columns.join(QStringLiteral(", ")));
    if (m_def.sortField >= 0)
        sql += QStringLiteral("CREATE INDEX %1 ON %2 (%3, id);")
                   .arg(quoted(m_def.sqlName + QStringLiteral("_order")), quoted(m_def.sqlName),
                        quoted(m_def.fields.at(m_def.sortField).name));
    rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        fail(QString());

    if (seed) {
        QStringList names, marks;
        for (const FieldDef &f : m_def.fields) {
            names << quoted(f.name);
            marks << QStringLiteral("?");
        }
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(quoted(m_def.sqlName), names.join(QLatin1Char(',')),
                                        marks.join(QLatin1Char(',')));
        Statement st;
        rc = sqlite3_prepare_v2(db, insert.toUtf8().constData(), -1, &st.stmt, nullptr);
        if (rc != SQLITE_OK)
            fail(QString());
        for (const QVariantList &values : seed()) {
            sqlite3_reset(st.stmt);
            for (int i = 0; i < m_def.fields.size(); ++i)
                bindValue(st.stmt, i + 1, values.value(i), m_def.fields.at(i).type);
            rc = sqlite3_step(st.stmt);
            if (rc != SQLITE_DONE)
                fail(QString());
        }
    }
    rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        fail(QString());
    sqlite3_close(db);
    db = nullptr;

    // Put in place only where no file is yet: a link fails when another
    // program got there first, and then its file is the one to open.
    const QByteArray from = QFile::encodeName(temp);
    const QByteArray to = QFile::encodeName(m_path);
    int error = ::link(from.constData(), to.constData()) == 0 ? 0 : errno;
    if (error == EPERM || error == EOPNOTSUPP || error == EMLINK) {
        // A file system without hard links: the name is checked just before.
        error = QFileInfo::exists(m_path) || QFileInfo(m_path).isSymLink() ? EEXIST
              : ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
    }
    QFile::remove(temp);
    if (error != 0 && error != EEXIST) {
        rc = SQLITE_OK;
        fail(systemCause(error));
    }
}

void RowStore::openConnection(bool readOnly)
{
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(QFile::encodeName(m_path).constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = engineMessage();
        closeConnection();
        throw tableError(m_def.fileName, QStringLiteral("cannot open the file"), fileProblem(Access::Read), rc,
                         message);
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, 2000);
    sqlite3_exec(m_db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
}

void RowStore::closeConnection()
{
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void RowStore::validateSchema()
{
    const QString what = QStringLiteral("cannot open the file");
    auto scalar = [this](const char *sql, QString *text) {
        Statement st;
        int rc = sqlite3_prepare_v2(m_db, sql, -1, &st.stmt, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(st.stmt);
            if (rc == SQLITE_ROW) {
                *text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.stmt, 0)));
                return SQLITE_OK;
            }
        }
        return rc;
    };
    QString text;
    int rc = scalar("PRAGMA application_id", &text);
    if (rc != SQLITE_OK)
        throw failure(what, rc);
    if (text.toInt() != kApplicationId)
        throw tableError(m_def.fileName, what, QStringLiteral("it is not a table of this program"));

    QStringList columns;
    {
        Statement st;
        const QByteArray sql = QStringLiteral("PRAGMA table_info(%1)").arg(quoted(m_def.sqlName)).toUtf8();
        rc = sqlite3_prepare_v2(m_db, sql.constData(), -1, &st.stmt, nullptr);
        if (rc == SQLITE_OK) {
            while ((rc = sqlite3_step(st.stmt)) == SQLITE_ROW)
                columns << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.stmt, 1)));
        }
        if (rc != SQLITE_DONE)
            throw failure(what, rc);
    }
    rc = scalar("PRAGMA user_version", &text);
    if (rc != SQLITE_OK)
        throw failure(what, rc);
    const int fileVersion = text.toInt();
    if (fileVersion > m_def.version())
        throw tableError(m_def.fileName, what,
                         QStringLiteral("it was made by a newer version of the program (file version %1, "
                                        "this program reads up to %2): open it with that version")
                             .arg(fileVersion).arg(m_def.version()));
    m_missing.clear();
    for (int i = 0; i < m_def.fields.size(); ++i) {
        const FieldDef &f = m_def.fields.at(i);
        if (columns.contains(f.name))
            continue;
        if (f.since <= fileVersion)
            throw tableError(m_def.fileName, what, QStringLiteral("the field \"%1\" is missing").arg(f.name));
        m_missing.append(i);
    }
    rc = scalar("PRAGMA quick_check", &text);
    if (rc != SQLITE_OK)
        throw failure(what, rc);
    if (text != QLatin1String("ok"))
        throw tableError(m_def.fileName, what, QStringLiteral("the file is damaged (%1)").arg(text));
}

QVector<Row> RowStore::loadRows()
{
    QStringList names;
    for (int i = 0; i < m_def.fields.size(); ++i)
        names << (m_missing.contains(i) ? QStringLiteral("NULL") : quoted(m_def.fields.at(i).name));
    // Read in order of entry, front to back: following the index of the sort
    // field instead jumps about the file, and once the file outgrows the
    // engine's page cache every jump reads a page again. The Table makes the
    // stored order.
    const QByteArray sql = QStringLiteral("SELECT id, %1 FROM %2 ORDER BY id")
                               .arg(names.join(QLatin1Char(',')), quoted(m_def.sqlName))
                               .toUtf8();
    Statement st;
    int rc = sqlite3_prepare_v2(m_db, sql.constData(), -1, &st.stmt, nullptr);
    QVector<Row> rows;
    const int n = m_def.fields.size();
    if (rc == SQLITE_OK)
        rc = sqlite3_step(st.stmt);
    for (; rc == SQLITE_ROW; rc = sqlite3_step(st.stmt)) {
        Row row;
        row.id = sqlite3_column_int64(st.stmt, 0);
        row.values.reserve(n);
        for (int i = 0; i < n; ++i) {
            const int col = i + 1;
            if (sqlite3_column_type(st.stmt, col) == SQLITE_NULL) {
                row.values.append(QVariant());
                continue;
            }
            switch (m_def.fields[i].type) {
            case FieldType::SmallInt:
                row.values.append(sqlite3_column_int(st.stmt, col));
                break;
            case FieldType::Date: {
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st.stmt, col));
                const QDate d = isoDate(text, sqlite3_column_bytes(st.stmt, col));
                row.values.append(d.isValid() ? QVariant(d) : QVariant());
                break;
            }
            default:
                row.values.append(QString::fromUtf8(
                    reinterpret_cast<const char *>(sqlite3_column_text(st.stmt, col)),
                    sqlite3_column_bytes(st.stmt, col)));
            }
        }
        rows.append(std::move(row));
    }
    if (rc != SQLITE_DONE)
        throw failure(QStringLiteral("cannot read the file"), rc);
    return rows;
}

// ---- writing ---------------------------------------------------------------

void RowStore::ensureWritable(const QString &what)
{
    const QString problem = fileProblem(Access::Write);
    if (!problem.isEmpty())
        throw tableError(m_def.fileName, what, problem);
    if (sqlite3_db_readonly(m_db, "main") == 1) {
        closeConnection();
        openConnection(false);
    }
}

qint64 RowStore::insert(const QVariantList &values)
{
    QStringList names, marks;
    for (const FieldDef &f : m_def.fields) {
        names << quoted(f.name);
        marks << QStringLiteral("?");
    }
    QVector<int> all;
    for (int i = 0; i < m_def.fields.size(); ++i)
        all << i;
    write(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
              .arg(quoted(m_def.sqlName), names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
          Row{0, values}, all, true);
    return sqlite3_last_insert_rowid(m_db);
}

void RowStore::update(const Row &row, const QVector<int> &fields)
{
    QVector<int> written = fields;
    if (written.isEmpty()) {
        for (int i = 0; i < m_def.fields.size(); ++i)
            written << i;
    }
    QStringList names;
    for (int i : written)
        names << quoted(m_def.fields.at(i).name);
    write(QStringLiteral("UPDATE %1 SET %2=? WHERE id=?").arg(quoted(m_def.sqlName), names.join(QStringLiteral("=?,"))),
          row, written, false);
}

void RowStore::write(const QString &sql, const Row &row, const QVector<int> &fields, bool newRecord)
{
    const QString what = QStringLiteral("cannot save the record");
    ensureWritable(what);
    if (!m_missing.isEmpty())
        upgradeSchema(what);
    int rc = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw failure(what, rc, Access::Write);
    Statement st;
    rc = sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st.stmt, nullptr);
    if (rc == SQLITE_OK) {
        const int n = fields.size();
        for (int i = 0; i < n; ++i)
            bindValue(st.stmt, i + 1, row.values.at(fields.at(i)), m_def.fields.at(fields.at(i)).type);
        if (!newRecord)
            sqlite3_bind_int64(st.stmt, n + 1, row.id);
        rc = sqlite3_step(st.stmt);
    }
    if (rc == SQLITE_DONE)
        rc = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        // The message is the failed step's: the rollback would replace it.
        const QString message = engineMessage();
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw tableError(m_def.fileName, what, fileProblem(Access::Write), rc, message);
    }
}

void RowStore::remove(qint64 id)
{
    const QString what = QStringLiteral("cannot delete the record");
    ensureWritable(what);
    Statement st;
    const QByteArray sql = QStringLiteral("DELETE FROM %1 WHERE id=?").arg(quoted(m_def.sqlName)).toUtf8();
    int rc = sqlite3_prepare_v2(m_db, sql.constData(), -1, &st.stmt, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_int64(st.stmt, 1, id);
        rc = sqlite3_step(st.stmt);
    }
    if (rc != SQLITE_DONE)
        throw failure(what, rc, Access::Write);
}

// ---- fields added by a later version ------------------------------------------

void RowStore::upgradeSchema(const QString &what)
{
    QString sql = QStringLiteral("BEGIN IMMEDIATE;");
    for (int i : std::as_const(m_missing)) {
        const FieldDef &f = m_def.fields.at(i);
        sql += QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3;")
                   .arg(quoted(m_def.sqlName), quoted(f.name),
                        f.type == FieldType::SmallInt ? QStringLiteral("INTEGER") : QStringLiteral("TEXT"));
    }
    sql += QStringLiteral("PRAGMA user_version=%1; COMMIT;").arg(m_def.version());
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = engineMessage();
        if (sqlite3_get_autocommit(m_db) == 0)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw tableError(m_def.fileName, what, fileProblem(Access::Write), rc, message);
    }
    m_missing.clear();
}
