#include "Clock.h"
#include "Keeping.h"
#include "PregnancyDating.h"
#include "RowStore.h"
#include "Snapshot.h"
#include "Sqlite.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

using namespace Keeping::Sql;

namespace {

// Reads what the list shows of the set in folder, without changing a byte.
Keeping::ArchivedSet summaryOf(const QString &folder)
{
    Keeping::ArchivedSet set;
    set.folder = QDir(folder).absolutePath();
    set.label = QFileInfo(folder).fileName();
    const QDir dir(folder);
    const QVector<TableDef> defs = Keeping::tableDefs();
    Db settings;
    if (settings.open(dir.filePath(defs.at(0).fileName), SQLITE_OPEN_READONLY) != SQLITE_OK) {
        set.problem = QStringLiteral("i dati non si possono leggere");
        return set;
    }
    Statement st;
    int rc = st.prepare(settings.db, QStringLiteral("SELECT * FROM nidora LIMIT 1"));
    QHash<QString, QVariant> values;
    if (rc == SQLITE_OK && sqlite3_step(st.stmt) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(st.stmt); ++i)
            values.insert(QString::fromUtf8(sqlite3_column_name(st.stmt, i)), st.column(i));
    } else {
        set.problem = QStringLiteral("i dati non si possono leggere");
        return set;
    }
    set.name = values.value(QStringLiteral("Nominativo")).toString();
    set.lastPeriod = QDate::fromString(values.value(QStringLiteral("DUM")).toString(), Qt::ISODate);
    if (set.lastPeriod.isValid()) {
        const PregnancyDating::Input input = PregnancyDating::inputFrom(
            [&values](const QString &field) {
                const QVariant v = values.value(field);
                if (v.isNull())
                    return QVariant();
                if (field == PregnancyDating::Fields::eventDate)
                    return QVariant(QDate::fromString(v.toString(), Qt::ISODate));
                return QVariant(v.toInt());
            },
            set.lastPeriod);
        set.dueDate = PregnancyDating::resolve(input, Clock::today()).dueDateInForce();
    }
    auto count = [&dir, &set](const TableDef &def, const QString &where) {
        Db db;
        int code = db.open(dir.filePath(def.fileName), SQLITE_OPEN_READONLY);
        QVariant n;
        if (code == SQLITE_OK)
            n = scalar(db.db, QStringLiteral("SELECT count(*) FROM %1 %2").arg(quoted(def.sqlName), where), {}, &code);
        if (code != SQLITE_OK)
            set.problem = QStringLiteral("la tabella \"%1\" non si può leggere").arg(def.fileName);
        return n.toInt();
    };
    const QString withNote = QStringLiteral("WHERE trim(coalesce(\"Note\", ''))<>''");
    set.notes = count(defs.at(1), withNote) + count(defs.at(2), withNote);
    set.visits = count(defs.at(3), QString());
    return set;
}

} // namespace

namespace Keeping {

QString archiveNameOf(const QString &setFolder)
{
    const ArchivedSet set = summaryOf(setFolder);
    const QString name = set.name.simplified();
    if (!set.dueDate.isValid())
        return name.isEmpty() ? QStringLiteral("Gravidanza") : name;
    return QStringLiteral("%1 %2").arg(set.dueDate.toString(Qt::ISODate), name).trimmed();
}

QList<ArchivedSet> archivedSets(const QString &dataFolder)
{
    const QDir root(archiveFolder(dataFolder));
    QFileInfoList folders = root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(folders.begin(), folders.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.lastModified() > b.lastModified();
    });
    QList<ArchivedSet> sets;
    for (const QFileInfo &folder : std::as_const(folders)) {
        if (QFileInfo::exists(QDir(folder.absoluteFilePath()).filePath(tableDefs().at(0).fileName)))
            sets.append(summaryOf(folder.absoluteFilePath()));
    }
    return sets;
}

} // namespace Keeping
