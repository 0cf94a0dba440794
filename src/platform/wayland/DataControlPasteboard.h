#pragma once

#include "Pasteboard.h"

#include <QObject>

#include <chrono>
#include <cstdint>
#include <memory>

class WaylandConnection;
struct wl_callback;
struct zwlr_data_control_device_v1;
struct zwlr_data_control_offer_v1;
struct zwlr_data_control_source_v1;

// The Wayland clipboard through the wlroots data-control protocol, which lets
// Varnelo read and set the selection without having the keyboard focus.
// Wayland's clipboard holds one item: the MIME types the current offer
// declares, in its order. Items Varnelo writes after clearing are merged into
// that one item, the first writer of a type winning, and offered by a source
// of Varnelo's own that serves every type's bytes from memory; they are let go
// as soon as another application takes the selection (the compositor cancels
// the source). While Varnelo's source holds the selection, everything is
// answered from memory.
//
// Clearing and writing right after give other clients one new selection:
// the compositor hears of a clearing only when the event loop turns without
// a write after it.
//
// The change count grows with every new selection: at once when Varnelo sets
// or clears it, and with the compositor's announcement when anyone else does.
// The compositor's echo of Varnelo's own change does not count again.
//
// Another application's data comes through a pipe. data() and string() wait
// for it (at most readDeadline per type) with the event loop standing still;
// readSnapshot() reads every type at once without holding the loop up.
class DataControlPasteboard : public QObject, public Pasteboard
{
    Q_OBJECT
public:
    // The connection must outlive the pasteboard. Without a seat or the
    // data-control manager the pasteboard is empty and ignores writes.
    explicit DataControlPasteboard(WaylandConnection &connection, QObject *parent = nullptr);
    ~DataControlPasteboard() override;

    // How long data() and string() wait for another application's bytes.
    static constexpr std::chrono::milliseconds readDeadline{2000};
    // The MIME types plain text written by setString is offered as, in order.
    static QStringList textTypes();

    bool isAvailable() const { return m_device != nullptr; }

    QString plainTextType() const override;
    qint64 changeCount() const override { return m_changeCount; }
    // Each time the compositor asks Varnelo for a type of what it put on the
    // clipboard, on another client's behalf.
    std::optional<quint64> contentReads() const override
    {
        return isAvailable() ? std::optional<quint64>(m_contentReads) : std::nullopt;
    }
    qsizetype itemCount() const override;
    QStringList types(qsizetype index) const override;
    std::optional<QByteArray> data(qsizetype index, const QString &type) const override;
    std::optional<QString> string() const override;

    void readSnapshot(std::chrono::milliseconds deadline, QObject *context, SnapshotRead done) override;

    void clearContents() override;
    void setString(const QString &text) override;
    void writeItems(const QList<PasteboardItem> &items) override;

signals:
    // A new selection was announced (or Varnelo set one); changeCount() has grown.
    void changed();

private:
    struct Offer;
    struct Source;

    static void onDataOffer(void *data, zwlr_data_control_device_v1 *device, zwlr_data_control_offer_v1 *offer);
    static void onSelection(void *data, zwlr_data_control_device_v1 *device, zwlr_data_control_offer_v1 *offer);
    static void onFinished(void *data, zwlr_data_control_device_v1 *device);
    static void onPrimarySelection(void *data, zwlr_data_control_device_v1 *device, zwlr_data_control_offer_v1 *offer);
    static void onOfferType(void *data, zwlr_data_control_offer_v1 *offer, const char *type);
    static void onSend(void *data, zwlr_data_control_source_v1 *source, const char *type, int32_t fd);
    static void onCancelled(void *data, zwlr_data_control_source_v1 *source);
    static void onQuietEnd(void *data, wl_callback *callback, uint32_t);

    // Puts `item` (or nothing) on the clipboard as Varnelo's own.
    void takeSelection(std::optional<PasteboardItem> item);
    void publish(const QList<PasteboardItem> &items);
    // Another application owns the selection now.
    void letGo();
    void destroyOffer(Offer *offer);
    void destroySource();
    // Reads one type of the current offer, waiting up to readDeadline.
    std::optional<QByteArray> receive(const QString &type) const;

    WaylandConnection &m_connection;
    zwlr_data_control_device_v1 *m_device = nullptr;
    // The offer of the current selection (null when empty or while Varnelo's
    // own is not announced yet), and one still being introduced.
    Offer *m_offer = nullptr;
    Offer *m_incoming = nullptr;
    // Varnelo's source on the clipboard and what it offers.
    Source *m_source = nullptr;
    // Whether the selection is Varnelo's (its source, or emptied by Varnelo).
    bool m_owned = false;
    // Emptied by Varnelo, not yet told to the compositor (see clearContents).
    bool m_clearPending = false;
    PasteboardItem m_ownItem;
    // Announcements before this sync comes back answer Varnelo's own change.
    wl_callback *m_quiet = nullptr;
    qint64 m_changeCount = 0;
    quint64 m_contentReads = 0;
};
