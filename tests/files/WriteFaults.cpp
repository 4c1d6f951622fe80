// Loaded with LD_PRELOAD into a writer process: fails the Nth call of write,
// writev, pwrite, fsync, fdatasync or close that goes to a file under one
// folder, with the error asked for, as a full or failing disk would.
//   ZULAN_FAULT_DIR     the folder (absolute, no trailing '/')
//   ZULAN_FAULT_AT      N, counted from 1 over those calls together
//   ZULAN_FAULT_ERRNO   the error number to fail with
//   ZULAN_FAULT_REPORT  a file (outside the folder) that gets "<call> <N>" when it fails
//   ZULAN_FAULT_SHORT   "1": a disk that fills up in the middle of a write. Only
//                       the write calls count; the Nth writes half its bytes and
//                       returns that short count with no error, as write(2) does
//                       on a nearly full disk, and every later write fails with
//                       ENOSPC. The report says "<call>-short <N>".
// Only the close of a file open for writing counts. A failed close still
// closes, as close(2) always releases the descriptor.
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

struct Settings
{
    std::string folder;
    long failAt = 0;
    int error = 0;
    std::string report;
    bool shortWrite = false;
};

const Settings& settings()
{
    static const Settings loaded = [] {
        Settings s;
        const char* folder = std::getenv("ZULAN_FAULT_DIR");
        const char* at = std::getenv("ZULAN_FAULT_AT");
        const char* error = std::getenv("ZULAN_FAULT_ERRNO");
        const char* report = std::getenv("ZULAN_FAULT_REPORT");
        if (folder && at && error) {
            s.folder = folder;
            s.failAt = std::atol(at);
            s.error = std::atoi(error);
            s.report = report ? report : "";
            const char* shortWrite = std::getenv("ZULAN_FAULT_SHORT");
            s.shortWrite = shortWrite && std::strcmp(shortWrite, "1") == 0;
        }
        return s;
    }();
    return loaded;
}

template <typename F>
F real(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

std::atomic<long> counted{0};
std::atomic<bool> diskFull{false};

bool underFolder(int fd)
{
    const Settings& s = settings();
    if (s.folder.empty() || fd < 0)
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t length = readlink(link, target, sizeof target - 1);
    if (length <= 0)
        return false;
    target[length] = '\0';
    return std::strncmp(target, s.folder.c_str(), s.folder.size()) == 0 && target[s.folder.size()] == '/';
}

void report(const char* call, const char* what, long number)
{
    if (settings().report.empty())
        return;
    static const auto openReal = real<int (*)(const char*, int, ...)>("open");
    static const auto writeReal = real<ssize_t (*)(int, const void*, size_t)>("write");
    static const auto closeReal = real<int (*)(int)>("close");
    const int out = openReal(settings().report.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (out >= 0) {
        char line[96];
        const int size = std::snprintf(line, sizeof line, "%s%s %ld\n", call, what, number);
        (void)writeReal(out, line, size_t(size));
        closeReal(out);
    }
}

// In the short-write mode only writes count, and sync and close pass.
bool failsNow(int fd, const char* call)
{
    if (settings().shortWrite || !underFolder(fd))
        return false;
    const long number = ++counted;
    if (number != settings().failAt)
        return false;
    report(call, "", number);
    errno = settings().error;
    return true;
}

// How much of count a write call lets through in the short-write mode: all of
// it before the Nth, half at the Nth, and -1 (ENOSPC) once the disk is full.
ssize_t allowedBytes(int fd, const char* call, size_t count)
{
    if (!settings().shortWrite || !underFolder(fd))
        return ssize_t(count);
    if (diskFull) {
        errno = ENOSPC;
        return -1;
    }
    const long number = ++counted;
    if (number != settings().failAt)
        return ssize_t(count);
    report(call, "-short", number);
    diskFull = true;
    if (count < 2) {
        errno = ENOSPC;
        return -1;
    }
    return ssize_t(count / 2);
}

} // namespace

extern "C" {

ssize_t write(int fd, const void* data, size_t count)
{
    static const auto next = real<ssize_t (*)(int, const void*, size_t)>("write");
    if (failsNow(fd, "write"))
        return -1;
    const ssize_t allowed = allowedBytes(fd, "write", count);
    return allowed < 0 ? -1 : next(fd, data, size_t(allowed));
}

ssize_t writev(int fd, const struct iovec* parts, int count)
{
    static const auto next = real<ssize_t (*)(int, const struct iovec*, int)>("writev");
    if (failsNow(fd, "writev"))
        return -1;
    // Never cut in half here: where a write would be, it meets the full disk.
    return allowedBytes(fd, "writev", 0) < 0 ? -1 : next(fd, parts, count);
}

ssize_t pwrite(int fd, const void* data, size_t count, off_t offset)
{
    static const auto next = real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    if (failsNow(fd, "pwrite"))
        return -1;
    const ssize_t allowed = allowedBytes(fd, "pwrite", count);
    return allowed < 0 ? -1 : next(fd, data, size_t(allowed), offset);
}

ssize_t pwrite64(int fd, const void* data, size_t count, off64_t offset)
{
    static const auto next = real<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    if (failsNow(fd, "pwrite64"))
        return -1;
    const ssize_t allowed = allowedBytes(fd, "pwrite64", count);
    return allowed < 0 ? -1 : next(fd, data, size_t(allowed), offset);
}

int fsync(int fd)
{
    static const auto next = real<int (*)(int)>("fsync");
    return failsNow(fd, "fsync") ? -1 : next(fd);
}

int fdatasync(int fd)
{
    static const auto next = real<int (*)(int)>("fdatasync");
    return failsNow(fd, "fdatasync") ? -1 : next(fd);
}

int close(int fd)
{
    static const auto next = real<int (*)(int)>("close");
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY || !failsNow(fd, "close"))
        return next(fd);
    const int error = errno;
    next(fd);
    errno = error;
    return -1;
}

} // extern "C"
