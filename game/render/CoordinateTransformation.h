// Conversions between the game's coordinate spaces: world (game units, the
// playing field is the plane z = 0), normalised camera space (a fraction of
// the camera's view window), the in-game GUI's virtual units (origin at the
// screen centre) and screen pixels.
//
// The view-based forms take the camera as a plain record, so the camera
// manager's logic converts against the camera as the last tick placed it;
// the other forms read the application's drawn game camera. Degenerate
// input (a camera looking nowhere, a zero view-window extent, a ray
// parallel to the plane) is reported and leaves the output unchanged, so no
// conversion ever writes NaN.
#pragma once

#include <cstdint>

#include "game/gui/GuiPoint.h"

class IXCamera;

// A camera as the conversions see it: position, target and view window.
struct CameraView {
  float m_Position[3];
  float m_Target[3];
  float m_Left, m_Right, m_Bottom, m_Top;
  bool m_bOrthographic;
};

class CCoordinateTransformation {
 public:
  // Reads the camera's position, target and projection window; false (and
  // the view unchanged) without a camera.
  static bool ReadView(IXCamera* pCamera, CameraView& out);
  // The application's game camera; false without an application or camera
  // (reported as "pGameApp").
  static bool GetGameView(CameraView& out);

  // False (reported, output unchanged) for a degenerate view or ray.
  static bool NormalisedToWorld(const CameraView& view, const float afIn[2], float afOut[2]);
  static bool WorldToNormalised(const CameraView& view, const float afIn[2], float afOut[2]);

  // The same against the application's game camera.
  static bool NormalisedToWorld(const float afIn[2], float afOut[2]);
  static bool WorldToNormalised(const float afIn[2], float afOut[2]);
  static void NormalisedToGui(const float afIn[2], float afOut[2]);
  static bool WorldToGui(const float afIn[2], float afOut[2]);
  // These assert "Coordinate conversion probably wrong - see NormalisedToGui"
  // on every call and still compute.
  static void ScreenToNormalised(const float afIn[2], float afOut[2]);
  static void NormalisedToScreen(const float afIn[2], float afOut[2]);
  static void GuiToNormalised(const float afIn[2], float afOut[2]);
  static bool ScreenToWorld(const float afIn[2], float afOut[2]);
  static bool GuiToWorld(const float afIn[2], float afOut[2]);
  static bool WorldToScreen(const float afIn[2], float afOut[2]);

  // The GUI screen's metrics, by address: the screen size in pixels, the
  // GUI's virtual size, the GUI rectangle (x0, y0, x1, y1, centred on the
  // origin), a second GUI rectangle and the screen-to-GUI scale. While the
  // GUI screen runs these are its own; setting the virtual size recentres
  // the GUI rectangle and the scale follows.
  static float* GetScreenSize();
  static float* GetGuiSize();
  static float* GetGuiRect();
  static float* GetGuiRect2();
  static float* GetScreenToGuiScale();
  static void SetMetrics(float fScreenWidth, float fScreenHeight, float fGuiWidth, float fGuiHeight);
  // Set the GUI rectangle or the second one (the screen's safe area) to
  // centre - size / 2 .. centre + size / 2, on the GUI screen while it runs.
  static void SetGuiArea(const Gui::Point& centre, const Gui::Point& size);
  static void SetGuiArea2(const Gui::Point& centre, const Gui::Point& size);
};
