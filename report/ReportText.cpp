#include "ReportText.h"

#include "Field.h"
#include "ReportPage.h"
#include "Table.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>

namespace {

// Text is measured on a fine grid of its own, so that the line breaks and
// widths of a page do not depend on the screen or printer it goes to.
constexpr int kMeasureDpi = 1200;
constexpr qreal kMmPerDot = 25.4 / kMeasureDpi;

const QImage &measuringDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(kMeasureDpi / 0.0254));
        image.setDotsPerMeterY(qRound(kMeasureDpi / 0.0254));
        return image;
    }();
    return device;
}

using Line = ReportText::Line;

QVector<Line> breakLines(const QString &text, const QFont &font, bool wrap, qreal widthMm)
{
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QFontMetricsF metrics(font, &measuringDevice());

    QVector<Line> lines;
    for (const QString &paragraph : plain.split(QLatin1Char('\n'))) {
        if (!wrap || paragraph.isEmpty()) {
            lines.append({paragraph, metrics.horizontalAdvance(paragraph) * kMmPerDot, true, true});
            continue;
        }
        const int first = lines.size();
        QTextLayout layout(paragraph, font, &measuringDevice());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap); // a word longer than the line runs on and is cut
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(widthMm / kMmPerDot);
            QString part = paragraph.mid(line.textStart(), line.textLength());
            while (!part.isEmpty() && part.back().isSpace())
                part.chop(1);
            lines.append({part, metrics.horizontalAdvance(part) * kMmPerDot, lines.size() == first, false});
        }
        layout.endLayout();
        if (lines.size() > first)
            lines.last().paragraphEnd = true;
    }
    return lines;
}

} // namespace

ReportText::ReportText(const QString &name, const QRectF &geometry, const QFont &font)
    : m_name(name), m_geometry(geometry), m_font(font)
{
}

void ReportText::setDataField(Table *dataSet, const QString &fieldName)
{
    m_dataSet = dataSet;
    m_fieldName = fieldName;
}

QString ReportText::text() const
{
    if (m_source)
        return m_source();
    if (m_fieldName.isEmpty())
        return m_caption;
    if (!m_dataSet || !m_dataSet->active())
        return QString();
    return m_dataSet->fieldByName(m_fieldName)->asString();
}

void ReportText::print(ReportPage &page, const QPointF &bandOrigin, qreal bandWidth) const
{
    const QVector<Line> lines = this->lines();
    const qreal lineHeight = this->lineHeight();

    QRectF box = m_geometry.translated(bandOrigin);
    QRectF clip = box;
    if (m_autoSize) {
        qreal width = 0;
        for (const Line &line : lines)
            width = qMax(width, line.width);
        box.setWidth(qMin(width, bandWidth - m_geometry.left()));
        box.setHeight(qMax(m_geometry.height(), lines.size() * lineHeight));
        // Grown to its text: only the band's edge can cut it.
        clip = QRectF(box.left(), box.top(), bandWidth - m_geometry.left(), box.height());
    }
    if (box.width() > 0)
        page.addBox(box, Qt::white);

    qreal top = box.top();
    for (const Line &line : lines) {
        if (top >= clip.bottom())
            break;
        if (!line.text.isEmpty())
            page.addText(QPointF(lineLeft(box, line), top), line.text, m_font, clip);
        top += lineHeight;
    }
}

QVector<ReportText::Line> ReportText::lines() const
{
    return breakLines(text(), m_font, (m_wordWrap || m_stretch) && !m_autoSize, m_geometry.width());
}

qreal ReportText::lineLeft(const QRectF &box, const Line &line) const
{
    if (m_alignment & Qt::AlignHCenter)
        return box.left() + (box.width() - line.width) / 2;
    if (m_alignment & Qt::AlignRight)
        return box.left() + box.width() - line.width;
    return box.left();
}

qreal ReportText::lineHeight() const
{
    return QFontMetricsF(m_font, &measuringDevice()).height() * kMmPerDot;
}

void ReportText::printLines(ReportPage &page, const QVector<Line> &lines, int from, int to,
                            const QPointF &topLeft) const
{
    const qreal height = lineHeight();
    const QRectF box(topLeft, QSizeF(m_geometry.width(), (to - from) * height));
    page.addBox(box, Qt::white);
    qreal top = box.top();
    for (int i = from; i < to; ++i) {
        const Line &line = lines.at(i);
        if (!line.text.isEmpty())
            page.addText(QPointF(lineLeft(box, line), top), line.text, m_font, box);
        top += height;
    }
}
