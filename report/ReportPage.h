#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QVector>

class QDataStream;
class QPainter;

// One printed page, held as what is drawn on it in millimetres from the
// paper's top-left corner: filled boxes and single lines of text, painted in
// the order they were added. Lines are already broken and placed, so every
// device shows the same page.
class ReportPage
{
public:
    struct Element
    {
        enum Kind : quint8 { Box, Text };
        Kind kind = Box;
        QRectF rect;      // Box: the area filled; Text: the clip of the line
        QColor color;     // Box only
        QPointF origin;   // Text: top-left of the line
        QString text;
        QString family;
        qreal pointSize = 10;
        bool bold = false;
        bool italic = false;

        QFont font() const;
        bool operator==(const Element &other) const;
    };

    void addBox(const QRectF &rect, const QColor &color);
    // A line whose top-left stands at origin, cut at clip.
    void addText(const QPointF &origin, const QString &text, const QFont &font, const QRectF &clip);

    const QVector<Element> &elements() const { return m_elements; }
    bool isEmpty() const { return m_elements.isEmpty(); }
    // The text lines of the page, top to bottom as added.
    QStringList texts() const;

    // Paints the page on the painter's device; millimetres are turned into
    // device units by the device's own resolution, so fonts keep their size.
    void paint(QPainter &painter) const;

    bool operator==(const ReportPage &other) const { return m_elements == other.m_elements; }

    friend QDataStream &operator<<(QDataStream &out, const ReportPage &page);
    friend QDataStream &operator>>(QDataStream &in, ReportPage &page);

private:
    QVector<Element> m_elements;
};
