#include "Dialogs.h"

#include "Characters.h"
#include "Termination.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QVBoxLayout>
#include <optional>

namespace {

// The boxes running now, the innermost last.
QList<QPointer<QDialog>> g_open;

std::optional<bool> g_nextConfirm;
std::optional<QString> g_nextInput;
std::optional<QString> g_nextFileName;
bool g_nextWarningRead = false;
QString g_lastWarning;

template <typename T>
std::optional<T> take(std::optional<T> &answer)
{
    std::optional<T> taken;
    taken.swap(answer);
    return taken;
}

QWidget *parentOr(QWidget *parent)
{
    return parent ? parent : QApplication::activeWindow();
}

} // namespace

int runModal(QDialog &dialog)
{
    if (terminationRequested())
        return QDialog::Rejected;
    const HandlerScope running;
    g_open.append(&dialog);
    const int result = dialog.exec();
    g_open.removeAll(&dialog);
    return result;
}

void endOpenBoxes()
{
    // Innermost first: each ends its own event loop.
    const QList<QPointer<QDialog>> open = g_open;
    for (auto it = open.crbegin(); it != open.crend(); ++it) {
        if (*it)
            (*it)->done(QDialog::Rejected);
    }
}

bool confirmBox(const QString &text, MessageKind kind, QWidget *parent)
{
    if (const auto answer = take(g_nextConfirm))
        return *answer;
    const bool warning = kind == MessageKind::Warning;
    QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Question,
                    warning ? QStringLiteral("Warning") : QStringLiteral("Confirm"), text,
                    QMessageBox::Yes | QMessageBox::No, parentOr(parent));
    box.setObjectName(QStringLiteral("confirmBox"));
    box.setDefaultButton(QMessageBox::Yes);
    return runModal(box) == QMessageBox::Yes;
}

QString inputBox(const QString &caption, const QString &prompt, const QString &defaultText, QWidget *parent,
                 int maxCharacters)
{
    if (const auto answer = take(g_nextInput))
        return maxCharacters > 0 ? Characters::left(*answer, maxCharacters) : answer->left(255);
    QDialog dialog(parentOr(parent));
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
            if (Characters::count(text) > maxCharacters) {
                const int cursor = edit->cursorPosition();
                const QString kept = Characters::left(text, maxCharacters);
                edit->setText(kept); // comes back here once, within the limit
                edit->setCursorPosition(qMin(cursor, int(kept.size())));
                return;
            }
            limit->setText(QStringLiteral("Caratteri: %1 su %2")
                               .arg(QString::number(Characters::count(text)), QString::number(maxCharacters)));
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
    const bool accepted = runModal(dialog) == QDialog::Accepted;
    // Ended by a termination request: what was typed is kept, not dropped.
    return accepted || terminationRequested() ? edit->text() : defaultText;
}

void warningBox(const QString &caption, const QString &text, QWidget *parent)
{
    if (g_nextWarningRead) {
        g_nextWarningRead = false;
        g_lastWarning = text;
        return;
    }
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, parentOr(parent));
    box.setObjectName(QStringLiteral("warningBox"));
    runModal(box);
}

QString chooseFile(QFileDialog &dialog)
{
    if (const auto answer = take(g_nextFileName))
        return *answer;
    if (runModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

namespace DialogAnswers {

void setNextConfirm(bool yes)
{
    g_nextConfirm = yes;
}

void setNextInput(const QString &text)
{
    g_nextInput = text;
}

void setNextFileName(const QString &fileName)
{
    g_nextFileName = fileName;
}

void setNextWarningRead()
{
    g_nextWarningRead = true;
}

QString lastWarning()
{
    return g_lastWarning;
}

void clear()
{
    g_nextConfirm.reset();
    g_nextInput.reset();
    g_nextFileName.reset();
    g_nextWarningRead = false;
    g_lastWarning.clear();
}

} // namespace DialogAnswers
