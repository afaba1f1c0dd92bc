/*
 * Gives widgets their fixed layout colours unless GTK_THEME names a high-contrast theme, and
 * measures how well two colours stand apart.
 */
#include "Colours.h"

#include <QWidget>
#include <cmath>

namespace Colours {

bool highContrast()
{
    // GNOME's "HighContrast" and "HighContrastInverse", and the like.
    return qEnvironmentVariable("GTK_THEME").contains(QLatin1String("highcontrast"), Qt::CaseInsensitive);
}

QColor fixedText()
{
    return QColor(0, 0, 0);
}

void fix(QWidget *widget, QPalette::ColorRole background, QPalette::ColorRole text, const QColor &colour)
{
    if (highContrast())
        return;
    QPalette p = widget->palette();
    p.setColor(background, colour);
    p.setColor(text, fixedText());
    widget->setPalette(p);
}

namespace {

double luminance(const QColor &c)
{
    // Undoes the sRGB gamma, linear near black and a power curve above, since the weights below
    // apply to linear light.
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

} // namespace

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so argument order does not matter: black and white give 1.05
    // / 0.05 = 21, equal colours 1.
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

} // namespace Colours
