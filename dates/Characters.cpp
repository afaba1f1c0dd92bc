#include "Characters.h"

namespace {

bool pairAt(const QString &text, int i)
{
    return text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
}

} // namespace

namespace Characters {

int count(const QString &text)
{
    int count = 0;
    for (int i = 0; i < text.size(); i += pairAt(text, i) ? 2 : 1)
        ++count;
    return count;
}

QString left(const QString &text, int count)
{
    int end = 0;
    for (int n = 0; n < count && end < text.size(); ++n)
        end += pairAt(text, end) ? 2 : 1;
    return end == text.size() ? text : text.left(end);
}

} // namespace Characters
