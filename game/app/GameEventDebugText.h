// The event system's debug overlay as the program draws it: the sequence
// lines of "?ESDebug" go into the front end's first UI layer
// ("UIPass:PPL_NEWGUI_1") as glyph quads of the front end's "Blitzkrieg NF"
// face at 16 pixels, in screen-centred coordinates. The layer and the face
// are looked up at each use, so that the target can be installed before the
// front end has its fonts and the scene script its layers; without either a
// line is dropped. Main thread (the logic tick, while the main thread waits).
#pragma once

#include "common/eventsystem/ES_DebugTextTarget.h"

class FM_Font;

class GameEventDebugText : public ES_DebugTextTarget {
 public:
  // The one the program installs on the event system at start-up.
  static GameEventDebugText* GetInstance();

  void GetDisplaySize(float& fWidth, float& fHeight) override;
  void ResetFont() override;
  float GetTextWidth(const char* pszText) override;
  void QueueText(float fX, float fY, const float (&afColour)[4], const char* pszText) override;

 private:
  static FM_Font* Font();
};
