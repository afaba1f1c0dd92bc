// Every text on a background the layout fixes stays readable (WCAG AA,
// contrast of at least 4.5:1) under a light, a dark and a high-contrast
// system palette, measured on the window as it is drawn; under high contrast
// the window takes the system's colours throughout.
#include "MainWindowFixture.h"

#include "Colours.h"
#include "DBGrid.h"
#include "DBMemo.h"
#include "F_Main.h"
#include "Label.h"
#include "WeekScale.h"

#include <QApplication>
#include <QHash>
#include <QTest>

namespace {

// Measures drawn text under three palettes: the application's own and the two built here. For each
// one the window is opened on freshly written tables, its texts are grabbed as images, and each
// image is reduced by pixel count to a background colour and the strongest contrast against it.
// The palette and GTK_THEME belong to the whole process, so they are set before the window is
// opened, and restored or cleared once it is closed. Because pixels are compared, a colour that a
// widget sets for itself counts as much as one from the palette.
QPalette darkPalette()
{
    QPalette p;
    const QColor window(0x24, 0x24, 0x24), base(0x1e, 0x1e, 0x1e), text(0xff, 0xff, 0xff);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
    p.setColor(QPalette::HighlightedText, text);
    return p;
}

QPalette highContrastPalette()
{
    QPalette p;
    const QColor black(0, 0, 0), white(255, 255, 255), yellow(255, 255, 0);
    // textsReadable accepts the Window or the Base colour as a background; here both are black, so
    // any other background fails.
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::AlternateBase, QPalette::Button})
        p.setColor(role, black);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, white);
    p.setColor(QPalette::Highlight, yellow);
    p.setColor(QPalette::HighlightedText, black);
    return p;
}

// The text's contrast in a drawn widget: its background is the commonest
// colour, its text the pixel that stands out most from it. 0 with no text.
double drawnContrast(const QImage &image, QColor *background = nullptr)
{
    QHash<QRgb, int> count;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++count[image.pixel(x, y)];
    QRgb commonest = 0;
    // Below any real count, so the first colour is taken; on a tie the one met first in the hash's
    // unspecified order stays.
    int most = -1;
    for (auto it = count.cbegin(); it != count.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            commonest = it.key();
        }
    double best = 0;
    for (auto it = count.cbegin(); it != count.cend(); ++it)
        best = qMax(best, Colours::contrast(QColor(commonest), QColor(it.key())));
    if (background)
        *background = QColor(commonest);
    // A single colour means no text was drawn. Its contrast with itself would be 1, so 0 tells
    // this case apart; both fail the 4.5 limit.
    return count.size() > 1 ? best : 0;
}

} // namespace

class TestThemeContrast : public QObject
{
    Q_OBJECT

private slots:
    void textsReadable_data();
    void textsReadable();
};

void TestThemeContrast::textsReadable_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<bool>("highContrast");
    // Read before any row has run, so this is the palette from before the test's first setPalette.
    QTest::newRow("light") << QApplication::palette() << false;
    QTest::newRow("dark") << darkPalette() << false;
    QTest::newRow("high contrast") << highContrastPalette() << true;
}

void TestThemeContrast::textsReadable()
{
    QFETCH(QPalette, palette);
    QFETCH(bool, highContrast);
    const QPalette before = QApplication::palette();
    QApplication::setPalette(palette);
    if (highContrast)
        qputenv("GTK_THEME", "HighContrast");
    else
        qunsetenv("GTK_THEME");

    MainWindowFixture fixture;
    // 84 days put the window on week 12, which has both a period and a week text, so DBMemo1 and
    // DBMemo2 have something to draw.
    fixture.writeStandardTables(12 * 7);
    fixture.writeSettings(12 * 7);
    TFNidora *w = fixture.open();

    // Every text of the window: the labels, the week numbers, the panels'
    // texts and the diary's cells.
    QList<QPair<QString, QImage>> drawn;
    for (Label *label : w->findChildren<Label *>())
        if (label->isVisible() && !label->text().trimmed().isEmpty())
            drawn.append({label->objectName(), label->grab().toImage()});
    drawn.append({QStringLiteral("Label14"), w->findChild<WeekScale *>(QStringLiteral("Label14"))->grab().toImage()});
    for (const char *name : {"DBMemo1", "DBMemo2"}) {
        auto *memo = w->findChild<DBMemo *>(QLatin1String(name));
        QVERIFY2(!memo->toPlainText().isEmpty(), name);
        drawn.append({QLatin1String(name), memo->viewport()->grab().toImage()});
    }
    auto *memo = w->findChild<DBMemo *>(QStringLiteral("DBMemo5"));
    // The standard tables leave the note empty, and an empty note would give no contrast to
    // measure, so one is typed.
    QTest::keyClicks(memo, QStringLiteral("Nota"));
    drawn.append({QStringLiteral("DBMemo5"), memo->viewport()->grab().toImage()});

    for (const auto &[name, image] : std::as_const(drawn)) {
        QColor background;
        const double ratio = drawnContrast(image, &background);
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1: contrast %2:1 on %3")
                                              .arg(name, QString::number(ratio, 'f', 2), background.name())));
        // A readable text is not enough here: a fixed pastel behind black letters would pass the
        // ratio, but not this comparison.
        if (highContrast)
            QVERIFY2(background == palette.color(QPalette::Window) || background == palette.color(QPalette::Base),
                     qPrintable(QStringLiteral("%1 keeps a fixed colour %2").arg(name, background.name())));
    }
    fixture.close();
    qunsetenv("GTK_THEME");
    QApplication::setPalette(before);
}

QTEST_MAIN(TestThemeContrast)
#include "tst_theme_contrast.moc"
