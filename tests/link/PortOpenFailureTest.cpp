#include "PortOpenFailure.h"
#include "SerialPort.h"
#include "Pty.h"
#include "TempDir.h"
#include "Tmcf.h"
#include "UucpLock.h"
#include "WaitFor.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Kind = PortOpenFailure::Kind;

class PortOpenFailureTest : public ::testing::Test
{
protected:
    PortOpenFailureTest() { QDir().mkpath(dir.filePath("ports")); }

    void linkPort(int number, const QString& target)
    {
        ASSERT_TRUE(QFile::link(target, dir.filePath(QStringLiteral("ports/COM%1").arg(number))));
    }

    const PortOpenFailure& openFails(int number)
    {
        link.OpenPort(std::uint8_t(number), 9600);
        EXPECT_EQ(link.LastError(), LinkCannotOpen);
        return link.openFailure();
    }

    TempDir dir;
    Tmcf link{dir.programDir()};
};

TEST_F(PortOpenFailureTest, DanglingLinkRegularFileAndNoPortEachSayWhy)
{
    dir.writeFile("plain.txt", "not a device");
    linkPort(2, dir.filePath("nowhere"));
    linkPort(3, dir.filePath("plain.txt"));
    struct Case {
        int port;
        Kind kind;
        QString text;
    } const cases[] = {
        {2, Kind::Missing, dir.filePath("nowhere") + ": устройство отсутствует, хотя на него указывает ссылка "
                               + dir.filePath("ports/COM2")},
        {3, Kind::NotSerial, dir.filePath("plain.txt") + ": это не последовательный порт."},
        {0, Kind::NotSelected, "COM порт не выбран."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        const PortOpenFailure& failure = openFails(c.port);
        EXPECT_EQ(failure.kind, c.kind);
        EXPECT_TRUE(failure.text().startsWith(c.text)) << failure.text().toStdString();
    }
    EXPECT_EQ(link.openFailure().appendTo("Ошибка инициализации COM порта."),
              "Ошибка инициализации COM порта.\rCOM порт не выбран.");

    // A port that opens clears the last failure.
    Pty pty;
    ASSERT_TRUE(pty.isValid());
    linkPort(4, pty.slavePath());
    link.OpenPort(4, 9600);
    EXPECT_EQ(link.LastError(), LinkOk);
    EXPECT_EQ(link.openFailure().kind, Kind::None);
    EXPECT_EQ(link.openFailure().appendTo("x"), "x");
}

TEST_F(PortOpenFailureTest, PortLockedByAnotherProgramNamesItsProcess)
{
    Pty pty;
    ASSERT_TRUE(pty.isValid());
    linkPort(1, pty.slavePath());
    // flock(1) takes the lock, closes its copy for the command (-o), and holds
    // it until `cat` ends with its input.
    QProcess holder;
    holder.start("flock", {"-o", pty.slavePath(), "cat"});
    ASSERT_TRUE(holder.waitForStarted());
    ASSERT_TRUE(waitFor([&] {
        link.OpenPort(1, 9600);
        link.ClosePort();
        return link.openFailure().kind == Kind::Busy;
    })) << link.openFailure().text().toStdString();

    EXPECT_EQ(link.openFailure().path, pty.slavePath());
    EXPECT_TRUE(link.openFailure().detail.startsWith(
        QStringLiteral("порт занят другой программой (процесс %1, flock)").arg(holder.processId())))
        << link.openFailure().detail.toStdString();

    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished());
    link.OpenPort(1, 9600);
    EXPECT_EQ(link.LastError(), LinkOk);
}

// The lock files of other serial programs (minicom, picocom, cu): one naming
// a living process makes the port busy, with that process named; one whose
// process is gone is taken over; the link takes its own while it holds the port.
TEST_F(PortOpenFailureTest, UucpLockFilesAreHonouredTakenAndTakenOverWhenStale)
{
    if (::access(UucpLock::DefaultFolder, W_OK) != 0)
        GTEST_SKIP() << "the lock folder " << UucpLock::DefaultFolder << " is not writable here";
    Pty pty;
    ASSERT_TRUE(pty.isValid());
    linkPort(1, pty.slavePath());
    const QString lockPath = QString::fromLatin1(UucpLock::DefaultFolder) + "/" + UucpLock::fileName(pty.slavePath());
    struct Cleanup {
        QString path;
        ~Cleanup() { QFile::remove(path); }
    } const cleanup{lockPath};
    auto writeLock = [&](qint64 pid) {
        QFile file(lockPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(UucpLock::content(pid));
    };
    auto readLock = [&] {
        QFile file(lockPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("absent");
    };

    QProcess terminal; // stands for a terminal program that holds the port
    terminal.start("sleep", {"600"});
    ASSERT_TRUE(terminal.waitForStarted());
    writeLock(terminal.processId());
    EXPECT_EQ(openFails(1).kind, Kind::Busy);
    EXPECT_TRUE(link.openFailure().detail.startsWith(
        QStringLiteral("порт занят другой программой (процесс %1, sleep)").arg(terminal.processId())))
        << link.openFailure().detail.toStdString();
    EXPECT_EQ(readLock(), UucpLock::content(terminal.processId()));
    terminal.kill();
    terminal.waitForFinished();

    // Its process is gone now: the lock is stale and taken over.
    link.OpenPort(1, 9600);
    ASSERT_EQ(link.LastError(), LinkOk) << link.openFailure().text().toStdString();
    EXPECT_EQ(readLock(), UucpLock::content(getpid()));
    EXPECT_EQ(readLock().size(), UucpLock::PidColumns + 1);
    EXPECT_EQ(readLock(), QByteArray::number(getpid()).rightJustified(10, ' ') + "\n");
    link.ClosePort();
    EXPECT_EQ(readLock(), "absent");
    EXPECT_EQ(UucpLock::fileName("/dev/ttyUSB0"), "LCK..ttyUSB0");
}

// A holder killed outright leaves the port free for the next opener, whoever
// that is, and nothing on the device that tells of it: no exclusive flag that
// would refuse every user but root while the other end keeps the tty open.
TEST_F(PortOpenFailureTest, APortWhoseHolderWasKilledOpensAgain)
{
    Pty pty;
    ASSERT_TRUE(pty.isValid());
    linkPort(1, pty.slavePath());
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SerialPort port;
        const char said = port.open(pty.slavePath()) ? 'y' : 'n';
        (void)!write(ready[1], &said, 1);
        pause();
        _exit(0);
    }
    char said = 0;
    ASSERT_EQ(read(ready[0], &said, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_EQ(said, 'y');

    const int other = ::open(QFile::encodeName(pty.slavePath()).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    int exclusive = -1;
    ASSERT_EQ(ioctl(other, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);
    EXPECT_EQ(openFails(1).kind, Kind::Busy);
    EXPECT_TRUE(link.openFailure().detail.contains(QStringLiteral("процесс %1").arg(child)))
        << link.openFailure().detail.toStdString();

    ASSERT_EQ(kill(child, SIGKILL), 0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    link.OpenPort(1, 9600);
    EXPECT_EQ(link.LastError(), LinkOk) << link.openFailure().text().toStdString();
    ::close(other);
}

// A process that only keeps the device open (a pseudo-terminal's other side,
// a line monitor) holds no lock: the port opens, and is never blamed on it.
TEST_F(PortOpenFailureTest, AProcessThatOnlyHasThePortOpenIsNoHolder)
{
    Pty pty;
    ASSERT_TRUE(pty.isValid());
    linkPort(1, pty.slavePath());
    QProcess keeper;
    keeper.start("sh", {"-c", "exec sleep 600 < \"$0\"", pty.slavePath()});
    ASSERT_TRUE(keeper.waitForStarted());
    EXPECT_EQ(PortOpenFailure::holderOf(pty.slavePath()), 0);
    link.OpenPort(1, 9600);
    EXPECT_EQ(link.LastError(), LinkOk) << link.openFailure().text().toStdString();
    keeper.kill();
    keeper.waitForFinished();
}

// Runs as a user who may not open the device. Root ignores permission bits, so
// as root the check runs with the effective user switched to nobody (its
// effective group stays root's, so the folders on the way are opened to the
// group too); another user takes every permission from a device of their own,
// and cannot give it to another group.
struct PermissionCase
{
    const char* name;
    const char* group; // the device's group; nullptr keeps the owner's
    mode_t mode;
    bool groupHelps;
};

void PrintTo(const PermissionCase& c, std::ostream* out)
{
    *out << c.name;
}

const PermissionCase PermissionCases[] = {
    {"GroupWithReadWriteIsNamed", "dialout", 0660, true},
    {"RootOnlyDeviceSaysNoGroupHelps", "root", 0600, false},
    {"NoRightsForAnyoneSaysNoGroupHelps", nullptr, 0, false},
};

class PortPermissionCases : public PortOpenFailureTest, public ::testing::WithParamInterface<PermissionCase>
{
};

TEST_P(PortPermissionCases, TheHintNamesTheDevicesGroupOrSaysNoneHelps)
{
    const PermissionCase& c = GetParam();
    Pty pty;
    ASSERT_TRUE(pty.isValid());
    linkPort(1, pty.slavePath());
    const QByteArray slave = QFile::encodeName(pty.slavePath());
    const bool asRoot = geteuid() == 0;
    const passwd* nobody = getpwnam("nobody");
    if (c.group) {
        const group* owner = getgrnam(c.group);
        if (!asRoot)
            GTEST_SKIP() << "only root can give the device to group " << c.group;
        if (!owner)
            GTEST_SKIP() << "no group " << c.group << " on this system";
        ASSERT_EQ(chown(slave.constData(), 0, owner->gr_gid), 0);
    }
    ASSERT_EQ(chmod(slave.constData(), c.mode), 0);
    if (asRoot) {
        if (!nobody)
            GTEST_SKIP() << "no user nobody to take root's rights away";
        for (const QString& folder : {dir.programDir(), dir.filePath("ports")})
            ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                          | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                                          | QFile::ExeOther));
        ASSERT_EQ(seteuid(nobody->pw_uid), 0);
    }
    const uid_t user = geteuid();
    link.OpenPort(1, 9600);
    const PortOpenFailure failure = link.openFailure();
    if (asRoot) {
        ASSERT_EQ(seteuid(0), 0);
    }

    EXPECT_EQ(link.LastError(), LinkCannotOpen);
    EXPECT_EQ(failure.kind, Kind::PermissionDenied);
    EXPECT_EQ(failure.path, pty.slavePath());
    const QString name = QString::fromLocal8Bit(getpwuid(user)->pw_name);
    if (c.groupHelps) {
        EXPECT_EQ(failure.detail, QStringLiteral("нет прав на доступ. Пользователь %1 не входит в группу %2, которой "
                                                 "принадлежит устройство. Добавьте его в группу командой "
                                                 "«sudo usermod -aG %2 %1» и войдите в систему заново.")
                                      .arg(name, QString::fromLatin1(c.group)));
    } else {
        EXPECT_TRUE(failure.detail.startsWith(QStringLiteral("нет прав на доступ. Устройство может открыть только root")))
            << failure.detail.toStdString();
        EXPECT_TRUE(failure.detail.contains(QStringLiteral("членство в группе не поможет")));
        EXPECT_TRUE(failure.detail.contains(QStringLiteral("права %1").arg(c.mode, 4, 8, QLatin1Char('0'))));
        EXPECT_FALSE(failure.detail.contains(QStringLiteral("usermod")));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PortPermissionCases, ::testing::ValuesIn(PermissionCases),
                         [](const ::testing::TestParamInfo<PermissionCase>& param) {
                             return std::string(param.param.name);
                         });

} // namespace
