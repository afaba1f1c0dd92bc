#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

// Fixed colours of the window layouts. A control whose background the layout
// fixes also gets a fixed text colour, so that its text stays readable under
// any system theme (a dark theme's white text on a pastel background is not);
// where the system asks for high contrast, the fixed colours give way to the
// system's own throughout.
namespace Colours {

// True when the system asks for high contrast (a high-contrast desktop
// theme, as GTK_THEME names it).
bool highContrast();

// The text drawn on the fixed backgrounds.
QColor fixedText();

// Sets the widget's background role to colour and its text role to the
// fixed text colour; under high contrast leaves the system's colours.
void fix(QWidget *widget, QPalette::ColorRole background, QPalette::ColorRole text, const QColor &colour);

// WCAG contrast ratio of two colours, 1 to 21.
double contrast(const QColor &a, const QColor &b);

} // namespace Colours
