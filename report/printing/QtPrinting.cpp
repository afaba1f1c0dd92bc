#include "QtPrinting.h"

#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace {

class QtReportPrinter : public ReportPrinter
{
public:
    QtReportPrinter(const QSizeF &paperSize, const QMarginsF &margins, const QString &title)
        : m_printer(QPrinter::HighResolution)
    {
        m_printer.setPageLayout(QPageLayout(QPageSize(paperSize, QPageSize::Millimeter, QString(),
                                                      QPageSize::FuzzyOrientationMatch),
                                            QPageLayout::Portrait, margins, QPageLayout::Millimeter));
        m_printer.setCopyCount(1);
        m_printer.setPrintRange(QPrinter::AllPages);
        m_printer.setDuplex(QPrinter::DuplexNone);
        m_printer.setDocName(title);
    }

    QPagedPaintDevice *device() override { return &m_printer; }

    std::unique_ptr<QDialog> pageSetupDialog(QWidget *parent) override
    {
        auto dialog = std::make_unique<QPageSetupDialog>(&m_printer, parent);
        dialog->setObjectName(QStringLiteral("printerSetupDialog"));
        return dialog;
    }

    std::unique_ptr<QDialog> printDialog(int pageCount, QWidget *parent) override
    {
        auto dialog = std::make_unique<QPrintDialog>(&m_printer, parent);
        dialog->setMinMax(1, pageCount);
        return dialog;
    }

    Job startJob() override
    {
        m_printer.setFullPage(true);
        Job job;
        if (m_printer.printRange() == QPrinter::PageRange && m_printer.fromPage() > 0) {
            job.fromPage = m_printer.fromPage();
            job.toPage = m_printer.toPage();
        }
        // Where the print system makes the copies, the pages are sent once.
        job.copies = m_printer.supportsMultipleCopies() ? 1 : qMax(1, m_printer.copyCount());
        return job;
    }

private:
    QPrinter m_printer;
};

class QtPrinting : public PrintingModule
{
public:
    std::unique_ptr<ReportPrinter> newPrinter(const QSizeF &paperSize, const QMarginsF &margins,
                                              const QString &title) override
    {
        return std::make_unique<QtReportPrinter>(paperSize, margins, title);
    }
};

} // namespace

PrintingModule *qtPrinting()
{
    static QtPrinting printing;
    return &printing;
}
