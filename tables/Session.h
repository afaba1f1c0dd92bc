#pragma once

#include <QString>

// The database session every table belongs to. Tables open only while it is
// active; its network control directory is where access to the table files is
// coordinated (the program's own folder).
class Session
{
public:
    explicit Session(const QString &name);

    const QString &sessionName() const { return m_name; }
    bool active() const { return m_active; }
    // Starting the session checks that the engine is usable and that the
    // working folder, where the tables live, can be reached. Throws EDatabaseError.
    void setActive(bool active);

    const QString &netFileDir() const { return m_netFileDir; }
    // Throws EDatabaseError when the folder does not exist.
    void setNetFileDir(const QString &dir);

    // Whether the tables of this session keep every other program off their
    // files while they are open (FileLock): the program's own session does.
    bool locksTableFiles() const { return m_locksTableFiles; }
    void setLocksTableFiles(bool on) { m_locksTableFiles = on; }

private:
    QString m_name;
    bool m_locksTableFiles = false;
    QString m_netFileDir;
    bool m_active = false;
};
