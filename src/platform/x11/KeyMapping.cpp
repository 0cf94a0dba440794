/*
 * Looks up key symbols and the model's key codes in both directions. Modifiers go through a
 * switch; ordinary keys go through one table scanned from the front, so a pair added there works
 * both ways. The functions keep no state, and an input without an entry gets a marker value or an
 * empty result.
 */
#include "KeyMapping.h"

#include "InputEvent.h"

#include <QList>

#include <X11/keysym.h>


#include <utility>

namespace KeyMapping {
namespace {

// Ordinary keys: the model's key codes of the letters, digits and the keys
// the desktop algorithms care about.
constexpr std::pair<unsigned long, quint16> ordinaryKeys[] = {
    {XK_a, 0},       {XK_s, 1},      {XK_d, 2},         {XK_f, 3},      {XK_h, 4},      {XK_g, 5},
    {XK_z, 6},       {XK_x, 7},      {XK_c, 8},         {XK_v, 9},      {XK_b, 11},     {XK_q, 12},
    {XK_w, 13},      {XK_e, 14},     {XK_r, 15},        {XK_y, 16},     {XK_t, 17},     {XK_1, 18},
    {XK_2, 19},      {XK_3, 20},     {XK_4, 21},        {XK_6, 22},     {XK_5, 23},     {XK_9, 25},
    {XK_7, 26},      {XK_8, 28},     {XK_0, 29},        {XK_o, 31},     {XK_u, 32},     {XK_i, 34},
    {XK_p, 35},      {XK_Return, 36}, {XK_l, 37},       {XK_j, 38},     {XK_k, 40},     {XK_n, 45},
    {XK_m, 46},      {XK_Tab, 48},   {XK_space, 49},    {XK_BackSpace, 51}, {XK_Escape, 53}, {XK_Delete, 117},
    {XK_Left, 123},  {XK_Right, 124}, {XK_Down, 125},   {XK_Up, 126},   {XK_Home, 115}, {XK_End, 119},
};

unsigned long lowered(unsigned long keysym)
{
    // The table lists letters in lower case only, so a capital is folded first: XK_Q, 0x51,
    // becomes 0x51 - 0x41 + 0x61 = 0x71, which is XK_q.
    if (keysym >= XK_A && keysym <= XK_Z)
        return keysym - XK_A + XK_a;
    return keysym;
}

} // namespace

std::optional<Modifier> modifierFor(unsigned long keysym)
{
    // Left and right keys differ in key code but share a flag, so the flag alone cannot tell which
    // side is held.
    switch (keysym) {
    case XK_Control_L: return Modifier{KeyCode::leftCommand, ModifierFlag::command};
    case XK_Control_R: return Modifier{KeyCode::rightCommand, ModifierFlag::command};
    case XK_Shift_L: return Modifier{56, ModifierFlag::shift};
    case XK_Shift_R: return Modifier{60, ModifierFlag::shift};
    case XK_Alt_L: case XK_Meta_L: return Modifier{58, ModifierFlag::option};
    case XK_Alt_R: case XK_Meta_R: case XK_ISO_Level3_Shift: return Modifier{61, ModifierFlag::option};
    case XK_Super_L: case XK_Hyper_L: return Modifier{59, ModifierFlag::control};
    case XK_Super_R: case XK_Hyper_R: return Modifier{62, ModifierFlag::control};
    case XK_Caps_Lock: return Modifier{57, ModifierFlag::capsLock};
    default: return std::nullopt;
    }
}

bool isIgnored(unsigned long keysym)
{
    return keysym == XK_Num_Lock;
}

quint16 keyCodeFor(unsigned long keysym)
{
    const unsigned long key = lowered(keysym);
    for (const auto &[symbol, code] : ordinaryKeys) {
        if (symbol == key)
            return code;
    }
    // Zero cannot mean unknown here, because it is the code of the A key.
    return 0xFFFF;
}

unsigned long keysymFor(quint16 keyCode)
{
    for (const auto &[symbol, code] : ordinaryKeys) {
        // Letters come back in lower case: code 0 gives XK_a. 0xFFFF matches no entry and ends in
        // 0.
        if (code == keyCode)
            return symbol;
    }
    return 0;
}

QList<unsigned long> modifierKeysymsFor(quint64 flags)
{
    // Each flag handled here gives its left-hand key, and the Caps Lock flag adds none. Command
    // and shift together give Control_L, then Shift_L.
    QList<unsigned long> keys;
    if (flags & ModifierFlag::command)
        keys << XK_Control_L;
    if (flags & ModifierFlag::shift)
        keys << XK_Shift_L;
    if (flags & ModifierFlag::option)
        keys << XK_Alt_L;
    if (flags & ModifierFlag::control)
        keys << XK_Super_L;
    return keys;
}

} // namespace KeyMapping
