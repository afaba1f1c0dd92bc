#pragma once

#include "ReportPage.h"

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <QVector>

class QPagedPaintDevice;

// The pages of a rendered report and the paper they are laid out on. It is
// what the preview shows, prints and saves: as PDF for anyone to read, or in
// the program's own page format, which the preview can load again.
class ReportDocument
{
public:
    ReportDocument() = default;
    explicit ReportDocument(const QSizeF &paperSize) : m_paperSize(paperSize) {}

    QSizeF paperSize() const { return m_paperSize; } // millimetres
    int pageCount() const { return m_pages.size(); }
    const ReportPage &page(int index) const { return m_pages.at(index); }
    const QVector<ReportPage> &pages() const { return m_pages; }
    void addPage(const ReportPage &page) { m_pages.append(page); }

    // The pages as a PDF document.
    QByteArray pdf(const QString &title = QString()) const;
    // Writes the PDF as a whole or not at all; an empty string when written,
    // else the message that names the file and the cause (any old file is
    // left as it was).
    QString writePdf(const QString &fileName, const QString &title = QString()) const;
    // Paints the pages fromPage to toPage (counted from 1; 0 for the first,
    // or the last) on a printer's device, the whole range copies times.
    void print(QPagedPaintDevice &device, int fromPage = 0, int toPage = 0, int copies = 1) const;

    // The program's own page format: suffix, and reading and writing it.
    static QString nativeSuffix() { return QStringLiteral("nrep"); }
    QByteArray saved() const;
    // Written like writePdf(), with the same answer.
    QString save(const QString &fileName) const;
    // Replaces this document with the one in the file; false (and the
    // document unchanged) when the file is missing or not a saved report.
    bool load(const QString &fileName);

private:
    void paintPages(QPagedPaintDevice &device, int from, int to, int copies = 1) const;

    QSizeF m_paperSize{210, 297};
    QVector<ReportPage> m_pages;
};
