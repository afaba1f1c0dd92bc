#pragma once

#include "Application.h"
#include "FieldDataLink.h"

#include <QFocusEvent>
#include <QString>
#include <functional>
#include <utility>

class DataSource;

// What every editor bound to one field of a data source does alike, over
// the Qt editor it extends (a line or a text box): its link to the field,
// read-only while its table cannot be changed or when made so, and the typed
// value handed to the record when it loses the focus (a refusal is shown).
template <typename Editor>
class BoundEditor : public Editor
{
public:
    explicit BoundEditor(QWidget *parent)
        : Editor(parent)
    {
    }

    void bind(DataSource *source, const QString &fieldName)
    {
        m_link->setFieldName(fieldName);
        m_link->setDataSource(source);
    }
    FieldDataLink *dataLink() const { return m_link; }
    void setBoundReadOnly(bool readOnly)
    {
        m_boundReadOnly = readOnly;
        updateReadOnly();
    }

protected:
    // Made by the editor's constructor. reload: show the field's value;
    // push: write the editor's value to the field.
    void makeLink(std::function<void()> reload, std::function<void()> push)
    {
        m_link = new FieldDataLink(this, std::move(reload), std::move(push));
        QObject::connect(m_link, &FieldDataLink::stateChanged, this, [this] { updateReadOnly(); });
        updateReadOnly();
    }
    void updateReadOnly() { this->setReadOnly(m_boundReadOnly || !m_link->canModify()); }
    void focusOutEvent(QFocusEvent *event) override
    {
        Application::guard([this] { m_link->updateRecord(); });
        Editor::focusOutEvent(event);
    }

    FieldDataLink *m_link = nullptr;

private:
    bool m_boundReadOnly = false;
};
