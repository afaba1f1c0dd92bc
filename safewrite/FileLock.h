#pragma once

#include <QString>

// Keeps a second program off a table file while this one has it open, however
// either of them reached the file: through a link, from another folder, over
// a bind mount. The lock is the system's own, on the file itself (its device
// and inode), and ends with the process however that ends. Inside one process
// every FileLock on the same file shares one lock, so the process also knows
// which files it holds (heldHere), by whatever name they are asked about.
class FileLock
{
public:
    enum Result {
        Taken,         // the file is this process's, locked or registered
        HeldElsewhere, // another program holds the file
        Unavailable,   // the file cannot be opened or locked here
    };

    // Registers the file at path as held by this process; with exclusive,
    // also takes the system's lock on it at once, without waiting, unless
    // another program holds it.
    FileLock(const QString &path, bool exclusive);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    Result result() const { return m_result; }

    // Whether the file at path (the file itself, whatever name or link leads
    // to it) is one this process holds through a FileLock.
    static bool heldHere(const QString &path);

private:
    Result m_result = Unavailable;
    bool m_registered = false;
    unsigned long long m_device = 0;
    unsigned long long m_inode = 0;
};
