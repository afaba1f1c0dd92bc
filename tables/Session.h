#pragma once

#include <QString>

// The database session every table belongs to. Tables open only while it is
// active. Access to the table files is coordinated by the system's lock on
// each file (FileLock), which needs no shared control folder.
class Session
{
public:
    explicit Session(const QString &name);

    const QString &sessionName() const { return m_name; }
    bool active() const { return m_active; }
    // Starting the session checks that the engine is usable and that the
    // working folder, where the tables live, can be reached. Throws EDatabaseError.
    void setActive(bool active);

    // Whether the tables of this session keep every other program off their
    // files while they are open (FileLock): the program's own session does.
    bool locksTableFiles() const { return m_locksTableFiles; }
    void setLocksTableFiles(bool on) { m_locksTableFiles = on; }

private:
    QString m_name;
    bool m_locksTableFiles = false;
    bool m_active = false;
};
