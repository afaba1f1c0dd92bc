#include "Table.h"

#include "DatabaseError.h"
#include "Session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <limits>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr int kApplicationId = 0x4E69446F; // "NiDo": marks a file as one of our tables

QString quoted(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString engineCause(int rc)
{
    // The engine calls a file that went away under it "read-only".
    if (rc == SQLITE_READONLY_DBMOVED)
        return QStringLiteral("the file was moved or deleted after it was opened");
    switch (rc & 0xff) {
    case SQLITE_NOTADB: return QStringLiteral("the file is not a database");
    case SQLITE_CORRUPT: return QStringLiteral("the file is damaged");
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return QStringLiteral("the file is locked by another program");
    case SQLITE_READONLY: return QStringLiteral("the file is read-only");
    case SQLITE_CANTOPEN: return QStringLiteral("the file cannot be opened");
    case SQLITE_PERM:
    case SQLITE_AUTH: return QStringLiteral("access to the file is denied");
    case SQLITE_IOERR: return QStringLiteral("the file cannot be read or written");
    case SQLITE_FULL: return QStringLiteral("the disk is full");
    default: return QString();
    }
}

// Every error of a table reads the same way: the file, what could not be
// done, why, and the engine's own words when it has any.
QString errorText(const QString &fileName, const QString &what, const QString &cause,
                  const QString &detail = QString())
{
    QString text = QStringLiteral("Table \"%1\": %2").arg(fileName, what);
    if (!cause.isEmpty())
        text += QStringLiteral(": ") + cause;
    if (!detail.isEmpty() && detail != QLatin1String("not an error"))
        text += QStringLiteral(" (%1)").arg(detail);
    return text;
}

// The cause of a failed call to the system, in the engine's words.
QString systemCause(int error)
{
    switch (error) {
    case EACCES:
    case EROFS: return QStringLiteral("the folder that holds it is read-only");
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

} // namespace

Table::Table(Session *session, const TableDef &def, QObject *parent)
    : QObject(parent), m_session(session), m_def(def), m_filtered(def.filteredAtOpen)
{
    for (int i = 0; i < m_def.fields.size(); ++i)
        m_fields.push_back(std::make_unique<Field>(this, i, m_def.fields.at(i)));
}

Table::~Table()
{
    closeConnection();
}

QString Table::filePath() const
{
    return m_path.isEmpty() ? QDir::current().absoluteFilePath(m_def.fileName) : m_path;
}

QString Table::sqliteMessage() const
{
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
}

QString Table::fileProblem(Access access) const
{
    const QString path = filePath();
    const QFileInfo info(path);
    if (info.isSymLink() && !info.exists())
        return QStringLiteral("it is a link to a file that does not exist");
    if (!info.exists())
        return QStringLiteral("the file is missing");
    if (info.isDir())
        return QStringLiteral("it is a folder");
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
        if (!hasWriteBits(info))
            return QStringLiteral("the file is read-only");
        if (!hasWriteBits(QFileInfo(info.absolutePath())))
            return QStringLiteral("the folder that holds the file is read-only");
    }
    return QString();
}

QString Table::causeOf(int rc, Access access) const
{
    // What the file system sees (a missing, empty or read-only file) names
    // the cause better than the engine's code for it.
    const QString problem = fileProblem(access);
    return problem.isEmpty() ? engineCause(rc) : problem;
}

void Table::raise(const QString &what, int rc, Access access) const
{
    throw EDatabaseError(errorText(m_def.fileName, what, causeOf(rc, access), rc ? sqliteMessage() : QString()));
}

void Table::raise(const QString &what, const QString &cause) const
{
    throw EDatabaseError(errorText(m_def.fileName, what, cause));
}

void Table::requireActive() const
{
    if (m_state == Inactive)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void Table::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

Field *Table::findField(const QString &name) const
{
    for (const auto &f : m_fields) {
        if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    }
    return nullptr;
}

Field *Table::fieldByName(const QString &name) const
{
    if (Field *f = findField(name))
        return f;
    throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(m_def.fileName, name));
}

// ---- files -------------------------------------------------------------

void Table::createFile(const QString &path)
{
    // A name of its own, so that two programs starting at the same moment
    // each build a whole file; only one of them is put in place.
    const QString temp = QStringLiteral("%1.%2-%3.new")
                             .arg(path)
                             .arg(qint64(::getpid()))
                             .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));

    sqlite3 *db = nullptr;
    int rc = createPrivateFile(temp) ? sqlite3_open_v2(QFile::encodeName(temp).constData(), &db,
                                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
                                     : SQLITE_CANTOPEN;
    auto fail = [&](const QString &what) {
        const QString detail = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
        sqlite3_close(db);
        QFile::remove(temp);
        QFile::remove(temp + QStringLiteral("-journal"));
        throw EDatabaseError(errorText(m_def.fileName, what, engineCause(rc), detail));
    };
    if (rc != SQLITE_OK)
        fail(QStringLiteral("cannot create the file"));

    // AUTOINCREMENT: an id is never given again after its record is deleted,
    // so it names one record for the life of the file (exported calendar
    // events are known by it).
    QStringList columns{QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT")};
    for (const FieldDef &f : m_def.fields) {
        const bool integer = f.type == FieldType::SmallInt;
        columns << quoted(f.name) + (integer ? QStringLiteral(" INTEGER") : QStringLiteral(" TEXT"));
    }
    QString sql = QStringLiteral("PRAGMA application_id=%1; PRAGMA user_version=1; BEGIN;"
                                 "CREATE TABLE %2 (%3);")
                      .arg(kApplicationId).arg(quoted(m_def.sqlName), columns.join(QStringLiteral(", ")));
    if (m_def.sortField >= 0)
        sql += QStringLiteral("CREATE INDEX %1 ON %2 (%3, id);")
                   .arg(quoted(m_def.sqlName + QStringLiteral("_order")), quoted(m_def.sqlName),
                        quoted(m_def.fields.at(m_def.sortField).name));
    rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        fail(QStringLiteral("cannot create the file"));

    if (m_def.seedRows) {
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
            fail(QStringLiteral("cannot create the file"));
        for (const QVariantList &seed : m_def.seedRows()) {
            sqlite3_reset(st.stmt);
            for (int i = 0; i < m_fields.size(); ++i) {
                const QVariant v = m_fields[i]->normalized(seed.value(i));
                const QByteArray text = v.typeId() == QMetaType::QDate
                                            ? v.toDate().toString(Qt::ISODate).toUtf8()
                                            : v.toString().toUtf8();
                if (v.isNull())
                    sqlite3_bind_null(st.stmt, i + 1);
                else if (m_def.fields[i].type == FieldType::SmallInt)
                    sqlite3_bind_int(st.stmt, i + 1, v.toInt());
                else
                    sqlite3_bind_text(st.stmt, i + 1, text.constData(), text.size(), SQLITE_TRANSIENT);
            }
            rc = sqlite3_step(st.stmt);
            if (rc != SQLITE_DONE)
                fail(QStringLiteral("cannot create the file"));
        }
    }
    rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        fail(QStringLiteral("cannot create the file"));
    sqlite3_close(db);
    db = nullptr;

    // Put in place only where no file is yet: a link fails when another
    // program got there first, and then its file is the one to open.
    const QByteArray from = QFile::encodeName(temp);
    const QByteArray to = QFile::encodeName(path);
    int error = ::link(from.constData(), to.constData()) == 0 ? 0 : errno;
    if (error == EPERM || error == EOPNOTSUPP || error == EMLINK) {
        // A file system without hard links: the name is checked just before.
        error = QFileInfo::exists(path) || QFileInfo(path).isSymLink() ? EEXIST
              : ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
    }
    QFile::remove(temp);
    if (error != 0 && error != EEXIST) {
        rc = 0;
        fail(QStringLiteral("cannot create the file: ") + systemCause(error));
    }
}

void Table::openConnection(const QString &path, bool readOnly)
{
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString detail = sqliteMessage();
        closeConnection();
        throw EDatabaseError(errorText(m_def.fileName, QStringLiteral("cannot open the file"),
                                       causeOf(rc, Access::Read), detail));
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, 2000);
    sqlite3_exec(m_db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
}

void Table::closeConnection()
{
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void Table::validateSchema()
{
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
        raise(QStringLiteral("cannot open the file"), rc);
    if (text.toInt() != kApplicationId)
        raise(QStringLiteral("cannot open the file"), QStringLiteral("it is not a table of this program"));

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
            raise(QStringLiteral("cannot open the file"), rc);
    }
    for (const FieldDef &f : m_def.fields) {
        if (!columns.contains(f.name))
            raise(QStringLiteral("cannot open the file"), QStringLiteral("the field \"%1\" is missing").arg(f.name));
    }
    rc = scalar("PRAGMA quick_check", &text);
    if (rc != SQLITE_OK)
        raise(QStringLiteral("cannot open the file"), rc);
    if (text != QLatin1String("ok"))
        raise(QStringLiteral("cannot open the file"), QStringLiteral("the file is damaged (%1)").arg(text));
}

void Table::loadRows()
{
    QStringList names;
    for (const FieldDef &f : m_def.fields)
        names << quoted(f.name);
    // Read in order of entry, front to back: following the index of the sort
    // field instead jumps about the file, and once the file outgrows the
    // engine's page cache every jump reads a page again. The stored order is
    // made below.
    const QByteArray sql = QStringLiteral("SELECT id, %1 FROM %2 ORDER BY id")
                               .arg(names.join(QLatin1Char(',')), quoted(m_def.sqlName))
                               .toUtf8();
    Statement st;
    int rc = sqlite3_prepare_v2(m_db, sql.constData(), -1, &st.stmt, nullptr);
    m_rows.clear();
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
        m_rows.append(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        m_rows.clear();
        raise(QStringLiteral("cannot read the file"), rc);
    }
    if (m_def.sortField < 0)
        return;

    // The stored order (see lessThan): a date or an integer is compared as a
    // number worked out once per record; equal keys keep the order of entry.
    const int field = m_def.sortField;
    const FieldType type = m_def.fields.at(field).type;
    if (type != FieldType::Date && type != FieldType::SmallInt) {
        std::stable_sort(m_rows.begin(), m_rows.end(),
                         [this](const Row &a, const Row &b) { return lessThan(a, b); });
        return;
    }
    std::vector<std::pair<qint64, int>> keys; // (key, position in order of entry)
    keys.reserve(m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i) {
        const QVariant &v = m_rows.at(i).values.at(field);
        const qint64 key = v.isNull() ? std::numeric_limits<qint64>::min()
                         : type == FieldType::Date ? v.toDate().toJulianDay()
                                                   : qint64(v.toInt());
        keys.emplace_back(key, i);
    }
    std::sort(keys.begin(), keys.end());
    QVector<Row> sorted;
    sorted.reserve(m_rows.size());
    for (const auto &key : keys)
        sorted.append(std::move(m_rows[key.second]));
    m_rows = std::move(sorted);
}

void Table::ensureWritable(const QString &what)
{
    const QString problem = fileProblem(Access::Write);
    if (!problem.isEmpty())
        raise(what, problem);
    if (sqlite3_db_readonly(m_db, "main") == 1) {
        closeConnection();
        openConnection(m_path, false);
    }
}

// ---- opening and closing -----------------------------------------------

void Table::open()
{
    if (m_state != Inactive)
        return;
    if (!m_session || !m_session->active())
        throw EDatabaseError(QStringLiteral("Table \"%1\": the database session is not active")
                                 .arg(m_def.fileName));
    m_path = QDir::current().absoluteFilePath(m_def.fileName);
    m_fileId = FileId();
    try {
        const QFileInfo info(m_path);
        if (!info.exists() && !info.isSymLink()) {
            // As for a post: a folder without write bits is read-only, even
            // to a user whom the system would let write.
            if (!hasWriteBits(QFileInfo(info.absolutePath())))
                raise(QStringLiteral("cannot create the file"),
                      QStringLiteral("the folder that holds it is read-only"));
            createFile(m_path);
        }
        const QString problem = fileProblem(Access::Read);
        if (!problem.isEmpty())
            raise(QStringLiteral("cannot open the file"), problem);
        openConnection(m_path, !hasWriteBits(QFileInfo(m_path)));
        struct stat opened;
        if (::stat(QFile::encodeName(m_path).constData(), &opened) == 0)
            m_fileId = FileId{true, opened.st_dev, opened.st_ino};
        validateSchema();
        loadRows();
    } catch (...) {
        closeConnection();
        m_path.clear();
        m_fileId = FileId();
        throw;
    }
    rebuildView();
    m_current = m_view.isEmpty() ? -1 : 0;
    m_eof = m_view.isEmpty();
    m_state = Browse;
    emit stateChanged();
    emit layoutChanged();
    emit recordChanged();
}

void Table::close()
{
    if (m_state == Inactive)
        return;
    closeConnection();
    m_path.clear();
    m_fileId = FileId();
    m_rows.clear();
    m_view.clear();
    m_current = -1;
    m_eof = true;
    m_buffer = Row();
    m_modified = false;
    m_state = Inactive;
    emit stateChanged();
    emit layoutChanged();
    emit recordChanged();
}

// ---- record states -------------------------------------------------------

void Table::edit()
{
    requireActive();
    if (m_state == Edit || m_state == Insert)
        return;
    if (m_view.isEmpty()) {
        insert();
        return;
    }
    checkBrowseMode();
    m_buffer = m_rows.at(m_view.at(m_current));
    m_modified = false;
    setState(Edit);
}

void Table::insert()
{
    requireActive();
    checkBrowseMode();
    startInsert(m_current < 0 ? 0 : m_current);
}

void Table::append()
{
    requireActive();
    checkBrowseMode();
    m_current = m_view.size() - 1;
    startInsert(m_view.size());
}

// The new record's place is set before anyone hears of it.
void Table::startInsert(int position)
{
    m_insertPos = position;
    m_buffer = Row();
    for (int i = 0; i < m_fields.size(); ++i)
        m_buffer.values.append(QVariant());
    m_modified = false;
    setState(Insert);
    emit layoutChanged();
    emit recordChanged();
}

// A value a bound control holds goes into the record; one the field refuses
// is raised here, with the record still in edit and nothing written.
void Table::takePendingEdits()
{
    if (const std::exception_ptr refusal = m_pendingEdits.handIn())
        std::rethrow_exception(refusal);
}

void Table::post()
{
    if (m_state != Edit && m_state != Insert)
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    takePendingEdits();
    // A record that reads as it is stored is not written again: a data set
    // that cannot be written can still be opened and browsed.
    if (m_state == Insert || changesStoredRecord())
        writeRecord();

    const QVector<int> oldView = m_view;
    const Row row = m_buffer;
    bool moved = false;
    if (m_state == Insert) {
        m_rows.insert(sortedPosition(row, -1), row);
    } else {
        const int at = indexOfId(row.id);
        if (m_def.sortField >= 0) {
            m_rows.remove(at);
            const int to = sortedPosition(row, -1);
            m_rows.insert(to, row);
            moved = to != at;
        } else {
            m_rows[at] = row;
        }
    }
    m_buffer = Row();
    m_modified = false;
    const int previous = m_current;
    rebuildView();
    const int at = indexOfId(row.id);
    const int viewRow = m_view.indexOf(at);
    m_current = viewRow >= 0 ? viewRow : qMin(qMax(previous, 0), int(m_view.size()) - 1);
    m_eof = m_view.isEmpty();
    const bool layout = m_state == Insert || moved || oldView != m_view;
    m_state = Browse;
    emit stateChanged();
    if (layout)
        emit layoutChanged();
    emit recordChanged();
}

void Table::cancel()
{
    if (m_state != Edit && m_state != Insert)
        return;
    const bool wasInsert = m_state == Insert;
    m_buffer = Row();
    m_modified = false;
    m_state = Browse;
    emit stateChanged();
    if (wasInsert)
        emit layoutChanged();
    emit recordChanged();
}

void Table::checkBrowseMode()
{
    if (m_state != Edit && m_state != Insert)
        return;
    takePendingEdits();
    if (m_modified)
        post();
    else
        cancel();
}

void Table::remove()
{
    requireActive();
    if (m_state == Edit || m_state == Insert) {
        cancel();
        return;
    }
    if (m_view.isEmpty())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));

    const int at = m_view.at(m_current);
    ensureWritable(QStringLiteral("cannot delete the record"));
    Statement st;
    const QByteArray sql = QStringLiteral("DELETE FROM %1 WHERE id=?").arg(quoted(m_def.sqlName)).toUtf8();
    int rc = sqlite3_prepare_v2(m_db, sql.constData(), -1, &st.stmt, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_int64(st.stmt, 1, m_rows.at(at).id);
        rc = sqlite3_step(st.stmt);
    }
    if (rc != SQLITE_DONE)
        raise(QStringLiteral("cannot delete the record"), rc, Access::Write);

    m_rows.remove(at);
    const int previous = m_current;
    rebuildView();
    m_current = qMin(previous, int(m_view.size()) - 1);
    m_eof = m_view.isEmpty();
    emit layoutChanged();
    emit recordChanged();
}

void Table::writeRecord()
{
    ensureWritable(QStringLiteral("cannot save the record"));
    QStringList names;
    for (const FieldDef &f : m_def.fields)
        names << quoted(f.name);
    QString sql;
    if (m_state == Insert) {
        QStringList marks;
        for (int i = 0; i < names.size(); ++i)
            marks << QStringLiteral("?");
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(quoted(m_def.sqlName), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    } else {
        sql = QStringLiteral("UPDATE %1 SET %2=? WHERE id=?")
                  .arg(quoted(m_def.sqlName), names.join(QStringLiteral("=?,")));
    }

    int rc = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        raise(QStringLiteral("cannot save the record"), rc, Access::Write);
    Statement st;
    rc = sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st.stmt, nullptr);
    if (rc == SQLITE_OK) {
        const int n = m_fields.size();
        for (int i = 0; i < n; ++i) {
            const QVariant &v = m_buffer.values.at(i);
            if (v.isNull()) {
                sqlite3_bind_null(st.stmt, i + 1);
            } else if (m_def.fields[i].type == FieldType::SmallInt) {
                sqlite3_bind_int(st.stmt, i + 1, v.toInt());
            } else {
                const QByteArray text = v.typeId() == QMetaType::QDate
                                            ? v.toDate().toString(Qt::ISODate).toUtf8()
                                            : v.toString().toUtf8();
                sqlite3_bind_text(st.stmt, i + 1, text.constData(), text.size(), SQLITE_TRANSIENT);
            }
        }
        if (m_state == Edit)
            sqlite3_bind_int64(st.stmt, n + 1, m_buffer.id);
        rc = sqlite3_step(st.stmt);
    }
    if (rc == SQLITE_DONE)
        rc = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        const QString detail = sqliteMessage();
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw EDatabaseError(errorText(m_def.fileName, QStringLiteral("cannot save the record"),
                                       causeOf(rc, Access::Write), detail));
    }
    if (m_state == Insert)
        m_buffer.id = sqlite3_last_insert_rowid(m_db);
}

bool Table::changesStoredRecord() const
{
    const int at = indexOfId(m_buffer.id);
    return at < 0 || m_rows.at(at).values != m_buffer.values;
}

// ---- filtering and navigation ----------------------------------------------

bool Table::accepts(int rowIndex)
{
    if (!m_filterHandler)
        return true;
    struct Examine
    {
        int &slot;
        ~Examine() { slot = -1; }
    } examine{m_examined};
    m_examined = rowIndex;
    bool accept = true;
    m_filterHandler(*this, accept);
    return accept;
}

void Table::rebuildView()
{
    m_view.clear();
    m_view.reserve(m_rows.size());
    const bool filter = m_filtered && m_filterHandler;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (!filter || accepts(i))
            m_view.append(i);
    }
}

void Table::setFiltered(bool on)
{
    if (m_state == Inactive) {
        m_filtered = on;
        return;
    }
    checkBrowseMode();
    m_filtered = on;
    rebuildView();
    m_current = m_view.isEmpty() ? -1 : 0;
    m_eof = m_view.isEmpty();
    emit layoutChanged();
    emit recordChanged();
}

bool Table::hasCurrentRecord() const
{
    return m_state == Edit || m_state == Insert || m_current >= 0;
}

void Table::moveCurrent(int row)
{
    m_current = m_view.isEmpty() ? -1 : qBound(0, row, int(m_view.size()) - 1);
    emit recordChanged();
}

void Table::first()
{
    requireActive();
    checkBrowseMode();
    m_eof = m_view.isEmpty();
    moveCurrent(0);
}

void Table::last()
{
    requireActive();
    checkBrowseMode();
    m_eof = m_view.isEmpty();
    moveCurrent(m_view.size() - 1);
}

void Table::next()
{
    requireActive();
    checkBrowseMode();
    if (m_current + 1 >= m_view.size()) {
        m_eof = true;
        return;
    }
    moveCurrent(m_current + 1);
}

void Table::prior()
{
    requireActive();
    checkBrowseMode();
    m_eof = m_view.isEmpty();
    if (m_current > 0)
        moveCurrent(m_current - 1);
}

void Table::moveTo(int row)
{
    requireActive();
    checkBrowseMode();
    m_eof = m_view.isEmpty();
    if (row != m_current)
        moveCurrent(row);
}

// ---- values ----------------------------------------------------------------

QVariant Table::currentValue(int fieldIndex) const
{
    if (m_examined >= 0)
        return m_rows.at(m_examined).values.at(fieldIndex);
    if (m_state == Edit || m_state == Insert)
        return m_buffer.values.at(fieldIndex);
    if (m_current >= 0)
        return m_rows.at(m_view.at(m_current)).values.at(fieldIndex);
    return QVariant();
}

QVariant Table::valueAt(int row, int fieldIndex) const
{
    if (row < 0 || row >= m_view.size())
        return QVariant();
    if ((m_state == Edit) && row == m_current)
        return m_buffer.values.at(fieldIndex);
    return m_rows.at(m_view.at(row)).values.at(fieldIndex);
}

qint64 Table::recordId(int row) const
{
    if (row < 0 || row >= m_view.size())
        return 0;
    return m_rows.at(m_view.at(row)).id;
}

int Table::rowOfRecord(qint64 id) const
{
    const int at = id ? indexOfId(id) : -1;
    return at < 0 ? -1 : int(m_view.indexOf(at));
}

void Table::assign(int fieldIndex, const QVariant &value)
{
    if (m_state != Edit && m_state != Insert)
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    m_buffer.values[fieldIndex] = value;
    m_modified = true;
    emit fieldChanged(fieldIndex);
}

// ---- stored order ------------------------------------------------------------

bool Table::lessThan(const Row &a, const Row &b) const
{
    if (m_def.sortField >= 0) {
        const QVariant &x = a.values.at(m_def.sortField);
        const QVariant &y = b.values.at(m_def.sortField);
        if (x.isNull() != y.isNull())
            return x.isNull();
        if (!x.isNull()) {
            const int c = QVariant::compare(x, y) == QPartialOrdering::Less ? -1
                        : QVariant::compare(x, y) == QPartialOrdering::Greater ? 1 : 0;
            if (c != 0)
                return c < 0;
        }
    }
    return a.id < b.id;
}

int Table::sortedPosition(const Row &row, int) const
{
    if (m_def.sortField < 0 && (m_rows.isEmpty() || m_rows.last().id < row.id))
        return m_rows.size();
    const auto it = std::upper_bound(m_rows.cbegin(), m_rows.cend(), row,
                                     [this](const Row &a, const Row &b) { return lessThan(a, b); });
    return int(it - m_rows.cbegin());
}

int Table::indexOfId(qint64 id) const
{
    if (m_def.sortField < 0) {
        const auto it = std::lower_bound(m_rows.cbegin(), m_rows.cend(), id,
                                         [](const Row &r, qint64 v) { return r.id < v; });
        if (it != m_rows.cend() && it->id == id)
            return int(it - m_rows.cbegin());
        return -1;
    }
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).id == id)
            return i;
    }
    return -1;
}
