/*
 * Owns the themes in a table of slots indexed by the low half of their ids, and moves them to and
 * from the JSON theme file. The id allocator and the table change together: CreateTheme marks an
 * index used and fills its slot, RemoveTheme and Clear undo both. Reading goes from SerialiserIn
 * through ReadThemes to CreateTheme and each theme's own SerialiserIn; writing goes through
 * WriteThemes. Callers get plain pointers that stay valid until the slot is cleared, removed or
 * filled again.
 */
#include "common/worldsystem/WSRM_ThemeManager.h"

#include <json/json.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <vector>
#include <memory>
#include <string>

#include "common/worldsystem/WSRM_File.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_Theme.h"
#include "common/worldsystem/WS_Json.h"
#include "qeb/xbase/QebAssert.h"

// The trailing () sets every slot to null, which Clear relies on when it deletes all slots.
WSRM_ThemeManager::WSRM_ThemeManager() : m_pThemes(new WSRM_Theme*[kMaxThemes]()) {}

WSRM_ThemeManager::~WSRM_ThemeManager() { Shutdown(); }

bool WSRM_ThemeManager::Initialise() {
  Clear();
  if (!m_uid.Initialise(kUIDCount, false)) {
    WSRML_InternalError("Problem Initialising ThemeManager UID system");
    return false;
  }
  m_bLoaded = true;
  return true;
}

void WSRM_ThemeManager::Shutdown() {
  Clear();
  m_uid.Free();
  m_bLoaded = false;
}

void WSRM_ThemeManager::Clear() {
  for (uint32_t i = 0; i < kMaxThemes; ++i) {
    delete m_pThemes[i];
    m_pThemes[i] = nullptr;
  }
  if (m_uid.GetCapacity()) m_uid.Reset();
}

WSRM_Theme* WSRM_ThemeManager::CreateTheme(uint32_t uID) {
  // Makes the allocator on first use, so themes can be created before Initialise; IsLoaded stays
  // false in that case.
  if (!m_uid.GetCapacity() && !m_uid.Initialise(kUIDCount, false)) return nullptr;
  uint32_t uIndex = uID & 0xFFFFu;
  if (uIndex != 0) {
    if (uIndex >= kMaxThemes) {
      WSRM_InternalWarn("WSRM_ThemeManager::CreateTheme --> Theme index [%u] is past the %u theme slots", uIndex,
                        kMaxThemes);
      return nullptr;
    }
    m_uid.ReserveUniqueID(uIndex);
  } else {
    // Looks at the next index before taking it, so a refused index is not used up. Index 0 is
    // refused because a low half of 0 means "choose one" here, which also lets AddTheme return 0
    // for failure.
    const int32_t iNew = m_uid.PeekUniqueID();
    if (iNew <= 0 || static_cast<uint32_t>(iNew) >= kMaxThemes) {
      WSRML_InternalError("Cannot Create ID for Theme --> Too Many?");
      return nullptr;
    }
    uIndex = static_cast<uint32_t>(m_uid.AllocateUniqueID());
  }
  auto* pTheme = new WSRM_Theme();
  QEB_ASSERT(pTheme != nullptr && "pTheme != NULL");
  // The type in the high half of uID is ignored: the id is always built from the theme type and
  // the slot index.
  pTheme->SetID(XID(WSRM_Theme::kThemeType, static_cast<uint16_t>(uIndex)));
  // A theme already in the slot gives way to the new one.
  delete m_pThemes[uIndex];
  m_pThemes[uIndex] = pTheme;
  return pTheme;
}

// Names are not checked for duplicates; a search by name finds the theme with the lowest index.
uint32_t WSRM_ThemeManager::AddTheme(const char* pszName) {
  WSRM_Theme* pTheme = CreateTheme(0);
  if (!pTheme) return 0;
  pTheme->SetName(pszName);
  return pTheme->GetID().GetIndex();
}

bool WSRM_ThemeManager::RemoveTheme(WSRM_Theme* pTheme) {
  if (!pTheme) return false;
  for (uint32_t i = 0; i < kMaxThemes; ++i) {
    if (m_pThemes[i] != pTheme) continue;
    delete pTheme;
    m_pThemes[i] = nullptr;
    m_uid.FreeUniqueID(i);
    return true;
  }
  return false;
}

WSRM_Theme* WSRM_ThemeManager::GetTheme(uint32_t uIndex) const {
  // The range check comes first because the allocator also covers indices 1,000 and 1,001, which
  // have no slot.
  if (uIndex >= kMaxThemes || !m_uid.IsUsed(uIndex)) return nullptr;
  return m_pThemes[uIndex];
}

int32_t WSRM_ThemeManager::FindIndex(const char* pszName, bool bWarn) const {
  const bool bEmpty = !pszName || !*pszName;
  if (!bEmpty && strcasecmp(pszName, "shared") == 0) return -1;
  const uint32_t uEnd = GetLoopCount();
  for (uint32_t i = 0; i < uEnd; ++i) {
    const WSRM_Theme* pTheme = m_pThemes[i];
    if (!pTheme || !m_uid.IsUsed(i)) continue;
    const WSRM_String& name = pTheme->GetNameText();
    // A theme whose name has no buffer matches only a null or empty search name, and such a search
    // matches no other theme.
    if (name.GetBuffer() == nullptr ? bEmpty : (!bEmpty && strcasecmp(name.c_str(), pszName) == 0))
      return static_cast<int32_t>(i);
  }
  if (bWarn) WSRM_InternalWarn("Could not find theme with provided name [%s]", pszName ? pszName : "");
  return -1;
}

WSRM_Theme* WSRM_ThemeManager::FindThemeByName(const char* pszName) const {
  const int32_t iIndex = FindIndex(pszName, true);
  return iIndex >= 0 ? m_pThemes[iIndex] : nullptr;
}

int32_t WSRM_ThemeManager::FindThemeIndexByName(const char* pszName) const { return FindIndex(pszName, true); }

uint32_t WSRM_ThemeManager::GetThemeIDByName(const char* pszName) const {
  const WSRM_Theme* pTheme = FindThemeByName(pszName);
  // 0 cannot be a theme's id, since the theme type fills the high half.
  return pTheme ? pTheme->GetID().ToU32() : 0u;
}

const char* WSRM_ThemeManager::GetThemeName(uint32_t uIndex) const {
  const WSRM_Theme* pTheme = GetTheme(uIndex);
  return pTheme ? pTheme->GetName() : nullptr;
}

uint32_t WSRM_ThemeManager::GetThemeCount() const {
  uint32_t uCount = 0;
  for (uint32_t i = 0; i < kMaxThemes; ++i) uCount += m_pThemes[i] ? 1u : 0u;
  return uCount;
}

uint32_t WSRM_ThemeManager::GetLoopCount() const {
  for (uint32_t i = kMaxThemes; i > 0; --i)
    if (m_pThemes[i - 1]) return i;
  return 0;
}

bool WSRM_ThemeManager::SerialiserIn(const char* pszFileName) {
  const WSRM_String path = WSRM_System::GetInstance()->SystemFilePath(pszFileName, false);
  uint32_t uSize = 0;
  std::unique_ptr<uint8_t[]> pText(WSRM_File::LoadThroughStorage(path.c_str(), uSize));
  if (!pText) {
    WSRM_InternalWarn("WSRM_ThemeManager::SerialiserIn --> Problem Reading File [%s]", path.c_str());
    return false;
  }
  return ReadThemes(reinterpret_cast<const char*>(pText.get()), uSize, path.c_str());
}

// Adds to the themes already held: nothing is cleared first, and a theme from the file replaces
// one only where the index is the same.
bool WSRM_ThemeManager::ReadThemes(const char* pText, size_t uSize, const char* pszName) {
  Json::Value root;
  if (!WS_Json::Parse(pText, uSize, root)) {
    WSRM_InternalWarn("WSRM_ThemeManager::SerialiserIn --> Problem Parsing Theme JSON File [%s]",
                      pszName ? pszName : "");
    return false;
  }
  const Json::Value& system = WS_Json::Member(root, "system");
  const double dVersion = WS_Json::GetDouble(system, "version", 1.0);
  // Another version is only reported; reading goes on. A missing version counts as 1.0.
  if (dVersion != 1.0) {
    WSRM_InternalWarn("Warning ThemeManager File version inconsistency");
    WSRM_InternalWarn("Current Version [%f] --> Loaded Version [%f]", 1.0, dVersion);
  }
  const int32_t iLoopCount = WS_Json::GetInt(system, "loopCount", 0);
  const Json::Value& list = WS_Json::Member(root, "list");
  // The members "Theme_[i]" with i below the loop count, in order of i: the
  // walk is bounded by the members present, whatever the count claims.
  std::vector<int32_t> indices;
  if (list.isObject()) {
    for (const std::string& strKey : list.getMemberNames()) {
      int32_t i = -1;
      char cEnd = 0;
      // Rebuilding the key from the number rejects spellings that sscanf lets through.
      // "Theme_[007]" gives 7, but the rebuilt "Theme_[7]" differs, so it is skipped, as is
      // "Theme_[7]x".
      if (std::sscanf(strKey.c_str(), "Theme_[%d%c", &i, &cEnd) == 2 && cEnd == ']' && i >= 0 && i < iLoopCount) {
        char szKey[32];
        std::snprintf(szKey, sizeof(szKey), "Theme_[%d]", i);
        if (strKey == szKey) indices.push_back(i);
      }
    }
  }
  // Member names come in text order, with "Theme_[10]" before "Theme_[2]". In order of number, the
  // highest entry wins when two carry the same index.
  std::sort(indices.begin(), indices.end());
  for (const int32_t i : indices) {
    char szKey[32];
    std::snprintf(szKey, sizeof(szKey), "Theme_[%d]", i);
    if (!WS_Json::Has(list, szKey)) continue;
    const Json::Value& member = WS_Json::Member(list, szKey);
    const uint32_t uID = WS_Json::GetUInt(WS_Json::Member(member, "WSIDBase"), "m_ID", 0);
    // The slot comes from the id, not from the key's number: 131530757 is type 2007, index 5. An
    // index of 0 must be skipped, or CreateTheme would place the entry in any free slot.
    if ((uID >> 16) == 0 || (uID & 0xFFFFu) == 0) continue;
    WSRM_Theme* pTheme = CreateTheme(uID);
    if (!pTheme) continue;
    if (!pTheme->SerialiserIn(member)) return false;
  }
  return true;
}

bool WSRM_ThemeManager::WriteThemes(std::string& strText) const {
  Json::Value root;
  const uint32_t uLoopCount = GetLoopCount();
  root["system"]["title"] = kTitle;
  root["system"]["version"] = 1.0;
  root["system"]["loopCount"] = Json::Int(uLoopCount);
  for (uint32_t i = 0; i < uLoopCount; ++i) {
    const WSRM_Theme* pTheme = m_pThemes[i];
    // Empty slots leave gaps in the numbering, so "loopCount" can exceed the number of entries.
    if (!pTheme) continue;
    Json::Value member;
    if (!pTheme->SerialiserOut(member)) {
      WSRM_InternalWarn("Problem Saving Node [%s:%d]", pTheme->GetName(), static_cast<int>(pTheme->GetID().Index));
      return false;
    }
    char szKey[32];
    std::snprintf(szKey, sizeof(szKey), "Theme_[%u]", i);
    root["list"][szKey] = member;
  }
  strText = Json::StyledWriter().write(root);
  return true;
}

bool WSRM_ThemeManager::SerialiserOut(const char* pszFileName) {
  const WSRM_String path = WSRM_System::GetInstance()->SystemFilePath(pszFileName, true);
  std::string strText;
  // The text is complete before the file is opened for writing, so a theme that fails to write
  // leaves the file untouched.
  if (!WriteThemes(strText)) return false;
  WSRM_File file;
  if (!file.Open(path.c_str(), WSRM_FILE_WRITE_TEXT)) {
    WSRM_InternalWarn("WSRM_ThemeManager::SerialiserIn --> Unable to open Theme File [%s]", path.c_str());
    return false;
  }
  const bool bWritten = file.Write(strText.data(), 1, static_cast<uint32_t>(strText.size()));
  // Close stands first so that the file is closed even after a failed write; a failure of either
  // gives false.
  return file.Close() == 0 && bWritten;
}
