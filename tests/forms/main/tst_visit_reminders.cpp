// The visits of today and tomorrow announced through the desktop's
// notification service: a private session bus (dbus-daemon) with a service
// of the test's own that records what it is sent, and the same bus with no
// such service. The program without any bus is tst_visit_reminders_nobus.
#include "Application.h"
#include "Clock.h"
#include "DateFormat.h"
#include "F_Main.h"
#include "Field.h"
#include "MainWindowHolder.h"
#include "StderrCapture.h"
#include "Table.h"
#include "TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// The desktop's notification service, reduced to what it was asked to show.
class Recorder : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Shown
    {
        QString app, summary, body;
        int timeout;
    };
    QVector<Shown> shown;

public slots:
    uint Notify(const QString &app, uint, const QString &, const QString &summary, const QString &body,
                const QStringList &, const QVariantMap &, int timeout)
    {
        shown.append({app, summary, body, timeout});
        return uint(shown.size());
    }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
};

} // namespace

class TestVisitReminders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void noServiceShowsNothingAndFailsNothing();
    void todayAndTomorrowAnnouncedOnceADay();

private:
    void addVisit(const QDate &day, const QString &what);
    void showWindow();
    // Returns once the bus has handled every message the program sent, and
    // with the recording service, once that service has too.
    static void roundTrip(bool throughService);

    QProcess m_daemon;
    QString m_address;
    std::unique_ptr<TempWorkDir> m_dir;
    MainWindowHolder m_form;
    Recorder m_recorder;
};

void TestVisitReminders::initTestCase()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        QSKIP("dbus-daemon not found: install the dbus-daemon package");
    m_daemon.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                            QStringLiteral("--print-address=1")});
    QVERIFY2(m_daemon.waitForStarted(), qPrintable(m_daemon.errorString()));
    while (!m_daemon.canReadLine())
        QVERIFY2(m_daemon.waitForReadyRead(30000), "dbus-daemon gave no address");
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    // Before the program's first look at the session bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    qInfo("private session bus at %s", qPrintable(m_address));
}

void TestVisitReminders::cleanupTestCase()
{
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(10000))
            m_daemon.kill();
        m_daemon.waitForFinished(10000);
    }
}

void TestVisitReminders::init()
{
    Clock::setToday(QDate(2024, 3, 1)); // a Friday
    m_dir = std::make_unique<TempWorkDir>();
    m_form.create();
    m_recorder.shown.clear();
}

void TestVisitReminders::cleanup()
{
    if (m_form)
        m_form->close();
    m_form.reset();
    m_dir.reset();
    Clock::reset();
}

void TestVisitReminders::addVisit(const QDate &day, const QString &what)
{
    Table *visits = m_form->data().TPrenotazioni;
    visits->append();
    m_form->data().TPrenotazioniData->setValue(day);
    m_form->data().TPrenotazioniAppuntamento->setAsString(what);
    visits->post();
}

void TestVisitReminders::showWindow()
{
    QVERIFY(showActive(m_form.get()));
}

void TestVisitReminders::roundTrip(bool throughService)
{
    // Messages from one connection reach each receiver in order: once this
    // call is answered, the ones sent before it were handled (or refused).
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!throughService) {
        bus.interface()->isServiceRegistered(kService);
        return;
    }
    const QDBusMessage reply = bus.call(QDBusMessage::createMethodCall(kService, kPath, kService,
                                                                       QStringLiteral("GetCapabilities")),
                                        QDBus::BlockWithGui);
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
}

void TestVisitReminders::noServiceShowsNothingAndFailsNothing()
{
    // The visits are stored before the window shows them: tables of the
    // previous window's run, opened again.
    m_form->show();
    addVisit(QDate(2024, 3, 1), QStringLiteral("Ecografia"));
    m_form->close();
    m_form.create();

    StderrCapture errors;
    showWindow();
    QVERIFY(QDBusConnection::sessionBus().isConnected());
    roundTrip(false);
    QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(kService));
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(m_form->isVisible());
    QCOMPARE(errors.text(), QString());
}

void TestVisitReminders::todayAndTomorrowAnnouncedOnceADay()
{
    QDBusConnection service = QDBusConnection::connectToBus(m_address, QStringLiteral("recorder"));
    QVERIFY(service.isConnected());
    QVERIFY(service.registerObject(kPath, &m_recorder, QDBusConnection::ExportAllSlots));
    QVERIFY(service.registerService(kService));

    m_form->show();
    addVisit(QDate(2024, 2, 29), QStringLiteral("Ieri"));
    addVisit(QDate(2024, 3, 1), QStringLiteral("Prelievo & urine"));
    addVisit(QDate(2024, 3, 2), QStringLiteral("Ecografia"));
    addVisit(QDate(2024, 3, 3), QString());
    addVisit(QDate(2024, 3, 10), QStringLiteral("Più avanti"));
    m_form->close();
    m_form.create();
    showWindow();

    QTRY_COMPARE(m_recorder.shown.size(), 2);
    auto day = [](const QDate &d, const char *weekday) {
        return QStringLiteral("%1 %2").arg(QString::fromUtf8(weekday), DateFormat::formatDate(d));
    };
    QCOMPARE(m_recorder.shown.at(0).app, QStringLiteral("Nidora"));
    QCOMPARE(m_recorder.shown.at(0).summary, QStringLiteral("Visita oggi"));
    QCOMPARE(m_recorder.shown.at(0).body,
             day(QDate(2024, 3, 1), "venerdì") + QStringLiteral(": Prelievo &amp; urine"));
    QCOMPARE(m_recorder.shown.at(1).summary, QStringLiteral("Visita domani"));
    QCOMPARE(m_recorder.shown.at(1).body, day(QDate(2024, 3, 2), "sabato") + QStringLiteral(": Ecografia"));
    QCOMPARE(m_recorder.shown.at(1).timeout, -1);

    // Back to the window the same day: nothing new to say.
    QWidget other;
    QVERIFY(showActive(&other));
    showWindow();
    roundTrip(true);
    QCOMPARE(m_recorder.shown.size(), 2);

    // The next day: Saturday's visit is today, Sunday's tomorrow.
    Clock::setToday(QDate(2024, 3, 2));
    QVERIFY(showActive(&other));
    showWindow();
    QTRY_COMPARE(m_recorder.shown.size(), 4);
    QCOMPARE(m_recorder.shown.at(2).summary, QStringLiteral("Visita oggi"));
    QCOMPARE(m_recorder.shown.at(2).body, day(QDate(2024, 3, 2), "sabato") + QStringLiteral(": Ecografia"));
    QCOMPARE(m_recorder.shown.at(3).summary, QStringLiteral("Visita domani"));
    QCOMPARE(m_recorder.shown.at(3).body, day(QDate(2024, 3, 3), "domenica") + QStringLiteral(": visita prenotata"));

    service.unregisterService(kService);
    service.unregisterObject(kPath);
    QDBusConnection::disconnectFromBus(QStringLiteral("recorder"));
}

int main(int argc, char **argv)
{
    Application app(argc, argv);
    TestVisitReminders test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_visit_reminders.moc"
