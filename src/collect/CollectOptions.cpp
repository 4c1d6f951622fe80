/*
 * Turns zulan-collect's command line into a CollectCommandLine: an Outcome saying what to do, the
 * CollectOptions it needs, and an error text when the line is refused. The Options table is the
 * one list of known options: parse registers every entry with QCommandLineParser, and optionsText
 * prints every entry with its help. parse checks the groups in a fixed order (help, version,
 * list-ports, import, history-csv, the site commands and --due, then a read), and the first group
 * present decides the outcome. Each take helper checks one group, fills the options and returns
 * false with a message in error.
 */
#include "CollectOptions.h"

#include "CollectExitCode.h"
#include "LinkTimeouts.h"
#include "PhoneBook.h"
#include "ZulanVersion.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace {

// Every option the program knows, with what --help says about it.
struct OptionEntry
{
    const char* name;
    const char* valueName; // nullptr for a switch
    // Help text is kept as UTF-16 literals and read with fromUtf16. The "\n" breaks inside it do
    // not survive, because wrapped() simplifies whitespace and wraps each text again to the help
    // column's width.
    const char16_t* help;
};

// The entries appear in --help in this order. Each name becomes a long option in parse; since
// single-dash words are read as long options, "-port" works like "--port".
constexpr OptionEntry Options[] = {
    {"port", "COMn", u"порт: COM1..COM255 или просто номер. COM n — ссылка ports/COMn в папке\n"
                     u"программы, если она есть, иначе /dev/ttyS<n-1>. Или путь к\n"
                     u"устройству: /dev/ttyUSB0, /dev/serial/by-id/..."},
    {"bus", "АДРЕС", u"сетевой адрес контроллера, 0..127."},
    {"out", "ПАПКА", u"куда записать дамп и таблицы; создаётся, если её нет."},
    {"from", "ДАТА", u"читать только записи начиная с этого дня (ГГГГ-ММ-ДД или ДД.ММ.ГГГГ)."},
    {"to", "ДАТА", u"читать только записи по этот день включительно. Без --from и --to\n"
                   u"читается весь архив."},
    {"csv", nullptr, u"записать таблицу в CSV: UTF-8, поля через \";\", дата ещё и в виде\n"
                     u"ГГГГ-ММ-ДД чч:мм."},
    {"bom", nullptr, u"CSV с меткой порядка байтов (BOM), как любит Excel в Windows; так и\n"
                     u"без этого ключа."},
    {"no-bom", nullptr, u"CSV без метки порядка байтов."},
    {"slk", nullptr, u"записать таблицу в SYLK, как \"Экспорт данных в MS Excel\"."},
    {"repeat", "N", u"число попыток обмена на блок, 1..10 (иначе DirectRepeat из\n"
                    u"Settings.ini, по умолчанию 3; с --modem и у модемных объектов\n"
                    u"--due — вместо ModemRepeat, по умолчанию 5)."},
    {"byte-timeout", "МС", u"таймаут на приём байта в миллисекундах, 20..10000 (иначе\n"
                           u"DirectTimeout из Settings.ini, по умолчанию 50; с --modem и у\n"
                           u"модемных объектов --due — вместо ModemTimeout, по умолч. 500)."},
    {"modem", nullptr, u"сначала дозвониться через модем на порту (ATZ, InitString из\n"
                       u"Settings.ini, набор номера) и читать после CONNECT; после чтения\n"
                       u"порт закрывается, и модем кладёт трубку."},
    {"phone", "НОМЕР", u"номер для --modem: цифры, пробелы внутри и знаки набора\n"
                       u"* # , + - ( ) W P T ! @ ; (\"8 495 1234567\"), как в телефонной книге."},
    {"tone", nullptr, u"тоновый набор (иначе как PulseDial в Settings.ini, по умолчанию\n"
                      u"импульсный)."},
    {"pulse", nullptr, u"импульсный набор."},
    {"dial-timeout", "С", u"сколько ждать ответа модема на набор номера, 1..600 секунд\n"
                          u"(по умолчанию 120)."},
    {"quick", nullptr, u"быстрое чтение всего архива: из самого нового полного дампа этого\n"
                       u"прибора в ПАПКЕ берутся слоты, которые не изменились с тех пор\n"
                       u"(как \"Быстрое чтение статистики\"). Без такого дампа читается всё.\n"
                       u"Не сочетается с --from и --to."},
    {"history", "БАЗА", u"история чтений: файл SQLite или\n"
                        u"postgresql://[пользователь@]сервер[:порт]/база (иначе History/Database\n"
                        u"из Settings.ini, по умолчанию history.sqlite в папке программы).\n"
                        u"Каждое чтение записывается и в неё."},
    {"import", nullptr, u"добавить в историю дампы .zls (файлы и папки с ними, перечисленные\n"
                        u"после параметров); резервные копии настроек дают только настройки."},
    {"history-csv", "ПРИБОР", u"записать из истории все записи прибора (номер без \"№\") в CSV\n"
                              u"--out ФАЙЛ, с --from/--to — за эти дни; по дате, записи без\n"
                              u"верной даты — после них в порядке чтения."},
    {"list-ports", nullptr, u"показать, какое устройство стоит за каждым COM портом (ссылки\n"
                            u"ports/COMn в папке программы), и найденные последовательные\n"
                            u"устройства; больше ничего не делать."},
    {"site-add", "ИМЯ", u"добавить объект в историю: --port COMn или --phone НОМЕР\n"
                        u"[--tone | --pulse], --bus АДРЕС, [--every ЧАСЫ] [--quick]."},
    {"every", "ЧАСЫ", u"как часто читать объект, 1..8784 часов (по умолчанию 24)."},
    {"site-remove", "ИМЯ", u"убрать объект из истории (его чтения остаются)."},
    {"site-list", nullptr, u"список объектов: связь, адрес, период, последнее успешное\n"
                           u"чтение, последняя попытка и её итог, номер прибора; \"!\" —\n"
                           u"прибор сменился (другой номер, чем при прошлом чтении)."},
    {"site-import", "ФАЙЛ", u"добавить объекты из CSV: имя;порт или телефон;адрес;часы\n"
                            u"(первая строка может быть заголовком)."},
    {"due", nullptr, u"прочитать все объекты, которым пора: успешно прочитанные дольше\n"
                     u"их периода назад; после неудачи — через 15 минут, через час,\n"
                     u"потом каждые 4 часа. Дампы — в ПАПКА/<объект>/."},
    {"ports", "COMn,...", u"для --due: прямые порты этого компьютера (объект с --port\n"
                          u"читается только на своём порту)."},
    {"modems", "COMn,...", u"для --due: порты с модемами; объект с телефоном занимает\n"
                           u"любой свободный модем."},
    {"log", "ПАПКА", u"для --due: по файлу на объект и запуск с сообщениями и журналом\n"
                     u"обмена (дата и время каждого события)."},
    {"lease", "С", u"для --due: сколько секунд объект занят за этим компьютером, если\n"
                   u"тот перестал отзываться (по умолчанию 600)."},
    {"version", nullptr, u"показать версию программы; больше ничего не делать."},
    {"help", nullptr, u"эта справка."},
};

// Help text starts in column 24: the option's head is padded to 23 characters and followed by one
// space.
constexpr int HelpColumn = 24;
// --help fits a terminal of the classic width.
constexpr int HelpWidth = 80;

// Words of text in lines of at most width characters (a longer word stands alone).
QStringList wrapped(const QString& text, qsizetype width)
{
    QStringList lines;
    QString line;
    // simplified() turns every run of whitespace, newlines included, into one space, so the text's
    // own line breaks are dropped before wrapping.
    for (const QString& word : text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // With width 5 and the words "ab", "cd", "e": "ab cd" is 5 characters and fits; adding "
        // e" would make 7, so "ab cd" is pushed and "e" starts a new line. A word longer than the
        // width lands on an empty line, because the test needs a non-empty line.
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            lines << line;
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    // Text that is empty or only whitespace yields an empty list.
    if (!line.isEmpty())
        lines << line;
    return lines;
}

// Paragraphs (apart by an empty line) wrapped to the help's width.
QString paragraphs(const QString& text)
{
    QStringList out;
    // Only a blank line separates paragraphs; single newlines inside a paragraph are rewrapped.
    // The result ends with one newline.
    for (const QString& paragraph : text.split(QStringLiteral("\n\n")))
        out << wrapped(paragraph, HelpWidth).join(QLatin1Char('\n'));
    return out.join(QStringLiteral("\n\n")) + QLatin1Char('\n');
}

// UsageText is not passed through paragraphs() in helpText, so its line breaks and indentation are
// printed exactly as written.
const QString UsageText = QStringLiteral(
    "Использование:\n"
    "  zulan-collect --port COMn --bus АДРЕС --out ПАПКА [--from ДАТА] [--to ДАТА]\n"
    "      [--csv [--bom]] [--slk] [--repeat N] [--byte-timeout МС] [--quick]\n"
    "      [--modem --phone НОМЕР [--tone | --pulse] [--dial-timeout С]]\n"
    "  zulan-collect --import ПУТЬ... [--history БАЗА]\n"
    "  zulan-collect --history-csv ПРИБОР [--from ДАТА] [--to ДАТА] --out ФАЙЛ\n"
    "      [--bom] [--history БАЗА]\n"
    "  zulan-collect --site-add ИМЯ (--port COMn | --phone НОМЕР [--tone | --pulse])\n"
    "      --bus АДРЕС [--every ЧАСЫ] [--quick] [--history БАЗА]\n"
    "  zulan-collect --site-remove ИМЯ | --site-list | --site-import ФАЙЛ\n"
    "      [--history БАЗА]\n"
    "  zulan-collect --due [--ports COMn,...] [--modems COMn,...] [--history БАЗА]\n"
    "      [--out ПАПКА] [--log ПАПКА] [--repeat N] [--byte-timeout МС]\n"
    "  zulan-collect --list-ports | --version\n");

const QString About = QStringLiteral(
    "Читает архив статистики контроллера ЗУЛАН без окон, так же как \"Прочитать статистику\"\n"
    "в zulan-stat, и кладёт результат в ПАПКУ: после чтения всего архива — дамп памяти с\n"
    "обычным именем (№<номер прибора>-ГГГГ-ММ-ДД@чч-мм.zls), и по запросу таблицу в CSV и\n"
    "SYLK под тем же именем (после чтения за интервал к имени добавляются его даты).\n");

const QString Notes = QStringLiteral(
    "Settings.ini берётся из папки программы, как у zulan-stat (рядом с программой, у\n"
    "установленной копии — папка ЗУЛАН в папке документов, например ~/Documents/ЗУЛАН/);\n"
    "zulan-collect в него не пишет. Уже существующие файлы он не заменяет: имени, которое\n"
    "занято, добавляется -2, -3, …\n"
    "\n"
    "Ход чтения выводится в stderr: на терминале одной строкой с процентами, которая\n"
    "обновляется на месте, иначе отдельными строками. Пути записанных файлов выводятся\n"
    "в stdout, по одному в строке.\n"
    "\n"
    "Ctrl+C (SIGINT) или SIGTERM останавливают чтение после текущего слота: порт\n"
    "закрывается, ни дампа, ни таблиц не остаётся. Второй Ctrl+C завершает программу\n"
    "сразу. Во время набора номера Ctrl+C кладёт трубку. С --due порты закрываются,\n"
    "модемы кладут трубку, и ни один объект не остаётся занятым.\n"
    "\n"
    "--due в конце выводит в stdout таблицу: объект, итог, новых записей, время.\n"
    "Несколько компьютеров могут читать объекты одной истории PostgreSQL сразу: каждый\n"
    "объект занимает один из них.\n"
    "\n"
    "С --quick в stderr выводится, сколько блоков архива взято из дампа (\"Пропущено: N\").\n");

// Each arg() call fills the lowest placeholder number still left, so the calls run from %1 to %13
// while the text lists the codes in its own order. For example, %13 (SomeFailed) is the second
// line but is filled last. Likewise %6 to %9 become 12, 13, 15 and 20, and "%5+n" reads "10+n".
QString exitCodesText()
{
    using namespace CollectExitCode;
    return QStringLiteral(
               "Коды завершения:\n"
               "  %1    всё прочитано и записано\n"
               "  %13    --due: часть объектов не прочитана (причины — в таблице)\n"
               "  %2    ошибка в командной строке\n"
               "  %3    порт не открылся\n"
               "  %4    файл в ПАПКЕ (или в папке --log) не удалось записать\n"
               "  %11    модем не дозвонился (нет модема, занято, нет ответа, связь потеряна)\n"
               "  %5+n ошибка связи с кодом n: %6 запрос ушёл не целиком, %7 нет ответа,\n"
               "       %8 неверная контрольная сумма, %9 неверный код ответа\n"
               "  %12    историю не удалось прочитать или записать (--import, --history-csv,\n"
               "       --due, объекты)\n"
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
        .arg(DialError)
        .arg(HistoryError)
        .arg(SomeFailed);
}

QString optionsText()
{
    QString text = QStringLiteral("Параметры:\n");
    for (const OptionEntry& entry : Options) {
        // The head is "  --name" plus " VALUE" when the option takes a value, for example "  --bus
        // АДРЕС".
        QString head = QStringLiteral("  --") + QLatin1String(entry.name);
        if (entry.valueName)
            head += QLatin1Char(' ') + QString::fromUtf8(entry.valueName);
        // Help lines are wrapped to 80 − 24 = 56 characters, so with the indent each line stays
        // within 80.
        const QStringList lines = wrapped(QString::fromUtf16(entry.help), HelpWidth - HelpColumn);
        // leftJustified pads but does not cut, so a head of 23 characters or more pushes that
        // first help line past column 24. Continuation lines are indented by 24 spaces.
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
    // Base 10 is given explicitly, so "010" reads as 10. Surrounding blanks are trimmed first, and
    // anything else that is not a number fails.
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

QString badPort(const char* name, const QString& text)
{
    return QStringLiteral("--%1: \"%2\" — нужен порт от COM%3 до COM%4.")
        .arg(QLatin1String(name), text)
        .arg(CollectCommandLine::MinPort)
        .arg(CollectCommandLine::MaxPort);
}

bool takePort(const QCommandLineParser& parser, CollectOptions& options, QString& error)
{
    // --port is required for a read; its absence is reported as a missing parameter.
    if (!parser.isSet(option("port"))) {
        error = missing("port");
        return false;
    }
    const QString text = parser.value(option("port"));
    // A path names the device itself: /dev/ttyUSB0, /dev/serial/by-id/...
    if (text.startsWith(QLatin1Char('/'))) {
        options.portDevice = text;
        options.portNumber = CollectCommandLine::MinPort;
        return true;
    }
    // "COM3", "com3" and "3" all give 3. A number outside MinPort..MaxPort, or text in another
    // form, is refused, and the message adds that a path is allowed too.
    const std::optional<int> number = CollectCommandLine::portNumber(text);
    if (!number) {
        error = badPort("port", text) + QStringLiteral(" Или путь к устройству.");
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
    // The bounds come from CollectCommandLine; the help text gives them as 0..127.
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
    // The ISO form is tried first, and the dotted form only when that fails. If neither matches,
    // the date is invalid and takeDate reports it.
    const QDate iso = QDate::fromString(trimmed, QStringLiteral("yyyy-MM-dd"));
    return iso.isValid() ? iso : QDate::fromString(trimmed, QStringLiteral("dd.MM.yyyy"));
}

bool takeDate(const QCommandLineParser& parser, const char* name, QDate& date, QString& error)
{
    // An absent option leaves the date invalid, which counts as success and means "no bound on
    // this side".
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
    // With neither --from nor --to, the interval is left as it was and the whole archive is read.
    if (!from.isValid() && !to.isValid())
        return true;
    constexpr int FirstArchiveYear = 2000;
    constexpr int LastArchiveYear = 2099;
    options.interval.wholeArchive = false;
    // A missing --from starts at the first day of FirstArchiveYear, and a missing --to ends at the
    // last day of LastArchiveYear. For example, only --to reads everything up to and including
    // that day.
    options.interval.startDay = from.isValid() ? from : QDate(FirstArchiveYear, 1, 1);
    options.interval.endDay = to.isValid() ? to : QDate(LastArchiveYear, 12, 31);
    // Equal days are allowed and give a one-day interval.
    if (options.interval.startDay > options.interval.endDay) {
        error = QStringLiteral("Дата --to не должна быть раньше даты --from.");
        return false;
    }
    return true;
}

bool takeOutput(const QCommandLineParser& parser, CollectOptions& options, QString& error)
{
    options.outDir = parser.value(option("out"));
    // An empty value counts as missing too, so "--out=" is refused.
    if (!parser.isSet(option("out")) || options.outDir.isEmpty()) {
        error = missing("out");
        return false;
    }
    options.csv = parser.isSet(option("csv"));
    options.slk = parser.isSet(option("slk"));
    const bool withMark = parser.isSet(option("bom"));
    const bool withoutMark = parser.isSet(option("no-bom"));
    // This check comes before the both-together check, so "--bom --no-bom" without --csv is
    // reported as a CSV option given without --csv.
    if ((withMark || withoutMark) && !options.csv) {
        error = QStringLiteral("--%1 относится к CSV: укажите и --csv.").arg(withMark ? "bom" : "no-bom");
        return false;
    }
    if (withMark && withoutMark) {
        error = QStringLiteral("--bom и --no-bom вместе: выберите одно.");
        return false;
    }
    // On unless turned off, as in the window's export: a spreadsheet on
    // Windows needs the mark to read UTF-8.
    options.csvByteOrderMark = !withoutMark;
    return true;
}

// When the option is absent, value is left untouched, so a default the caller put there survives;
// takeModem, takeSiteAdd and takeDue rely on this. On a refused value, value is empty and error is
// set.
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
    // Without --repeat or --byte-timeout, the matching optional stays as it was, empty unless set
    // earlier.
    return takeBounded(parser, "repeat", MinRepeat, MaxRepeat, options.repeat, error)
        && takeBounded(parser, "byte-timeout", MinTimeout, MaxTimeout, options.byteTimeoutMs, error);
}

// The number goes into the dial command as it stands: only what a modem dials,
// so that nothing else reaches its command line.
// What the phone book takes (blanks inside, as in "8 495 1234567"), as long
// as it is a dial string: so no CR and no second AT command.
bool takePhone(const QCommandLineParser& parser, QString& phone, QString& error)
{
    phone = parser.value(option("phone"));
    // Spaces are removed only for the pattern check; the number is stored with its spaces.
    QString compact = phone;
    compact.remove(QLatin1Char(' '));
    // After spaces are removed, the number must be 1 to 60 characters of digits and the listed
    // dial signs. The only letters allowed are W, P and T, so neither "AT" nor a CR can get
    // through.
    static const QRegularExpression dialable(QStringLiteral("^[0-9*#,+()WwPpTt!@;-]{1,60}$"));
    const QString refusal = PhoneBook::refusal(phone, QString());
    // The number is taken only when PhoneBook::refusal returns empty and the pattern also matches.
    if (refusal.isEmpty() && dialable.match(compact).hasMatch())
        return true;
    // With an empty refusal, trimmed() drops the trailing space that "%2" would otherwise leave.
    error = QStringLiteral("--phone: \"%1\" — номер из цифр, пробелов и знаков набора * # , + - ( ) W P T ! @ ;. %2")
                .arg(phone, refusal)
                .trimmed();
    return false;
}

bool takeModem(const QCommandLineParser& parser, CollectOptions& options, QString& error)
{
    options.modem = parser.isSet(option("modem"));
    const bool tone = parser.isSet(option("tone"));
    const bool pulse = parser.isSet(option("pulse"));
    if (!options.modem) {
        // Without --modem, the first modem-only option found, in this order, is reported.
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
    if (!takePhone(parser, options.phone, error))
        return false;
    if (tone && pulse) {
        error = QStringLiteral("Укажите что-то одно: --tone или --pulse.");
        return false;
    }
    // With neither --tone nor --pulse, pulseDialing keeps the value it already had.
    if (tone || pulse)
        options.pulseDialing = pulse;
    // The default is set first so that an absent --dial-timeout keeps it and *timeout always has a
    // value.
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
    // This reads interval.wholeArchive, which takeInterval sets, so takeQuick must come after it
    // in parse's chain.
    if (options.quick && !options.interval.wholeArchive) {
        error = QStringLiteral("--quick читает весь архив: уберите --from и --to.");
        return false;
    }
    return true;
}

bool takeImport(const QCommandLineParser& parser, CollectOptions& options, QString& error)
{
    // Every positional argument is an import path; the read options are not looked at for
    // --import.
    options.importPaths = parser.positionalArguments();
    if (options.importPaths.isEmpty()) {
        error = QStringLiteral("--import: укажите файлы дампов или папки с ними.");
        return false;
    }
    return true;
}

bool takeHistoryCsv(const QCommandLineParser& parser, CollectOptions& options, QString& error)
{
    options.historyDevice = parser.value(option("history-csv")).trimmed();
    // "№" is one character, so remove(0, 1) turns "№123" into "123".
    if (options.historyDevice.startsWith(QStringLiteral("№")))
        options.historyDevice.remove(0, 1);
    if (options.historyDevice.isEmpty()) {
        error = QStringLiteral("--history-csv: укажите номер прибора.");
        return false;
    }
    // Here --out names a file. Its presence is not checked on its own, because an absent option
    // also gives an empty value.
    options.outDir = parser.value(option("out"));
    if (options.outDir.isEmpty()) {
        error = missing("out");
        return false;
    }
    // Unlike takeOutput, the mark is off unless --bom is given. --no-bom is not read here.
    options.csvByteOrderMark = parser.isSet(option("bom"));
    return takeInterval(parser, options, error);
}

bool takeDialMode(const QCommandLineParser& parser, std::optional<bool>& pulse, QString& error)
{
    const bool tone = parser.isSet(option("tone"));
    const bool pulseSet = parser.isSet(option("pulse"));
    if (tone && pulseSet) {
        error = QStringLiteral("Укажите что-то одно: --tone или --pulse.");
        return false;
    }
    // pulse stays empty when neither option is given.
    if (tone || pulseSet)
        pulse = pulseSet;
    return true;
}

bool takeSiteName(const QString& name, QString& target, QString& error)
{
    // The trimmed name is stored, while the error message quotes the text as given.
    target = name.trimmed();
    if (!CollectCommandLine::isSiteName(target)) {
        error = QStringLiteral("\"%1\" — имя объекта: до 64 знаков без пробелов, \"/\", \"\\\" и \";\", не с точки.")
                    .arg(name);
        return false;
    }
    return true;
}

bool takeSiteReach(const QCommandLineParser& parser, FleetSite& site, QString& error)
{
    const bool port = parser.isSet(option("port"));
    const bool phone = parser.isSet(option("phone"));
    // Equal flags mean either both options or neither was given; both cases are refused.
    if (port == phone) {
        error = QStringLiteral("--site-add: укажите либо --port, либо --phone.");
        return false;
    }
    if (port) {
        const std::optional<int> number = CollectCommandLine::portNumber(parser.value(option("port")));
        if (!number) {
            error = badPort("port", parser.value(option("port")));
            return false;
        }
        site.port = *number;
        // The port is checked before the dial options, so a bad port is reported first.
        if (parser.isSet(option("tone")) || parser.isSet(option("pulse"))) {
            error = QStringLiteral("--tone и --pulse относятся к телефону: укажите --phone.");
            return false;
        }
        return true;
    }
    return takePhone(parser, site.phone, error) && takeDialMode(parser, site.pulseDialing, error);
}

bool takeSiteAdd(const QCommandLineParser& parser, CollectOptions& options, QString& error)
{
    FleetSite& site = options.site;
    if (!takeSiteName(parser.value(option("site-add")), site.name, error) || !takeSiteReach(parser, site, error))
        return false;
    // takeBus writes into a CollectOptions, so a scratch one receives it and only busAddress is
    // copied into the site. An absent --bus is reported as missing.
    CollectOptions bus;
    if (!takeBus(parser, bus, error))
        return false;
    site.busAddress = bus.busAddress;
    // The default is set first, so without --every the site is read every DefaultEveryHours hours.
    std::optional<int> every = FleetSite::DefaultEveryHours;
    if (!takeBounded(parser, "every", FleetSite::MinEveryHours, FleetSite::MaxEveryHours, every, error))
        return false;
    site.everyHours = *every;
    site.quick = parser.isSet(option("quick"));
    return true;
}

bool takePortList(const QCommandLineParser& parser, const char* name, QList<int>& ports, QString& error)
{
    if (!parser.isSet(option(name)))
        return true;
    // Empty parts are skipped and repeats dropped, keeping the first order: "COM3,,3,COM1" gives 3
    // and 1. The first bad part stops the list with its own message.
    for (const QString& part : parser.value(option(name)).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const std::optional<int> number = CollectCommandLine::portNumber(part);
        if (!number) {
            error = badPort(name, part);
            return false;
        }
        if (!ports.contains(*number))
            ports << *number;
    }
    return true;
}

bool takeDue(const QCommandLineParser& parser, CollectOptions& options, QString& error)
{
    // Both lists must be complete before they are compared, and the timeouts are checked alongside
    // them.
    if (!takePortList(parser, "ports", options.ports, error) || !takePortList(parser, "modems", options.modems, error)
        || !takeTimeouts(parser, options, error))
        return false;
    for (const int port : options.ports) {
        if (options.modems.contains(port)) {
            error = QStringLiteral("COM%1 указан и в --ports, и в --modems.").arg(port);
            return false;
        }
    }
    if (options.ports.isEmpty() && options.modems.isEmpty()) {
        error = QStringLiteral("--due: укажите порты (--ports) или модемы (--modems) этого компьютера.");
        return false;
    }
    // --out and --log may be absent here; the values are then empty.
    options.outDir = parser.value(option("out"));
    options.logDir = parser.value(option("log"));
    std::optional<int> lease = CollectCommandLine::DefaultLeaseSeconds;
    if (!takeBounded(parser, "lease", CollectCommandLine::MinLeaseSeconds, CollectCommandLine::MaxLeaseSeconds, lease,
                     error))
        return false;
    options.leaseSeconds = *lease;
    return true;
}

// The fleet's commands; false when the command line names none of them.
bool takeFleet(const QCommandLineParser& parser, CollectCommandLine& result)
{
    using Outcome = CollectCommandLine::Outcome;
    CollectOptions& options = result.options;
    QString& error = result.error;
    // The first fleet option present, in this order, decides the outcome; any others on the line
    // are not looked at.
    if (parser.isSet(option("site-add")))
        result.outcome = takeSiteAdd(parser, options, error) ? Outcome::SiteAdd : Outcome::Error;
    else if (parser.isSet(option("site-remove")))
        result.outcome = takeSiteName(parser.value(option("site-remove")), options.site.name, error)
            ? Outcome::SiteRemove : Outcome::Error;
    else if (parser.isSet(option("site-list")))
        result.outcome = Outcome::SiteList;
    else if (parser.isSet(option("site-import"))) {
        // The file name is taken as given; whether it exists is not checked here.
        options.siteFile = parser.value(option("site-import"));
        result.outcome = Outcome::SiteImport;
    } else if (parser.isSet(option("due")))
        result.outcome = takeDue(parser, options, error) ? Outcome::Due : Outcome::Error;
    else
        return false;
    return true;
}

} // namespace

bool CollectCommandLine::isSiteName(const QString& name)
{
    // 1 to 64 characters; the first must not be '.', and no character may be '/', '\', ';',
    // whitespace or a control character 0x00–0x1f. "north-1" passes; ".x" and "a b" are refused.
    static const QRegularExpression pattern(QStringLiteral("^(?!\\.)[^/\\\\;\\s\\x00-\\x1f]{1,64}$"));
    return pattern.match(name).hasMatch();
}

std::optional<int> CollectCommandLine::portNumber(const QString& text)
{
    // The "COM" prefix is optional and may be in any case, followed by one to three digits.
    // "com12" gives 12; "COM 3" is refused because of the space, and "1000" is refused for its
    // four digits before the range check.
    static const QRegularExpression portPattern(QStringLiteral("^(?:COM)?(\\d{1,3})$"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = portPattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    return boundedNumber(match.captured(1), MinPort, MaxPort);
}

QString CollectCommandLine::helpText()
{
    // The sections come in this order, each separated from the next by an empty line.
    return UsageText + QLatin1Char('\n') + paragraphs(About) + QLatin1Char('\n') + optionsText() + QLatin1Char('\n')
         + paragraphs(Notes) + QLatin1Char('\n') + exitCodesText();
}

QString CollectCommandLine::versionText()
{
    return QStringLiteral("zulan-collect %1\n").arg(QLatin1String(ZulanVersion::Text));
}

CollectCommandLine CollectCommandLine::parse(const QStringList& arguments)
{
    QCommandLineParser parser;
    // With this mode, "-h" is read as a word option and matches the "h" option added below.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const OptionEntry& entry : Options) {
        QCommandLineOption known(option(entry.name));
        if (entry.valueName)
            known.setValueName(QString::fromUtf8(entry.valueName));
        parser.addOption(known);
    }
    // "h" is registered outside the Options table, so it is accepted but not listed in --help.
    parser.addOption(QCommandLineOption(QStringLiteral("h")));

    CollectCommandLine result;
    if (!parser.parse(arguments)) {
        // An unknown option is named by itself; any other parse failure shows the parser's own
        // error text.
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
    // --history is read before any branch, so every later outcome carries it.
    result.options.history = parser.value(option("history"));
    if (parser.isSet(option("import"))) {
        result.outcome = takeImport(parser, result.options, result.error) ? Outcome::Import : Outcome::Error;
        return result;
    }
    if (parser.isSet(option("history-csv"))) {
        // --import uses the positional arguments as its paths, so the rejection of stray arguments
        // comes only after import is ruled out.
        if (!parser.positionalArguments().isEmpty()) {
            result.error = QStringLiteral("Лишний аргумент: %1").arg(parser.positionalArguments().first());
            return result;
        }
        result.outcome = takeHistoryCsv(parser, result.options, result.error) ? Outcome::HistoryCsv : Outcome::Error;
        return result;
    }
    // For the fleet commands and for a read, any positional argument is refused.
    if (!parser.positionalArguments().isEmpty()) {
        result.error = QStringLiteral("Лишний аргумент: %1").arg(parser.positionalArguments().first());
        return result;
    }
    if (takeFleet(parser, result))
        return result;
    // The order matters: takeQuick needs the interval already decided. The first helper to fail
    // stops the chain and leaves its message in result.error.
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
