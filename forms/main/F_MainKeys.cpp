// The main window from the keyboard: F1 the credits, Ctrl+P "Stampa",
// Ctrl+E the calendar export, Ctrl+Q closes; Alt with the underlined letter
// presses a button.
#include "F_Main.h"

#include <QAction>
#include <QPushButton>

void TFNidora::createShortcuts()
{
    auto shortcut = [this](const char *name, const QKeySequence &keys) {
        auto *action = new QAction(this);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        return action;
    };
    // Through the buttons, so that a key runs exactly what a click runs.
    connect(shortcut("Info1", QKeySequence(Qt::Key_F1)), &QAction::triggered, BBInfo, &QPushButton::click);
    connect(shortcut("Stampa1", QKeySequence(Qt::CTRL | Qt::Key_P)), &QAction::triggered, BBStampa,
            &QPushButton::click);
    connect(shortcut("Esci1", QKeySequence(Qt::CTRL | Qt::Key_Q)), &QAction::triggered, this, &QWidget::close);
    // The export lives in the diary's pop-up menu, which shows the key beside it.
    if (auto *exportAction = findChild<QAction *>(QStringLiteral("EsportaCalendario1"))) {
        exportAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
        exportAction->setShortcutContext(Qt::WindowShortcut);
        addAction(exportAction);
    }

    // The underlined letter adds no character to the captions.
    BBInfo->setText(QStringLiteral("&Info e Riconoscimenti"));
    BBContatti->setText(QStringLiteral("&Contatti"));
    BBStampa->setText(QStringLiteral("&Stampa"));
    BBNew->setText(QStringLiteral("&Nuovo"));
    BBCancella->setText(QStringLiteral("C&ancella"));
}
