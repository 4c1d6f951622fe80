/*
 * Runs the site commands on the history's site table. Each command opens a SiteStore through
 * openStore(), which prints the store's error and yields null on failure, and then maps the result
 * to an exit code. Import reads a semicolon-separated CSV and turns each line into a FleetSite
 * through parseCsv() and siteOfLine(). It adds the sites one by one and reports every rejected
 * line together with every add that failed. listText() renders the sites as a text table for list.
 */
#include "SiteCommands.h"

#include "CollectExitCode.h"
#include "ConsoleLine.h"
#include "HistoryCommands.h"
#include "SiteStore.h"
#include "TextTable.h"

#include <QFile>
#include <QRegularExpression>
#include <memory>
#include <cstdio>

namespace {

// Times are shown in local time; an invalid one shows as the dash.
const QString ListTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm");
const QString Never = QStringLiteral("—");
constexpr QChar CsvSeparator(u';');
constexpr int CsvNameField = 0;
constexpr int CsvReachField = 1;
constexpr int CsvBusField = 2;
constexpr int CsvEveryField = 3;
// Name, reach and bus are required; the hours field may be missing.
constexpr int CsvLeastFields = 3;

// The history named, opened; on failure its message said and nothing.
std::unique_ptr<SiteStore> openStore(const CollectOptions& options, const QString& programDir)
{
    auto store = std::make_unique<SiteStore>(HistoryCommands::location(options, programDir));
    if (store->open())
        return store;
    ConsoleLine::write(stderr, store->errorText());
    return nullptr;
}

QString timeCell(const QDateTime& time)
{
    return time.isValid() ? time.toLocalTime().toString(ListTimeFormat) : Never;
}

QString deviceCell(const FleetSite& site)
{
    // Without a changed number the cell is the last number or the dash; with one it shows both, as
    // in "123 ! сменился на 456".
    if (site.changedDevice.isEmpty())
        return site.deviceNumber.isEmpty() ? Never : site.deviceNumber;
    return QStringLiteral("%1 ! сменился на %2").arg(site.deviceNumber, site.changedDevice);
}

// Fills a FleetSite from one line's fields, which must number at least three; on any rejection it
// puts a message in error and returns nothing.
std::optional<FleetSite> siteOfLine(const QStringList& fields, QString& error)
{
    FleetSite site;
    site.name = fields[CsvNameField].trimmed();
    if (!CollectCommandLine::isSiteName(site.name)) {
        error = QStringLiteral("\"%1\" — не имя объекта").arg(site.name);
        return std::nullopt;
    }
    const QString reach = fields[CsvReachField].trimmed();
    static const QRegularExpression comPort(QStringLiteral("^COM\\d+$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression dialable(QStringLiteral("^[0-9*#,+()WwPpTt!@-]{1,60}$"));
    // A COM name is tried first; otherwise a reach of digits and dial characters, 1 to 60 long,
    // becomes the phone and port stays 0.
    if (comPort.match(reach).hasMatch()) {
        // portNumber may still return nothing for a name the pattern matches, so that case has its
        // own message.
        const std::optional<int> port = CollectCommandLine::portNumber(reach);
        if (!port) {
            error = QStringLiteral("\"%1\" — нет такого порта").arg(reach);
            return std::nullopt;
        }
        site.port = *port;
    } else if (dialable.match(reach).hasMatch()) {
        site.phone = reach;
    } else {
        error = QStringLiteral("\"%1\" — ни порт, ни номер телефона").arg(reach);
        return std::nullopt;
    }
    bool ok = false;
    // A non-number fails through ok, and a number outside the bus range fails the bounds check.
    site.busAddress = fields[CsvBusField].trimmed().toInt(&ok);
    if (!ok || site.busAddress < CollectCommandLine::MinBusAddress || site.busAddress > CollectCommandLine::MaxBusAddress) {
        error = QStringLiteral("\"%1\" — адрес должен быть от %2 до %3")
                    .arg(fields[CsvBusField].trimmed())
                    .arg(CollectCommandLine::MinBusAddress)
                    .arg(CollectCommandLine::MaxBusAddress);
        return std::nullopt;
    }
    const QString every = fields.size() > CsvEveryField ? fields[CsvEveryField].trimmed() : QString();
    // An empty or missing hours field keeps the default of 24 hours.
    if (!every.isEmpty()) {
        site.everyHours = every.toInt(&ok);
        if (!ok || site.everyHours < FleetSite::MinEveryHours || site.everyHours > FleetSite::MaxEveryHours) {
            error = QStringLiteral("\"%1\" — период должен быть от %2 до %3 часов")
                        .arg(every)
                        .arg(FleetSite::MinEveryHours)
                        .arg(FleetSite::MaxEveryHours);
            return std::nullopt;
        }
    }
    return site;
}

} // namespace

int SiteCommands::add(const CollectOptions& options, const QString& programDir)
{
    const std::unique_ptr<SiteStore> store = openStore(options, programDir);
    if (!store)
        return CollectExitCode::HistoryError;
    // The store refuses a name it already holds and leaves its message in errorText.
    if (!store->add(options.site)) {
        ConsoleLine::write(stderr, store->errorText());
        return CollectExitCode::HistoryError;
    }
    ConsoleLine::write(stdout, QStringLiteral("Объект \"%1\" добавлен: %2, адрес %3, каждые %4 ч.")
                    .arg(options.site.name, options.site.reach())
                    .arg(options.site.busAddress)
                    .arg(options.site.everyHours));
    return CollectExitCode::Success;
}

int SiteCommands::remove(const CollectOptions& options, const QString& programDir)
{
    const std::unique_ptr<SiteStore> store = openStore(options, programDir);
    if (!store)
        return CollectExitCode::HistoryError;
    bool found = false;
    if (!store->remove(options.site.name, found)) {
        ConsoleLine::write(stderr, store->errorText());
        return CollectExitCode::HistoryError;
    }
    // A name that is not in the table is a usage error, not a history error.
    if (!found) {
        ConsoleLine::write(stderr, QStringLiteral("Объекта \"%1\" в истории нет.").arg(options.site.name));
        return CollectExitCode::Usage;
    }
    ConsoleLine::write(stdout, QStringLiteral("Объект \"%1\" убран; его чтения остались в истории.").arg(options.site.name));
    return CollectExitCode::Success;
}

int SiteCommands::list(const CollectOptions& options, const QString& programDir)
{
    const std::unique_ptr<SiteStore> store = openStore(options, programDir);
    if (!store)
        return CollectExitCode::HistoryError;
    const std::optional<QList<FleetSite>> sites = store->list();
    if (!sites) {
        ConsoleLine::write(stderr, store->errorText());
        return CollectExitCode::HistoryError;
    }
    std::fputs(listText(*sites).toUtf8().constData(), stdout);
    return CollectExitCode::Success;
}

QString SiteCommands::listText(const QList<FleetSite>& sites)
{
    TextTable table({QStringLiteral("Объект"), QStringLiteral("Связь"), QStringLiteral("Адрес"),
                     QStringLiteral("Период"), QStringLiteral("Успешно"), QStringLiteral("Попытка"),
                     QStringLiteral("Итог"), QStringLiteral("Прибор")});
    for (const FleetSite& site : sites) {
        // A quick site gets ", быстро" after its reach, as in "COM3, быстро".
        table.addRow({site.name, site.reach() + (site.quick ? QStringLiteral(", быстро") : QString()),
                      QString::number(site.busAddress), QStringLiteral("%1 ч").arg(site.everyHours),
                      timeCell(site.lastSuccessAt), timeCell(site.lastAttemptAt),
                      site.lastOutcome.isEmpty() ? Never : site.lastOutcome, deviceCell(site)});
    }
    return table.render();
}

QList<FleetSite> SiteCommands::parseCsv(const QString& text, QStringList& errors)
{
    QList<FleetSite> sites;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype index = 0; index < lines.size(); ++index) {
        QString line = lines[index];
        // A byte order mark is dropped only from the first line, before trimming.
        if (index == 0 && line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(CsvSeparator);
        bool busIsNumber = false;
        if (fields.size() >= CsvLeastFields)
            fields[CsvBusField].trimmed().toInt(&busIsNumber);
        // A first line without a bus number is the header.
        if (index == 0 && !busIsNumber)
            continue;
        // This message remains only for a line with fewer than three fields; siteOfLine replaces
        // it otherwise.
        QString error = QStringLiteral("нужно имя;порт или телефон;адрес;часы");
        const std::optional<FleetSite> site = fields.size() >= CsvLeastFields ? siteOfLine(fields, error) : std::nullopt;
        // Line numbers count from 1 over the raw split, blank lines included, so they match the
        // file.
        if (site)
            sites << *site;
        else
            errors << QStringLiteral("Строка %1: %2.").arg(index + 1).arg(error);
    }
    return sites;
}

int SiteCommands::import(const CollectOptions& options, const QString& programDir)
{
    QFile file(options.siteFile);
    // An unreadable file is a usage error, and the history is not opened at all.
    if (!file.open(QIODevice::ReadOnly)) {
        ConsoleLine::write(stderr, QStringLiteral("Файл \"%1\" не удалось прочитать: %2").arg(options.siteFile, file.errorString()));
        return CollectExitCode::Usage;
    }
    QStringList errors;
    // The file is read as UTF-8 and parsed before the history opens; if opening then fails, the
    // parse errors are not printed.
    const QList<FleetSite> sites = parseCsv(QString::fromUtf8(file.readAll()), errors);
    const std::unique_ptr<SiteStore> store = openStore(options, programDir);
    if (!store)
        return CollectExitCode::HistoryError;
    int added = 0;
    // Each valid site is added on its own, so one duplicate does not stop the rest.
    for (const FleetSite& site : sites) {
        if (store->add(site))
            ++added;
        else
            errors << store->errorText();
    }
    for (const QString& error : errors)
        ConsoleLine::write(stderr, error);
    // The "не добавлено" count is the number of messages, that is, rejected lines plus failed
    // adds. For example, 10 valid lines with 2 duplicates and 1 bad line give 8 and 3.
    ConsoleLine::write(stdout, QStringLiteral("Добавлено объектов: %1, не добавлено: %2.").arg(added).arg(errors.size()));
    // Any message at all makes the exit code SomeFailed.
    return errors.isEmpty() ? CollectExitCode::Success : CollectExitCode::SomeFailed;
}
