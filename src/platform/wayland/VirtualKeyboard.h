#pragma once

#include <QList>

#include <cstdint>
#include <optional>

class WaylandConnection;
struct xkb_context;
struct xkb_keymap;
struct zwp_virtual_keyboard_v1;
struct org_kde_kwin_fake_input;

// A keyboard of Varnelo's own in the compositor's seat, through the
// virtual-keyboard protocol. It has one fixed keymap (evdev rules, pc105, US
// layout), compiled and handed to the compositor once for the life of the
// object, whatever layout the user types with: applications are sent a new
// keymap whenever the seat's keyboard changes, and GTK 3 stops recognising
// shortcuts when that happens with every keystroke.
//
// KWin gives the virtual-keyboard protocol only to input methods; there the
// keys go through KDE's fake input instead, which has no keymap of its own
// (the seat's keymap applies, US assumed for the lookups here) and no
// modifier state: modifiers are modifier keys held down around the key.
//
// Keys are evdev key codes (KEY_V is 47). Events reach whichever client has
// the keyboard focus; requests are flushed as they are made.
class VirtualKeyboard
{
public:
    // The connection must outlive the keyboard.
    explicit VirtualKeyboard(WaylandConnection &connection);
    ~VirtualKeyboard();
    VirtualKeyboard(const VirtualKeyboard &) = delete;
    VirtualKeyboard &operator=(const VirtualKeyboard &) = delete;

    // Whether the compositor gave Varnelo a keyboard with this keymap.
    bool isAvailable() const { return m_keyboard != nullptr || m_fakeInput != nullptr; }
    // Whether the keys go through KDE's fake input.
    bool isFakeInput() const { return m_fakeInput != nullptr; }

    // Hands the same keymap to the compositor again. sway gives every
    // keyboard, virtual ones included, the keymap of its configuration when
    // that changes at run time (a layout command, a reload): this takes the
    // keyboard back.
    void restoreKeymap();

    // A key of the keymap and the modifiers that make it give a symbol.
    struct Stroke
    {
        uint32_t key = 0;
        uint32_t modifiers = 0;
    };
    // The key giving the key symbol `keysym` (unshifted if possible, else
    // with the modifiers of its level); nothing when the keymap has none.
    std::optional<Stroke> strokeFor(uint32_t keysym) const;

    // The mask of a modifier of the keymap by its xkb name (XKB_MOD_NAME_CTRL
    // and so on); 0 when the keymap has no such modifier.
    uint32_t modifierMask(const char *name) const;
    uint32_t controlMask() const { return m_control; }
    uint32_t shiftMask() const { return m_shift; }
    uint32_t altMask() const { return m_alt; }
    uint32_t superMask() const { return m_super; }

    // A key going down or up; the compositor works out the modifiers a
    // modifier key changes, as for a real keyboard.
    void press(uint32_t key);
    void release(uint32_t key);
    // Sets the modifiers held down, as a mask of the keymap's modifiers
    // (nothing through fake input).
    void setModifiers(uint32_t depressed);
    // `key` down and up with exactly `modifiers` held (as modifier state, not
    // as modifier keys, so that no binding on a modifier key goes off), then
    // no modifiers. Through fake input the left modifier keys go down before
    // the key and up after it; a modifier-only shortcut does not go off for
    // a modifier pressed together with another key.
    void chord(uint32_t key, uint32_t modifiers);

private:
    void sendKey(uint32_t key, uint32_t state);
    // The evdev keys of the left modifier keys in `modifiers`.
    QList<uint32_t> modifierKeys(uint32_t modifiers) const;

    WaylandConnection &m_connection;
    xkb_context *m_context = nullptr;
    xkb_keymap *m_keymap = nullptr;
    zwp_virtual_keyboard_v1 *m_keyboard = nullptr;
    org_kde_kwin_fake_input *m_fakeInput = nullptr;
    int m_keymapFile = -1;
    uint32_t m_keymapSize = 0;
    uint32_t m_control = 0;
    uint32_t m_shift = 0;
    uint32_t m_alt = 0;
    uint32_t m_super = 0;
};
