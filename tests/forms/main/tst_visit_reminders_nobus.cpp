// A visit today where no session bus answers at all: the window shows as
// always, nothing is announced and no error reaches her.
#include "Application.h"
#include "Clock.h"
#include "F_Main.h"
#include "Field.h"
#include "MainWindowHolder.h"
#include "StderrCapture.h"
#include "Table.h"
#include "TestSupport.h"

#include <QDBusConnection>
#include <QTest>

class TestVisitRemindersNoBus : public QObject
{
    Q_OBJECT

private slots:
    void noBusShowsNothingAndFailsNothing();
};

void TestVisitRemindersNoBus::noBusShowsNothingAndFailsNothing()
{
    // The address of a bus that is not there (set by the test's registration).
    QVERIFY(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").contains(QLatin1String("nidora-no-bus")));
    Clock::setToday(QDate(2024, 3, 1));
    TempWorkDir dir;
    MainWindowHolder form;
    form.create();
    form->show();
    Table *visits = form->data().TPrenotazioni;
    visits->append();
    form->data().TPrenotazioniData->setValue(QDate(2024, 3, 1));
    form->data().TPrenotazioniAppuntamento->setAsString(QStringLiteral("Ecografia"));
    visits->post();
    form->close();
    form.create();

    StderrCapture errors;
    QVERIFY(showActive(form.get()));
    QVERIFY(!QDBusConnection::sessionBus().isConnected());
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(form->data().TPrenotazioni->recordCount(), 1);
    const QString written = errors.text();
    QVERIFY2(!saysErrorEscaped(written), qPrintable(written));
    form->close();
    form.reset();
    Clock::reset();
}

int main(int argc, char **argv)
{
    Application app(argc, argv);
    TestVisitRemindersNoBus test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_visit_reminders_nobus.moc"
