#include "DBMemo.h"

#include "Field.h"
#include "FieldDataLink.h"

#include <QEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

// Where a line of the given text, from `start` and longer than the display
// line, is broken: after the last space in its last tenth, or else at the
// display line's length, never between the halves of a surrogate pair.
int breakAfter(const QString &text, int start)
{
    const int limit = start + DBMemo::kDisplayLine;
    for (int i = limit; i > limit - DBMemo::kDisplayLine / 10; --i) {
        if (text.at(i - 1).isSpace())
            return i;
    }
    return text.at(limit - 1).isHighSurrogate() ? limit - 1 : limit;
}

// The text with a break ('\n') put into every line longer than the display
// line; `breaks` receives the offsets of the breaks put in.
QString broken(const QString &given, std::vector<int> &breaks)
{
    // The box makes one separator of "\r\n"; the offsets count it once.
    QString text = given;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    auto endsLine = [](QChar c) {
        return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator
            || c.unicode() == 0xfdd0 || c.unicode() == 0xfdd1; // the document's frame marks
    };
    QString shown;
    int lineStart = 0;
    int from = 0;
    for (int i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !endsLine(text.at(i)))
            continue;
        while (i - lineStart > DBMemo::kDisplayLine) {
            const int cut = breakAfter(text, lineStart);
            shown += QStringView(text).mid(from, cut - from);
            breaks.push_back(int(shown.size()));
            shown += QLatin1Char('\n');
            from = lineStart = cut;
        }
        lineStart = i + 1;
    }
    if (breaks.empty())
        return given;
    shown += QStringView(text).mid(from);
    return shown;
}

} // namespace

DBMemo::DBMemo(QWidget *parent)
    : BoundEditor(parent)
{
    makeLink([this] { reload(); }, [this] { push(); });
    connect(this, &QPlainTextEdit::textChanged, this, &DBMemo::userChanged);
    // Every change moves the display breaks after it; one inside what was
    // removed is gone.
    connect(document(), &QTextDocument::contentsChange, this, [this](int position, int removed, int added) {
        auto gone = [&](int &at) {
            if (at < position)
                return false;
            if (at < position + removed)
                return true;
            at += added - removed;
            return document()->characterAt(at) != QChar::ParagraphSeparator;
        };
        m_breaks.erase(std::remove_if(m_breaks.begin(), m_breaks.end(), gone), m_breaks.end());
    });
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
}

bool DBMemo::eventFilter(QObject *watched, QEvent *event)
{
    // The window's show event comes before it is painted.
    if (event->type() == QEvent::Show && watched == window() && m_reloadDue)
        reload();
    return QPlainTextEdit::eventFilter(watched, event);
}

QString DBMemo::text() const
{
    return textBetween(0, document()->characterCount() - 1);
}

QString DBMemo::textBetween(int start, int end) const
{
    QTextCursor range(document());
    range.setPosition(start);
    range.setPosition(end, QTextCursor::KeepAnchor);
    // selectedText() keeps every character: a separator of lines is U+2029.
    QString selected = range.selectedText();
    QString text;
    text.reserve(selected.size());
    int from = start;
    for (int at : m_breaks) {
        if (at < start || at >= end)
            continue;
        text += QStringView(selected).mid(from - start, at - from);
        from = at + 1;
    }
    text += QStringView(selected).mid(from - start);
    // As toPlainText() gives them.
    for (QChar &c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = QLatin1Char('\n');
        else if (c == QChar::Nbsp)
            c = QLatin1Char(' ');
    }
    return text;
}

void DBMemo::showText(const QString &text)
{
    m_breaks.clear();
    std::vector<int> breaks;
    const QString shown = broken(text, breaks);
    setPlainText(shown);
    m_breaks = std::move(breaks);
}

void DBMemo::insertBroken(QTextCursor &cursor, const QString &text)
{
    std::vector<int> breaks;
    const QString shown = broken(text, breaks);
    const int at = cursor.selectionStart();
    cursor.insertText(shown);
    if (breaks.empty())
        return;
    for (int &b : breaks)
        b += at;
    const auto place = std::lower_bound(m_breaks.begin(), m_breaks.end(), at);
    m_breaks.insert(place, breaks.begin(), breaks.end());
}

QMimeData *DBMemo::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    auto *mime = new QMimeData;
    mime->setText(textBetween(cursor.selectionStart(), cursor.selectionEnd()));
    return mime;
}

void DBMemo::insertFromMimeData(const QMimeData *source)
{
    if (isReadOnly() || !source || !source->hasText())
        return;
    QTextCursor cursor = textCursor();
    insertBroken(cursor, source->text());
    setTextCursor(cursor);
    ensureCursorVisible();
}

void DBMemo::reload()
{
    QWidget *top = window();
    m_reloadDue = top != this && !top->isVisible();
    if (m_reloadDue) {
        top->removeEventFilter(this);
        top->installEventFilter(this);
        return;
    }
    const Field *f = m_link->field();
    const QString text = f ? f->asString() : QString();
    if (text == DBMemo::text())
        return;
    m_loading = true;
    showText(text);
    m_loading = false;
}

void DBMemo::push()
{
    if (Field *f = m_link->field())
        f->setAsString(text());
}

void DBMemo::userChanged()
{
    if (m_loading || m_link->modified())
        return;
    const QString typed = text();
    const int cursor = textCursor().position();
    const int scroll = verticalScrollBar()->value();
    if (!m_link->beginEdit()) {
        reload();
        return;
    }
    if (text() != typed) {
        m_loading = true;
        showText(typed);
        QTextCursor c = textCursor();
        c.setPosition(qMin(cursor, int(typed.size())));
        setTextCursor(c);
        verticalScrollBar()->setValue(scroll);
        m_loading = false;
    }
}
