#include "Workspace.h"

#include "F_Main.h"
#include "NidoraData.h"
#include "NidoraProgram.h"
#include "Table.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sqlite3.h>

namespace {

std::unique_ptr<QTemporaryDir> g_root;
std::unique_ptr<NidoraProgram> g_windows;

QString workFolder()
{
    return g_root->filePath(QStringLiteral("work"));
}

QString originalsFolder()
{
    return g_root->filePath(QStringLiteral("originals"));
}

[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "benchmark set-up failed: %s\n", qPrintable(what));
    std::exit(1);
}

void replaceFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to))
        fail(QStringLiteral("cannot copy %1 to %2").arg(from, to));
}

} // namespace

namespace Workspace {

void open()
{
    g_root = std::make_unique<QTemporaryDir>();
    if (!g_root->isValid() || !QDir(g_root->path()).mkpath(QStringLiteral("work"))
        || !QDir(g_root->path()).mkpath(QStringLiteral("originals")))
        fail(QStringLiteral("no temporary folder"));
    QDir::setCurrent(workFolder());
    g_windows = std::make_unique<NidoraProgram>();
    FNidora->show();
    for (Table *table : FNidora->data().tables()) {
        if (!table->active())
            fail(QStringLiteral("the table %1 did not open").arg(table->tableName()));
        replaceFile(file(table->tableName()), originalsFolder() + QLatin1Char('/') + table->tableName());
    }
}

void close()
{
    if (FNidora)
        FNidora->close();
    g_windows.reset();
    QDir::setCurrent(QDir::tempPath());
    g_root.reset();
}

TFNidora *mainWindow()
{
    return FNidora;
}

QString folder()
{
    return workFolder();
}

QString file(const QString &name)
{
    return workFolder() + QLatin1Char('/') + name;
}

QString makeSample(const QString &tableFile, const QString &name, const std::function<void(sqlite3 *)> &fill)
{
    const QString path = g_root->filePath(name);
    if (QFile::exists(path))
        return path;
    replaceFile(originalsFolder() + QLatin1Char('/') + tableFile, path);
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        fail(QStringLiteral("cannot open %1").arg(path));
    exec(db, "BEGIN");
    fill(db);
    exec(db, "COMMIT");
    sqlite3_close(db);
    return path;
}

void useFile(Table *table, const QString &sample)
{
    table->close();
    replaceFile(sample, file(table->tableName()));
    table->open();
}

void restoreFile(Table *table)
{
    useFile(table, originalsFolder() + QLatin1Char('/') + table->tableName());
}

void exec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK)
        fail(QStringLiteral("%1: %2").arg(QString::fromUtf8(sql), QString::fromUtf8(error)));
}

} // namespace Workspace
