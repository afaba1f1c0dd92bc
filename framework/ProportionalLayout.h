#pragma once

#include <QFont>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>

class QWidget;

// Sizes a window whose controls stand at fixed places for the screen and the
// font size it opens with: each control's place, size and font are those of
// the layout times the scale, the smaller of the window's width and height
// over the layout's. At scale 1 every control is where the layout puts it.
// Applied when the window opens; a later resize leaves every control where
// it is, as the layout asks.
//
// Made once the window's controls are in place; the controls it knows are
// those the window held then. A control that sizes itself to its text (a
// Label) is only moved: its font gives its size.
class ProportionalLayout : public QObject
{
    Q_OBJECT

public:
    ProportionalLayout(QWidget *window, const QSize &designSize);

    qreal scale() const { return m_scale; }
    QSize designSize() const { return m_designSize; }

    // The size the window opens at on a screen whose free area is available,
    // with a frame of the given margins: the layout's size times the font
    // scale (the screen's text resolution over the layout's 96 dots per
    // inch), made smaller, in proportion, until the window and its frame fit.
    QSize openingSize(const QRect &available, const QMargins &frame, qreal fontScale) const;

    // Places every control for the window's present size.
    void apply();

private:
    struct Design
    {
        QPointer<QWidget> widget;
        QRect geometry;
        bool sizesItself;
    };
    struct DesignFont
    {
        QPointer<QWidget> widget;
        QFont font;
    };

    QWidget *m_window;
    QSize m_designSize;
    qreal m_scale = 1;
    QList<Design> m_controls;
    QList<DesignFont> m_fonts;
};
