#include "ClipboardPasteboard.h"

#include "ClipboardReader.h"
#include "X11Connection.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <xcb/xproto.h>

// Counts the requests for the clipboard's content that reach Qt's X
// connection, where Qt answers them for whatever Varnelo put there. The
// selection protocol's bookkeeping (which targets there are, since when) is
// no read.
class ClipboardPasteboard::RequestCounter : public QAbstractNativeEventFilter
{
public:
    explicit RequestCounter(X11Connection &connection)
        : m_clipboard(xcb_atom_t(connection.atom("CLIPBOARD"))),
          m_bookkeeping{xcb_atom_t(connection.atom("TARGETS")), xcb_atom_t(connection.atom("TIMESTAMP")),
                        xcb_atom_t(connection.atom("SAVE_TARGETS"))}
    {
        QAbstractEventDispatcher::instance()->installNativeEventFilter(this);
    }
    ~RequestCounter() override
    {
        if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
            dispatcher->removeNativeEventFilter(this);
    }

    quint64 count() const { return m_count; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_SELECTION_REQUEST)
            return false;
        const auto *request = static_cast<const xcb_selection_request_event_t *>(message);
        if (request->selection == m_clipboard && !m_bookkeeping.contains(request->target))
            ++m_count;
        return false; // Qt answers it
    }

private:
    xcb_atom_t m_clipboard;
    QList<xcb_atom_t> m_bookkeeping;
    quint64 m_count = 0;
};

ClipboardPasteboard::ClipboardPasteboard(X11Connection *connection, QObject *parent)
    : QObject(parent), m_connection(connection)
{
    // Atoms are the X server's: Varnelo's connection names the same ones Qt's sees.
    if (connection && QGuiApplication::platformName() == QLatin1String("xcb") && QAbstractEventDispatcher::instance())
        m_requests = std::make_unique<RequestCounter>(*connection);
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        connect(clipboard, &QClipboard::dataChanged, this, [this] {
            ++m_changeCount;
            letGoUnlessOwned();
        });
    }
}

ClipboardPasteboard::~ClipboardPasteboard() = default;

std::optional<quint64> ClipboardPasteboard::contentReads() const
{
    return m_requests ? std::optional<quint64>(m_requests->count()) : std::nullopt;
}

void ClipboardPasteboard::letGoUnlessOwned()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (clipboard && !clipboard->ownsClipboard() && !m_written.isEmpty())
        m_written = QList<PasteboardItem>();
}

qsizetype ClipboardPasteboard::keptBytes() const
{
    qsizetype total = 0;
    for (const PasteboardItem &item : m_written) {
        for (const QString &type : item.types())
            total += item.data(type).value_or(QByteArray()).size();
    }
    return total;
}

void ClipboardPasteboard::readSnapshot(std::chrono::milliseconds deadline, QObject *context, SnapshotRead done)
{
    if (!m_connection) {
        Pasteboard::readSnapshot(deadline, context, std::move(done));
        return;
    }
    // Also when Qt believes Varnelo owns the clipboard: another application
    // may have taken it a moment ago without Qt having heard yet. Qt answers
    // for Varnelo's own contents while the event loop runs.
    ClipboardReader::start(*m_connection, deadline, context, std::move(done));
}

bool ClipboardPasteboard::isMetaType(const QString &type)
{
    // Content travels under MIME types (Qt names the classic text targets
    // text/plain). Names without a slash are the selection protocol's own
    // targets: TARGETS, TIMESTAMP, MULTIPLE, SAVE_TARGETS, and actions such as
    // DELETE, which asking for would make the owner delete its selection.
    return !type.contains(QLatin1Char('/')) || type == QLatin1String("application/x-qt-image");
}

QString ClipboardPasteboard::plainTextType() const
{
    return QStringLiteral("text/plain");
}

const QMimeData *ClipboardPasteboard::current() const
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
}

qsizetype ClipboardPasteboard::itemCount() const
{
    return types(0).isEmpty() ? 0 : 1;
}

QStringList ClipboardPasteboard::types(qsizetype index) const
{
    const QMimeData *mime = current();
    if (index != 0 || !mime)
        return {};
    QStringList result;
    for (const QString &format : mime->formats()) {
        if (!isMetaType(format) && !result.contains(format))
            result << format;
    }
    return result;
}

std::optional<QByteArray> ClipboardPasteboard::data(qsizetype index, const QString &type) const
{
    const QMimeData *mime = current();
    if (index != 0 || !mime || isMetaType(type) || !mime->hasFormat(type))
        return std::nullopt;
    // Qt answers a conversion the owner refused (or never answered) with no
    // bytes: that type has no data.
    QByteArray bytes = mime->data(type);
    if (bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

std::optional<QString> ClipboardPasteboard::string() const
{
    const QMimeData *mime = current();
    if (!mime || !mime->hasText())
        return std::nullopt;
    return mime->text();
}

void ClipboardPasteboard::clearContents()
{
    m_written.clear();
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->clear(QClipboard::Clipboard);
}

void ClipboardPasteboard::setString(const QString &text)
{
    PasteboardItem item;
    item.setData(plainTextType(), text.toUtf8());
    publish({item});
}

void ClipboardPasteboard::writeItems(const QList<PasteboardItem> &items)
{
    publish(items);
}

void ClipboardPasteboard::publish(const QList<PasteboardItem> &items)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    // Reading our own contents back from the clipboard races with the
    // clearing before it; what Varnelo wrote is known here already.
    if (!clipboard->ownsClipboard())
        m_written.clear();
    m_written += items;
    auto *mime = new QMimeData;
    for (const PasteboardItem &item : std::as_const(m_written)) {
        for (const QString &type : item.types()) {
            if (!mime->hasFormat(type))
                mime->setData(type, item.data(type).value_or(QByteArray()));
        }
    }
    clipboard->setMimeData(mime, QClipboard::Clipboard);
}
