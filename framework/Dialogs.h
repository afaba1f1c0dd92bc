#pragma once

#include <QString>

class QWidget;

enum class MessageKind { Warning, Confirmation };

// Modal message box with the icon of the given kind and the buttons Yes and
// No. Returns true only when Yes was chosen.
bool confirmBox(const QString &text, MessageKind kind, QWidget *parent = nullptr);

// Modal box with a caption, a prompt and one edit line (at most 255
// characters) holding the default text, selected. OK returns the edited text,
// Cancel the default text. Given maxCharacters, the line takes no more
// characters than that (an emoji counts as one, and is never cut in half) and
// a line under it says how many are used of how many.
QString inputBox(const QString &caption, const QString &prompt, const QString &defaultText,
                 QWidget *parent = nullptr, int maxCharacters = 0);
