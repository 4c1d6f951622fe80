#pragma once

#include <QString>
#include <cstdio>
#include <functional>

// How far a collection has come, on a console: on a terminal one line that is
// rewritten in place ("Чтение статистики: 37%"), elsewhere (a log file, a pipe)
// a plain line at each new stage and at every tenth of the archive.
class ConsoleProgress
{
public:
    static constexpr int PlainStepPercent = 10;

    explicit ConsoleProgress(std::FILE* stream);
    ConsoleProgress(std::FILE* stream, bool terminal);

    // Whether the line is rewritten in place (a terminal) or written as plain lines.
    bool isTerminal() const { return m_terminal; }
    void setStage(const QString& text);
    void setMaximum(int maximum);
    void setPosition(int position);
    // Shown after the percent, "(...)", from the next change of the percent on.
    void setNote(const QString& text);
    // Ends the progress line, then writes text; "\r" starts a new line.
    void message(const QString& text);
    // Ends the progress line, if one is open.
    void finish();

    // Put before every line written elsewhere than on a terminal (the time
    // and the site, when several reads share one stream).
    void setLinePrefix(std::function<QString()> prefix) { m_linePrefix = std::move(prefix); }
    // Messages (not the progress) also go there, each line with the prefix.
    void setTrace(std::FILE* trace) { m_trace = trace; }

private:
    QString currentLine() const;
    void show();
    void write(const QString& text);
    QString prefixed(const QString& text) const;

    std::FILE* m_stream;
    bool m_terminal;
    QString m_stage;
    QString m_note;
    int m_maximum = 0;
    int m_position = 0;
    QString m_shown;
    int m_shownPercent = -1;
    bool m_lineOpen = false;
    std::function<QString()> m_linePrefix;
    std::FILE* m_trace = nullptr;
};
