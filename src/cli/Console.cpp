#include "Console.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Writes the text as UTF-8 a slice at a time, so that a long answer is never
// held a second time, whole, in another encoding. A slice never ends between
// the two halves of a surrogate pair, so the bytes are those of the whole
// text converted at once.
void write(QStringView text, std::FILE *stream)
{
    constexpr qsizetype sliceSize = 16 * 1024;
    while (!text.isEmpty()) {
        qsizetype size = std::min(sliceSize, text.size());
        if (size < text.size() && text.at(size - 1).isHighSurrogate() && text.at(size).isLowSurrogate())
            --size;
        const QByteArray bytes = text.first(size).toUtf8();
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
