#include "Keeping.h"
#include "RowStore.h"
#include "SafeWrite.h"
#include "Snapshot.h"
#include "Sqlite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace Keeping::Sql;

namespace {

const QString kUnchanged = QStringLiteral(" I dati attuali non sono stati modificati.");
const QString kCopyName = QStringLiteral("copia.nidora");

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// A hidden folder of its own inside the data folder, on the same disk, so
// that the files built there take their place by a rename.
QString makeStaging(const QString &dataFolder, QString *problem)
{
    const QString path = QDir(dataFolder).absoluteFilePath(
        QStringLiteral(".nidora-preparazione-%1-%2")
            .arg(QString::number(qint64(::getpid())), QString::number(QRandomGenerator::global()->generate(), 16)));
    errno = 0;
    if (!SafeWrite::makePrivateFolder(path)) {
        *problem = QStringLiteral("Impossibile preparare i dati nella cartella \"%1\": %2.")
                       .arg(native(dataFolder), SafeWrite::causeText(errno ? errno : EACCES));
        return QString();
    }
    return path;
}

bool createPrivateFile(const QString &path)
{
    const QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly, mode) && file.setPermissions(mode);
}

struct TableLine
{
    QString sqlName;
    qint64 applicationId = 0;
    int layout = 0;
    qint64 sequence = 0;
    qint64 records = 0;
};

// Checks the backup copied to copyPath as a whole: made by this program, not
// damaged, complete, and not newer than what this program reads. Returns ""
// or why not; fills lines with what it says of each table.
QString checkBackup(const QString &copyPath, const QString &shownName, QVector<TableLine> *lines)
{
    const QString foreign = QStringLiteral("Il file \"%1\" non è una copia di sicurezza di Nidora.").arg(shownName);
    const QString damaged = QStringLiteral("La copia \"%1\" è danneggiata o incompleta").arg(shownName);
    Db db;
    if (db.open(copyPath, SQLITE_OPEN_READONLY) != SQLITE_OK)
        return foreign;
    int rc = SQLITE_OK;
    const QVariant id = scalar(db.db, QStringLiteral("PRAGMA application_id"), {}, &rc);
    if ((rc & 0xff) == SQLITE_NOTADB)
        return foreign;
    if (rc != SQLITE_OK)
        return damaged + QStringLiteral(" (%1).").arg(db.message());
    if (id.toLongLong() != Keeping::kBackupApplicationId)
        return foreign;
    const QString check = scalar(db.db, QStringLiteral("PRAGMA quick_check"), {}, &rc).toString();
    if (rc != SQLITE_OK || check != QLatin1String("ok"))
        return damaged + QStringLiteral(" (%1).").arg(rc != SQLITE_OK ? db.message() : check);
    const QString version = scalar(db.db, QStringLiteral("SELECT program_version FROM nidora_backup")).toString();
    const QString newer = QStringLiteral("La copia \"%1\" è stata fatta da una versione più recente di Nidora (%2): "
                                         "per ripristinarla serve quella versione o una successiva.")
                              .arg(shownName, version);
    if (scalar(db.db, QStringLiteral("PRAGMA user_version")).toInt() > Keeping::kFormatVersion)
        return newer;
    for (const TableDef &def : Keeping::tableDefs()) {
        Statement st;
        rc = st.prepare(db.db, QStringLiteral("SELECT sql_name, application_id, layout_version, sequence, records "
                                              "FROM nidora_backup_tables WHERE file=?"));
        if (rc != SQLITE_OK)
            return damaged + QStringLiteral(" (%1).").arg(db.message());
        st.bind(1, def.fileName);
        if (sqlite3_step(st.stmt) != SQLITE_ROW)
            return damaged + QStringLiteral(": manca la tabella \"%1\".").arg(def.fileName);
        TableLine line{st.column(0).toString(), st.column(1).toLongLong(), st.column(2).toInt(),
                       st.column(3).toLongLong(), st.column(4).toLongLong()};
        if (line.sqlName != def.sqlName)
            return damaged + QStringLiteral(": la tabella \"%1\" non è quella attesa.").arg(def.fileName);
        if (line.layout > def.version())
            return newer;
        const QVariant count = scalar(db.db, QStringLiteral("SELECT count(*) FROM %1").arg(quoted(def.sqlName)), {}, &rc);
        if (rc != SQLITE_OK || count.toLongLong() != line.records)
            return damaged + QStringLiteral(": la tabella \"%1\" non ha tutti i suoi dati.").arg(def.fileName);
        lines->append(line);
    }
    return QString();
}

// Builds the table file of def at path from the backup at copyPath: the same
// layout, records, record ids and version as the file it was copied from.
QString extractTable(const QString &copyPath, const TableDef &def, const TableLine &line, const QString &path)
{
    auto fail = [&](const QString &cause) {
        return QStringLiteral("Impossibile preparare la tabella \"%1\": %2.").arg(def.fileName, cause);
    };
    errno = 0;
    if (!createPrivateFile(path))
        return fail(SafeWrite::causeText(errno ? errno : EIO));
    Db db;
    if (db.open(path, SQLITE_OPEN_READWRITE) != SQLITE_OK)
        return fail(db.message());
    int rc = SQLITE_OK;
    {
        Statement attach;
        rc = attach.prepare(db.db, QStringLiteral("ATTACH ? AS copia"));
        if (rc == SQLITE_OK) {
            attach.bind(1, copyPath);
            rc = sqlite3_step(attach.stmt) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db.db);
        }
    }
    QStringList schema;
    if (rc == SQLITE_OK) {
        Statement st;
        rc = st.prepare(db.db, QStringLiteral("SELECT sql FROM copia.sqlite_master WHERE tbl_name=? AND sql IS NOT "
                                              "NULL ORDER BY type='index', rowid"));
        if (rc == SQLITE_OK) {
            st.bind(1, def.sqlName);
            while (sqlite3_step(st.stmt) == SQLITE_ROW)
                schema << st.column(0).toString();
        }
    }
    QString sql = QStringLiteral("PRAGMA synchronous=FULL; PRAGMA main.application_id=%1; "
                                 "PRAGMA main.user_version=%2; BEGIN;")
                      .arg(QString::number(line.applicationId), QString::number(line.layout));
    for (const QString &statement : std::as_const(schema))
        sql += statement + QLatin1Char(';');
    const QString table = quoted(def.sqlName);
    sql += QStringLiteral("INSERT INTO main.%1 SELECT * FROM copia.%1;").arg(table);
    if (rc == SQLITE_OK)
        rc = exec(db.db, sql);
    if (rc == SQLITE_OK && line.sequence > 0) {
        // The ids handed out stay used: an id names one record for the life
        // of the set (a calendar keeps its events by it).
        const QString name = def.sqlName;
        scalar(db.db, QStringLiteral("DELETE FROM main.sqlite_sequence WHERE name=?"), {name}, &rc);
        if (rc == SQLITE_OK)
            scalar(db.db, QStringLiteral("INSERT INTO main.sqlite_sequence (name, seq) VALUES (?, "
                                         "max(?, (SELECT coalesce(max(id), 0) FROM main.%1)))")
                              .arg(table),
                   {name, line.sequence}, &rc);
    }
    if (rc == SQLITE_OK)
        rc = exec(db.db, QStringLiteral("COMMIT; DETACH copia"));
    if (rc != SQLITE_OK) {
        const QString message = (rc & 0xff) == SQLITE_FULL ? SafeWrite::causeText(ENOSPC) : db.message();
        return fail(message);
    }
    return QString();
}

// Opens the file as the program opens its tables at start-up, with every
// check they pass.
QString checkAsTable(const TableDef &def, const QString &path, qint64 records)
{
    TableDef local = def;
    local.fileName = path;
    RowStore store(local);
    try {
        const QVector<Row> rows = store.open(nullptr);
        store.close();
        if (rows.size() != records)
            return QStringLiteral("la tabella \"%1\" non ha tutti i suoi dati").arg(def.fileName);
    } catch (const std::exception &error) {
        return QStringLiteral("la tabella \"%1\" non passa i controlli (%2)")
            .arg(def.fileName, QString::fromUtf8(error.what()));
    }
    return QString();
}

// The length an SQLite file's header gives it (page size times page count),
// or 0 when the header does not say.
qint64 headerSize(const QByteArray &bytes)
{
    if (bytes.size() < 100)
        return 0;
    auto byteAt = [&bytes](int i) { return quint32(quint8(bytes.at(i))); };
    auto word = [&byteAt](int i) { return byteAt(i) << 24 | byteAt(i + 1) << 16 | byteAt(i + 2) << 8 | byteAt(i + 3); };
    const quint32 pageSize = byteAt(16) << 8 | byteAt(17);
    // The page count is kept up to date when these two agree.
    if (word(24) != word(92))
        return 0;
    return qint64(pageSize == 1 ? 65536 : pageSize) * word(28);
}

void removeFolder(const QString &path)
{
    if (!path.isEmpty())
        QDir(path).removeRecursively();
}

} // namespace

namespace Keeping {

StagedSet::StagedSet(const QString &dataFolder, const QString &staging)
    : m_dataFolder(QDir(dataFolder).absolutePath()), m_staging(staging)
{
}

StagedSet::StagedSet(StagedSet &&other) noexcept
    : m_dataFolder(std::move(other.m_dataFolder)),
      m_staging(std::exchange(other.m_staging, QString())),
      m_problem(std::move(other.m_problem))
{
}

StagedSet::~StagedSet()
{
    drop();
}

void StagedSet::drop()
{
    removeFolder(m_staging);
    m_staging.clear();
}

namespace {

// Builds the four table files from the backup staged at set's copy, or
// says why not.
QString buildFrom(const QString &staging, const QString &shownName, const Progress &progress)
{
    const QString copyPath = QDir(staging).filePath(kCopyName);
    QVector<TableLine> lines;
    QString problem = checkBackup(copyPath, shownName, &lines);
    if (!problem.isEmpty())
        return problem;
    const QVector<TableDef> defs = tableDefs();
    for (int i = 0; i < defs.size(); ++i) {
        const QString path = QDir(staging).filePath(defs.at(i).fileName);
        problem = extractTable(copyPath, defs.at(i), lines.at(i), path);
        if (problem.isEmpty()) {
            problem = checkAsTable(defs.at(i), path, lines.at(i).records);
            if (!problem.isEmpty())
                problem = QStringLiteral("La copia \"%1\" non si può ripristinare: %2.").arg(shownName, problem);
        }
        if (!problem.isEmpty())
            return problem;
        if (progress)
            progress(i + 2, defs.size() + 1);
    }
    QFile::remove(copyPath);
    return QString();
}

} // namespace

StagedSet StagedSet::fromBackup(const QString &dataFolder, const QString &backupFile, const Progress &progress)
{
    StagedSet set(dataFolder, QString());
    const QString shown = native(backupFile);
    struct stat st;
    if (::stat(QFile::encodeName(backupFile).constData(), &st) != 0) {
        set.m_problem = QStringLiteral("Impossibile leggere il file \"%1\": %2.").arg(shown, SafeWrite::causeText(errno))
                        + kUnchanged;
        return set;
    }
    if (!S_ISREG(st.st_mode)) {
        set.m_problem = QStringLiteral("\"%1\" non è un file.").arg(shown) + kUnchanged;
        return set;
    }
    QFile file(backupFile);
    if (!file.open(QIODevice::ReadOnly)) {
        set.m_problem = QStringLiteral("Impossibile leggere il file \"%1\": %2.").arg(shown, file.errorString())
                        + kUnchanged;
        return set;
    }
    // A file that is not an SQLite database at all is told at once.
    if (!file.peek(16).startsWith(QByteArray("SQLite format 3", 16))) {
        set.m_problem = QStringLiteral("Il file \"%1\" non è una copia di sicurezza di Nidora.").arg(shown) + kUnchanged;
        return set;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    // A copy cut short can lose pages that held nothing but zeros, which no
    // check of the content sees: its header says how long it was.
    if (headerSize(bytes) > bytes.size()) {
        set.m_problem = QStringLiteral("La copia \"%1\" è danneggiata o incompleta: è più corta di quanto dice la sua "
                                       "intestazione.")
                            .arg(shown)
                        + kUnchanged;
        return set;
    }
    QString problem;
    set.m_staging = makeStaging(dataFolder, &problem);
    if (!problem.isEmpty()) {
        set.m_problem = problem + kUnchanged;
        return set;
    }
    if (progress)
        progress(0, 5);
    // The backup is read from a copy of its own beside the data: a file on a
    // stick can be pulled out half way, and is never written to.
    problem = SafeWrite::write(QDir(set.m_staging).filePath(kCopyName), bytes);
    if (problem.isEmpty())
        problem = buildFrom(set.m_staging, shown, progress);
    if (!problem.isEmpty()) {
        set.m_problem = problem + kUnchanged;
        set.drop();
    }
    return set;
}

StagedSet StagedSet::newPregnancy(const QString &dataFolder, const QDate &today, const Progress &progress)
{
    StagedSet set(dataFolder, QString());
    QByteArray bytes;
    QString problem = snapshot(dataFolder, &bytes, {});
    if (problem.isEmpty())
        set.m_staging = makeStaging(dataFolder, &problem);
    if (problem.isEmpty())
        problem = SafeWrite::write(QDir(set.m_staging).filePath(kCopyName), bytes);
    if (problem.isEmpty()) {
        // The new set, made from the copy of the current one.
        Db db;
        int rc = db.open(QDir(set.m_staging).filePath(kCopyName), SQLITE_OPEN_READWRITE);
        QStringList settingsColumns;
        if (rc == SQLITE_OK) {
            Statement st;
            rc = st.prepare(db.db, QStringLiteral("PRAGMA table_info(nidora)"));
            while (rc == SQLITE_OK && sqlite3_step(st.stmt) == SQLITE_ROW)
                settingsColumns << st.column(1).toString();
        }
        QString sql = QStringLiteral("BEGIN; UPDATE esami SET \"Note\"=NULL; UPDATE progressi SET \"Note\"=NULL;"
                                     "DELETE FROM appuntamenti; UPDATE nidora_backup_tables SET records=0 "
                                     "WHERE file='appuntamenti.db';");
        sql += QStringLiteral("UPDATE nidora SET \"DUM\"='%1'").arg(today.toString(Qt::ISODate));
        // Scan or transfer belonged to the pregnancy before.
        for (const char *field : {"Datazione", "DataEvento", "CRL", "EtaReferto", "EtaEmbrione"}) {
            if (settingsColumns.contains(QLatin1String(field)))
                sql += QStringLiteral(", %1=NULL").arg(quoted(QLatin1String(field)));
        }
        sql += QStringLiteral("; COMMIT;");
        if (rc == SQLITE_OK)
            rc = exec(db.db, sql);
        if (rc != SQLITE_OK)
            problem = QStringLiteral("Impossibile preparare i dati della nuova gravidanza: %1.")
                          .arg((rc & 0xff) == SQLITE_FULL ? SafeWrite::causeText(ENOSPC) : db.message());
    }
    if (problem.isEmpty())
        problem = buildFrom(set.m_staging, QStringLiteral("nuova gravidanza"), progress);
    if (!problem.isEmpty()) {
        set.m_problem = problem + kUnchanged;
        set.drop();
    }
    return set;
}

QString StagedSet::install(const QString &archiveName, QString *archivedTo)
{
    if (!ready())
        return m_problem;
    const QDir data(m_dataFolder);
    // A name the file system takes: no separators, no control characters.
    QString name;
    for (const QChar c : archiveName)
        name += (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control) ? QLatin1Char(' ') : c;
    name = name.simplified().left(80);
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name.prepend(QStringLiteral("Gravidanza "));
    const QString root = archiveFolder(m_dataFolder);
    QString target = QDir(root).filePath(name);
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = QDir(root).filePath(QStringLiteral("%1 (%2)").arg(name).arg(n));
    errno = 0;
    if (!SafeWrite::makePrivateFolder(target))
        return QStringLiteral("Impossibile creare la cartella \"%1\": %2.")
                   .arg(native(target), SafeWrite::causeText(errno ? errno : EACCES))
               + kUnchanged;

    // Each move is a rename on the same disk: whole or not at all.
    QVector<QPair<QString, QString>> done; // from, to
    auto undo = [&] {
        for (int i = done.size() - 1; i >= 0; --i)
            ::rename(QFile::encodeName(done.at(i).second).constData(), QFile::encodeName(done.at(i).first).constData());
        QDir().rmdir(target);
    };
    auto move = [&](const QString &from, const QString &to) {
        if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
            return false;
        done.append({from, to});
        return true;
    };
    const QVector<TableDef> defs = tableDefs();
    QStringList archived;
    for (const TableDef &def : defs) {
        for (const QString &file : {def.fileName, def.fileName + QStringLiteral("-journal")}) {
            const QString from = data.absoluteFilePath(file);
            if (!QFileInfo::exists(from) && !QFileInfo(from).isSymLink())
                continue;
            if (!move(from, QDir(target).filePath(file))) {
                const int error = errno;
                undo();
                return QStringLiteral("Impossibile spostare il file \"%1\" nell'archivio: %2.")
                           .arg(native(from), SafeWrite::causeText(error))
                       + kUnchanged;
            }
            archived << QDir(target).filePath(file);
        }
    }
    for (const TableDef &def : defs) {
        const QString to = data.absoluteFilePath(def.fileName);
        if (!move(QDir(m_staging).filePath(def.fileName), to)) {
            const int error = errno;
            undo();
            return QStringLiteral("Impossibile mettere al suo posto il file \"%1\": %2.")
                       .arg(native(to), SafeWrite::causeText(error))
                   + kUnchanged;
        }
    }
    // What is kept is only to be read (the program then opens it read-only).
    for (const QString &file : std::as_const(archived))
        ::chmod(QFile::encodeName(file).constData(), S_IRUSR);
    drop();
    if (archivedTo)
        *archivedTo = target;
    return QString();
}

} // namespace Keeping
