// Texts for tests: the pairs set so far are written as a language file in
// memory and loaded as the text library's language, so that code under test
// finds them through the library's real lookup.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/gui/GuiFileWriter.h"
#include "game/gui/GuiTextLibImpl.h"

class GuiTestTexts {
 public:
  static void Set(const char* pszKey, const char* pszText) {
    Pairs()[pszKey] = pszText;
    Reload();
  }
  // Drops every text (the library is left without a language).
  static void Clear() {
    Pairs().clear();
    Gui::TextLibImpl::TextLibShutdown();
  }

 private:
  static std::map<std::string, std::string>& Pairs() {
    static std::map<std::string, std::string> s_Pairs;
    return s_Pairs;
  }
  static void Reload() {
    if (!Gui::TextLibImpl::IsInited()) Gui::TextLibImpl::TextLibImplInit();
    std::vector<std::pair<std::string, std::string>> texts(Pairs().begin(), Pairs().end());
    std::vector<uint8_t> bytes;
    std::string strWhy;
    if (Gui::WriteTextFile(texts, false, bytes, strWhy))
      Gui::TextLibImpl::SetLanguageImage(Gui::TextLibImpl::GetLanguage(), bytes.data(),
                                         static_cast<uint32_t>(bytes.size()), "test texts");
  }
};
