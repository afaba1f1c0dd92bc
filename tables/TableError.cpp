#include "TableError.h"

#include <sqlite3.h>

namespace {

QString engineCause(int rc)
{
    // The engine calls a file that went away under it "read-only".
    if (rc == SQLITE_READONLY_DBMOVED)
        return QStringLiteral("the file was moved or deleted after it was opened");
    switch (rc & 0xff) {
    case SQLITE_NOTADB: return QStringLiteral("the file is not a database");
    case SQLITE_CORRUPT: return QStringLiteral("the file is damaged");
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return QStringLiteral("the file is locked by another program");
    case SQLITE_READONLY: return QStringLiteral("the file is read-only");
    case SQLITE_CANTOPEN: return QStringLiteral("the file cannot be opened");
    case SQLITE_PERM:
    case SQLITE_AUTH: return QStringLiteral("access to the file is denied");
    case SQLITE_IOERR: return QStringLiteral("the file cannot be read or written");
    case SQLITE_FULL: return QStringLiteral("the disk is full");
    case SQLITE_TOOBIG: return QStringLiteral("a text is too long to be stored");
    default: return QString();
    }
}

} // namespace

EDatabaseError tableError(const QString &fileName, const QString &what, const QString &fileProblem, int rc,
                          const QString &engineMessage)
{
    const QString cause = fileProblem.isEmpty() ? engineCause(rc) : fileProblem;
    QString text = QStringLiteral("Table \"%1\": %2").arg(fileName, what);
    if (!cause.isEmpty())
        text += QStringLiteral(": ") + cause;
    if (rc != SQLITE_OK && !engineMessage.isEmpty() && engineMessage != QLatin1String("not an error"))
        text += QStringLiteral(" (%1)").arg(engineMessage);
    return EDatabaseError(text);
}
