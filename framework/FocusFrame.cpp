#include "FocusFrame.h"

#include <QApplication>
#include <QPainter>

FocusFrame *FocusFrame::follow(QWidget *window)
{
    return new FocusFrame(window);
}

const QColor &FocusFrame::colour()
{
    static const QColor navy(0, 40, 150);
    return navy;
}

FocusFrame::FocusFrame(QWidget *window)
    : QFocusFrame(window), m_window(window)
{
    setObjectName(QStringLiteral("focusFrame"));
    hide(); // until a control of the window has the focus
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { focusMoved(now); });
    focusMoved(QApplication::focusWidget());
}

// The ring goes round the window's own control that holds the focus, also
// when the focus is in a part of it (a grid's cell editor).
void FocusFrame::focusMoved(QWidget *now)
{
    QWidget *control = now;
    while (control && control->parentWidget() != m_window)
        control = control->parentWidget();
    if (control && now->window() == m_window)
        setWidget(control);
    else if (!now || now->window() == m_window) {
        setWidget(nullptr);
        hide();
    }
    // Focus in another window (a dialog) leaves the ring where the focus will come back.
}

void FocusFrame::paintEvent(QPaintEvent *)
{
    // The frame is masked to the margin round the control: filling it draws the ring.
    QPainter painter(this);
    painter.fillRect(rect(), colour());
}
