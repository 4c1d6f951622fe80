/*
 * Checks CollectCommandLine::parse, which turns the collector's arguments into an outcome, its
 * options and, on refusal, an error text, together with the help and version texts. The parse
 * helper prepends the program name, so each case lists only the arguments. A read needs --port,
 * --bus and --out; the other outcomes (port list, version, help, import, history export, site
 * management and due runs) are chosen by their own options. Refusals are checked by a word the
 * error must contain, or in places by the whole text.
 */
#include "CollectExitCode.h"
#include "CollectOptions.h"

#include <gtest/gtest.h>

namespace {

using Outcome = CollectCommandLine::Outcome;

CollectCommandLine parse(const QStringList& arguments)
{
    return CollectCommandLine::parse(QStringList{"zulan-collect"} + arguments);
}

// The smallest set of arguments a read accepts.
const QStringList Required = {"--port", "COM3", "--bus", "5", "--out", "/tmp/x"};

TEST(CollectOptions, WhatARunIsAskedToDo)
{
    // Without --from or --to the whole archive is read.
    const CollectCommandLine whole = parse(Required + QStringList{"--csv", "--slk"});
    ASSERT_EQ(whole.outcome, Outcome::Run) << whole.error.toStdString();
    EXPECT_EQ(whole.options.portNumber, 3);
    EXPECT_EQ(whole.options.busAddress, 5);
    EXPECT_EQ(whole.options.outDir, "/tmp/x");
    EXPECT_TRUE(whole.options.interval.wholeArchive);
    EXPECT_TRUE(whole.options.csv);
    EXPECT_TRUE(whole.options.csvByteOrderMark); // on by default, as in the window
    const CollectCommandLine bare = parse(Required + QStringList{"--csv", "--no-bom"});
    ASSERT_EQ(bare.outcome, Outcome::Run) << bare.error.toStdString();
    EXPECT_FALSE(bare.options.csvByteOrderMark);
    EXPECT_TRUE(whole.options.slk);
    EXPECT_FALSE(whole.options.repeat);
    // --repeat and --byte-timeout are zero when not given.
    EXPECT_FALSE(whole.options.byteTimeoutMs);

    struct Case
    {
        QStringList arguments;
        int port;
        QDate from;
        QDate to;
    };
    // Dates come as YYYY-MM-DD or DD.MM.YYYY, a missing end of the interval falls back to a fixed
    // earliest or latest day, and a one-day interval is accepted; the port may be a bare number or
    // COM in either case, up to 255.
    const Case intervals[] = {
        {{"--port", "7", "--from", "2008-04-01", "--to", "22.04.2008"}, 7, {2008, 4, 1}, {2008, 4, 22}},
        {{"--port", "com12", "--from", "2008-04-01"}, 12, {2008, 4, 1}, {2099, 12, 31}},
        {{"--port", "COM255", "--to", "2008-04-01"}, 255, {2000, 1, 1}, {2008, 4, 1}},
        {{"--port", "COM1", "--from", "2008-04-01", "--to", "2008-04-01"}, 1, {2008, 4, 1}, {2008, 4, 1}},
    };
    for (const Case& c : intervals) {
        const CollectCommandLine line = parse(c.arguments + QStringList{"--bus", "0", "--out", "o"});
        ASSERT_EQ(line.outcome, Outcome::Run) << line.error.toStdString();
        EXPECT_EQ(line.options.portNumber, c.port);
        EXPECT_FALSE(line.options.interval.wholeArchive);
        EXPECT_EQ(line.options.interval.startDay, c.from);
        EXPECT_EQ(line.options.interval.endDay, c.to);
    }

    // --bom is accepted once --csv is given, as are --repeat 1 and --byte-timeout 10000.
    const CollectCommandLine timed =
        parse(Required + QStringList{"--csv", "--bom", "--repeat", "1", "--byte-timeout", "10000"});
    ASSERT_EQ(timed.outcome, Outcome::Run) << timed.error.toStdString();
    EXPECT_TRUE(timed.options.csvByteOrderMark);
    EXPECT_EQ(timed.options.repeat, 1);
    EXPECT_EQ(timed.options.byteTimeoutMs, 10000);
    EXPECT_FALSE(timed.options.modem);
    EXPECT_FALSE(timed.options.quick);

    // Dial strings may hold brackets, dashes, commas, W and the * and # keys.
    const CollectCommandLine dialed = parse(Required + QStringList{"--modem", "--phone", "8(495)123-45-67,,W*2#"});
    ASSERT_EQ(dialed.outcome, Outcome::Run) << dialed.error.toStdString();
    EXPECT_TRUE(dialed.options.modem);
    EXPECT_EQ(dialed.options.phone, "8(495)123-45-67,,W*2#");
    // Blanks are fine, as in the phone book.
    const CollectCommandLine spaced = parse(Required + QStringList{"--modem", "--phone", "8 495 1234567"});
    ASSERT_EQ(spaced.outcome, Outcome::Run) << spaced.error.toStdString();
    EXPECT_EQ(spaced.options.phone, "8 495 1234567");
    // A device given by its path.
    const CollectCommandLine device = parse({"--port", "/dev/serial/by-id/usb-FTDI-if00-port0", "--bus", "1", "--out", "o"});
    ASSERT_EQ(device.outcome, Outcome::Run) << device.error.toStdString();
    EXPECT_EQ(device.options.portDevice, "/dev/serial/by-id/usb-FTDI-if00-port0");
    // Tone dialing and the default dial timeout apply when neither is given.
    EXPECT_FALSE(dialed.options.pulseDialing);
    EXPECT_EQ(dialed.options.dialTimeoutSeconds, CollectCommandLine::DefaultDialTimeoutSeconds);
    for (const char* mode : {"--tone", "--pulse"}) {
        const CollectCommandLine line =
            parse(Required + QStringList{"--modem", "--phone", "1", mode, "--dial-timeout", "600", "--quick"});
        ASSERT_EQ(line.outcome, Outcome::Run) << line.error.toStdString();
        EXPECT_EQ(line.options.pulseDialing, QByteArray(mode) == "--pulse");
        EXPECT_EQ(line.options.dialTimeoutSeconds, 600);
        EXPECT_TRUE(line.options.quick);
    }
    // Listing the ports needs nothing else, and nothing else is read.
    EXPECT_EQ(parse({"--list-ports"}).outcome, Outcome::ListPorts);
    EXPECT_EQ(parse(Required + QStringList{"--list-ports"}).outcome, Outcome::ListPorts);
}

// The version printed is the one the package carries: both come from the project's declaration.
TEST(CollectOptions, VersionIsTheProjectsOwn)
{
    EXPECT_EQ(parse({"--version"}).outcome, Outcome::Version);
    EXPECT_EQ(parse(Required + QStringList{"--version"}).outcome, Outcome::Version);
    EXPECT_EQ(CollectCommandLine::versionText(), QStringLiteral("zulan-collect " ZULAN_PROJECT_VERSION "\n"));
}

TEST(CollectOptions, WrongCommandLinesAreRefusedWithAReason)
{
    struct Case
    {
        QStringList arguments;
        const char* reason;
    };
    // Refused here: ports COM0, COM256 and non-COM names, bus 128, -1 and hexadecimal text, an
    // impossible or reversed date, --bom or --no-bom without --csv or together, --repeat 0 and 11,
    // --byte-timeout 19, --modem without a phone and phone options without --modem, --tone with
    // --pulse, --dial-timeout 0, --quick with an interval, a phone starting with a blank or
    // carrying ;ATH, ATH or a line break, stray arguments and an option lacking its value.
    const Case cases[] = {
        {{"--bus", "5", "--out", "o"}, "--port"},
        {{"--port", "COM1", "--out", "o"}, "--bus"},
        {{"--port", "COM1", "--bus", "5"}, "--out"},
        {{"--port", "COM0", "--bus", "5", "--out", "o"}, "COM0"},
        {{"--port", "COM256", "--bus", "5", "--out", "o"}, "COM256"},
        {{"--port", "LPT1", "--bus", "5", "--out", "o"}, "LPT1"},
        {{"--port", "COM1", "--bus", "128", "--out", "o"}, "128"},
        {{"--port", "COM1", "--bus", "-1", "--out", "o"}, "-1"},
        {{"--port", "COM1", "--bus", "0x10", "--out", "o"}, "0x10"},
        {Required + QStringList{"--from", "2008-02-30"}, "2008-02-30"},
        {Required + QStringList{"--from", "2008-04-02", "--to", "2008-04-01"}, "--to"},
        {Required + QStringList{"--bom"}, "--csv"},
        {Required + QStringList{"--no-bom"}, "--csv"},
        {Required + QStringList{"--csv", "--bom", "--no-bom"}, "--no-bom"},
        {Required + QStringList{"--repeat", "0"}, "--repeat"},
        {Required + QStringList{"--repeat", "11"}, "--repeat"},
        {Required + QStringList{"--byte-timeout", "19"}, "--byte-timeout"},
        {Required + QStringList{"--modem"}, "--phone"},
        {Required + QStringList{"--phone", "123"}, "--modem"},
        {Required + QStringList{"--tone"}, "--modem"},
        {Required + QStringList{"--modem", "--phone", " 1234"}, "пробелом"},
        {Required + QStringList{"--modem", "--phone", "123;ATH"}, "123;ATH"},
        {Required + QStringList{"--modem", "--phone", "123 ATH"}, "123 ATH"},
        {Required + QStringList{"--modem", "--phone", "123\nATH"}, "перевод строки"},
        {Required + QStringList{"--modem", "--phone", "123\rATH"}, "--phone"},
        {Required + QStringList{"--modem", "--phone", ""}, "--phone"},
        {Required + QStringList{"--modem", "--phone", "1", "--tone", "--pulse"}, "--tone"},
        {Required + QStringList{"--modem", "--phone", "1", "--dial-timeout", "0"}, "--dial-timeout"},
        {Required + QStringList{"--quick", "--from", "2008-04-01"}, "--quick"},
        {Required + QStringList{"extra"}, "extra"},
        {Required + QStringList{"--port"}, "port"},
    };
    for (const Case& c : cases) {
        const CollectCommandLine line = parse(c.arguments);
        EXPECT_EQ(line.outcome, Outcome::Error) << c.arguments.join(' ').toStdString();
        // The reason only has to appear somewhere in the error, so the wording around it is free.
        EXPECT_TRUE(line.error.contains(QString::fromUtf8(c.reason)))
            << c.arguments.join(' ').toStdString() << ": " << line.error.toStdString();
    }
}

TEST(CollectOptions, HelpSaysWhatThereIs)
{
    EXPECT_EQ(parse({"--help"}).outcome, Outcome::Help);
    EXPECT_EQ(parse({"-h"}).outcome, Outcome::Help);
    const QString help = CollectCommandLine::helpText();
    for (const char* option : {"--port", "--bus", "--out", "--from", "--to", "--csv", "--bom", "--no-bom", "--slk", "--repeat",
                               "--byte-timeout", "--modem", "--phone", "--tone", "--pulse", "--dial-timeout",
                               "--quick", "--list-ports", "--version", "--help", "Settings.ini", "Ctrl+C"})
        EXPECT_TRUE(help.contains(QString::fromUtf8(option))) << option;
    for (const int code : {CollectExitCode::Success, CollectExitCode::Usage, CollectExitCode::PortError,
                           CollectExitCode::OutputError, CollectExitCode::DialError, CollectExitCode::Interrupted})
        EXPECT_TRUE(help.contains(QStringLiteral("\n  %1 ").arg(code))) << code;
    EXPECT_TRUE(help.contains("10+n"));
}

} // namespace

namespace {

TEST(CollectOptions, HistoryImportAndCsv)
{
    // Both arguments after --import are kept as paths, a file and a folder alike.
    const CollectCommandLine import = parse({"--import", "old.zls", "Data", "--history", "postgresql:///zulan"});
    ASSERT_EQ(import.outcome, Outcome::Import) << import.error.toStdString();
    EXPECT_EQ(import.options.importPaths, QStringList({"old.zls", "Data"}));
    EXPECT_EQ(import.options.history, "postgresql:///zulan");

    const CollectCommandLine csv = parse({"--history-csv", "№00012345", "--from", "2008-01-01", "--out", "s.csv"});
    ASSERT_EQ(csv.outcome, Outcome::HistoryCsv) << csv.error.toStdString();
    // The № sign before the device number is dropped; a bare № leaves no number and is refused.
    EXPECT_EQ(csv.options.historyDevice, "00012345");
    EXPECT_EQ(csv.options.outDir, "s.csv");
    EXPECT_FALSE(csv.options.interval.wholeArchive);
    EXPECT_EQ(csv.options.interval.startDay, QDate(2008, 1, 1));
    // Only --from given, so the interval ends at the fixed latest day.
    EXPECT_EQ(csv.options.interval.endDay, QDate(2099, 12, 31));
    EXPECT_TRUE(parse({"--history-csv", "5", "--out", "s.csv"}).options.interval.wholeArchive);

    // --history is also accepted with a read.
    const CollectCommandLine read = parse({"--port", "1", "--bus", "0", "--out", "d", "--history", "h.sqlite"});
    ASSERT_EQ(read.outcome, Outcome::Run) << read.error.toStdString();
    EXPECT_EQ(read.options.history, "h.sqlite");

    // These errors are compared word for word.
    const std::pair<QStringList, QString> refused[] = {
        {{"--import"}, "--import: укажите файлы дампов или папки с ними."},
        {{"--history-csv", "№", "--out", "s.csv"}, "--history-csv: укажите номер прибора."},
        {{"--history-csv", "5"}, "Не указан параметр --out."},
        {{"--history-csv", "5", "--out", "s.csv", "--to", "2008-13-01"},
         "--to: \"2008-13-01\" — нужна дата вида ГГГГ-ММ-ДД или ДД.ММ.ГГГГ."},
        {{"--history-csv", "5", "--out", "s.csv", "extra"}, "Лишний аргумент: extra"},
    };
    for (const auto& [arguments, error] : refused) {
        const CollectCommandLine line = parse(arguments);
        EXPECT_EQ(line.outcome, Outcome::Error) << arguments.join(' ').toStdString();
        EXPECT_EQ(line.error, error);
    }
}

} // namespace

namespace {

TEST(CollectOptions, FleetSitesAndDueRuns)
{
    const CollectCommandLine add =
        parse({"--site-add", "school-12", "--phone", "8-495-123", "--pulse", "--bus", "7", "--every", "12", "--quick"});
    ASSERT_EQ(add.outcome, Outcome::SiteAdd) << add.error.toStdString();
    EXPECT_EQ(add.options.site.name, "school-12");
    EXPECT_EQ(add.options.site.phone, "8-495-123");
    EXPECT_EQ(add.options.site.pulseDialing, true);
    EXPECT_EQ(add.options.site.busAddress, 7);
    EXPECT_EQ(add.options.site.everyHours, 12);
    EXPECT_TRUE(add.options.site.quick);
    // A direct site takes its port number from COM2, and without --every the default interval
    // applies.
    const CollectCommandLine direct = parse({"--site-add", "north", "--port", "COM2", "--bus", "0"});
    ASSERT_EQ(direct.outcome, Outcome::SiteAdd) << direct.error.toStdString();
    EXPECT_EQ(direct.options.site.port, 2);
    EXPECT_EQ(direct.options.site.everyHours, FleetSite::DefaultEveryHours);

    // --ports takes a comma list with COM optional, and each port is kept as its number.
    const CollectCommandLine due = parse({"--due", "--ports", "COM1,2", "--modems", "COM5", "--log", "l"});
    ASSERT_EQ(due.outcome, Outcome::Due) << due.error.toStdString();
    EXPECT_EQ(due.options.ports, QList<int>({1, 2}));
    EXPECT_EQ(due.options.modems, QList<int>({5}));
    EXPECT_EQ(due.options.logDir, "l");
    EXPECT_EQ(due.options.leaseSeconds, CollectCommandLine::DefaultLeaseSeconds);
    EXPECT_EQ(parse({"--site-list"}).outcome, Outcome::SiteList);
    EXPECT_EQ(parse({"--site-import", "s.csv"}).options.siteFile, "s.csv");
    EXPECT_EQ(parse({"--site-remove", "north"}).outcome, Outcome::SiteRemove);
    EXPECT_EQ(parse({"--version"}).outcome, Outcome::Version);

    // Refused: names with a slash or a leading dot, both --port and --phone, --tone without a
    // phone, a phone carrying ;ATH, a missing --bus, --every 0, --due without ports, one port in
    // both lists, COM0 and --lease 0.
    const QStringList refused[] = {
        {"--site-add", "a/b", "--port", "1", "--bus", "0"},
        {"--site-add", ".hidden", "--port", "1", "--bus", "0"},
        {"--site-add", "a", "--port", "1", "--phone", "5", "--bus", "0"},
        {"--site-add", "a", "--port", "1", "--tone", "--bus", "0"},
        {"--site-add", "a", "--phone", "5;ATH", "--bus", "0"},
        {"--site-add", "a", "--port", "1"},
        {"--site-add", "a", "--port", "1", "--bus", "0", "--every", "0"},
        {"--due"},
        {"--due", "--ports", "COM1", "--modems", "COM1"},
        {"--due", "--ports", "COM0"},
        {"--due", "--ports", "COM1", "--lease", "0"},
    };
    for (const QStringList& arguments : refused) {
        const CollectCommandLine line = parse(arguments);
        EXPECT_EQ(line.outcome, Outcome::Error) << arguments.join(' ').toStdString();
        EXPECT_FALSE(line.error.isEmpty());
    }
}

TEST(CollectOptions, HelpFitsEightyColumnsAndNamesTheModemKeys)
{
    const QString help = CollectCommandLine::helpText();
    // Every help line is at most 80 characters, counted in QString units.
    for (const QString& line : help.split('\n'))
        EXPECT_LE(line.size(), 80) << line.toStdString();
    for (const char* text : {"ModemRepeat", "ModemTimeout", "--due", "--site-add", "--site-list", "--site-import",
                             "--site-remove", "--ports", "--modems", "--log", "--lease", "--version"})
        EXPECT_TRUE(help.contains(QString::fromUtf8(text))) << text;
}

} // namespace
