#pragma once

#include <QString>

// Text measured in characters as a person counts them: a surrogate pair (an
// emoji, say) is one character, and is never cut in half. The fields count
// their size so, and so does an input box that holds no more than a field.
namespace Characters {

int count(const QString &text);
// The first `count` characters of the text.
QString left(const QString &text, int count);

} // namespace Characters
