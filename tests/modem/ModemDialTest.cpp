/*
 * Tests ModemDial, which opens the serial port, resets the modem, sends an optional init string
 * and a dial command, waits for the modem's answer and reports it through its host window.
 * WindowState stands in for that window: its controls are plain fields and each message is
 * recorded. TestLinkSetup points the link at a temporary program folder, whose ports/COM1 link the
 * VirtualController's modem front serves. Each test starts the controller with modem settings and
 * runs dial(), which keeps pumping events through processEvents until it ends. It then checks the
 * messages, the control states, whether the port stayed open, and the exact bytes the controller
 * received.
 */
#include "LinkSetup.h"
#include "ModemDial.h"
#include "ModemDialHost.h"
#include "SerialPort.h"
#include "TempDir.h"
#include "Tmcf.h"
#include "VirtualController.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using Kind = ModemDialHost::MessageKind;

// The message texts are compared verbatim, trailing spaces and carriage returns included.
const QString NeedNumber = "Требуется добавить хотя бы один номер.     \r";
const QString PortError =
    "Ошибка инициализации COM порта.\r\rВыбранный COM порт отсутствует или занят другим приложением.    ";
const QString NoModem = "Модем не обнаружен.\r\rУбедитесь в том, что модем подключен к выбранному COM порту.    ";
const QString Connected = "Соединение установлено.     \r";
const QString DialError = "Ошибка дозвона: ";
const QString Trailer = "     ";
const QByteArray HangUpLine = "+++ATZ\r";
// Used as a connect delay that no test waits out, so the modem never gives a result.
constexpr int NeverMs = 600000;
// The limit processEvents allows a dial before it acts as the user and asks for a hang-up.
constexpr int DialGuardMs = 15000;

struct Message
{
    QString text;
    QString caption;
    Kind kind;
    // The defaulted comparison lets whole message vectors be compared in one expectation.
    bool operator==(const Message&) const = default;
};

// Lets gtest print a failing message as caption and text.
void PrintTo(const Message& m, std::ostream* os)
{
    *os << m.caption.toStdString() << ": " << m.text.toStdString();
}

// The modem window as the dial sees it, with its controls as plain state.
struct WindowState : ModemDialHost
{
    std::optional<QString> entry = QString("5551234 (Котельная)");
    bool pulse = true;
    QString init;
    bool hangUpRequest = false;
    bool dialEnabled = true;
    bool hangUpButton = false;
    bool comPortEnabled = true;
    bool closed = false;
    std::vector<Message> messages;
    QElapsedTimer dialClock;

    std::optional<QString> selectedPhoneEntry() const override { return entry; }
    bool pulseDialing() const override { return pulse; }
    QString initString() const override { return init; }
    bool hangUpRequested() const override { return hangUpRequest; }
    void setHangUpRequested(bool requested) override { hangUpRequest = requested; }
    bool hangUpEnabled() const override { return hangUpButton; }
    void setHangUpEnabled(bool enabled) override { hangUpButton = enabled; }
    void setDialEnabled(bool enabled) override { dialEnabled = enabled; }
    void setComPortEnabled(bool enabled) override { comPortEnabled = enabled; }
    // A nested event loop keeps the controller's timers and port I/O running while the dial waits.
    void pause(std::chrono::milliseconds duration) override
    {
        QEventLoop loop;
        QTimer::singleShot(duration, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // A dial that never ends fails the test instead of hanging it: the user
    // gives up, as "Положить трубку" would.
    void processEvents() override
    {
        QCoreApplication::processEvents();
        // The clock starts on the first call and is never restarted, so the guard covers every
        // dial made through the same WindowState.
        if (!dialClock.isValid())
            dialClock.start();
        if (dialClock.elapsed() > DialGuardMs) {
            ADD_FAILURE() << "the dial did not end";
            hangUpRequest = true;
        }
    }
    void showMessage(const QString& text, const QString& caption, Kind kind) override
    {
        messages.push_back({text, caption, kind});
    }
    void closeWindow() override { closed = true; }

    // idle and connected are the two control layouts a dial can end in: dial and port choice
    // enabled with hang-up off, or the reverse.
    bool idle() const { return dialEnabled && !hangUpButton && comPortEnabled; }
    bool connected() const { return !dialEnabled && hangUpButton && !comPortEnabled; }
};

struct TestLinkSetup : LinkSetup
{
    explicit TestLinkSetup(const QString& dir) : folder(dir), tmcf(dir) {}
    QString programDir() const override { return folder; }
    Tmcf& link() override { return tmcf; }
    // Left empty so the timeouts a test sets on tmcf stay in force.
    void selectLinkTimeouts() override {}
    // Port 1 matches linkAs(..., 1) in startController, which makes the ports/COM1 link.
    int comPortNumber() const override { return 1; }
    int busAddress() const override { return 0; }

    QString folder;
    Tmcf tmcf;
};

ModemSettings modem(const char* result, int delayMs)
{
    ModemSettings settings;
    settings.enabled = true;
    settings.dialResult = result;
    settings.connectDelayMs = delayMs;
    return settings;
}

class ModemDialTest : public ::testing::Test
{
protected:
    void startController(const ModemSettings& settings)
    {
        ASSERT_TRUE(controller.start());
        ASSERT_TRUE(controller.linkAs(dir.programDir(), 1));
        controller.setModem(settings);
    }

    // Members are built in declaration order: setup needs dir's path, and dial takes setup and
    // window, so this order must stay.
    TempDir dir;
    VirtualController controller;
    TestLinkSetup setup{dir.programDir()};
    WindowState window;
    ModemDial dial{setup, window};
};

TEST_F(ModemDialTest, EmptyPhoneBookAsksForANumberAndSendsNothing)
{
    startController(modem("CONNECT 9600", 0));
    // With no entry selected, the dial shows the need-a-number notice, never opens the port and
    // sends nothing.
    window.entry.reset();
    dial.dial();
    EXPECT_EQ(window.messages, std::vector<Message>({{NeedNumber, "Вниание", Kind::Information}}));
    EXPECT_TRUE(window.idle());
    EXPECT_FALSE(setup.tmcf.isPortOpen());
    EXPECT_TRUE(controller.receivedBytes().isEmpty());
}

TEST_F(ModemDialTest, PortMissingOrTakenGivesThePortMessage)
{
    for (const bool taken : {false, true}) {
        SCOPED_TRACE(taken ? "taken" : "missing");
        // A fresh window for each pass, so the first pass's message does not count in the second.
        window = WindowState{};
        SerialPort other;
        if (taken) {
            startController(modem("CONNECT 9600", 0));
            // A second open on the slave makes the port taken.
            ASSERT_TRUE(other.open(controller.slavePath()));
        } else {
            // Writing the placeholder creates the ports folder, so a COM1 link to a path that does
            // not exist can be made there.
            dir.writeFile("ports/.keep", "");
            ASSERT_TRUE(QFile::link(dir.programDir() + "nowhere", dir.programDir() + "ports/COM1"));
        }
        dial.dial();
        ASSERT_EQ(window.messages.size(), 1u);
        EXPECT_EQ(window.messages[0].caption, "Ошибка");
        EXPECT_EQ(window.messages[0].kind, Kind::Error);
        // The known text, then the device and why it could not be had.
        const QString why = taken ? controller.slavePath() + ": порт занят другой программой"
                                  : dir.programDir() + "nowhere: устройство отсутствует";
        EXPECT_TRUE(window.messages[0].text.startsWith(PortError + "\r" + why)) << window.messages[0].text.toStdString();
        EXPECT_TRUE(window.idle());
        EXPECT_FALSE(setup.tmcf.isPortOpen());
    }
    // The controller only starts in the taken pass, and with the port unavailable nothing reaches
    // it.
    EXPECT_TRUE(controller.receivedBytes().isEmpty());
}

TEST_F(ModemDialTest, NoModemIsReportedAfterTheResetWaitWithThePortClosed)
{
    // Without a modem nobody answers ATZ, so the dial gives up after one reply wait and still
    // sends the hang-up line before closing.
    startController(ModemSettings{}); // a bare controller ignores modem lines
    QElapsedTimer clock;
    clock.start();
    dial.dial();
    EXPECT_GE(clock.elapsed(), ModemDial::ReplyWait.count());
    EXPECT_EQ(window.messages, std::vector<Message>({{NoModem, "Ошибка", Kind::Error}}));
    EXPECT_TRUE(window.idle());
    EXPECT_FALSE(setup.tmcf.isPortOpen());
    // Bytes reach the controller asynchronously, so the comparison is polled.
    EXPECT_TRUE(waitFor([&] { return controller.receivedBytes() == "ATZ\r" + HangUpLine; }))
        << controller.receivedBytes().toStdString();
}

// One dial against the modem front, from "Звонить" to the modem's answer.
struct DialCase
{
    const char* name;
    bool pulse;
    QString init;
    QString entry;
    const char* dialResult;
    int connectDelayMs; // at least the reply wait: the echo arrives alone first
    QByteArray sent;    // everything the line carried, the hang-up line included
    QString message;
    QString caption;
    Kind kind;
    bool connects;
};

void PrintTo(const DialCase& c, std::ostream* os)
{
    *os << c.name;
}

const QString LongNumber = QString(300, '7');
const QString LongInit = "AT" + QString(300, 'S');

// The number is the entry up to its first space: "42 (a (b) c)" dials 42 and "777 ()" dials 777.
// Pulse gives ATDP and tone ATDT, and the init line follows ATZ only when set. A lower-case
// connect is reported as a dial error with a hang-up, and only a real connection sends no hang-up
// line.
const DialCase DialCases[] = {
    {"PulseConnectsAfterAnEchoOnlyReply", true, "", "5551234 (Котельная)", "CONNECT 9600", 1500,
     "ATZ\rATDP5551234\r", Connected + "CONNECT 9600" + Trailer, "Соединение", Kind::Information, true},
    {"ToneWithInitStringAndLowerCaseConnect", false, "ATE1M0", "777 ()", "connect 9600", 200,
     "ATZ\rATE1M0\rATDT777\r" + HangUpLine, DialError + "connect 9600" + Trailer, "Ошибка", Kind::Error, false},
    {"BusyInTheSameChunkAsTheEcho", false, "", "42 (a (b) c)", "BUSY", 0,
     "ATZ\rATDT42\r" + HangUpLine, DialError + "BUSY" + Trailer, "Ошибка", Kind::Error, false},
    {"LongLinesGoOutWhole", true, LongInit, LongNumber + " (long)", "NO CARRIER", 200,
     "ATZ\r" + LongInit.toLatin1() + "\rATDP" + LongNumber.toLatin1() + "\r" + HangUpLine,
     DialError + "NO CARRIER" + Trailer, "Ошибка", Kind::Error, false},
};

class ModemDialCases : public ModemDialTest, public ::testing::WithParamInterface<DialCase>
{
};

TEST_P(ModemDialCases, SendsTheCommandsAndTellsTheAnswer)
{
    const DialCase& c = GetParam();
    startController(modem(c.dialResult, c.connectDelayMs));
    window.pulse = c.pulse;
    window.init = c.init;
    window.entry = c.entry;
    dial.dial();

    EXPECT_EQ(window.messages, std::vector<Message>({{c.message, c.caption, c.kind}}));
    // The expected bytes show each command going out whole and in order, ending in the hang-up
    // line unless the dial connected.
    EXPECT_TRUE(waitFor([&] { return controller.receivedBytes() == c.sent; }))
        << controller.receivedBytes().toStdString();
    // A connected dial closes the window and leaves the port open for the line; any other outcome
    // leaves the window open and idle.
    EXPECT_EQ(window.closed, c.connects);
    EXPECT_EQ(window.connected(), c.connects);
    EXPECT_EQ(window.idle(), !c.connects);
    EXPECT_EQ(setup.tmcf.isPortOpen(), c.connects);
    EXPECT_EQ(controller.modemConnected(), c.connects);
}

// Each instantiation is named after its case's name.
INSTANTIATE_TEST_SUITE_P(Table, ModemDialCases, ::testing::ValuesIn(DialCases),
                         [](const ::testing::TestParamInfo<DialCase>& param) { return std::string(param.param.name); });

TEST_F(ModemDialTest, HangUpWhileWaitingEndsTheDialWithinASecondSilently)
{
    startController(modem("CONNECT 9600", NeverMs));
    QElapsedTimer sinceHangUp;
    QTimer user;
    // Polls every 10 ms until the hang-up button is on and the dial command is on the wire, then
    // hangs up once, as the user would.
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (window.hangUpButton && controller.receivedBytes().contains("ATDP5551234\r")) {
            user.stop();
            sinceHangUp.start();
            dial.hangUp(); // what "Положить трубку" does
        }
    });
    user.start(10);
    dial.dial();

    ASSERT_TRUE(sinceHangUp.isValid());
    EXPECT_LT(sinceHangUp.elapsed(), 2 * ModemDial::ReplyWait.count()); // one wait at most, and the poll after it
    // A hang-up asked for by the user ends the dial with no message, and the request flag is
    // cleared again.
    EXPECT_TRUE(window.messages.empty());
    EXPECT_TRUE(window.idle());
    EXPECT_FALSE(window.hangUpRequest);
    EXPECT_FALSE(window.closed);
    EXPECT_FALSE(setup.tmcf.isPortOpen());
    // The hang-up line is the last thing sent, right after the dial command.
    EXPECT_TRUE(controller.receivedBytes().endsWith("ATDP5551234\r" + HangUpLine));
}

TEST_F(ModemDialTest, ALineLostWhileWaitingEndsTheDialWithTheLossMessage)
{
    startController(modem("CONNECT 9600", NeverMs));
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (window.hangUpButton && controller.receivedBytes().contains("ATDP5551234\r")) {
            user.stop();
            // Stopping the controller while the dial waits takes away the other end of the line.
            controller.stop(); // the cable is pulled while the modem is dialing
            // Were the dial to wait on, a user would give up: fail rather than hang.
            QTimer::singleShot(5 * ModemDial::ReplyWait.count(), [&] {
                if (window.hangUpButton)
                    dial.hangUp();
            });
        }
    });
    user.start(10);
    QElapsedTimer clock;
    clock.start();
    dial.dial(); // returns by itself: nobody presses "Положить трубку"

    // The dial must notice the loss by itself before the fallback hang-up five reply waits later.
    EXPECT_LT(clock.elapsed(), 5 * ModemDial::ReplyWait.count());
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_TRUE(window.messages.front().text.startsWith("Соединение потеряно."));
    EXPECT_EQ(window.messages.front().kind, Kind::Error);
    EXPECT_TRUE(window.idle());
    EXPECT_FALSE(window.closed);
    EXPECT_FALSE(setup.tmcf.isPortOpen());
}

TEST_F(ModemDialTest, HangingUpAStandingConnectionThenDialingAgainConnects)
{
    startController(modem("CONNECT 9600", 200));
    dial.dial();
    ASSERT_TRUE(window.connected());
    ASSERT_TRUE(controller.modemConnected());

    // Cleared so only what the hang-up sends is compared.
    controller.clearReceivedBytes();
    dial.hangUp();
    EXPECT_TRUE(window.idle());
    EXPECT_FALSE(setup.tmcf.isPortOpen());
    EXPECT_TRUE(waitFor([&] { return controller.receivedBytes() == HangUpLine; }));
    EXPECT_TRUE(waitFor([&] { return !controller.modemConnected(); }));

    window.messages.clear();
    // The same dial, window and controller connect again, so hanging up left nothing behind that
    // blocks a new dial.
    dial.dial();
    EXPECT_TRUE(window.connected());
    EXPECT_TRUE(controller.modemConnected());
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages.front().caption, "Соединение");
}

TEST_F(ModemDialTest, ADroppedLineEndsItsExchangeAndReturnsToIdle)
{
    startController(modem("CONNECT 9600", 200));
    dial.dial();
    ASSERT_TRUE(window.connected());
    window.messages.clear();
    // While the line is up, checkLine reports nothing and the link is not marked as hung up.
    EXPECT_FALSE(dial.checkLine());
    EXPECT_FALSE(setup.tmcf.lineHungUp());

    controller.stop(); // the other end goes away
    std::uint8_t block[Tmcf::BlockSize] = {};
    // Two retries and a short byte wait keep the failing read well under two seconds.
    setup.tmcf.RetryCount = 2;
    setup.tmcf.ByteWaitCount = 2;
    QElapsedTimer clock;
    clock.start();
    setup.tmcf.ReadBlock(0, block, 0);
    EXPECT_EQ(setup.tmcf.LastError(), LinkNoReply);
    EXPECT_LT(clock.elapsed(), 2000);
    // A read that gets no reply from the stopped controller is what marks the line as hung up.
    EXPECT_TRUE(setup.tmcf.lineHungUp());

    // checkLine reports the lost line once: it shows the loss message, closes the port and returns
    // the controls to idle.
    EXPECT_TRUE(dial.checkLine());
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_TRUE(window.messages.front().text.startsWith("Соединение потеряно."));
    EXPECT_EQ(window.messages.front().kind, Kind::Error);
    EXPECT_TRUE(window.idle());
    EXPECT_FALSE(setup.tmcf.isPortOpen());
    // Told once: the line is no longer in use.
    EXPECT_FALSE(dial.checkLine());
    EXPECT_EQ(window.messages.size(), 1u);
}

} // namespace
