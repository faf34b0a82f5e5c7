#include "game/gui/GuiScreen.h"

#include <cmath>

#include "game/gui/GuiBaseItem.h"
#include "qeb/xbase/QebAssert.h"

namespace Gui {

namespace {

bool g_GuiScreenImplInit = false;
Point g_ScreenSize;
Point g_GuiSize;
Rect g_ScreenRect;
Rect g_SafeRect;
ScreenMode g_Modes[kMaxModes];
int32_t g_ModeCount = 0;
int32_t g_ScreenLocks = 0;

Rect ScreenAreaOf(const Point& Centre, const Point& Size) {
  Rect r;
  r.left = Centre.x - Size.x / 2.0f;
  r.top = Centre.y - Size.y / 2.0f;
  r.right = Centre.x + Size.x / 2.0f;
  r.bottom = Centre.y + Size.y / 2.0f;
  return r;
}

// Whether the point lies in the w x h rectangle centred on the placement's
// origin: the point is taken back into the item's own frame. A degenerate
// placement (zero scale) covers nothing.
bool ScreenAreaHolds(const HitArea& area, const Point& point) {
  const Placement& p = area.placement;
  const float fDet = p.a * p.d - p.b * p.c;
  if (fDet == 0.0f || !std::isfinite(fDet)) return false;
  const float fX = point.x - p.tx;
  const float fY = point.y - p.ty;
  const float fLocalX = (p.d * fX - p.b * fY) / fDet;
  const float fLocalY = (p.a * fY - p.c * fX) / fDet;
  const float fHalfW = area.size.x / 2.0f;
  const float fHalfH = area.size.y / 2.0f;
  return fLocalX >= -fHalfW && fLocalX <= fHalfW && fLocalY >= -fHalfH && fLocalY <= fHalfH;
}

}  // namespace

void GuiScreenInit(const Point& ScreenSize, const Point& GuiSize) {
  QEB_ASSERT(!g_GuiScreenImplInit);
  if (g_GuiScreenImplInit) return;
  g_ScreenSize = ScreenSize;
  g_GuiSize = GuiSize;
  g_ScreenRect = ScreenAreaOf(Point(0.0f, 0.0f), GuiSize);
  g_SafeRect = Rect();
  g_ScreenLocks = 0;
  ClearHitAreas();
  g_Modes[0].pszPass = "PostProcessA:PPL_GUI_1";
  g_Modes[0].transform = Placement();
  g_ModeCount = 1;
  g_GuiScreenImplInit = true;
}

void GuiScreenShutdown() {
  QEB_ASSERT(g_GuiScreenImplInit);
  if (!g_GuiScreenImplInit) return;
  ClearHitAreas();
  g_ModeCount = 0;
  g_ScreenLocks = 0;
  g_GuiScreenImplInit = false;
}

bool ScreenInited() { return g_GuiScreenImplInit; }
Point GetScreenSize() { return g_ScreenSize; }
Point GetGuiSize() { return g_GuiSize; }
Rect GetScreenRect() { return g_ScreenRect; }
Rect GetSafeRect() { return g_SafeRect; }
void SetScreenArea(const Point& Centre, const Point& Size) { g_ScreenRect = ScreenAreaOf(Centre, Size); }
void SetSafeArea(const Point& Centre, const Point& Size) { g_SafeRect = ScreenAreaOf(Centre, Size); }

bool PushMode(const ScreenMode& mode) {
  QEB_ASSERT(g_ModeCount < kMaxModes);
  if (g_ModeCount >= kMaxModes) return false;
  g_Modes[g_ModeCount++] = mode;
  return true;
}

void PopMode() {
  QEB_ASSERT(g_ModeCount > 1);
  if (g_ModeCount > 1) --g_ModeCount;
}

const ScreenMode& GetMode() { return g_Modes[g_ModeCount > 0 ? g_ModeCount - 1 : 0]; }
int32_t GetModeCount() { return g_ModeCount; }

void LockScreen(bool bLock) {
  const int32_t iNew = g_ScreenLocks + (bLock ? 1 : -1);
  QEB_ASSERT((0 <= iNew) && (iNew <= kMaxScreenLocks));
  if (iNew >= 0 && iNew <= kMaxScreenLocks) g_ScreenLocks = iNew;
}

bool IsScreenLocked() { return g_ScreenLocks > 0; }

BaseItemImpl* HitTest(const Point& point) {
  const std::vector<HitArea>& areas = GetHitAreas();
  for (size_t i = areas.size(); i-- > 0;)
    if (ScreenAreaHolds(areas[i], point)) return areas[i].pItem;
  return nullptr;
}

}  // namespace Gui
