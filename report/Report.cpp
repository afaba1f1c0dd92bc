#include "Report.h"

#include "PreviewWindow.h"
#include "Table.h"

#include <QPageLayout>
#include <QPrinter>

Report::Report(const QString &name, QObject *parent)
    : QObject(parent)
{
    setObjectName(name);
}

Report::~Report()
{
    delete m_preview.data();
}

ReportBand *Report::addBand(const QString &name, ReportBand::Type type, qreal height)
{
    const qreal width = m_paperSize.width() - m_margins.left() - m_margins.right();
    m_bands.push_back(std::make_unique<ReportBand>(name, type, QSizeF(width, height)));
    return m_bands.back().get();
}

ReportBand *Report::band(ReportBand::Type type) const
{
    for (const auto &b : m_bands) {
        if (b->type() == type)
            return b.get();
    }
    return nullptr;
}

ReportDocument Report::render()
{
    ReportDocument document(m_paperSize);
    const qreal top = m_margins.top();
    const qreal bottom = m_paperSize.height() - m_margins.bottom();
    ReportPage page;
    qreal y = top;

    auto finishPage = [&] {
        document.addPage(page);
        emit pageRendered(page);
        page = ReportPage();
        y = top;
    };
    auto place = [&](const ReportBand *band) {
        // A tiny tolerance keeps rounding from pushing a band that fits exactly.
        if (y > top && y + band->size().height() > bottom + 1e-6)
            finishPage();
        band->print(page, QPointF(m_margins.left(), y));
        y += band->size().height();
    };

    const int recordCount = m_dataSet ? m_dataSet->recordCount() : 0;
    emit progressChanged(0, recordCount);
    if (m_dataSet)
        m_dataSet->first();
    if (const ReportBand *title = band(ReportBand::Title))
        place(title);
    if (const ReportBand *detail = band(ReportBand::Detail)) {
        if (!m_dataSet || m_dataSet->eof()) {
            place(detail);
        } else {
            for (int done = 1; !m_dataSet->eof(); m_dataSet->next(), ++done) {
                place(detail);
                emit progressChanged(done, recordCount);
            }
        }
    }
    finishPage();
    emit progressChanged(recordCount, recordCount);
    return document;
}

QPrinter *Report::printer()
{
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setPageLayout(QPageLayout(QPageSize(m_paperSize, QPageSize::Millimeter, QString(),
                                                       QPageSize::FuzzyOrientationMatch),
                                             QPageLayout::Portrait, m_margins, QPageLayout::Millimeter));
        m_printer->setCopyCount(1);
        m_printer->setPrintRange(QPrinter::AllPages);
        m_printer->setDuplex(QPrinter::DuplexNone);
        m_printer->setDocName(m_title);
    }
    return m_printer.get();
}

void Report::preview()
{
    printer();
    if (m_preview) {
        m_preview->raise();
        m_preview->activateWindow();
        return;
    }

    auto *window = new PreviewWindow(printer());
    window->setObjectName(objectName() + QStringLiteral("Preview"));
    // Gone once closed; the program does not wait for it to end.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setAttribute(Qt::WA_QuitOnClose, false);
    m_preview = window;
    const auto pageLink = connect(this, &Report::pageRendered, window, &PreviewWindow::addPage);
    const auto progressLink = connect(this, &Report::progressChanged, window, &PreviewWindow::setProgress);
    window->beginDocument(m_paperSize, m_title);
    window->show();
    // An error of the data set (a pending value refused before the first
    // record) goes on to the caller's guard without the preview; only our
    // own frames lie between.
    try {
        render();
    } catch (...) {
        disconnect(pageLink);
        disconnect(progressLink);
        delete m_preview.data();
        throw;
    }
    disconnect(pageLink);
    disconnect(progressLink);
    window->endDocument();
}
