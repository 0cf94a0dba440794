#include "Console.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include <unistd.h>

namespace {

// Whether the stream is a terminal, asked once per stream.
bool isTerminal(std::FILE *stream)
{
    static const bool outIsTerminal = ::isatty(STDOUT_FILENO) == 1;
    static const bool errIsTerminal = ::isatty(STDERR_FILENO) == 1;
    return stream == stdout ? outIsTerminal : stream == stderr ? errIsTerminal : false;
}

// A control character a terminal would act on rather than show: C0 other
// than line feed and tab, DEL, and C1. Text from a server (an answer, a model
// name, an error message) could otherwise set the window title, clear the
// screen or write to the clipboard through the terminal (OSC 52).
bool isTerminalControl(QChar c)
{
    const char16_t u = c.unicode();
    return (u < 0x20 && u != u'\n' && u != u'\t') || (u >= 0x7F && u <= 0x9F);
}

// The text as a terminal may show it: without those control characters.
QString shownOnTerminal(QStringView text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        if (!isTerminalControl(c))
            shown.append(c);
    }
    return shown;
}

// Writes the text as UTF-8 a slice at a time, so that a long answer is never
// held a second time, whole, in another encoding. A slice never ends between
// the two halves of a surrogate pair, so the bytes are those of the whole
// text converted at once.
// On a terminal the text goes without control characters; into a pipe or a
// file it goes exactly as it is.
void write(QStringView text, std::FILE *stream)
{
    constexpr qsizetype sliceSize = 16 * 1024;
    const bool terminal = isTerminal(stream);
    while (!text.isEmpty()) {
        qsizetype size = std::min(sliceSize, text.size());
        if (size < text.size() && text.at(size - 1).isHighSurrogate() && text.at(size).isLowSurrogate())
            --size;
        const QStringView slice = text.first(size);
        const QByteArray bytes = terminal ? shownOnTerminal(slice).toUtf8() : slice.toUtf8();
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
        text = text.sliced(size);
    }
}

} // namespace

namespace Console {

void out(const QString &text)
{
    write(text, stdout);
    std::fflush(stdout);
}

void outLine(const QString &text)
{
    write(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void errLine(const QString &text)
{
    write(text, stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

QString readAllInput()
{
    std::string data;
    char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0)
        data.append(buffer, n);
    return QString::fromUtf8(data.data(), static_cast<qsizetype>(data.size()));
}

QString readLine()
{
    std::string line;
    int c = 0;
    while ((c = std::fgetc(stdin)) != EOF && c != '\n')
        line.push_back(static_cast<char>(c));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
}

} // namespace Console
