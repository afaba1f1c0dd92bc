// The pictures, glyphs and icon compiled into the `resources` library can be
// opened by a program that links it, with the sizes the windows are laid out for.
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QSize>
#include <QString>
#include <QtTest>

class TestResources : public QObject
{
    Q_OBJECT

private:
    static QSet<QRgb> colours(const QImage &image)
    {
        QSet<QRgb> seen;
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < argb.height(); ++y)
            for (int x = 0; x < argb.width(); ++x) {
                const QRgb p = argb.pixel(x, y);
                seen.insert(qAlpha(p) == 0 ? 0u : p);
            }
        return seen;
    }

private slots:
    void pictures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("size");
        QTest::newRow("basket") << ":/images/basket.jpg" << QByteArray("jpeg") << QSize(153, 114);
        QTest::newRow("twins") << ":/images/twins.jpg" << QByteArray("jpeg") << QSize(153, 114);
        QTest::newRow("logo") << ":/images/logo.bmp" << QByteArray("bmp") << QSize(140, 84);
        QTest::newRow("egg") << ":/images/egg.jpg" << QByteArray("jpeg") << QSize(187, 120);
        QTest::newRow("banner") << ":/images/banner.jpg" << QByteArray("jpeg") << QSize(400, 110);
    }

    void pictures()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, format);
        QFETCH(QSize, size);
        QVERIFY2(QFile::exists(path), qPrintable(path));
        if (!QImageReader::supportedImageFormats().contains(format))
            QSKIP("no image reader for this format in this Qt installation");
        QImageReader reader(path);
        QCOMPARE(reader.format(), format);
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(image.size(), size);
        QVERIFY(!image.hasAlphaChannel());
    }

    void glyphs_data()
    {
        QTest::addColumn<QString>("path");
        for (const char *name : {"info", "contacts", "print", "new", "delete"})
            QTest::newRow(name) << QStringLiteral(":/glyphs/%1.xpm").arg(QLatin1String(name));
    }

    void glyphs()
    {
        QFETCH(QString, path);
        const QImage image(path);
        QVERIFY2(!image.isNull(), qPrintable(path));
        // Normal and disabled states, 16 x 16 each, side by side.
        QCOMPARE(image.size(), QSize(32, 16));
        QVERIFY(image.hasAlphaChannel());
        QVERIFY(colours(image).size() <= 16);
        // The bottom-left pixel is the transparent colour.
        QCOMPARE(qAlpha(image.pixel(0, 15)), 0);
        // Both states draw something, and the disabled one only in greys.
        const QImage normal = image.copy(0, 0, 16, 16);
        const QImage disabled = image.copy(16, 0, 16, 16);
        QVERIFY(colours(normal).size() > 2);
        bool painted = false;
        for (const QRgb p : colours(disabled)) {
            if (qAlpha(p) == 0)
                continue;
            painted = true;
            QCOMPARE(qRed(p), qGreen(p));
            QCOMPARE(qGreen(p), qBlue(p));
        }
        QVERIFY(painted);
        // The disabled state has the outline of the normal one.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                QCOMPARE(qAlpha(disabled.pixel(x, y)) == 0, qAlpha(normal.pixel(x, y)) == 0);
    }

    void icon()
    {
        const QImage png(QStringLiteral(":/icons/nidora.png"));
        QVERIFY(!png.isNull());
        QCOMPARE(png.size(), QSize(32, 32));
        QVERIFY(png.hasAlphaChannel());
        QVERIFY(colours(png).size() <= 16);
        QCOMPARE(qAlpha(png.pixel(0, 0)), 0);   // corners stay clear
        QVERIFY(qAlpha(png.pixel(16, 16)) > 0); // the rulers cross in the middle

        QVERIFY(QFile::exists(QStringLiteral(":/icons/nidora.ico")));
        if (!QImageReader::supportedImageFormats().contains("ico"))
            QSKIP("no icon reader in this Qt installation");
        const QImage ico(QStringLiteral(":/icons/nidora.ico"));
        QVERIFY(!ico.isNull());
        QCOMPARE(ico.size(), QSize(32, 32));
    }
};

QTEST_MAIN(TestResources)
#include "tst_resources.moc"
