#include "ConsoleDialHost.h"

#include "CollectOptions.h"
#include "ConsoleProgress.h"
#include "InterruptRequest.h"
#include "ModemKeys.h"
#include "SettingsStore.h"

#include <QRegularExpression>
#include <QThread>
#include <algorithm>

namespace {

// Short enough that Ctrl+C is felt at once during the modem's one-second waits.
constexpr std::chrono::milliseconds InterruptPoll{50};

} // namespace

ConsoleDialHost::ConsoleDialHost(const CollectOptions& options, const SettingsStore& store,
                                 ConsoleProgress& progress)
    : m_options(options)
    , m_store(store)
    , m_progress(progress)
{
}

std::optional<QString> ConsoleDialHost::selectedPhoneEntry() const
{
    if (m_options.phone.isEmpty())
        return std::nullopt;
    return m_options.phone;
}

bool ConsoleDialHost::pulseDialing() const
{
    if (m_options.pulseDialing)
        return *m_options.pulseDialing;
    return m_store.readBool(ModemKeys::Section, ModemKeys::PulseDial, ModemKeys::DefaultPulseDial);
}

QString ConsoleDialHost::initString() const
{
    return m_store.readText(ModemKeys::Section, ModemKeys::InitString, QString());
}

bool ConsoleDialHost::hangUpRequested() const
{
    if (m_hangUpRequested)
        return true;
    if (InterruptRequest::requested()) {
        m_ending = Ending::Interrupted;
        return true;
    }
    if (m_lineInUse && m_answerDeadline.hasExpired()) {
        m_ending = Ending::TimedOut;
        return true;
    }
    return false;
}

void ConsoleDialHost::setHangUpRequested(bool requested)
{
    m_hangUpRequested = requested;
}

// The dial enables the hang-up just before it dials the number: the wait for
// the answer starts there.
void ConsoleDialHost::setHangUpEnabled(bool enabled)
{
    if (enabled && !m_lineInUse) {
        m_answerDeadline.setRemainingTime(std::chrono::seconds(m_options.dialTimeoutSeconds));
        m_awaitingAnswer = true;
        m_progress.setStage(waitLine());
    }
    if (!enabled)
        m_awaitingAnswer = false;
    m_lineInUse = enabled;
}

// On a terminal the line counts the seconds in place; a log gets it once, with
// the bound, as a counting line there would be a line a second.
QString ConsoleDialHost::waitLine() const
{
    const QString head = QStringLiteral("Набор номера %1: ждём ответа модема").arg(m_options.phone);
    if (!m_progress.isTerminal())
        return head + QStringLiteral(", не дольше %1 с").arg(m_options.dialTimeoutSeconds);
    const auto left = std::chrono::ceil<std::chrono::seconds>(m_answerDeadline.remainingTimeAsDuration());
    const qint64 waited = std::max<qint64>(0, m_options.dialTimeoutSeconds - left.count());
    return head + QStringLiteral(", %1 из %2 с").arg(waited).arg(m_options.dialTimeoutSeconds);
}

void ConsoleDialHost::processEvents()
{
    if (m_awaitingAnswer && m_progress.isTerminal())
        m_progress.setStage(waitLine());
}

void ConsoleDialHost::pause(std::chrono::milliseconds duration)
{
    const QDeadlineTimer until(duration);
    while (!until.hasExpired() && !InterruptRequest::requested()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until.remainingTimeAsDuration());
        QThread::msleep(static_cast<unsigned long>(std::min(InterruptPoll, left).count()));
    }
}

// The window's boxes pad their texts with spaces; a console line does without.
void ConsoleDialHost::showMessage(const QString& text, const QString&, MessageKind)
{
    static const QRegularExpression padding(QStringLiteral(" +(?=\\r|$)"));
    QString line = text;
    m_awaitingAnswer = false;
    m_progress.message(line.remove(padding));
}
