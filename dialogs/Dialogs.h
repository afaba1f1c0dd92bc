#pragma once

#include <QString>

class QDialog;
class QFileDialog;
class QWidget;

// Every modal box of the program runs through these functions. A termination
// request ends the open ones as their own cancel (see Termination.h), and a
// box asked for once the program is ending is not shown at all. A test can
// give the next answer in advance (DialogAnswers), and nothing is shown then.

enum class MessageKind { Warning, Confirmation };

// Modal message box with the icon of the given kind and the buttons Yes and
// No. Returns true only when Yes was chosen.
bool confirmBox(const QString &text, MessageKind kind, QWidget *parent = nullptr);

// Modal box with a caption, a prompt and one edit line (at most 255
// characters) holding the default text, selected. OK returns the edited text,
// Cancel the default text. A termination request returns what the line
// holds, so that nothing typed is lost. Given maxCharacters, the line takes no
// more characters than that (an emoji counts as one, and is never cut in half)
// and a line under it says how many are used of how many.
QString inputBox(const QString &caption, const QString &prompt, const QString &defaultText,
                 QWidget *parent = nullptr, int maxCharacters = 0);

// Modal box with a warning icon, a text and the button OK.
void warningBox(const QString &caption, const QString &text, QWidget *parent = nullptr);

// Runs a modal dialog made by the caller (a message box, a window of the
// program, Qt's print dialogs) and returns its result. Ending the program ends
// it as QDialog::Rejected; once the program is ending it returns Rejected
// without showing the dialog.
int runModal(QDialog &dialog);

// Runs a file dialog made by the caller; returns the file chosen, or "" when
// it was cancelled (or ended by a termination request).
QString chooseFile(QFileDialog &dialog);

// Answers given in advance, as a user would give them, for the next box of
// each kind: the call returns that answer at once and shows nothing. Each
// answer is used once.
namespace DialogAnswers {
void setNextConfirm(bool yes);
// The text as if typed over the default and confirmed with OK.
void setNextInput(const QString &text);
// The file chosen in the next file dialog; "" answers Cancel.
void setNextFileName(const QString &fileName);
// The next warning box is taken as read; its text is kept for lastWarning().
void setNextWarningRead();
QString lastWarning();
// Drops any answer not used yet.
void clear();
} // namespace DialogAnswers

// Ends every box open through these functions as its cancel (the termination
// request does this).
void endOpenBoxes();
