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

// Terminal controls: setting the window title (OSC 0), writing the
// clipboard (OSC 52), clearing the screen, a carriage return and a backspace
// overwriting the line, a C1 CSI, DEL and SOH; and a tab and a newline.
inline const QString terminalControls = QStringLiteral(
    "Done\x1b]0;pwned\x07.\x1b]52;c;cm0gLXJm\x07\x1b[2J\tkept\r\x08\u009b31m\x7f\x01 end\nline two");
// `terminalControls` as a terminal may be given it: every control character
// dropped but the tab and the newline.
inline const QString terminalControlsShown =
    QStringLiteral("Done]0;pwned.]52;c;cm0gLXJm[2J\tkept31m end\nline two");
// A model name with a title-setting control in it, and as it may be shown.
inline const QString terminalControlsName = QStringLiteral("llama\x1b]0;owned\x07:8b");
inline const QString terminalControlsNameShown = QStringLiteral("llama]0;owned:8b");

// Addresses that are not web pages.
inline const QStringList oddSchemes = {
    QStringLiteral("file:///etc/passwd"),
    QStringLiteral("javascript:alert(1)"),
    QStringLiteral("ftp://example.org/plan"),
    QStringLiteral("varnelo://buy"),
    QStringLiteral("x-scheme-handler:run"),
    QStringLiteral("https:/no-slashes"),
    QStringLiteral("https:///no-host"),
    QStringLiteral("/relative/path"),
};

} // namespace HostileText
