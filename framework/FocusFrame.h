#pragma once

#include <QFocusFrame>

// A ring in a strong colour around whichever control of a window has the
// keyboard focus, so that the focus shows on every control: the week bar,
// the buttons, the read-only panels and an empty grid included.
class FocusFrame : public QFocusFrame
{
    Q_OBJECT

public:
    // Gives the window its ring; the window owns it.
    static FocusFrame *follow(QWidget *window);

    static const QColor &colour();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    explicit FocusFrame(QWidget *window);
    void focusMoved(QWidget *now);

    QWidget *m_window;
};
