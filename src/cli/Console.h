#pragma once

#include <QString>

// The terminal the command line talks to: standard output, standard error and
// standard input, all UTF-8.
namespace Console {

void out(const QString &text);
void outLine(const QString &text);
void errLine(const QString &text);
// Everything on standard input until its end.
QString readAllInput();
// One line of standard input without its line ending; empty at the end.
QString readLine();

} // namespace Console
