/*
 * Turns a layout number into camera placements, a projection and a GUI area, then applies them to
 * the application's cameras and the GUI. Layouts 0 to 6 take their projection from a table, while
 * layout 7 derives it from the GUI screen size and the display's aspect ratio. The calculation
 * touches no camera, so it can run without an application; the set-up function hands its result
 * first to the cameras and then to the GUI areas, whose projections are refreshed last.
 */
#include "game/frontend/FeCamera.h"

#include "game/app/GameApp.h"
#include "game/app/GameState.h"
#include "game/gui/GuiData.h"
#include "game/gui/GuiScreen.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xmath/XMath.h"
#include "qeb/xmath/XVector3.h"
#include "qeb/xs/XCamera.h"

namespace FeCameraDetail {

// Holds no near distance, since every layout uses 1.
struct Row {
  float l, r, b, t, fFar;
  bool bOrtho;
};

// Layouts 0..6; layout 7 is computed from the screen.
constexpr Row kRows[7] = {
    {0.0f, 384.0f, 0.0f, 288.0f, 500.0f, true},         {0.0f, 512.0f, 0.0f, 288.0f, 500.0f, true},
    {0.0f, 512.0f, 0.0f, 384.0f, 500.0f, true},         {-0.4f, 0.4f, -0.3f, 0.3f, 500.0f, false},
    {-0.54f, 0.54f, -0.3f, 0.3f, 500.0f, false},        {-0.256f, 0.256f, -0.192f, 0.192f, 5000.0f, false},
    {-0.3413333f, 0.3413333f, -0.192f, 0.192f, 5000.0f, false},
};

void Set3(float* p, float x, float y, float z) {
  p[0] = x;
  p[1] = y;
  p[2] = z;
}

XVector3f Vec(const float* p) {
  XVector3f v;
  v.Set(p[0], p[1], p[2]);
  return v;
}

void Place(IXCamera* pCamera, const FeCameraLayout& L, bool bProjection) {
  if (pCamera == nullptr) return;
  pCamera->SetLookAt(Vec(L.m_LookAt));
  pCamera->SetPosition(Vec(L.m_Position));
  pCamera->SetUpVector(Vec(L.m_Up));
  // The overlay camera is placed without a projection because FitOverlay gives it its own.
  if (bProjection)
    pCamera->SetFrustum(XCameraFrustum{L.m_Projection[0], L.m_Projection[1], L.m_Projection[2], L.m_Projection[3],
                           L.m_Projection[4], L.m_Projection[5], L.m_bOrthographic});
}

// The overlay camera (the GUI's cursors and loading screen) draws GUI
// units: seen from its place, an orthographic view of exactly the GUI
// area (y up, as the pointer moves), so that an item submitted at a GUI
// point stands where the pointer at that point is shown.
void FitOverlay(IXCamera* pCamera, const FeCameraLayout& L) {
  if (pCamera == nullptr) return;
  // The frustum is relative to the camera, so its position is taken off. With an area from -1024
  // to 1024 and the camera at x 512, left is -1536 and right is 512. The top-left y serves as
  // bottom because y points up.
  const float cx = L.m_Position[0], cy = L.m_Position[1];
  pCamera->SetFrustum(XCameraFrustum{L.m_GuiTopLeft.x - cx, L.m_GuiBottomRight.x - cx, L.m_GuiTopLeft.y - cy,
                                     L.m_GuiBottomRight.y - cy, L.m_Projection[4], L.m_Projection[5], true});
}

}  // namespace FeCameraDetail

bool FeComputeCameraLayout(int32_t iLayout, const Gui::Point& guiScreen, float fDisplayAspect,
                           FeCameraLayout& out) {
  using namespace FeCameraDetail;
  // A refused layout leaves out untouched.
  if (iLayout < 0 || iLayout > 7) return false;
  float s = 0.0f, c = 0.0f;
  XMath::FastSinCos(0.5235834f, &s, &c);  // 30 degrees
  out.m_Projection[4] = 1.0f;
  Set3(out.m_Up, 0.0f, 1.0f, 0.0f);
  // This area stands for layouts 1 to 4; the other cases replace it.
  out.m_GuiTopLeft = Gui::Point(0.0f, 0.0f);
  out.m_GuiBottomRight = Gui::Point(1024.0f, 576.0f);
  // The table has no row 7; that layout sets its projection in the default case.
  if (iLayout < 7) {
    const Row& row = kRows[iLayout];
    out.m_Projection[0] = row.l;
    out.m_Projection[1] = row.r;
    out.m_Projection[2] = row.b;
    out.m_Projection[3] = row.t;
    out.m_Projection[5] = row.fFar;
    out.m_bOrthographic = row.bOrtho;
  }
  switch (iLayout) {
    case 0:
      Set3(out.m_Position, 64.0f, 0.0f, 200.0f);
      Set3(out.m_LookAt, 64.0f, 0.0f, 0.0f);
      // 768 by 576 units, the same 4:3 shape as this layout's 384 by 288 view, set in by 128 on
      // either side of the 1024.
      out.m_GuiTopLeft = Gui::Point(128.0f, 0.0f);
      out.m_GuiBottomRight = Gui::Point(896.0f, 576.0f);
      break;
    case 1:
      Set3(out.m_Position, 0.0f, 0.0f, 200.0f);
      Set3(out.m_LookAt, 0.0f, 0.0f, 0.0f);
      break;
    case 2:
      // The view is 384 high against 288 in layout 1; starting 48 lower spreads the extra 96
      // evenly, from -48 to 336.
      Set3(out.m_Position, 0.0f, -48.0f, 200.0f);
      Set3(out.m_LookAt, 0.0f, -48.0f, 0.0f);
      break;
    case 3:
    case 4:
      // With s near 0.5 the camera stands at about y -18.5 and looks up at y 94. Layouts 3 and 4
      // differ only in the width of their projection.
      Set3(out.m_Position, 256.0f, 144.0f - 325.0f * s, 425.0f);
      Set3(out.m_LookAt, 256.0f, 144.0f - 100.0f * s, 100.0f);
      break;
    case 5:
    case 6:
      // From 750 away, the half height 0.192 at distance 1 covers 144 units, so the plane z = 0
      // shows y from 0 to 288.
      Set3(out.m_Position, 256.0f, 144.0f, 750.0f);
      Set3(out.m_LookAt, 256.0f, 144.0f, 0.0f);
      out.m_GuiTopLeft = iLayout == 5 ? Gui::Point(-384.0f, -288.0f) : Gui::Point(-512.0f, -288.0f);
      out.m_GuiBottomRight = iLayout == 5 ? Gui::Point(384.0f, 288.0f) : Gui::Point(512.0f, 288.0f);
      break;
    default: {
      const float W = guiScreen.x, H = guiScreen.y;
      const float fGuiAspect = H != 0.0f ? W / H : 0.0f;
      // A GUI screen of exactly 4:3 is not handled either: the check is
      // against 4:3 itself, the formulas below against 1.333.
      const float fMinAspect = 4.0f / 3.0f;
      if (!(fGuiAspect > fMinAspect))
        QebAssertFailed("FeCamera", __LINE__,
                        "(fGuiAspect > fMinAspect) && \"this case isn't handled below - someone needs to implement it\"");
      // The factor is 1/750, the inverse of the camera's distance, so the plane z = 0 shows
      // exactly H units of height. For H = 576, t is 0.384.
      const float t = (H / 2.0f) * 0.0013333333f;
      // The width follows the display but is held between 1.333 and the GUI's own aspect. On a
      // 1024 by 576 GUI a display of 2.4 gives r = 0.683, one of 1.6 gives 0.614 and one of 1.25
      // gives about 0.512.
      float r;
      if (fDisplayAspect > fGuiAspect)
        r = fGuiAspect * t;
      else if (fDisplayAspect > 1.333f)
        r = fDisplayAspect * t;
      else
        r = (W / 2.0f) * 0.0013333333f / 1.333f;
      out.m_Projection[0] = -r;
      out.m_Projection[1] = r;
      out.m_Projection[2] = -t;
      out.m_Projection[3] = t;
      out.m_Projection[5] = 12500.0f;
      out.m_bOrthographic = false;
      Set3(out.m_Position, W / 2.0f, H / 2.0f, 750.0f);
      Set3(out.m_LookAt, W / 2.0f, H / 2.0f, 0.0f);
      // A zero height leaves the area empty rather than dividing by zero.
      const float d = t != 0.0f ? (2.0f * r / (2.0f * t)) * H : 0.0f;
      // d is already a full width, so the area spans twice the visible size: 2048 by 1152 for a
      // 1024 by 576 GUI on a 16:9 display.
      out.m_GuiTopLeft = Gui::Point(-d, -H);
      out.m_GuiBottomRight = Gui::Point(d, H);
      break;
    }
  }
  return true;
}

void FeSetupCameras(int32_t iLayout, bool bKeepMainCamera) {
  GameApp* pApp = GameApp::GetInstance();
  FeCameraLayout L;
  // Without an application the aspect is 0, which takes layout 7's narrowest width; the GUI areas
  // below are still set.
  if (!FeComputeCameraLayout(iLayout, Gui::GetScreenSize(), pApp != nullptr ? pApp->GetAspectRatio() : 0.0f, L))
    return;
  if (pApp != nullptr) {
    if (!bKeepMainCamera) FeCameraDetail::Place(pApp->GetCamera(), L, true);
    FeCameraDetail::Place(pApp->GetLayerCamera(GameApp::kCamera_GuiBG), L, true);
    FeCameraDetail::Place(pApp->GetLayerCamera(GameApp::kCamera_Overlay), L, false);
    FeCameraDetail::FitOverlay(pApp->GetLayerCamera(GameApp::kCamera_Overlay), L);
  }
  const Gui::Point size(L.m_GuiBottomRight.x - L.m_GuiTopLeft.x, L.m_GuiBottomRight.y - L.m_GuiTopLeft.y);
  Gui::SetScreenArea(Gui::Point(0.0f, 0.0f), size);
  Gui::SetSafeArea(Gui::Point(0.0f, 0.0f), size);
  Gui::RefreshModeProjections();
}

void FeSetupGameCameras() {
  // Layout 7 is measured on the GUI screen: before it starts (or after it
  // stops) there is nothing to measure.
  if (!Gui::ScreenInited()) return;
  const GameState* pState = GameState::GetInstance();
  // With no game state object the main camera is placed too.
  FeSetupCameras(kFeGameCameraLayout, pState != nullptr && pState->IsCurrentState(kGameState_InMatch));
}

bool FeLoadGuiData(const char* pszPath) { return Gui::DataLib::Load(pszPath); }

Gui::Point FeBlendPoints(const Gui::Point& a, const Gui::Point& b, float t) {
  // t is not clamped: from 10 to 20, a t of 1.5 gives 25.
  return Gui::Point(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
}
