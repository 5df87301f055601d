/*
 * Maps Qt key numbers to script key codes and back. Digits, letters and F1 to F12 are handled as
 * ranges, the remaining named keys through a table, and anything else maps to 0 both ways. It also
 * tells modifier-only keys and screen reader keys apart from real choices.
 */
#include "scripthost/controls/key_codes.h"

#include <QKeyEvent>
#include <Qt>

#include <array>
#include <utility>

namespace qv {

namespace {

// Keys whose codes are not their characters; the first entry of a code wins
// when mapping back.
constexpr std::array<std::pair<int, int>, 22> Named = {{
    {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9},      {Qt::Key_Backtab, 9}, {Qt::Key_Return, 13},   {Qt::Key_Enter, 13},
    {Qt::Key_Shift, 16},    {Qt::Key_Control, 17}, {Qt::Key_Alt, 18},    {Qt::Key_Pause, 19},    {Qt::Key_CapsLock, 20},
    {Qt::Key_Escape, 27},   {Qt::Key_Space, 32},   {Qt::Key_PageUp, 33}, {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},
    {Qt::Key_Home, 36},     {Qt::Key_Left, 37},    {Qt::Key_Up, 38},     {Qt::Key_Right, 39},    {Qt::Key_Down, 40},
    {Qt::Key_Insert, 45},   {Qt::Key_Delete, 46},
}};

// F1 to F12 map to 112 to 123; for example, Key_F5 gives 112 + 4 = 116.
constexpr int FirstFunctionCode = 112;

} // namespace

int ScriptKeyCode(int qtKey)
{
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return qtKey; // Qt numbers these as their ASCII characters, as scripts do
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return FirstFunctionCode + (qtKey - Qt::Key_F1);
    // Key_Tab and Key_Backtab both give 9, and Key_Return and Key_Enter both give 13.
    for (const auto& [qt, code] : Named)
        if (qt == qtKey)
            return code;
    return 0;
}

int QtKeyOfScriptCode(int scriptKey)
{
    if ((scriptKey >= '0' && scriptKey <= '9') || (scriptKey >= 'A' && scriptKey <= 'Z'))
        return scriptKey;
    // The bound stops at 123, so only the twelve function keys map back.
    if (scriptKey >= FirstFunctionCode && scriptKey < FirstFunctionCode + 12)
        return Qt::Key_F1 + (scriptKey - FirstFunctionCode);
    // The first entry wins: 9 gives Key_Tab and 13 gives Key_Return, never Key_Backtab or
    // Key_Enter.
    for (const auto& [qt, code] : Named)
        if (code == scriptKey)
            return qt;
    return 0;
}

// Only the key number is checked, not the modifier flags, so Ctrl+A is not bare.
bool IsBareModifierKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}

// The main Return key never matches, while Insert matches whatever modifiers come with it.
bool IsScreenReaderKey(const QKeyEvent& event)
{
    // Qt names the keypad's Enter apart from Return.
    return event.key() == Qt::Key_Enter || event.key() == Qt::Key_Insert;
}

} // namespace qv
