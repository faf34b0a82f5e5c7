/*
 * Keeps two pointers shared by the whole GUI, the keyboard reader and an optional clock; time
 * comes from the engine's timer while no clock is set.
 */
#include "game/gui/GuiKeyboardReader.h"

#include "qeb/xbase/QebTimer.h"

namespace Gui {

namespace {
KeyboardReader* g_pKeyboardReader = nullptr;
MillisecondClock g_pfnMillisecondClock = nullptr;
}  // namespace

void SetKeyboardReader(KeyboardReader* pReader) { g_pKeyboardReader = pReader; }

KeyboardReader* GetKeyboardReader() { return g_pKeyboardReader; }

void SetMillisecondClock(MillisecondClock pfnClock) { g_pfnMillisecondClock = pfnClock; }

uint64_t GetMilliseconds() { return g_pfnMillisecondClock ? g_pfnMillisecondClock() : QebGetTimeMs(); }

}  // namespace Gui
