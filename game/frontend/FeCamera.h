// The front end's camera set-up: places the game application's cameras for
// one of eight layouts and sets the GUI's screen and safe areas for the
// window's aspect ratio; and loading the front end's GUI data.
#pragma once

#include <cstdint>

#include "game/gui/GuiPoint.h"

// What a layout gives the cameras and the GUI.
struct FeCameraLayout {
  // left, right, bottom, top, near, far
  float m_Projection[6];
  bool m_bOrthographic;
  float m_Position[3];
  float m_LookAt[3];
  float m_Up[3];
  Gui::Point m_GuiTopLeft;
  Gui::Point m_GuiBottomRight;
};

// Layouts 0..7 (the program uses 7); false for any other. Layout 7 reads
// the GUI screen size and the display's aspect ratio: a GUI screen not
// wider than 4:3 is reported and computed all the same.
bool FeComputeCameraLayout(int32_t iLayout, const Gui::Point& guiScreen, float fDisplayAspect,
                           FeCameraLayout& out);

// Computes the layout from the GUI screen and the application's display,
// gives it to the application's cameras (the main one only unless
// bKeepMainCamera), then sets the GUI screen and safe areas, centred, at the
// layout's GUI size, and has the GUI's drawing modes project anew.
void FeSetupCameras(int32_t iLayout, bool bKeepMainCamera);

// The layout the program places its cameras with.
inline constexpr int32_t kFeGameCameraLayout = 7;

// The program's camera set-up, at boot and after a display reset: layout 7
// with the main camera, except while a match runs, whose camera logic owns
// the main camera's projection (the drawn view must stay the one the match
// reasons about). Nothing while the GUI screen is not running.
void FeSetupGameCameras();

// Loads the front end's GUI data file; false when it cannot be read.
bool FeLoadGuiData(const char* pszPath);

// a + (b - a) t on each axis.
Gui::Point FeBlendPoints(const Gui::Point& a, const Gui::Point& b, float t);
