// The entry logic over a platform that records what it is asked to do.

#include "ComApartment.h"
#include "Enlister.h"

#include <QStringList>
#include <QTest>

#include <stdexcept>
#include <thread>

using namespace enlister;

namespace {

enum class Raise { Nothing, StdException, Unknown, PlatformError };

class RecordingPlatform : public Platform
{
public:
    QStringList calls;
    bool loadFails = false;
    bool entryMissing = false;
    Status status = StatusOk;
    Raise raise = Raise::Nothing;

    void initializeCom() override { calls << "initializeCom"; }
    void uninitializeCom() override { calls << "uninitializeCom"; }

    Library loadLibrary(const std::string &name) override
    {
        calls << "load " + QString::fromStdString(name);
        return loadFails ? nullptr : &m_library;
    }

    Entry findExport(Library library, const char *name) override
    {
        calls << QStringLiteral("find %1").arg(QLatin1String(name));
        return library == &m_library && !entryMissing ? &m_entry : nullptr;
    }

    Status callRegisterServer(Entry entry) override
    {
        calls << (entry == &m_entry ? "call" : "call of a wrong entry");
        switch (raise) {
        case Raise::Nothing:
            break;
        case Raise::StdException:
            throw std::runtime_error("the class table is locked");
        case Raise::Unknown:
            throw 42;
        case Raise::PlatformError:
            throw RaisedError(0x1234ABCD, "Exception C0000005");
        }
        return status;
    }

    void unloadLibrary(Library library) override
    {
        calls << (library == &m_library ? "unload" : "unload of a wrong library");
    }

    void reportError(const std::string &text) override
    {
        calls << "report " + QString::fromStdString(text);
    }

private:
    int m_library = 0;
    int m_entry = 0;
};

const QStringList registration{"initializeCom", "load dir with blanks/server.so", "find DllRegisterServer",
                               "call", "unload", "uninitializeCom"};

} // namespace

Q_DECLARE_METATYPE(Raise)
Q_DECLARE_METATYPE(ExitCode)

class TestEnlister : public QObject
{
    Q_OBJECT

private slots:
    void run_data();
    void run();
    void comApartment();
};

void TestEnlister::run_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("loadFails");
    QTest::addColumn<bool>("entryMissing");
    QTest::addColumn<Status>("status");
    QTest::addColumn<Raise>("raise");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<ExitCode>("exitCode");

    const QStringList one{"dir with blanks/server.so"};
    const QStringList two{"dir with blanks/server.so", "other.so"};

    QTest::newRow("no argument") << QStringList() << false << false << StatusOk << Raise::Nothing
                                 << QStringList() << ExitCode::WrongArgumentCount;
    QTest::newRow("two arguments, the first a good server")
        << two << false << false << StatusOk << Raise::Nothing << QStringList() << ExitCode::WrongArgumentCount;
    QTest::newRow("registers") << one << false << false << StatusOk << Raise::Nothing << registration
                               << ExitCode::Registered;
    QTest::newRow("S_FALSE is a success")
        << one << false << false << StatusFalse << Raise::Nothing << registration << ExitCode::Registered;
    QTest::newRow("cannot load") << one << true << false << StatusOk << Raise::Nothing
                                 << QStringList{"initializeCom", "load dir with blanks/server.so", "uninitializeCom"}
                                 << ExitCode::CannotLoad;
    QTest::newRow("no entry point")
        << one << false << true << StatusOk << Raise::Nothing
        << QStringList{"initializeCom", "load dir with blanks/server.so", "find DllRegisterServer", "unload",
                       "uninitializeCom"}
        << ExitCode::NoEntryPoint;
    QTest::newRow("registration fails") << one << false << false << static_cast<Status>(0x80040201u)
                                        << Raise::Nothing << registration << ExitCode::RegistrationFailed;
    QTest::newRow("throws a standard exception")
        << one << false << false << StatusOk << Raise::StdException
        << (registration + QStringList{"report Runtime error 217 at 00000000\nthe class table is locked"})
        << ExitCode::RegistrationRaised;
    QTest::newRow("throws something else")
        << one << false << false << StatusOk << Raise::Unknown
        << (registration + QStringList{"report Runtime error 217 at 00000000"}) << ExitCode::RegistrationRaised;
    QTest::newRow("raises a system exception")
        << one << false << false << StatusOk << Raise::PlatformError
        << (registration + QStringList{"report Runtime error 217 at 1234ABCD\nException C0000005"})
        << ExitCode::RegistrationRaised;
}

void TestEnlister::run()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, loadFails);
    QFETCH(bool, entryMissing);
    QFETCH(Status, status);
    QFETCH(Raise, raise);
    QFETCH(QStringList, calls);
    QFETCH(ExitCode, exitCode);

    RecordingPlatform platform;
    platform.loadFails = loadFails;
    platform.entryMissing = entryMissing;
    platform.status = status;
    platform.raise = raise;

    std::vector<std::string> args;
    for (const QString &argument : arguments)
        args.push_back(argument.toStdString());

    QCOMPARE(enlister::run(platform, args), exitCode);
    QCOMPARE(platform.calls, calls);
}

void TestEnlister::comApartment()
{
    QVERIFY(!ComApartment::isInitialized());
    QCOMPARE(ComApartment::initialize(ComModel::Apartment), StatusOk);
    QCOMPARE(ComApartment::initialize(ComModel::Apartment), StatusFalse);
    QCOMPARE(ComApartment::initialize(ComModel::Multithreaded), StatusChangedMode);

    // Each thread keeps its own state.
    Status elsewhere = StatusFalse;
    std::thread([&elsewhere] {
        elsewhere = ComApartment::initialize(ComModel::Multithreaded);
        ComApartment::uninitialize();
    }).join();
    QCOMPARE(elsewhere, StatusOk);

    // Two successful initialisations, two balancing calls; the refused one
    // needs none.
    ComApartment::uninitialize();
    QVERIFY(ComApartment::isInitialized());
    ComApartment::uninitialize();
    QVERIFY(!ComApartment::isInitialized());

    ComApartment::uninitialize();
    QVERIFY(!ComApartment::isInitialized());
    QCOMPARE(ComApartment::initialize(ComModel::Multithreaded), StatusOk);
    ComApartment::uninitialize();
}

QTEST_APPLESS_MAIN(TestEnlister)
#include "tst_enlister.moc"
