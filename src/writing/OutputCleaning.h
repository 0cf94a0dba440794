#pragma once

#include <QString>

// Removes what a model wraps around its answer and the user must not paste
// in this order: reasoning blocks "<think>...</think>", white
// space at both ends, a code fence around the whole text, one pair of straight
// double quotes around a text that has no other, and white space again.
// Pure; never fails. The text is cleaned in place when the caller hands it
// over (std::move), so a long answer is never held twice.
QString cleanOutput(QString text);
