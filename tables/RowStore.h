#pragma once

#include "Field.h"
#include "DatabaseError.h"

#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

class FileLock;

struct sqlite3;

// What a table stores and how it is created the first time.
struct TableDef
{
    QString fileName;  // file in the working directory, e.g. "esami.DB"
    QString sqlName;   // name of the SQL table inside the file
    QVector<FieldDef> fields;
    int sortField = -1; // stored order: this field, then order of entry; -1 = order of entry
    bool filteredAtOpen = false;
    std::function<QVector<QVariantList>()> seedRows; // rows of a newly created file
    // Run on an existing file once it is checked, before its records are
    // read: brings the texts the program ships up to date (ShippedTexts).
    std::function<void(sqlite3 *)> refreshTexts;

    // The version of the file's layout: that of its newest field. A file of a
    // later version is refused, one of an earlier version gains the fields
    // it lacks.
    int version() const;
};

// One stored record: its identity in the file and a value per field (null,
// int, QString or QDate, as the field's type says).
struct Row
{
    qint64 id = 0;
    QVariantList values;
};

// The SQLite file of one table: creates it the first time (private to its
// owner, put in place whole even when several programs start at once), opens
// and checks it, reads its records and writes them one durable transaction
// at a time. It knows no record states: the Table does. Errors are raised as
// EDatabaseError naming the file and the cause.
class RowStore
{
public:
    using SeedRows = std::function<QVector<QVariantList>()>;

    explicit RowStore(const TableDef &def);
    ~RowStore();
    RowStore(const RowStore &) = delete;
    RowStore &operator=(const RowStore &) = delete;

    // Opens the definition's file in the working directory, creating it first
    // with the rows seed gives (values as the fields store them) when there is
    // no file yet, checks that it is one of this program's tables with every
    // field, and returns its records in order of entry. On failure nothing is
    // left open. A file without write bits is opened to be read only. A file
    // of an earlier version gains the fields it lacks when it can be written
    // (else they read as empty, until the first write adds them); a file of a
    // later version is refused. The file is held (FileLock) while open; with
    // exclusive, no other program may hold it, however it reaches the file.
    QVector<Row> open(const SeedRows &seed, bool exclusive = false);
    void close();
    // The absolute path of the file while open, or "".
    const QString &path() const { return m_path; }

    // Each write is one transaction, on the disk when the call returns. A file
    // opened to be read only is opened again for writing when it has become
    // writable.
    qint64 insert(const QVariantList &values); // returns the new record's id
    // Writes the given fields of the record (all of them when none are
    // given): a stored value that could not be read stays as it is unless
    // its field was changed.
    void update(const Row &row, const QVector<int> &fields = {});
    void remove(qint64 id);

private:
    enum class Access { Read, Write };
    void createFile(const SeedRows &seed);
    void openConnection(bool readOnly);
    void closeConnection();
    void validateSchema();
    // Adds the fields a file of an earlier version lacks, and its new version
    // number, in one durable transaction: on failure the file is as it was.
    void upgradeSchema(const QString &what);
    QVector<Row> loadRows();
    void ensureWritable(const QString &what);
    void write(const QString &sql, const Row &row, const QVector<int> &fields, bool newRecord);
    // What is wrong with the file as the file system sees it (missing, a
    // dangling link, empty, replaced, read-only...), or "" when nothing is.
    QString fileProblem(Access access) const;
    // The engine's failure rc at doing what, with its cause and message.
    EDatabaseError failure(const QString &what, int rc, Access access = Access::Read) const;
    QString engineMessage() const;

    TableDef m_def;
    sqlite3 *m_db = nullptr;
    QString m_path; // while open
    // Fields a file of an earlier version lacks until it is upgraded: they
    // read as empty. A read-only file keeps them missing.
    QVector<int> m_missing;
    // The file the connection opened, to tell when another has taken its name.
    struct FileId
    {
        bool known = false;
        quint64 device = 0;
        quint64 inode = 0;
    };
    FileId m_fileId;
    std::unique_ptr<FileLock> m_lock; // while open
};
