#include "PageView.h"

#include <QAccessibleWidget>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace {

// The page as a screen reader sees it: a picture, named after its number,
// whose description is its text.
QAccessibleInterface *pageViewAccessible(const QString &, QObject *object)
{
    if (auto *view = qobject_cast<PageView *>(object))
        return new QAccessibleWidget(view, QAccessible::Graphic);
    return nullptr;
}

} // namespace

PageView::PageView(QWidget *parent)
    : QWidget(parent)
{
    static const bool accessible = [] {
        QAccessible::installFactory(pageViewAccessible);
        return true;
    }();
    Q_UNUSED(accessible);
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(sizeHint());
}

void PageView::setPage(const ReportPage &page, const QSizeF &paperSize)
{
    m_page = page;
    m_paperSize = paperSize;
    m_hasPage = true;
    m_cache = QImage();
    resize(sizeHint());
    update();
    // The page's lines, top to bottom, for a screen reader.
    setAccessibleDescription(page.texts().join(QLatin1Char('\n')));
}

void PageView::clear()
{
    m_page = ReportPage();
    m_hasPage = false;
    m_cache = QImage();
    update();
    setAccessibleDescription(QString());
}

void PageView::setZoom(qreal pixelsPerMm)
{
    pixelsPerMm = qBound(0.2, pixelsPerMm, 40.0);
    if (qFuzzyCompare(pixelsPerMm, m_zoom))
        return;
    m_zoom = pixelsPerMm;
    m_cache = QImage();
    resize(sizeHint());
    update();
}

QSize PageView::pageSize() const
{
    // The size of the drawn page, so that it is shown pixel for pixel.
    if (!m_hasPage)
        return QSize(qRound(m_paperSize.width() * m_zoom), qRound(m_paperSize.height() * m_zoom));
    return (QSizeF(pageImage().size()) / pageImage().devicePixelRatio()).toSize();
}

QRect PageView::pageRect() const
{
    const QSize size = pageSize();
    const int left = qMax(kDeskMargin, (width() - size.width()) / 2);
    return QRect(QPoint(left, kDeskMargin), size);
}

QSize PageView::sizeHint() const
{
    return pageSize() + QSize(2 * kDeskMargin, 2 * kDeskMargin);
}

QImage PageView::pageImage() const
{
    const qreal ratio = devicePixelRatioF();
    // The image's resolution is whole dots per inch, as the fonts are sized by
    // it; rounded down, so that a page zoomed to fit does fit.
    const int dpi = qMax(1, int(std::floor(m_zoom * 25.4 * ratio + 1e-6)));
    if (!m_cache.isNull() && m_cache.dotsPerMeterX() == qRound(dpi / 0.0254))
        return m_cache;

    const QSize size(qCeil(m_paperSize.width() * dpi / 25.4), qCeil(m_paperSize.height() * dpi / 25.4));
    QImage image(size, QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        m_page.paint(painter);
    }
    image.setDevicePixelRatio(ratio);
    m_cache = image;
    return m_cache;
}

void PageView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor(0x80, 0x80, 0x80));
    if (!m_hasPage)
        return;
    const QRect page = pageRect();
    painter.fillRect(page.translated(3, 3), QColor(0x40, 0x40, 0x40));
    painter.drawImage(page.topLeft(), pageImage());
    painter.setPen(Qt::black);
    painter.drawRect(page.adjusted(0, 0, -1, -1));
}
