#pragma once

#include "StatsTableRows.h"

// A small table with what the CSV must carry: numbers, negative numbers, 0,
// "-", empty calculated cells (a second-half entry), an impossible date.
struct CsvTestTable
{
    static constexpr const char* Title1 = "Контур 1 - ТЕПЛО";
    static constexpr const char* Title2 = "Контур 2 - ГВС";

    CsvTestTable()
    {
        //                                                 Tд1   Tд2  Tд3  Tд4  Tнор Tср  -   Tкм
        fillTable(table, {tableRow("1", "22.04.08 14:05", {"-5", "-", "23", "0", "21", "-", "", "7"},
                                   {"55", "54", "-", "-", "55", "56", "", "1"}),
                          tableRow("2", "22.04.08 14:35", {"24", "25", "-", "-"}, {"53", "12", "-", "-"}),
                          tableRow("3", "31.13.08 11:15", {"1"}, {"2"})});
    }

    StatsTableModel table;
};
