#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>

// The file writer helper (zulan-file-writer) in a child process: started with
// its arguments and extra environment, read from, killed, waited for.
class WriterProcess
{
public:
    WriterProcess(const QStringList& arguments, const QStringList& environment = {});
    ~WriterProcess();
    WriterProcess(const WriterProcess&) = delete;
    WriterProcess& operator=(const WriterProcess&) = delete;

    bool started() const { return m_pid > 0; }
    // One line of its output, without the line end; empty at its end or after the deadline.
    QByteArray readLine(std::chrono::milliseconds deadline);
    // Waits up to span for the writer to end or say more; false when it was
    // still writing quietly at the end of the span, as a looping writer is.
    bool endsWithin(std::chrono::microseconds span);
    void kill();
    // The exit code, or -1 when it did not exit normally.
    int wait();

    // What it printed up to its end, and its exit code; for a run in "once" mode.
    static int run(const QStringList& arguments, const QStringList& environment, QByteArray* output);

private:
    int m_pid = -1;
    int m_output = -1;
    QByteArray m_pending;
};
