#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

// Two date texts of the table's date column (dd.mm.yy hh:mm): -1 when the
// first is earlier, 0 when equal, 1 when later. Compared as the key yy.mm.dd hh:mm,
// byte by byte in Windows-1251, a shorter prefix being smaller.
int CompareDates(const QString& first, const QString& second);

// The comparison key of one date text.
QByteArray dateSortKey(const QString& dateText);

// The stable order of the given date texts: result[i] is the index of the text
// that belongs at position i. Equal dates keep their order; only a strictly later
// date moves behind an earlier one, exactly as sorting by adjacent exchanges would.
std::vector<int> dateOrder(const QStringList& dates);
