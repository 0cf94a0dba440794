#pragma once

#include <QStringList>

class QQuickItem;
class QQuickWindow;

// Every text Varnelo's windows show is plain text: a Text, Label, TextEdit or
// TextArea laid out as rich text would render markup from a server or
// another application, and fetch the images it names.
namespace PlainTextCheck {

// The text items in `window` (its content and its popups) that lay their
// text out as markup: rich, styled or Markdown text, or text that looks like
// markup in an item that guesses (AutoText). Each as "ClassName objectName:
// text"; empty when there are none.
QStringList richTextItems(QQuickWindow *window);

} // namespace PlainTextCheck
