#include "HistoryBackend.h"
#include "RetrySchedule.h"
#include "SiteCommands.h"
#include "SiteStore.h"

#include <gtest/gtest.h>

// The sites in the history, on SQLite and on PostgreSQL: the schedule of due
// reads and retries against a clock the test sets, claims and their leases,
// and a controller that is not the one last read there.
namespace {

using Kind = HistoryBackend::Kind;
using namespace std::chrono_literals;

const QString HostA = QStringLiteral("a/1");
const QString HostB = QStringLiteral("b/2");
constexpr std::chrono::seconds Lease = 60s;
const QDateTime Start(QDate(2026, 1, 10), QTime(22, 0), Qt::UTC);

class SiteStoreTest : public ::testing::TestWithParam<Kind>
{
protected:
    void SetUp() override
    {
        if (backend.unavailable())
            GTEST_SKIP() << backend.unavailable()->toStdString();
        ASSERT_FALSE(backend.broken()) << backend.broken()->toStdString();
        ASSERT_TRUE(store.open()) << store.errorText().toStdString();
    }

    FleetSite addDirect(const QString& name, int port)
    {
        FleetSite site;
        site.name = name;
        site.port = port;
        EXPECT_TRUE(store.add(site)) << store.errorText().toStdString();
        return site;
    }

    // The name of the site the host claims at that moment on COM1, or "" for none.
    QString claim(const QDateTime& at, const QString& host = HostA, SiteStore* other = nullptr)
    {
        bool failed = false;
        const std::optional<FleetSite> site = (other ? *other : store).claimNext({1, false}, at, host, Lease, failed);
        EXPECT_FALSE(failed) << store.errorText().toStdString();
        if (site)
            claimed = *site;
        return site ? site->name : QString();
    }

    void record(bool success, const QDateTime& at, const QString& device = QStringLiteral("00012345"))
    {
        ASSERT_TRUE(store.record(claimed, {success, success ? "прочитан" : "порт COM1 не открылся", device}, at, HostA))
            << store.errorText().toStdString();
    }

    HistoryBackend backend{GetParam()};
    SiteStore store{backend.location()};
    FleetSite claimed;
};

TEST_P(SiteStoreTest, AFailedSiteIsRetriedAfterFifteenMinutesThenAnHourThenEveryFourHours)
{
    addDirect("north", 1);
    ASSERT_EQ(claim(Start), "north");
    QDateTime at = Start;
    record(false, at);
    struct Step
    {
        std::chrono::minutes wait;
        bool succeeds;
    };
    // After each failure the site is not due a second before its retry, and due at it.
    for (const Step step : {Step{15min, false}, Step{60min, false}, Step{240min, false}, Step{240min, true}}) {
        const QDateTime due = at.addSecs(std::chrono::seconds(step.wait).count());
        EXPECT_EQ(claim(due.addSecs(-1)), "") << step.wait.count();
        ASSERT_EQ(claim(due), "north") << step.wait.count();
        at = due;
        record(step.succeeds, at);
    }
    // Once read, it waits its whole interval.
    EXPECT_EQ(claim(at.addSecs(23 * 3600)), "");
    EXPECT_EQ(claim(at.addSecs(24 * 3600)), "north");
    EXPECT_EQ(RetrySchedule::retryDelay(7), RetrySchedule::LaterRetries);
}

TEST_P(SiteStoreTest, AClaimHoldsOthersOffUntilItsLeaseRunsOutOrItIsReleased)
{
    addDirect("north", 1);
    addDirect("south", 1);
    addDirect("elsewhere", 2);
    SiteStore other(backend.location());
    ASSERT_TRUE(other.open());
    ASSERT_EQ(claim(Start), "north");
    // Another host gets the other site of its port, then nothing; never a site of a port it lacks.
    EXPECT_EQ(claim(Start.addSecs(1), HostB, &other), "south");
    EXPECT_EQ(claim(Start.addSecs(2), HostB, &other), "");
    // The first host died: after its lease the site is another's.
    EXPECT_EQ(claim(Start.addSecs(Lease.count() + 1), HostB, &other), "north");
    ASSERT_TRUE(other.release(claimed.id, HostB));
    EXPECT_EQ(claim(Start.addSecs(Lease.count() + 2)), "north");
}

TEST_P(SiteStoreTest, AnotherDeviceNumberIsFlaggedBesideTheSitesOwn)
{
    addDirect("north", 1);
    ASSERT_EQ(claim(Start), "north");
    record(true, Start, "00012345");
    ASSERT_EQ(claim(Start.addDays(1)), "north");
    record(true, Start.addDays(1), "00054321");
    const std::optional<QList<FleetSite>> sites = store.list();
    ASSERT_TRUE(sites && sites->size() == 1);
    EXPECT_EQ(sites->first().deviceNumber, "00012345");
    EXPECT_EQ(sites->first().changedDevice, "00054321");
    EXPECT_TRUE(SiteCommands::listText(*sites).contains("00012345 ! сменился на 00054321"));
    EXPECT_FALSE(store.add(sites->first())) << "a name is taken once";
}

INSTANTIATE_TEST_SUITE_P(Backend, SiteStoreTest, ::testing::Values(Kind::Sqlite, Kind::Postgres),
                         [](const auto& kind) { return HistoryBackend::name(kind.param).toStdString(); });

TEST(SiteCsv, LinesBecomeSitesAndEachBadLineIsNamed)
{
    QStringList errors;
    const QList<FleetSite> sites = SiteCommands::parseCsv(
        "\xEF\xBB\xBFимя;порт или телефон;адрес;часы\n"
        "north;COM3;5;12\n"
        "south;8-800-555;7\n"
        "bad name;COM1;1;1\n"
        "east;COM1;128;1\n"
        "west;COM1;1;0\n"
        "short;COM1\n",
        errors);
    ASSERT_EQ(sites.size(), 2);
    EXPECT_EQ(sites[0].port, 3);
    EXPECT_EQ(sites[0].busAddress, 5);
    EXPECT_EQ(sites[0].everyHours, 12);
    EXPECT_EQ(sites[1].phone, "8-800-555");
    EXPECT_EQ(sites[1].everyHours, FleetSite::DefaultEveryHours);
    ASSERT_EQ(errors.size(), 4);
    for (int i = 0; i < errors.size(); ++i)
        EXPECT_TRUE(errors[i].startsWith(QStringLiteral("Строка %1:").arg(i + 4))) << errors[i].toStdString();
}

} // namespace
