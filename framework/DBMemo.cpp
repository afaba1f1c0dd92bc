#include "DBMemo.h"

#include "Application.h"
#include "Field.h"
#include "FieldDataLink.h"

#include <QEvent>
#include <QScrollBar>
#include <QTextCursor>

DBMemo::DBMemo(QWidget *parent)
    : QPlainTextEdit(parent)
{
    m_link = new FieldDataLink(this, [this] { reload(); }, [this] { push(); });
    connect(m_link, &FieldDataLink::stateChanged, this, &DBMemo::updateReadOnly);
    connect(this, &QPlainTextEdit::textChanged, this, &DBMemo::userChanged);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    updateReadOnly();
}

void DBMemo::bind(DataSource *source, const QString &fieldName)
{
    m_link->setFieldName(fieldName);
    m_link->setDataSource(source);
}

void DBMemo::setBoundReadOnly(bool readOnly)
{
    m_boundReadOnly = readOnly;
    updateReadOnly();
}

void DBMemo::updateReadOnly()
{
    setReadOnly(m_boundReadOnly || !m_link->canModify());
}

void DBMemo::focusOutEvent(QFocusEvent *event)
{
    Application::guard([this] { m_link->updateRecord(); });
    QPlainTextEdit::focusOutEvent(event);
}

bool DBMemo::eventFilter(QObject *watched, QEvent *event)
{
    // The window's show event comes before it is painted.
    if (event->type() == QEvent::Show && watched == window() && m_reloadDue)
        reload();
    return QPlainTextEdit::eventFilter(watched, event);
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
    if (text == toPlainText())
        return;
    m_loading = true;
    setPlainText(text);
    m_loading = false;
}

void DBMemo::push()
{
    if (Field *f = m_link->field())
        f->setAsString(toPlainText());
}

void DBMemo::userChanged()
{
    if (m_loading || m_link->modified())
        return;
    const QString typed = toPlainText();
    const int cursor = textCursor().position();
    const int scroll = verticalScrollBar()->value();
    if (!m_link->beginEdit()) {
        reload();
        return;
    }
    if (toPlainText() != typed) {
        m_loading = true;
        setPlainText(typed);
        QTextCursor c = textCursor();
        c.setPosition(qMin(cursor, int(typed.size())));
        setTextCursor(c);
        verticalScrollBar()->setValue(scroll);
        m_loading = false;
    }
}
