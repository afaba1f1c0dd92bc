#pragma once

#include <QString>
#include <functional>

class TFNidora;
class Table;
struct sqlite3;

// The program's windows, created once for the whole benchmark process in a
// fresh working folder and shown as at start-up, so that every figure is
// taken on the tables, controls and report the user works with.
namespace Workspace {

void open();
void close();

TFNidora *mainWindow();
QString folder();
QString file(const QString &name); // in folder()

// A copy of a table's file as the program first left it, changed by fill
// (inside one transaction) and kept under name beside the working folder.
QString makeSample(const QString &tableFile, const QString &name, const std::function<void(sqlite3 *)> &fill);

// The appointments table with `count` visits, kept beside the working folder.
QString appointmentsSample(int count);

// Puts another file in place of a table's own (the table is closed and
// reopened), and brings the original back.
void useFile(Table *table, const QString &sample);
void restoreFile(Table *table);

// Runs one SQL statement on a connection; aborts the benchmark run on error.
void exec(sqlite3 *db, const char *sql);

} // namespace Workspace
