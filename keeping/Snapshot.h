#pragma once

#include "Keeping.h"

#include <QByteArray>
#include <QVector>

struct TableDef;

// Inside the keeping library: the four tables, and the backup made in memory.
namespace Keeping {

// The four tables in the order they open.
QVector<TableDef> tableDefs();

// The backup of the four tables of dataFolder, as the bytes of its SQLite
// file. Returns "" or why it could not be made.
QString snapshot(const QString &dataFolder, QByteArray *bytes, const Progress &progress);

// The application id that marks a backup.
constexpr int kBackupApplicationId = 0x4E69436F; // "NiCo"

} // namespace Keeping
