#pragma once

#include <QString>

// Text from servers and settings made fit to show the user.
namespace DisplayText {

// How many characters of a server's own error text are shown.
constexpr int errorTextLength = 200;

// The first `count` user-perceived characters of `text` (a character made of
// several code points is never cut).
QString firstCharacters(const QString &text, int count = errorTextLength);

// `address` with its user-info part ("alice:password@") replaced by "****@",
// so an address with a password or a token can be shown. Works on addresses
// that do not parse too: only the text between "//" and the host is masked.
QString withoutUserInfo(const QString &address);

// Every address in `text` ("scheme://user:password@host...") with its
// user-info masked as withoutUserInfo does.
QString withoutUserInfoIn(const QString &text);

} // namespace DisplayText
