#include "FileLock.h"

#include <QFile>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Key = QPair<unsigned long long, unsigned long long>; // device, inode

struct Held
{
    int fd = -1;
    int users = 0;
    bool locked = false;
};

QMutex &registryMutex()
{
    static QMutex mutex;
    return mutex;
}

QMap<Key, Held> &registry()
{
    static QMap<Key, Held> files;
    return files;
}

} // namespace

FileLock::FileLock(const QString &path, bool exclusive)
{
    // Opened to read only and without waiting: a lock needs no more, and a
    // name that leads to a pipe must not stop the program.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    const Key key(st.st_dev, st.st_ino);
    QMutexLocker locker(&registryMutex());
    Held &held = registry()[key];
    if (held.fd < 0) {
        held.fd = fd;
    } else {
        ::close(fd);
    }
    if (exclusive && !held.locked) {
        if (::flock(held.fd, LOCK_EX | LOCK_NB) == 0) {
            held.locked = true;
        } else if (errno == EWOULDBLOCK) {
            if (held.users == 0) {
                ::close(held.fd);
                registry().remove(key);
            }
            m_result = HeldElsewhere;
            return;
        }
        // Any other failure: a file system without such locks (some network
        // shares); the folder lock is all there is there.
    }
    ++held.users;
    m_registered = true;
    m_device = key.first;
    m_inode = key.second;
    m_result = Taken;
}

FileLock::~FileLock()
{
    if (!m_registered)
        return;
    QMutexLocker locker(&registryMutex());
    const Key key(m_device, m_inode);
    auto it = registry().find(key);
    if (it == registry().end())
        return;
    if (--it->users == 0) {
        ::close(it->fd);
        registry().erase(it);
    }
}

bool FileLock::heldHere(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    QMutexLocker locker(&registryMutex());
    return registry().contains(Key(st.st_dev, st.st_ino));
}
