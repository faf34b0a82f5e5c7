/*
 * Turns a group name and an alias into a folder path. Initialise opens the info log, empties the
 * table, reads the developer mode, creates the id table and fills it with the built-in aliases,
 * after which the root is taken from the "[ROOT]" group. Groups sit in an array indexed by the id
 * that m_GroupIds gives out, and the same id forms the lower half of a group's handle. Lookups go
 * from group to alias, and relative paths get the current root in front at the time of the call,
 * so a later SetRoot affects them too.
 */
#include "common/ui/cVUZ_Paths.h"

#include <cstring>

#include "common/ui/cVUZ_Report.h"
#include "qeb/xbase/XConfigDb.h"

namespace cVUZ_PathsDetail {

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

// The root aliases of the developer modes 1 and 2; the default set defines
// neither, so a developer run starts from the working folder.
constexpr const char* kDeveloperRootAliases[3] = {"<ROOT>", "<DEVROOT1>", "<DEVROOT2>"};

bool IsTokenStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '[' || c == ']' ||
         c == '<' || c == '>' || c == '\\' || c == '/' || c == ':' || c == '.';
}

// The result points into the group's vector, so adding another alias to that group can invalidate
// it.
const cVUZ_Paths::Alias* FindAlias(const cVUZ_Paths::Group& rGroup, const char* pszAlias) {
  const int32_t iHash = cVUZ_String::GetHash(pszAlias);
  for (const cVUZ_Paths::Alias& rAlias : rGroup.aliases)
    if (rAlias.iHash == iHash && rAlias.strAlias == pszAlias) return &rAlias;
  return nullptr;
}

}  // namespace cVUZ_PathsDetail

using namespace cVUZ_PathsDetail;

cVUZ_Paths::cVUZ_Paths() = default;

cVUZ_Paths* cVUZ_Paths::GetInstance() {
  // Built on the first call; the language makes that construction happen once even if several
  // threads arrive together.
  static cVUZ_Paths s_Paths;
  return &s_Paths;
}

// Destroys the groups, so pointers obtained earlier from FindGroup, AddGroup or GetGroup no longer
// hold. The root text is left as it is.
void cVUZ_Paths::ClearTable() {
  for (std::unique_ptr<Group>& pGroup : m_pGroups) pGroup.reset();
  m_GroupIds.Free();
  m_bTable = false;
  m_bInitialised = false;
  m_iDeveloperMode = 0;
}

bool cVUZ_Paths::CreateTable() {
  m_bTable = m_GroupIds.Initialise(kGroupIdCapacity, false);
  return m_bTable;
}

int cVUZ_Paths::DetectDeveloperMode() const {
  int iMode = 0;
  QebConfigGetInt(kDeveloperModeSetting, &iMode);
  // Values other than 1 and 2 become 0. The result indexes kDeveloperRootAliases, which has three
  // entries, so nothing outside 0 to 2 may leave here.
  return (iMode == 1 || iMode == 2) ? iMode : 0;
}

bool cVUZ_Paths::Initialise(const char* pszAliasFile, const char* pszRoot) {
  m_InfoLog.Open();
  cVUZ_InfoLog::SetEchoHook(&cVUZ_InfoLog::EchoToStandardOutput);
  // The log is already open and the echo hook set at this point; the existing table and root stay
  // untouched.
  if (!pszAliasFile) return true;
  ClearTable();
  // Has to follow ClearTable, which sets the mode back to 0, and come before SetDefaultAliases,
  // which picks the root alias by it.
  m_iDeveloperMode = DetectDeveloperMode();
  SetRoot(".");
  if (pszRoot) SetRoot(pszRoot);
  if (!CreateTable() || !SetDefaultAliases()) return false;
  m_bInitialised = true;
  return true;
}

bool cVUZ_Paths::SetDefaultAliases() {
  for (const DefaultAlias& row : kDefaults) AddAlias(row.pszGroup, row.pszAlias, row.pszPath);
  cVUZ_String strRoot;
  // The result is not tested because a failed lookup leaves strRoot empty. In modes 1 and 2 the
  // alias is not among the defaults, so SetRoot receives an empty text and makes it "."; mode 0
  // finds "<ROOT>".
  GetPath("[ROOT]", kDeveloperRootAliases[m_iDeveloperMode], strRoot);
  SetRoot(strRoot.c_str());
  VUZ_Print("Setting Root to [ %s ]", GetRoot());
  return true;
}

cVUZ_Paths::Group* cVUZ_Paths::GetGroup(uint32_t uHandle) const {
  const uint32_t uId = uHandle & 0xffffu;
  // A handle is the tag above the id: group 5 has 0x00ff0005. A zero handle fails on the tag, and
  // the id check keeps the index inside the array.
  if ((uHandle >> 16) != kTableTag || uId >= kGroupArraySize) return nullptr;
  return m_pGroups[uId].get();
}

uint32_t cVUZ_Paths::GetGroupCount() const {
  uint32_t uCount = 0;
  for (const std::unique_ptr<Group>& pGroup : m_pGroups) uCount += pGroup ? 1 : 0;
  return uCount;
}

cVUZ_Paths::Group* cVUZ_Paths::FindGroup(const char* pszName) const {
  if (!pszName || !m_bTable) return nullptr;
  cVUZ_String strUpper(pszName);
  strUpper.MakeUpper();
  const int32_t iHash = strUpper.GetHash();
  const uint32_t uHighest = m_GroupIds.GetHighest();
  // Ids can have gaps, hence the null test in the loop; the second bound keeps the index inside
  // the array whatever the highest id is.
  for (uint32_t uId = 0; uId <= uHighest && uId < kGroupArraySize; ++uId) {
    Group* pGroup = m_pGroups[uId].get();
    if (pGroup && pGroup->iHash == iHash && pGroup->strName == strUpper) return pGroup;
  }
  return nullptr;
}

cVUZ_Paths::Group* cVUZ_Paths::AddGroup() {
  // Creates the id table on demand, so aliases can be added before Initialise has built one.
  if (!m_bTable && !CreateTable()) return nullptr;
  const int32_t iId = m_GroupIds.AllocateUniqueID();
  if (iId <= 0) return nullptr;
  // An id past the capacity is given back before failing, so it does not stay allocated without a
  // group.
  if (static_cast<uint32_t>(iId) >= kGroupIdCapacity) {
    m_GroupIds.FreeUniqueID(static_cast<uint32_t>(iId));
    return nullptr;
  }
  m_pGroups[iId] = std::make_unique<Group>();
  m_pGroups[iId]->uHandle = (kTableTag << 16) | static_cast<uint32_t>(iId);
  return m_pGroups[iId].get();
}

bool cVUZ_Paths::AddAlias(const char* pszGroup, const char* pszAlias, const char* pszPath) {
  if (!pszGroup || !pszAlias) return false;
  Group* pGroup = FindGroup(pszGroup);
  if (!pGroup) {
    pGroup = AddGroup();
    if (!pGroup) {
      VUZ_Error("No room for the path alias group [%s]", pszGroup);
      return false;
    }
    pGroup->strName = pszGroup;
    pGroup->iHash = pGroup->strName.GetHash();
  }
  // Reports success for a duplicate without changing it: the first path added for an alias wins,
  // and pszPath is ignored.
  if (FindAlias(*pGroup, pszAlias)) return true;
  Alias alias;
  alias.strAlias = pszAlias;
  alias.iHash = alias.strAlias.GetHash();
  alias.strPath = pszPath;
  alias.strPath.NormaliseSlashes();
  // Decided once, after the slashes are folded, and stored so that GetPath need not look at the
  // text again.
  alias.bAbsolute = alias.strPath.HasDrive();
  pGroup->aliases.push_back(static_cast<Alias&&>(alias));
  return true;
}

bool cVUZ_Paths::GetPath(const char* pszGroup, const char* pszAlias, cVUZ_String& out) const {
  out.Empty();
  const Group* pGroup = FindGroup(pszGroup);
  const Alias* pAlias = (pGroup && pszAlias) ? FindAlias(*pGroup, pszAlias) : nullptr;
  if (!pAlias) return false;
  // pszGroup cannot be null here, because FindGroup returns null for a null name and the function
  // has already left. With the root ".", the "<MENU>" path "/menus/" comes out as "./menus/".
  if (std::strcmp(pszGroup, "[ROOT]") == 0 || pAlias->bAbsolute) {
    out = pAlias->strPath;
  } else {
    out = m_strRoot;
    out += pAlias->strPath;
  }
  return true;
}

bool cVUZ_Paths::GetPath(const char* pszGroup, const char* pszAlias, char* pBuffer, uint32_t uSize) const {
  if (!pBuffer || uSize == 0) return false;
  // Terminated before the lookup, so a failure leaves an empty string in the buffer instead of old
  // content.
  pBuffer[0] = '\0';
  cVUZ_String strPath;
  if (!GetPath(pszGroup, pszAlias, strPath)) return false;
  if (std::strcmp(pszGroup, "[ROOT]") == 0) strPath = m_strRoot;
  strPath.CopyTo(pBuffer, uSize);
  return true;
}

void cVUZ_Paths::SetRoot(const char* pszRoot) {
  // The text may be the root's own.
  cVUZ_String strRoot(pszRoot);
  if (strRoot.IsEmpty()) strRoot = ".";
  m_strRoot = static_cast<cVUZ_String&&>(strRoot);
}

void cVUZ_Paths::ApplyRoot() {
  const uint32_t uHighest = m_GroupIds.GetHighest();
  for (uint32_t uId = 0; uId <= uHighest && uId < kGroupArraySize; ++uId) {
    Group* pGroup = m_pGroups[uId].get();
    if (!pGroup) continue;
    cVUZ_String strLower(pGroup->strName);
    strLower.MakeLower();
    if (strLower.Find("root") >= 0) continue;
    // Rewrites the stored records with the root held at this moment, so a later SetRoot does not
    // change the prefix written here.
    for (Alias& rAlias : pGroup->aliases) rAlias.strPath = m_strRoot + rAlias.strPath;
  }
}

void cVUZ_Paths::SkipToToken(const char* pszText, unsigned& uPos, unsigned uEnd) {
  if (!pszText) return;
  while (uPos < uEnd && !IsTokenStart(pszText[uPos])) ++uPos;
}

void cVUZ_Paths::ReadToken(const char* pszText, unsigned& uPos, unsigned uEnd, char* pOut, unsigned uOutSize) {
  if (!pszText || !pOut || uOutSize == 0) return;
  pOut[0] = '\0';
  // Also steps over the LF that remains of a CR LF pair, and over blank lines, since neither byte
  // can start a token.
  SkipToToken(pszText, uPos, uEnd);
  unsigned n = 0;
  while (uPos < uEnd) {
    const char c = pszText[uPos++];
    if (c == '\r' || c == '\n') break;
    // Keeps one byte for the terminator: with uOutSize 4, "menu" is stored as "men". Reading goes
    // on to the line end all the same, so the next call starts on a new line.
    if (n + 1 < uOutSize) pOut[n++] = c;
    pOut[n] = '\0';
  }
}
