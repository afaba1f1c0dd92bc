// What the windows show is the same, to the pixel, whether the parts that are
// not on screen at start (the date pickers' calendars, the information and
// setup windows' controls) are made up front or the first time they are needed.
#include "Application.h"
#include "Clock.h"
#include "DatePicker.h"
#include "F_Main.h"
#include "LazyLoading.h"
#include "NidoraProgram.h"
#include "TableFiles.h"
#include "TestSupport.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <memory>

class TestLazyLoading : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void sameImage_data();
    void sameImage();

private:
    // Starts the program with lazy loading on or off, opens what the row
    // names the way she opens it, and returns its image.
    QImage shot(bool lazy, const QString &what);

    std::unique_ptr<TempWorkDir> m_dir;
};

void TestLazyLoading::initTestCase()
{
    // A steady text cursor: the two images are not taken at the same moment of a blink.
    QApplication::setCursorFlashTime(0);
    m_dir = std::make_unique<TempWorkDir>();
    Clock::setToday(QDate(2024, 3, 15));
    firstStartTables();
}

void TestLazyLoading::cleanupTestCase()
{
    LazyLoading::setEnabled(true);
    m_dir.reset();
    Clock::reset();
}

QImage TestLazyLoading::shot(bool lazy, const QString &what)
{
    LazyLoading::setEnabled(lazy);
    NidoraProgram program;
    TFNidora *main = FNidora;
    if (!showActive(main))
        return QImage();
    QImage image;
    if (what == QLatin1String("main window")) {
        image = main->grab().toImage();
    } else if (what == QLatin1String("calendar")) {
        auto *picker = control<DatePicker>(main, "DMestruazione");
        picker->setFocus();
        QTest::keyClick(picker, Qt::Key_F4);
        QWidget *popup = picker->calendarWidget()->window();
        if (QTest::qWaitForWindowExposed(popup))
            image = popup->grab().toImage();
        QTest::keyClick(picker->calendarWidget(), Qt::Key_Escape);
    } else {
        const bool info = what == QLatin1String("information window");
        answerModal([&image, info](QWidget *dialog) {
            image = dialog->grab().toImage();
            clickButton(dialog, info ? QStringLiteral("OK") : QStringLiteral("Annulla"));
        });
        if (info)
            QTest::mouseClick(control<QPushButton>(main, "BBInfo"), Qt::LeftButton);
        else
            control<QAction>(main, "ModificaAnalisi1")->trigger();
    }
    main->close();
    return image;
}

void TestLazyLoading::sameImage_data()
{
    QTest::addColumn<QString>("what");
    for (const char *what : {"main window", "calendar", "information window", "setup window"})
        QTest::newRow(what) << QString::fromLatin1(what);
}

void TestLazyLoading::sameImage()
{
    QFETCH(QString, what);
    const QImage upFront = shot(false, what);
    const QImage lazily = shot(true, what);
    QVERIFY(!upFront.isNull());
    int differing = 0;
    if (lazily.size() == upFront.size()) {
        for (int y = 0; y < upFront.height(); ++y) {
            for (int x = 0; x < upFront.width(); ++x)
                differing += upFront.pixel(x, y) != lazily.pixel(x, y);
        }
    }
    if (differing > 0 || lazily.size() != upFront.size()) {
        // Kept for a look at what differs.
        const QString stem = QDir::temp().filePath(QStringLiteral("nidora-") + QString(what).replace(QLatin1Char(' '), QLatin1Char('-')));
        upFront.save(stem + QStringLiteral("-up-front.png"));
        lazily.save(stem + QStringLiteral("-lazily.png"));
    }
    QCOMPARE(lazily.size(), upFront.size());
    QCOMPARE(differing, 0);
}

int main(int argc, char **argv)
{
    Application app(argc, argv);
    TestLazyLoading test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_lazy_loading.moc"
