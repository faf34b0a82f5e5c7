// The game's door to the GUI text library: localised texts by key name.
// A key's text is looked up by the key's Gui::Hash; a key with no text
// shows as itself.
#pragma once

#include <cstdint>

#include "qeb/xbase/XString.h"

class GuiTextLib {
 public:
  // The localised text of the key, or the key itself when there is none.
  static XString GetText(const char* pszKey);
  static bool HasText(const char* pszKey);
  // Starts the text library empty; reports when called twice.
  static void Init();
  static bool IsInited();
  // Loads the language file of a language; false (library empty) when it
  // cannot be read or is refused.
  static bool SetLanguage(int32_t iLanguage, const char* pszPath);
  // The options' language switch: as SetLanguage, but a file that cannot
  // be read or is refused is reported and the current language stays.
  static bool ChangeLanguage(int32_t iLanguage, const char* pszPath);
  // Adds a text file of the current language.
  static bool AddTextFile(int32_t iLanguage, const char* pszPath);
};
