/*
 * Types synthetic keys into the focused client through one of two compositor protocols. The
 * constructor compiles a US keymap, takes the modifier masks from it and then picks the route: the
 * virtual keyboard when its manager exists, fake input otherwise. Callers turn a key symbol into a
 * key with strokeFor and send it with chord, or with press and release, all of which reach
 * sendKey. The keymap serves the lookups on both routes, but is sent to the compositor only on the
 * first. When setup stops early the object stays usable, and its sending methods do nothing.
 */
#include "VirtualKeyboard.h"

#include "WaylandConnection.h"

#include "fake-input-client-protocol.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"

#include <QDebug>

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// xkb numbers keys 8 above the kernel's evdev codes.
constexpr uint32_t evdevOffset = 8;

uint32_t milliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Widened to 64 bits before multiplying, then cut to the protocol's 32, so the value wraps
    // after about 49.7 days. For 12 s and 345678901 ns it gives 12345.
    return uint32_t(uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1000000);
}

// A sealed in-memory file holding `text` with its terminating NUL, as the
// compositor maps it; -1 when none can be made.
int keymapFile(const char *text, uint32_t &size)
{
    // The size counts the terminating NUL, and the same number is announced to the compositor with
    // the descriptor.
    size = uint32_t(std::strlen(text) + 1);
    const int fd = memfd_create("varnelo-keymap", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return -1;
    for (uint32_t written = 0; written < size;) {
        // A write may take only a part, so it continues from `written`; an error or a write of
        // nothing gives up and closes the file.
        const ssize_t n = ::write(fd, text + written, size - written);
        if (n <= 0) {
            ::close(fd);
            return -1;
        }
        written += uint32_t(n);
    }
    // Sealed only after the text is in, since the write seal would refuse it. From here nobody
    // holding the descriptor can change or shrink the file, not even this process.
    fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
    return fd;
}

} // namespace

VirtualKeyboard::VirtualKeyboard(WaylandConnection &connection) : m_connection(connection)
{
    // The flag keeps the XKB_DEFAULT_* environment variables from changing which keymap is built.
    m_context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    if (!m_context)
        return;
    const xkb_rule_names names = {"evdev", "pc105", "us", "", ""};
    m_keymap = xkb_keymap_new_from_names(m_context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!m_keymap) {
        qWarning().noquote() << QStringLiteral("The US keymap could not be compiled: synthetic keystrokes are off.");
        return;
    }
    // The masks are set before a route is chosen, because fake input needs them too, to turn a
    // mask back into modifier keys.
    m_control = modifierMask(XKB_MOD_NAME_CTRL);
    m_shift = modifierMask(XKB_MOD_NAME_SHIFT);
    m_alt = modifierMask(XKB_MOD_NAME_ALT);
    m_super = modifierMask(XKB_MOD_NAME_LOGO);

    // Fake input is used only without a virtual keyboard manager: when both exist, the virtual
    // keyboard wins.
    if (!connection.virtualKeyboardManager() && connection.fakeInput()) {
        m_fakeInput = connection.fakeInput();
        // The compositor wants the client to introduce itself before it takes keys, so this goes
        // ahead of any key request.
        org_kde_kwin_fake_input_authenticate(m_fakeInput, "Varnelo",
                                             "Pastes rewritten text into the application you write in");
        m_connection.flush();
        return;
    }
    if (!connection.virtualKeyboardManager() || !connection.seat())
        return;
    char *text = xkb_keymap_get_as_string(m_keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    if (!text)
        return;
    m_keymapFile = keymapFile(text, m_keymapSize);
    // The string comes from malloc inside libxkbcommon and is the caller's to free; the file now
    // has its own copy.
    std::free(text);
    if (m_keymapFile < 0)
        return;
    m_keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(connection.virtualKeyboardManager(),
                                                                        connection.seat());
    // The first keymap goes out the same way as later ones. The protocol demands a keymap before
    // any key or modifier request.
    restoreKeymap();
}

void VirtualKeyboard::restoreKeymap()
{
    if (!m_keyboard)
        return;
    // The request carries a copy of the descriptor; the file stays for later.
    zwp_virtual_keyboard_v1_keymap(m_keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, m_keymapFile, m_keymapSize);
    m_connection.flush();
}

VirtualKeyboard::~VirtualKeyboard()
{
    // The keyboard goes while the connection still lives, hence the rule that the connection
    // outlives it. The fake input object belongs to the connection and is not destroyed here.
    if (m_keyboard) {
        zwp_virtual_keyboard_v1_destroy(m_keyboard);
        m_connection.flush();
    }
    if (m_keymapFile >= 0)
        ::close(m_keymapFile);
    xkb_keymap_unref(m_keymap);
    xkb_context_unref(m_context);
}

uint32_t VirtualKeyboard::modifierMask(const char *name) const
{
    if (!m_keymap)
        return 0;
    const xkb_mod_index_t index = xkb_keymap_mod_get_index(m_keymap, name);
    // The index is a bit position: a modifier at index 2 has mask 4. A missing modifier gives 0,
    // which adds nothing when masks are combined.
    return index == XKB_MOD_INVALID ? 0 : uint32_t(1) << index;
}

std::optional<VirtualKeyboard::Stroke> VirtualKeyboard::strokeFor(uint32_t keysym) const
{
    if (!m_keymap)
        return std::nullopt;
    const xkb_keycode_t first = xkb_keymap_min_keycode(m_keymap);
    const xkb_keycode_t last = xkb_keymap_max_keycode(m_keymap);
    // The first level wins over the others across all keys: '1' is the
    // digit key, not a shifted keypad key.
    for (xkb_level_index_t level = 0; level < 2; ++level) {
        for (xkb_keycode_t code = first; code <= last; ++code) {
            // Codes below the offset would wrap round in the subtraction further down. Keys with
            // fewer levels are passed over.
            if (code < evdevOffset || level >= xkb_keymap_num_levels_for_key(m_keymap, code, 0))
                continue;
            const xkb_keysym_t *symbols = nullptr;
            const int count = xkb_keymap_key_get_syms_by_level(m_keymap, code, 0, level, &symbols);
            // A key that gives several symbols at once is no match, even if the wanted one is
            // among them.
            if (count != 1 || symbols[0] != keysym)
                continue;
            xkb_mod_mask_t masks[4] = {};
            const size_t found = xkb_keymap_key_get_mods_for_level(m_keymap, code, 0, level, masks, 4);
            // A higher level that no modifier combination reaches cannot be typed, so the search
            // goes on.
            if (level > 0 && found == 0)
                continue;
            // If several combinations reach the level, the first is taken. The key for 'v' has
            // keycode 55 and becomes 47.
            return Stroke{code - evdevOffset, found ? uint32_t(masks[0]) : 0};
        }
    }
    return std::nullopt;
}

QList<uint32_t> VirtualKeyboard::modifierKeys(uint32_t modifiers) const
{
    QList<uint32_t> keys;
    // The order here is the order in which fake input presses the keys.
    const std::pair<uint32_t, uint32_t> table[] = {
        {m_control, KEY_LEFTCTRL}, {m_shift, KEY_LEFTSHIFT}, {m_alt, KEY_LEFTALT}, {m_super, KEY_LEFTMETA}};
    for (const auto &[mask, key] : table) {
        if (mask && (modifiers & mask))
            keys << key;
    }
    return keys;
}

void VirtualKeyboard::sendKey(uint32_t key, uint32_t state)
{
    if (m_fakeInput) {
        org_kde_kwin_fake_input_keyboard_key(m_fakeInput, key, state);
        return;
    }
    if (!m_keyboard)
        return;
    // Nothing is flushed here, so chord can send its whole sequence in one go; each public caller
    // flushes at its end.
    zwp_virtual_keyboard_v1_key(m_keyboard, milliseconds(), key, state);
}

void VirtualKeyboard::press(uint32_t key)
{
    sendKey(key, WL_KEYBOARD_KEY_STATE_PRESSED);
    m_connection.flush();
}

void VirtualKeyboard::release(uint32_t key)
{
    sendKey(key, WL_KEYBOARD_KEY_STATE_RELEASED);
    m_connection.flush();
}

void VirtualKeyboard::setModifiers(uint32_t depressed)
{
    if (!m_keyboard)
        return;
    // The zeros are the latched and locked modifiers and the layout group, so a call also clears
    // those for this keyboard.
    zwp_virtual_keyboard_v1_modifiers(m_keyboard, depressed, 0, 0, 0);
    m_connection.flush();
}

void VirtualKeyboard::chord(uint32_t key, uint32_t modifiers)
{
    if (m_fakeInput) {
        const QList<uint32_t> held = modifierKeys(modifiers);
        for (const uint32_t modifier : held)
            sendKey(modifier, WL_KEYBOARD_KEY_STATE_PRESSED);
        sendKey(key, WL_KEYBOARD_KEY_STATE_PRESSED);
        sendKey(key, WL_KEYBOARD_KEY_STATE_RELEASED);
        // Released in reverse, like nested brackets: Control+Shift+V is Control, Shift and V down,
        // then V, Shift and Control up.
        for (auto it = held.crbegin(); it != held.crend(); ++it)
            sendKey(*it, WL_KEYBOARD_KEY_STATE_RELEASED);
        m_connection.flush();
        return;
    }
    if (!m_keyboard)
        return;
    // The modifier state goes with each key event: the compositor hands the
    // focused client the state of whichever keyboard sent the last event.
    zwp_virtual_keyboard_v1_modifiers(m_keyboard, modifiers, 0, 0, 0);
    sendKey(key, WL_KEYBOARD_KEY_STATE_PRESSED);
    zwp_virtual_keyboard_v1_modifiers(m_keyboard, modifiers, 0, 0, 0);
    sendKey(key, WL_KEYBOARD_KEY_STATE_RELEASED);
    // Without this last state the client would go on seeing the modifiers as held after the chord.
    zwp_virtual_keyboard_v1_modifiers(m_keyboard, 0, 0, 0, 0);
    m_connection.flush();
}
