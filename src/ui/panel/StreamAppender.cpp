#include "StreamAppender.h"

#include <QMetaMethod>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextDocument>

#include <optional>

namespace {

// How a TextEdit hears of its text's change: its text control (a child object
// of the editor) signals textChanged() to the editor's q_textChanged(), which
// renews `text`, the direction, the size and every node, and signals on.
struct TextChangeLink
{
    QObject *control = nullptr;
    int signal = -1;
    int slot = -1;
    int updateSize = -1;
};

std::optional<TextChangeLink> textChangeLink(QQuickItem *editor)
{
    const QMetaObject *meta = editor->metaObject();
    TextChangeLink link;
    link.slot = meta->indexOfSlot("q_textChanged()");
    link.updateSize = meta->indexOfSlot("updateSize()");
    if (link.slot < 0 || link.updateSize < 0)
        return std::nullopt;
    for (QObject *child : editor->children()) {
        if (qstrcmp(child->metaObject()->className(), "QQuickTextControl") == 0) {
            link.control = child;
            link.signal = child->metaObject()->indexOfSignal("textChanged()");
            break;
        }
    }
    if (!link.control || link.signal < 0)
        return std::nullopt;
    return link;
}

QTextDocument *textDocument(QQuickItem *editor)
{
    auto *document = editor->property("textDocument").value<QQuickTextDocument *>();
    return document ? document->textDocument() : nullptr;
}

// Whether the editor's text direction is decided: a TextEdit takes it from the
// first paragraph with a left-to-right or right-to-left character (reading
// each paragraph up to a null character), so once one is there, text added
// at the end cannot change it. The first such character is usually the
// first of the text.
bool directionDecided(const QTextDocument &document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const int end = block.position() + block.length() - 1;
        for (int position = block.position(); position < end; ++position) {
            const QChar c = document.characterAt(position);
            if (c.isNull())
                break;
            switch (c.direction()) {
            case QChar::DirL:
            case QChar::DirR:
            case QChar::DirAL:
            case QChar::DirAN:
                return true;
            default:
                break;
            }
        }
    }
    return false;
}

void insertAtEnd(QQuickItem *editor, const QString &piece)
{
    QMetaObject::invokeMethod(editor, "insert", Q_ARG(int, editor->property("length").toInt()),
                              Q_ARG(QString, piece));
}

} // namespace

bool StreamAppender::append(QQuickItem *editor, const QString &piece) const
{
    if (!editor || piece.isEmpty())
        return false;
    const std::optional<TextChangeLink> link = textChangeLink(editor);
    QTextDocument *document = textDocument(editor);
    if (!link || !document || !directionDecided(*document)) {
        insertAtEnd(editor, piece);
        return false;
    }
    // The editor hears of the inserted range from the document itself
    // (contentsChange), and redraws that alone; only the text change is held
    // back, and the size it would have renewed is renewed here.
    if (!QMetaObject::disconnect(link->control, link->signal, editor, link->slot)) {
        insertAtEnd(editor, piece);
        return false;
    }
    insertAtEnd(editor, piece);
    QMetaObject::connect(link->control, link->signal, editor, link->slot, Qt::DirectConnection);
    editor->metaObject()->method(link->updateSize).invoke(editor, Qt::DirectConnection);
    return true;
}

void StreamAppender::settle(QQuickItem *editor) const
{
    if (!editor)
        return;
    if (const std::optional<TextChangeLink> link = textChangeLink(editor))
        editor->metaObject()->method(link->slot).invoke(editor, Qt::DirectConnection);
}
