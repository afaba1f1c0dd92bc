#include "Dialogs.h"

#include "Field.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

bool confirmBox(const QString &text, MessageKind kind, QWidget *parent)
{
    const bool warning = kind == MessageKind::Warning;
    QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Question,
                    warning ? QStringLiteral("Warning") : QStringLiteral("Confirm"), text,
                    QMessageBox::Yes | QMessageBox::No, parent ? parent : QApplication::activeWindow());
    box.setObjectName(QStringLiteral("confirmBox"));
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

QString inputBox(const QString &caption, const QString &prompt, const QString &defaultText, QWidget *parent,
                 int maxCharacters)
{
    QDialog dialog(parent ? parent : QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("inputBox"));
    dialog.setWindowTitle(caption);
    auto *layout = new QVBoxLayout(&dialog);
    auto *label = new QLabel(prompt, &dialog);
    auto *edit = new QLineEdit(&dialog);
    edit->setObjectName(QStringLiteral("inputEdit"));
    QLabel *limit = nullptr;
    if (maxCharacters > 0) {
        // Counted as the field counts them: the line's own limit counts
        // halves of an emoji and may cut one in two.
        limit = new QLabel(&dialog);
        limit->setObjectName(QStringLiteral("inputLimit"));
        QObject::connect(edit, &QLineEdit::textChanged, limit, [edit, limit, maxCharacters](const QString &text) {
            if (Field::characterCount(text) > maxCharacters) {
                const int cursor = edit->cursorPosition();
                const QString kept = Field::leftCharacters(text, maxCharacters);
                edit->setText(kept); // comes back here once, within the limit
                edit->setCursorPosition(qMin(cursor, int(kept.size())));
                return;
            }
            limit->setText(QStringLiteral("Caratteri: %1 su %2")
                               .arg(QString::number(Field::characterCount(text)), QString::number(maxCharacters)));
        });
    } else {
        edit->setMaxLength(255);
    }
    edit->setText(defaultText);
    if (limit && limit->text().isEmpty()) // an empty default changes nothing
        limit->setText(QStringLiteral("Caratteri: 0 su %1").arg(maxCharacters));
    edit->selectAll();
    edit->setMinimumWidth(300);
    label->setBuddy(edit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(edit);
    if (limit)
        layout->addWidget(limit);
    layout->addWidget(buttons);
    return dialog.exec() == QDialog::Accepted ? edit->text() : defaultText;
}
