// The main window on a 1366 x 768 screen at the font size of the run
// (QT_FONT_DPI 96, 144 or 192: 100, 150 and 200 %): it opens inside the
// screen's free area, and its controls keep the layout's proportions.
#include "MainWindowFixture.h"

#include "DBGrid.h"
#include "DBMemo.h"
#include "F_Main.h"
#include "Label.h"
#include "TrackBar.h"

#include <QHash>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>

class TestWindowSize : public QObject
{
    Q_OBJECT

private slots:
    void fitsTheScreenInProportion();
    void resizeKeepsThePlaces();
};

namespace {

// The layout's places of a few controls, one per kind and column.
const QList<QPair<const char *, QRect>> &designPlaces()
{
    static const QList<QPair<const char *, QRect>> places{
        {"BBInfo", {376, 8, 137, 25}},          {"DBEMamma", {96, 40, 497, 28}},
        {"TBSettimane", {232, 222, 769, 33}},   {"DBMemo1", {8, 296, 297, 225}},
        {"DBMemo4", {8, 560, 297, 105}},        {"DBMemo5", {312, 560, 337, 105}},
        {"DBGrid1", {656, 296, 345, 225}},      {"BBCancella", {928, 528, 75, 25}},
        {"DTPAppuntamento", {816, 528, 89, 24}}, {"DBMemo3", {656, 560, 345, 105}},
    };
    return places;
}

void checkProportions(TFNidora *w)
{
    const qreal scale = qMin(w->width() / 1015.0, w->height() / 671.0);
    for (const auto &[name, design] : designPlaces()) {
        auto *control = w->findChild<QWidget *>(QLatin1String(name));
        QVERIFY2(control, name);
        const QRect want(qRound(design.x() * scale), qRound(design.y() * scale), qRound(design.width() * scale),
                         qRound(design.height() * scale));
        const QRect got = control->geometry();
        QVERIFY2(qAbs(got.x() - want.x()) <= 1 && qAbs(got.y() - want.y()) <= 1
                     && qAbs(got.width() - want.width()) <= 1 && qAbs(got.height() - want.height()) <= 1,
                 qPrintable(QStringLiteral("%1 at %2,%3 %4x%5, expected %6,%7 %8x%9")
                                .arg(QLatin1String(name))
                                .arg(got.x()).arg(got.y()).arg(got.width()).arg(got.height())
                                .arg(want.x()).arg(want.y()).arg(want.width()).arg(want.height())));
        // Nothing is cut at the window's edges.
        QVERIFY2(w->rect().contains(got), name);
    }
    // Fonts follow: the week label's 12 pt (16 pixels) and the memos' 10 pt (13 pixels).
    QCOMPARE(w->findChild<Label *>(QStringLiteral("Label5"))->font().pixelSize(), qMax(1, qRound(16 * scale)));
    QCOMPARE(w->findChild<DBMemo *>(QStringLiteral("DBMemo1"))->font().pixelSize(), qMax(1, qRound(13 * scale)));
    // The appointment column keeps its share of the grid.
    auto *grid = w->findChild<DBGrid *>(QStringLiteral("DBGrid1"));
    QVERIFY(qAbs(grid->columnWidth(1) - qRound(244 * qRound(13 * scale) / 13.0)) <= 1);
    // The labels' texts end before the next control's start, as in the layout.
    auto *weeks = w->findChild<Label *>(QStringLiteral("Label5"));
    QVERIFY(weeks->geometry().right() < w->findChild<Label *>(QStringLiteral("Lsettimane"))->x() + 2);
}

} // namespace

void TestWindowSize::fitsTheScreenInProportion()
{
    MainWindowFixture fixture;
    fixture.writeStandardTables(12 * 7);
    TFNidora *w = fixture.open();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const QRect available = w->screen()->availableGeometry();
    qInfo("screen %dx%d (device ratio %.2f), window %dx%d", available.width(), available.height(),
          w->devicePixelRatioF(), w->width(), w->height());
    QVERIFY2(available.contains(w->frameGeometry()), "the window and its frame lie inside the screen's free area");
    if (qFuzzyCompare(w->devicePixelRatioF() * w->logicalDpiY() / 96.0, 1.0))
        QCOMPARE(w->size(), QSize(1015, 671)); // at 100 %, the layout's own size
    checkProportions(w);
    fixture.close();
}

// Once open, the window may be made larger or smaller: every control stays
// where the opening put it.
void TestWindowSize::resizeKeepsThePlaces()
{
    MainWindowFixture fixture;
    fixture.writeStandardTables(12 * 7);
    TFNidora *w = fixture.open();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QHash<QString, QRect> opened;
    for (const auto &[name, design] : designPlaces())
        opened.insert(QLatin1String(name), w->findChild<QWidget *>(QLatin1String(name))->geometry());
    const int weekFont = w->findChild<Label *>(QStringLiteral("Label5"))->font().pixelSize();
    for (const QSize size : {QSize(800, 560), w->size() + QSize(200, 100), QSize(700, 700)}) {
        w->resize(size);
        QTRY_COMPARE(w->size(), size);
        for (auto it = opened.cbegin(); it != opened.cend(); ++it)
            QCOMPARE(w->findChild<QWidget *>(it.key())->geometry(), it.value());
        QCOMPARE(w->findChild<Label *>(QStringLiteral("Label5"))->font().pixelSize(), weekFont);
    }
    fixture.close();
}

QTEST_MAIN(TestWindowSize)
#include "tst_window_size.moc"
