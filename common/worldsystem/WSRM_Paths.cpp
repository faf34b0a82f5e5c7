/*
 * Keeps a table of groups, each with named tokens that stand for folder texts, and expands them to
 * paths under a common root. Initialise empties the table, makes its slots and, when a
 * configuration path is given, adds the defaults and works out the root from them. ResetGroups has
 * to run before AddToken, because RegisterGroup takes no group while the table has no slots.
 * Lookups go from the group to the token and compare hashes before texts.
 */
#include "common/worldsystem/WSRM_Paths.h"

#include <algorithm>
#include <cstring>

#include "qeb/xbase/QebAssert.h"

namespace {

struct DefaultToken {
  const char* pszGroup;
  const char* pszToken;
  const char* pszValue;
};
// Rows with the same group name share one group, made when its first row is added. Values outside
// "[ROOT]" are folder parts that Expand puts behind the root.
constexpr DefaultToken kDefaults[] = {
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

WSRM_Paths::WSRM_Paths() = default;
WSRM_Paths::~WSRM_Paths() { Clear(); }

void WSRM_Paths::Clear() { m_pGroups.clear(); }

bool WSRM_Paths::Initialise(const char* pszBaseDir, const char* pszConfigFile) {
  Clear();
  m_GroupTypeID = 0;
  m_bDefaultsFailed = false;
  m_BasePath = "./";
  if (pszBaseDir && *pszBaseDir) m_BasePath = pszBaseDir;
  m_BasePath.NormaliseSlashes();
  m_Root = ".";
  if (!ResetGroups()) return false;
  // Without a configuration path the table stays empty and the root stays ".".
  if (!pszConfigFile) return true;
  const bool bDefaults = SetDefaults();
  if (!bDefaults) m_bDefaultsFailed = true;
  return bDefaults;
}

bool WSRM_Paths::ResetGroups() {
  Clear();
  m_pGroups.resize(kGroupArraySize);
  m_GroupTypeID = kGroupTypeID;
  return true;
}

bool WSRM_Paths::SetDefaults() {
  for (const DefaultToken& row : kDefaults) AddToken(row.pszGroup, row.pszToken, row.pszValue);
  WSRM_String rootValue;
  // The "[ROOT]" value expands without m_Root in front, so it can be used here to build the root
  // itself.
  Expand("[ROOT]", "<ROOT>", rootValue);
  WSRM_String root = m_BasePath + rootValue;
  // With the base "./" the joined text is "./root:/UIData/", and this leaves "/root:/UIData/".
  // Dots inside folder names of the base go as well.
  root.Remove('.');
  root.NormaliseSlashes();
  SetRoot(root.c_str());
  return true;
}

void WSRM_Paths::SetRoot(const char* pszRoot) { m_Root = pszRoot && *pszRoot ? pszRoot : "."; }

WSRM_Paths::Group* WSRM_Paths::FindGroup(const char* pszName) const {
  WSRM_String key(pszName ? pszName : "");
  // Only the name asked for is upper-cased, so a group must be added under an upper-case name to
  // be found again.
  key.MakeUpper();
  const int32_t iHash = key.Hash();
  for (const auto& pGroup : m_pGroups)
    if (pGroup && pGroup->m_uHash == iHash && pGroup->m_Name == key) return pGroup.get();
  return nullptr;
}

// Makes the group on first use. A token that exists keeps its value: adding "<DATA>" again with
// another folder still leaves "/data/".
bool WSRM_Paths::AddToken(const char* pszGroup, const char* pszToken, const char* pszValue) {
  Group* pGroup = FindGroup(pszGroup);
  if (!pGroup) {
    pGroup = NewGroup();
    QEB_ASSERT(pGroup && "sp_token");
    if (!pGroup) return true;
    pGroup->m_Name = pszGroup;
    pGroup->m_uHash = pGroup->m_Name.Hash();
  }
  const WSRM_String token(pszToken ? pszToken : "");
  const int32_t iHash = token.Hash();
  for (const Token& rToken : pGroup->m_Tokens)
    if (rToken.m_uHash == iHash && rToken.m_Token == token) return true;
  Token entry;
  entry.m_Token = token;
  entry.m_uHash = iHash;
  entry.m_Value = pszValue ? pszValue : "";
  pGroup->m_Tokens.push_back(std::move(entry));
  return true;
}

const WSRM_Paths::Token* WSRM_Paths::FindToken(const char* pszGroup, const char* pszToken) const {
  const Group* pGroup = FindGroup(pszGroup);
  if (!pGroup) return nullptr;
  const WSRM_String token(pszToken ? pszToken : "");
  const int32_t iHash = token.Hash();
  for (const Token& rToken : pGroup->m_Tokens)
    if (rToken.m_uHash == iHash && rToken.m_Token == token) return &rToken;
  return nullptr;
}

bool WSRM_Paths::Expand(const char* pszGroup, const char* pszToken, WSRM_String& out) const {
  out.Clear();
  const Token* pToken = FindToken(pszGroup, pszToken);
  if (!pToken) return false;
  // This comparison is exact while FindGroup ignores the case asked for: "[root]" finds the group
  // too, but gets the root in front. With the root "x", "[DATA]" and "<DATA>" give "x/data/".
  if (pszGroup && std::strcmp(pszGroup, "[ROOT]") == 0)
    out = pToken->m_Value.c_str();
  else
    out = m_Root + pToken->m_Value.c_str();
  return true;
}

bool WSRM_Paths::ExpandRelative(const char* pszGroup, const char* pszToken, WSRM_String& out) const {
  if (!Expand(pszGroup, pszToken, out)) return false;
  if (m_Root.HasText()) out.Remove(m_Root.c_str());
  return true;
}

bool WSRM_Paths::GetPath(const char* pszGroup, const char* pszToken, char* pBuffer, uint32_t uSize) const {
  if (!pBuffer || uSize == 0) return false;
  pBuffer[0] = '\0';
  WSRM_String path;
  if (!Expand(pszGroup, pszToken, path)) return false;
  // One byte is kept for the terminator: "x/system/" in a buffer of 8 becomes "x/syste". A cut
  // path still returns true.
  const size_t uLength = std::min<size_t>(std::strlen(path.c_str()), uSize - 1);
  std::memcpy(pBuffer, path.c_str(), uLength);
  pBuffer[uLength] = '\0';
  return true;
}

void WSRM_Paths::ResolveRelativeValues() {
  for (auto& pGroup : m_pGroups) {
    if (!pGroup) continue;
    WSRM_String lower = pGroup->m_Name;
    lower.MakeLower();
    if (lower.Find("root") >= 0) continue;
    for (Token& rToken : pGroup->m_Tokens) {
      // A ':' marks a value that already names its storage and must not get the root in front.
      if (rToken.m_Value.HasText() && rToken.m_Value.Find(':') >= 0) continue;
      WSRM_String value = m_Root + rToken.m_Value.c_str();
      value.NormaliseSlashes();
      rToken.m_Value = value;
    }
  }
}

WSRM_Paths::Group* WSRM_Paths::NewGroup() {
  auto pGroup = std::make_unique<Group>();
  // The pointer is taken before ownership moves into the table. It stays valid until the groups
  // are cleared, since each group is its own allocation.
  Group* pRaw = pGroup.get();
  return RegisterGroup(std::move(pGroup)) != 0 ? pRaw : nullptr;
}

// Takes the first free slot from 1 up; slot 0 is left out so that 0 can mean failure. With type
// 255 and slot 1 the id is 255 * 65536 + 1 = 16711681. A group that finds no slot is destroyed on
// return.
uint32_t WSRM_Paths::RegisterGroup(std::unique_ptr<Group> pGroup) {
  if (!pGroup || m_pGroups.empty()) return 0;
  for (uint32_t uIndex = 1; uIndex < kGroupIdCapacity; ++uIndex) {
    if (m_pGroups[uIndex]) continue;
    m_pGroups[uIndex] = std::move(pGroup);
    return (static_cast<uint32_t>(m_GroupTypeID) << 16) | uIndex;
  }
  return 0;
}

WSRM_Paths::Group* WSRM_Paths::GetGroupByID(uint32_t uID) const {
  const uint32_t uIndex = uID & 0xFFFFu;
  // The type tag is checked first, so an id of another kind is refused, as is any id before
  // ResetGroups has set the tag.
  if ((uID >> 16) != m_GroupTypeID || m_GroupTypeID == 0 || uIndex == 0 || uIndex >= m_pGroups.size()) return nullptr;
  return m_pGroups[uIndex].get();
}
