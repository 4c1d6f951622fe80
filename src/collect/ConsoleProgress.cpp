/*
 * Keeps the stage, percent and note of a collection and writes them to one stream: on a terminal
 * by returning to the line start and clearing it, elsewhere as whole lines only at a new stage or
 * when the percent enters another tenth. show() is the one writer of progress; setStage and
 * setPosition call it, while setNote only stores. message() and finish() close an open in-place
 * line first, so text never lands on it. Off a terminal every line gets the prefix, and messages
 * are also copied to the trace.
 */
#include "ConsoleProgress.h"

#include <QStringList>
#include <unistd.h>

namespace {

// Carriage return, then the ANSI erase-to-end-of-line sequence, so the next text overwrites the
// progress line.
constexpr QLatin1StringView ReturnAndClearLine("\r\x1b[K");
constexpr int FullPercent = 100;

} // namespace

// Terminal mode is chosen by whether the stream's descriptor is a tty.
ConsoleProgress::ConsoleProgress(std::FILE* stream)
    : ConsoleProgress(stream, ::isatty(::fileno(stream)) == 1)
{
}

ConsoleProgress::ConsoleProgress(std::FILE* stream, bool terminal)
    : m_stream(stream)
    , m_terminal(terminal)
{
}

void ConsoleProgress::setStage(const QString& text)
{
    m_stage = text;
    // A new stage starts without a percent, so show() writes the bare stage text.
    m_position = 0;
    show();
}

void ConsoleProgress::setMaximum(int maximum)
{
    m_maximum = maximum;
}

void ConsoleProgress::setPosition(int position)
{
    // The read sets 0 again when it ends; that is no progress to show.
    if (position <= 0)
        return;
    m_position = position;
    show();
}

// It goes out with the next change of the percent: a note changes with every
// slot, and writing each change would flood a slow terminal or a log.
void ConsoleProgress::setNote(const QString& text)
{
    m_note = text;
}

void ConsoleProgress::message(const QString& text)
{
    finish();
    QString lines = text;
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    write(lines + QLatin1Char('\n'));
    // The trace copy is always prefixed, even on a terminal, since prefixed() ignores the terminal
    // flag.
    if (m_trace) {
        std::fputs(prefixed(lines + QLatin1Char('\n')).toUtf8().constData(), m_trace);
        std::fflush(m_trace);
    }
}

void ConsoleProgress::finish()
{
    if (m_lineOpen)
        write(QStringLiteral("\n"));
    m_lineOpen = false;
    // Forgetting what was shown lets the same progress be written again after a message, and the
    // reset percent counts as a new stage.
    m_shown.clear();
    m_shownPercent = -1;
}

QString ConsoleProgress::currentLine() const
{
    if (m_maximum <= 0 || m_position <= 0)
        return m_stage;
    // Widened to 64 bits so position times 100 cannot overflow; e.g. 37 of 100 slots gives "stage:
    // 37%".
    return m_stage + QStringLiteral(": %1%").arg(qint64(m_position) * FullPercent / m_maximum);
}

void ConsoleProgress::show()
{
    const QString line = currentLine();
    // The note is not part of the comparison, so a change of note alone writes nothing.
    if (line.isEmpty() || line == m_shown)
        return;
    const int percent = m_maximum > 0 ? int(qint64(m_position) * FullPercent / m_maximum) : 0;
    const QString shown = m_note.isEmpty() ? line : line + QStringLiteral(" (%1)").arg(m_note);
    if (m_terminal) {
        write(ReturnAndClearLine + shown);
        m_lineOpen = true;
    } else {
        // A plain line is written only at a new stage or in another tenth: after 31%, 37% (tenth
        // 3) is skipped and 40% is written.
        const bool newStage = m_position == 0 || m_shownPercent < 0;
        if (!newStage && percent / PlainStepPercent == m_shownPercent / PlainStepPercent)
            return;
        write(shown + QLatin1Char('\n'));
    }
    m_shown = line;
    // Position 0 leaves the percent unknown, so the first real percent of a stage is always
    // written.
    m_shownPercent = m_position == 0 ? -1 : percent;
}

QString ConsoleProgress::prefixed(const QString& text) const
{
    if (!m_linePrefix)
        return text;
    const QString prefix = m_linePrefix();
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        // Empty pieces, such as the one after a final newline, get no prefix.
        if (!line.isEmpty())
            line.prepend(prefix);
    }
    return lines.join(QLatin1Char('\n'));
}

void ConsoleProgress::write(const QString& text)
{
    const QString shown = m_terminal ? text : prefixed(text);
    std::fputs(shown.toUtf8().constData(), m_stream);
    std::fflush(m_stream);
}
