#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <list>

class QSocketNotifier;
class QWidget;

// One Nidora per folder: the one that holds the folder listens on a local
// socket in the user's runtime folder (XDG_RUNTIME_DIR, the user's alone),
// named after the folder, and a later start there asks it to bring its
// window forward before saying that Nidora is already open. Without a
// runtime folder nothing listens, and a later start only says so.
class RunningWindow : public QObject
{
    Q_OBJECT

public:
    // Listens for later starts in the working folder, for as long as it lives.
    explicit RunningWindow(QWidget *window, QObject *parent = nullptr);
    ~RunningWindow() override;

    // From a later start: asks the Nidora that holds the working folder to
    // come forward. True when it answered that it did.
    static bool bringForward(int timeoutMs = 3000);

    // The socket of the working folder, "" when there is no runtime folder.
    static QString socketPath();

private:
    struct Client;

    void acceptClients();
    void readFrom(Client *client);
    void drop(Client *client);
    void comeForward();

    QPointer<QWidget> m_window;
    QByteArray m_path;   // the socket file, while this listens on it
    int m_listener = -1;
    QSocketNotifier *m_listening = nullptr;
    std::list<Client> m_clients;
};
