#include "ModemDial.h"

#include "LinkSetup.h"
#include "ModemDialHost.h"
#include "ModemReply.h"
#include "PhoneBook.h"
#include "Tmcf.h"


namespace {

using Kind = ModemDialHost::MessageKind;

const QString Reset = QStringLiteral("ATZ");
const QString DialPrefix = QStringLiteral("ATD");
const QString Pulse = QStringLiteral("P");
const QString Tone = QStringLiteral("T");
const QString Connect = QStringLiteral("CONNECT");

// The captions and texts the users of this tool know, spelling included.
const QString AttentionCaption = QStringLiteral("Вниание");
const QString ErrorCaption = QStringLiteral("Ошибка");
const QString ConnectionCaption = QStringLiteral("Соединение");
const QString NeedNumber = QStringLiteral("Требуется добавить хотя бы один номер.     \r");
const QString PortError = QStringLiteral(
    "Ошибка инициализации COM порта.\r\rВыбранный COM порт отсутствует или занят другим приложением.    ");
const QString NoModem = QStringLiteral(
    "Модем не обнаружен.\r\rУбедитесь в том, что модем подключен к выбранному COM порту.    ");
const QString Connected = QStringLiteral("Соединение установлено.     \r");
const QString DialError = QStringLiteral("Ошибка дозвона: ");
const QString Trailer = QStringLiteral("     ");
const QString LineLost = QStringLiteral(
    "Соединение потеряно.\r\rМодем положил трубку или COM порт больше не доступен.    ");

// Clears the flag on every way out of the dial.
class DialingScope
{
public:
    explicit DialingScope(bool& dialing)
        : m_dialing(dialing)
    {
        m_dialing = true;
    }
    ~DialingScope() { m_dialing = false; }
    DialingScope(const DialingScope&) = delete;
    DialingScope& operator=(const DialingScope&) = delete;

private:
    bool& m_dialing;
};

} // namespace

ModemDial::ModemDial(LinkSetup& setup, ModemDialHost& host)
    : m_setup(setup)
    , m_host(host)
{
}

QString ModemDial::dialCommand(const QString& phoneEntry, bool pulse)
{
    return DialPrefix + (pulse ? Pulse : Tone) + PhoneBook::numberOf(phoneEntry);
}

void ModemDial::dial()
{
    const std::optional<QString> entry = m_host.selectedPhoneEntry();
    if (!entry) {
        m_host.showMessage(NeedNumber, AttentionCaption, Kind::Information);
        return;
    }
    const DialingScope scope(m_dialing);
    m_host.setHangUpRequested(false);
    m_host.setDialEnabled(false);

    if (!openPort() || !modemAnswers())
        return;
    sendInitString();

    // From here on "Положить трубку" can end the dial.
    m_host.setHangUpEnabled(true);
    Tmcf& link = m_setup.link();
    link.PurgeBuffers();
    // The link sends a line of any length whole, so a long number or init
    // string reaches the modem as typed.
    link.SendText(dialCommand(*entry, m_host.pulseDialing()));

    const QString answer = waitForAnswer();
    if (answer.isEmpty())
        return; // hung up while waiting
    link.PurgeBuffers();
    if (answer.startsWith(Connect)) {
        m_host.showMessage(Connected + answer + Trailer, ConnectionCaption, Kind::Information);
        m_host.setComPortEnabled(false);
        m_host.closeWindow();
        return;
    }
    m_host.showMessage(DialError + answer + Trailer, ErrorCaption, Kind::Error);
    link.ClosePort();
    m_host.setDialEnabled(true);
    m_host.setHangUpEnabled(false);
    m_host.setComPortEnabled(true);
}

bool ModemDial::openPort()
{
    Tmcf& link = m_setup.link();
    link.ClosePort();
    link.OpenPort(static_cast<std::uint8_t>(m_setup.comPortNumber()), BaudRate);
    if (link.LastError() == LinkOk)
        return true;
    endWithPortClosed();
    m_host.showMessage(link.openFailure().appendTo(PortError), ErrorCaption, Kind::Error);
    return false;
}

// Any answer to the reset within the wait counts as a modem being there.
bool ModemDial::modemAnswers()
{
    Tmcf& link = m_setup.link();
    link.SendText(Reset);
    m_host.pause(ReplyWait);
    const QString reply = link.ReceiveText();
    link.PurgeBuffers();
    if (!reply.isEmpty())
        return true;
    endWithPortClosed();
    m_host.showMessage(NoModem, ErrorCaption, Kind::Error);
    return false;
}

// The modem's answer to the init string is not looked at.
void ModemDial::sendInitString()
{
    const QString init = m_host.initString();
    if (init.isEmpty())
        return;
    Tmcf& link = m_setup.link();
    link.SendText(init);
    m_host.pause(ReplyWait);
    link.PurgeBuffers();
}

// Polls once per wait, with no limit on the total: the modem gives up by
// itself, or the user hangs up. Empty when the user did or the line was lost.
QString ModemDial::waitForAnswer()
{
    Tmcf& link = m_setup.link();
    ModemReply reply;
    for (;;) {
        m_host.pause(ReplyWait);
        const QString answer = reply.answerOf(link.ReceiveText());
        m_host.processEvents();
        if (m_host.hangUpRequested()) {
            m_host.setHangUpRequested(false);
            link.ClosePort();
            m_host.setDialEnabled(true);
            m_host.setHangUpEnabled(false);
            return {};
        }
        if (!answer.isEmpty())
            return answer;
        // A line that hung up (port gone, other end closed) can bring no answer:
        // waiting on would leave the dial running until the user gave up.
        if (link.lineHungUp()) {
            link.PurgeBuffers();
            link.ClosePort();
            m_host.setDialEnabled(true);
            m_host.setHangUpEnabled(false);
            m_host.setComPortEnabled(true);
            m_host.showMessage(LineLost, ErrorCaption, Kind::Error);
            return {};
        }
    }
}

void ModemDial::endWithPortClosed()
{
    m_setup.link().ClosePort();
    m_host.setDialEnabled(true);
}

void ModemDial::hangUp()
{
    Tmcf& link = m_setup.link();
    link.PurgeBuffers();
    link.ClosePort();
    m_host.setHangUpEnabled(false);
    m_host.setHangUpRequested(true);
    m_host.setDialEnabled(true);
    m_host.setComPortEnabled(true);
}

bool ModemDial::checkLine()
{
    if (m_dialing || !m_host.hangUpEnabled() || !m_setup.link().lineHungUp())
        return false;
    Tmcf& link = m_setup.link();
    link.PurgeBuffers();
    link.ClosePort();
    m_host.setHangUpEnabled(false);
    m_host.setDialEnabled(true);
    m_host.setComPortEnabled(true);
    m_host.showMessage(LineLost, ErrorCaption, Kind::Error);
    return true;
}
