#pragma once

#include "SylkWriter.h"

#include <QList>
#include <QStringList>

// A statistics table as the export sees it: the header row and the given data rows.
struct SylkTestTable
{
    QString title1 = QStringLiteral("Контур 1");
    QString title2 = QStringLiteral("Контур 2");
    QList<QStringList> rows{header()};

    static QStringList header()
    {
        return {"Nп/п", "Дата Время", "Tд1", "Tд2", "Tд3", "Tд4", "Tнор", "Tср", "", "Tкм",
                "Tд1", "Tд2", "Tд3", "Tд4", "Tнор", "Tср", "", "Tкм"};
    }

    // The table right after start-up: the header and one empty row.
    static SylkTestTable startUp()
    {
        SylkTestTable table;
        table.rows << QStringList(header().size());
        return table;
    }

    SylkInput input() const
    {
        SylkInput in;
        in.title1 = title1;
        in.title2 = title2;
        in.columnCount = int(rows.first().size());
        in.rowCount = int(rows.size());
        in.cell = [rows = rows](int column, int row) { return rows[row][column]; };
        return in;
    }
};
