#pragma once

#include <QApplication>
#include <exception>
#include <functional>

// The application object. Every event handler runs inside guard(), which
// shows an error in a message box with its kind and text. An error that
// escapes a handler anyway is caught at the last resort (notify), shown the
// same way and said on the standard error as the bug it is; the event loop
// goes on as well as Qt's own frames, unwound without their clean-up, allow.
// Shift+F10 opens the focused control's pop-up menu, as the Menu key does;
// Alt with a letter never types into a text field.
class Application : public QApplication
{
    Q_OBJECT

public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // The name shown for the running program and on the error boxes.
    static void setTitle(const QString &title);
    static QString title();

    // Shows an error the way the default handler does; once the program has
    // been told to end, writes it to the standard error instead.
    static void showException(const std::exception &error);
    // Kind of an error as the error box names it, e.g. "EDatabaseError".
    static QString kindOf(const std::exception &error);

    // Gives Qt's own dialogs and buttons (Yes/No, file, print and page set-up
    // dialogs) the texts of the given language, whatever the locale. Returns
    // false, leaving them in English, when that translation is not installed.
    static bool loadQtTranslation(const QString &language);

    // Runs an event handler; an error it raises is shown and the rest of the
    // handler is skipped. Returns false when an error was shown.
    static bool guard(const std::function<void()> &handler);
};
