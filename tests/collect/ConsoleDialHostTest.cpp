#include "CollectOptions.h"
#include "ConsoleDialHost.h"
#include "ConsoleProgress.h"
#include "SettingsStore.h"
#include "TempDir.h"

#include <QFile>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

QString written(std::FILE* stream)
{
    std::fflush(stream);
    std::rewind(stream);
    QFile file;
    EXPECT_TRUE(file.open(stream, QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

// While the modem's answer is awaited a line says so: on a terminal it counts
// the seconds in place at every poll, otherwise it is written once with its
// bound; the modem's answer ends it.
TEST(ConsoleDialHost, ALineSaysTheDialWaits)
{
    TempDir dir;
    const SettingsStore store(dir.filePath("Settings.ini"));
    CollectOptions options;
    options.phone = "8 495 1234567";
    options.dialTimeoutSeconds = 120;
    for (const bool terminal : {true, false}) {
        SCOPED_TRACE(terminal ? "terminal" : "log");
        std::FILE* stream = std::tmpfile();
        ASSERT_NE(stream, nullptr);
        {
            ConsoleProgress progress(stream, terminal);
            ConsoleDialHost host(options, store, progress);
            host.setHangUpEnabled(true);
            for (int poll = 0; poll < 3; ++poll)
                host.processEvents();
            host.showMessage("CONNECT 9600", {}, ModemDialHost::MessageKind::Information);
            host.processEvents(); // answered: the line stays as it is
        }
        const QString text = written(stream);
        std::fclose(stream);
        const QString head = "Набор номера 8 495 1234567: ждём ответа модема";
        if (terminal) {
            EXPECT_EQ(text.count("\r\x1b[K" + head + ", 0 из 120 с"), 1) << text.toStdString();
            EXPECT_TRUE(text.endsWith("\nCONNECT 9600\n")) << text.toStdString();
        } else {
            EXPECT_EQ(text, head + ", не дольше 120 с\nCONNECT 9600\n");
        }
    }
}

} // namespace
