#include "RunningWindow.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>
#include <QWindow>

namespace {

const QByteArray kRaise = "raise";
const QByteArray kDone = "ok\n";

} // namespace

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
    : QObject(parent), m_window(window), m_server(new QLocalServer(this))
{
    const QString path = socketPath();
    if (path.isEmpty())
        return;
    // This program holds the folder: a socket left there is from one that
    // ended without removing it.
    QLocalServer::removeServer(path);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path))
        return;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { answer(socket); });
        }
    });
}

RunningWindow::~RunningWindow()
{
    m_server->close();
}

void RunningWindow::answer(QLocalSocket *socket)
{
    if (!socket->canReadLine())
        return;
    const QByteArray line = socket->readLine(256).trimmed();
    if (line == kRaise) {
        comeForward();
        socket->write(kDone);
        socket->flush();
    }
    socket->disconnectFromServer();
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
    const QString path = socketPath();
    if (path.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kRaise + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    return socket.readLine() == kDone;
}
