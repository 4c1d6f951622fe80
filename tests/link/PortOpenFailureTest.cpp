#include "PortOpenFailure.h"
#include "Pty.h"
#include "TempDir.h"
#include "Tmcf.h"
#include "WaitFor.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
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

// Runs as a user who may not open the device. Root ignores permission bits, so
// as root the check runs with the effective user switched to nobody against a
// device of group dialout (its effective group stays root's, so the folders
// on the way are opened to the group too); another user takes every permission from a device
// of their own.
TEST_F(PortOpenFailureTest, DeviceWithoutPermissionNamesUserGroupAndWhatToDo)
{
    Pty pty;
    ASSERT_TRUE(pty.isValid());
    linkPort(1, pty.slavePath());
    const QByteArray slave = QFile::encodeName(pty.slavePath());
    const bool asRoot = geteuid() == 0;
    const passwd* nobody = getpwnam("nobody");
    const group* dialout = getgrnam("dialout");
    if (asRoot) {
        if (!nobody || !dialout)
            GTEST_SKIP() << "no user nobody or group dialout here";
        ASSERT_EQ(chown(slave.constData(), 0, dialout->gr_gid), 0);
        ASSERT_EQ(chmod(slave.constData(), 0660), 0);
        for (const QString& folder : {dir.programDir(), dir.filePath("ports")})
            ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                          | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                                          | QFile::ExeOther));
        ASSERT_EQ(seteuid(nobody->pw_uid), 0);
    } else {
        ASSERT_EQ(chmod(slave.constData(), 0), 0);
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
    struct stat device {};
    ASSERT_EQ(stat(slave.constData(), &device), 0);
    const QString group = QString::fromLocal8Bit(getgrgid(device.st_gid)->gr_name);
    const QString name = QString::fromLocal8Bit(getpwuid(user)->pw_name);
    if (asRoot) {
        EXPECT_EQ(group, "dialout");
    }
    EXPECT_EQ(failure.detail, QStringLiteral("нет прав на доступ. Пользователь %1 не входит в группу %2, которой "
                                             "принадлежит устройство. Добавьте его в группу командой "
                                             "«sudo usermod -aG %2 %1» и войдите в систему заново.")
                                  .arg(name, group));
}

} // namespace
