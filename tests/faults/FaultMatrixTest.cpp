// Every exchange the program makes with the controller, through its real
// windows, against every misbehaviour of the virtual controller, aimed at the
// first, a middle and the last block. Each outcome is held against what the
// user must see and what must be kept, and a success is only taken when the
// data matches what the controller holds. The matrix is printed.
#include "AppWindows.h"
#include "ArchiveRows.h"
#include "CollectExitCode.h"
#include "CollectOptions.h"
#include "Collector.h"
#include "ConsoleProgress.h"
#include "ArchiveRecords.h"
#include "ConfigBlock.h"
#include "EntryRow.h"
#include "ImageGenerator.h"
#include "MemoryImage.h"
#include "MessageCapture.h"
#include "ModalDriver.h"
#include "SerialPort.h"
#include "ShiftKey.h"
#include "StatsTableModel.h"
#include "TMainForm.h"
#include "TModemForm.h"
#include "TOptionsForm.h"
#include "ReadIntervalAnswer.h"
#include "TReadForm.h"
#include "TempDir.h"
#include "Tmcf.h"
#include "VirtualController.h"
#include "WaitFor.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStringEncoder>
#include <QTimer>
#include <gtest/gtest.h>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <functional>
#include <mutex>
#include <thread>

namespace {

const QString SuccessText = "Чтение статистики успешно завершено.";
const QString LinkError =
    "Ошибка связи, при чтении данных.\rПроверьте правильность выбора COM порта и сетевого адреса.";
const QString ShortedText = "\r\rВозможно замкнуты линии RxD и TxD в соеденительном кабеле.";
const QString NotLoaded = "Настройки не загружены";
const QString WriteError = "Ошибка при записи данных";
const QString Connected = "Соединение установлено.     \r";
const QString DialError = "Ошибка дозвона: ";
const QString NoModem = "Модем не обнаружен.\r\rУбедитесь в том, что модем подключен к выбранному COM порту.    ";
const QString LineLost = "Соединение потеряно.\r\rМодем положил трубку или COM порт больше не доступен.    ";
const QByteArray HangUpLine = "+++ATZ\r";
// The reference of a quick read: an older whole dump of the controller.
const QString ReferenceDumpName = "№" + QString::fromLatin1(ImageGenerator().deviceNumber()) + "-2008-01-02@03-04.zls";

// Two attempts, six polls of 12 ms a byte: a dead block costs about half a second.
constexpr int Retries = 2;
constexpr int ByteWaitMs = 6 * 12;
constexpr int DelayPastWaitMs = 10 * ByteWaitMs;
// Hundreds of blocks on an unpaced line, and well within a whole read.
constexpr int AnswerLaterMs = 300;
const QByteArray Settings = "[Hardware]\r\nDirectRepeat=2\r\nDirectTimeout=50\r\n";
constexpr int Block = 8;

// What a case must end in.
enum class Expect { Success, Failure, Shorted };

const char* name(Expect e)
{
    switch (e) {
    case Expect::Success: return "success";
    case Expect::Failure: return "link error";
    case Expect::Shorted: return "link error, RxD/TxD";
    }
    return "?";
}

// A misbehaviour aimed at request n (the block's first attempt) whose device address is `address`.
struct Fault
{
    const char* label;
    std::function<void(ControllerFaults&, int n, int address)> set;
    Expect statistics;
    bool pullsCable = false; // the line hangs up once request n has come, before its reply
};

void aim(ControllerFaults& f, int n, int count)
{
    f.faultFromRequest = n;
    f.faultRequests = count;
}

const std::vector<Fault>& faults()
{
    static const std::vector<Fault> table = {
        {"none", [](ControllerFaults&, int, int) {}, Expect::Success},
        {"no reply", [](ControllerFaults& f, int n, int) { f.silentReply = true; aim(f, n, 0); }, Expect::Failure},
        {"short reply", [](ControllerFaults& f, int n, int) { f.shortReply = true; aim(f, n, Retries); }, Expect::Failure},
        {"bad checksum", [](ControllerFaults& f, int n, int) { f.badChecksum = true; aim(f, n, 1); }, Expect::Failure},
        {"echo", [](ControllerFaults& f, int n, int) { f.echoRequest = true; aim(f, n, 1); }, Expect::Shorted},
        {"extra bytes", [](ControllerFaults& f, int n, int) { f.extraBytes = 5; aim(f, n, 1); }, Expect::Success},
        {"dead address", [](ControllerFaults& f, int, int address) { f.silentAddress = address; }, Expect::Failure},
        // Past the retry's wait as well, by far: a reply that came while the
        // retry still waited would be the very reply the retry asked for, and
        // rightly taken, so on a slow machine the row would say "success".
        {"delay past byte wait",
         [](ControllerFaults& f, int n, int) { f.replyDelayMs = DelayPastWaitMs; aim(f, n, Retries); }, Expect::Failure},
        {"late reply", [](ControllerFaults& f, int n, int) { f.lateReply = n; f.lateReplyMs = 200; }, Expect::Success},
        {"held reply", [](ControllerFaults& f, int n, int) { f.heldReply = n; }, Expect::Success},
        // The answer to request n comes during request n + k, after the retry
        // was answered and the exchange moved on by blocks, or by hundreds of them.
        {"answer 2 requests later",
         [](ControllerFaults& f, int n, int) { f.heldReply = n; f.heldReplyRequests = 2; }, Expect::Success},
        {"answer 5 requests later",
         [](ControllerFaults& f, int n, int) { f.heldReply = n; f.heldReplyRequests = 5; }, Expect::Success},
        {"answer 50 requests later",
         [](ControllerFaults& f, int n, int) { f.heldReply = n; f.heldReplyRequests = 50; }, Expect::Success},
        {"answer 300 ms later",
         [](ControllerFaults& f, int n, int) { f.heldReply = n; f.heldReplyMs = AnswerLaterMs; }, Expect::Success},
        {"hung up", [](ControllerFaults& f, int n, int) { f.silentReply = true; aim(f, n, 0); }, Expect::Failure, true},
        {"garbage", [](ControllerFaults& f, int n, int) { f.garbageReply = true; aim(f, n, 1); }, Expect::Shorted},
        {"drip inside wait", [](ControllerFaults& f, int n, int) { f.dripByteMs = ByteWaitMs / 3; aim(f, n, 1); },
         Expect::Success},
        {"drip past wait", [](ControllerFaults& f, int n, int) { f.dripByteMs = ByteWaitMs * 2; aim(f, n, 1); },
         Expect::Failure},
    };
    return table;
}

// The printed matrix, one line per case.
struct Row
{
    QString exchange, fault, position, outcome;
    qint64 ms = 0;
    bool ok = true;
};

std::vector<Row>& matrix()
{
    static std::vector<Row> rows;
    return rows;
}

void printMatrix(const QString& exchange)
{
    // Padded as text, not as bytes: the outcomes are Cyrillic.
    const auto line = [](const QString& a, const QString& b, const QString& c, const QString& d, const QString& e,
                         const QString& f) {
        std::printf("%s\n", qPrintable(a.leftJustified(20) + " | " + b.leftJustified(20) + " | " + c.leftJustified(8)
                                        + " | " + d.leftJustified(44) + " | " + e.rightJustified(6) + " | " + f));
    };
    std::printf("\n");
    line("exchange", "fault", "position", "outcome", "ms", "check");
    std::printf("%s\n", QByteArray(120, '-').constData());
    for (const Row& r : matrix())
        if (r.exchange == exchange)
            line(r.exchange, r.fault, r.position, r.outcome, QString::number(r.ms), r.ok ? "ok" : "FAIL");
    std::fflush(stdout);
}

// Stops the controller, as a pulled cable, once it has seen `request` requests;
// and ends a case that takes longer than its bound, by pulling the cable too.
class LinePuller
{
public:
    LinePuller(VirtualController& controller, int hangUpAt, int boundMs)
        : m_thread([this, &controller, hangUpAt, boundMs] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
            if (hangUpAt > 0) {
                while (!m_done && std::chrono::steady_clock::now() < deadline)
                    if (controller.waitForRequestLog(hangUpAt, 20)) {
                        controller.stop();
                        break;
                    }
            }
            std::unique_lock lock(m_mutex);
            if (!m_wake.wait_until(lock, deadline, [this] { return m_done.load(); })) {
                m_overran = true;
                controller.stop();
            }
        })
    {
    }
    ~LinePuller() { finish(); }
    void finish()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    bool overran() const { return m_overran; }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::atomic<bool> m_done {false};
    std::atomic<bool> m_overran {false};
    std::thread m_thread;
};

// What the controller holds, as a whole-archive dump must mirror it.
QByteArray mirroredDump(const QByteArray& image)
{
    QByteArray dump(MemoryImage::Size, '\0');
    std::memcpy(dump.data() + Archive::FirstSlotAddress, image.constData() + Archive::FirstSlotAddress,
                MemoryImage::ConfigOffset - Archive::FirstSlotAddress);
    std::memcpy(dump.data() + MemoryImage::ConfigOffset, image.constData() + MemoryImage::ConfigOffset,
                MemoryImage::ConfigSize);
    return dump;
}

// Prints every row of the matrix this process ran, once all tests are done.
class MatrixPrinter : public ::testing::Environment
{
public:
    void TearDown() override
    {
        QStringList exchanges;
        for (const Row& r : matrix())
            if (!exchanges.contains(r.exchange))
                exchanges << r.exchange;
        for (const QString& e : exchanges)
            printMatrix(e);
    }
};
[[maybe_unused]] ::testing::Environment* const printer = ::testing::AddGlobalTestEnvironment(new MatrixPrinter);

class MatrixBase : public ::testing::Test
{
protected:
    MatrixBase()
        : image(ImageGenerator().generate())
    {
        ShiftKey::setOverride(false);
    }
    ~MatrixBase() override { ShiftKey::setOverride(std::nullopt); }

    // Only this fault of the table is run (-1: all of them).
    int onlyFault = -1;

    // A fresh program folder, controller and windows for one case.
    struct Bench
    {
        TempDir dir;
        MessageCapture messages;
        std::unique_ptr<VirtualController> controller;
        std::unique_ptr<AppWindows> windows;
    };

    std::unique_ptr<Bench> bench(const QByteArray& settings = Settings)
    {
        auto b = std::make_unique<Bench>();
        b->dir.writeFile("Settings.ini", settings);
        b->controller = std::make_unique<VirtualController>(image, 0);
        EXPECT_TRUE(b->controller->start());
        EXPECT_TRUE(b->controller->linkAs(b->dir.programDir(), 1));
        b->windows = std::make_unique<AppWindows>(b->dir.programDir());
        b->windows->MainForm->show();
        if (prepare)
            prepare(*b);
        return b;
    }

    // Run on every fresh bench before any fault is set: what an exchange
    // needs in place and is not itself under test.
    std::function<void(Bench&)> prepare;

    // The port was given back: closed with the modem reset line, and free for another opener.
    static QString portLeftOpen(Bench& b, bool lineAlive)
    {
        if (b.windows->MainForm->link().isPortOpen())
            return "port still open";
        if (!lineAlive)
            return {};
        if (!waitFor([&] { return b.controller->receivedBytes().endsWith(HangUpLine); }, 2000))
            return "no +++ATZ at the end";
        SerialPort other;
        if (!other.open(b.controller->slavePath()))
            return "port not free for another opener";
        return {};
    }

    // Runs one case: sets the fault at request n, runs the exchange under a
    // bound, and checks it. Returns the row for the matrix.
    Row runCase(const QString& exchange, const Fault& fault, const QString& position, int n, int address, int boundMs,
                const std::function<void(Bench&)>& act, const std::function<QString(Bench&, QString&)>& check)
    {
        Row row {exchange, fault.label, position, {}, 0, true};
        auto b = bench();
        ControllerFaults f;
        fault.set(f, n, address);
        b->controller->setFaults(f);
        QElapsedTimer clock;
        clock.start();
        {
            LinePuller puller(*b->controller, fault.pullsCable ? n : 0, boundMs);
            act(*b);
            puller.finish();
            row.ms = clock.elapsed();
            if (puller.overran()) {
                row.ok = false;
                row.outcome = "HANG past " + QString::number(boundMs) + " ms";
            }
        }
        QString problem = check(*b, row.outcome);
        if (problem.isEmpty())
            problem = portLeftOpen(*b, !fault.pullsCable);
        if (!problem.isEmpty()) {
            row.ok = false;
            row.outcome += " [" + problem + "]";
        }
        EXPECT_TRUE(row.ok) << qPrintable(exchange) << " / " << fault.label << " / " << qPrintable(position) << ": "
                            << qPrintable(row.outcome);
        matrix().push_back(row);
        return row;
    }

    // The undisturbed run of an exchange: how many requests it makes and at which addresses.
    QList<RequestLogEntry> truthLog(const std::function<void(Bench&)>& act, qint64& ms)
    {
        auto b = bench();
        QElapsedTimer clock;
        clock.start();
        act(*b);
        ms = clock.elapsed();
        return b->controller->requestLog();
    }

    // The positions run from request firstRequest to lastRequest (0: the exchange's last).
    void runAll(const QString& exchange, const std::function<void(Bench&)>& act, int firstRequest,
                const std::function<QString(Bench&, QString&, const Fault&)>& check, int lastRequest = 0)
    {
        qint64 truthMs = 0;
        // A retry that a busy machine caused in the undisturbed run is not a block
        // of its own: aimed past the real end, a fault would never come.
        QList<RequestLogEntry> log;
        for (const RequestLogEntry& entry : truthLog(act, truthMs))
            if (log.isEmpty() || log.last().address != entry.address || log.last().command != entry.command)
                log << entry;
        ASSERT_GT(log.size(), firstRequest);
        const int last = lastRequest > 0 ? lastRequest : int(log.size());
        const int middle = firstRequest + (last - firstRequest) / 2;
        // Generous for a loaded machine; a hang goes on for ever.
        const int bound = int(3 * truthMs) + 8000;
        for (std::size_t i = 0; i < faults().size(); ++i) {
            if (onlyFault >= 0 && int(i) != onlyFault)
                continue;
            const Fault& fault = faults()[i];
            const std::vector<std::pair<QString, int>> positions =
                QString(fault.label) == "none" ? std::vector<std::pair<QString, int>> {{"-", 1}}
                                                            : std::vector<std::pair<QString, int>> {
                                                                {"first", firstRequest}, {"middle", middle}, {"last", last}};
            for (const auto& [position, n] : positions)
                runCase(exchange, fault, position, n, log[n - 1].address, bound, act,
                        [&](Bench& b, QString& outcome) { return check(b, outcome, fault); });
        }
    }

    // "Прочитать статистику" with the interval dialog answered.
    static void readStatistics(Bench& b, const ReadInterval& interval)
    {
        ModalDriver::whenModal([interval](QWidget* modal) {
            auto* dialog = qobject_cast<TReadForm*>(modal);
            if (!dialog) {
                modal->close();
                return;
            }
            answerReadInterval(*dialog, interval);
        });
        b.windows->MainForm->FB_Read->click();
    }

    // "Быстрое чтение статистики" against a whole dump of this controller.
    void quickReadStatistics(Bench& b) const
    {
        b.dir.writeFile("Data/" + ReferenceDumpName, mirroredDump(image));
        b.windows->MainForm->MenuQuickRead->trigger();
    }

    void statisticsMatrix(const QString& exchange, const ReadInterval& interval, bool quick = false)
    {
        const std::vector<QStringList> truth = expectedRows(image, interval, Archive::SlotCount);
        ASSERT_FALSE(truth.empty());
        const auto act = [this, interval, quick](Bench& b) {
            if (quick)
                quickReadStatistics(b);
            else
                readStatistics(b, interval);
        };
        runAll(exchange, act, 1,
               [&](Bench& b, QString& outcome, const Fault& fault) -> QString {
                   const QStringList texts = b.messages.texts();
                   const std::vector<QStringList> rows = tableRows(b.windows->MainForm->table());
                   QStringList dumps = QDir(b.dir.filePath("Data")).entryList({"*.zls"}, QDir::Files);
                   dumps.removeOne(ReferenceDumpName);
                   outcome = texts.isEmpty() ? "no message" : texts.join(" | ").replace('\r', ' ').left(34);
                   if (texts == QStringList {SuccessText}) {
                       outcome = QString("success, %1 rows").arg(rows.size());
                       // Success must mean the controller's own data, nothing else.
                       if (rows != truth)
                           return "WRONG DATA REPORTED AS SUCCESS";
                       if (interval.wholeArchive
                           && (dumps.size() != 1 || b.dir.readFile("Data/" + dumps.front()) != mirroredDump(image)))
                           return "dump missing or not the controller's memory";
                       if (!interval.wholeArchive && !dumps.isEmpty())
                           return "dump after an interval read";
                       return fault.statistics == Expect::Success ? QString() : "expected " + QString(name(fault.statistics));
                   }
                   const bool shorted = texts == QStringList {LinkError + ShortedText};
                   if (texts != QStringList {LinkError} && !shorted)
                       return "unexpected messages";
                   outcome = QString("%1, %2 rows kept").arg(shorted ? "link error, RxD/TxD" : "link error").arg(rows.size());
                   if (fault.statistics != (shorted ? Expect::Shorted : Expect::Failure))
                       return "expected " + QString(name(fault.statistics));
                   if (!dumps.isEmpty())
                       return "dump kept after a link error";
                   // The rows of the slots before the failing block stay, exactly.
                   const QList<RequestLogEntry> log = b.controller->requestLog();
                   const int failedAt = log.isEmpty() ? 0 : log.last().address;
                   const int slotsBefore = failedAt < Archive::FirstSlotAddress
                                         ? 0
                                         : (failedAt - Archive::FirstSlotAddress) / Archive::SlotSize;
                   if (rows != expectedRows(image, interval, slotsBefore))
                       return "rows kept differ from the slots before the failure";
                   return {};
               });
    }

    void statisticsWhole() { statisticsMatrix("statistics whole", ReadInterval {}); }
    void statisticsQuick() { statisticsMatrix("statistics quick", ReadInterval {}, true); }

    void statisticsInterval()
    {
        const QDate start = ImageGenerator().firstRecordDate().addDays(120);
        statisticsMatrix("statistics interval", ReadInterval {false, start, start.addDays(60)});
    }

    static QByteArray config(const QByteArray& image)
    {
        return image.mid(MemoryImage::ConfigOffset, ConfigBlock::Size);
    }

    void configurationRead();
    void configurationWrite(bool backupPositions);
    void collectorWhole();

    QByteArray image;
};

void MatrixBase::configurationRead()
{
    const QByteArray truth = config(image);
    const auto act = [](Bench& b) {
        TOptionsForm* form = b.windows->OptionsForm;
        form->show();
        form->FRB_Art2->setChecked(true);
        form->FB_Read->click();
    };
    runAll("configuration read", act, 1, [&](Bench& b, QString& outcome, const Fault& fault) -> QString {
        TOptionsForm* form = b.windows->OptionsForm;
        const QByteArray block(reinterpret_cast<const char*>(form->Block.data()), ConfigBlock::Size);
        if (!b.messages.texts().isEmpty())
            return "message box: " + b.messages.texts().join(" | ");
        if (form->Loaded) {
            outcome = "loaded";
            if (block != truth)
                return "WRONG DATA REPORTED AS SUCCESS";
            return fault.statistics == Expect::Success ? QString() : "expected a failure";
        }
        outcome = "status \"" + form->L_Msg->text() + "\"";
        if (form->L_Msg->text() != NotLoaded)
            return "status text";
        return fault.statistics == Expect::Success ? "expected loaded" : QString();
    });
}

// The write reads a backup of the 96 blocks first, then writes them and reads
// them back: the positions are those of the backup read, or those of the write
// and its read-back. A failure once the write has begun offers the backup, and
// the matrix answers "Да".
void MatrixBase::configurationWrite(bool backupPositions)
{
    constexpr int Blocks = ConfigBlock::Size / Block;
    const QByteArray old = config(image);
    // What an undisturbed write leaves in the controller.
    QByteArray written;
    // The read that loads the window is not the exchange under test.
    prepare = [](Bench& b) {
        TOptionsForm* form = b.windows->OptionsForm;
        form->show();
        form->FRB_Art2->setChecked(true);
        form->FB_Read->click();
        ASSERT_TRUE(form->Loaded);
        b.controller->clearRequestLog();
    };
    const auto act = [&](Bench& b) {
        TOptionsForm* form = b.windows->OptionsForm;
        // Edits in the first, a middle and the last block, past the controls' bytes.
        for (int i = 0; i < 168; ++i)
            form->Block.weekTable(1)[std::size_t(i)] = std::uint8_t((form->Block.weekTable(1)[std::size_t(i)] + 7) % 60);
        form->Block.data()[2] = '9';
        form->Block.data()[ConfigBlock::Size - 1] ^= 0x55;
        form->FlatButton1->click();
    };
    {
        auto b = bench();
        act(*b);
        written = config(b->controller->image());
        ASSERT_NE(written, old);
        ASSERT_GE(b->controller->requestLog().size(), 3 * Blocks);
    }
    // Every block of the controller is whole: as before or as written.
    const auto wholeBlocks = [&](const QByteArray& now) -> QString {
        for (int a = 0; a < ConfigBlock::Size; a += Block)
            if (now.mid(a, Block) != written.mid(a, Block) && now.mid(a, Block) != old.mid(a, Block))
                return QString("controller block %1 neither as before nor as written").arg(a);
        return {};
    };
    const auto check = [&](Bench& b, QString& outcome, const Fault& fault) -> QString {
        TOptionsForm* form = b.windows->OptionsForm;
        const QByteArray now = config(b.controller->image());
        const QStringList texts = b.messages.texts();
        // Nothing outside the configuration area moves.
        if (b.controller->image().left(MemoryImage::ConfigOffset) != image.left(MemoryImage::ConfigOffset))
            return "archive changed";
        const QStringList backups = QDir(b.dir.filePath("Data")).entryList({"*-settings*.zls"}, QDir::Files);
        if (form->L_Msg->text().isEmpty()) {
            outcome = "written, read back";
            if (!texts.isEmpty())
                return "message box: " + texts.join(" | ");
            if (now != written)
                return "WRONG DATA REPORTED AS SUCCESS";
            // The undo file holds what the controller held before.
            if (backups.size() != 1 || config(b.dir.readFile("Data/" + backups.front())) != old)
                return "WRONG BACKUP: " + backups.join(", ");
            return fault.statistics == Expect::Success ? QString() : "expected a failure";
        }
        outcome = "status \"" + form->L_Msg->text() + "\"";
        if (form->L_Msg->text() != WriteError)
            return "status text";
        if (fault.statistics == Expect::Success)
            return "expected written";
        // A fault that the backup read meets too (a dead address) stops it before any write.
        if (requestAddresses(b.controller->requestLog(), 'W').isEmpty()) {
            outcome += ", backup read failed, nothing written";
            if (!texts.isEmpty())
                return "message box: " + texts.join(" | ");
            if (!backups.isEmpty())
                return "backup of a failed read kept: " + backups.join(", ");
            return now == old ? QString() : "controller changed without a write";
        }
        if (backups.size() != 1 || config(b.dir.readFile("Data/" + backups.front())) != old)
            return "no backup of the old settings";
        const QString backup = b.dir.filePath("Data/" + backups.front());
        if (texts.size() != 2 || !texts[0].startsWith(WriteError + "\r") || !texts[0].contains("\r" + backup + "\r")
            || !texts[0].endsWith("Записать их обратно в прибор сейчас?"))
            return "message boxes: " + texts.join(" | ");
        outcome += texts[0].contains("проверка прервана") ? ", read-back broken" : ", write broken";
        // "Да": the old settings went back whole, or the box says they did not.
        if (texts[1].startsWith("Прежние настройки записаны в прибор и проверены.")) {
            outcome += ", backup written back";
            return now == old ? QString() : "backup reported written, controller differs";
        }
        if (!texts[1].startsWith(WriteError + "\rПрежние настройки не записаны.") || !texts[1].contains(backup))
            return "restore message: " + texts[1];
        outcome += ", backup not written back";
        return wholeBlocks(now);
    };
    if (backupPositions)
        runAll("configuration backup", act, 1, check, Blocks);
    else
        runAll("configuration write", act, Blocks + 1, check);
    prepare = nullptr;
}

// zulan-collect's read, run in this process as its main() runs it: the exit
// code, what it said and the files in its output folder are what a script sees.
void MatrixBase::collectorWhole()
{
    const std::vector<QStringList> truth = expectedRows(image, ReadInterval {}, Archive::SlotCount);
    const auto said = std::make_shared<QString>();
    const auto exitCode = std::make_shared<int>(-1);
    const auto act = [said, exitCode](Bench& b) {
        CollectOptions options;
        options.portNumber = 1;
        options.busAddress = 0;
        options.outDir = b.dir.filePath("out");
        options.csv = true;
        char* buffer = nullptr;
        std::size_t size = 0;
        std::FILE* stream = open_memstream(&buffer, &size);
        ASSERT_NE(stream, nullptr);
        {
            ConsoleProgress progress(stream, false);
            *exitCode = Collector(options, b.dir.programDir(), progress).run();
        }
        std::fclose(stream);
        *said = QString::fromUtf8(buffer, qsizetype(size));
        std::free(buffer);
    };
    runAll("collector whole", act, 1, [&](Bench& b, QString& outcome, const Fault& fault) -> QString {
        const QDir out(b.dir.filePath("out"));
        const QStringList files = out.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        const QString linkError = QString(LinkError).replace('\r', '\n');
        if (*exitCode == CollectExitCode::Success) {
            outcome = "exit 0, dump + CSV";
            const QStringList dumps = out.entryList({"*.zls"}, QDir::Files);
            const QStringList tables = out.entryList({"*.csv"}, QDir::Files);
            if (dumps.size() != 1 || tables.size() != 1 || files.size() != 2)
                return "files: " + files.join(", ");
            if (b.dir.readFile("out/" + dumps.front()) != mirroredDump(image))
                return "WRONG DATA REPORTED AS SUCCESS (dump)";
            const qsizetype lines = b.dir.readFile("out/" + tables.front()).count("\r\n");
            if (lines != qsizetype(truth.size()) + 1)
                return QString("WRONG DATA REPORTED AS SUCCESS (%1 CSV lines)").arg(lines);
            return fault.statistics == Expect::Success ? QString() : "expected " + QString(name(fault.statistics));
        }
        const int code = *exitCode - CollectExitCode::LinkErrorBase;
        const bool shorted = code == LinkBadReplyCode;
        outcome = QString("exit %1 (link code %2), no file").arg(*exitCode).arg(code);
        if (!files.isEmpty())
            return "left in the output folder: " + files.join(", ");
        if (!said->contains(linkError) || shorted != said->contains(QString(ShortedText).replace('\r', '\n')))
            return "said: " + said->right(120).simplified();
        if (!said->contains(QString("Код ошибки связи: %1").arg(code)))
            return "link code not said";
        if (fault.statistics != (shorted ? Expect::Shorted : Expect::Failure))
            return "expected " + QString(name(fault.statistics));
        return {};
    });
}

// The dial against the modem's answers, and the hang-up of a standing line.
struct DialCase
{
    const char* label;
    const char* position;
    bool modem;
    QByteArray result;
    int connectDelayMs;
    enum class Then { Nothing, UserHangsUp, LinePulled, HangUpAfterConnect, LinePulledBeforeHangUp } then;
    QString message; // what the user is told; empty: nothing
    bool lineInUse;  // afterwards
};

// One test per exchange and fault, each at the three positions, so that ctest
// spreads them and each stays within the window tests' bound.
class FaultMatrixTest : public MatrixBase, public ::testing::WithParamInterface<std::tuple<int, int>>
{
};

enum ExchangeKind {
    StatisticsWhole,
    StatisticsInterval,
    StatisticsQuick,
    ConfigurationRead,
    ConfigurationBackup,
    ConfigurationWrite,
    CollectorWhole,
    ExchangeCount
};

TEST_P(FaultMatrixTest, Case)
{
    onlyFault = std::get<1>(GetParam());
    switch (std::get<0>(GetParam())) {
    case StatisticsWhole: statisticsWhole(); break;
    case StatisticsInterval: statisticsInterval(); break;
    case StatisticsQuick: statisticsQuick(); break;
    case ConfigurationRead: configurationRead(); break;
    case ConfigurationBackup: configurationWrite(true); break;
    case ConfigurationWrite: configurationWrite(false); break;
    case CollectorWhole: collectorWhole(); break;
    case ExchangeCount: break;
    }
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<int, int>>& info)
{
    static const char* const exchanges[] = {"StatisticsWhole",     "StatisticsInterval", "StatisticsQuick",
                                            "ConfigurationRead",   "ConfigurationBackup", "ConfigurationWrite",
                                            "CollectorWhole"};
    static_assert(std::size(exchanges) == ExchangeCount);
    std::string fault;
    bool upper = true;
    for (const char* c = faults()[std::size_t(std::get<1>(info.param))].label; *c; ++c) {
        if (*c == ' ') {
            upper = true;
            continue;
        }
        fault += upper ? char(std::toupper(*c)) : *c;
        upper = false;
    }
    return std::string(exchanges[std::get<0>(info.param)]) + "_" + fault;
}

INSTANTIATE_TEST_SUITE_P(Exchanges, FaultMatrixTest,
                         ::testing::Combine(::testing::Range(0, int(ExchangeCount)), ::testing::Range(0, int(faults().size()))),
                         caseName);

using DialMatrixTest = MatrixBase;

TEST_F(DialMatrixTest, DialAndHangUp)
{
    using Then = DialCase::Then;
    const std::vector<DialCase> cases = {
        {"none", "dial", true, "CONNECT 9600", 200, Then::Nothing, Connected + "CONNECT 9600     ", true},
        {"no reply", "ATZ", false, "", 0, Then::Nothing, NoModem, false},
        {"BUSY", "dial", true, "BUSY", 200, Then::Nothing, DialError + "BUSY     ", false},
        {"NO CARRIER", "dial", true, "NO CARRIER", 200, Then::Nothing, DialError + "NO CARRIER     ", false},
        {"echo only", "dial", true, "CONNECT 9600", 600000, Then::UserHangsUp, {}, false},
        {"hung up", "dial", true, "CONNECT 9600", 600000, Then::LinePulled, LineLost, false},
        {"none", "hang-up", true, "CONNECT 9600", 200, Then::HangUpAfterConnect, Connected + "CONNECT 9600     ", false},
        {"hung up", "hang-up", true, "CONNECT 9600", 200, Then::LinePulledBeforeHangUp,
         Connected + "CONNECT 9600     ", false},
    };
    for (const DialCase& c : cases) {
        const QString exchange = QString(c.position) == "hang-up" ? "hang-up" : "dial";
        Row row {exchange, c.label, c.position, {}, 0, true};
        auto b = bench(QStringEncoder("windows-1251")(QString("[Phones]\r\n5551234=Котельная\r\n")));
        ModemSettings modem;
        modem.enabled = c.modem;
        modem.dialResult = c.result;
        modem.connectDelayMs = c.connectDelayMs;
        b->controller->setModem(modem);
        TMainForm* main = b->windows->MainForm;
        QElapsedTimer clock;
        clock.start();
        bool pulled = false;
        bool dialStuck = false;
        {
            LinePuller puller(*b->controller, 0, 20000);
            ModalDriver::whenModal([&](QWidget* modal) {
                auto* form = qobject_cast<TModemForm*>(modal);
                if (!form) {
                    modal->close();
                    return;
                }
                QTimer user;
                QObject::connect(&user, &QTimer::timeout, [&] {
                    if (!form->FB_HangUp->isEnabled() || !b->controller->receivedBytes().contains("ATDP5551234\r"))
                        return;
                    user.stop();
                    if (c.then == Then::UserHangsUp) {
                        form->FB_HangUp->click();
                    } else {
                        b->controller->stop();
                        pulled = true;
                        // A user would give up on a dead line; the dial should not need one.
                        QTimer::singleShot(5000, form, [&dialStuck, form] {
                            if (!form->FB_HangUp->isEnabled())
                                return;
                            dialStuck = true;
                            form->FB_HangUp->click();
                        });
                    }
                });
                if (c.then == Then::UserHangsUp || c.then == Then::LinePulled)
                    user.start(10);
                form->FB_Dial->click();
                if (form->isVisible())
                    form->FB_Close->click();
            });
            main->MenuModemDial->trigger();
            if (c.then == Then::LinePulledBeforeHangUp) {
                b->controller->stop();
                pulled = true;
            }
            if (c.then == Then::HangUpAfterConnect || c.then == Then::LinePulledBeforeHangUp)
                main->MenuModemHangup->trigger();
            puller.finish();
            row.ms = clock.elapsed();
            if (puller.overran()) {
                row.ok = false;
                row.outcome = "HANG";
            }
        }
        const QStringList texts = b->messages.texts();
        row.outcome += texts.isEmpty() ? QString("no message") : texts.join(" | ").replace('\r', ' ').simplified().left(34);
        QString problem;
        if (dialStuck)
            problem = "dial did not end on a lost line";
        else if (texts != (c.message.isEmpty() ? QStringList {} : QStringList {c.message}))
            problem = "message";
        else if (main->modemLineInUse() != c.lineInUse)
            problem = "line state";
        else if (c.lineInUse && !main->link().isPortOpen())
            problem = "connected line closed";
        else if (!c.lineInUse)
            problem = portLeftOpen(*b, !pulled);
        if (c.lineInUse) // the connected line is put down afterwards, and must be
            main->MenuModemHangup->trigger();
        if (c.lineInUse && problem.isEmpty())
            problem = portLeftOpen(*b, true);
        // The modem hangs up on its own thread once the reset line is in.
        if (c.then == Then::HangUpAfterConnect && problem.isEmpty()
            && !waitFor([&] { return !b->controller->modemConnected(); }, 3000))
            problem = "modem still connected";
        if (exchange == "hang-up")
            row.outcome = pulled ? "line idle, port closed (line gone)" : "line idle, +++ATZ, port free";
        if (!problem.isEmpty()) {
            row.ok = false;
            row.outcome += " [" + problem + "]";
        }
        EXPECT_TRUE(row.ok) << qPrintable(exchange) << " / " << c.label << ": " << qPrintable(row.outcome);
        matrix().push_back(row);
    }
}

} // namespace
