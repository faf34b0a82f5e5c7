#include "game/world/ThemeMan.h"

#include <map>
#include <string>
#include <tuple>

#include "qeb/qebscript/Token.h"

namespace {
using Key = std::tuple<std::string, uint32_t, uint32_t>;
std::map<Key, std::string>& Templates() {
  static std::map<Key, std::string> s_Templates;
  return s_Templates;
}

ThemeMan::CurrentThemeRecord MakeStartupThemeRecord() {
  ThemeMan::CurrentThemeRecord record;
  const uint32_t uEmptyHash = QebScript::Token::CalcHash("");
  for (uint32_t& uHash : record.NameHashes) uHash = uEmptyHash;
  return record;
}

ThemeMan::CurrentThemeRecord& CurrentTheme() {
  static ThemeMan::CurrentThemeRecord s_Record = MakeStartupThemeRecord();
  return s_Record;
}
}  // namespace

XString ThemeMan::GetSeedTemplateName(const char* pszTheme, uint32_t uLandType, uint32_t uVariation) {
  if (!pszTheme) return XString();
  auto it = Templates().find(Key{pszTheme, uLandType, uVariation});
  return it == Templates().end() ? XString() : XString(it->second.c_str());
}

void ThemeMan::AddSeedTemplate(const char* pszTheme, uint32_t uLandType, uint32_t uVariation, const char* pszTemplate) {
  if (pszTheme && pszTemplate) Templates()[Key{pszTheme, uLandType, uVariation}] = pszTemplate;
}

uint32_t ThemeMan::GetLandTypeCount(const char* pszTheme) {
  uint32_t uCount = 0;
  if (!pszTheme) return 0;
  for (const auto& [key, name] : Templates())
    if (std::get<0>(key) == pszTheme && std::get<1>(key) + 1 > uCount) uCount = std::get<1>(key) + 1;
  return uCount;
}

uint32_t ThemeMan::GetVariationCount(const char* pszTheme, uint32_t uLandType) {
  uint32_t uCount = 0;
  if (!pszTheme) return 0;
  for (const auto& [key, name] : Templates())
    if (std::get<0>(key) == pszTheme && std::get<1>(key) == uLandType && std::get<2>(key) + 1 > uCount)
      uCount = std::get<2>(key) + 1;
  return uCount;
}

uint32_t ThemeMan::FindLandTypeIndex(const char* pszTheme, const char* pszTemplate) {
  if (!pszTheme || !pszTemplate) return 0;
  for (const auto& [key, name] : Templates())
    if (std::get<0>(key) == pszTheme && name == pszTemplate) return std::get<1>(key);
  return 0;
}

uint32_t ThemeMan::FindVariationIndex(const char* pszTheme, const char* pszTemplate) {
  if (!pszTheme || !pszTemplate) return 0;
  for (const auto& [key, name] : Templates())
    if (std::get<0>(key) == pszTheme && name == pszTemplate) return std::get<2>(key);
  return 0;
}

void ThemeMan::Clear() { Templates().clear(); }

const ThemeMan::CurrentThemeRecord& ThemeMan::GetCurrentTheme() { return CurrentTheme(); }

XString ThemeMan::GetCurrentThemeName() { return CurrentTheme().Name; }
