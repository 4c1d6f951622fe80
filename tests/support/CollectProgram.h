#pragma once

#include "TempDir.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

// zulan-collect run as the child process it is. It finds Settings.ini and
// ports/ beside itself, so a test runs a copy of it in its own program folder.
namespace CollectProgram {

constexpr int RunTimeoutMs = 120000;

struct Outcome
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Copies the built program (its path given by the build) into dir; returns the copy.
inline QString copyInto(const TempDir& dir, const QString& builtProgram)
{
    const QString program = dir.filePath(QStringLiteral("zulan-collect"));
    EXPECT_TRUE(QFile::copy(builtProgram, program));
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    return program;
}

// Runs it to its end; started (if given) learns its process id, then 0 once it has ended.
inline Outcome run(const QString& program, const QStringList& arguments,
                   const std::function<void(qint64)>& started = {})
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForStarted());
    if (started)
        started(process.processId());
    if (!process.waitForFinished(RunTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "zulan-collect did not end";
    }
    if (started)
        started(0);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

} // namespace CollectProgram
