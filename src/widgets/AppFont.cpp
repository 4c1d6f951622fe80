/*
 * Builds the program's font with a list of families: Qt uses the first one installed, and beyond
 * the list the sans-serif hint applies.
 */
#include "AppFont.h"

#include <QStringList>

namespace AppFont {

QFont verdana(int pixelSize, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace AppFont
