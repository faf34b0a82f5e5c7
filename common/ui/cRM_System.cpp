#include "common/ui/cRM_System.h"

#include <cstring>
#include <new>

#include "common/ui/cRM_Kinds.h"
#include "common/ui/cRM_Texture.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XResourceLog.h"

namespace {

struct RM_SystemTypeRow {
  uint16_t uType;
  int32_t iCapacity;
};
// The managers that are initialised, with their capacities; fonts (9007)
// have none.
constexpr RM_SystemTypeRow kRM_SystemTypes[] = {
    {cRM_System::kTypeScene, 200}, {cRM_System::kTypeAnimation, 100}, {cRM_System::kTypeTexture, 40000},
    {cRM_System::kTypeSound, 100}, {cRM_System::kTypeMenu, 100},      {cRM_System::kTypeLib, 200},
    {cRM_System::kTypeVideo, 200},
};

void* RM_SystemDefaultRefresh(cRM_Resource* pResource) { return pResource ? pResource->GetAsset() : nullptr; }

// Clears the legacy bit for the length of one inner look-up.
class RM_SystemLegacyOff {
 public:
  explicit RM_SystemLegacyOff(uint32_t& rFlags) : m_rFlags(rFlags) { m_rFlags &= ~cRM_System::kFlagLegacy; }
  ~RM_SystemLegacyOff() { m_rFlags |= cRM_System::kFlagLegacy; }
  RM_SystemLegacyOff(const RM_SystemLegacyOff&) = delete;
  RM_SystemLegacyOff& operator=(const RM_SystemLegacyOff&) = delete;

 private:
  uint32_t& m_rFlags;
};

}  // namespace

cRM_System* cRM_System::GetInstance() {
  static cRM_System s_System;
  return &s_System;
}

cRM_System::~cRM_System() = default;

bool cRM_System::Initialise(cVUZ_Paths* /*pPaths*/, int32_t iMode, bool bLegacyMode) {
  if (bLegacyMode)
    m_uFlags |= kFlagLegacy;
  else
    m_uFlags &= ~kFlagLegacy;
  QEB_ASSERT(iMode < kModeMax && "mode < RMUI_MODE_MAX");
  m_iMode = iMode;
  if (!m_pManagers) m_pManagers.reset(new (std::nothrow) cRM_Manager[kNumManagers]);
  QEB_ASSERT(m_pManagers && "m_managers");
  if (!m_pManagers) return false;
  for (const RM_SystemTypeRow& row : kRM_SystemTypes) m_pManagers[row.uType - kFirstType].Initialise(row.iCapacity, row.uType);
  m_uFlags |= kFlagReady;
  return true;
}

void cRM_System::Reset() {
  m_strBasePath.clear();
  m_strCurrentFolder.clear();
  m_uFlags &= ~kFlagLegacy;
  for (XID& rCursor : m_Cursors) rCursor.Clear();
}

void cRM_System::DestroyAllResources() {
  if (!m_pManagers) return;
  for (uint32_t i = 0; i < kNumManagers; ++i) {
    cRM_Manager& rManager = m_pManagers[i];
    if (!rManager.HasSlots()) continue;
    const uint16_t uType = rManager.GetType();
    const uint32_t uHighest = rManager.GetHighest();
    for (uint32_t j = 1; j <= uHighest; ++j) {
      if (cRM_Resource* pResource = rManager.GetSlot(j)) pResource->Unload();
      rManager.Destroy(static_cast<uint16_t>(j));
    }
    rManager.Initialise(static_cast<int32_t>(rManager.GetSlotCount()) - 2, uType);
  }
  m_uFlags &= ~kFlagReady;
}

cRM_Manager* cRM_System::GetManager(uint16_t uType) {
  if (!m_pManagers || uType < kFirstType || uType >= kTypeMax) return nullptr;
  cRM_Manager* pManager = &m_pManagers[uType - kFirstType];
  return pManager->HasSlots() ? pManager : nullptr;
}

void cRM_System::RegisterCallbacks(uint16_t uType, cRM_Manager::PrepareHook pfnPrepare,
                                   cRM_Manager::DestroyHook pfnDestroy, cRM_Manager::RefreshHook pfnRefresh,
                                   int32_t iLoadRawFirst) {
  if (uType < kFirstType || uType >= kTypeMax || !m_pManagers) return;
  QEB_ASSERT(pfnPrepare && "prepare");
  QEB_ASSERT(pfnDestroy && "destroy");
  m_pManagers[uType - kFirstType].SetHooks(pfnPrepare, pfnDestroy, pfnRefresh ? pfnRefresh : &RM_SystemDefaultRefresh,
                                           iLoadRawFirst);
}

uint16_t cRM_System::GetTypeFromExtension(const char* pszFileName) {
  if (!pszFileName || !*pszFileName) return 0;
  const char* pszDot = std::strrchr(pszFileName, '.');
  if (!pszDot) return 0;
  std::string strExt(pszDot + 1);
  for (char& c : strExt)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  struct Row {
    const char* pszExt;
    uint16_t uType;
  } static const kRows[] = {{"png", kTypeTexture}, {"dds", kTypeTexture}, {"tga", kTypeTexture},
                            {"xpqeb", kTypeScene},  {"xdesc", kTypeScene}, {"bka", kTypeAnimation},
                            {"wav", kTypeSound},    {"bkm", kTypeMenu},    {"mov", kTypeVideo},
                            {"wmv", kTypeVideo}};
  for (const Row& row : kRows)
    if (strExt == row.pszExt) return row.uType;
  return 0;
}

cRM_Resource* cRM_System::CreateResource(uint16_t uType, int32_t iID) {
  cRM_Resource* pResource = nullptr;
  switch (uType) {
    case kTypeScene: pResource = new cRM_Scene; break;
    case kTypeAnimation: pResource = new cRM_Animation; break;
    case kTypeTexture: pResource = new cRM_Texture; break;
    case kTypeSound: pResource = new cRM_Sound; break;
    case kTypeMenu: pResource = new cRM_Menu; break;
    case kTypeLib: pResource = new cRM_Lib; break;
    case kTypeVideo: pResource = new cRM_Video; break;
    default: return nullptr;
  }
  if (cRM_Manager* pManager = GetManager(uType)) pManager->Add(pResource, iID);
  return pResource;
}

void cRM_System::FoldSeparators(std::string& strName) {
  for (size_t u = 0; (u = strName.find("\\\\", u)) != std::string::npos;) strName.erase(u, 1);
  for (size_t u = 0; (u = strName.find("//", u)) != std::string::npos;) strName.erase(u, 1);
  for (char& c : strName)
    if (c == '\\') c = '/';
}

namespace {

// The resource log's kind of a UI resource type.
const char* RM_SystemKindName(uint16_t uType) {
  static constexpr const char* kNames[cRM_System::kNumManagers] = {"",     "Scene", "Animation", "Texture", "Sound",
                                                                    "Menu", "Lib",   "Font",      "Video"};
  return uType >= cRM_System::kFirstType && uType < cRM_System::kTypeMax ? kNames[uType - cRM_System::kFirstType]
                                                                         : "";
}

}  // namespace

cRM_Resource* cRM_System::FindResource(const char* pszName, uint16_t uType) {
  if (m_uFlags & kFlagLegacy) return FindResourceRemapped(pszName, uType);
  if (!pszName) return nullptr;
  if (uType == 0) uType = GetTypeFromExtension(pszName);
  std::string strName(pszName);
  FoldSeparators(strName);
  cRM_Manager* pManager = uType != 0 ? GetManager(uType) : nullptr;
  cRM_Resource* pFound = pManager ? pManager->GetResourceByName(strName.c_str()) : nullptr;
  if (XResourceLog::IsOn())
    XResourceLog::Note("ui", RM_SystemKindName(uType), strName.c_str(),
                       pFound ? XResourceLog::State::kFound : XResourceLog::State::kMissing);
  return pFound;
}

cRM_Resource* cRM_System::GetResource(XID id) {
  if (m_uFlags & kFlagLegacy) {
    const XID mapped = MapLegacyID(id);
    RM_SystemLegacyOff off(m_uFlags);
    return GetResource(mapped);
  }
  if (id.GetType() == 0 || id.GetIndex() == 0) return nullptr;
  cRM_Manager* pManager = GetManager(id.GetType());
  cRM_Resource* pFound = pManager ? pManager->GetSlot(id.GetIndex()) : nullptr;
  if (XResourceLog::IsOn()) {
    // Asked by id: the log names it by its file, or by the id it lacks.
    const std::string strName = pFound && !pFound->GetFileName().empty()
                                    ? pFound->GetFileName()
                                    : "#" + std::to_string(id.GetType()) + ":" + std::to_string(id.GetIndex());
    XResourceLog::Note("ui", RM_SystemKindName(id.GetType()), strName.c_str(),
                       pFound ? XResourceLog::State::kFound : XResourceLog::State::kMissing);
  }
  return pFound;
}

void* cRM_System::RefreshResource(XID id) {
  cRM_Resource* pResource = GetResource(id);
  return pResource ? pResource->Refresh() : nullptr;
}

void* cRM_System::RefreshResourceByName(const char* pszName, uint16_t uType) {
  cRM_Resource* pResource = FindResource(pszName, uType);
  return pResource ? pResource->Refresh() : nullptr;
}

void cRM_System::DestroyResource(XID id) {
  if (id.GetType() == 0 || id.GetIndex() == 0) return;
  if (cRM_Manager* pManager = GetManager(id.GetType())) pManager->Destroy(id.GetIndex());
}

bool cRM_System::PrepareAll(uint16_t uType) {
  if (!(m_uFlags & kFlagReady)) return false;
  cRM_Manager* pManager = GetManager(uType);
  return pManager ? pManager->PrepareAll() : true;
}

XID cRM_System::GetCursorEntry(int32_t iIndex) const {
  return iIndex >= 0 && iIndex < kMaxCursors ? m_Cursors[iIndex] : XID();
}

cRM_Texture* cRM_System::GetCursorResource(int32_t iIndex) {
  if (iIndex < 0 || iIndex >= kMaxCursors) {
    QEB_ASSERT(0 && "cursorIndex < RMUI_MAX_SYSTEM_CURSORS && cursorIndex >= 0");
    return nullptr;
  }
  const XID id = m_Cursors[iIndex];
  if (id.GetIndex() == 0 || id.GetType() != kTypeTexture) return nullptr;
  return static_cast<cRM_Texture*>(GetResource(id));
}

void cRM_System::RemapLegacyName(std::string& strName) {
  if (strName.empty()) return;
  struct Row {
    const char* pszKey;
    const char* pszPack;
  } static const kRows[] = {{"cb", "cb"},         {"ctry_", "ctry_eng"}, {"mc_", "mc_1"},
                            {"stad_", "stad_1"}, {"tc_", "tc_1"},      {"trpy_", "trpy_ita_prem"}};
  for (const Row& row : kRows) {
    if (strName.find(row.pszKey) == std::string::npos) continue;
    size_t uCut = strName.rfind('\\');
    if (uCut == std::string::npos) uCut = strName.rfind('/');
    std::string strFolder = uCut == std::string::npos ? std::string() : strName.substr(0, uCut);
    // "cb" packs are numbered "cb1.ipm" but "cb.ipa".
    const bool bCb = std::strcmp(row.pszKey, "cb") == 0;
    if (strName.find("ipm") != std::string::npos)
      strFolder += std::string("/") + row.pszPack + (bCb ? "1" : "") + ".ipm";
    else if (strName.find("ipa") != std::string::npos)
      strFolder += std::string("/") + row.pszPack + ".ipa";
    strName = strFolder;
    return;
  }
}

cRM_Resource* cRM_System::FindResourceRemapped(const char* pszName, uint16_t uType) {
  if (!(m_uFlags & kFlagLegacy) || !pszName || !*pszName) return nullptr;
  std::string strName(pszName);
  RemapLegacyName(strName);
  RM_SystemLegacyOff off(m_uFlags);
  return FindResource(strName.c_str(), uType);
}

XID cRM_System::MapLegacyID(XID id) const {
  if (!(m_uFlags & kFlagLegacy) || id.GetIndex() == 0 || id.GetType() == 0) return id;
  const uint16_t uIndex = id.GetIndex();
  uint16_t uMapped = uIndex;
  if (uIndex >= 2000 && uIndex <= 2999)
    uMapped = 2000;
  else if (uIndex >= 4000 && uIndex <= 8999)
    uMapped = static_cast<uint16_t>(uIndex - uIndex % 500);
  return XID(id.GetType(), uMapped);
}

cRM_Resource* cRM_System::GetResourceRemapped(XID id) {
  if (!(m_uFlags & kFlagLegacy) || id.GetIndex() == 0 || id.GetType() == 0) return nullptr;
  const XID mapped = MapLegacyID(id);
  RM_SystemLegacyOff off(m_uFlags);
  return GetResource(mapped);
}
