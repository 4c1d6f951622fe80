#include "CollectExitCode.h"
#include "CollectOptions.h"

#include <gtest/gtest.h>

namespace {

using Outcome = CollectCommandLine::Outcome;

CollectCommandLine parse(const QStringList& arguments)
{
    return CollectCommandLine::parse(QStringList{"zulan-collect"} + arguments);
}

const QStringList Required = {"--port", "COM3", "--bus", "5", "--out", "/tmp/x"};

TEST(CollectOptions, WhatARunIsAskedToDo)
{
    const CollectCommandLine whole = parse(Required + QStringList{"--csv", "--slk"});
    ASSERT_EQ(whole.outcome, Outcome::Run) << whole.error.toStdString();
    EXPECT_EQ(whole.options.portNumber, 3);
    EXPECT_EQ(whole.options.busAddress, 5);
    EXPECT_EQ(whole.options.outDir, "/tmp/x");
    EXPECT_TRUE(whole.options.interval.wholeArchive);
    EXPECT_TRUE(whole.options.csv);
    EXPECT_FALSE(whole.options.csvByteOrderMark);
    EXPECT_TRUE(whole.options.slk);
    EXPECT_FALSE(whole.options.repeat);
    EXPECT_FALSE(whole.options.byteTimeoutMs);

    struct Case
    {
        QStringList arguments;
        int port;
        QDate from;
        QDate to;
    };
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

    const CollectCommandLine timed =
        parse(Required + QStringList{"--csv", "--bom", "--repeat", "1", "--byte-timeout", "10000"});
    ASSERT_EQ(timed.outcome, Outcome::Run) << timed.error.toStdString();
    EXPECT_TRUE(timed.options.csvByteOrderMark);
    EXPECT_EQ(timed.options.repeat, 1);
    EXPECT_EQ(timed.options.byteTimeoutMs, 10000);
    EXPECT_FALSE(timed.options.modem);
    EXPECT_FALSE(timed.options.quick);

    const CollectCommandLine dialed = parse(Required + QStringList{"--modem", "--phone", "8(495)123-45-67,,W*2#"});
    ASSERT_EQ(dialed.outcome, Outcome::Run) << dialed.error.toStdString();
    EXPECT_TRUE(dialed.options.modem);
    EXPECT_EQ(dialed.options.phone, "8(495)123-45-67,,W*2#");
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
        {Required + QStringList{"--repeat", "0"}, "--repeat"},
        {Required + QStringList{"--repeat", "11"}, "--repeat"},
        {Required + QStringList{"--byte-timeout", "19"}, "--byte-timeout"},
        {Required + QStringList{"--modem"}, "--phone"},
        {Required + QStringList{"--phone", "123"}, "--modem"},
        {Required + QStringList{"--tone"}, "--modem"},
        {Required + QStringList{"--modem", "--phone", "12 34"}, "12 34"},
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
        EXPECT_TRUE(line.error.contains(QString::fromUtf8(c.reason)))
            << c.arguments.join(' ').toStdString() << ": " << line.error.toStdString();
    }
}

TEST(CollectOptions, HelpSaysWhatThereIs)
{
    EXPECT_EQ(parse({"--help"}).outcome, Outcome::Help);
    EXPECT_EQ(parse({"-h"}).outcome, Outcome::Help);
    const QString help = CollectCommandLine::helpText();
    for (const char* option : {"--port", "--bus", "--out", "--from", "--to", "--csv", "--bom", "--slk", "--repeat",
                               "--byte-timeout", "--modem", "--phone", "--tone", "--pulse", "--dial-timeout",
                               "--quick", "--list-ports", "--version", "--help", "Settings.ini", "Ctrl+C"})
        EXPECT_TRUE(help.contains(QString::fromUtf8(option))) << option;
    for (const int code : {CollectExitCode::Success, CollectExitCode::Usage, CollectExitCode::PortError,
                           CollectExitCode::OutputError, CollectExitCode::DialError, CollectExitCode::Interrupted})
        EXPECT_TRUE(help.contains(QStringLiteral("\n  %1 ").arg(code))) << code;
    EXPECT_TRUE(help.contains("10+n"));
}

} // namespace
