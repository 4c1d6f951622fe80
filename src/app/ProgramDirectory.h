#pragma once

#include <QString>

// Where the program keeps Settings.ini, Data/, data.slk and ports/: the
// executable's own folder, ending with '/'.
class ProgramDirectory
{
public:
    static QString of(const QString& executableDir);
};
