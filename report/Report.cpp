#include "Report.h"

#include "PreviewWindow.h"
#include "Printing.h"
#include "Table.h"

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
    const ReportBand *footer = band(ReportBand::PageFooter);
    const qreal top = m_margins.top();
    const qreal bottom = m_paperSize.height() - m_margins.bottom() - (footer ? footer->size().height() : 0);
    // A tiny tolerance keeps rounding from pushing a band that fits exactly.
    constexpr qreal kFit = 1e-6;
    const qreal left = m_margins.left();
    QVector<ReportPage> waiting; // with a footer, the pages wait for their count
    ReportPage page;
    qreal y = top;
    bool breakPending = false;

    auto finishPage = [&] {
        if (footer) {
            waiting.append(page);
        } else {
            document.addPage(page);
            emit pageRendered(page);
        }
        page = ReportPage();
        y = top;
        breakPending = false;
    };
    auto startBand = [&] {
        if (breakPending)
            finishPage();
    };
    auto placeFlow = [&](const ReportBand *band, const ReportBand::Flow &flow) {
        const int count = flow.lines.size();
        int from = 0;
        while (true) {
            if (y + flow.heightFrom(from) <= bottom + kFit) {
                band->printPart(page, QPointF(left, y), flow, from, count);
                y += flow.heightFrom(from);
                return;
            }
            // The last line after which this page may end.
            const qreal head = from == 0 ? flow.head : 0;
            auto fits = [&](int to) { return y + head + (to - from) * flow.lineHeight <= bottom + kFit; };
            int to = -1;
            for (int line = count - 1; line > from && to < 0; --line) {
                if (fits(line) && flow.canBreakBefore(line)
                    && (from > 0 || flow.head + line * flow.lineHeight >= flow.fixedBottom))
                    to = line;
            }
            if (to < 0 && y > top) {
                finishPage(); // the rest goes whole to a new page
                continue;
            }
            if (to < 0) {
                // Not even a whole page holds a permitted break: fill it.
                to = from + 1;
                while (to + 1 < count && fits(to + 1))
                    ++to;
            }
            band->printPart(page, QPointF(left, y), flow, from, to);
            finishPage();
            from = to;
            while (from < count - 1 && flow.lines.at(from).text.isEmpty())
                ++from; // no blank line heads a page
        }
    };
    auto place = [&](const ReportBand *band) {
        startBand();
        const ReportBand::Flow flow = band->flow();
        if (flow.flows()) {
            placeFlow(band, flow);
        } else {
            if (y > top && y + band->size().height() > bottom + kFit)
                finishPage();
            band->print(page, QPointF(left, y));
            y += band->size().height();
        }
        breakPending = band->pageBreakAfter();
    };
    // The height a band needs on a page to begin there: whole, or down to
    // its first permitted break.
    auto leadHeight = [](const ReportBand *band) {
        const ReportBand::Flow flow = band->flow();
        if (!flow.flows())
            return band->size().height();
        int line = 1;
        while (line < flow.lines.size() && !flow.canBreakBefore(line))
            ++line;
        return qMax(flow.head + line * flow.lineHeight, flow.fixedBottom);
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
    for (const auto &sub : m_bands) {
        if (sub->type() != ReportBand::SubDetail)
            continue;
        const int count = sub->recordCount();
        for (int i = 0; i < count; ++i) {
            sub->selectRecord(i);
            const ReportBand *header = i == 0 ? sub->header() : nullptr;
            if (header) {
                startBand();
                // The header stays with the first lines of what it opens.
                if (y > top && y + header->size().height() + leadHeight(sub.get()) > bottom + kFit)
                    finishPage();
                place(header);
            }
            place(sub.get());
        }
    }
    finishPage();
    if (footer) {
        m_pageCount = waiting.size();
        for (int i = 0; i < waiting.size(); ++i) {
            m_pageNumber = i + 1;
            ReportPage &done = waiting[i];
            footer->print(done, QPointF(left, bottom));
            document.addPage(done);
            emit pageRendered(done);
        }
        m_pageNumber = 0;
        m_pageCount = 0;
    }
    emit progressChanged(recordCount, recordCount);
    return document;
}

ReportPrinter *Report::printer(QString *failure)
{
    if (!m_printer) {
        if (PrintingModule *printing = Printing::module(failure))
            m_printer = printing->newPrinter(m_paperSize, m_margins, m_title);
    }
    return m_printer.get();
}

void Report::preview()
{
    if (m_preview) {
        m_preview->raise();
        m_preview->activateWindow();
        return;
    }

    // The printer is made when the preview first needs it; the preview goes
    // with the report (see the destructor).
    auto *window = new PreviewWindow([this](QString *failure) { return printer(failure); });
    window->setObjectName(objectName() + QStringLiteral("Preview"));
    // Gone once closed; the program does not wait for it to end.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setAttribute(Qt::WA_QuitOnClose, false);
    m_preview = window;
    const auto pageLink = connect(this, &Report::pageRendered, window, &PreviewWindow::addPage);
    const auto progressLink = connect(this, &Report::progressChanged, window, &PreviewWindow::setProgress);
    window->beginDocument(m_paperSize, m_title);
    window->setFileName(m_fileName);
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
