// The video options' display modes: the list the options screen offers,
// built from the render manager's modes, and the switch to a chosen one.
//
// An entry is a mode's position in the render manager's list plus 1, so 0
// is never an entry. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class GameSettings {
 public:
  struct DisplayModeList {
    std::vector<uint32_t> entries;
    // The position in entries of the mode the display runs with, -1 none.
    int32_t iSelected = -1;
  };

  // Fills the list with every mode of more than 16 bits per pixel that is
  // at least 1024 wide or at least 768 high. False, with an empty list,
  // without a render manager, modes or current settings.
  static bool ListDisplayModes(DisplayModeList& rList);

  // Labels an entry "<width>x<height> <refresh>Hz". When bChosen and the
  // mode differs from the display's, the current settings are kept in the
  // UI cache as the previous ones and the game application is asked for the
  // mode with the current full-screen byte and swap interval. False for an
  // entry that names no mode, or without a render manager.
  static bool SelectDisplayMode(uint32_t uEntry, bool bChosen, std::string* pLabel);
};
