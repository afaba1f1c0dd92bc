#include "FolderSnapshot.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <sys/stat.h>

QMap<QString, QByteArray> folderSnapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QByteArray bytes("<dir>");
        if (!it.fileInfo().isDir()) {
            // A pipe or a device is never read: it could block or never end.
            struct stat st;
            const bool regular = ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
            QFile file(path);
            bytes = !regular ? QByteArray("<special>")
                             : file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }
        files.insert(QDir(folder).relativeFilePath(path), bytes);
    }
    return files;
}
