#include "common/ui/cVUZ_Paths.h"

#include <cctype>
#include <cstring>

namespace {

std::string ReplaceAll(std::string strText, const char* pszFrom, const char* pszTo) {
  const size_t uFrom = std::strlen(pszFrom);
  const size_t uTo = std::strlen(pszTo);
  for (size_t u = strText.find(pszFrom); u != std::string::npos; u = strText.find(pszFrom, u + uTo))
    strText.replace(u, uFrom, pszTo);
  return strText;
}

struct DefaultAlias {
  const char* pszGroup;
  const char* pszAlias;
  const char* pszPath;
};
constexpr DefaultAlias kDefaults[] = {
    {"[ROOT]", "<ROOT>", "root:/UIData/"},
    {"[ROOT]", "<WAD>", ""},
    {"[SYSTEM]", "<SYSTEM>", "/system/"},
    {"[DATA]", "<DATA>", "/data/"},
    {"[MEGAMAP]", "<MEGAMAP>", "/textures/megamaps/"},
    {"[SHADERS]", "<SHADERS>", "/shaders/"},
    {"[MATERIAL]", "<MATERIAL>", "/materials/"},
    {"[SOUND]", "<SOUND>", "/sound/"},
    {"[MENU]", "<MENU>", "/menus/"},
    {"[TEXTURE]", "<TEXTURE>", "/textures/"},
    {"[MESH]", "<MESH>", "/ui_qeb/"},
    {"[ANIMATIONS]", "<ANIMATION>", "/ui_qeb/"},
    {"[FONT]", "<FONT>", "/ui_fonts/"},
    {"[LIBRARY]", "<LIBRARY>", "/library/"},
    {"[VIDEO]", "<VIDEO>", "/video/"},
    {"[WORLDS]", "<WORLDS>", "/worlds/"},
    {"[THEMES]", "<THEMES>", "/themes/"},
};

}  // namespace

std::string cVUZ_CleanPath(const std::string& strPath) {
  std::string s = ReplaceAll(strPath, "\\\\", "\\");
  s = ReplaceAll(s, "//", "/");
  return ReplaceAll(s, "\\", "/");
}

cVUZ_Paths* cVUZ_Paths::GetInstance() {
  static cVUZ_Paths s_Paths;
  return &s_Paths;
}

bool cVUZ_Paths::Initialise(const char* pszAliasFile, const char* pszRoot) {
  if (!pszAliasFile) return true;
  m_Groups.clear();
  m_bInitialised = false;
  m_strRoot = ".";
  if (pszRoot) SetRoot(pszRoot);
  if (!SetDefaultAliases()) return false;
  m_bInitialised = true;
  return true;
}

bool cVUZ_Paths::SetDefaultAliases() {
  for (const DefaultAlias& row : kDefaults)
    if (!AddAlias(row.pszGroup, row.pszAlias, row.pszPath)) return false;
  std::string strRoot;
  GetPath("[ROOT]", "<ROOT>", strRoot);
  SetRoot(strRoot.c_str());
  return true;
}

const cVUZ_Paths::Group* cVUZ_Paths::FindGroup(const char* pszName) const {
  if (!pszName) return nullptr;
  std::string strUpper(pszName);
  for (char& c : strUpper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const Group& rGroup : m_Groups)
    if (rGroup.strName == strUpper) return &rGroup;
  return nullptr;
}

bool cVUZ_Paths::AddAlias(const char* pszGroup, const char* pszAlias, const char* pszPath) {
  if (!pszGroup || !pszAlias) return false;
  Group* pGroup = const_cast<Group*>(FindGroup(pszGroup));
  if (!pGroup) {
    if (static_cast<int>(m_Groups.size()) >= kMaxGroups) return false;
    m_Groups.push_back(Group{pszGroup, {}});
    pGroup = &m_Groups.back();
  }
  for (const Alias& rAlias : pGroup->aliases)
    if (rAlias.strAlias == pszAlias) return true;
  const std::string strPath = cVUZ_CleanPath(pszPath ? pszPath : "");
  pGroup->aliases.push_back(Alias{pszAlias, strPath, strPath.find(':') != std::string::npos});
  return true;
}

bool cVUZ_Paths::GetPath(const char* pszGroup, const char* pszAlias, std::string& out) const {
  out.clear();
  const Group* pGroup = FindGroup(pszGroup);
  if (!pGroup || !pszAlias) return false;
  for (const Alias& rAlias : pGroup->aliases) {
    if (rAlias.strAlias != pszAlias) continue;
    if (std::strcmp(pszGroup, "[ROOT]") == 0 || rAlias.bAbsolute)
      out = rAlias.strPath;
    else
      out = m_strRoot + rAlias.strPath;
    return true;
  }
  return false;
}

void cVUZ_Paths::SetRoot(const char* pszRoot) {
  m_strRoot = pszRoot ? pszRoot : "";
  if (m_strRoot.empty()) m_strRoot = ".";
}
