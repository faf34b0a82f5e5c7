/*
 * Converts points between the world plane z = 0, fractions of a camera's view window, and GUI
 * units. The world conversions first reduce the camera to a CameraView, then follow the ray
 * through a point of its window to the plane, or solve that ray for the window point. The GUI and
 * screen conversions scale by the extent of one GUI rectangle, kept with the other metrics in
 * file-level arrays. Those arrays are refreshed from the GUI screen before they are read, so
 * values set here last only while that screen is not running. Conversions that can fail touch
 * their output only after the last check.
 */
#include "game/render/CoordinateTransformation.h"

#include <cmath>

#include "game/app/GameApp.h"
#include "game/gui/GuiScreen.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xs/XCamera.h"

namespace CoordinateTransformationLocal {

// The GUI screen's metrics (1280 x 720 until the GUI screen sets them).
float g_afScreenSize[2] = {1280.0f, 720.0f};
float g_afGuiSize[2] = {1280.0f, 720.0f};
float g_afGuiRect[4] = {-640.0f, -360.0f, 640.0f, 360.0f};
float g_afGuiRect2[4] = {-640.0f, -360.0f, 640.0f, 360.0f};
float g_afScale[2] = {1.0f, 1.0f};

// While the GUI screen runs, its metrics are the ones converted with and
// handed out; before it starts (and after it stops) the last ones stay.
void Sync() {
  // Returning here keeps whatever the arrays hold: the defaults, the GUI screen's last values, or
  // those set through SetMetrics and the SetGuiArea methods.
  if (!Gui::ScreenInited()) return;
  const Gui::Point screen = Gui::GetScreenSize(), gui = Gui::GetGuiSize();
  const Gui::Rect rect = Gui::GetScreenRect(), safe = Gui::GetSafeRect();
  g_afScreenSize[0] = screen.x;
  g_afScreenSize[1] = screen.y;
  g_afGuiSize[0] = gui.x;
  g_afGuiSize[1] = gui.y;
  const float afRect[4] = {rect.left, rect.top, rect.right, rect.bottom};
  const float afSafe[4] = {safe.left, safe.top, safe.right, safe.bottom};
  for (int i = 0; i < 4; ++i) {
    g_afGuiRect[i] = afRect[i];
    g_afGuiRect2[i] = afSafe[i];
  }
  // Screen pixels per GUI unit: a screen 1920 wide over a GUI 1280 wide gives 1.5. A GUI size of
  // zero gives 1 instead of a division by zero.
  g_afScale[0] = gui.x != 0.0f ? screen.x / gui.x : 1.0f;
  g_afScale[1] = gui.y != 0.0f ? screen.y / gui.y : 1.0f;
}

// The rectangle centre - size / 2 .. centre + size / 2.
void SetArea(float afRect[4], const Gui::Point& centre, const Gui::Point& size) {
  afRect[0] = centre.x - size.x * 0.5f;
  afRect[1] = centre.y - size.y * 0.5f;
  afRect[2] = centre.x + size.x * 0.5f;
  afRect[3] = centre.y + size.y * 0.5f;
}

void Warn() {
  QebAssertFailed("CoordinateTransformation", __LINE__,
                  "Coordinate conversion probably wrong - see NormalisedToGui");
}
// The width comes from the GUI rectangle, not from g_afGuiSize, so an area set through SetGuiArea
// changes the scale of the conversions.
float GuiW() {
  Sync();
  return g_afGuiRect[2] - g_afGuiRect[0];
}
float GuiH() {
  Sync();
  return g_afGuiRect[3] - g_afGuiRect[1];
}

// The normalised forward direction; false for a camera looking nowhere.
bool Forward(const CameraView& v, float afF[3]) {
  const float x = v.m_Target[0] - v.m_Position[0], y = v.m_Target[1] - v.m_Position[1],
              z = v.m_Target[2] - v.m_Position[2];
  const float fLen2 = x * x + y * y + z * z;
  // The first test catches position and target being equal; isfinite catches NaN and a squared
  // length that overflowed to infinity. Past this line the division below is well defined.
  if (!(fLen2 != 0.0f) || !std::isfinite(fLen2)) {
    QebAssertFailed("CoordinateTransformation", __LINE__, "x * x + y * y + z * z != 0.0f");
    return false;
  }
  const float fInv = 1.0f / std::sqrt(fLen2);
  afF[0] = x * fInv;
  afF[1] = y * fInv;
  afF[2] = z * fInv;
  return true;
}

bool Finite2(const float a[2]) { return std::isfinite(a[0]) && std::isfinite(a[1]); }

}  // namespace CoordinateTransformationLocal

bool CCoordinateTransformation::ReadView(IXCamera* pCamera, CameraView& out) {
  auto* p = static_cast<XCamera*>(pCamera);
  // A null pointer stays null through the cast, so testing afterwards is enough, and out has not
  // been written yet.
  if (p == nullptr) return false;
  const XCameraFrustum& proj = p->GetFrustum();
  out.m_Position[0] = p->GetPosition().x;
  out.m_Position[1] = p->GetPosition().y;
  out.m_Position[2] = p->GetPosition().z;
  out.m_Target[0] = p->GetLookAt().x;
  out.m_Target[1] = p->GetLookAt().y;
  out.m_Target[2] = p->GetLookAt().z;
  out.m_Left = proj.fLeft;
  out.m_Right = proj.fRight;
  out.m_Bottom = proj.fBottom;
  out.m_Top = proj.fTop;
  out.m_bOrthographic = proj.bOrthographic;
  return true;
}

bool CCoordinateTransformation::GetGameView(CameraView& out) {
  GameApp* pApp = GameApp::GetInstance();
  if (pApp == nullptr) {
    QebAssertFailed("CoordinateTransformation", __LINE__, "pGameApp");
    return false;
  }
  // A null camera also ends in false, but without a report; only the missing application is
  // reported.
  return ReadView(pApp->GetCamera(), out);
}

bool CCoordinateTransformation::NormalisedToWorld(const CameraView& v, const float afIn[2], float afOut[2]) {
  using namespace CoordinateTransformationLocal;
  const float fW = v.m_Right - v.m_Left, fH = v.m_Top - v.m_Bottom;
  float afResult[2];
  if (v.m_bOrthographic) {
    // The rays are parallel to z here, so the window offset is added directly. With the camera at
    // x = 10, a window from -2 to 2 and an input of 0.75, x is 10 - 2 + 3 = 11.
    afResult[0] = v.m_Position[0] + v.m_Left + fW * afIn[0];
    afResult[1] = v.m_Position[1] + v.m_Bottom + fH * afIn[1];
  } else {
    float F[3];
    if (!Forward(v, F)) return false;
    // u and w are offsets on a window one unit ahead of the camera, so the window's extents act as
    // slopes of the ray.
    const float u = v.m_Left + fW * afIn[0];
    const float w = v.m_Bottom + fH * afIn[1];
    // The ray is F + u * right + w * up, with right as the world x axis and up as (0, -F[2],
    // F[1]), which is perpendicular to F. Looking straight down with F = (0, 0, -1) this gives (u,
    // w, -1).
    const float D[3] = {u + F[0], F[1] - w * F[2], F[2] + w * F[1]};
    // A ray with no z part never meets the plane z = 0. NaN passes this test and is stopped by the
    // Finite2 check below.
    if (!(D[2] != 0.0f)) {
      QebAssertFailed("CoordinateTransformation", __LINE__, "ray parallel to the plane");
      return false;
    }
    // s is the ray length at which z becomes 0. From a height of 10 with D[2] = -1, s is 10, so u
    // = 0.5 lands 5 units to the right of the camera.
    const float s = -v.m_Position[2] / D[2];
    afResult[0] = v.m_Position[0] + s * D[0];
    afResult[1] = v.m_Position[1] + s * D[1];
  }
  if (!Finite2(afResult)) {
    QebAssertFailed("CoordinateTransformation", __LINE__, "finite world point");
    return false;
  }
  afOut[0] = afResult[0];
  afOut[1] = afResult[1];
  return true;
}

bool CCoordinateTransformation::WorldToNormalised(const CameraView& v, const float afIn[2], float afOut[2]) {
  using namespace CoordinateTransformationLocal;
  float F[3];
  if (!Forward(v, F)) return false;
  const float l = v.m_Left, r = v.m_Right, b = v.m_Bottom, t = v.m_Top;
  const float* P = v.m_Position;
  // h is the camera's y distance from the point; P[2] is its height above the plane, as the point
  // itself has z = 0.
  const float h = P[1] - afIn[1];
  // The bracket is the point's depth along the forward direction, taken in y and z. It is zero
  // when the point is level with the camera, where no window position exists.
  const float fDenY = (h * F[1] + P[2] * F[2]) * (t - b);
  const float fDenX = (r - l) * P[2];
  if (!(fDenY != 0.0f) || !(fDenX != 0.0f)) {
    QebAssertFailed("CoordinateTransformation", __LINE__, "view window or camera height of zero");
    return false;
  }
  float afResult[2];
  // This solves the ray's y and z equations for the vertical fraction. With P = (0, 0, 10), F =
  // (0, 0, -1), a window from -1 to 1 both ways and the point (5, 0), it is -10 / -20 = 0.5.
  afResult[1] = ((F[1] - b * F[2]) * P[2] - (b * F[1] + F[2]) * h) / fDenY;
  // The vertical fraction must be known first, because the inner bracket rebuilds the ray's z part
  // from it. In the same example x is (-5 * -1 + 10) / 20 = 0.75.
  afResult[0] = ((P[0] - afIn[0]) * ((t - b) * afResult[1] * F[1] + b * F[1] + F[2]) - l * P[2]) / fDenX;
  if (!Finite2(afResult)) {
    QebAssertFailed("CoordinateTransformation", __LINE__, "finite normalised point");
    return false;
  }
  afOut[0] = afResult[0];
  afOut[1] = afResult[1];
  return true;
}

bool CCoordinateTransformation::NormalisedToWorld(const float afIn[2], float afOut[2]) {
  CameraView view;
  // The view starts uninitialised; the && keeps it from being used when GetGameView fails.
  return GetGameView(view) && NormalisedToWorld(view, afIn, afOut);
}

bool CCoordinateTransformation::WorldToNormalised(const float afIn[2], float afOut[2]) {
  CameraView view;
  return GetGameView(view) && WorldToNormalised(view, afIn, afOut);
}

void CCoordinateTransformation::NormalisedToGui(const float afIn[2], float afOut[2]) {
  using namespace CoordinateTransformationLocal;
  // The half factor makes an input of 1 reach the edge of a centred rectangle: 1280 wide, 0 gives
  // 0 and 1 gives 640.
  afOut[0] = GuiW() * afIn[0] * 0.5f;
  afOut[1] = GuiH() * afIn[1] * 0.5f;
}

bool CCoordinateTransformation::WorldToGui(const float afIn[2], float afOut[2]) {
  float n[2];
  if (!WorldToNormalised(afIn, n)) return false;
  NormalisedToGui(n, afOut);
  return true;
}

void CCoordinateTransformation::ScreenToNormalised(const float afIn[2], float afOut[2]) {
  using namespace CoordinateTransformationLocal;
  Warn();
  // Divides by the whole extent, without a half factor: with a rectangle 1280 wide, 640 gives 0.5.
  afOut[0] = afIn[0] / GuiW();
  afOut[1] = afIn[1] / GuiH();
}

void CCoordinateTransformation::NormalisedToScreen(const float afIn[2], float afOut[2]) {
  using namespace CoordinateTransformationLocal;
  Warn();
  afOut[0] = GuiW() * afIn[0];
  afOut[1] = GuiH() * afIn[1];
}

void CCoordinateTransformation::GuiToNormalised(const float afIn[2], float afOut[2]) {
  using namespace CoordinateTransformationLocal;
  Warn();
  afOut[0] = afIn[0] / GuiW();
  afOut[1] = afIn[1] / GuiH();
}

bool CCoordinateTransformation::ScreenToWorld(const float afIn[2], float afOut[2]) {
  using namespace CoordinateTransformationLocal;
  Warn();
  const float n[2] = {afIn[0] / GuiW(), afIn[1] / GuiH()};
  // If the rectangle has no extent, the fraction is not finite, and NormalisedToWorld rejects it
  // before writing afOut.
  return NormalisedToWorld(n, afOut);
}

bool CCoordinateTransformation::GuiToWorld(const float afIn[2], float afOut[2]) {
  using namespace CoordinateTransformationLocal;
  Warn();
  const float n[2] = {afIn[0] / GuiW(), afIn[1] / GuiH()};
  return NormalisedToWorld(n, afOut);
}

bool CCoordinateTransformation::WorldToScreen(const float afIn[2], float afOut[2]) {
  using namespace CoordinateTransformationLocal;
  Warn();
  float n[2];
  if (!WorldToNormalised(afIn, n)) return false;
  afOut[0] = GuiW() * n[0];
  afOut[1] = GuiH() * n[1];
  return true;
}

// This getter and the four after it return the address of the shared array, not a copy. The
// contents change under a held pointer at a later Sync or setter call, and anything written
// through it is replaced by the next Sync while the GUI screen runs.
float* CCoordinateTransformation::GetScreenSize() {
  CoordinateTransformationLocal::Sync();
  return CoordinateTransformationLocal::g_afScreenSize;
}
float* CCoordinateTransformation::GetGuiSize() {
  CoordinateTransformationLocal::Sync();
  return CoordinateTransformationLocal::g_afGuiSize;
}
float* CCoordinateTransformation::GetGuiRect() {
  CoordinateTransformationLocal::Sync();
  return CoordinateTransformationLocal::g_afGuiRect;
}
float* CCoordinateTransformation::GetGuiRect2() {
  CoordinateTransformationLocal::Sync();
  return CoordinateTransformationLocal::g_afGuiRect2;
}
float* CCoordinateTransformation::GetScreenToGuiScale() {
  CoordinateTransformationLocal::Sync();
  return CoordinateTransformationLocal::g_afScale;
}

void CCoordinateTransformation::SetGuiArea(const Gui::Point& centre, const Gui::Point& size) {
  using namespace CoordinateTransformationLocal;
  if (Gui::ScreenInited()) Gui::SetScreenArea(centre, size);
  // The local copy is set in both cases, so the area also holds without a GUI screen. While one
  // runs, the next Sync replaces it with the rectangle that screen reports. The GUI size and the
  // scale are not touched.
  SetArea(g_afGuiRect, centre, size);
}

void CCoordinateTransformation::SetGuiArea2(const Gui::Point& centre, const Gui::Point& size) {
  using namespace CoordinateTransformationLocal;
  if (Gui::ScreenInited()) Gui::SetSafeArea(centre, size);
  SetArea(g_afGuiRect2, centre, size);
}

// Sets the local arrays only and passes nothing to the GUI screen, so while that screen runs the
// next Sync overwrites these values.
void CCoordinateTransformation::SetMetrics(float fScreenWidth, float fScreenHeight, float fGuiWidth,
                                           float fGuiHeight) {
  using namespace CoordinateTransformationLocal;
  g_afScreenSize[0] = fScreenWidth;
  g_afScreenSize[1] = fScreenHeight;
  g_afGuiSize[0] = fGuiWidth;
  g_afGuiSize[1] = fGuiHeight;
  const float afRect[4] = {-fGuiWidth * 0.5f, -fGuiHeight * 0.5f, fGuiWidth * 0.5f, fGuiHeight * 0.5f};
  // Both rectangles start out equal, so an area set earlier is lost; call SetGuiArea or
  // SetGuiArea2 after this, not before. A GUI of 1280 x 720 gives -640, -360, 640, 360.
  for (int i = 0; i < 4; ++i) g_afGuiRect[i] = g_afGuiRect2[i] = afRect[i];
  g_afScale[0] = fGuiWidth != 0.0f ? fScreenWidth / fGuiWidth : 1.0f;
  g_afScale[1] = fGuiHeight != 0.0f ? fScreenHeight / fGuiHeight : 1.0f;
}
