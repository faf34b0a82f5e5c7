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
#include "game/gui/GuiScreenMode.h"

namespace Gui {

struct Rect {
  float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
};

// A drawing mode: the render pass its items' instances go to and the 3-D
// transform that carries GUI units into that pass.
struct ScreenMode {
  const char* pszPass = nullptr;
  GuiScreenMode transform;
};

// How a drawing mode turns normalised device coordinates (u, v in -1..1)
// into GUI units: x = (u + 1) sx + ox, y = (v + 1) sy + oy.
struct ModeProjection {
  float sx = 0.0f, sy = 0.0f, ox = 0.0f, oy = 0.0f;
};

// What the renderer tells of a mode's render pass: the viewport's edges,
// the pixel scale of the pass's target and whether it draws in the safe
// frame (its pixel scale then shrinks by the display scale).
struct PassView {
  float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
  float pixelScale = 1.0f;
  bool bSafeFrame = false;
};

// The projection of a pass seen at ratio = screen size / GUI size;
// fDisplayScale is the product of the display's two scale factors (a
// safe-frame pass only; 0 is taken as 1).
ModeProjection ComputeModeProjection(const PassView& view, const Point& ratio, float fDisplayScale);

// The view of a mode's pass ("Pass:Layer" or "Pass") in the renderer's
// scene script; without a renderer, a script or such a pass (or with an
// empty viewport) the whole GUI screen, at pixel scale 1.
PassView FindPassView(const char* pszPass);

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
// The projection of stacked mode i (0 is the base mode); the top mode's
// for an index outside the stack.
ModeProjection GetModeProjection(int32_t iMode);
// Computes every stacked mode's projection again from its pass, after the
// display or the GUI's areas changed.
void RefreshModeProjections();
// Normalised device coordinates of the top mode's pass in GUI units.
Point DeviceToGui(float u, float v);

// While locked (0..5 deep) rendering registers no hit areas.
void LockScreen(bool bLock);
bool IsScreenLocked();

// The newest hit area that holds the point, or null.
BaseItemImpl* HitTest(const Point& point);

}  // namespace Gui
