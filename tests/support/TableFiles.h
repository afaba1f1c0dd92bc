#pragma once

#include "Table.h"

#include <QString>
#include <QVariant>
#include <QVector>

// An examination period as the tests store it.
struct Period
{
    int weekStart;
    int weekEnd;
    QString titolo;
    QString esami;
    QString note = QString();
};

// The stored record of a period, in the field order of "esami.DB".
QVariantList periodRow(const Period &period);

// Writes a table file in the working folder holding exactly these rows,
// through the tables' own code (the rows are the seed of a new file); a file
// already there is replaced.
void writeTable(TableDef def, const QVector<QVariantList> &rows);

// Makes, as a first start makes them, the table files missing beside those
// already in the working folder, as a fixture that writes only some of them
// needs: the program tells of a file missing beside the others. A folder
// with none of them stays empty.
void completeTables();
// Makes the four table files in the working folder as a first start makes
// them (those already there are kept).
void firstStartTables();

// The stored records of a table file, every field, in stored order, read
// through a table of its own with no filter.
QVector<QVariantList> storedRows(const TableDef &def);
