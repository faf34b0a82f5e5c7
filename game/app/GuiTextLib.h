// Localised texts by key.
#pragma once

#include "qeb/xbase/XString.h"

class GuiTextLib {
 public:
  // The localised text of the key, or the key itself when there is none.
  static XString GetText(const char* pszKey);
  static void SetText(const char* pszKey, const char* pszText);
  static void Clear();
};
