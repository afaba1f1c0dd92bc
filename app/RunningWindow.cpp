#include "RunningWindow.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QWidget>

#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// A plain local stream socket watched by the event loop: the program links
// no network library, which the loader would otherwise bring in, with the
// libraries that one needs, at every start.

namespace {

const QByteArray kRaise = "raise";
const QByteArray kDone = "ok\n";
// A longer line, its newline included, is not one of ours: it is dropped.
constexpr int kLineMax = 256;

// The address of the socket file; none when the path does not fit in it.
std::optional<sockaddr_un> addressOf(const QByteArray &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || path.size() >= int(sizeof address.sun_path))
        return std::nullopt;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return address;
}

int localSocket()
{
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

// Waits up to timeoutMs (negative: for good) for the socket to be ready;
// a signal on the way does not shorten the wait.
bool waitFor(int fd, short events, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);   // negative: never expires
    for (;;) {
        pollfd watched{fd, events, 0};
        const qint64 left = deadline.remainingTime();
        const int ready = ::poll(&watched, 1, left < 0 ? -1 : int(qMin<qint64>(left, INT_MAX)));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

bool connectTo(int fd, const sockaddr_un &address, int timeoutMs)
{
    const auto *where = reinterpret_cast<const sockaddr *>(&address);
    const QDeadlineTimer deadline(timeoutMs);   // negative: never expires
    for (;;) {
        if (::connect(fd, where, sizeof address) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno == EINPROGRESS) {
            int error = 0;
            socklen_t size = sizeof error;
            return waitFor(fd, POLLOUT, timeoutMs) && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0
                    && error == 0;
        }
        // The one listening has a full queue of starts to answer: try again
        // in a moment, as long as the wait lasts.
        if (errno != EAGAIN || deadline.hasExpired())
            return false;
        ::poll(nullptr, 0, 10);
    }
}

bool sendAll(int fd, const QByteArray &data, int timeoutMs)
{
    qsizetype sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.constData() + sent, size_t(data.size() - sent), MSG_NOSIGNAL);
        if (n > 0)
            sent += n;
        else if (n < 0 && errno == EAGAIN) {
            if (!waitFor(fd, POLLOUT, timeoutMs))
                return false;
        } else if (n < 0 && errno != EINTR)
            return false;
    }
    return true;
}

// The first line the peer sends, with its newline; "" when it ends first or
// says nothing for longer than timeoutMs.
QByteArray receiveLine(int fd, int timeoutMs)
{
    QByteArray received;
    while (!received.contains('\n') && received.size() < kLineMax) {
        char chunk[kLineMax];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n > 0)
            received.append(chunk, n);
        else if (n == 0)
            return QByteArray();
        else if (errno == EAGAIN) {
            if (!waitFor(fd, POLLIN, timeoutMs))
                return QByteArray();
        } else if (errno != EINTR)
            return QByteArray();
    }
    return received.left(received.indexOf('\n') + 1);
}

} // namespace

// One later start being answered: what it has said so far.
struct RunningWindow::Client
{
    int fd = -1;
    QSocketNotifier *notifier = nullptr;
    QByteArray received;
};

QString RunningWindow::socketPath()
{
    // Only a runtime folder the session made for this user: never a shared
    // folder where another user could stand in for Nidora.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QFileInfo folder(runtime);
    if (runtime.isEmpty() || !folder.isAbsolute() || !folder.isDir() || !folder.isWritable())
        return QString();
    const QByteArray where = QDir::current().canonicalPath().toUtf8();
    const QByteArray hash = QCryptographicHash::hash(where, QCryptographicHash::Sha256).toHex().left(24);
    return QDir(runtime).filePath(QStringLiteral("nidora-%1").arg(QString::fromLatin1(hash)));
}

RunningWindow::RunningWindow(QWidget *window, QObject *parent)
    : QObject(parent), m_window(window)
{
    const QByteArray path = QFile::encodeName(socketPath());
    const std::optional<sockaddr_un> address = addressOf(path);
    if (!address)
        return;
    const int fd = localSocket();
    if (fd < 0)
        return;
    // This program holds the folder: a socket left there is from one that
    // ended without removing it.
    ::unlink(path.constData());
    // Owner-only from the start (the file takes the socket's mode), and
    // again once made, whatever the system does with the first.
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&*address), sizeof *address) != 0) {
        ::close(fd);
        return;
    }
    if (::chmod(path.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        ::close(fd);
        ::unlink(path.constData());
        return;
    }
    m_listener = fd;
    m_path = path;
    m_listening = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_listening, &QSocketNotifier::activated, this, &RunningWindow::acceptClients);
}

RunningWindow::~RunningWindow()
{
    while (!m_clients.empty())
        drop(&m_clients.front());
    if (m_listener < 0)
        return;
    delete m_listening;
    ::close(m_listener);
    ::unlink(m_path.constData());
}

void RunningWindow::acceptClients()
{
    for (;;) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        Client &client = m_clients.emplace_back();
        client.fd = fd;
        client.notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(client.notifier, &QSocketNotifier::activated, this, [this, c = &client] { readFrom(c); });
    }
}

// Reads what has arrived, never waiting for more: a start that connects
// and says nothing keeps no one waiting.
void RunningWindow::readFrom(Client *client)
{
    for (;;) {
        // Never more than a line may hold: the rest stays unread.
        char chunk[kLineMax];
        const ssize_t n = ::recv(client->fd, chunk, size_t(kLineMax - client->received.size()), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            return;
        if (n <= 0) {
            drop(client);   // gone before the end of its line
            return;
        }
        client->received.append(chunk, n);
        const qsizetype end = client->received.indexOf('\n');
        if (end < 0 && client->received.size() < kLineMax)
            continue;
        if (end >= 0 && client->received.left(end).trimmed() == kRaise) {
            comeForward();
            ::send(client->fd, kDone.constData(), size_t(kDone.size()), MSG_NOSIGNAL);
        }
        drop(client);
        return;
    }
}

void RunningWindow::drop(Client *client)
{
    // The notifier may be the one calling: it goes once it has returned.
    client->notifier->setEnabled(false);
    client->notifier->disconnect(this);
    client->notifier->deleteLater();
    ::close(client->fd);
    m_clients.remove_if([client](const Client &each) { return &each == client; });
}

void RunningWindow::comeForward()
{
    if (!m_window)
        return;
    m_window->setWindowState((m_window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    // A box or a window open over it is what she works in: it comes first.
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != m_window) {
        modal->raise();
        modal->activateWindow();
    }
}

bool RunningWindow::bringForward(int timeoutMs)
{
    const std::optional<sockaddr_un> address = addressOf(QFile::encodeName(socketPath()));
    if (!address)
        return false;
    const int fd = localSocket();
    if (fd < 0)
        return false;
    const bool done = connectTo(fd, *address, timeoutMs) && sendAll(fd, kRaise + '\n', timeoutMs)
            && receiveLine(fd, timeoutMs) == kDone;
    ::close(fd);
    return done;
}
