// The main window's layout: controls inside the window and apart, the places
// the layout is built around, texts, fonts and colours, the week scale
// and trimester strip over and under the bar, the tab order, the contact card
// and the examination list's pop-up menu; the names a screen reader reads,
// the focus ring and the pop-up menus from the keyboard.
#define QTEST_QPA_MOUSE_HANDLING // right clicks open context menus, as a user's do
#include "MainWindowFixture.h"

#include "Application.h"
#include "DatePicker.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "DBMemo.h"
#include "DBText.h"
#include "F_Main.h"
#include "NidoraData.h"
#include "Field.h"
#include "FocusFrame.h"
#include "Image.h"
#include "Label.h"
#include "Table.h"
#include "TrackBar.h"
#include "WeekScale.h"

#include <QAccessible>
#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

using F = MainWindowFixture;

// What every pop-up menu of the window ends with, below a line: the
// commands on the whole data set.
const QStringList kDataSetItems{QString(), QStringLiteral("Copia di sicurezza…"),
                                QStringLiteral("Ripristina da una copia…"), QStringLiteral("Nuova gravidanza…"),
                                QStringLiteral("Gravidanze archiviate…")};

// The test slots share one open window and run in the order declared here, so each test that
// clicks the card open, resizes, changes a font or moves the week puts that back before it ends.
// The stored contact text is the exception: contactCardShowsStoredText overwrites it for good, so
// contactCardToggles, which expects the fixture's original text, has to run before it.
class TestMainLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void window();
    void controlsInsideAndApart_data();
    void controlsInsideAndApart();
    void placesKeptOnResize();
    void labels_data();
    void labels();
    void colours_data();
    void colours();
    void weekScaleOverTicks_data();
    void weekScaleOverTicks();
    void trimesterStripUnderBar();
    void tabOrder();

    void contactCardToggles();
    void contactCardShowsStoredText();
    void contactCardIsReadOnly();
    void popupMenuOnExamListOnly_data();
    void popupMenuOnExamListOnly();
    void popupMenuFromKeyboard_data();
    void popupMenuFromKeyboard();

    void accessibleNames_data();
    void accessibleNames();
    void weekBarReadAsWeek();
    void focusRingOnEveryControl_data();
    void focusRingOnEveryControl();
    void focusRingHiddenWithoutFocus();

private:
    std::unique_ptr<F> m_fixture;
    // Set from the fixture's open() and not deleted by the tests; it must not be used once
    // cleanupTestCase has reset the fixture.
    TFNidora *w = nullptr;
};

void TestMainLayout::initTestCase()
{
    m_fixture = std::make_unique<F>();
    // 84 days make exactly 12 weeks. The tests rely on this start: accessibleNames expects week
    // 12, 0 days over, conception week 10 and a birth 280 - 84 = 196 days ahead.
    m_fixture->writeStandardTables(12 * 7);
    w = m_fixture->open();
}

void TestMainLayout::cleanupTestCase()
{
    m_fixture.reset();
}

void TestMainLayout::window()
{
    // The client area of a 1023 x 705 window with the usual frame.
    QCOMPARE(w->size(), QSize(1015, 671));
    QVERIFY(w->minimumSize() != w->maximumSize()); // resizable
    QVERIFY(w->windowTitle().startsWith(QStringLiteral("Nidora - ")));
    QVERIFY(!w->windowIcon().isNull());
    QCOMPARE(w->windowIcon().pixmap(32, 32).size(), QSize(32, 32));
    QCOMPARE(w->palette().color(QPalette::Window), QColor(245, 180, 120));
    // The windows' face is installed: the layout's places were checked with it.
    QCOMPARE(QFontInfo(w->font()).family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(QFontInfo(w->font()).pixelSize(), 11);
    QVERIFY(w->autoFillBackground());

    // Centred on the screen, frame included.
    const QPoint off = w->frameGeometry().center() - w->screen()->availableGeometry().center();
    // Up to 20 pixels either way are accepted, so a frame of another thickness or a rounded half
    // pixel does not fail the test.
    QVERIFY2(qAbs(off.x()) <= 20 && qAbs(off.y()) <= 20,
             qPrintable(QStringLiteral("%1, %2 from the centre").arg(off.x()).arg(off.y())));
}

namespace {

// The window's own controls: its named children, less the focus ring.
QList<QWidget *> placedControls(const QWidget *window)
{
    QList<QWidget *> controls;
    // Only direct children count: the viewports and scroll bars inside a memo or grid are deeper
    // and would otherwise be reported as overlapping their own parent. The focus ring is left out
    // because it lies around whichever control has the focus and has no place of its own.
    for (QWidget *child : window->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!child->objectName().isEmpty() && !qobject_cast<FocusFrame *>(child))
            controls << child;
    }
    return controls;
}

QString placeOf(const QWidget *widget)
{
    // Builds the text for failure messages, for example "TBSettimane at 232, 222, 769 x 33". The
    // numbers are turned into strings first so that one arg() call fills all the places at once.
    const QRect r = widget->geometry();
    return QStringLiteral("%1 at %2, %3, %4 x %5")
        .arg(widget->objectName(), QString::number(r.x()), QString::number(r.y()), QString::number(r.width()),
             QString::number(r.height()));
}

} // namespace

void TestMainLayout::controlsInsideAndApart_data()
{
    QTest::addColumn<bool>("card");
    QTest::newRow("as it opens") << false;
    QTest::newRow("contact card shown") << true;
}

// Every control lies inside the window, and no two visible controls overlap
// unless one holds the other whole, as the contact card holds the pictures.
void TestMainLayout::controlsInsideAndApart()
{
    QFETCH(bool, card);
    auto *contatti = control<QPushButton>(w, "BBContatti");
    if (card)
        QTest::mouseClick(contatti, Qt::LeftButton);
    QVERIFY(control<DBMemo>(w, "DBMEBiglietto")->isVisible() == card);
    const QList<QWidget *> controls = placedControls(w);
    // Guards against a search that finds too little: with an empty list the loops below would
    // check nothing and the test would still pass.
    QVERIFY(controls.size() > 40);
    QList<QWidget *> visible;
    for (QWidget *c : controls) {
        // Hidden controls must fit in the window too, since they can be shown later. Only visible
        // ones with a real area go on to the overlap check, so the closed contact card does not
        // clash with the pictures beneath it.
        QVERIFY2(w->rect().contains(c->geometry()), qPrintable(placeOf(c)));
        if (c->isVisible() && !c->geometry().isEmpty())
            visible << c;
    }
    for (int i = 0; i < visible.size(); ++i) {
        // Starting at i + 1 compares each pair once and never a control with itself. Controls that
        // merely touch pass: one covering x 0 to 9 and one covering 10 to 19 share no pixel, so
        // intersects() is false.
        for (int j = i + 1; j < visible.size(); ++j) {
            const QRect a = visible[i]->geometry(), b = visible[j]->geometry();
            if (a.intersects(b))
                QVERIFY2(a.contains(b) || b.contains(a),
                         qPrintable(placeOf(visible[i]) + QStringLiteral(" overlaps ") + placeOf(visible[j])));
        }
    }
    if (card)
        QTest::mouseClick(contatti, Qt::LeftButton);
}

// The places the window's layout is built around: the week bar, with the
// scale over it and the strip under it, and the contact card over the two
// pictures. Every control keeps its place when the window is resized.
void TestMainLayout::placesKeptOnResize()
{
    // The bar and the card end at the same right edge, 232 + 769 = 600 + 401 = 1001. The bar
    // covers y 222 to 254, which leaves room for the scale starting at 208 and the strip starting
    // at 256.
    QCOMPARE(control<TrackBar>(w, "TBSettimane")->geometry(), QRect(232, 222, 769, 33));
    QCOMPARE(control<DBMemo>(w, "DBMEBiglietto")->geometry(), QRect(600, 8, 401, 161));

    // Places are remembered by object name, so the names must be unique: two controls with the
    // same name would share one entry and the later one would replace the earlier.
    QMap<QString, QRect> before;
    for (QWidget *c : placedControls(w))
        before.insert(c->objectName(), c->geometry());
    const QSize size = w->size();
    w->resize(size + QSize(120, 90));
    // The window system may apply a resize later than the call, so the test waits for the new
    // size, 1135 x 761 from 1015 x 671, before it compares any place.
    QTRY_COMPARE(w->size(), size + QSize(120, 90));
    for (QWidget *c : placedControls(w))
        QCOMPARE(c->geometry(), before.value(c->objectName()));
    // The other tests use the same window, so it gets its first size back.
    w->resize(size);
    QTRY_COMPARE(w->size(), size);
}

void TestMainLayout::labels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text"); // empty: computed at start
    QTest::addColumn<QSize>("place");  // the text must fit in it
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("bold");

    // One row for each caption. A null text marks a caption the program computes, and place is the
    // largest size the label may take, not the size it must have.
    struct LabelRow
    {
        const char *name;
        const char *text;
        QSize place;
        int points;
        bool bold;
    };
    const QList<LabelRow> rows{
        {"Label2", nullptr, {356, 24}, 14, true},
        {"Label3", "Mamma:", {68, 20}, 12, true},
        {"Label1", "Data Ultima Mestruazione", {209, 20}, 12, true},
        {"Label5", "Settimana:", {88, 20}, 12, true},
        {"Lsettimane", nullptr, {82, 20}, 12, false},
        {"Label6", "Giorni:", {54, 20}, 12, true},
        {"Lgiorni", nullptr, {51, 20}, 12, false},
        {"Label7", "Data Presunta Parto:", {170, 20}, 12, true},
        {"Ldpp", nullptr, {80, 20}, 12, false},
        {"LDayLeft", nullptr, {39, 20}, 12, false},
        {"Label19", "Giorni ", {54, 20}, 12, true},
        {"Label4", "Settimana Dal Concepimento:", {240, 20}, 12, true},
        {"LConcepimento", nullptr, {112, 20}, 12, false},
        {"Label8", "Analisi consigliate", {145, 20}, 12, true},
        {"Label13", "Annotazioni per :", {97, 13}, 8, true},
        {"Label9", "Progressi Gravidanza", {172, 20}, 12, true},
        {"Label12", "Annota qui tuoi progressi:", {146, 13}, 8, true},
        {"Label10", "Visite Prenotate:", {135, 20}, 12, true},
        {"Label11", "Note:", {32, 13}, 8, true},
    };
    // fromUtf8 turns a null pointer into an empty string, which is how labels() recognises a
    // computed caption.
    for (const LabelRow &r : rows)
        QTest::newRow(r.name) << QString::fromLatin1(r.name) << QString::fromUtf8(r.text) << r.place << r.points
                              << r.bold;
}

void TestMainLayout::labels()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QSize, place);
    QFETCH(int, points);
    QFETCH(bool, bold);

    auto *label = w->findChild<Label *>(name);
    QVERIFY(label);
    // A computed caption has no fixed text to compare with, so for those the test only asks, in
    // the next check, that something is written there.
    if (!text.isEmpty())
        QCOMPARE(label->text(), text);
    QVERIFY(!label->text().isEmpty());
    // Points become pixels at 96 dots per inch, whatever the screen's own resolution: 8 points
    // give 10.67, rounded to 11, 12 points give 16, and 14 points give 18.67, rounded to 19.
    QCOMPARE(label->font().pixelSize(), qRound(points * 96 / 72.0));
    QCOMPARE(label->font().bold(), bold);
    // The label fits its text, and the text the place it was drawn for.
    QCOMPARE(label->size(), label->sizeHint());
    QVERIFY2(label->width() <= place.width() && label->height() <= place.height(),
             qPrintable(QStringLiteral("%1 x %2").arg(label->width()).arg(label->height())));
}

void TestMainLayout::colours_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("role");
    // The memos and the grid paint their background with the Base role and the labels with Window,
    // so each row names the role to look up. It travels as an int and is cast back in colours().
    const int base = QPalette::Base;
    const int window = QPalette::Window;
    QTest::newRow("DBMemo1") << "DBMemo1" << QColor(255, 128, 255) << base;
    QTest::newRow("DBMemo4") << "DBMemo4" << QColor(255, 128, 255) << base;
    QTest::newRow("DBMemo2") << "DBMemo2" << QColor(0, 255, 255) << base;
    QTest::newRow("DBMemo5") << "DBMemo5" << QColor(0, 255, 255) << base;
    QTest::newRow("DBGrid1") << "DBGrid1" << QColor(236, 234, 168) << base;
    QTest::newRow("DBMemo3") << "DBMemo3" << QColor(236, 234, 168) << base;
    QTest::newRow("Label15") << "Label15" << QColor(255, 255, 128) << window;
    QTest::newRow("Label17") << "Label17" << QColor(241, 115, 92) << window;
    QTest::newRow("Label18") << "Label18" << QColor(255, 0, 0) << window;
}

void TestMainLayout::colours()
{
    QFETCH(QString, name);
    QFETCH(QColor, colour);
    QFETCH(int, role);
    auto *widget = w->findChild<QWidget *>(name);
    QVERIFY(widget);
    // The palette alone does not prove the colour is painted, since a widget may not fill its
    // background at all; the grabbed pixel below checks the result as well.
    QCOMPARE(widget->palette().color(QPalette::ColorRole(role)), colour);
    // What the user sees: a pixel inside the frame, left of any text.
    const QImage shot = widget->grab().toImage();
    // (For the grid, below its column titles and right of its row marks.)
    const QPoint sample = qobject_cast<DBGrid *>(widget) ? QPoint(shot.width() - 10, shot.height() - 10)
                                                          : QPoint(4, shot.height() / 2);
    QCOMPARE(QColor(shot.pixel(sample)).rgb(), colour.rgb());
}

void TestMainLayout::weekScaleOverTicks_data()
{
    // A pixel size of 0 means the scale keeps the font it already has, and the bold column is then
    // not used.
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");
    QTest::newRow("the window's font") << 0 << false;
    QTest::newRow("larger and bold") << 14 << true;
    QTest::newRow("small") << 9 << false;
}

void TestMainLayout::weekScaleOverTicks()
{
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);

    WeekScale *scale = control<WeekScale>(w, "Label14");
    TrackBar *bar = control<TrackBar>(w, "TBSettimane");
    // Kept so that the last line can give the shared scale its own font back after the rows that
    // change it.
    const QFont kept = scale->font();
    if (pixelSize > 0) {
        QFont font = kept;
        font.setPixelSize(pixelSize);
        font.setBold(bold);
        scale->setFont(font);
    }
    QCOMPARE(scale->objectName(), QStringLiteral("Label14"));
    QCOMPARE(scale->y(), 208);
    // From its fixed top at 208 the scale may reach the bar's top at 222 but not pass it, which
    // leaves at most 14 pixels of height, even with the larger bold font.
    QVERIFY(scale->y() + scale->height() <= bar->y());

    // Starting at -1 lets the first number begin at pixel 0. QRect::right() is the last pixel
    // inside, so a left edge greater than the previous right means that two numbers share no
    // column.
    int previousRight = -1;
    for (int week = 1; week <= 40; ++week) {
        const QRect number = scale->numberRect(week);
        QCOMPARE(number.width(), scale->fontMetrics().horizontalAdvance(QString::number(week)));
        // Centred over the thumb's centre for that week, which is where the
        // bar draws the week's tick.
        const QRect thumb = F::thumbRect(bar, week).translated(bar->pos());
        const qreal thumbCentre = thumb.left() + thumb.width() / 2.0;
        const qreal numberCentre = scale->x() + number.left() + number.width() / 2.0;
        QVERIFY2(qAbs(numberCentre - thumbCentre) <= 1,
                 qPrintable(QStringLiteral("week %1: %2 against %3").arg(week).arg(numberCentre).arg(thumbCentre)));
        // Whole, in order, apart from one another.
        QVERIFY(number.left() >= 0 && number.right() < scale->width());
        QVERIFY(number.left() > previousRight);
        previousRight = number.right();
    }
    scale->setFont(kept);
}

void TestMainLayout::trimesterStripUnderBar()
{
    TrackBar *bar = control<TrackBar>(w, "TBSettimane");
    // Gives the window x of a week's tick. A week with a fraction is taken as the middle between
    // two ticks, so 13.5 lies halfway between 13 and 14. A whole week returns early, so week 40
    // never asks for a tick at 41.
    auto tick = [bar](qreal week) {
        const int whole = int(week);
        auto at = [bar](int wk) {
            const QRect thumb = F::thumbRect(bar, wk);
            return bar->x() + thumb.left() + thumb.width() / 2.0;
        };
        return week == whole ? at(whole) : (at(whole) + at(whole + 1)) / 2;
    };
    // The centre of a label's bar ("|") at the given index of its text.
    auto barCentre = [](Label *label, int index) -> qreal {
        if (label->text().at(index) != QLatin1Char('|'))
            return -100;
        const qreal advance = QFontMetricsF(label->font()).horizontalAdvance(QLatin1Char('|'));
        return label->x() + label->characterOffset(index) + advance / 2;
    };
    // Text widths and thumb places are rounded differently, so one and a half pixels of difference
    // still count as the same place.
    auto near = [](qreal a, qreal b) { return qAbs(a - b) <= 1.5; };

    for (Label *label : {control<Label>(w, "Label15"), control<Label>(w, "Label17"), control<Label>(w, "Label18")}) {
        QCOMPARE(label->y(), 256);
        QVERIFY(label->y() >= bar->y() + bar->height());
        QVERIFY(label->autoFillBackground());
    }
    // One strip: each label starts where the previous one ends.
    QCOMPARE(control<Label>(w, "Label17")->x(),
             control<Label>(w, "Label15")->x() + control<Label>(w, "Label15")->width());
    QCOMPARE(control<Label>(w, "Label18")->x(),
             control<Label>(w, "Label17")->x() + control<Label>(w, "Label17")->width());

    Label *first = control<Label>(w, "Label15"), *second = control<Label>(w, "Label17"),
          *third = control<Label>(w, "Label18");
    // The strip runs from the tick of week 1 to that of week 40. The closing bars of the first two
    // labels mark the trimester borders at 13.5 and 27.5, between two ticks, so neither week
    // beside a border is cut by it.
    QVERIFY(near(barCentre(first, 0), tick(1)));
    QVERIFY(near(barCentre(first, first->text().size() - 1), tick(13.5)));
    QVERIFY(near(barCentre(second, second->text().size() - 1), tick(27.5)));
    QVERIFY(near(barCentre(third, third->text().size() - 1), tick(40)));
    // Each trimester's name lies inside its stretch of the strip.
    for (Label *label : {first, second, third}) {
        const int at = label->text().indexOf(QStringLiteral("Trimestre"));
        // "Trimestre" has 9 letters, so at + 9 is the offset just after the word. It must begin
        // beyond the first quarter of its label and end before the last quarter, which keeps it
        // clear of the bars at the ends.
        QVERIFY(label->characterOffset(at) > label->width() / 4.0);
        QVERIFY(label->characterOffset(at + 9) < label->width() * 3 / 4.0);
    }
}

void TestMainLayout::tabOrder()
{
    const QStringList expected{"TBSettimane", "DBMemo2", "DBMemo5", "DBMemo4", "BBStampa", "DBGrid1",
                               "DTPAppuntamento", "DBMemo3", "BBNew", "BBCancella", "DBEMamma",
                               "DMestruazione", "BBContatti", "BBInfo", "DBMEBiglietto", "DBMemo1"};
    // The window's focus chain, keeping only the listed controls.
    QStringList chain;
    // The focus chain is a ring, so the walk starts at the bar and stops on reaching it again. It
    // also passes labels and inner widgets, which the filter drops, and it includes hidden
    // controls, which is why the closed contact card still has its place in the expected list.
    QWidget *at = control<TrackBar>(w, "TBSettimane");
    do {
        if (expected.contains(at->objectName()) && at->parentWidget() == w && !chain.contains(at->objectName()))
            chain << at->objectName();
        at = at->nextInFocusChain();
    } while (at != control<TrackBar>(w, "TBSettimane"));
    QCOMPARE(chain, expected);

    // Tab from the bar walks the first controls with the keyboard.
    control<TrackBar>(w, "TBSettimane")->setFocus();
    for (const char *next : {"DBMemo2", "DBMemo5", "DBMemo4", "BBStampa"}) {
        // The key goes to the window rather than to a widget, so Qt passes it to whichever control
        // has the focus, as it does with a real key press.
        QTest::keyClick(w->windowHandle(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(next));
    }
    control<TrackBar>(w, "TBSettimane")->setFocus();
}

void TestMainLayout::contactCardToggles()
{
    QVERIFY(!control<DBMemo>(w, "DBMEBiglietto")->isVisible());
    QTest::mouseClick(control<QPushButton>(w, "BBContatti"), Qt::LeftButton);
    QVERIFY(control<DBMemo>(w, "DBMEBiglietto")->isVisible());
    QCOMPARE(control<DBMemo>(w, "DBMEBiglietto")->toPlainText(), QStringLiteral("Ostetrica: tel. 0123"));
    // It lies over both pictures.
    for (Image *picture : {control<Image>(w, "Image1"), control<Image>(w, "Image2")}) {
        // childAt() returns the deepest visible child at the point. Over the open card that may be
        // the memo's inner viewport rather than the memo itself, so an inner widget of the card is
        // accepted too.
        QWidget *top = w->childAt(picture->geometry().center());
        QVERIFY(top == control<DBMemo>(w, "DBMEBiglietto") || control<DBMemo>(w, "DBMEBiglietto")->isAncestorOf(top));
    }
    QTest::mouseClick(control<QPushButton>(w, "BBContatti"), Qt::LeftButton);
    QVERIFY(!control<DBMemo>(w, "DBMEBiglietto")->isVisible());
    // With the card hidden again, the same point must reach the picture itself.
    QCOMPARE(w->childAt(control<Image>(w, "Image1")->geometry().center()), control<Image>(w, "Image1"));
}

void TestMainLayout::contactCardShowsStoredText()
{
    // A contact text saved meanwhile (as the setup window does) shows.
    const QString text = QStringLiteral("Consultorio: tel. 0456\nPronto soccorso: 112");
    // The text is written through the table, not the memo: edit, set the field, post. The card
    // must then show the new text without the window being opened again.
    w->data().TNidora->edit();
    w->data().TNidoraContatti->setAsString(text);
    w->data().TNidora->post();
    QTest::mouseClick(control<QPushButton>(w, "BBContatti"), Qt::LeftButton);
    QCOMPARE(control<DBMemo>(w, "DBMEBiglietto")->toPlainText(), text);
    QTest::mouseClick(control<QPushButton>(w, "BBContatti"), Qt::LeftButton);
    QVERIFY(!control<DBMemo>(w, "DBMEBiglietto")->isVisible());
}

void TestMainLayout::contactCardIsReadOnly()
{
    QTest::mouseClick(control<QPushButton>(w, "BBContatti"), Qt::LeftButton);
    const QString shown = control<DBMemo>(w, "DBMEBiglietto")->toPlainText();
    QVERIFY(control<DBMemo>(w, "DBMEBiglietto")->isReadOnly());
    // A memo receives its mouse clicks on the viewport. Clicking there first puts the card in the
    // state a user would type in, so the keys that follow are a fair attempt to change it.
    QTest::mouseClick(control<DBMemo>(w, "DBMEBiglietto")->viewport(), Qt::LeftButton);
    QTest::keyClicks(control<DBMemo>(w, "DBMEBiglietto"), QStringLiteral("abc"));
    QTest::keyClick(control<DBMemo>(w, "DBMEBiglietto"), Qt::Key_Backspace);
    QCOMPARE(control<DBMemo>(w, "DBMEBiglietto")->toPlainText(), shown);
    // Unchanged text is not enough: a key could still have put the record into edit mode, so the
    // table must also be merely browsing.
    QCOMPARE(w->data().TNidora->state(), Table::Browse);
    QTest::mouseClick(control<QPushButton>(w, "BBContatti"), Qt::LeftButton);
    QVERIFY(!control<DBMemo>(w, "DBMEBiglietto")->isVisible());
}

void TestMainLayout::popupMenuOnExamListOnly_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("programMenu");
    QTest::newRow("examination list") << "DBMemo1" << true;
    QTest::newRow("progress text") << "DBMemo2" << false;
    QTest::newRow("appointment notes") << "DBMemo3" << false;
    QTest::newRow("period notes") << "DBMemo4" << false;
    QTest::newRow("week notes") << "DBMemo5" << false;
}

void TestMainLayout::popupMenuOnExamListOnly()
{
    QFETCH(QString, name);
    QFETCH(bool, programMenu);
    auto *memo = w->findChild<DBMemo *>(name);
    QVERIFY(memo);

    // A pop-up menu opens within the click, without a loop of its own.
    QTest::mouseClick(memo->viewport(), Qt::RightButton);
    // A menu may delete itself when it closes. The QPointer then becomes null instead of dangling,
    // and it is also null when the click opened no menu at all.
    QPointer<QWidget> shown = QApplication::activePopupWidget();
    auto *pmSetup = control<QMenu>(w, "PMSetup");
    if (programMenu) {
        QCOMPARE(shown.data(), pmSetup);
        QStringList items;
        for (QAction *a : pmSetup->actions())
            items << a->text();
        QCOMPARE(items.value(0), QStringLiteral("Setup"));
        QVERIFY(items.contains(QStringLiteral("Diario della gravidanza…")));
        // The list begins with an empty text standing for the separator line, which has no name to
        // look for and is passed over.
        for (const QString &item : kDataSetItems)
            QVERIFY2(item.isEmpty() || items.contains(item), qPrintable(item));
    } else {
        // The other memos may open a menu of their own or none; only the program's menu is ruled
        // out.
        QVERIFY(shown.data() != pmSetup);
    }
    // An open pop-up would take the mouse and keys meant for the next row, so it is closed here
    // whichever menu it was.
    if (shown)
        shown->close();
    QVERIFY(!pmSetup->isVisible());
}

void TestMainLayout::popupMenuFromKeyboard_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("shiftF10"); // else what the Menu key sends
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("expected");
    const QStringList setup{QStringLiteral("Setup"), QStringLiteral("Diario della gravidanza…")};
    const QStringList diary{QStringLiteral("Esporta calendario…")};
    QTest::newRow("examination list, Shift+F10") << "DBMemo1" << true << "PMSetup" << setup;
    QTest::newRow("examination list, Menu key") << "DBMemo1" << false << "PMSetup" << setup;
    QTest::newRow("diary, Shift+F10") << "DBGrid1" << true << "PMAppuntamenti" << diary;
    QTest::newRow("diary, Menu key") << "DBGrid1" << false << "PMAppuntamenti" << diary;
}

// Shift+F10 opens the same pop-up menus as the Menu key; Escape closes them.
void TestMainLayout::popupMenuFromKeyboard()
{
    QFETCH(QString, name);
    QFETCH(bool, shiftF10);
    QFETCH(QString, menu);
    QFETCH(QStringList, expected);
    QWidget *widget = w->findChild<QWidget *>(name);
    QVERIFY(widget);
    w->activateWindow();
    widget->setFocus();

    QPointer<QWidget> shown;
    QStringList items;
    // The menu is answered from a timer, started before the key is sent, because a menu that runs
    // its own event loop would hold up the lines after the key until it closed. The timer fires
    // inside such a loop as well. It is declared after the variables its handler fills, so it is
    // destroyed before them.
    QTimer answer;
    answer.setInterval(10);
    connect(&answer, &QTimer::timeout, this, [&] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            // Stopping first means that only one Escape is sent. The item texts are collected
            // before it, while the menu certainly still exists.
            answer.stop();
            shown = popup;
            if (auto *m = qobject_cast<QMenu *>(popup)) {
                for (QAction *a : m->actions())
                    items << a->text();
            }
            QTest::keyClick(popup, Qt::Key_Escape);
        }
    });
    answer.start();
    if (shiftF10) {
        QTest::keyClick(widget, Qt::Key_F10, Qt::ShiftModifier);
    } else {
        const QPoint at = widget->rect().center();
        // The Menu key reaches a widget as a context menu event with the Keyboard reason, so the
        // event is built by hand and sent straight to the control, with its centre as the
        // position.
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, at, widget->mapToGlobal(at));
        QApplication::sendEvent(widget, &menuKey);
    }
    QTRY_VERIFY(shown);
    QCOMPARE(shown->objectName(), menu);
    // The items only have to be present; their order and any further items are left open here.
    for (const QString &item : expected)
        QVERIFY2(items.contains(item), qPrintable(item));
    for (const QString &item : kDataSetItems)
        QVERIFY2(item.isEmpty() || items.contains(item), qPrintable(item));
    QTRY_VERIFY(!shown->isVisible());
    answer.stop();
}

void TestMainLayout::accessibleNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("name box") << "DBEMamma" << "Mamma";
    QTest::newRow("last period") << "DMestruazione" << "Data ultima mestruazione";
    QTest::newRow("week bar") << "TBSettimane" << "Settimana";
    QTest::newRow("examinations") << "DBMemo1" << "Analisi consigliate";
    QTest::newRow("period notes") << "DBMemo4" << "Annotazioni sul periodo";
    QTest::newRow("progress") << "DBMemo2" << "Progressi gravidanza";
    QTest::newRow("week notes") << "DBMemo5" << "Annota qui tuoi progressi";
    QTest::newRow("diary") << "DBGrid1" << "Visite prenotate";
    QTest::newRow("appointment date") << "DTPAppuntamento" << "Data nuovo appuntamento";
    QTest::newRow("appointment notes") << "DBMemo3" << "Note";
    QTest::newRow("contact card") << "DBMEBiglietto" << "Contatti";
    QTest::newRow("logo") << "Image3" << "Info e Riconoscimenti";
    QTest::newRow("print") << "BBStampa" << "Stampa";
    // The figures are read with their captions.
    QTest::newRow("weeks") << "Lsettimane" << "Settimana: 12";
    QTest::newRow("days") << "Lgiorni" << "Giorni: 0";
    // Birth is counted 280 days, or 40 weeks, from the last period. With 84 days gone, 196 remain,
    // which the day count shows as a negative number; conception is counted two weeks later than
    // the period, so week 12 reads as 10.
    QTest::newRow("due date") << "Ldpp" << "Data presunta parto: " + F::kToday.addDays(280 - 84).toString("dd/MM/yyyy");
    QTest::newRow("day count") << "LDayLeft" << "-196 Giorni";
    QTest::newRow("conception") << "LConcepimento" << "Settimana dal concepimento: 10";
}

// What a screen reader says for each control, read through Qt's
// accessibility interface.
void TestMainLayout::accessibleNames()
{
    QFETCH(QString, name);
    QFETCH(QString, spoken);
    QWidget *widget = w->findChild<QWidget *>(name);
    QVERIFY(widget);
    // Qt keeps and owns the interface it returns, so the test must not delete it.
    QAccessibleInterface *readable = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(readable);
    QCOMPARE(readable->text(QAccessible::Name), spoken);
}

void TestMainLayout::weekBarReadAsWeek()
{
    QAccessibleInterface *readable = QAccessible::queryAccessibleInterface(control<TrackBar>(w, "TBSettimane"));
    QVERIFY(readable);
    QCOMPARE(readable->role(), QAccessible::Slider);
    QAccessibleValueInterface *value = readable->valueInterface();
    QVERIFY(value);
    QCOMPARE(value->minimumValue().toInt(), 1);
    QCOMPARE(value->maximumValue().toInt(), 40);

    // The week is moved once through the fixture and once through the accessibility interface, so
    // that both directions are checked: the spoken value follows the bar, and the bar and the
    // progress text follow a value set by a screen reader.
    m_fixture->selectWeek(20);
    QCOMPARE(readable->text(QAccessible::Value), QStringLiteral("Settimana 20"));
    QCOMPARE(readable->text(QAccessible::Description), QStringLiteral("Settimana 20"));
    QCOMPARE(value->currentValue().toInt(), 20);

    // A screen reader's own move is the user's: the panels follow it.
    value->setCurrentValue(21);
    QCOMPARE(control<TrackBar>(w, "TBSettimane")->position(), 21);
    QCOMPARE(readable->text(QAccessible::Value), QStringLiteral("Settimana 21"));
    QCOMPARE(control<DBMemo>(w, "DBMemo2")->toPlainText(), F::weekText(21));

    // Back to the week the window opened with, which the other tests expect.
    m_fixture->selectWeek(12);
    QCOMPARE(readable->text(QAccessible::Value), QStringLiteral("Settimana 12"));
}

void TestMainLayout::focusRingOnEveryControl_data()
{
    QTest::addColumn<QString>("name");
    // The same controls as in tabOrder() except the contact card, which is hidden while closed and
    // so cannot take the focus.
    for (const char *name : {"TBSettimane", "DBMemo2", "DBMemo5", "DBMemo4", "BBStampa", "DBGrid1",
                             "DTPAppuntamento", "DBMemo3", "BBNew", "BBCancella", "DBEMamma", "DMestruazione",
                             "BBContatti", "BBInfo", "DBMemo1"})
        QTest::newRow(name) << name;
}

// The control with the keyboard focus has a ring round it in the ring's
// colour, read-only panels and buttons included; the others have none.
void TestMainLayout::focusRingOnEveryControl()
{
    QFETCH(QString, name);
    QWidget *widget = w->findChild<QWidget *>(name);
    QVERIFY(widget);
    w->activateWindow();
    widget->setFocus(Qt::TabFocusReason);
    // Activating a window can take effect later, so the test waits for the focus to arrive. Until
    // then there may be no focus widget at all, hence the test for null.
    QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), name);

    // The whole window is grabbed, not the control, because the ring lies outside the control's
    // own rectangle.
    const QImage shot = w->grab().toImage();
    const QRect r = widget->geometry();
    const QColor ring = FocusFrame::colour();
    // One pixel beyond the middle of each side. For the week bar, which covers x 232 to 1000 and y
    // 222 to 254, these are x 231 and 1001 at y 238, and y 221 and 255 at the middle column.
    for (const QPoint &outside : {QPoint(r.left() - 1, r.center().y()), QPoint(r.right() + 1, r.center().y()),
                                  QPoint(r.center().x(), r.top() - 1), QPoint(r.center().x(), r.bottom() + 1)})
        QCOMPARE(shot.pixelColor(outside), ring);
    // The ring left the control that had it before.
    QWidget *other = name == QLatin1String("DBMemo2") ? control<DBMemo>(w, "DBMemo5") : control<DBMemo>(w, "DBMemo2");
    const QRect o = other->geometry();
    QVERIFY(shot.pixelColor(o.left() - 1, o.center().y()) != ring);
}

// A window where nothing has the focus shows no ring anywhere.
void TestMainLayout::focusRingHiddenWithoutFocus()
{
    // A separate window whose only content is a label, which takes no keyboard focus, so the ring
    // has nothing to follow. The shared window could not show this, as its controls take the
    // focus.
    QWidget window;
    window.resize(200, 100);
    new QLabel(QStringLiteral("Mamma:"), &window);
    FocusFrame *ring = FocusFrame::follow(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!ring->isVisible());
    QCOMPARE(window.grab().toImage().pixelColor(90, 25), window.palette().color(QPalette::Window));
    // Showing the small window may have taken the activation, so the shared window gets it back.
    w->activateWindow();
}

int main(int argc, char **argv)
{
    // The application object gives every window Shift+F10.
    Application app(argc, argv);
    // Declared after the application object and so destroyed before it, since widgets need a
    // living application. The program's exit code is the one qExec returns, 0 when every test
    // passed.
    TestMainLayout test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_main_layout.moc"
