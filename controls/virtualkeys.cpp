/*
 * Translates key codes between Qt and the Windows virtual-key numbers in both directions. Digits
 * and letters pass unchanged, function keys are shifted by a fixed offset, and the remaining keys
 * are looked up in one table that both directions share.
 */
#include "virtualkeys.h"

#include <QKeyEvent>

namespace VirtualKey {

namespace {

struct KeyPair
{
    int qt;
    int vk;
};

// The order matters to ToQtKey, which takes the first entry with a matching vk: Tab gives Key_Tab,
// not Key_Backtab, and Return gives Key_Return, not Key_Enter.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, Back}, {Qt::Key_Tab, Tab},     {Qt::Key_Backtab, Tab},     {Qt::Key_Return, Return},
    {Qt::Key_Enter, Return},   {Qt::Key_Shift, Shift}, {Qt::Key_Control, Control}, {Qt::Key_Alt, Menu},
    {Qt::Key_Escape, Escape},  {Qt::Key_Space, Space}, {Qt::Key_PageUp, Prior},    {Qt::Key_PageDown, Next},
    {Qt::Key_End, End},        {Qt::Key_Home, Home},   {Qt::Key_Left, Left},       {Qt::Key_Up, Up},
    {Qt::Key_Right, Right},    {Qt::Key_Down, Down},   {Qt::Key_Insert, Insert},   {Qt::Key_Delete, Delete},
};

} // namespace

int FromQtKey(int qtKey)
{
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return qtKey; // same numbers in both
    // F5 is four past F1 and becomes 0x70 + 4 = 0x74.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return F1 + (qtKey - Qt::Key_F1);
    for (const KeyPair& pair : kKeys) {
        if (pair.qt == qtKey)
            return pair.vk;
    }
    return 0;
}

int FromEvent(const QKeyEvent* event)
{
    return FromQtKey(event->key());
}

int ToQtKey(int virtualKey)
{
    if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z'))
        return virtualKey;
    if (virtualKey >= F1 && virtualKey < F1 + 24)
        return Qt::Key_F1 + (virtualKey - F1);
    for (const KeyPair& pair : kKeys) {
        if (pair.vk == virtualKey)
            return pair.qt;
    }
    return 0;
}

int ShiftState(Qt::KeyboardModifiers modifiers)
{
    // The bits add up, so Shift with Ctrl gives 3; other modifiers are ignored.
    int state = 0;
    if (modifiers & Qt::ShiftModifier)
        state |= ShiftMask;
    if (modifiers & Qt::ControlModifier)
        state |= CtrlMask;
    if (modifiers & Qt::AltModifier)
        state |= AltMask;
    return state;
}

} // namespace VirtualKey
