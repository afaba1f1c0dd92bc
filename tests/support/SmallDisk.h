#pragma once

#include <QString>
#include <QTemporaryDir>

// A folder on a small file system of its own (tmpfs), so that a test can
// fill it up or make it read-only without touching the machine's disks.
// Mounting needs root; where the machine does not allow it, the folder is a
// plain temporary one and mountFailure() says why. A test program that uses
// it runs in a mount namespace of its own where it can, so that a test that
// dies leaves no mount behind.
class SmallDisk
{
public:
    explicit SmallDisk(qint64 bytes = 1024 * 1024);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    QString mountFailure() const { return m_mountFailure; }
    // Where the folder is, for the test's log: which road the test took.
    QString where() const;
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }

    // Takes the free space with a file of its own, leaving about spareBytes
    // (whole pages) free. Needs the mount.
    bool fill(qint64 spareBytes = 0);
    static QString fillerName() { return QStringLiteral("riempitivo"); }
    qint64 freeBytes() const;

    // Makes the folder read-only for everyone, root included: the file system
    // is mounted again read-only, or without the mount and as another user
    // than root, the folder loses its write permissions. how says which.
    // False (with how saying why) when neither can be done.
    bool makeReadOnly(QString *how);

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    bool m_readOnlyByPermissions = false;
    QString m_mountFailure;
};
