#pragma once

#include <optional>

#include <QString>

typedef struct _AtspiAccessible AtspiAccessible;
typedef struct _AtspiText AtspiText;

// The Text interface of an accessible object, released when it goes out of
// scope. Offsets count characters (code points), as AT-SPI does.
class AtspiTextInterface
{
public:
    struct Range
    {
        int start = 0;
        int end = 0;
    };

    explicit AtspiTextInterface(AtspiAccessible *accessible);
    ~AtspiTextInterface();
    AtspiTextInterface(const AtspiTextInterface &) = delete;
    AtspiTextInterface &operator=(const AtspiTextInterface &) = delete;

    AtspiText *get() const { return m_text; }
    explicit operator bool() const { return m_text != nullptr; }

    // The first selection when it holds at least one character.
    std::optional<Range> firstSelection() const;
    // The characters in [start, end); end -1 is the end of the text.
    std::optional<QString> between(int start, int end) const;

private:
    AtspiText *m_text;
};
