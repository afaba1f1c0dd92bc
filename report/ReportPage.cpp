#include "ReportPage.h"

#include <QDataStream>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

QFont ReportPage::Element::font() const
{
    QFont f(family);
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    f.setItalic(italic);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

bool ReportPage::Element::operator==(const Element &o) const
{
    return kind == o.kind && rect == o.rect && color == o.color && origin == o.origin && text == o.text
           && family == o.family && qFuzzyCompare(pointSize, o.pointSize) && bold == o.bold
           && italic == o.italic;
}

void ReportPage::addBox(const QRectF &rect, const QColor &color)
{
    Element e;
    e.kind = Element::Box;
    e.rect = rect;
    e.color = color;
    m_elements.append(e);
}

void ReportPage::addText(const QPointF &origin, const QString &text, const QFont &font, const QRectF &clip)
{
    Element e;
    e.kind = Element::Text;
    e.rect = clip;
    e.origin = origin;
    e.text = text;
    e.family = font.family();
    e.pointSize = font.pointSizeF();
    e.bold = font.bold();
    e.italic = font.italic();
    m_elements.append(e);
}

QStringList ReportPage::texts() const
{
    QStringList lines;
    for (const Element &e : m_elements) {
        if (e.kind == Element::Text)
            lines << e.text;
    }
    return lines;
}

void ReportPage::paint(QPainter &painter) const
{
    const QPaintDevice *device = painter.device();
    const qreal sx = device->logicalDpiX() / 25.4;
    const qreal sy = device->logicalDpiY() / 25.4;
    auto toDevice = [sx, sy](const QRectF &mm) {
        return QRectF(mm.x() * sx, mm.y() * sy, mm.width() * sx, mm.height() * sy);
    };

    for (const Element &e : m_elements) {
        if (e.kind == Element::Box) {
            painter.fillRect(toDevice(e.rect), e.color);
            continue;
        }
        const QFont font = e.font();
        const QFontMetricsF metrics(font, device);
        painter.save();
        // Text is cut at the right and bottom edges; the clip reaches one
        // device pixel further up and left, so that a coarse grid (a screen)
        // does not shave the first letters.
        painter.setClipRect(toDevice(e.rect).adjusted(-1, -1, 0, 0), Qt::IntersectClip);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(e.origin.x() * sx, e.origin.y() * sy + metrics.ascent()), e.text);
        painter.restore();
    }
}

QDataStream &operator<<(QDataStream &out, const ReportPage &page)
{
    out << quint32(page.m_elements.size());
    for (const ReportPage::Element &e : page.m_elements) {
        out << quint8(e.kind) << e.rect << e.color << e.origin << e.text << e.family << e.pointSize
            << e.bold << e.italic;
    }
    return out;
}

QDataStream &operator>>(QDataStream &in, ReportPage &page)
{
    quint32 count = 0;
    in >> count;
    page.m_elements.clear();
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        ReportPage::Element e;
        quint8 kind = 0;
        in >> kind >> e.rect >> e.color >> e.origin >> e.text >> e.family >> e.pointSize >> e.bold
            >> e.italic;
        if (kind > ReportPage::Element::Text) {
            in.setStatus(QDataStream::ReadCorruptData);
            break;
        }
        e.kind = ReportPage::Element::Kind(kind);
        page.m_elements.append(e);
    }
    return in;
}
