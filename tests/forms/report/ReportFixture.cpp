#include "ReportFixture.h"

#include "Clock.h"
#include "F_Main.h"
#include "NidoraData.h"
#include "F_Qresami.h"
#include "Field.h"
#include "PreviewWindow.h"
#include "Report.h"
#include "Table.h"
#include "TrackBar.h"

#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

ReportFixture::ReportFixture()
{
    Clock::setToday(QDate(2024, 3, 1));
    m_data = std::make_unique<NidoraData>();
    FNidora = new TFNidora(*m_data);
    FQresami = new TFQresami(*m_data);
    FNidora->setReportPreview([] { FQresami->preview(); });
    FNidora->show();
}

ReportFixture::~ReportFixture()
{
    FNidora->close();
    delete FQresami;
    delete FNidora;
    FQresami = nullptr;
    FNidora = nullptr;
    Clock::reset();
}

void ReportFixture::setSettings(const QString &titolo, const QString &report, const QString &nominativo)
{
    FNidora->data().TNidora->edit();
    FNidora->data().TNidoraTitolo->setAsString(titolo);
    FNidora->data().TNidoraReport->setAsString(report);
    FNidora->data().TNidoraNominativo->setAsString(nominativo);
    FNidora->data().TNidora->post();
}

void ReportFixture::setPeriods(const QVector<Period> &periods)
{
    Table *t = FNidora->data().Tesami;
    t->setFiltered(false);
    while (!t->isEmpty()) {
        t->first();
        t->remove();
    }
    for (const Period &p : periods) {
        t->append();
        FNidora->data().TesamiWeekstart->setAsInteger(p.weekStart);
        FNidora->data().TesamiWeekend->setAsInteger(p.weekEnd);
        FNidora->data().TesamiTitolo->setAsString(p.titolo);
        FNidora->data().TesamiEsami->setAsString(p.esami);
        FNidora->data().TesamiNote->setAsString(p.note);
        t->post();
    }
    t->setFiltered(true);
}

void ReportFixture::selectWeek(int week)
{
    control<TrackBar>(FNidora, "TBSettimane")->setPosition(week);
    FNidora->data().Tesami->setFiltered(true);
}

QString ReportFixture::renderPdf(const QString &name)
{
    const QString path = m_dir.file(name);
    const QString failure = control<Report>(FQresami, "QREsami")->render().writePdf(path);
    if (!failure.isEmpty())
        qWarning("%s", qPrintable(failure));
    return path;
}

void ReportFixture::printWithPreview(const std::function<void(PreviewWindow *)> &script)
{
    QTest::mouseClick(control<QPushButton>(FNidora, "BBStampa"), Qt::LeftButton);
    QPointer<PreviewWindow> window = previewOnScreen();
    QVERIFY2(window, "no preview on screen");
    QTRY_VERIFY(!window->isGenerating());
    script(window);
    if (window)
        window->close();
    QTRY_VERIFY(!window);
}

PreviewWindow *ReportFixture::previewOnScreen()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("QREsamiPreview") && widget->isVisible())
            return qobject_cast<PreviewWindow *>(widget);
    }
    return nullptr;
}

// ---- reading PDF files back with poppler --------------------------------------------------

namespace {

QByteArray runTool(const QString &tool, const QStringList &arguments)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) {
        qWarning("%s not found: install poppler-utils", qPrintable(tool));
        return {};
    }
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return process.readAllStandardOutput();
}

constexpr double kMmPerPoint = 25.4 / 72.0;

} // namespace

QVector<PdfWord> pdfWords(const QString &pdfFile)
{
    const QString html = QString::fromUtf8(runTool(QStringLiteral("pdftotext"),
                                                   {QStringLiteral("-bbox"), pdfFile, QStringLiteral("-")}));
    static const QRegularExpression tag(
        QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QVector<PdfWord> words;
    int page = -1;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
        QString text = m.captured(5);
        text.replace(QLatin1String("&amp;"), QLatin1String("&"))
            .replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&apos;"), QLatin1String("'"));
        words.append({page, text, QRectF(topLeft * kMmPerPoint, bottomRight * kMmPerPoint)});
    }
    return words;
}

int pdfPageCount(const QString &pdfFile)
{
    const QString info = QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {pdfFile}));
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QStringList pdfFontNames(const QString &pdfFile)
{
    const QStringList lines = QString::fromUtf8(runTool(QStringLiteral("pdffonts"), {pdfFile}))
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList names;
    for (int i = 2; i < lines.size(); ++i) // two header lines
        names << lines.at(i).section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    return names;
}

QImage pdfPageImage(const QString &pdfFile, int page, int dpi)
{
    const QByteArray png = runTool(QStringLiteral("pdftoppm"),
                                   {QStringLiteral("-gray"), QStringLiteral("-png"), QStringLiteral("-r"),
                                    QString::number(dpi), QStringLiteral("-f"), QString::number(page + 1),
                                    QStringLiteral("-l"), QString::number(page + 1), pdfFile});
    QImage image = QImage::fromData(png, "PNG");
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    return image;
}

bool hasInk(const QImage &page, const QRectF &areaMm)
{
    const double dotsPerMm = page.dotsPerMeterX() / 1000.0;
    const QRect area = QRectF(areaMm.topLeft() * dotsPerMm, areaMm.bottomRight() * dotsPerMm).toRect()
                           .intersected(page.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(page.pixel(x, y)) < 128)
                return true;
        }
    }
    return false;
}
