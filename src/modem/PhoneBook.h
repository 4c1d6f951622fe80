#pragma once

#include <QList>
#include <QString>

class SettingsStore;

// The numbers the user dials, each with a short description, kept in section
// Phones of Settings.ini in file order, and the entry the user picked last.
// Nothing is held in memory: every call reads or writes the file.
class PhoneBook
{
public:
    static constexpr int NoSelection = -1;

    struct Entry
    {
        QString number;
        QString description;
    };

    explicit PhoneBook(SettingsStore& store);

    QList<Entry> entries() const;

    // How an entry reads in the phone list: number, " (", description, ")".
    static QString displayText(const Entry& entry);
    // The number of a list entry: its text before the first " (".
    static QString numberOf(const QString& displayText);

    // The position to select in a freshly filled list of `count` entries, or
    // NoSelection: a single entry always, else the remembered position while it
    // is inside the list, else the first.
    int selectionFor(int count) const;
    // Only a pick by the user is remembered; filling, adding and deleting are not.
    void rememberChoice(int position);

    // A number already there keeps its place and gets the new description.
    // False when the write was refused (the store has reported it).
    bool add(const QString& number, const QString& description);
    void remove(const QString& number);

    // Why a number and description cannot go into the book so that the number is
    // later dialed and deleted exactly as typed; empty when they can.
    static QString refusal(const QString& number, const QString& description);

private:
    SettingsStore& m_store;
};
