#pragma once

class QWidget;

// What a screen reader sees of the program beyond each control's own
// interface. Installed once, when the application object is made:
// - the program's windows as children of the application are those on
//   screen, pop-up menus and calendars included, and never a hidden one;
// - a window made from a plain widget has the role of a window.
namespace Accessibility {

void install();

// True when the widget and every window above it are on screen: a hidden
// window reports no focus and no change.
bool onScreen(const QWidget *widget);

// The item views inside widget (a calendar pop-up's day table) follow the
// date they show even while their window is hidden, and would tell a screen
// reader each time that a day has the focus: while the window is hidden
// their current day and selection change without a word.
void silenceWhileHidden(QWidget *widget);

} // namespace Accessibility
