#pragma once

#include <QString>
#include <QStringList>

// The lines written above a saved plot, so that a picture on its own still
// says whose data it shows and when: the device number, the titles of the
// circuits drawn, and the period shown.
class PlotCaption
{
public:
    static QString deviceLine(const QString& deviceLabel);
    static QString periodLine(qint64 first, qint64 last);
    // deviceLabel as the main window shows it ("№00012345"); empty when
    // nothing was read, and then the line is left out.
    static QStringList lines(const QString& deviceLabel, const QStringList& circuitTitles, qint64 first,
                             qint64 last);
};
