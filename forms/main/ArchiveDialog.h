#pragma once

#include <QDialog>

class QPushButton;
class QTreeWidget;
class TFNidora;

// "Gravidanze archiviate": the data sets kept under archivio/, one a line
// (folder, name, last period, due date, notes, appointments), and what can be
// done with the one selected: open it to read it, restore it in place of the
// current set, save it as a backup file.
class ArchiveDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ArchiveDialog(TFNidora *form);

private:
    void fill();
    QString selectedFolder() const;
    void updateButtons();

    TFNidora *m_form;
    QTreeWidget *m_list;
    QPushButton *m_open;
    QPushButton *m_restore;
    QPushButton *m_save;
};
