#pragma once

#include <QString>

// Where the program keeps Settings.ini, Data/, data.slk and ports/, ending
// with '/'. A copy run from a folder of its own (the build folder, a portable
// copy) keeps them beside the executable. An installed copy, recognised by its
// desktop entry in ../share/applications, or any copy whose folder cannot be
// written, keeps them in the user's data folder (~/.local/share/zulan-stat/).
class ProgramDirectory
{
public:
    static constexpr const char* ProgramName = "zulan-stat";

    static QString of(const QString& executableDir);
    static bool isInstalledCopy(const QString& executableDir);
    static QString perUserFolder();
};
