#pragma once

#include <QFont>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QVector>
#include <functional>

#include "Table.h"

class ReportPage;

// A text item of a report band: a fixed caption or a field of a table's
// current record, placed in millimetres within its band. It prints on a white
// background without a frame. An auto-size item takes the width of its text;
// a fixed one keeps its size, wraps words if asked and is cut at its edges; a
// stretching one keeps its width and grows downward to hold its whole text.
class ReportText
{
public:
    // A printed line of the item's text, and where it stands in its paragraph.
    struct Line
    {
        QString text;
        qreal width = 0; // millimetres
        bool paragraphStart = true;
        bool paragraphEnd = true;
    };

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
    // A stretching item wraps words; its band grows with it and may go on
    // over the next page between two of its lines (see Report).
    bool stretch() const { return m_stretch; }
    void setStretch(bool on) { m_stretch = on; }

    // The caption, or the field's text in the data set's current record.
    QString text() const;

    // Prints the item on the page with its band's top-left at bandOrigin; an
    // auto-size item grows no further than the band's right edge.
    void print(ReportPage &page, const QPointF &bandOrigin, qreal bandWidth) const;

    // The text broken into lines at the item's width, as it prints, and the
    // height of one line (millimetres).
    QVector<Line> lines() const;
    qreal lineHeight() const;
    // Prints lines [from, to) of those, the first with its top at topLeft,
    // on white as wide as the item; nothing shows outside those lines.
    void printLines(ReportPage &page, const QVector<Line> &lines, int from, int to, const QPointF &topLeft) const;

private:
    // Where a line starts in its box, by the text's alignment.
    qreal lineLeft(const QRectF &box, const Line &line) const;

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
    bool m_stretch = false;
};
