// "Datazione…" in the setup window: a button in the free corner above
// "Salva" (no placed control moves or is covered) that opens the main
// window's dating dialog over the setup window.
#include "Clock.h"
#include "F_Main.h"
#include "F_Parametri.h"
#include "NidoraProgram.h"
#include "NidoraTables.h"
#include "TableFiles.h"
#include "TestSupport.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

class TestSetupDating : public QObject
{
    Q_OBJECT

private slots:
    void opensTheDatingDialog();
};

void TestSetupDating::opensTheDatingDialog()
{
    TempWorkDir dir;
    Clock::setToday(QDate(2024, 3, 15));
    writeTable(NidoraTables::settings(), {{QDate(2024, 1, 1), QStringLiteral("Anna"), QString(), QString(), QString()}});
    completeTables();
    auto windows = std::make_unique<NidoraProgram>();
    FNidora->show();

    QWidget *datingParent = nullptr;
    bool setupOpened = false;
    answerModal([&](QWidget *setup) {
        setupOpened = setup == FParametri;
        QPushButton *button = control<QPushButton>(FParametri, "BBDatazione");
        QVERIFY(button->isVisible());
        for (QWidget *other : FParametri->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (other != button && other->isVisible() && !other->objectName().isEmpty())
                QVERIFY2(!other->geometry().intersects(button->geometry()), qPrintable(other->objectName()));
        }
        auto *timer = new QTimer(setup);
        timer->setInterval(10);
        connect(timer, &QTimer::timeout, timer, [&, timer] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal && modal->objectName() == QLatin1String("DatingDialog") && modal->isVisible()) {
                timer->stop();
                datingParent = modal->parentWidget();
                clickButton(modal, QStringLiteral("Annulla"));
            }
        });
        timer->start();
        QTest::mouseClick(button, Qt::LeftButton);
        clickButton(FParametri, QStringLiteral("Annulla"));
    });
    control<QAction>(FNidora, "ModificaAnalisi1")->trigger();
    QVERIFY(setupOpened);
    QCOMPARE(datingParent, static_cast<QWidget *>(FParametri));

    FNidora->close();
    windows.reset();
    Clock::reset();
}

QTEST_MAIN(TestSetupDating)
#include "tst_setup_dating.moc"
