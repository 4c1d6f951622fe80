// zulan-vctl: a virtual ЗУЛАН controller on a pseudo-terminal, for training,
// demos and trying the program without hardware. See README.md.

#include "ImageDump.h"
#include "ImageGenerator.h"
#include "VirtualController.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <cstdio>
#include <optional>
#include <stdexcept>

namespace {

// Everything read from the command line, applied to the controller in serve(); bus and port start
// at the defaults the help texts name.
struct Options
{
    QByteArray image;
    std::uint8_t bus = VirtualController::DefaultBusAddress;
    ControllerFaults faults;
    ModemSettings modem;
    // 0 leaves the line unpaced.
    int baud = 0;
    QString linkDir;
    int port = 1;
    QString saveFile;
    bool log = false;
};

// Options with a fourth entry have a default value that parser.value() returns even when the
// option is absent; the others give an empty string then.
void addOptions(QCommandLineParser& parser)
{
    parser.setApplicationDescription(
        "A virtual ZULAN heating controller on a pseudo-terminal. Prints the slave device\n"
        "and serves the controller's frame protocol on it until SIGINT or SIGTERM.");
    parser.addHelpOption();
    parser.addOptions({
        {"link-dir", "Create DIR/ports/COM<port> as a link to the slave (DIR: the program's folder).", "DIR"},
        {"port", "Port number for --link-dir (default 1).", "N", "1"},
        {"dump", "Load the memory image from a dump file (.zls, 66560 bytes).", "FILE"},
        {"save", "Save the memory image, writes included, to FILE on exit.", "FILE"},
        {"generate", "Fill the memory with a generated two-circuit controller (the default)."},
        {"seed", "Seed of the generated image; its last 8 digits are the device number (default 12345).", "N",
         QString::number(ImageGenerator::DefaultSeed)},
        {"bus", "Bus address to answer, 0..127 (default 1).", "N", "1"},
        {"baud", "Pace the line like a real cable at this rate (10 bits per byte); 0 = no pacing.", "RATE", "0"},
        {"modem", "Put a Hayes modem in front: ATZ/AT... -> OK, ATDP/ATDT -> CONNECT 9600, +++ hangs up."},
        {"connect-delay", "Milliseconds from a dial command to its result (default 1500).", "MS", "1500"},
        {"dial-result", "What a dial reports, e.g. \"NO CARRIER\" or \"BUSY\" (default \"CONNECT 9600\").", "TEXT",
         "CONNECT 9600"},
        {"silent-every", "Fault: no reply to every Nth request.", "N"},
        {"silent-from-request", "Fault: no reply to request N and all later ones.", "N"},
        {"silent-address", "Fault: never answer this device address (decimal or 0x hex).", "ADDR"},
        {"silent-from-address", "Fault: never answer this device address or any higher one.", "ADDR"},
        {"ignore-write", "Fault: acknowledge writes to this device address but keep the old bytes.", "ADDR"},
        {"short-reply", "Fault: send only 13 reply bytes."},
        {"bad-checksum", "Fault: send replies with a wrong checksum."},
        {"echo", "Fault: echo each request back, like a shorted cable."},
        {"extra-bytes", "Fault: send N junk bytes after each reply.", "N"},
        {"zero-target", "Fault: replies carry 0 in place of the request's bus and device address bytes."},
        {"reply-delay", "Wait MS milliseconds before each reply.", "MS"},
        {"late-reply", "Fault: the reply to request N comes --late-reply-ms late; later replies queue behind it.", "N"},
        {"late-reply-every", "Fault: the replies to every Nth request come --late-reply-ms late.", "N"},
        {"late-reply-ms", "How late a late reply comes (default 200).", "MS", "200"},
        {"hold-reply", "Fault: the reply to request N goes out only once request N+1 has arrived (see --hold-requests, --hold-ms).", "N"},
        {"hold-requests", "With --hold-reply: the reply goes out once request N+K has arrived instead.", "K"},
        {"hold-ms", "With --hold-reply: the reply goes out with the first request that comes MS or more after request N.", "MS"},
        {"silent", "Fault: no reply (within --fault-from/--fault-count)."},
        {"garbage", "Fault: 14 bytes of line noise instead of each reply."},
        {"drip", "Fault: reply bytes go out one by one, MS apart.", "MS"},
        {"fault-from", "Reply faults hit requests from N on (default: from the first).", "N"},
        {"fault-count", "Reply faults hit N requests only (default: all from there on).", "N"},
        {"log", "Print every request received: command, address and whether it was answered."},
    });
}

// An empty value (option absent and without default) gives nullopt, so the caller's value_or
// applies. Base 0 takes decimal, 0x hex and leading-0 octal, so "--silent-address 0x1A" gives 26;
// any other text throws, which main turns into exit code 2.
std::optional<int> number(const QCommandLineParser& parser, const QString& name)
{
    if (parser.value(name).isEmpty())
        return std::nullopt;
    bool ok = false;
    const int value = parser.value(name).toInt(&ok, 0);
    if (!ok)
        throw std::invalid_argument(("--" + name + " needs a number").toStdString());
    return value;
}

Options readOptions(const QCommandLineParser& parser)
{
    Options o;
    // A dump wins; --generate is never read, since every run without --dump gets the generated
    // image.
    if (parser.isSet("dump")) {
        if (!ImageDump::load(parser.value("dump"), o.image))
            throw std::invalid_argument(("cannot read " + parser.value("dump")).toStdString());
    } else {
        // The seed also fixes the image's device number, e.g. 12345 gives 00012345.
        o.image = ImageGenerator(std::uint32_t(number(parser, "seed").value_or(ImageGenerator::DefaultSeed))).generate();
    }
    // Cast to the 8-bit bus address type; the help text gives 0..127.
    o.bus = std::uint8_t(number(parser, "bus").value_or(o.bus));
    o.baud = number(parser, "baud").value_or(0);
    o.linkDir = parser.value("link-dir");
    o.port = number(parser, "port").value_or(1);
    o.saveFile = parser.value("save");
    o.log = parser.isSet("log");
    o.modem.enabled = parser.isSet("modem");
    o.modem.connectDelayMs = number(parser, "connect-delay").value_or(o.modem.connectDelayMs);
    // --dial-result has a default, so this always sets the text, to "CONNECT 9600" when the option
    // is absent.
    o.modem.dialResult = parser.value("dial-result").toLatin1();
    ControllerFaults& f = o.faults;
    f.silentEveryNth = number(parser, "silent-every").value_or(0);
    f.silentFromRequest = number(parser, "silent-from-request").value_or(0);
    // Address faults take -1 when absent, since 0 is a device address the controller serves.
    f.silentAddress = number(parser, "silent-address").value_or(-1);
    f.silentFromAddress = number(parser, "silent-from-address").value_or(-1);
    f.ignoredWriteAddress = number(parser, "ignore-write").value_or(-1);
    f.shortReply = parser.isSet("short-reply");
    f.badChecksum = parser.isSet("bad-checksum");
    f.echoRequest = parser.isSet("echo");
    f.extraBytes = number(parser, "extra-bytes").value_or(0);
    f.zeroTarget = parser.isSet("zero-target");
    f.replyDelayMs = number(parser, "reply-delay").value_or(0);
    f.lateReply = number(parser, "late-reply").value_or(0);
    f.lateReplyEveryNth = number(parser, "late-reply-every").value_or(0);
    // --late-reply-ms has a default of 200, so this 0 is not reached.
    f.lateReplyMs = number(parser, "late-reply-ms").value_or(0);
    f.heldReply = number(parser, "hold-reply").value_or(0);
    // 1 when absent: the held reply goes out with the very next request, as --hold-reply
    // describes.
    f.heldReplyRequests = number(parser, "hold-requests").value_or(1);
    f.heldReplyMs = number(parser, "hold-ms").value_or(0);
    f.silentReply = parser.isSet("silent");
    f.garbageReply = parser.isSet("garbage");
    f.dripByteMs = number(parser, "drip").value_or(0);
    f.faultFromRequest = number(parser, "fault-from").value_or(0);
    f.faultRequests = number(parser, "fault-count").value_or(0);
    return o;
}

// Runs on the serving thread as the request observer; flushing shows each line at once even when
// stdout is a pipe or file.
void printRequest(const RequestLogEntry& e)
{
    std::printf("%c bus %3d address %5d (0x%04X) %s\n", e.command, e.busAddress, e.address, e.address,
                e.answered ? "answered" : "silent");
    std::fflush(stdout);
}

// Applies every setting before start so the first request already meets them, then blocks in
// sigwait until SIGINT or SIGTERM. The result is the exit code: 0, or 1 when the pty, the link or
// the save fails.
int serve(const Options& o, const sigset_t& stopSignals)
{
    VirtualController controller(o.image, o.bus);
    controller.setFaults(o.faults);
    controller.setBaudRate(o.baud);
    controller.setModem(o.modem);
    if (o.log)
        controller.setRequestObserver(printRequest);
    if (!controller.start()) {
        std::fprintf(stderr, "cannot open a pseudo-terminal\n");
        return 1;
    }
    // The slave path is the first output line and is flushed before waiting, so a script reading
    // the pipe gets it at once.
    std::printf("%s\n", qPrintable(controller.slavePath()));
    if (!o.linkDir.isEmpty()) {
        // linkAs needs the trailing '/' to join the folder and "ports".
        const QString dir = QDir(o.linkDir).absolutePath() + '/';
        if (!controller.linkAs(dir, o.port)) {
            std::fprintf(stderr, "cannot create %sports/COM%d\n", qPrintable(dir), o.port);
            return 1;
        }
        std::printf("linked as %sports/COM%d\n", qPrintable(dir), o.port);
    }
    std::fflush(stdout);
    int signal = 0;
    // Works because main blocked both signals before any thread existed; they stay pending until
    // taken here.
    sigwait(&stopSignals, &signal);
    const QString slave = controller.slavePath();
    // Stopped before saving, so no write from the line can reach the image while it is dumped.
    controller.stop();
    // A link left behind would shadow the real port of that number.
    if (!o.linkDir.isEmpty()) {
        const QString link = QDir(o.linkDir).absoluteFilePath(QString("ports/COM%1").arg(o.port));
        // Only a link still pointing at our slave is removed; one that another run has since
        // repointed stays.
        if (QFileInfo(link).symLinkTarget() == slave)
            QFile::remove(link);
    }
    if (!o.saveFile.isEmpty() && !ImageDump::save(o.saveFile, controller.image())) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(o.saveFile));
        return 1;
    }
    return 0;
}

} // namespace

// Exit codes: 0 after a clean stop, 1 for failures inside serve, 2 for a malformed option value.
int main(int argc, char** argv)
{
    // Blocked before any thread starts, so only sigwait() sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("zulan-vctl");
    QCommandLineParser parser;
    addOptions(parser);
    // process() ends the program itself on --help or an unknown option, before readOptions runs.
    parser.process(app);
    try {
        return serve(readOptions(parser), stopSignals);
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "zulan-vctl: %s\n", e.what());
        return 2;
    }
}
