#include "Session.h"

#include "DatabaseError.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

Session::Session(const QString &name)
    : m_name(name)
{
}

void Session::setActive(bool active)
{
    if (active == m_active)
        return;
    if (active) {
        // A table is a few pages: each connection takes pages from the heap as
        // it reads them, rather than setting a block aside when it opens. Has
        // no effect once the engine has started.
        sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
        if (sqlite3_initialize() != SQLITE_OK)
            throw EDatabaseError(QStringLiteral("Cannot start session \"%1\": the database engine "
                                                "could not be initialised").arg(m_name));
        const QString cwd = QDir::currentPath();
        if (cwd.isEmpty() || !QFileInfo(cwd).isDir())
            throw EDatabaseError(QStringLiteral("Cannot start session \"%1\": the working folder "
                                                "cannot be reached").arg(m_name));
    }
    m_active = active;
}
