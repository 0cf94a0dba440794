#include "PlainTextCheck.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTextDocument>

namespace {

// The formats the Text and TextEdit items share: 0 is plain text for both.
constexpr int plainText = 0;
constexpr int autoText = 2;

bool showsText(const QQuickItem *item)
{
    return item->inherits("QQuickText") || item->inherits("QQuickTextEdit");
}

void collect(const QQuickItem *item, QStringList &found)
{
    if (showsText(item) && item->isVisible()) {
        const QVariant format = item->property("textFormat");
        const QString text = item->property("text").toString();
        // A label Qt lays out by guessing (AutoText) is only a fault once its
        // text looks like markup, as the hostile texts of the tests do.
        const bool laidOutAsMarkup = format.isValid() && format.toInt() != plainText
                                     && (format.toInt() != autoText || Qt::mightBeRichText(text));
        if (laidOutAsMarkup) {
            found.append(QStringLiteral("%1 %2: %3")
                             .arg(QString::fromLatin1(item->metaObject()->className()), item->objectName(),
                                  text.left(60)));
        }
    }
    for (const QQuickItem *child : item->childItems())
        collect(child, found);
}

} // namespace

QStringList PlainTextCheck::richTextItems(QQuickWindow *window)
{
    QStringList found;
    if (window)
        collect(window->contentItem(), found);
    return found;
}
