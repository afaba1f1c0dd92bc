#include "SmallDisk.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Before main(), while the process has one thread: a mount namespace of its
// own, whose mounts go away with the process.
struct PrivateMounts
{
    bool isolated = false;
    PrivateMounts()
    {
        if (geteuid() == 0 && unshare(CLONE_NEWNS) == 0)
            isolated = mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }
} g_privateMounts;

QString systemError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

SmallDisk::SmallDisk(qint64 bytes)
{
    if (!m_dir.isValid()) {
        m_mountFailure = QStringLiteral("no temporary folder");
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    if (mount("nidora-test", QFile::encodeName(path()).constData(), "tmpfs", 0, options.constData()) == 0)
        m_mounted = true;
    else
        m_mountFailure = systemError("mount -t tmpfs");
}

SmallDisk::~SmallDisk()
{
    if (m_readOnlyByPermissions)
        chmod(QFile::encodeName(path()).constData(), 0700);
    if (m_mounted)
        umount2(QFile::encodeName(path()).constData(), MNT_DETACH);
}

QString SmallDisk::where() const
{
    if (!m_mounted)
        return QStringLiteral("a plain temporary folder (no tmpfs: %1)").arg(m_mountFailure);
    return g_privateMounts.isolated ? QStringLiteral("a tmpfs of its own, in the test's own mount namespace")
                                    : QStringLiteral("a tmpfs of its own, in the machine's mount namespace");
}

qint64 SmallDisk::freeBytes() const
{
    struct statvfs fs;
    if (statvfs(QFile::encodeName(path()).constData(), &fs) != 0)
        return -1;
    return qint64(fs.f_bavail) * qint64(fs.f_frsize);
}

bool SmallDisk::fill(qint64 spareBytes)
{
    if (!m_mounted)
        return false;
    const int fd = open(QFile::encodeName(file(fillerName())).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const QByteArray block(4096, 'x');
    qint64 size = 0;
    for (;;) {
        const ssize_t n = ::write(fd, block.constData(), size_t(block.size()));
        if (n <= 0)
            break;
        size += n;
    }
    const bool full = errno == ENOSPC;
    bool ok = full;
    if (ok && spareBytes > 0)
        ok = ftruncate(fd, qMax<qint64>(0, size - spareBytes)) == 0;
    close(fd);
    return ok;
}

bool SmallDisk::makeReadOnly(QString *how)
{
    const QByteArray folder = QFile::encodeName(path());
    if (m_mounted) {
        if (mount(nullptr, folder.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0) {
            *how = QStringLiteral("the folder's file system mounted again read-only");
            return true;
        }
        *how = systemError("mount -o remount,ro");
        return false;
    }
    if (geteuid() == 0) {
        *how = QStringLiteral("running as root, which ignores folder permissions, and no mount: ") + m_mountFailure;
        return false;
    }
    if (chmod(folder.constData(), 0555) != 0) {
        *how = systemError("chmod 0555");
        return false;
    }
    m_readOnlyByPermissions = true;
    *how = QStringLiteral("the folder's write permissions taken away (chmod 0555)");
    return true;
}
