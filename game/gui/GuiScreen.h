// The GUI screen: screen and GUI sizes, the screen and safe rectangles that
// clamp the pointer, the stack of drawing modes and the pointer hit test
// over the hit areas that items register while they render.
//
// Hit areas are logical state here: the core rebuilds them from the item
// tree at the start of every pump, so hover never depends on whether a
// frame was drawn.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "game/gui/GuiPlacement.h"

namespace Gui {

struct Rect {
  float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
};

struct ScreenMode {
  const char* pszPass = nullptr;
  Placement transform;
};

constexpr int32_t kMaxModes = 8;
constexpr int32_t kMaxScreenLocks = 5;

void GuiScreenInit(const Point& ScreenSize, const Point& GuiSize);
void GuiScreenShutdown();
bool ScreenInited();

Point GetScreenSize();
Point GetGuiSize();
Rect GetScreenRect();
Rect GetSafeRect();
void SetScreenArea(const Point& Centre, const Point& Size);
void SetSafeArea(const Point& Centre, const Point& Size);

// A push beyond kMaxModes is refused (false); the base mode is never popped.
bool PushMode(const ScreenMode& mode);
void PopMode();
const ScreenMode& GetMode();
int32_t GetModeCount();

// While locked (0..5 deep) rendering registers no hit areas.
void LockScreen(bool bLock);
bool IsScreenLocked();

// The newest hit area that holds the point, or null.
BaseItemImpl* HitTest(const Point& point);

}  // namespace Gui
