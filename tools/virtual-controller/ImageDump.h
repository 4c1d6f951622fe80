#pragma once

#include <QByteArray>
#include <QString>

// Memory image files: the raw 66560 bytes, no header, as the program's dump
// files hold them.
class ImageDump
{
public:
    // A short file fills the image only as far as it reaches (the rest is zero);
    // bytes past the image are ignored. False if the file cannot be read.
    static bool load(const QString& path, QByteArray& image);
    static bool save(const QString& path, const QByteArray& image);
};
