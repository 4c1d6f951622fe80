// Whole statistics reads through the real main window (offscreen), against the
// virtual controller, and the load of a full dump in file mode.
#include "AppWindows.h"
#include "CpuWakeLatencyHold.h"
#include "ImageGenerator.h"
#include "MessageBox.h"
#include "ShiftKey.h"
#include "StatsTableModel.h"
#include "TMainForm.h"
#include "TReadForm.h"
#include "VirtualController.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

constexpr int Baud = 115200;
// 7776 block exchanges in a whole read; at 28 bytes of 10 bits each, the paced line needs 7776 ×
// 280 / 115200 = 18.9 s.
constexpr int Exchanges = 96 + 4 * 1920;
constexpr int BytesPerExchange = 28;
constexpr int BitsPerByte = 10;

// Answers the next modal window (the interval dialog or the file dialog).
void answerNextModal(const std::function<void(QWidget*)>& answer)
{
    // Polls every 5 ms until a modal widget is active, so it fires from inside the modal loop the
    // click opens.
    QTimer::singleShot(5, [answer] {
        if (QWidget* modal = QApplication::activeModalWidget())
            answer(modal);
        else
            answerNextModal(answer);
    });
}

// The time is what click() takes to return, which, with the modal answered by the timer, spans the
// whole read.
double timedRead(TMainForm* form)
{
    QElapsedTimer clock;
    clock.start();
    form->FB_Read->click();
    return clock.nsecsElapsed() / 1e9;
}

double liveRead(const QString& programDir, const QByteArray& image, int baud)
{
    // A fresh controller and fresh windows on each call, so the runs share only the program
    // directory; baud 0 is the unpaced line.
    VirtualController controller(image, 0);
    controller.setBaudRate(baud);
    if (!controller.start() || !controller.linkAs(programDir, 1)) {
        std::fprintf(stderr, "cannot start the virtual controller\n");
        std::exit(1);
    }
    AppWindows windows(programDir);
    windows.MainForm->show();
    ShiftKey::setOverride(false);
    answerNextModal([](QWidget* modal) { qobject_cast<TReadForm*>(modal)->FB_Continue->click(); });
    const double seconds = timedRead(windows.MainForm);
    // The count holds one row beyond the entries, hence the -1 in the message.
    if (windows.MainForm->table().tableRowCount() < 1000)
        std::fprintf(stderr, "warning: only %d rows read\n", windows.MainForm->table().tableRowCount() - 1);
    return seconds;
}

double fileRead(const QString& programDir, const QByteArray& image)
{
    const QString path = programDir + "Data/bench.zls";
    QDir().mkpath(programDir + "Data");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(image);
    file.close();

    AppWindows windows(programDir);
    windows.MainForm->show();
    // With the override set true, the click opens a file dialog, which is answered with the dump's
    // path.
    ShiftKey::setOverride(true);
    // The dialog is answered before the clock matters: it is shown before the load starts.
    QElapsedTimer clock;
    // The clock starts once the name is entered and the dialog accepted, so the wait for the
    // dialog stays out of the time.
    answerNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(path);
        QMetaObject::invokeMethod(dialog, "accept");
        clock.start();
    });
    windows.MainForm->FB_Read->click();
    const double seconds = clock.nsecsElapsed() / 1e9;
    // 3841: the 3840 entries plus the one row the count holds beyond them.
    if (windows.MainForm->table().tableRowCount() != 3841)
        std::fprintf(stderr, "warning: %d rows shown\n", windows.MainForm->table().tableRowCount() - 1);
    return seconds;
}

// Every slot in the double form with both halves valid: 3840 entries, a full table.
QByteArray fullTableImage(QByteArray image)
{
    // Slot i starts at 4096 + 32·i and half h at +16·h; bytes 0, 1, 3, 4 and 5 are BCD: entry 0
    // gives 00 00 00 01 01 08, entry 1 puts 30 in byte 0, byte 3 steps every 48 entries and byte 4
    // every 1344.
    constexpr int SlotCount = 1920, SlotSize = 32, Half = 16, FirstSlot = 4096;
    auto bcd = [](int v) { return char(((v / 10) << 4) | (v % 10)); };
    for (int i = 0; i < SlotCount; ++i) {
        for (int half = 0; half < 2; ++half) {
            const int entry = 2 * i + half;
            char* h = image.data() + FirstSlot + i * SlotSize + half * Half;
            h[0] = bcd(entry % 2 * 30);
            h[1] = bcd(entry / 2 % 24);
            h[2] = 0;
            h[3] = bcd(1 + entry / 48 % 28);
            h[4] = bcd(1 + entry / 1344 % 12);
            h[5] = bcd(8);
            h[6] = char(0xFF);
            for (int v = 0; v < 8; ++v)
                h[7 + v] = char(v * 7 - 20 + entry % 11);
            int sum = 0;
            for (int b = 0; b < 15; ++b)
                sum += std::uint8_t(h[b]);
            // Makes the 16 bytes sum to 255 modulo 256: the 15 summed bytes plus 255 - sum % 256.
            h[15] = char(255 - sum % 256);
        }
    }
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MessageBox::setRecorder([](const MessageBox::Shown&) { return true; });
    const QByteArray image = ImageGenerator().generate();

    QTemporaryDir dir;
    const QString programDir = dir.path() + "/";

    QTemporaryDir fileDir;
    // The file load runs first, in its own directory, before the live reads share programDir.
    const double file = fileRead(fileDir.path() + "/", fullTableImage(image));
    std::printf("file mode: dump of 3840 entries loaded and shown in %.1f ms (target well under 200 ms)\n",
                file * 1e3);

    const double unpaced = liveRead(programDir, image, 0);
    std::printf("live read, unpaced line: %d exchanges in %.2f s (%.0f us per exchange)\n", Exchanges, unpaced,
                unpaced * 1e6 / Exchanges);

    const double lineTime = double(Exchanges) * BytesPerExchange * BitsPerByte / Baud;
    const auto pacedRead = [&](const char* condition) {
        const double paced = liveRead(programDir, image, Baud);
        std::printf("live read, line paced at %d baud, %s: %.2f s, line time %.2f s\n", Baud, condition, paced,
                    lineTime);
        std::printf("ratio to line time: %.2f (target 1.05 or less)\n", paced / lineTime);
    };
    pacedRead("as the machine runs");
    // The second paced read runs only where the hold takes effect, and the hold lasts until main
    // returns.
    const CpuWakeLatencyHold hold;
    if (hold.active())
        pacedRead("CPU wake-up latency held low");
    return 0;
}
