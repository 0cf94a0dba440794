#pragma once

#include <QObject>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Adds streamed text to the end of a Qt Quick TextEdit or TextArea at a cost
// that does not grow with the text already shown.
//
// On every change of its text, Qt Quick's TextEdit (Qt 6.4) rebuilds the
// scene-graph nodes of its whole document, every glyph of it, besides the
// nodes of the lines that changed; a streamed answer grows 60 times a second,
// so each frame cost more than the one before. `append` inserts the piece as
// `insert(length, piece)` does, but keeps the editor from hearing of the
// text's change: the editor still redraws the changed end, takes its new
// size and moves its cursor, but its `text` property, which it rebuilds from
// the document, and its textChanged signal wait for `settle`.
//
// When the editor's text direction could still change with the piece (no
// character of the text decides it yet), or the editor is not a Qt Quick
// TextEdit as this Qt version makes it, the piece is inserted the ordinary
// way and nothing waits.
class StreamAppender : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Appends `piece` to `editor`. Answers whether the editor's `text` now
    // waits for `settle`.
    Q_INVOKABLE bool append(QQuickItem *editor, const QString &piece) const;
    // Brings `text` up to date and signals textChanged, as after any change of
    // the text; this redraws the whole text once.
    Q_INVOKABLE void settle(QQuickItem *editor) const;
};
