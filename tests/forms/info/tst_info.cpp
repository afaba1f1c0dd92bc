// The information window, opened from the main window's button and logo.
#include "Application.h"
#include "Clock.h"
#include "F_Main.h"
#include "F_Parametri.h"
#include "F_Qresami.h"
#include "F_splash.h"
#include "Image.h"
#include "Label.h"
#include "NidoraProgram.h"
#include "TestSupport.h"

#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextEdit>
#include <memory>

class TestInfo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void layout();
    void onlyOkCloses();
    void bothDoorsOpenTheSameWindow();

private:
    void checkLayout();
    // Clicks a door of the main window and runs whileOpen once the
    // information window is up; the window is closed with "OK" afterwards.
    // Returns the modal window that came up.
    QWidget *open(QWidget *door, const std::function<void()> &whileOpen = {});

    std::unique_ptr<TempWorkDir> m_dir;
    std::unique_ptr<NidoraProgram> m_windows;
};

void TestInfo::initTestCase()
{
    m_dir = std::make_unique<TempWorkDir>();
    Clock::setToday(QDate(2024, 3, 15));
    m_windows = std::make_unique<NidoraProgram>();
    // Away from the middle of the screen, so that centring over the main
    // window and centring on the screen differ.
    FNidora->move(0, 0);
    FNidora->show();
    FNidora->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(FNidora));
}

void TestInfo::cleanupTestCase()
{
    FNidora->close();
    m_windows.reset();
    m_dir.reset();
    Clock::reset();
}

QWidget *TestInfo::open(QWidget *door, const std::function<void()> &whileOpen)
{
    QWidget *shown = nullptr;
    answerModal([&](QWidget *dialog) {
        shown = dialog;
        if (whileOpen)
            whileOpen();
        clickButton(dialog, QStringLiteral("OK"));
    });
    QTest::mouseClick(door, Qt::LeftButton, {}, QPoint(10, 10));
    return shown;
}

// The window as it opens: its controls are made when it is first shown.
void TestInfo::layout()
{
    open(control<QPushButton>(FNidora, "BBInfo"), [this] { checkLayout(); });
}

void TestInfo::checkLayout()
{
    TFsplash *w = Fsplash;
    QCOMPARE(w->size(), QSize(608, 427));
    QCOMPARE(w->minimumSize(), w->maximumSize());
    QCOMPARE(w->windowTitle(), QStringLiteral("Nidora"));
    const Qt::WindowFlags flags = w->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    for (Qt::WindowType absent : {Qt::WindowSystemMenuHint, Qt::WindowCloseButtonHint,
                                  Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint})
        QVERIFY(!flags.testFlag(absent));

    QCOMPARE(control<Image>(w, "Image2")->pos(), QPoint(8, 24));
    QCOMPARE(control<Image>(w, "Image2")->size(), QSize(140, 84));
    QCOMPARE(control<Image>(w, "Image1")->pos(), QPoint(192, 8));
    QCOMPARE(control<Image>(w, "Image1")->size(), QSize(400, 110));
    QCOMPARE(control<Image>(w, "Image2")->pixmap().toImage(), QImage(QStringLiteral(":/images/logo.bmp")));
    QCOMPARE(control<Image>(w, "Image1")->pixmap().toImage(), QImage(QStringLiteral(":/images/banner.jpg")));

    const QList<std::tuple<Label *, QPoint, QString, int, bool>> labels{
        {control<Label>(w, "Label3"), {128, 117}, QString(), 10, false},
        {control<Label>(w, "Label1"), {160, 120}, QStringLiteral("Nidora Ver. 1.6"), 24, true},
        {control<Label>(w, "Label2"), {8, 360}, QStringLiteral("Release 1.6.0"), 8, false},
        {control<Label>(w, "Label4"), {8, 376}, QString(), 8, false},
    };
    for (const auto &[label, pos, text, points, bold] : labels) {
        QCOMPARE(label->pos(), pos);
        if (!text.isEmpty())
            QCOMPARE(label->text(), text);
        QCOMPARE(label->font().pixelSize(), qRound(points * 96.0 / 72.0));
        QCOMPARE(label->font().bold(), bold);
    }
    QVERIFY(control<Label>(w, "Label4")->text().contains(QStringLiteral("2005")));

    QCOMPARE(control<QTextEdit>(w, "RichEdit1")->geometry(), QRect(8, 160, 585, 193));
    QVERIFY(!control<QTextEdit>(w, "RichEdit1")->isReadOnly());
    QCOMPARE(control<QPushButton>(w, "BitBtn1")->geometry(), QRect(264, 392, 75, 25));
    QCOMPARE(control<QPushButton>(w, "BitBtn1")->text(), QStringLiteral("&OK"));

    const QStringList lines = control<QTextEdit>(w, "RichEdit1")->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 9);
    QCOMPARE(lines.at(1), QStringLiteral("è un programma totalmente gratuito e liberamente distribuibile ad altri"));
    QCOMPARE(lines.at(4),
             QStringLiteral("sui progressi della gravidanza e dove troverete tante altre utili informazioni"));
    QVERIFY(lines.at(6).isEmpty());
    for (int i : {0, 2, 3, 5, 7, 8})
        QVERIFY2(!lines.at(i).isEmpty(), qPrintable(QString::number(i + 1)));
    // The texts are general: none of them stands in for the care of a professional.
    QVERIFY(lines.at(5).contains(QStringLiteral("non sostituiscono il consiglio del medico o dell'ostetrica")));
}

void TestInfo::onlyOkCloses()
{
    bool stillOpen = false;
    QRect frame;
    QWidget *focus = nullptr;
    QWidget *shown = open(control<QPushButton>(FNidora, "BBInfo"), [&] {
        focus = Fsplash->focusWidget();
        frame = Fsplash->frameGeometry();
        QTest::keyClick(control<QTextEdit>(Fsplash, "RichEdit1"), Qt::Key_Escape);
        QTest::keyClick(Fsplash, Qt::Key_Escape);
        Fsplash->close(); // what the window system asks on Alt+F4
        stillOpen = Fsplash->isVisible() && QApplication::activeModalWidget() == Fsplash;
    });
    QCOMPARE(shown, Fsplash);
    QVERIFY(stillOpen);
    QVERIFY(!Fsplash->isVisible());
    QCOMPARE(focus, control<QTextEdit>(Fsplash, "RichEdit1"));
    // Centred on the screen, to the pixel that an odd size leaves over.
    const QPoint offCentre = frame.center() - Fsplash->screen()->geometry().center();
    QVERIFY2(offCentre.manhattanLength() <= 1,
             qPrintable(QStringLiteral("frame at %1,%2").arg(frame.x()).arg(frame.y())));
}

void TestInfo::bothDoorsOpenTheSameWindow()
{
    QWidget *fromButton = open(control<QPushButton>(FNidora, "BBInfo"), [] {
        QTest::keyClick(control<QTextEdit>(Fsplash, "RichEdit1"), Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClicks(control<QTextEdit>(Fsplash, "RichEdit1"), QStringLiteral("Scritto a mano. "));
    });
    QString text;
    QWidget *fromLogo = open(control<Image>(FNidora, "Image3"),
                             [&] { text = control<QTextEdit>(Fsplash, "RichEdit1")->toPlainText(); });
    QCOMPARE(fromButton, Fsplash);
    QCOMPARE(fromLogo, Fsplash);
    QVERIFY(text.startsWith(QStringLiteral("Scritto a mano. ") + TFsplash::creditLines().first()));
}

int main(int argc, char **argv)
{
    Application app(argc, argv);
    TestInfo test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_info.moc"
