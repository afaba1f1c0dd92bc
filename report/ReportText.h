#pragma once

#include <QFont>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <functional>

#include "Table.h"

class ReportPage;

// A text item of a report band: a fixed caption or a field of a table's
// current record, placed in millimetres within its band. It prints on a white
// background without a frame. An auto-size item takes the width of its text;
// a fixed one keeps its size, wraps words if asked and is cut at its edges.
class ReportText
{
public:
    ReportText(const QString &name, const QRectF &geometry, const QFont &font);

    const QString &name() const { return m_name; }
    QRectF geometry() const { return m_geometry; }
    const QFont &font() const { return m_font; }

    void setCaption(const QString &caption) { m_caption = caption; }
    void setDataField(Table *dataSet, const QString &fieldName);
    // A text computed when the item prints, in place of a caption.
    void setTextSource(std::function<QString()> source) { m_source = std::move(source); }
    Table *dataSet() const { return m_dataSet; }
    const QString &dataField() const { return m_fieldName; }

    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment) { m_alignment = alignment; }
    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool on) { m_autoSize = on; }
    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool on) { m_wordWrap = on; }

    // The caption, or the field's text in the data set's current record.
    QString text() const;

    // Prints the item on the page with its band's top-left at bandOrigin; an
    // auto-size item grows no further than the band's right edge.
    void print(ReportPage &page, const QPointF &bandOrigin, qreal bandWidth) const;

private:
    QString m_name;
    QRectF m_geometry;
    QFont m_font;
    QString m_caption;
    std::function<QString()> m_source;
    QPointer<Table> m_dataSet;
    QString m_fieldName;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    bool m_autoSize = false;
    bool m_wordWrap = true;
};
