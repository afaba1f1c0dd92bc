#include "Label.h"

#include "Colours.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

Label::Label(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    updateSize();
}

void Label::setText(const QString &text)
{
    QLabel::setText(text);
    if (!m_caption.isEmpty())
        nameAfterCaption();
    updateSize();
}

void Label::setAccessibleCaption(const QString &caption, bool captionAfter)
{
    m_caption = caption;
    m_captionAfter = captionAfter;
    nameAfterCaption();
}

void Label::nameAfterCaption()
{
    setAccessibleName(m_captionAfter ? text() + QLatin1Char(' ') + m_caption
                                     : m_caption + QStringLiteral(": ") + text());
}

void Label::setBackground(const QColor &colour)
{
    if (Colours::highContrast())
        return;
    Colours::fix(this, QPalette::Window, QPalette::WindowText, colour);
    setAutoFillBackground(true);
}

void Label::fitTextToWidth(int width)
{
    m_fitWidth = qMax(0, width);
    updateSize();
    update();
}

void Label::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateSize();
}

void Label::showEvent(QShowEvent *event)
{
    if (m_sizeDue)
        updateSize();
    QLabel::showEvent(event);
}

void Label::updateSize()
{
    // Laying out the text loads its font: a hidden label does it once shown.
    m_sizeDue = !isVisible();
    if (m_sizeDue)
        return;
    if (m_fitWidth > 0)
        resize(m_fitWidth, sizeHint().height());
    else
        adjustSize();
}

qreal Label::spaceStretch() const
{
    const QString shown = text();
    const qsizetype spaces = shown.count(QLatin1Char(' '));
    if (m_fitWidth <= 0 || spaces == 0)
        return 0;
    return (m_fitWidth - QFontMetricsF(font()).horizontalAdvance(shown)) / spaces;
}

qreal Label::characterOffset(int index) const
{
    return offsetOf(index, QFontMetricsF(font()), spaceStretch());
}

qreal Label::offsetOf(int index, const QFontMetricsF &metrics, qreal stretch) const
{
    const QString shown = text().left(index);
    return metrics.horizontalAdvance(shown) + shown.count(QLatin1Char(' ')) * stretch;
}

void Label::paintEvent(QPaintEvent *event)
{
    if (m_fitWidth <= 0) {
        QLabel::paintEvent(event);
        return;
    }
    // Each run of visible characters at its own place, the spaces before it
    // stretched alike.
    QPainter painter(this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    const QString shown = text();
    const QFontMetricsF metrics(font());
    const qreal stretch = spaceStretch();
    const qreal baseline = metrics.ascent();
    for (int i = 0; i < shown.size();) {
        if (shown.at(i) == QLatin1Char(' ')) {
            ++i;
            continue;
        }
        int end = i;
        while (end < shown.size() && shown.at(end) != QLatin1Char(' '))
            ++end;
        painter.drawText(QPointF(offsetOf(i, metrics, stretch), baseline), shown.mid(i, end - i));
        i = end;
    }
}
