#include "CollectOptions.h"

#include "CollectExitCode.h"
#include "LinkTimeouts.h"
#include "ZulanVersion.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace {

// Every option the program knows, with what --help says about it.
struct OptionEntry
{
    const char* name;
    const char* valueName; // nullptr for a switch
    const char16_t* help;
};

constexpr OptionEntry Options[] = {
    {"port", "COMn", u"порт: COM1..COM255 или просто номер. COM n — ссылка ports/COMn в папке\n"
                     u"программы, если она есть, иначе /dev/ttyS<n-1>."},
    {"bus", "АДРЕС", u"сетевой адрес контроллера, 0..127."},
    {"out", "ПАПКА", u"куда записать дамп и таблицы; создаётся, если её нет."},
    {"from", "ДАТА", u"читать только записи начиная с этого дня (ГГГГ-ММ-ДД или ДД.ММ.ГГГГ)."},
    {"to", "ДАТА", u"читать только записи по этот день включительно. Без --from и --to\n"
                   u"читается весь архив."},
    {"csv", nullptr, u"записать таблицу в CSV: UTF-8, поля через \";\", дата ещё и в виде\n"
                     u"ГГГГ-ММ-ДД чч:мм."},
    {"bom", nullptr, u"CSV с меткой порядка байтов (BOM), как любит Excel в Windows."},
    {"slk", nullptr, u"записать таблицу в SYLK, как \"Экспорт данных в MS Excel\"."},
    {"repeat", "N", u"число попыток обмена на блок, 1..10 (иначе DirectRepeat из\n"
                    u"Settings.ini, по умолчанию 3)."},
    {"byte-timeout", "МС", u"таймаут на приём байта в миллисекундах, 20..10000 (иначе\n"
                           u"DirectTimeout из Settings.ini, по умолчанию 50)."},
    {"modem", nullptr, u"сначала дозвониться через модем на порту (ATZ, InitString из\n"
                       u"Settings.ini, набор номера) и читать после CONNECT; после чтения\n"
                       u"порт закрывается, и модем кладёт трубку."},
    {"phone", "НОМЕР", u"номер для --modem: цифры и знаки набора * # , + - ( ) W P T ! @ ;\n"
                       u"без пробелов."},
    {"tone", nullptr, u"тоновый набор (иначе как PulseDial в Settings.ini, по умолчанию\n"
                      u"импульсный)."},
    {"pulse", nullptr, u"импульсный набор."},
    {"dial-timeout", "С", u"сколько ждать ответа модема на набор номера, 1..600 секунд\n"
                          u"(по умолчанию 120)."},
    {"quick", nullptr, u"быстрое чтение всего архива: из самого нового полного дампа этого\n"
                       u"прибора в ПАПКЕ берутся слоты, которые не изменились с тех пор\n"
                       u"(как \"Быстрое чтение статистики\"). Без такого дампа читается всё.\n"
                       u"Не сочетается с --from и --to."},
    {"list-ports", nullptr, u"показать, какое устройство стоит за каждым COM портом (ссылки\n"
                            u"ports/COMn в папке программы), и найденные последовательные\n"
                            u"устройства; больше ничего не делать."},
    {"version", nullptr, u"показать версию программы; больше ничего не делать."},
    {"help", nullptr, u"эта справка."},
};

constexpr int HelpColumn = 24;

const QString UsageText = QStringLiteral(
    "Использование: zulan-collect --port COMn --bus АДРЕС --out ПАПКА [--from ДАТА] [--to ДАТА]\n"
    "                     [--csv [--bom]] [--slk] [--repeat N] [--byte-timeout МС] [--quick]\n"
    "                     [--modem --phone НОМЕР [--tone | --pulse] [--dial-timeout С]]\n"
    "       zulan-collect --list-ports\n"
    "       zulan-collect --version\n");

const QString About = QStringLiteral(
    "Читает архив статистики контроллера ЗУЛАН без окон, так же как \"Прочитать статистику\"\n"
    "в zulan-stat, и кладёт результат в ПАПКУ: после чтения всего архива — дамп памяти с\n"
    "обычным именем (№<номер прибора>-ГГГГ-ММ-ДД@чч-мм.zls), и по запросу таблицу в CSV и\n"
    "SYLK под тем же именем (после чтения за интервал к имени добавляются его даты).\n");

const QString Notes = QStringLiteral(
    "Settings.ini берётся из папки программы, как у zulan-stat (рядом с программой, у\n"
    "установленной копии — ~/.local/share/zulan-stat/); zulan-collect в него не пишет.\n"
    "\n"
    "Ход чтения выводится в stderr: на терминале одной строкой с процентами, которая\n"
    "обновляется на месте, иначе отдельными строками. Пути записанных файлов выводятся\n"
    "в stdout, по одному в строке.\n"
    "\n"
    "Ctrl+C (SIGINT) или SIGTERM останавливают чтение после текущего слота: порт\n"
    "закрывается, ни дампа, ни таблиц не остаётся. Второй Ctrl+C завершает программу сразу.\n"
    "Во время набора номера Ctrl+C кладёт трубку.\n"
    "\n"
    "С --quick в stderr выводится, сколько блоков архива взято из дампа (\"Пропущено: N\").\n");

QString exitCodesText()
{
    using namespace CollectExitCode;
    return QStringLiteral(
               "Коды завершения:\n"
               "  %1    всё прочитано и записано\n"
               "  %2    ошибка в командной строке\n"
               "  %3    порт не открылся\n"
               "  %4    файл в ПАПКЕ не удалось записать\n"
               "  %11    модем не дозвонился (нет модема, занято, нет ответа, связь потеряна)\n"
               "  %5+n ошибка связи с кодом n: %6 запрос ушёл не целиком, %7 нет ответа,\n"
               "       %8 неверная контрольная сумма, %9 неверный код ответа\n"
               "  %10  прервано (Ctrl+C, SIGTERM)\n")
        .arg(Success)
        .arg(Usage)
        .arg(PortError)
        .arg(OutputError)
        .arg(LinkErrorBase)
        .arg(LinkErrorBase + 2)
        .arg(LinkErrorBase + 3)
        .arg(LinkErrorBase + 5)
        .arg(LinkErrorBase + 10)
        .arg(Interrupted)
        .arg(DialError);
}

QString optionsText()
{
    QString text = QStringLiteral("Параметры:\n");
    for (const OptionEntry& entry : Options) {
        QString head = QStringLiteral("  --") + QLatin1String(entry.name);
        if (entry.valueName)
            head += QLatin1Char(' ') + QString::fromUtf8(entry.valueName);
        const QStringList lines = QString::fromUtf16(entry.help).split(QLatin1Char('\n'));
        text += head.leftJustified(HelpColumn - 1) + QLatin1Char(' ') + lines.first() + QLatin1Char('\n');
        for (qsizetype i = 1; i < lines.size(); ++i)
            text += QString(HelpColumn, QLatin1Char(' ')) + lines[i] + QLatin1Char('\n');
    }
    return text;
}

QString option(const char* name)
{
    return QLatin1String(name);
}

std::optional<int> boundedNumber(const QString& text, int low, int high)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

QString notInRange(const char* name, const QString& value, int low, int high)
{
    return QStringLiteral("--%1: \"%2\" — нужно число от %3 до %4.")
        .arg(QLatin1String(name), value)
        .arg(low)
        .arg(high);
}

QString missing(const char* name)
{
    return QStringLiteral("Не указан параметр --%1.").arg(QLatin1String(name));
}

bool takePort(const QCommandLineParser& parser, CollectOptions& options, QString& error)
{
    if (!parser.isSet(option("port"))) {
        error = missing("port");
        return false;
    }
    const QString text = parser.value(option("port"));
    static const QRegularExpression portPattern(QStringLiteral("^(?:COM)?(\\d{1,3})$"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = portPattern.match(text.trimmed());
    const std::optional<int> number = match.hasMatch()
        ? boundedNumber(match.captured(1), CollectCommandLine::MinPort, CollectCommandLine::MaxPort)
        : std::nullopt;
    if (!number) {
        error = QStringLiteral("--port: \"%1\" — нужен порт от COM%2 до COM%3.")
                    .arg(text)
                    .arg(CollectCommandLine::MinPort)
                    .arg(CollectCommandLine::MaxPort);
        return false;
    }
    options.portNumber = *number;
    return true;
}

bool takeBus(const QCommandLineParser& parser, CollectOptions& options, QString& error)
{
    if (!parser.isSet(option("bus"))) {
        error = missing("bus");
        return false;
    }
    const QString text = parser.value(option("bus"));
    const std::optional<int> address =
        boundedNumber(text, CollectCommandLine::MinBusAddress, CollectCommandLine::MaxBusAddress);
    if (!address) {
        error = notInRange("bus", text, CollectCommandLine::MinBusAddress, CollectCommandLine::MaxBusAddress);
        return false;
    }
    options.busAddress = *address;
    return true;
}

QDate parseDate(const QString& text)
{
    const QString trimmed = text.trimmed();
    const QDate iso = QDate::fromString(trimmed, QStringLiteral("yyyy-MM-dd"));
    return iso.isValid() ? iso : QDate::fromString(trimmed, QStringLiteral("dd.MM.yyyy"));
}

bool takeDate(const QCommandLineParser& parser, const char* name, QDate& date, QString& error)
{
    if (!parser.isSet(option(name)))
        return true;
    const QString text = parser.value(option(name));
    date = parseDate(text);
    if (!date.isValid()) {
        error = QStringLiteral("--%1: \"%2\" — нужна дата вида ГГГГ-ММ-ДД или ДД.ММ.ГГГГ.")
                    .arg(QLatin1String(name), text);
        return false;
    }
    return true;
}

// An open end reaches as far as the archive's dates can: its years are 2000 to 2099.
bool takeInterval(const QCommandLineParser& parser, CollectOptions& options, QString& error)
{
    QDate from;
    QDate to;
    if (!takeDate(parser, "from", from, error) || !takeDate(parser, "to", to, error))
        return false;
    if (!from.isValid() && !to.isValid())
        return true;
    constexpr int FirstArchiveYear = 2000;
    constexpr int LastArchiveYear = 2099;
    options.interval.wholeArchive = false;
    options.interval.startDay = from.isValid() ? from : QDate(FirstArchiveYear, 1, 1);
    options.interval.endDay = to.isValid() ? to : QDate(LastArchiveYear, 12, 31);
    if (options.interval.startDay > options.interval.endDay) {
        error = QStringLiteral("Дата --to не должна быть раньше даты --from.");
        return false;
    }
    return true;
}

bool takeOutput(const QCommandLineParser& parser, CollectOptions& options, QString& error)
{
    options.outDir = parser.value(option("out"));
    if (!parser.isSet(option("out")) || options.outDir.isEmpty()) {
        error = missing("out");
        return false;
    }
    options.csv = parser.isSet(option("csv"));
    options.csvByteOrderMark = parser.isSet(option("bom"));
    options.slk = parser.isSet(option("slk"));
    if (options.csvByteOrderMark && !options.csv) {
        error = QStringLiteral("--bom относится к CSV: укажите и --csv.");
        return false;
    }
    return true;
}

bool takeBounded(const QCommandLineParser& parser, const char* name, int low, int high, std::optional<int>& value,
                 QString& error)
{
    if (!parser.isSet(option(name)))
        return true;
    const QString text = parser.value(option(name));
    value = boundedNumber(text, low, high);
    if (!value) {
        error = notInRange(name, text, low, high);
        return false;
    }
    return true;
}

bool takeTimeouts(const QCommandLineParser& parser, CollectOptions& options, QString& error)
{
    using namespace LinkTimeouts;
    return takeBounded(parser, "repeat", MinRepeat, MaxRepeat, options.repeat, error)
        && takeBounded(parser, "byte-timeout", MinTimeout, MaxTimeout, options.byteTimeoutMs, error);
}

// The number goes into the dial command as it stands: only what a modem dials,
// so that nothing else reaches its command line.
bool takeModem(const QCommandLineParser& parser, CollectOptions& options, QString& error)
{
    options.modem = parser.isSet(option("modem"));
    const bool tone = parser.isSet(option("tone"));
    const bool pulse = parser.isSet(option("pulse"));
    if (!options.modem) {
        for (const char* name : {"phone", "tone", "pulse", "dial-timeout"}) {
            if (parser.isSet(option(name))) {
                error = QStringLiteral("--%1 относится к модему: укажите и --modem.").arg(QLatin1String(name));
                return false;
            }
        }
        return true;
    }
    if (!parser.isSet(option("phone"))) {
        error = missing("phone");
        return false;
    }
    options.phone = parser.value(option("phone"));
    static const QRegularExpression dialable(QStringLiteral("^[0-9*#,+()WwPpTt!@;-]{1,60}$"));
    if (!dialable.match(options.phone).hasMatch()) {
        error = QStringLiteral("--phone: \"%1\" — номер из цифр и знаков набора * # , + - ( ) W P T ! @ ;, "
                               "без пробелов.")
                    .arg(options.phone);
        return false;
    }
    if (tone && pulse) {
        error = QStringLiteral("Укажите что-то одно: --tone или --pulse.");
        return false;
    }
    if (tone || pulse)
        options.pulseDialing = pulse;
    std::optional<int> timeout = CollectCommandLine::DefaultDialTimeoutSeconds;
    if (!takeBounded(parser, "dial-timeout", CollectCommandLine::MinDialTimeoutSeconds,
                     CollectCommandLine::MaxDialTimeoutSeconds, timeout, error))
        return false;
    options.dialTimeoutSeconds = *timeout;
    return true;
}

bool takeQuick(const QCommandLineParser& parser, CollectOptions& options, QString& error)
{
    options.quick = parser.isSet(option("quick"));
    if (options.quick && !options.interval.wholeArchive) {
        error = QStringLiteral("--quick читает весь архив: уберите --from и --to.");
        return false;
    }
    return true;
}

} // namespace

QString CollectCommandLine::helpText()
{
    return UsageText + QLatin1Char('\n') + About + QLatin1Char('\n') + optionsText() + QLatin1Char('\n') + Notes
         + QLatin1Char('\n') + exitCodesText();
}

QString CollectCommandLine::versionText()
{
    return QStringLiteral("zulan-collect %1\n").arg(QLatin1String(ZulanVersion::Text));
}

CollectCommandLine CollectCommandLine::parse(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const OptionEntry& entry : Options) {
        QCommandLineOption known(option(entry.name));
        if (entry.valueName)
            known.setValueName(QString::fromUtf8(entry.valueName));
        parser.addOption(known);
    }
    parser.addOption(QCommandLineOption(QStringLiteral("h")));

    CollectCommandLine result;
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        result.error = unknown.isEmpty()
            ? QStringLiteral("Ошибка в командной строке: %1").arg(parser.errorText())
            : QStringLiteral("Неизвестный параметр: %1").arg(unknown.first());
        return result;
    }
    if (parser.isSet(option("help")) || parser.isSet(QStringLiteral("h"))) {
        result.outcome = Outcome::Help;
        return result;
    }
    if (parser.isSet(option("version"))) {
        result.outcome = Outcome::Version;
        return result;
    }
    if (parser.isSet(option("list-ports"))) {
        result.outcome = Outcome::ListPorts;
        return result;
    }
    if (!parser.positionalArguments().isEmpty()) {
        result.error = QStringLiteral("Лишний аргумент: %1").arg(parser.positionalArguments().first());
        return result;
    }
    const bool taken = takePort(parser, result.options, result.error)
                    && takeBus(parser, result.options, result.error)
                    && takeInterval(parser, result.options, result.error)
                    && takeOutput(parser, result.options, result.error)
                    && takeTimeouts(parser, result.options, result.error)
                    && takeModem(parser, result.options, result.error)
                    && takeQuick(parser, result.options, result.error);
    result.outcome = taken ? Outcome::Run : Outcome::Error;
    return result;
}
