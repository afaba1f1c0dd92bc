#include "Fonts.h"

#include <QFontDatabase>
#include <QHash>
#include <QStringList>
#include <cmath>

namespace {

// Free faces, first choice first, for the faces the layouts were drawn with.
// Liberation Sans (Arial's widths) keeps every text of the windows inside
// the place drawn for it; Nimbus Sans (Helvetica's) runs within a pixel or
// two of it. "Script MT Bold" becomes a calligraphic face of similar width.
const QHash<QString, QStringList> &substitutes()
{
    static const QHash<QString, QStringList> table{
        {QStringLiteral("MS Sans Serif"), {QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans")}},
        {QStringLiteral("Arial"), {QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans")}},
        {QStringLiteral("Script MT Bold"), {QStringLiteral("Z003")}},
    };
    return table;
}

// The first of the free faces that is installed, by itself. A font that
// names further families has Qt ask the system for every fallback of its
// face when it is first loaded (a few million instructions for each face
// and style at start); a font of one family asks only if a character is
// ever missing from it. With none of them installed the whole list goes.
QStringList installedFaces(const QString &face)
{
    static QHash<QString, QStringList> chosen;
    const auto known = chosen.constFind(face);
    if (known != chosen.constEnd())
        return *known;
    // The installed families as the system lists them: asking for each
    // name (QFontDatabase::hasFamily) would have the system resolve it as
    // an alias, which costs more than the search this spares.
    static const QStringList installed = QFontDatabase::families();
    QStringList families = substitutes().value(face, {face});
    for (const QString &family : std::as_const(families)) {
        if (installed.contains(family)) {
            families = QStringList{family};
            break;
        }
    }
    chosen.insert(face, families);
    return families;
}

} // namespace

QFont formFont(const QString &face, int points, bool bold, bool italic)
{
    const QStringList families = installedFaces(face);
    QFont font(families.first());
    font.setFamilies(families);
    // Points at 96 dots per inch, rounded as the layouts' own system does:
    // 8 pt is 11 pixels, 12 pt 16, 14 pt 19.
    font.setPixelSize(int(std::lround(points * 96.0 / 72.0)));
    font.setBold(bold);
    font.setItalic(italic);
    font.setStyleHint(face == QLatin1String("Script MT Bold") ? QFont::Cursive : QFont::SansSerif);
    return font;
}

QFont defaultFormFont()
{
    return formFont(QStringLiteral("MS Sans Serif"), 8);
}
