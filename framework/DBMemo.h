#pragma once

#include "BoundEditor.h"

#include <QPlainTextEdit>
#include <vector>

class QMimeData;
class QTextCursor;

// A multi-line text box bound to a field of a data source. While its window
// is hidden it only notes that the field changed, and shows the field's value
// when the window is next shown: a hidden window lays out no text.
//
// A line longer than kDisplayLine characters is shown as several lines of
// the box, broken where it would have wrapped: the box lays out a line as a
// whole, and wrapping a line of a million characters takes minutes and as
// long again at every key. The breaks it made are not part of the text:
// text(), what is copied and what is saved leave them out, and a user who
// deletes one joins the two parts as they were.
class DBMemo : public BoundEditor<QPlainTextEdit>
{
    Q_OBJECT

public:
    static constexpr int kDisplayLine = 2000;

    explicit DBMemo(QWidget *parent = nullptr);

    // The text as the user has it, without the breaks of the display.
    QString text() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void reload();
    void push();
    void userChanged();
    void showText(const QString &text);
    // Inserts text at the cursor, breaking its long lines for display.
    void insertBroken(QTextCursor &cursor, const QString &text);
    // The document's characters from start to end, without the display breaks.
    QString textBetween(int start, int end) const;

    bool m_loading = false;
    bool m_reloadDue = false; // the field changed while the window was hidden
    // The document positions of the display breaks, in order.
    std::vector<int> m_breaks;
};
