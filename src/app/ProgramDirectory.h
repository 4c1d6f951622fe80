#pragma once

#include <QString>

// Where the program keeps Settings.ini, Data/, data.slk and ports/, ending
// with '/'. A copy run from a folder of its own (the build folder, a portable
// copy) keeps them beside the executable. An installed copy, recognised by its
// desktop entry in ../share/applications, or any copy whose folder cannot be
// written, keeps them where a person looks for documents: a folder "ЗУЛАН" in
// the user's documents folder.
//
// Finding the folder creates nothing: a query that writes no file (the
// collector's port listing) leaves no folder behind. The window creates it.
class ProgramDirectory
{
public:
    static constexpr const char* ProgramName = "zulan-stat";
    static constexpr char16_t PerUserFolderName[] = u"ЗУЛАН";

    // The folder for a copy whose executable lies in executableDir. Files an
    // earlier version kept in the user's data folder (~/.local/share/zulan-stat/)
    // are moved into the documents folder the first time, when it has none yet.
    static QString of(const QString& executableDir);
    static bool isInstalledCopy(const QString& executableDir);
    // The documents folder's "ЗУЛАН"; without a home folder (HOME unset and no
    // home in the user database, or the root of the file system) a folder of
    // this user's in the temporary folder instead, never one at the root.
    static QString perUserFolder();
    // The folder earlier versions kept an installed copy's files in.
    static QString formerPerUserFolder();
    // Creates the folder when missing; false when that failed.
    static bool create(const QString& programDir);
};
