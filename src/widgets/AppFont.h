#pragma once

#include <QFont>

// The program's one typeface. Verdana where installed, else the closest sans-serif;
// sizes are in pixels because the layout is not scaled with the screen's DPI.
namespace AppFont {

constexpr int NormalPixelSize = 11; // Verdana 8 pt at 96 DPI

QFont verdana(int pixelSize = NormalPixelSize, bool bold = false);

} // namespace AppFont
