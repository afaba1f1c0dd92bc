#pragma once

#include <QString>

// Keeps a second program out of the folder that holds the tables. The lock is
// the system's own, on the folder itself: no file is made for it, and it ends
// with the process however that ends, so a crash leaves nothing to clear.
class FolderLock
{
public:
    enum Result {
        Taken,         // this program is the only one in the folder
        HeldElsewhere, // another program holds the folder
        Unavailable,   // the folder cannot be locked here (e.g. a network share)
    };

    // Tries to take the lock on the folder at once, without waiting.
    explicit FolderLock(const QString &folder);
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    Result result() const { return m_result; }

private:
    int m_fd = -1;
    Result m_result = Unavailable;
};
