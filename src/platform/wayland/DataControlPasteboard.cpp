/*
 * Presents the Wayland selection as a one-item clipboard, driven by the listener callbacks of a
 * data-control device. A foreign selection is introduced by onDataOffer, filled by onOfferType and
 * made current by onSelection; reads then fetch its bytes through pipes. Writes and clears meet in
 * takeSelection, which hands the compositor a new source or none and keeps the same contents in
 * m_ownItem. m_owned decides whether a read is answered from that memory or from m_offer.
 * changed() is emitted last, when the members already describe the new state.
 */
#include "DataControlPasteboard.h"

#include "PipeTransfers.h"
#include "WaylandConnection.h"

#include "wlr-data-control-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <QTimer>

#include <unistd.h>

// Allocated on the heap because its address is the listener data of the proxy: onOfferType fills
// `types` through it, so it has to stay put until the proxy is destroyed.
struct DataControlPasteboard::Offer
{
    zwlr_data_control_offer_v1 *proxy = nullptr;
    QStringList types;
};

// Listener data of onSend and onCancelled. It carries its own copy of the item, so requests are
// served without looking at m_ownItem.
struct DataControlPasteboard::Source
{
    zwlr_data_control_source_v1 *proxy = nullptr;
    PasteboardItem item;
    DataControlPasteboard *owner = nullptr;
};

namespace {

// The declared type naming `wanted`, compared without regard to case (a
// charset parameter is spelt either way); empty when none does.
QString declared(const QStringList &types, const QString &wanted)
{
    // Returns the owner's spelling rather than `wanted`, because data() looks the type up exactly:
    // for "text/plain;charset=utf-8" an offer declaring "text/plain;charset=UTF-8" yields the
    // latter.
    for (const QString &type : types) {
        if (type.compare(wanted, Qt::CaseInsensitive) == 0)
            return type;
    }
    return {};
}

} // namespace

DataControlPasteboard::DataControlPasteboard(WaylandConnection &connection, QObject *parent)
    : QObject(parent), m_connection(connection)
{
    // m_device stays null, which is what makes later writes return early and isAvailable() answer
    // false.
    if (!connection.dataControlManager() || !connection.seat())
        return;
    // Static because libwayland keeps the pointer to the listener table instead of copying it.
    static const zwlr_data_control_device_v1_listener deviceListener = {
        onDataOffer, onSelection, onFinished, onPrimarySelection};
    m_device = zwlr_data_control_manager_v1_get_data_device(connection.dataControlManager(), connection.seat());
    zwlr_data_control_device_v1_add_listener(m_device, &deviceListener, this);
    // The compositor announces the current selection at once: it is there
    // when the constructor returns.
    connection.roundtrip(readDeadline);
}

DataControlPasteboard::~DataControlPasteboard()
{
    // The pending callback carries `this` as its data, so it must not outlive the object.
    if (m_quiet)
        wl_callback_destroy(m_quiet);
    destroySource();
    destroyOffer(m_offer);
    destroyOffer(m_incoming);
    if (m_device)
        zwlr_data_control_device_v1_destroy(m_device);
    // The destroy requests above are only queued until the connection is flushed.
    m_connection.flush();
}

QStringList DataControlPasteboard::textTypes()
{
    return {QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("text/plain"), QStringLiteral("UTF8_STRING"),
            QStringLiteral("TEXT"), QStringLiteral("STRING")};
}

QString DataControlPasteboard::plainTextType() const
{
    return QStringLiteral("text/plain");
}

// --- The selection as the compositor announces it

void DataControlPasteboard::onDataOffer(void *data, zwlr_data_control_device_v1 *, zwlr_data_control_offer_v1 *offer)
{
    static const zwlr_data_control_offer_v1_listener offerListener = {onOfferType};
    auto *self = static_cast<DataControlPasteboard *>(data);
    // Only one offer is introduced at a time; one that no selection event claimed is dropped here.
    self->destroyOffer(self->m_incoming);
    self->m_incoming = new Offer{offer, {}};
    zwlr_data_control_offer_v1_add_listener(offer, &offerListener, self->m_incoming);
}

void DataControlPasteboard::onOfferType(void *data, zwlr_data_control_offer_v1 *, const char *type)
{
    auto *offer = static_cast<Offer *>(data);
    const QString name = QString::fromUtf8(type);
    if (!offer->types.contains(name))
        offer->types << name;
}

void DataControlPasteboard::onSelection(void *data, zwlr_data_control_device_v1 *, zwlr_data_control_offer_v1 *offer)
{
    auto *self = static_cast<DataControlPasteboard *>(data);
    Offer *next = nullptr;
    // The swap moves ownership into `next` and leaves m_incoming null, so the clean-up below
    // cannot destroy the offer just accepted.
    if (offer && self->m_incoming && self->m_incoming->proxy == offer)
        std::swap(next, self->m_incoming);
    else if (offer)
        zwlr_data_control_offer_v1_destroy(offer); // never introduced: its types are unknown
    self->destroyOffer(self->m_incoming);
    self->m_incoming = nullptr;
    self->destroyOffer(self->m_offer);
    self->m_offer = next;
    // Announcements before the sync that followed Varnelo's own change
    // answer that change (or one it replaced), which counted already.
    if (self->m_quiet)
        return;
    // Ends Varnelo's ownership before the signal, so that receivers read the new offer. This also
    // cancels a clearing the compositor has not heard of yet, which would otherwise wipe the
    // newcomer's selection.
    self->letGo();
    ++self->m_changeCount;
    emit self->changed();
}

void DataControlPasteboard::onPrimarySelection(void *data, zwlr_data_control_device_v1 *,
                                               zwlr_data_control_offer_v1 *offer)
{
    // Only the clipboard is of interest; the primary selection's offers are
    // given back.
    auto *self = static_cast<DataControlPasteboard *>(data);
    // onDataOffer cannot tell which selection an offer is meant for, so a primary one waits in
    // m_incoming as well until this event names it.
    if (self->m_incoming && self->m_incoming->proxy == offer)
        self->destroyOffer(std::exchange(self->m_incoming, nullptr));
    else if (offer)
        zwlr_data_control_offer_v1_destroy(offer);
}

void DataControlPasteboard::onFinished(void *data, zwlr_data_control_device_v1 *)
{
    auto *self = static_cast<DataControlPasteboard *>(data);
    self->destroyOffer(std::exchange(self->m_offer, nullptr));
    self->destroyOffer(std::exchange(self->m_incoming, nullptr));
    self->destroySource();
    zwlr_data_control_device_v1_destroy(self->m_device);
    self->m_device = nullptr;
    self->letGo();
}

void DataControlPasteboard::destroyOffer(Offer *offer)
{
    if (!offer)
        return;
    zwlr_data_control_offer_v1_destroy(offer->proxy);
    delete offer;
}

// --- Reading

qsizetype DataControlPasteboard::itemCount() const
{
    return types(0).isEmpty() ? 0 : 1;
}

QStringList DataControlPasteboard::types(qsizetype index) const
{
    if (index != 0)
        return {};
    // Tested before m_offer, which can still hold the previous selection after clearContents, or
    // the echo of Varnelo's own.
    if (m_owned)
        return m_ownItem.types();
    return m_offer ? m_offer->types : QStringList();
}

std::optional<QByteArray> DataControlPasteboard::data(qsizetype index, const QString &type) const
{
    if (index != 0)
        return std::nullopt;
    std::optional<QByteArray> bytes;
    if (m_owned)
        bytes = m_ownItem.data(type);
    else if (m_offer && m_offer->types.contains(type))
        bytes = receive(type);
    // A type that gave no bytes has no data.
    if (bytes && bytes->isEmpty())
        return std::nullopt;
    return bytes;
}

std::optional<QString> DataControlPasteboard::string() const
{
    const QStringList offered = types(0);
    // Tries the types in order of preference and moves on when one gives no bytes. An owner that
    // declares all five and answers none can therefore hold the caller for about 5 x 2000 ms = 10
    // s.
    for (const QString &candidate : textTypes()) {
        const QString type = declared(offered, candidate);
        if (type.isEmpty())
            continue;
        const auto bytes = data(0, type);
        if (!bytes)
            continue;
        // STRING is ISO 8859-1 by its X11 definition; the others are UTF-8.
        return candidate == QLatin1String("STRING") ? QString::fromLatin1(*bytes) : QString::fromUtf8(*bytes);
    }
    return std::nullopt;
}

std::optional<QByteArray> DataControlPasteboard::receive(const QString &type) const
{
    int readEnd = -1;
    int writeEnd = -1;
    if (!m_offer || !PipeTransfers::makePipe(readEnd, writeEnd))
        return std::nullopt;
    // libwayland duplicates the descriptor for sending, so the local write end can be closed at
    // once. It has to be: while it stayed open, the read end would never see the end of the data.
    zwlr_data_control_offer_v1_receive(m_offer->proxy, type.toUtf8().constData(), writeEnd);
    ::close(writeEnd);
    // The request must leave before the wait begins, or the owner would not hear of it and the
    // deadline would run out.
    m_connection.flush();
    return PipeTransfers::readAll(readEnd, readDeadline);
}

void DataControlPasteboard::readSnapshot(std::chrono::milliseconds deadline, QObject *context, SnapshotRead done)
{
    // In this case `done` runs before readSnapshot returns; otherwise it runs later, from the
    // event loop.
    if (m_owned || !m_offer || m_offer->types.isEmpty()) {
        done(copyAll());
        return;
    }
    // Every type is asked for at once; the owner writes them as it can.
    QStringList asked;
    QList<int> pipes;
    for (const QString &type : std::as_const(m_offer->types)) {
        int readEnd = -1;
        int writeEnd = -1;
        if (!PipeTransfers::makePipe(readEnd, writeEnd))
            continue;
        zwlr_data_control_offer_v1_receive(m_offer->proxy, type.toUtf8().constData(), writeEnd);
        ::close(writeEnd);
        // Both lists grow together, so index n means the same type in each. With types A, B, C and
        // no pipe for B, asked is {A, C} and contents->at(1) belongs to C.
        asked << type;
        pipes << readEnd;
    }
    m_connection.flush();
    // The reading belongs to `context`: if that is destroyed first, `done` is not called.
    PipeReads::start(pipes, deadline, context ? context : this,
                     [asked, done = std::move(done)](std::optional<QList<QByteArray>> contents) {
        if (!contents) {
            done(std::nullopt);
            return;
        }
        PasteboardItem item;
        for (qsizetype index = 0; index < asked.size(); ++index) {
            if (!contents->at(index).isEmpty())
                item.setData(asked.at(index), contents->at(index));
        }
        done(QList<PasteboardItem>{item});
    });
}

// --- Writing

void DataControlPasteboard::clearContents()
{
    if (!m_device)
        return;
    // Emptied at once as far as Varnelo is concerned; the compositor hears
    // of it only when nothing else was written before the event loop turns,
    // so that clearing and writing give other clients one new selection and
    // never an empty clipboard in between.
    m_owned = true;
    m_ownItem = PasteboardItem();
    // Counts the clearing itself; takeSelection counts again. From 5, clearContents gives 6 and a
    // following setString, or the timer, gives 7, so callers can rely on growth but not on steps
    // of one.
    ++m_changeCount;
    if (!m_clearPending) {
        m_clearPending = true;
        QTimer::singleShot(0, this, [this] {
            // A write or another client's selection resets the flag before the timer fires. After
            // clear, write, clear there are two timers: the first to run takes the selection, the
            // second finds nothing pending.
            if (m_clearPending)
                takeSelection(std::nullopt);
        });
    }
    emit changed();
}

void DataControlPasteboard::setString(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    PasteboardItem item;
    for (const QString &type : textTypes())
        item.setData(type, utf8);
    publish({item});
}

void DataControlPasteboard::writeItems(const QList<PasteboardItem> &items)
{
    publish(items);
}

void DataControlPasteboard::publish(const QList<PasteboardItem> &items)
{
    // Without a clearing in between, a write adds to what Varnelo already holds: setString("a")
    // followed by setString("b") leaves "a", since each type is already present. Over a foreign
    // selection it starts empty.
    PasteboardItem merged = m_owned ? m_ownItem : PasteboardItem();
    for (const PasteboardItem &item : items) {
        for (const QString &type : item.types()) {
            if (!merged.data(type))
                merged.setData(type, item.data(type).value_or(QByteArray()));
        }
    }
    if (merged.isEmpty())
        takeSelection(std::nullopt);
    else
        takeSelection(merged);
}

void DataControlPasteboard::takeSelection(std::optional<PasteboardItem> item)
{
    m_clearPending = false;
    if (!m_device)
        return;
    static const zwlr_data_control_source_v1_listener sourceListener = {onSend, onCancelled};
    Source *replaced = std::exchange(m_source, nullptr);
    zwlr_data_control_source_v1 *proxy = nullptr;
    if (item) {
        proxy = zwlr_data_control_manager_v1_create_data_source(m_connection.dataControlManager());
        // All types have to be offered before set_selection; the protocol forbids adding any
        // afterwards.
        for (const QString &type : item->types())
            zwlr_data_control_source_v1_offer(proxy, type.toUtf8().constData());
        m_source = new Source{proxy, *item, this};
        zwlr_data_control_source_v1_add_listener(proxy, &sourceListener, m_source);
    }
    // A null proxy empties the clipboard. The replaced source is destroyed only after this
    // request, so the selection passes straight from the old source to the new one.
    zwlr_data_control_device_v1_set_selection(m_device, proxy);
    // The replaced source is Varnelo's own: its cancellation needs no answer.
    if (replaced) {
        zwlr_data_control_source_v1_destroy(replaced->proxy);
        delete replaced;
    }
    m_owned = true;
    m_ownItem = item.value_or(PasteboardItem());
    ++m_changeCount;

    // The compositor announces the new selection to every client, this one
    // included; what it announces before answering this sync is that echo.
    static const wl_callback_listener quietListener = {onQuietEnd};
    // Only the latest sync matters: echoes of earlier changes also arrive before its answer.
    if (m_quiet)
        wl_callback_destroy(m_quiet);
    m_quiet = wl_display_sync(m_connection.display());
    wl_callback_add_listener(m_quiet, &quietListener, this);
    m_connection.flush();
    emit changed();
}

void DataControlPasteboard::onQuietEnd(void *data, wl_callback *callback, uint32_t)
{
    auto *self = static_cast<DataControlPasteboard *>(data);
    wl_callback_destroy(callback);
    // The callback fires once and is destroyed here; clearing the member keeps letGo,
    // takeSelection and the destructor from destroying it again.
    if (self->m_quiet == callback)
        self->m_quiet = nullptr;
}

void DataControlPasteboard::onSend(void *data, zwlr_data_control_source_v1 *, const char *type, int32_t fd)
{
    auto *source = static_cast<Source *>(data);
    // The descriptor is Varnelo's to close on every path. For a type the source lacks, closing it
    // gives the reader an immediate end without bytes.
    const auto bytes = source->item.data(QString::fromUtf8(type));
    if (!bytes) {
        ::close(fd);
        return;
    }
    ++source->owner->m_contentReads;
    // The transfer may outlast the source (a large restore read slowly).
    PipeWrite::start(fd, *bytes, source->owner);
}

void DataControlPasteboard::onCancelled(void *data, zwlr_data_control_source_v1 *)
{
    auto *source = static_cast<Source *>(data);
    DataControlPasteboard *self = source->owner;
    if (source != self->m_source)
        return;
    // Another client took the selection; its announcement follows.
    self->destroySource();
    // Also drops a sync still awaited, so the other client's announcement counts as a change even
    // when it comes before that sync's answer.
    self->letGo();
}

void DataControlPasteboard::destroySource()
{
    if (!m_source)
        return;
    // The proxy goes before the struct its listener points to.
    zwlr_data_control_source_v1_destroy(m_source->proxy);
    delete std::exchange(m_source, nullptr);
}

void DataControlPasteboard::letGo()
{
    m_clearPending = false;
    m_owned = false;
    m_ownItem = PasteboardItem();
    destroySource();
    if (m_quiet) {
        wl_callback_destroy(m_quiet);
        m_quiet = nullptr;
    }
}
