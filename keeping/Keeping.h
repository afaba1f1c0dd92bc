#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

// A pregnancy kept for good: the four table files of a data folder copied
// into one file (a backup), brought back from one (a restore), put aside
// under the folder's "archivio/" when a new pregnancy starts, and listed
// from there. No widgets: every failure is returned as an Italian sentence
// that a message box can show as it stands.
//
// The backup is itself an SQLite file: the four tables as they are in their
// own files (same layout, same record ids), a table "nidora_backup" saying
// which program made it, which version and when, and "nidora_backup_tables"
// giving for each table its file name, layout version, record count and the
// last id given. PRAGMA application_id marks it as a Nidora backup.
namespace Keeping {

// Called now and then during a long step: done out of total (any unit).
using Progress = std::function<void(qint64 done, qint64 total)>;

// The version of the backup's layout this program writes and reads.
constexpr int kFormatVersion = 1;

// "Nidora copia 2027-03-14.nidora"
QString backupFileName(const QDate &day);
// The folder under a data folder where replaced sets are kept.
QString archiveFolder(const QString &dataFolder);

// Writes a consistent copy of the four tables of dataFolder to target,
// through a temporary file beside it (0600). Returns "" on success, or why
// it could not be done (target, if it was there, is left as it was).
QString makeBackup(const QString &dataFolder, const QString &target, const Progress &progress = {});

// A complete data set built beside the current one (in a hidden folder inside
// the data folder), checked as the program checks its tables at start-up,
// and ready to take its place. Dropped unused, it leaves nothing behind.
class StagedSet
{
public:
    // Checks the whole backup, then builds the set it holds.
    static StagedSet fromBackup(const QString &dataFolder, const QString &backupFile,
                                const Progress &progress = {});
    // The set a new pregnancy starts with: the settings record keeps the
    // name, contact card and report heading with the last period set to
    // today and no other dating; the examination periods and weekly texts
    // are kept without the mother's notes; no appointments.
    static StagedSet newPregnancy(const QString &dataFolder, const QDate &today, const Progress &progress = {});

    StagedSet(StagedSet &&other) noexcept;
    StagedSet &operator=(StagedSet &&) = delete;
    ~StagedSet();

    // "" when the set is ready; otherwise why it could not be built.
    const QString &problem() const { return m_problem; }
    bool ready() const { return m_problem.isEmpty() && !m_staging.isEmpty(); }

    // Puts the set in place: the current table files go, unchanged, into
    // archivio/<archiveName>/ (a new folder, 0700; a number is added when the
    // name is taken, and the files there are made read-only), then the new
    // ones take their names. The tables must be closed, and the folder held
    // by this program. On failure everything is put back and the reason is
    // returned; on success "" and *archivedTo names the folder.
    QString install(const QString &archiveName, QString *archivedTo);

private:
    StagedSet(const QString &dataFolder, const QString &staging);
    void drop();

    QString m_dataFolder;
    QString m_staging;
    QString m_problem;
};

// A name for the folder the current set goes to: "<due date> <name>", e.g.
// "2027-03-14 Maria", from the settings of the set in dataFolder.
QString archiveNameOf(const QString &setFolder);

// A data set kept under archivio/.
struct ArchivedSet
{
    QString folder;     // absolute path
    QString label;      // the folder's name
    QString name;       // the mother's name
    QDate lastPeriod;   // as typed
    QDate dueDate;      // by the dating in force
    int notes = 0;      // notes on periods and weeks that are not empty
    int visits = 0;     // appointments
    QString problem;    // why the set cannot be read, or ""
};

// The sets under dataFolder's archivio/, newest folder first.
QList<ArchivedSet> archivedSets(const QString &dataFolder);

} // namespace Keeping
