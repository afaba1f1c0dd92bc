#pragma once

#include "TableFiles.h"
#include "TestSupport.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>

class NidoraData;

class PreviewWindow;

// The main window and the report holder over fresh tables in a temporary
// working folder, the main window shown, the clock on a fixed day.
class ReportFixture
{
public:
    ReportFixture();
    ~ReportFixture();

    QString file(const QString &name) const { return m_dir.file(name); }

    void setSettings(const QString &titolo, const QString &report, const QString &nominativo);
    // Replaces every examination period, in this stored order.
    void setPeriods(const QVector<Period> &periods);
    // Moves the week bar and filters the periods for that week.
    void selectWeek(int week);
    // Renders the exam report and writes it as PDF; returns the file.
    QString renderPdf(const QString &name = QStringLiteral("esami.pdf"));

    // Clicks "Stampa"; script runs once the preview is on screen with all
    // its pages. The preview is closed afterwards if the script left it open;
    // returns once it is gone.
    void printWithPreview(const std::function<void(PreviewWindow *)> &script);
    // The report's preview window on screen, or null.
    static PreviewWindow *previewOnScreen();

private:
    TempWorkDir m_dir;
    std::unique_ptr<NidoraData> m_data;
};

// A word of a PDF as poppler reads it, in millimetres from the page's corner.
struct PdfWord
{
    int page; // 0-based
    QString text;
    QRectF box;
};

QVector<PdfWord> pdfWords(const QString &pdfFile);
int pdfPageCount(const QString &pdfFile);
QStringList pdfFontNames(const QString &pdfFile);
// One page rendered in grey at the given resolution.
QImage pdfPageImage(const QString &pdfFile, int page, int dpi);
// Whether any pixel darker than mid-grey lies in the area (millimetres).
bool hasInk(const QImage &page, const QRectF &areaMm);
