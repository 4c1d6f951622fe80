/*
 * Writes a message to a stream as UTF-8, with each \r made a newline and one final newline
 * ensured.
 */
#include "ConsoleLine.h"

void ConsoleLine::write(std::FILE* stream, const QString& text)
{
    QString lines = text;
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!lines.endsWith(QLatin1Char('\n')))
        lines += QLatin1Char('\n');
    std::fputs(lines.toUtf8().constData(), stream);
    std::fflush(stream);
}
