#pragma once

#include "ReportPage.h"

#include <QImage>
#include <QWidget>

// Shows one page of a report on a grey desk, at a zoom given in screen
// pixels per millimetre. The page is drawn once per zoom and kept.
class PageView : public QWidget
{
    Q_OBJECT

public:
    explicit PageView(QWidget *parent = nullptr);

    void setPage(const ReportPage &page, const QSizeF &paperSize);
    void clear();
    qreal zoom() const { return m_zoom; }
    void setZoom(qreal pixelsPerMm);
    // Where the page stands in the widget, in pixels.
    QRect pageRect() const;

    static constexpr int kDeskMargin = 10;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSize pageSize() const;
    QImage pageImage() const;

    ReportPage m_page;
    QSizeF m_paperSize{210, 297};
    bool m_hasPage = false;
    qreal m_zoom = 96 / 25.4;
    mutable QImage m_cache;
};
