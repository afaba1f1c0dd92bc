#include "Label.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

Label::Label(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    adjustSize();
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
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    setPalette(p);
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

void Label::updateSize()
{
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
    const QString shown = text().left(index);
    return QFontMetricsF(font()).horizontalAdvance(shown) + shown.count(QLatin1Char(' ')) * spaceStretch();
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
    const qreal baseline = QFontMetricsF(font()).ascent();
    for (int i = 0; i < shown.size();) {
        if (shown.at(i) == QLatin1Char(' ')) {
            ++i;
            continue;
        }
        int end = i;
        while (end < shown.size() && shown.at(end) != QLatin1Char(' '))
            ++end;
        painter.drawText(QPointF(characterOffset(i), baseline), shown.mid(i, end - i));
        i = end;
    }
}
