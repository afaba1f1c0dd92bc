#include "ProportionalLayout.h"

#include "Label.h"

#include <QEvent>
#include <QFocusFrame>
#include <QLabel>
#include <QWidget>
#include <cmath>

ProportionalLayout::ProportionalLayout(QWidget *window, const QSize &designSize)
    : QObject(window), m_window(window), m_designSize(designSize)
{
    const QList<QWidget *> children = window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        // A focus ring follows its control; windows (menus) have their own places.
        if (child->isWindow() || qobject_cast<QFocusFrame *>(child))
            continue;
        m_controls.append({child, child->geometry(), qobject_cast<Label *>(child) != nullptr});
        if (auto *picture = qobject_cast<QLabel *>(child); picture && !picture->pixmap().isNull())
            picture->setScaledContents(true);
    }
    // Every font set on a control, its own or a part's (a grid's titles);
    // the others follow the window's.
    m_fonts.append({window, window->font()});
    for (QWidget *w : window->findChildren<QWidget *>())
        if (!w->isWindow() && w->testAttribute(Qt::WA_SetFont))
            m_fonts.append({w, w->font()});
}

QSize ProportionalLayout::openingSize(const QRect &available, const QMargins &frame, qreal fontScale) const
{
    const QSize room(available.width() - frame.left() - frame.right(),
                     available.height() - frame.top() - frame.bottom());
    const qreal fit = qMin(qMax(fontScale, 1.0), qMin(qreal(room.width()) / m_designSize.width(),
                                                      qreal(room.height()) / m_designSize.height()));
    return QSize(int(std::floor(m_designSize.width() * fit)), int(std::floor(m_designSize.height() * fit)));
}

void ProportionalLayout::apply()
{
    const qreal scale = qMin(qreal(m_window->width()) / m_designSize.width(),
                             qreal(m_window->height()) / m_designSize.height());
    if (qFuzzyCompare(scale, m_scale))
        return;
    m_scale = scale;
    auto scaled = [scale](int v) { return int(std::lround(v * scale)); };
    for (const DesignFont &f : std::as_const(m_fonts)) {
        if (!f.widget)
            continue;
        QFont font = f.font;
        if (font.pixelSize() > 0)
            font.setPixelSize(qMax(1, scaled(font.pixelSize())));
        else
            font.setPointSizeF(font.pointSizeF() * scale);
        f.widget->setFont(font);
    }
    for (const Design &d : std::as_const(m_controls)) {
        if (!d.widget)
            continue;
        const QRect g = d.geometry;
        if (d.sizesItself)
            d.widget->move(scaled(g.x()), scaled(g.y()));
        else
            d.widget->setGeometry(scaled(g.x()), scaled(g.y()), qMax(1, scaled(g.width())),
                                  qMax(1, scaled(g.height())));
    }
}
