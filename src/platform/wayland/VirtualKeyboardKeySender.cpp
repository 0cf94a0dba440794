/*
 * Turns the algorithms' key codes and modifier flags into chords on the virtual keyboard.
 * postChord looks up the code's key symbol in a table, asks the keymap which key gives it,
 * translates the flags into a keymap mask and sends both together. whenDelivered asks over the
 * same connection, so its answer follows the keys sent before it.
 */
#include "VirtualKeyboardKeySender.h"

#include "InputEvent.h"
#include "WaylandConnection.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <utility>

namespace {

// The algorithms' key codes of the letters, digits and the keys they care
// about, with the key symbol each stands for (as the X11 key mapping has them).
constexpr std::pair<quint16, uint32_t> keys[] = {
    {0, XKB_KEY_a},       {1, XKB_KEY_s},       {2, XKB_KEY_d},         {3, XKB_KEY_f},      {4, XKB_KEY_h},
    {5, XKB_KEY_g},       {6, XKB_KEY_z},       {7, XKB_KEY_x},         {8, XKB_KEY_c},      {9, XKB_KEY_v},
    {11, XKB_KEY_b},      {12, XKB_KEY_q},      {13, XKB_KEY_w},        {14, XKB_KEY_e},     {15, XKB_KEY_r},
    {16, XKB_KEY_y},      {17, XKB_KEY_t},      {18, XKB_KEY_1},        {19, XKB_KEY_2},     {20, XKB_KEY_3},
    {21, XKB_KEY_4},      {22, XKB_KEY_6},      {23, XKB_KEY_5},        {25, XKB_KEY_9},     {26, XKB_KEY_7},
    {28, XKB_KEY_8},      {29, XKB_KEY_0},      {31, XKB_KEY_o},        {32, XKB_KEY_u},     {34, XKB_KEY_i},
    {35, XKB_KEY_p},      {36, XKB_KEY_Return}, {37, XKB_KEY_l},        {38, XKB_KEY_j},     {40, XKB_KEY_k},
    {45, XKB_KEY_n},      {46, XKB_KEY_m},      {48, XKB_KEY_Tab},      {49, XKB_KEY_space}, {51, XKB_KEY_BackSpace},
    {53, XKB_KEY_Escape}, {117, XKB_KEY_Delete}, {123, XKB_KEY_Left},   {124, XKB_KEY_Right}, {125, XKB_KEY_Down},
    {126, XKB_KEY_Up},    {115, XKB_KEY_Home},  {119, XKB_KEY_End},
};

} // namespace

VirtualKeyboardKeySender::VirtualKeyboardKeySender(WaylandConnection &connection)
    : m_connection(connection), m_keyboard(connection)
{
}

void VirtualKeyboardKeySender::whenDelivered(QObject *context, std::function<void()> done)
{
    // Requests on one connection are handled in order, so the answer to a sync made now comes
    // after all earlier chords.
    m_connection.whenProcessed(context, std::move(done));
}

std::optional<uint32_t> VirtualKeyboardKeySender::evdevKey(quint16 keyCode) const
{
    for (const auto &[code, keysym] : keys) {
        if (code != keyCode)
            continue;
        // Only the key is kept, not the modifiers of the stroke: postChord sends the caller's
        // modifiers alone. Code 9 stands for 'v' and gives evdev key 47.
        if (const auto stroke = m_keyboard.strokeFor(keysym))
            return stroke->key;
        return std::nullopt;
    }
    return std::nullopt;
}

uint32_t VirtualKeyboardKeySender::modifierMask(quint64 flags) const
{
    // Flags without a counterpart here are ignored. If Shift is bit 0 and Control bit 2 in the
    // keymap, command with shift gives 4 | 1 = 5.
    uint32_t mask = 0;
    if (flags & ModifierFlag::command)
        mask |= m_keyboard.controlMask();
    if (flags & ModifierFlag::shift)
        mask |= m_keyboard.shiftMask();
    if (flags & ModifierFlag::option)
        mask |= m_keyboard.altMask();
    if (flags & ModifierFlag::control)
        mask |= m_keyboard.superMask();
    return mask;
}

void VirtualKeyboardKeySender::postChord(quint16 keyCode, quint64 flags)
{
    // A code missing from the table or the keymap sends nothing at all, and the caller is not
    // told.
    if (const auto key = evdevKey(keyCode))
        m_keyboard.chord(*key, modifierMask(flags));
}
