#include "TextSelection.h"

#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace {

// Text items are Qt Quick's TextEdit and TextInput and the controls built on them.
bool isTextItem(const QQuickItem *item)
{
    return item && (item->inherits("QQuickTextEdit") || item->inherits("QQuickTextInput"));
}

bool selectsByMouse(const QQuickItem *item)
{
    return isTextItem(item) && item->isEnabled() && item->property("selectByMouse").toBool();
}

// What a press at a point of the scene reaches first: the topmost text item,
// or null when another item that takes mouse presses (a button, an open
// menu) is above it or nothing is there.
QQuickItem *textItemAt(QQuickItem *item, const QPointF &scenePoint, bool &blocked)
{
    if (!item->isVisible())
        return nullptr;
    QList<QQuickItem *> children = item->childItems();
    std::stable_sort(children.begin(), children.end(),
                     [](const QQuickItem *a, const QQuickItem *b) { return a->z() < b->z(); });
    for (auto it = children.crbegin(); it != children.crend() && !blocked; ++it) {
        if (QQuickItem *found = textItemAt(*it, scenePoint, blocked))
            return found;
    }
    if (blocked || !item->contains(item->mapFromScene(scenePoint)))
        return nullptr;
    if (isTextItem(item))
        return selectsByMouse(item) ? item : (blocked = true, nullptr);
    if (item->acceptedMouseButtons() & Qt::LeftButton)
        blocked = true;
    return nullptr;
}

QQuickItem *textItemAt(QQuickWindow &window, const QPointF &scenePoint)
{
    bool blocked = false;
    return textItemAt(window.contentItem(), scenePoint, blocked);
}

int intProperty(const QQuickItem *item, const char *name)
{
    return item->property(name).toInt();
}

// The text position nearest to a point of the item. TextInput's positionAt
// can only be called from QML, so a TextInput is asked through its invokable
// input-method query, which answers the position under a point.
int positionAt(QQuickItem *item, QPointF local)
{
    int position = 0;
    if (!item->inherits("QQuickTextInput")) {
        QMetaObject::invokeMethod(item, "positionAt", Q_RETURN_ARG(int, position), Q_ARG(qreal, local.x()),
                                  Q_ARG(qreal, local.y()));
        return position;
    }
    // The query takes a null point for none and answers the cursor instead;
    // a hundredth of a pixel lower changes no position.
    if (local.isNull())
        local.setY(0.01);
    QVariant answer;
    QMetaObject::invokeMethod(item, "inputMethodQuery", Q_RETURN_ARG(QVariant, answer),
                              Q_ARG(Qt::InputMethodQuery, Qt::ImCursorPosition), Q_ARG(QVariant, QVariant(local)));
    return answer.toInt();
}

void select(QQuickItem *item, int anchor, int position)
{
    QMetaObject::invokeMethod(item, "select", Q_ARG(int, anchor), Q_ARG(int, position));
}

// The fixed end of the item's selection: the end the cursor is not at.
int anchorOf(const QQuickItem *item)
{
    const int cursor = intProperty(item, "cursorPosition");
    const int start = intProperty(item, "selectionStart");
    const int end = intProperty(item, "selectionEnd");
    if (start == end)
        return cursor;
    return cursor == start ? end : start;
}

bool isMovementKey(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

// The item a mouse drag selects in, and where the drag began.
struct Drag
{
    QPointer<QQuickItem> item;
    int anchor = 0;
};

Drag &currentDrag()
{
    static Drag drag;
    return drag;
}

bool handleMouse(QQuickWindow &window, QMouseEvent &event)
{
    Drag &drag = currentDrag();
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        if (event.button() != Qt::LeftButton)
            return false;
        QQuickItem *item = textItemAt(window, event.scenePosition());
        if (!item)
            return false;
        item->forceActiveFocus(Qt::MouseFocusReason);
        const int position = positionAt(item, item->mapFromScene(event.scenePosition()));
        if (event.type() == QEvent::MouseButtonDblClick) {
            item->setProperty("cursorPosition", position);
            QMetaObject::invokeMethod(item, "selectWord");
            drag = {};
        } else if (event.modifiers() & Qt::ShiftModifier) {
            drag = {item, anchorOf(item)};
            select(item, drag.anchor, position);
        } else {
            item->setProperty("cursorPosition", position);
            drag = {item, position};
        }
        event.accept();
        return true;
    }
    case QEvent::MouseMove:
        if (!drag.item || !(event.buttons() & Qt::LeftButton))
            return false;
        select(drag.item, drag.anchor, positionAt(drag.item, drag.item->mapFromScene(event.scenePosition())));
        event.accept();
        return true;
    case QEvent::MouseButtonRelease:
        if (!drag.item || event.button() != Qt::LeftButton)
            return false;
        drag = {};
        event.accept();
        return true;
    default:
        return false;
    }
}

bool handleKey(QQuickWindow &window, QKeyEvent &event)
{
    if (!(event.modifiers() & Qt::ShiftModifier) || !isMovementKey(event.key()))
        return false;
    QQuickItem *item = window.activeFocusItem();
    if (!isTextItem(item))
        return false;
    // The item moves its cursor as it would without Shift; the selection
    // then reaches from the old anchor to the new cursor.
    const int anchor = anchorOf(item);
    item->setProperty("cursorPosition", intProperty(item, "cursorPosition"));
    QKeyEvent move(QEvent::KeyPress, event.key(), event.modifiers() & ~Qt::ShiftModifier, QString(),
                   event.isAutoRepeat(), ushort(event.count()));
    QCoreApplication::sendEvent(item, &move);
    select(item, anchor, intProperty(item, "cursorPosition"));
    event.accept();
    return true;
}

} // namespace

bool TextSelection::handle(QQuickWindow &window, QEvent &event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        return handleMouse(window, static_cast<QMouseEvent &>(event));
    case QEvent::KeyPress:
        return handleKey(window, static_cast<QKeyEvent &>(event));
    default:
        return false;
    }
}
