#include "PreviewIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

namespace {

const QColor kInk(0x20, 0x30, 0x50);
const QColor kPaper(Qt::white);
const QColor kAccent(0x2a, 0x6f, 0xc9);

// A sheet of paper with a folded corner.
void drawSheet(QPainter &p, const QRectF &r)
{
    QPainterPath path;
    const qreal fold = r.width() * 0.3;
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(kPaper);
    p.drawPath(path);
}

void drawMagnifier(QPainter &p)
{
    p.setPen(QPen(kInk, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(15.5, 15.5), QPointF(21.5, 21.5));
    p.setPen(QPen(kInk, 1.6));
    p.setBrush(QColor(0xe8, 0xf0, 0xfb));
    p.drawEllipse(QPointF(10, 10), 7.5, 7.5);
}

void drawTriangle(QPainter &p, qreal tipX, bool pointsLeft)
{
    const qreal base = pointsLeft ? tipX + 8 : tipX - 8;
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawPolygon(QPolygonF{QPointF(tipX, 12), QPointF(base, 5), QPointF(base, 19)});
}

void drawBar(QPainter &p, qreal x)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawRect(QRectF(x, 5, 2.5, 14));
}

void draw(QPainter &p, PreviewIcon kind)
{
    switch (kind) {
    case PreviewIcon::ZoomToFit:
        drawMagnifier(p);
        p.setPen(QPen(kInk, 1));
        p.setBrush(kPaper);
        p.drawRect(QRectF(7, 5.5, 6, 9));
        break;
    case PreviewIcon::Zoom100: {
        drawMagnifier(p);
        QFont font = p.font();
        font.setPixelSize(7);
        font.setBold(true);
        p.setFont(font);
        p.setPen(kInk);
        p.drawText(QRectF(2.5, 5, 15, 10), Qt::AlignCenter, QStringLiteral("1:1"));
        break;
    }
    case PreviewIcon::ZoomToWidth:
        drawMagnifier(p);
        p.setPen(QPen(kInk, 1.2));
        p.drawLine(QPointF(5.5, 10), QPointF(14.5, 10));
        p.drawPolyline(QPolygonF{QPointF(8, 7.5), QPointF(5.5, 10), QPointF(8, 12.5)});
        p.drawPolyline(QPolygonF{QPointF(12, 7.5), QPointF(14.5, 10), QPointF(12, 12.5)});
        break;
    case PreviewIcon::FirstPage:
        drawBar(p, 5);
        drawTriangle(p, 8.5, true);
        break;
    case PreviewIcon::PreviousPage:
        drawTriangle(p, 8, true);
        break;
    case PreviewIcon::NextPage:
        drawTriangle(p, 16, false);
        break;
    case PreviewIcon::LastPage:
        drawTriangle(p, 15.5, false);
        drawBar(p, 16.5);
        break;
    case PreviewIcon::PrinterSetup:
        drawSheet(p, QRectF(4, 2, 16, 20));
        p.setPen(QPen(kAccent, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(7, 6, 10, 13));
        break;
    case PreviewIcon::Print:
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(kPaper);
        p.drawRect(QRectF(7, 2.5, 10, 7));
        p.setBrush(QColor(0xb8, 0xc4, 0xd6));
        p.drawRoundedRect(QRectF(2.5, 9, 19, 9), 2, 2);
        p.setBrush(kPaper);
        p.drawRect(QRectF(6.5, 14.5, 11, 7));
        p.setPen(QPen(kInk, 0.8));
        p.drawLine(QPointF(8.5, 17), QPointF(15.5, 17));
        p.drawLine(QPointF(8.5, 19.2), QPointF(13.5, 19.2));
        break;
    case PreviewIcon::Save:
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(kAccent);
        p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 1.5, 1.5);
        p.setBrush(kPaper);
        p.drawRect(QRectF(7, 3.5, 10, 6));
        p.drawRect(QRectF(6.5, 13, 11, 7.5));
        break;
    case PreviewIcon::Load: {
        QPainterPath back;
        back.moveTo(2.5, 6);
        back.lineTo(9, 6);
        back.lineTo(11, 8);
        back.lineTo(19.5, 8);
        back.lineTo(19.5, 19.5);
        back.lineTo(2.5, 19.5);
        back.closeSubpath();
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(QColor(0xe0, 0xb0, 0x40));
        p.drawPath(back);
        p.setBrush(QColor(0xf4, 0xcf, 0x6a));
        p.drawPolygon(QPolygonF{QPointF(5, 11), QPointF(22, 11), QPointF(19.5, 19.5), QPointF(2.5, 19.5)});
        break;
    }
    case PreviewIcon::Close:
        p.setPen(QPen(QColor(0xb0, 0x28, 0x28), 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    }
}

QPixmap pixmap(PreviewIcon kind, int scale)
{
    QPixmap pm(24 * scale, 24 * scale);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    draw(p, kind);
    p.end();
    pm.setDevicePixelRatio(scale);
    return pm;
}

} // namespace

QIcon previewIcon(PreviewIcon kind)
{
    QIcon icon;
    icon.addPixmap(pixmap(kind, 1));
    icon.addPixmap(pixmap(kind, 2));
    return icon;
}
