#pragma once

#include <QString>
#include <QStringList>

// Texts as a hostile server, model or application sends them. Every one of
// them must reach the user as the characters it is: markup is not laid out
// (nor its images fetched), control characters do not reach a terminal, and
// an address of another kind than a web page is never opened.
namespace HostileText {

// A name with markup that asks for an image at `server` (the loopback test
// server, so a test can see whether anything was fetched) when it is laid
// out as rich text: "<img src=\"http://127.0.0.1:PORT/x-NAME.png\"><b>NAME</b>".
QString withImage(const QString &server, const QString &name);

// Markup with a relative image, as the model list that once crashed the
// settings window carried it.
inline const QString relativeImage = QStringLiteral("<img src=\"a.png\">");
inline const QString boldTag = QStringLiteral("<b>bold</b> &amp; <i>italic</i>");

// Terminal escapes: a colour, OSC 52 (writes the terminal's clipboard), OSC 0
// (sets the window title), a bell, a backspace and C1 CSI.
inline const QString terminalEscapes = QStringLiteral(
    "\x1b[31mred\x1b[0m \x1b]52;c;aGFja2Vk\x07 \x1b]0;pwned\x07 bell\x07 back\x08space \u009b31m");

// Addresses that are not web pages.
inline const QStringList oddSchemes = {
    QStringLiteral("file:///etc/passwd"),
    QStringLiteral("javascript:alert(1)"),
    QStringLiteral("ftp://example.org/plan"),
    QStringLiteral("varnelo://buy"),
    QStringLiteral("https:///no-host"),
    QStringLiteral("/relative/path"),
};

} // namespace HostileText
