/*
 * Spawns the writer helper with posix_spawn, its stdout tied to a close-on-exec pipe whose read
 * end the object keeps in m_output. readLine and endsWithin read from that pipe, keeping bytes
 * past the last newline in m_pending for the next call. kill and wait act on m_pid, and wait
 * clears it. The destructor kills and reaps a child still running, then closes the pipe. run
 * chains these for one pass: start, read lines until an empty one, then take the exit code.
 */
#include "WriterProcess.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

// If pipe2 fails, the constructor returns at once, m_pid stays -1, and started() reports false.
WriterProcess::WriterProcess(const QStringList& arguments, const QStringList& environment)
{
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return;
    std::vector<QByteArray> storage;
    // argv[0] is also the path handed to posix_spawn; storage must outlive argv, whose pointers
    // point into its buffers.
    storage.push_back(QByteArrayLiteral(ZULAN_FILE_WRITER));
    for (const QString& argument : arguments)
        storage.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& item : storage)
        argv.push_back(item.data());
    argv.push_back(nullptr);

    // The given entries replace inherited ones of the same name.
    std::vector<QByteArray> envStorage;
    for (char** entry = environ; *entry; ++entry) {
        const QByteArray inherited(*entry);
        // The name keeps its '=', so an inherited "HOME=/a" is dropped for a given "HOME=/b", but
        // "HOMEDIR=" is not; an inherited entry without '=' gets an empty name and is dropped
        // whenever any entry is given.
        const QByteArray name = inherited.left(inherited.indexOf('=') + 1);
        bool replaced = false;
        for (const QString& given : environment)
            replaced = replaced || given.toLocal8Bit().startsWith(name);
        if (!replaced)
            envStorage.push_back(inherited);
    }
    for (const QString& entry : environment)
        envStorage.push_back(entry.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& item : envStorage)
        envp.push_back(item.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on stdout, so the child keeps only that end of the pipe.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    pid_t pid = -1;
    // On a failed spawn m_pid stays -1, but the read end is still kept and closed by the
    // destructor.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0)
        m_pid = pid;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    m_output = pipeEnds[0];
}

WriterProcess::~WriterProcess()
{
    if (m_pid > 0) {
        kill();
        wait();
    }
    if (m_output >= 0)
        ::close(m_output);
}

QByteArray WriterProcess::readLine(std::chrono::milliseconds deadline)
{
    // The deadline bounds the whole line, over all reads, not each poll.
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        if (const qsizetype at = m_pending.indexOf('\n'); at >= 0) {
            const QByteArray line = m_pending.left(at);
            m_pending.remove(0, at + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd pfd{m_output, POLLIN, 0};
        // On timeout or a poll error, an empty line is returned and partial bytes stay pending.
        if (left.count() <= 0 || ::poll(&pfd, 1, int(left.count())) <= 0)
            return {};
        char buffer[256];
        const ssize_t count = ::read(m_output, buffer, sizeof buffer);
        // At end of file or a read error, the unterminated rest is returned once, and m_pending is
        // emptied.
        if (count <= 0)
            return std::exchange(m_pending, {});
        m_pending.append(buffer, count);
    }
}

// ppoll, not poll: the span is often well under a millisecond.
bool WriterProcess::endsWithin(std::chrono::microseconds span)
{
    if (!m_pending.isEmpty())
        return true;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(span);
    // For example, 1500 µs gives 0 seconds and 1500000 nanoseconds.
    const timespec timeout{seconds.count(),
                           std::chrono::duration_cast<std::chrono::nanoseconds>(span - seconds).count()};
    pollfd pfd{m_output, POLLIN, 0};
    int ready = 0;
    // An interrupted ppoll starts again with the whole span.
    while ((ready = ::ppoll(&pfd, 1, &timeout, nullptr)) < 0 && errno == EINTR) {
    }
    return ready > 0;
}

void WriterProcess::kill()
{
    if (m_pid > 0)
        ::kill(m_pid, SIGKILL);
}

int WriterProcess::wait()
{
    if (m_pid <= 0)
        return -1;
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Clearing m_pid makes a second wait return -1 and keeps the destructor from killing a reaped
    // pid.
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int WriterProcess::run(const QStringList& arguments, const QStringList& environment, QByteArray* output)
{
    WriterProcess process(arguments, environment);
    if (!process.started())
        return -1;
    QByteArray all;
    // Each line gets its own 30 seconds; the loop ends at the first empty line.
    for (QByteArray line = process.readLine(std::chrono::seconds(30)); !line.isEmpty();
         line = process.readLine(std::chrono::seconds(30)))
        all += line + '\n';
    if (output)
        *output = all;
    return process.wait();
}
