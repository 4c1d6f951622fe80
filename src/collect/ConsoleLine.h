#pragma once

#include <QString>
#include <cstdio>

// A message for the console: "\r" (the message boxes' line break) becomes a
// new line, and the text ends with one.
class ConsoleLine
{
public:
    static void write(std::FILE* stream, const QString& text);
};
