#pragma once

#include "ReportText.h"

#include <QColor>
#include <QSizeF>
#include <QString>
#include <memory>
#include <vector>

class ReportPage;

// A horizontal strip of a report, printed as a whole: the title band once at
// the top of the first page, the detail band once per record of the data set.
// Its items are printed in the order they were added.
class ReportBand
{
public:
    enum Type { Title, Detail };

    ReportBand(const QString &name, Type type, const QSizeF &size);

    const QString &name() const { return m_name; }
    Type type() const { return m_type; }
    QSizeF size() const { return m_size; } // millimetres
    QColor color() const { return m_color; }
    void setColor(const QColor &color) { m_color = color; }

    ReportText *addText(const QString &name, const QRectF &geometry, const QFont &font);
    const std::vector<std::unique_ptr<ReportText>> &items() const { return m_items; }
    ReportText *item(const QString &name) const;

    // Prints the band with its top-left at origin (millimetres on the page).
    void print(ReportPage &page, const QPointF &origin) const;

private:
    QString m_name;
    Type m_type;
    QSizeF m_size;
    QColor m_color = Qt::white;
    std::vector<std::unique_ptr<ReportText>> m_items;
};
