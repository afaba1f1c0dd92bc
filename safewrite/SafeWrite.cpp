#include "SafeWrite.h"

#include "FileLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

QString sentence(const QString &fileName, const QString &cause, bool oldFileThere)
{
    QString text = QStringLiteral("Impossibile scrivere il file \"%1\": %2.")
                       .arg(QDir::toNativeSeparators(fileName), cause);
    if (oldFileThere)
        text += QStringLiteral(" Il file esistente non è stato modificato.");
    return text;
}

// The cause of a failed call: from the system's error number when the call
// left one, else Qt's own text for the file's error.
QString causeOf(int errorNumber, const QFileDevice &file)
{
    if (errorNumber != 0)
        return SafeWrite::causeText(errorNumber);
    const QString qtText = file.errorString();
    return qtText.isEmpty() ? QStringLiteral("errore sconosciuto") : qtText;
}

} // namespace

namespace SafeWrite {

QString causeText(int errorNumber)
{
    switch (errorNumber) {
    case ENOSPC:
        return QStringLiteral("spazio su disco esaurito");
#ifdef EDQUOT
    case EDQUOT:
        return QStringLiteral("spazio su disco concesso all'utente esaurito");
#endif
    case EROFS:
        return QStringLiteral("il disco è in sola lettura");
    case EACCES:
    case EPERM:
        return QStringLiteral("permesso negato");
    case EISDIR:
        return QStringLiteral("al suo posto c'è una cartella");
    case ENOENT:
        return QStringLiteral("la cartella non esiste");
    case ENOTDIR:
        return QStringLiteral("una parte del percorso non è una cartella");
    case ENAMETOOLONG:
        return QStringLiteral("il nome è troppo lungo");
    case EFBIG:
        return QStringLiteral("il file è troppo grande");
    case EIO:
        return QStringLiteral("errore di scrittura sul disco");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("troppi file aperti");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("il file è in uso");
    default:
        return QString::fromLocal8Bit(std::strerror(errorNumber));
    }
}

QString write(const QString &fileName, const QByteArray &content)
{
    // What can be told before anything is written is told as such.
    const QFileInfo target(fileName);
    if (target.isDir())
        return sentence(fileName, causeText(EISDIR), false);
    const QFileInfo folder(target.absolutePath());
    if (!folder.exists())
        return sentence(fileName, causeText(ENOENT), false);
    if (!folder.isDir())
        return sentence(fileName, causeText(ENOTDIR), false);
    const bool existed = target.exists(); // a dangling link counts as no file
    if (existed && FileLock::heldHere(fileName))
        return sentence(fileName,
                        QStringLiteral("è uno dei file dei dati che Nidora sta usando, e scriverci sopra "
                                       "li cancellerebbe. Scegli un altro nome o un'altra cartella"),
                        true);
    if (existed && !target.isWritable()) {
#ifdef Q_OS_UNIX
        errno = 0;
        if (::access(QFile::encodeName(fileName).constData(), W_OK) != 0 && errno == EROFS)
            return sentence(fileName, causeText(EROFS), true);
#endif
        return sentence(fileName, QStringLiteral("il file esistente è in sola lettura"), true);
    }

    QSaveFile file(fileName);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        const int error = errno;
        const QString cause = error == EACCES || error == EPERM
                                  ? QStringLiteral("la cartella non permette di scrivere (permesso negato)")
                                  : causeOf(error, file);
        return sentence(fileName, cause, existed);
    }

#ifdef Q_OS_UNIX
    // Her name, dates and notes: a new file is for her eyes only. (The
    // temporary file takes the mode of a file it replaces.)
    if (!existed && ::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0) {
        const int error = errno;
        file.cancelWriting();
        return sentence(fileName, causeOf(error, file), false);
    }
#endif

    // From here on a failure drops the temporary file (cancelWriting, then
    // the QSaveFile's end removes it) and the target is left alone. The
    // final flush is checked here: commit() would rename the file even when
    // that flush failed.
    const auto fail = [&](int error) {
        const QString cause = causeOf(error, file);
        file.cancelWriting();
        return sentence(fileName, cause, existed);
    };
    qint64 done = 0;
    while (done < content.size()) {
        errno = 0;
        const qint64 written = file.write(content.constData() + done, content.size() - done);
        if (written <= 0)
            return fail(errno);
        done += written;
    }
    errno = 0;
    if (!file.flush() || file.error() != QFileDevice::NoError)
        return fail(errno);
#ifdef Q_OS_UNIX
    // Some file systems report a full disk only when the data reaches it.
    errno = 0;
    if (::fsync(file.handle()) != 0 && errno != EINVAL)
        return fail(errno);
#endif
    errno = 0;
    if (!file.commit())
        return sentence(fileName, causeOf(errno, file), existed);
    return QString();
}

bool makePrivateFolder(const QString &path)
{
    const QString absolute = QDir::cleanPath(QDir(path).absolutePath());
    if (QFileInfo(absolute).isDir())
        return true;
    const QString parent = QFileInfo(absolute).path();
    if (parent != absolute && !makePrivateFolder(parent))
        return false;
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(absolute);
    if (::mkdir(name.constData(), S_IRWXU) != 0)
        return errno == EEXIST && QFileInfo(absolute).isDir();
    // The umask may have taken the owner's bits too.
    ::chmod(name.constData(), S_IRWXU);
    return true;
#else
    return QDir().mkdir(absolute);
#endif
}

} // namespace SafeWrite
