/*
 * Measures zulan-collect --due against virtual controllers on paced lines. Fleet owns a temporary
 * directory holding a Settings.ini, an executable copy of the program and one virtual controller
 * per port. Its start and run methods launch that copy with the shared --history and --out
 * appended, so site registration and the timed due runs use one store. readSeconds turns a run's
 * printed summary into per-site read seconds. directSites sets that against the wall time of one
 * run over 4 ports. modemRun times one or two concurrent hosts. main skips the modem part when no
 * PostgreSQL server is available.
 */
#include "HistoryBackend.h"
#include "ImageGenerator.h"
#include "ModemSettings.h"
#include "TempDir.h"
#include "VirtualController.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

// zulan-collect --due over a fleet of virtual controllers on paced lines:
// 8 direct sites over 4 ports (how close the run comes to the ports working
// in parallel), and 12 modem sites read by one host with one modem against
// two hosts with a modem each on one PostgreSQL history (when the PG*
// variables name a server). Usage: bench_fleet [BAUD]
namespace {

constexpr int DefaultBaudRate = 460800;
constexpr int DirectPorts = 4;
constexpr int DirectSites = 8;
constexpr int ModemSites = 12;
constexpr int FirstModemPort = 5;
constexpr int RunTimeoutMs = 30 * 60 * 1000;
constexpr double MsPerSecond = 1000.0;

struct Fleet
{
    TempDir dir;
    QString program;
    QString history;
    std::vector<std::unique_ptr<VirtualController>> controllers;

    // dir is declared before history, so it is already built when this initializer calls
    // dir.filePath. An empty argument gives a SQLite file in that directory; any other argument is
    // passed through unchanged.
    Fleet(const QString& historyArgument, int baudRate, int ports, bool modem)
        : history(historyArgument.isEmpty() ? dir.filePath("history.sqlite") : historyArgument)
    {
        dir.writeFile("Settings.ini", "[Hardware]\r\nDirectRepeat=2\r\nDirectTimeout=1000\r\n"
                                      "ModemRepeat=2\r\nModemTimeout=1000\r\n");
        program = dir.filePath("zulan-collect");
        QFile::copy(QStringLiteral(ZULAN_COLLECT_PATH), program);
        // The copy gets owner-execute permission so QProcess can launch it.
        QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
        const QByteArray image = ImageGenerator().generate();
        for (int i = 0; i < ports; ++i) {
            controllers.push_back(std::make_unique<VirtualController>(image, 0));
            controllers.back()->start();
            controllers.back()->setBaudRate(baudRate);
            if (modem) {
                ModemSettings settings;
                settings.enabled = true;
                controllers.back()->setModem(settings);
            }
            // Direct controllers are linked as ports 1..4. Modem controllers start at 5, so two
            // hosts use ports 5 and 6, matching the COM names modemRun passes.
            controllers.back()->linkAs(dir.programDir(), (modem ? FirstModemPort : 1) + i);
        }
    }

    QProcess* start(const QStringList& arguments) const
    {
        auto* process = new QProcess;
        process->start(program, arguments + QStringList{"--history", history, "--out", dir.filePath("out")});
        // The caller owns the returned process; run wraps it in a unique_ptr.
        process->waitForStarted();
        return process;
    }

    QString run(const QStringList& arguments) const
    {
        std::unique_ptr<QProcess> process(start(arguments));
        // Waits up to 30 minutes, then reads whatever output the process produced.
        process->waitForFinished(RunTimeoutMs);
        return QString::fromUtf8(process->readAllStandardOutput());
    }
};

// Seconds of each site's read, from the summary.
QMap<QString, double> readSeconds(const QString& summary)
{
    QMap<QString, double> seconds;
    // Matches a summary row made of the site name, a fixed status word, a whole count and seconds
    // with one decimal, separated by at least two spaces. For example, a row for s3 ending in 4.5
    // maps s3 to 4.5. Lines of any other form are ignored.
    static const QRegularExpression row(QStringLiteral("^(\\S+)  +прочитан  +\\d+  +(\\d+\\.\\d)$"));
    for (const QString& line : summary.split('\n')) {
        const QRegularExpressionMatch match = row.match(line);
        if (match.hasMatch())
            seconds.insert(match.captured(1), match.captured(2).toDouble());
    }
    return seconds;
}

void directSites(int baudRate)
{
    Fleet fleet({}, baudRate, DirectPorts, false);
    QStringList ports;
    for (int port = 1; port <= DirectPorts; ++port)
        ports << QStringLiteral("COM%1").arg(port);
    for (int i = 0; i < DirectSites; ++i)
        fleet.run({"--site-add", QStringLiteral("s%1").arg(i), "--port", ports[i % DirectPorts], "--bus", "0"});
    QElapsedTimer timer;
    timer.start();
    const QString summary = fleet.run({"--due", "--ports", ports.join(',')});
    const double runSeconds = double(timer.elapsed()) / MsPerSecond;
    const QMap<QString, double> seconds = readSeconds(summary);
    std::vector<double> perPort(DirectPorts, 0.0);
    for (int i = 0; i < DirectSites; ++i)
        perPort[std::size_t(i % DirectPorts)] += seconds.value(QStringLiteral("s%1").arg(i));
    const double longest = *std::max_element(perPort.begin(), perPort.end());
    std::printf("8 direct sites over 4 ports at %d baud: %d read, run %.1f s, longest port's reads %.1f s\n",
                baudRate, int(seconds.size()), runSeconds, longest);
    // A ratio near 1 means the run lasted no longer than its busiest port, so the ports worked in
    // parallel. For example, a 10.5 s run against a 10 s longest port gives 1.05. The guard prints
    // 0 when nothing was read.
    std::printf("  run / longest port: %.2f (target <= 1.1)\n", longest > 0 ? runSeconds / longest : 0.0);
}

double modemRun(int baudRate, int hosts)
{
    HistoryBackend backend(HistoryBackend::Kind::Postgres);
    Fleet fleet(QStringLiteral("postgresql://"), baudRate, hosts, true);
    for (int i = 0; i < ModemSites; ++i)
        fleet.run({"--site-add", QStringLiteral("m%1").arg(i), "--phone", QString::number(5550 + i), "--bus", "0"});
    QElapsedTimer timer;
    timer.start();
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int host = 0; host < hosts; ++host)
        processes.emplace_back(fleet.start({"--due", "--modems", QStringLiteral("COM%1").arg(FirstModemPort + host)}));
    int read = 0;
    for (auto& process : processes) {
        process->waitForFinished(RunTimeoutMs);
        // Sites read are summed over the hosts' separate summaries.
        read += int(readSeconds(QString::fromUtf8(process->readAllStandardOutput())).size());
    }
    const double seconds = double(timer.elapsed()) / MsPerSecond;
    std::printf("12 modem sites, %d host(s) with one modem each: %d read in %.1f s\n", hosts, read, seconds);
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A non-numeric argument makes toInt return 0.
    const int baudRate = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : DefaultBaudRate;
    directSites(baudRate);
    if (HistoryBackend(HistoryBackend::Kind::Postgres).unavailable()) {
        std::printf("modem sites: skipped, no PostgreSQL server (run under pg_virtualenv)\n");
        return 0;
    }
    const double one = modemRun(baudRate, 1);
    const double two = modemRun(baudRate, 2);
    // A target of 0.55 asks a second host to nearly halve the time; for example, 60 s against 31 s
    // gives 0.52.
    std::printf("  two hosts / one host: %.2f (target <= 0.55)\n", one > 0 ? two / one : 0.0);
    return 0;
}
