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
    check(!o.csvByteOrderMark || o.csv, "BOM without CSV");
    check(!o.quick || o.interval.wholeArchive, "quick read of an interval");
    if (!o.modem) {
        check(o.phone.isEmpty() && !o.pulseDialing, "dial options without a modem");
        return;
    }
    // Only what a modem dials reaches its command line: no CR, no second command.
    static const QRegularExpression dialable(QStringLiteral("^[0-9*#,+()WwPpTt!@;-]+$"));
    check(dialable.match(o.phone).hasMatch(), "phone number that is not a dial string");
    check(o.dialTimeoutSeconds >= CollectCommandLine::MinDialTimeoutSeconds
              && o.dialTimeoutSeconds <= CollectCommandLine::MaxDialTimeoutSeconds,
          "dial timeout");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const CollectCommandLine line = CollectCommandLine::parse(arguments(data, size));
    switch (line.outcome) {
    case CollectCommandLine::Outcome::Run: checkRun(line.options); break;
    case CollectCommandLine::Outcome::Error: check(!line.error.isEmpty(), "refused without a reason"); break;
    case CollectCommandLine::Outcome::Help:
    case CollectCommandLine::Outcome::Version:
    case CollectCommandLine::Outcome::ListPorts: break;
    }
    return 0;
}
