#pragma once

#include "ReportText.h"

#include <QColor>
#include <QSizeF>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

class ReportPage;

// A horizontal strip of a report: the title band once at the top of the
// first page, the detail band once per record of the data set, a sub-detail
// band once per record of a list of its own (after the detail band, in the
// order the sub-details were added), each with the group header that opens
// it, and the page footer at the bottom of every page. Its items are printed
// in the order they were added.
//
// A band whose stretching item holds more text than the item's height grows
// with it and may go on over the next page, between two lines of that text:
// never before the other items of the band have printed, nor leaving a single
// line of a paragraph alone at the foot or at the head of a page.
class ReportBand
{
public:
    enum Type { Title, Detail, SubDetail, GroupHeader, PageFooter };

    ReportBand(const QString &name, Type type, const QSizeF &size);

    const QString &name() const { return m_name; }
    Type type() const { return m_type; }
    QSizeF size() const { return m_size; } // millimetres
    QColor color() const { return m_color; }
    void setColor(const QColor &color) { m_color = color; }

    ReportText *addText(const QString &name, const QRectF &geometry, const QFont &font);
    const std::vector<std::unique_ptr<ReportText>> &items() const { return m_items; }
    ReportText *item(const QString &name) const;

    // A sub-detail's records: how many there are, and the one its items
    // print (select is called before each record's band prints).
    void setRecords(std::function<int()> count, std::function<void(int)> select);
    int recordCount() const { return m_count ? m_count() : 0; }
    void selectRecord(int index) const;
    // A group header band printed before the first record of this
    // sub-detail, on the same page as its first lines; none with no record.
    ReportBand *header() const { return m_header; }
    void setHeader(ReportBand *header) { m_header = header; }

    // What follows this band starts on a new page.
    bool pageBreakAfter() const { return m_pageBreakAfter; }
    void setPageBreakAfter(bool on) { m_pageBreakAfter = on; }

    // The band laid out for the current record: the lines of its stretching
    // item and the heights around them.
    struct Flow
    {
        const ReportText *stretch = nullptr; // null: the band prints whole
        QVector<ReportText::Line> lines;
        qreal lineHeight = 0;
        qreal head = 0;        // band's top to the first line
        qreal tail = 0;        // last line to the band's bottom
        qreal fixedBottom = 0; // where the band's other items end

        bool flows() const { return stretch != nullptr; }
        // The height from line from to the band's end (from its top for 0).
        qreal heightFrom(int from) const;
        // Whether a page may end before line (0 < line < lines.size()).
        bool canBreakBefore(int line) const;
    };
    Flow flow() const;
    // The band's height for the current record.
    qreal height() const;

    // Prints the band with its top-left at origin (millimetres on the page).
    void print(ReportPage &page, const QPointF &origin) const;
    // Prints lines [from, to) of a flowing band with the first at origin; the
    // part with line 0 carries the other items and the band's top, the part
    // that ends the text the band's bottom.
    void printPart(ReportPage &page, const QPointF &origin, const Flow &flow, int from, int to) const;

private:
    QString m_name;
    Type m_type;
    QSizeF m_size;
    QColor m_color = Qt::white;
    std::vector<std::unique_ptr<ReportText>> m_items;
    std::function<int()> m_count;
    std::function<void(int)> m_select;
    ReportBand *m_header = nullptr;
    bool m_pageBreakAfter = false;
};
