#pragma once

#include <QCache>
#include <QColor>
#include <QRect>
#include <QStaticText>
#include <QString>

class QPainter;

// How every cell of the statistics table is drawn, header included:
// background by column group, black one-pixel frame on the grid lines, text
// centred one pixel below the top, selection and focus never shown.
class StatsCellPainter
{
public:
    // About twice the distinct texts a grid shows at once on a tall screen.
    static constexpr int MaxLaidOutTexts = 1024;

    // The background of the cell at (column, row), row 0 being the header.
    static QColor cellBackground(int column, int row);

    // sectionRect is the cell plus the grid lines to its right and below.
    void paintCell(QPainter* painter, const QRect& sectionRect, const QString& text, const QColor& background);

private:
    struct LaidOutText
    {
        QStaticText text;
        int width = 0;
    };

    const LaidOutText& laidOut(const QString& text);

    // The grid repaints the same cells many times while it is on the screen,
    // so a text is laid out once. Only the texts painted last are kept: a live
    // read scrolls past thousands of row numbers and times that are painted
    // once or twice, and keeping all of them grew the program read after read.
    QCache<QString, LaidOutText> m_laidOut {MaxLaidOutTexts};
};
