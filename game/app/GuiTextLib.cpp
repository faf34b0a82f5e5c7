#include "game/app/GuiTextLib.h"

#include <map>
#include <string>

namespace {
std::map<std::string, std::string>& Texts() {
  static std::map<std::string, std::string> s_Texts;
  return s_Texts;
}
}  // namespace

XString GuiTextLib::GetText(const char* pszKey) {
  if (!pszKey) return XString();
  auto it = Texts().find(pszKey);
  return it == Texts().end() ? XString(pszKey) : XString(it->second.c_str());
}

void GuiTextLib::SetText(const char* pszKey, const char* pszText) {
  if (pszKey) Texts()[pszKey] = pszText ? pszText : "";
}

void GuiTextLib::Clear() { Texts().clear(); }
