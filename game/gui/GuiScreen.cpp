/*
 * Keeps the GUI's sizes, its stack of drawing modes and their projections in file-level state, and
 * maps device coordinates to GUI units and points to items. GuiScreenInit must run first: it
 * stores the sizes that projections are computed from and fills slot 0 of the stack. A push
 * computes its projection from the pass's viewport, and DeviceToGui then uses the stored top entry
 * without asking the renderer again. HitTest works apart from the modes, on the registered hit
 * areas.
 */
#include "game/gui/GuiScreen.h"

#include <cmath>
#include <cstring>
#include <string>

#include "game/gui/GuiBaseItem.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xrm/ScenePass.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

namespace Gui {

namespace {

bool g_GuiScreenImplInit = false;
Point g_ScreenSize;
Point g_GuiSize;
Rect g_ScreenRect;
Rect g_SafeRect;
ScreenMode g_Modes[kMaxModes];
// Entry i belongs to g_Modes[i]; both hold live data only below g_ModeCount.
ModeProjection g_Projections[kMaxModes];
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
  // Applies the inverse of the 2x2 part after the translation is removed. With a = d = 2, b = c =
  // 0 and tx = 100, a point at x = 130 gives fX = 30, fDet = 4 and fLocalX = 15, which is inside a
  // width of 40 (half 20) but outside 20.
  const float fLocalX = (p.d * fX - p.b * fY) / fDet;
  const float fLocalY = (p.a * fY - p.c * fX) / fDet;
  const float fHalfW = area.size.x / 2.0f;
  const float fHalfH = area.size.y / 2.0f;
  // Edges count as inside, so on a shared edge the area registered later wins in HitTest.
  return fLocalX >= -fHalfW && fLocalX <= fHalfW && fLocalY >= -fHalfH && fLocalY <= fHalfH;
}

// Screen size over GUI size per axis; an empty GUI axis counts as 1:1.
Point ScreenRatio() {
  return Point(g_GuiSize.x != 0.0f ? g_ScreenSize.x / g_GuiSize.x : 1.0f,
               g_GuiSize.y != 0.0f ? g_ScreenSize.y / g_GuiSize.y : 1.0f);
}

// Our display has no overscan settings: its two scale factors are 1.
constexpr float kDisplayScale = 1.0f;

ModeProjection ProjectionOf(const ScreenMode& mode) {
  return ComputeModeProjection(FindPassView(mode.pszPass), ScreenRatio(), kDisplayScale);
}

}  // namespace

ModeProjection ComputeModeProjection(const PassView& view, const Point& ratio, float fDisplayScale) {
  float k = view.pixelScale;
  if (view.bSafeFrame && fDisplayScale != 0.0f) k /= fDisplayScale;
  const float rx = ratio.x != 0.0f ? ratio.x : 1.0f;
  const float ry = ratio.y != 0.0f ? ratio.y : 1.0f;
  ModeProjection p;
  // For a 1920x1080 view with ratio 1.5 and k = 1: ox = 0, sx = 640, oy = -720, sy = 360. So u
  // from -1 to 1 gives x from 0 to 1280, and v from -1 to 1 gives y from -720 to 0.
  p.ox = view.left * k / rx;
  p.oy = -view.bottom * k / ry;
  p.sx = (view.right - view.left) * k / (2.0f * rx);
  p.sy = (view.bottom - view.top) * k / (2.0f * ry);
  return p;
}

PassView FindPassView(const char* pszPass) {
  PassView view;
  view.right = g_ScreenSize.x;
  view.bottom = g_ScreenSize.y;
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  SceneScript* pScript = pRenderManager != nullptr ? pRenderManager->GetSceneScript() : nullptr;
  if (pScript == nullptr || pszPass == nullptr) return view;
  // Only the part before the colon names the pass: "PostProcessA:PPL_GUI_1" looks up
  // "PostProcessA".
  const char* pszColon = std::strchr(pszPass, ':');
  const std::string strPass = pszColon != nullptr ? std::string(pszPass, pszColon) : std::string(pszPass);
  const ScenePass* pPass = pScript->FindPass(strPass.c_str());
  if (pPass == nullptr) return view;
  float aViewport[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // x, y, width, height
  pPass->GetViewport(aViewport);
  // The negated test also rejects a NaN size, which a plain <= 0 would let through.
  if (!(aViewport[2] > 0.0f) || !(aViewport[3] > 0.0f)) return view;
  view.left = aViewport[0];
  view.top = aViewport[1];
  view.right = aViewport[0] + aViewport[2];
  view.bottom = aViewport[1] + aViewport[3];
  return view;
}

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
  // The base mode scales GUI units to the screen's and puts the GUI's
  // centre at the screen's, which the GUI camera looks at.
  g_Modes[0].transform = GuiScreenMode::Scale(GuiSize.x != 0.0f ? ScreenSize.x / GuiSize.x : 1.0f,
                                               GuiSize.y != 0.0f ? ScreenSize.y / GuiSize.y : 1.0f, 1.0f);
  g_Modes[0].transform.Translate(ScreenSize.x / 2.0f, ScreenSize.y / 2.0f, 0.0f);
  g_ModeCount = 1;
  g_GuiScreenImplInit = true;
  // Must follow the size and mode assignments above, because ProjectionOf reads both.
  g_Projections[0] = ProjectionOf(g_Modes[0]);
}

void GuiScreenShutdown() {
  QEB_ASSERT(g_GuiScreenImplInit);
  if (!g_GuiScreenImplInit) return;
  ClearHitAreas();
  // With no modes left, GetModeProjection returns all zeros, so DeviceToGui gives (0, 0) for
  // finite input until the next init.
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
  // Copies the pszPass pointer, not its text. RefreshModeProjections reads the string again, so it
  // must stay valid while the mode is on the stack.
  g_Modes[g_ModeCount] = mode;
  g_Projections[g_ModeCount] = ProjectionOf(mode);
  ++g_ModeCount;
  return true;
}

void PopMode() {
  QEB_ASSERT(g_ModeCount > 1);
  if (g_ModeCount > 1) --g_ModeCount;
}

const ScreenMode& GetMode() { return g_Modes[g_ModeCount > 0 ? g_ModeCount - 1 : 0]; }
int32_t GetModeCount() { return g_ModeCount; }

ModeProjection GetModeProjection(int32_t iMode) {
  if (g_ModeCount <= 0) return ModeProjection();
  if (iMode < 0 || iMode >= g_ModeCount) iMode = g_ModeCount - 1;
  return g_Projections[iMode];
}

void RefreshModeProjections() {
  // A stored projection does not follow later viewport changes by itself; this call reads each
  // pass again.
  for (int32_t i = 0; i < g_ModeCount; ++i) g_Projections[i] = ProjectionOf(g_Modes[i]);
}

Point DeviceToGui(float u, float v) {
  const ModeProjection p = GetModeProjection(-1);
  return Point((u + 1.0f) * p.sx + p.ox, (v + 1.0f) * p.sy + p.oy);
}

void LockScreen(bool bLock) {
  const int32_t iNew = g_ScreenLocks + (bLock ? 1 : -1);
  QEB_ASSERT((0 <= iNew) && (iNew <= kMaxScreenLocks));
  // A call that would leave the range changes nothing: a lock at depth 5 stays at 5, an unlock at
  // 0 stays at 0.
  if (iNew >= 0 && iNew <= kMaxScreenLocks) g_ScreenLocks = iNew;
}

bool IsScreenLocked() { return g_ScreenLocks > 0; }

BaseItemImpl* HitTest(const Point& point) {
  const std::vector<HitArea>& areas = GetHitAreas();
  // Counts down with an unsigned index: the test comes before the decrement, so three areas are
  // tried as 2, 1, 0 and an empty list is skipped.
  for (size_t i = areas.size(); i-- > 0;)
    if (ScreenAreaHolds(areas[i], point)) return areas[i].pItem;
  return nullptr;
}

}  // namespace Gui
