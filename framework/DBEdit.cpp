/*
 * Line editor tied to one field: reload() shows the field's value, push() writes the text back,
 * and typing first asks the link to begin an edit.
 */
#include "DBEdit.h"

#include "Field.h"

DBEdit::DBEdit(QWidget *parent)
    : BoundEditor(parent)
{
    makeLink([this] { reload(); }, [this] { push(); });
    connect(this, &QLineEdit::textEdited, this, &DBEdit::userEdited);
}

void DBEdit::reload()
{
    const Field *f = m_link->field();
    setMaxLength(f && f->type() == FieldType::String ? f->size() : 32767);
    const QString text = f ? f->asString() : QString();
    // setText() moves the cursor and clears the undo history, so equal text is left alone.
    if (text != this->text())
        setText(text);
}

void DBEdit::push()
{
    if (Field *f = m_link->field())
        f->setAsString(text());
}

void DBEdit::userEdited()
{
    if (m_link->modified())
        return;
    const QString typed = text();
    const int cursor = cursorPosition();
    if (!m_link->beginEdit()) {
        reload();
        return;
    }
    // Beginning the edit can reload the box; the typed text and cursor are then put back.
    if (text() != typed) {
        setText(typed);
        setCursorPosition(cursor);
    }
}
