#pragma once

#include <QPlainTextEdit>

class DataSource;
class FieldDataLink;

// A multi-line text box bound to a field of a data source. While its window
// is hidden it only notes that the field changed, and shows the field's value
// when the window is next shown: a hidden window lays out no text.
class DBMemo : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit DBMemo(QWidget *parent = nullptr);

    void bind(DataSource *source, const QString &fieldName);
    FieldDataLink *dataLink() const { return m_link; }
    void setBoundReadOnly(bool readOnly);

protected:
    void focusOutEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reload();
    void push();
    void userChanged();
    void updateReadOnly();

    FieldDataLink *m_link;
    bool m_loading = false;
    bool m_boundReadOnly = false;
    bool m_reloadDue = false; // the field changed while the window was hidden
};
