/*
 * Reads and writes memory image files as raw bytes. A short file is padded with zeros on load, and
 * on save the target is replaced only when the whole image was written.
 */
#include "ImageDump.h"

#include "ControllerMemory.h"

#include <QFile>
#include <QSaveFile>

bool ImageDump::load(const QString& path, QByteArray& image)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    image = file.read(ControllerMemory::ImageSize);
    image.append(QByteArray(ControllerMemory::ImageSize - image.size(), '\0'));
    return true;
}

bool ImageDump::save(const QString& path, const QByteArray& image)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file. commit runs only after every byte went out, and a save
    // that is never committed leaves the old file as it was.
    return file.open(QIODevice::WriteOnly) && file.write(image) == image.size() && file.commit();
}
