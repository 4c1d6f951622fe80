// Arbitrary bytes as Settings.ini: every key the store reads can be written
// back to a fresh file, and that file reads back to the same keys and values.
#include "FuzzFiles.h"
#include "SettingsStore.h"

#include <QFile>
#include <cstdlib>

namespace {
const QStringList Sections = {QStringLiteral("Hardware"), QStringLiteral("Modem"), QStringLiteral("Phones")};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = FuzzFiles::write("Settings.ini", data, size);
    const QString copyPath = FuzzFiles::folder() + QStringLiteral("Copy.ini");
    QFile::remove(copyPath);
    const SettingsStore original(path);
    SettingsStore copy(copyPath);

    for (const QString& section : Sections) {
        const QStringList keys = original.keys(section);
        for (const QString& key : keys) {
            const QString value = original.readText(section, key, QString());
            (void)original.readInteger(section, key, 0);
            (void)original.readBool(section, key, false);
            // A key the store refuses to write (it could not read back as one) is skipped.
            if (!copy.writeText(section, key, value))
                continue;
            if (copy.readText(section, key, QStringLiteral("\x01missing")) != value)
                std::abort();
        }
    }
    return 0;
}
