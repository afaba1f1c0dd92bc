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

void ReportBand::print(ReportPage &page, const QPointF &origin) const
{
    page.addBox(QRectF(origin, m_size), m_color);
    for (const auto &text : m_items)
        text->print(page, origin, m_size.width());
}
