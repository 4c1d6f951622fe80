#pragma once

#include <QString>

class HistoryDatabase;

// The history's tables, made and brought up to date by the program itself.
// Every revision is applied in a transaction of its own, which also records
// the version reached in the table history_schema. A history that a newer
// program has brought further is used as long as that program marked its
// schema as still compatible with this one, and is never altered here.
class HistorySchema
{
public:
    // The newest revision this program knows.
    static int latestVersion();

    enum class Outcome {
        UpToDate,
        Upgraded,
        NewerCompatible,   // a newer program's schema that this one may still use
        NewerIncompatible, // refused, nothing changed
        Failed,            // the failing revision was rolled back
    };

    struct Result
    {
        Outcome outcome = Outcome::Failed;
        int version = 0; // the database's version afterwards
        QString errorText;
    };

    static Result bringUpToDate(HistoryDatabase& database);
};
