#pragma once

#include <QLabel>

class QFontMetricsF;

// A label that sizes itself to its text, as the window layouts expect: its
// top-left corner stays put and it grows or shrinks with the text. Until it
// is first shown it only notes that its size is due: a window that stays
// hidden lays out no text and loads no font for it.
class Label : public QLabel
{
    Q_OBJECT

public:
    explicit Label(const QString &text = QString(), QWidget *parent = nullptr);

    void setText(const QString &text);
    // A label that shows a computed value is read by a screen reader with
    // the caption beside it: "Settimana: 12", or "-180 Giorni" for a
    // caption that follows the value.
    void setAccessibleCaption(const QString &caption, bool captionAfter = false);
    void setBackground(const QColor &colour);

    // Gives the label a fixed width and widens or narrows the text's spaces so
    // that the text fills it exactly: marks written with spaces and bars then
    // land where they point, whatever the font. A width of 0 goes back to
    // sizing the label to its text.
    void fitTextToWidth(int width);
    int fittedWidth() const { return m_fitWidth; }

    // Where the character at index starts when the text is drawn, in pixels
    // from the label's left edge.
    qreal characterOffset(int index) const;

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void updateSize();
    qreal spaceStretch() const;
    qreal offsetOf(int index, const QFontMetricsF &metrics, qreal stretch) const;
    void nameAfterCaption();

    int m_fitWidth = 0;
    bool m_sizeDue = false;
    QString m_caption;
    bool m_captionAfter = false;
};
