/*
 * Finds the printing module and hands it out, loading its library at run time unless one was
 * linked in. module answers the linked module first, then the one already loaded, and only then
 * searches moduleFolders through loadFrom. The two pointers are kept apart, so link(nullptr) falls
 * back to a module loaded earlier.
 */
#include "Printing.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QtDebug>

namespace {

PrintingModule *&linkedModule()
{
    static PrintingModule *linked = nullptr;
    return linked;
}

PrintingModule *&loadedModule()
{
    static PrintingModule *loaded = nullptr;
    return loaded;
}

QString unavailable(const QString &reason, const QString &path)
{
    return QStringLiteral("La stampa non è disponibile: %1 \"%2\".").arg(reason, QDir::toNativeSeparators(path));
}

} // namespace

namespace Printing {

QString moduleFileName()
{
    return QStringLiteral(NIDORA_PRINTING_FILE);
}

QStringList moduleFolders()
{
    const QString program = QCoreApplication::applicationDirPath();
    QStringList folders{program};
    // Cleaned of any ".." parts so that the comparison below can tell when both folders are the
    // same.
    const QString installed = QDir::cleanPath(program + QStringLiteral("/" NIDORA_PRINTING_FROM_BIN));
    if (installed != program)
        folders << installed;
    return folders;
}

PrintingModule *loadFrom(const QStringList &folders, QString *failure)
{
    QString path;
    for (const QString &folder : folders) {
        path = QDir(folder).filePath(moduleFileName());
        if (QFileInfo(path).isFile())
            break;
        // Cleared after each miss, so a path left after the loop means the file was found.
        path.clear();
    }
    if (path.isEmpty()) {
        if (failure) {
            // The message names the last folder searched, or just the file name when the list is
            // empty.
            const QString expected = folders.isEmpty() ? moduleFileName() : QDir(folders.last()).filePath(moduleFileName());
            *failure = unavailable(QStringLiteral("manca il file"), expected);
        }
        return nullptr;
    }
    // Once loaded, the module stays until the program ends.
    QLibrary library(path);
    auto entry = reinterpret_cast<PrintingEntry>(library.resolve(NIDORA_PRINTING_ENTRY));
    // Null when the library did not load, lacks the entry function, or the function itself
    // answered null.
    PrintingModule *loaded = entry ? entry() : nullptr;
    if (!loaded) {
        qWarning("Printing module %s: %s", qUtf8Printable(path), qUtf8Printable(library.errorString()));
        if (failure)
            *failure = unavailable(QStringLiteral("impossibile caricare il file"), path);
    }
    return loaded;
}

PrintingModule *module(QString *failure)
{
    if (linkedModule())
        return linkedModule();
    // A failure is not remembered: the next call searches again.
    if (!loadedModule())
        loadedModule() = loadFrom(moduleFolders(), failure);
    return loadedModule();
}

void link(PrintingModule *linked)
{
    linkedModule() = linked;
}

} // namespace Printing
