#pragma once
// Key codes as the program's key handlers know them (the Windows virtual-key numbers), and the
// shift-state bits of grid key events.

#include <Qt>

class QKeyEvent;

namespace VirtualKey {

constexpr int Back = 0x08;
constexpr int Tab = 0x09;
constexpr int Return = 0x0D;
constexpr int Shift = 0x10;
constexpr int Control = 0x11;
constexpr int Menu = 0x12;
constexpr int Escape = 0x1B;
constexpr int Space = 0x20;
constexpr int Prior = 0x21;
constexpr int Next = 0x22;
constexpr int End = 0x23;
constexpr int Home = 0x24;
constexpr int Left = 0x25;
constexpr int Up = 0x26;
constexpr int Right = 0x27;
constexpr int Down = 0x28;
constexpr int Insert = 0x2D;
constexpr int Delete = 0x2E;
constexpr int F1 = 0x70;
constexpr int F2 = 0x71;
constexpr int ProcessKey = 0xE5; // the key an input method is composing with

// Shift state of grid key events.
constexpr int ShiftMask = 1;
constexpr int CtrlMask = 2;
constexpr int AltMask = 4;

// The virtual-key number of a Qt key, 0 when it has none.
int FromQtKey(int qtKey);
int FromEvent(const QKeyEvent* event);
// The Qt key of a virtual-key number, 0 when it has none.
int ToQtKey(int virtualKey);
int ShiftState(Qt::KeyboardModifiers modifiers);

} // namespace VirtualKey
