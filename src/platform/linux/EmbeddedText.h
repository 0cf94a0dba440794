#pragma once

#include <QString>

typedef struct _AtspiAccessible AtspiAccessible;

// Text whose embedded objects stand in it as object replacement characters
// (U+FFFC). A web document holds one for every paragraph, heading, link or
// picture in it; each of those has its own text and its own part of the
// selection.
namespace EmbeddedText {

// `chars`, read at offset `start` of `accessible`, with every embedded object
// replaced by what is selected in it, read the same way. Blocks (paragraphs,
// headings, ...) stand on lines of their own; objects without a text or a
// selection of their own are left out. The walk is bounded in depth and in
// the number of objects read.
QString expandSelected(AtspiAccessible *accessible, const QString &chars, int start);

// Whether `text` holds nothing but object replacement characters and blanks.
bool isBlank(const QString &text);

} // namespace EmbeddedText
