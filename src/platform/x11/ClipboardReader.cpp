#include "ClipboardReader.h"

#include "X11Connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

namespace {

// A property's items as bytes: 8-bit items as they are, 16- and 32-bit items
// in the width the format names (Xlib hands 32-bit items over as longs).
QByteArray propertyBytes(const unsigned char *data, int format, unsigned long items)
{
    if (!data || items == 0)
        return {};
    switch (format) {
    case 8:
        return QByteArray(reinterpret_cast<const char *>(data), qsizetype(items));
    case 16:
        return QByteArray(reinterpret_cast<const char *>(data), qsizetype(items * sizeof(short)));
    case 32: {
        QByteArray bytes;
        bytes.reserve(qsizetype(items * 4));
        const auto *longs = reinterpret_cast<const unsigned long *>(data);
        for (unsigned long i = 0; i < items; ++i) {
            const quint32 value = quint32(longs[i]);
            bytes.append(reinterpret_cast<const char *>(&value), 4);
        }
        return bytes;
    }
    default:
        return {};
    }
}

} // namespace

void ClipboardReader::start(X11Connection &connection, std::chrono::milliseconds deadline, QObject *context,
                            Pasteboard::SnapshotRead done)
{
    auto *reader = new ClipboardReader(connection, context, std::move(done));
    reader->begin(deadline);
}

ClipboardReader::ClipboardReader(X11Connection &connection, QObject *context, Pasteboard::SnapshotRead done)
    // A child of the context: the read goes with it.
    : QObject(context), m_connection(connection), m_context(context), m_done(std::move(done))
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] { finish(std::nullopt); });
}

ClipboardReader::~ClipboardReader()
{
    if (m_window) {
        XDestroyWindow(m_connection.display(), m_window);
        XFlush(m_connection.display());
    }
}

void ClipboardReader::begin(std::chrono::milliseconds deadline)
{
    Display *display = m_connection.display();
    m_clipboard = m_connection.atom("CLIPBOARD");
    m_targets = m_connection.atom("TARGETS");
    m_incr = m_connection.atom("INCR");
    m_property = m_connection.atom("VARNELO_CLIPBOARD");
    if (XGetSelectionOwner(display, m_clipboard) == None) {
        finish(QList<PasteboardItem>());
        return;
    }
    // A window of its own to receive the contents in, never shown.
    m_window = XCreateSimpleWindow(display, m_connection.root(), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, m_window, PropertyChangeMask);
    m_connection.addListener(this, [this](XEvent &event) { handle(event); });
    m_deadline.start(deadline);
    request(m_targets);
}

void ClipboardReader::request(unsigned long target)
{
    m_asked = target;
    m_incremental = false;
    m_incoming.clear();
    Display *display = m_connection.display();
    XDeleteProperty(display, m_window, m_property);
    XConvertSelection(display, m_clipboard, target, m_property, m_window, CurrentTime);
    XFlush(display);
}

bool ClipboardReader::takeProperty(unsigned long &type, QByteArray &bytes)
{
    Atom actualType = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    // The length counts 32-bit units: as much as the property holds.
    const int status = XGetWindowProperty(m_connection.display(), m_window, m_property, 0, LONG_MAX / 4, True,
                                          AnyPropertyType, &actualType, &format, &items, &after, &data);
    if (status != Success) {
        if (data)
            XFree(data);
        return false;
    }
    type = actualType;
    bytes = propertyBytes(data, format, items);
    if (data)
        XFree(data);
    return actualType != None;
}

void ClipboardReader::handle(XEvent &event)
{
    if (m_finished)
        return;
    if (event.type == SelectionNotify) {
        const XSelectionEvent &notify = event.xselection;
        if (notify.requestor != m_window || notify.selection != m_clipboard || notify.target != m_asked)
            return;
        unsigned long type = None;
        QByteArray bytes;
        // The owner refused this conversion: the format has no data.
        if (notify.property == None || !takeProperty(type, bytes)) {
            received({});
            return;
        }
        // A large transfer comes in pieces, each announced by a new value
        // of the property; deleting it (done above) asks for the first.
        if (type == m_incr) {
            m_incremental = true;
            return;
        }
        received(bytes);
        return;
    }
    if (event.type == PropertyNotify && m_incremental) {
        const XPropertyEvent &property = event.xproperty;
        if (property.window != m_window || property.atom != m_property || property.state != PropertyNewValue)
            return;
        unsigned long type = None;
        QByteArray piece;
        if (!takeProperty(type, piece))
            return;
        // An empty piece ends the transfer.
        if (piece.isEmpty()) {
            m_incremental = false;
            received(std::exchange(m_incoming, QByteArray()));
            return;
        }
        m_incoming += piece;
    }
}

void ClipboardReader::received(const QByteArray &bytes)
{
    if (m_asked == m_targets) {
        chooseFormats(bytes);
        if (m_formats.isEmpty()) {
            // An owner that offers nothing Varnelo could put back: an empty clipboard.
            finish(QList<PasteboardItem>());
            return;
        }
    } else if (!bytes.isEmpty()) {
        // A format without data is left out, as it is when Qt reads it.
        const Format &format = m_formats.at(m_next - 1);
        m_item.setData(format.type, format.latin1 ? QString::fromLatin1(bytes).toUtf8() : bytes);
    }
    requestNext();
}

void ClipboardReader::chooseFormats(const QByteArray &targets)
{
    QList<Atom> atoms;
    for (qsizetype at = 0; at + 4 <= targets.size(); at += 4) {
        quint32 value = 0;
        std::memcpy(&value, targets.constData() + at, 4);
        if (value != None)
            atoms << Atom(value);
    }
    if (atoms.isEmpty())
        return;
    QList<char *> names(atoms.size(), nullptr);
    if (!XGetAtomNames(m_connection.display(), atoms.data(), int(atoms.size()), names.data()))
        return;
    for (qsizetype i = 0; i < atoms.size(); ++i) {
        const QString name = names.at(i) ? QString::fromLatin1(names.at(i)) : QString();
        if (names.at(i))
            XFree(names.at(i));
        Format format{atoms.at(i), name, false, 0};
        if (name == QLatin1String("UTF8_STRING")) {
            format.type = QStringLiteral("text/plain");
        } else if (name == QLatin1String("text/plain")) {
            format.preference = 1;
        } else if (name == QLatin1String("STRING")) {
            format.type = QStringLiteral("text/plain");
            format.latin1 = true;
            format.preference = 2;
        } else if (!name.contains(QLatin1Char('/')) || name == QLatin1String("application/x-qt-image")) {
            // The selection protocol's own targets (TARGETS, MULTIPLE,
            // TIMESTAMP, DELETE, ...) and Qt's internal image type are no
            // content; asking for DELETE would even delete it.
            continue;
        }
        auto same = std::find_if(m_formats.begin(), m_formats.end(),
                                 [&](const Format &chosen) { return chosen.type == format.type; });
        if (same == m_formats.end())
            m_formats << format;
        else if (format.preference < same->preference)
            *same = format; // the better source, in the first one's place
    }
}

void ClipboardReader::requestNext()
{
    if (m_next >= m_formats.size()) {
        finish(QList<PasteboardItem>{m_item});
        return;
    }
    request(m_formats.at(m_next++).target);
}

void ClipboardReader::finish(std::optional<QList<PasteboardItem>> result)
{
    if (m_finished)
        return;
    m_finished = true;
    m_deadline.stop();
    if (m_context && m_done)
        m_done(std::move(result));
    deleteLater();
}
