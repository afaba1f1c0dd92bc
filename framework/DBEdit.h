#pragma once

#include "BoundEditor.h"

#include <QLineEdit>

// An edit box bound to a field of a data source. On a string field it accepts
// at most the field's size in characters.
class DBEdit : public BoundEditor<QLineEdit>
{
    Q_OBJECT

public:
    explicit DBEdit(QWidget *parent = nullptr);

private:
    void reload();
    void push();
    void userEdited();
};
