// Arbitrary command lines for zulan-collect, as a script might build them from
// data (a phone number from a database, a folder from a schedule): the
// arguments are the input cut at NUL bytes. Whatever parses as a run stays in
// the ranges the collector relies on, and whatever fails says why.
#include "CollectOptions.h"

#include <QRegularExpression>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* why)
{
    fprintf(stderr, "collector command line: %s\n", why);
    std::abort();
}

void check(bool holds, const char* why)
{
    if (!holds)
        fail(why);
}

QStringList arguments(const std::uint8_t* data, std::size_t size)
{
    QStringList list{QStringLiteral("zulan-collect")};
    std::size_t start = 0;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == 0) {
            list << QString::fromUtf8(reinterpret_cast<const char*>(data + start), qsizetype(i - start));
            start = i + 1;
        }
    }
    return list;
}

void checkRun(const CollectOptions& o)
{
    check(o.portNumber >= CollectCommandLine::MinPort && o.portNumber <= CollectCommandLine::MaxPort, "port");
    check(o.busAddress >= CollectCommandLine::MinBusAddress && o.busAddress <= CollectCommandLine::MaxBusAddress,
          "bus address");
    check(!o.outDir.isEmpty(), "no output folder");
    check(o.interval.wholeArchive || (o.interval.startDay.isValid() && o.interval.endDay.isValid()
                                      && o.interval.startDay <= o.interval.endDay),
          "interval");
    check(!o.quick || o.interval.wholeArchive, "quick read of an interval");
    if (!o.modem) {
        check(o.phone.isEmpty() && !o.pulseDialing, "dial options without a modem");
        return;
    }
    // Only what a modem dials reaches its command line: no CR, no second command.
    // Blanks inside a number are dialled as the phone book's are; modems skip them.
    static const QRegularExpression dialable(QStringLiteral("^[0-9*#,+()WwPpTt!@;-][0-9*#,+()WwPpTt!@; -]*$"));
    check(dialable.match(o.phone).hasMatch() && !o.phone.endsWith(QLatin1Char(' ')),
          "phone number that is not a dial string");
    check(o.dialTimeoutSeconds >= CollectCommandLine::MinDialTimeoutSeconds
              && o.dialTimeoutSeconds <= CollectCommandLine::MaxDialTimeoutSeconds,
          "dial timeout");
}

// A history's CSV names a device and a file, and a range that holds together.
void checkHistoryCsv(const CollectOptions& o)
{
    check(!o.historyDevice.isEmpty(), "device number");
    check(!o.outDir.isEmpty(), "no output file");
    check(o.interval.wholeArchive || (o.interval.startDay.isValid() && o.interval.endDay.isValid()
                                      && o.interval.startDay <= o.interval.endDay),
          "history range");
}

// A site goes into the history only with a name that is a folder's, a bus
// address and interval in range, and a dial string or a port.
void checkSite(const FleetSite& site)
{
    check(CollectCommandLine::isSiteName(site.name), "site name");
    check(site.busAddress >= CollectCommandLine::MinBusAddress && site.busAddress <= CollectCommandLine::MaxBusAddress,
          "site bus address");
    check(site.everyHours >= FleetSite::MinEveryHours && site.everyHours <= FleetSite::MaxEveryHours, "interval");
    static const QRegularExpression dialable(QStringLiteral("^[0-9*#,+()WwPpTt!@;-]+$"));
    if (site.byModem())
        check(dialable.match(site.phone).hasMatch(), "site phone that is not a dial string");
    else
        check(site.port >= CollectCommandLine::MinPort && site.port <= CollectCommandLine::MaxPort, "site port");
}

void checkDue(const CollectOptions& o)
{
    check(!o.ports.isEmpty() || !o.modems.isEmpty(), "due run without ports");
    for (const int port : o.ports + o.modems)
        check(port >= CollectCommandLine::MinPort && port <= CollectCommandLine::MaxPort, "due port");
    check(o.leaseSeconds >= CollectCommandLine::MinLeaseSeconds && o.leaseSeconds <= CollectCommandLine::MaxLeaseSeconds,
          "lease");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const CollectCommandLine line = CollectCommandLine::parse(arguments(data, size));
    switch (line.outcome) {
    case CollectCommandLine::Outcome::Run: checkRun(line.options); break;
    case CollectCommandLine::Outcome::Error: check(!line.error.isEmpty(), "refused without a reason"); break;
    case CollectCommandLine::Outcome::Import: check(!line.options.importPaths.isEmpty(), "import of nothing"); break;
    case CollectCommandLine::Outcome::HistoryCsv: checkHistoryCsv(line.options); break;
    case CollectCommandLine::Outcome::SiteAdd: checkSite(line.options.site); break;
    case CollectCommandLine::Outcome::SiteRemove: check(CollectCommandLine::isSiteName(line.options.site.name), "name"); break;
    case CollectCommandLine::Outcome::Due: checkDue(line.options); break;
    case CollectCommandLine::Outcome::Help:
    case CollectCommandLine::Outcome::ListPorts:
    case CollectCommandLine::Outcome::SiteList:
    case CollectCommandLine::Outcome::SiteImport:
    case CollectCommandLine::Outcome::Version: break;
    }
    return 0;
}
