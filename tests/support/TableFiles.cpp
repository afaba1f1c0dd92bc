#include "TableFiles.h"

#include "NidoraTables.h"
#include "Session.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

QVariantList periodRow(const Period &period)
{
    return {period.weekStart, period.weekEnd, period.esami, period.note.isEmpty() ? QVariant() : period.note,
            period.titolo};
}

void writeTable(TableDef def, const QVector<QVariantList> &rows)
{
    QFile::remove(def.fileName);
    def.seedRows = [rows] { return rows; };
    Session session(QStringLiteral("Fixture"));
    session.setActive(true);
    Table table(&session, def);
    table.open();
    table.close();
}

namespace {

void makeMissingTables(bool evenAll)
{
    const QList<TableDef> defs{NidoraTables::settings(), NidoraTables::examinations(), NidoraTables::progress(),
                               NidoraTables::appointments()};
    QList<TableDef> missing;
    for (const TableDef &def : defs) {
        const QFileInfo file(def.fileName);
        if (!file.exists() && !file.isSymLink())
            missing << def;
    }
    if (missing.isEmpty() || (missing.size() == defs.size() && !evenAll))
        return;
    Session session(QStringLiteral("Fixture"));
    session.setActive(true);
    for (const TableDef &def : missing) {
        Table table(&session, def);
        table.open();
        table.close();
    }
}

} // namespace

void completeTables()
{
    makeMissingTables(false);
}

void firstStartTables()
{
    makeMissingTables(true);
}

QVector<QVariantList> storedRows(const TableDef &def)
{
    Session session(QStringLiteral("Check"));
    session.setActive(true);
    Table table(&session, def);
    table.setFiltered(false);
    table.open();
    QVector<QVariantList> rows;
    for (int r = 0; r < table.recordCount(); ++r) {
        QVariantList row;
        for (int f = 0; f < table.fieldCount(); ++f)
            row << table.valueAt(r, f);
        rows << row;
    }
    return rows;
}
