/*
 * Prints a band of text items onto report pages, either whole at its drawn size or, when one
 * stretching item has more lines than fit its height, in parts across pages. flow measures the
 * band and finds that item; the caller then picks line ranges with heightFrom and canBreakBefore
 * and passes them, with the same Flow, to printPart.
 */
#include "ReportBand.h"

#include "ReportPage.h"

ReportBand::ReportBand(const QString &name, Type type, const QSizeF &size)
    : m_name(name), m_type(type), m_size(size)
{
}

ReportText *ReportBand::addText(const QString &name, const QRectF &geometry, const QFont &font)
{
    m_items.push_back(std::make_unique<ReportText>(name, geometry, font));
    return m_items.back().get();
}

ReportText *ReportBand::item(const QString &name) const
{
    for (const auto &text : m_items) {
        if (text->name() == name)
            return text.get();
    }
    return nullptr;
}

void ReportBand::setRecords(std::function<int()> count, std::function<void(int)> select)
{
    m_count = std::move(count);
    m_select = std::move(select);
}

void ReportBand::selectRecord(int index) const
{
    if (m_select)
        m_select(index);
}

qreal ReportBand::Flow::heightFrom(int from) const
{
    return (from == 0 ? head : 0) + (lines.size() - from) * lineHeight + tail;
}

bool ReportBand::Flow::canBreakBefore(int line) const
{
    if (line <= 0 || line >= lines.size())
        return false;
    if (lines.at(line).paragraphStart)
        return true;
    // Inside a paragraph: two of its lines at least on either side.
    int start = line - 1;
    while (start > 0 && !lines.at(start).paragraphStart)
        --start;
    int end = line;
    while (end < lines.size() - 1 && !lines.at(end).paragraphEnd)
        ++end;
    return line - start >= 2 && end - line + 1 >= 2;
}

ReportBand::Flow ReportBand::flow() const
{
    Flow flow;
    const ReportText *stretch = nullptr;
    for (const auto &text : m_items) {
        // Only the first stretching item flows; a further one counts as fixed, like the rest.
        if (text->stretch() && !stretch)
            stretch = text.get();
        else
            flow.fixedBottom = qMax(flow.fixedBottom, text->geometry().bottom());
    }
    if (!stretch)
        return flow;
    flow.lines = stretch->lines();
    flow.lineHeight = stretch->lineHeight();
    // Text that fits the item's own height leaves the band as drawn.
    if (flow.lines.size() * flow.lineHeight <= stretch->geometry().height())
        return flow;
    flow.stretch = stretch;
    flow.head = stretch->geometry().top();
    // The space drawn below the item is kept under its last line; an item reaching past the band's
    // bottom gives 0, not a negative height.
    flow.tail = qMax<qreal>(0, m_size.height() - stretch->geometry().bottom());
    return flow;
}

qreal ReportBand::height() const
{
    const Flow f = flow();
    return f.flows() ? f.heightFrom(0) : m_size.height();
}

void ReportBand::print(ReportPage &page, const QPointF &origin) const
{
    const Flow f = flow();
    if (f.flows()) {
        printPart(page, origin, f, 0, f.lines.size());
        return;
    }
    page.addBox(QRectF(origin, m_size), m_color);
    for (const auto &text : m_items)
        text->print(page, origin, m_size.width());
}

void ReportBand::printPart(ReportPage &page, const QPointF &origin, const Flow &flow, int from, int to) const
{
    const qreal head = from == 0 ? flow.head : 0;
    // The tail belongs only to the part that holds the last line.
    const qreal height = head + (to - from) * flow.lineHeight + (to == flow.lines.size() ? flow.tail : 0);
    page.addBox(QRectF(origin, QSizeF(m_size.width(), height)), m_color);
    // The fixed items print once, with the first part.
    if (from == 0) {
        for (const auto &text : m_items) {
            if (text.get() != flow.stretch)
                text->print(page, origin, m_size.width());
        }
    }
    // In later parts head is 0, so the text starts right at the origin.
    flow.stretch->printLines(page, flow.lines, from, to,
                             QPointF(origin.x() + flow.stretch->geometry().left(), origin.y() + head));
}
