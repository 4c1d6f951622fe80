/*
 * Checks PhoneBook over a SettingsStore on a temporary Settings.ini: how the remembered position
 * turns into a selection for a list of a given length, that entries keep file order while
 * re-adding a number replaces it in place, and that only entries that come back from the file
 * exactly as typed are accepted. The last test adds each accepted entry, shows it, recovers the
 * number from the shown text and deletes by it.
 */
#include "PhoneBook.h"
#include "SettingsStore.h"
#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

class PhoneBookTest : public ::testing::Test
{
protected:
    QString ini() const { return dir.filePath("Settings.ini"); }

    TempDir dir;
    // Members are built in declaration order, so dir exists before the store takes its path and
    // the store before the book.
    SettingsStore store{dir.filePath("Settings.ini")};
    PhoneBook book{store};
};

TEST_F(PhoneBookTest, SelectionFollowsTheRememberedPositionWithinTheList)
{
    struct Case { int count; const char* stored; int selected; };
    // Out-of-range positions select the first entry, except a negative one with several entries,
    // which selects nothing; a single entry is selected whatever is stored. "0x2" is read as 2,
    // and an empty list never has a selection.
    const Case cases[] = {
        {0, nullptr, PhoneBook::NoSelection},
        {0, "0", PhoneBook::NoSelection},
        {1, "5", 0},  // a single entry is always selected
        {1, "-3", 0},
        {3, nullptr, 0},
        {3, "1", 1},
        {3, "2", 2},
        {3, "3", 0},  // beyond the list: the first
        {3, "-1", PhoneBook::NoSelection},
        {3, "x", 0},
        {4, "0x2", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " / " << (c.stored ? c.stored : "absent"));
        // The same book reads the file rewritten for each case.
        dir.writeFile("Settings.ini", c.stored ? QByteArray("[Modem]\r\nLastNumIndex=") + c.stored + "\r\n" : "");
        EXPECT_EQ(book.selectionFor(c.count), c.selected);
    }
}

TEST_F(PhoneBookTest, EntriesKeepFileOrderAndAReaddedNumberKeepsItsPlace)
{
    ASSERT_TRUE(book.add("111", "Котельная"));
    ASSERT_TRUE(book.add("222", ""));
    ASSERT_TRUE(book.add("333", " (a) b) "));
    // Replaces the description of "222" without moving it to the end.
    ASSERT_TRUE(book.add("222", "Склад"));

    QStringList shown;
    for (const PhoneBook::Entry& entry : book.entries())
        shown << PhoneBook::displayText(entry);
    EXPECT_EQ(shown, QStringList({"111 (Котельная)", "222 (Склад)", "333 ( (a) b) )"}));

    book.remove("222");
    // Removing an unknown number leaves both remaining entries.
    book.remove("999"); // not there: nothing changes
    ASSERT_EQ(book.entries().size(), 2);
    EXPECT_EQ(book.entries().at(1).number, "333");
}

TEST_F(PhoneBookTest, RefusesWhatCouldNotComeBackAsTyped)
{
    struct Case { const char* number; const char* description; bool refused; };
    // Refused: an empty number, "=", " (", line breaks, blanks at either end, a leading "[" or
    // ";", and "☎" in either field.
    const Case cases[] = {
        {"", "", true},
        {"", "Котельная", true},
        {"12=34", "", true},
        {"123 (4)", "", true},
        {"12\n34", "", true},
        {"12\r34", "", true},
        {" 1234", "", true},
        {"1234 ", "", true},
        {"1234\t", "", true},
        {"[1234", "", true},
        {";1234", "", true},
        {"12☎34", "", true},
        {"1234", "Котельная\r\n[Hardware]\r\nComPort=5", true},
        {"1234", "☎", true},
        // Accepted, and each is dialed and deleted exactly as typed.
        {"8(495)123-45-67", " (a) b) ", false},
        {"+7 495 1234567", "", false},
        {"123)", "Склад", false},
        {"W,,123", "\"в кавычках\"", false},
    };
    for (const Case& c : cases) {
        const QString number = QString::fromUtf8(c.number);
        const QString description = QString::fromUtf8(c.description);
        SCOPED_TRACE(c.number);
        EXPECT_EQ(!PhoneBook::refusal(number, description).isEmpty(), c.refused);
        if (c.refused)
            continue;
        ASSERT_TRUE(book.add(number, description));
        ASSERT_EQ(book.entries().size(), 1);
        const QString shown = PhoneBook::displayText(book.entries().front());
        EXPECT_EQ(shown, number + " (" + description + ")");
        // numberOf recovers the number exactly from the shown text, even with ")" in the number or
        // parentheses in the description, so deletion by it removes the entry.
        EXPECT_EQ(PhoneBook::numberOf(shown), number);
        book.remove(PhoneBook::numberOf(shown));
        EXPECT_TRUE(book.entries().isEmpty());
    }
}

} // namespace
