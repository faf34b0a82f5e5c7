#include "common/worldsystem/WSRM_System.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>

#include "common/worldsystem/WSRM_Paths.h"
#include "common/worldsystem/WSRM_Resource.h"
#include "common/worldsystem/WSRM_String.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "common/worldsystem/WS_BakedStream.h"
#include "common/worldsystem/WS_Report.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xbase/QebAssert.h"

namespace {

WSRM_System* c_pTheRmInstance = nullptr;

struct ExtensionRow {
  const char* pszExtension;
  uint16_t uType;
};
constexpr ExtensionRow kExtensions[] = {
    {"wld", RM_TYPE_PREFAB_WORLD},
    {"sgr", RM_TYPE_PREFAB_WORLD},
    {"png", RM_TYPE_TEXTURE},
    {"dds", RM_TYPE_TEXTURE},
    {"tga", RM_TYPE_TEXTURE},
    {"lnd", RM_TYPE_PREFAB_LAND},
    {"sld", RM_TYPE_PREFAB_SUBLAND},
    {"drs", RM_TYPE_PREFAB_DRESSING},
    {"dec", RM_TYPE_PREFAB_DECAL},
    {"wls", RM_TYPE_PREFAB_WORLDSEED},
    {"lyr", RM_TYPE_PREFAB_LAYER},
    {"bld", RM_TYPE_PREFAB_BUILDING},
    {"rgr", RM_TYPE_PREFAB_RANDOM_GROUP},
    {"cgm", RM_TYPE_PREFAB_CONGLOMERATE},
};

struct PrefabFolderRow {
  uint16_t uType;
  const char* pszFolder;
  const char* pszExtension;
};
constexpr PrefabFolderRow kPrefabFolders[] = {
    {RM_TYPE_PREFAB_WORLD, "world\\", ".wld"},
    {RM_TYPE_PREFAB_LAND, "land\\", ".lnd"},
    {RM_TYPE_PREFAB_SUBLAND, "subland\\", ".sld"},
    {RM_TYPE_PREFAB_DRESSING, "dressing\\", ".drs"},
    {RM_TYPE_PREFAB_DECAL, "decal\\", ".dec"},
    {RM_TYPE_PREFAB_WORLDSEED, "worldseeds\\", ".wls"},
    {RM_TYPE_PREFAB_LAYER, "layers\\", ".lyr"},
    {RM_TYPE_PREFAB_BUILDING, "buildings\\", ".bld"},
    {RM_TYPE_PREFAB_RANDOM_GROUP, "randomgroups\\", ".rgr"},
    {RM_TYPE_PREFAB_CONGLOMERATE, "conglomerates\\", ".cgm"},
};

// A name that becomes one component of a written path: no separator, no
// alias colon, no parent step, nothing hidden, no control character.
bool IsPlainFileName(const char* pszName) {
  if (!pszName || !*pszName || pszName[0] == '.' || std::strlen(pszName) > 200) return false;
  if (std::strstr(pszName, "..")) return false;
  for (const char* p = pszName; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
  }
  return true;
}

bool IsPrefabKind(uint16_t uType) {
  return uType > RM_TYPE_BASE && uType < RM_TYPE_MAX && uType != RM_TYPE_TEXTURE && uType != RM_TYPE_PREFAB;
}

}  // namespace

// -- WSRM_Manager -----------------------------------------------------------------

WSRM_Manager::~WSRM_Manager() { Clear(); }

bool WSRM_Manager::Init(uint32_t uCapacity, uint16_t uType) {
  Clear();
  m_uType = uType;
  try {
    m_Resources.resize(static_cast<size_t>(uCapacity) + 2);
  } catch (const std::bad_alloc&) {
    m_Resources.clear();
    return false;
  }
  return true;
}

void WSRM_Manager::Clear() {
  m_uType = 0;
  m_pfnPrepare = nullptr;
  m_pfnRelease = nullptr;
  m_pfnCollision = nullptr;
  m_pfnRefresh = nullptr;
  m_bLoadRawFirst = false;
  FreeAll();
}

void WSRM_Manager::FreeAll() {
  for (auto& pResource : m_Resources) pResource.reset();
}

uint32_t WSRM_Manager::Add(WSRM_Resource* pResource, uint32_t uID) {
  std::unique_ptr<WSRM_Resource> pOwned(pResource);
  if (m_Resources.empty() || !pOwned || FindByName(pOwned->GetFileName())) return 0;
  uint32_t uIndex = uID & 0xFFFFu;
  if (uIndex == 0) {
    for (uint32_t i = 1; i < m_Resources.size(); ++i) {
      if (!m_Resources[i]) {
        uIndex = i;
        break;
      }
    }
    if (uIndex == 0) return 0;
  }
  QEB_ASSERT(uIndex < m_Resources.size() && "idx < (int)m_uid.GetMaxID()");
  if (uIndex >= m_Resources.size()) return 0;
  const uint32_t uFinal = (uID & 0xFFFF0000u) | uIndex;
  pOwned->SetID(uFinal);
  m_Resources[uIndex] = std::move(pOwned);
  return uFinal;
}

WSRM_Resource* WSRM_Manager::GetByID(uint32_t uID) const {
  const uint32_t uIndex = uID & 0xFFFFu;
  if ((uID >> 16) == 0 || uIndex == 0 || uIndex >= m_Resources.size()) return nullptr;
  return m_Resources[uIndex].get();
}

WSRM_Resource* WSRM_Manager::FindByName(const std::string& strName) const {
  if (strName.empty()) return nullptr;
  for (const auto& pResource : m_Resources)
    if (pResource && pResource->GetFileName() == strName) return pResource.get();
  return nullptr;
}

uint32_t WSRM_Manager::GetCount() const {
  return static_cast<uint32_t>(
      std::count_if(m_Resources.begin(), m_Resources.end(), [](const auto& p) { return p != nullptr; }));
}

bool WSRM_Manager::PrepareAll(int32_t iMode) {
  if (iMode != 2 || !m_pfnPrepare) return true;
  for (auto& pResource : m_Resources) {
    if (!pResource || pResource->GetAsset()) continue;
    pResource->SetAsset(m_pfnPrepare(pResource.get()));
    QEB_ASSERT(pResource->GetAsset() && "m_asset");
  }
  return true;
}

// -- WSRM_System --------------------------------------------------------------------

WSRM_System::WSRM_System() : m_pPaths(std::make_unique<WSRM_Paths>()) { Reset(); }

WSRM_System::~WSRM_System() = default;

WSRM_System* WSRM_System::GetInstance() {
  if (!c_pTheRmInstance) c_pTheRmInstance = new WSRM_System();
  QEB_ASSERT(c_pTheRmInstance);
  return c_pTheRmInstance;
}

WSRM_System* WSRM_System::PeekInstance() { return c_pTheRmInstance; }

void WSRM_System::DestroyInstance() {
  delete c_pTheRmInstance;
  c_pTheRmInstance = nullptr;
}

void WSRM_System::Reset() {
  m_strBaseDir.clear();
  m_DomainFilter = 2;
  m_bRemapMode = false;
  m_bEditorRunMode = false;
  m_bInitialised = false;
}

bool WSRM_System::Initialise(int32_t iMode, const char* pszBaseDir, bool bRemapMode, bool bEditorRunMode) {
  m_bRemapMode = bRemapMode;
  m_bEditorRunMode = bEditorRunMode;
  QEB_ASSERT(iMode < RM_MODE_MAX && "mode < RM_MODE_MAX");
  m_Mode = iMode;
  if (!pszBaseDir || !*pszBaseDir) return false;
  m_strBaseDir = pszBaseDir;
  // The configuration file's name only selects the default tokens.
  const std::string strConfig = m_strBaseDir + "\\WorldSystemPaths.txt";
  if (!m_pPaths->Initialise(m_strBaseDir.c_str(), strConfig.c_str())) {
    WS_Report(50, "Cannot Find WorldSystemPaths.txt configuration file");
    return false;
  }
  if (!m_managers[GetTableIndex(RM_TYPE_TEXTURE)].Init(kTextureCapacity, RM_TYPE_TEXTURE)) return false;
  if (!m_managers[GetTableIndex(RM_TYPE_PREFAB)].Init(kPrefabCapacity, RM_TYPE_PREFAB)) return false;
  m_bInitialised = true;
  return true;
}

void WSRM_System::Shutdown() {
  for (WSRM_Manager& rManager : m_managers) rManager.Clear();
  m_bInitialised = false;
}

uint32_t WSRM_System::GetTableIndex(uint16_t uType) {
  if (IsPrefabKind(uType)) return RM_TYPE_PREFAB - RM_TYPE_BASE;
  QEB_ASSERT(uType >= RM_TYPE_BASE && "rType >= XIDDomain_Resource");
  if (uType < RM_TYPE_BASE || uType >= RM_TYPE_MAX) return 0;
  return uType - RM_TYPE_BASE;
}

WSRM_Manager& WSRM_System::GetManager(uint16_t uType) { return m_managers[GetTableIndex(uType)]; }

uint16_t WSRM_System::RegisterCallbacks(uint16_t uType, WSRM_PrepareCallback pfnPrepare,
                                        WSRM_ReleaseCallback pfnRelease, WSRM_RefreshCallback pfnRefresh,
                                        bool bLoadRawFirst) {
  if (uType < RM_TYPE_BASE || uType >= RM_TYPE_MAX) return RM_TYPE_BASE;
  QEB_ASSERT(pfnPrepare && "prepare");
  QEB_ASSERT(pfnRelease && "destroy");
  WSRM_Manager& rManager = GetManager(uType);
  rManager.m_pfnPrepare = pfnPrepare;
  rManager.m_pfnRelease = pfnRelease;
  rManager.m_pfnRefresh = pfnRefresh;
  rManager.m_bLoadRawFirst = bLoadRawFirst;
  return rManager.m_uType != 0 ? rManager.m_uType : uType;
}

uint16_t WSRM_System::RegisterCollisionCallback(uint16_t uType, WSRM_CollisionCallback pfnCallback) {
  if (uType < RM_TYPE_BASE || uType >= RM_TYPE_MAX) return RM_TYPE_BASE;
  QEB_ASSERT(pfnCallback && "prepare");
  WSRM_Manager& rManager = GetManager(uType);
  rManager.m_pfnCollision = pfnCallback;
  return rManager.m_uType != 0 ? rManager.m_uType : uType;
}

bool WSRM_System::PrepareAll(uint16_t uType) {
  if (!m_bInitialised) return false;
  return GetManager(uType).PrepareAll(m_Mode);
}

uint16_t WSRM_System::GetTypeFromExtension(const std::string& strName) {
  const size_t uDot = strName.rfind('.');
  if (uDot == std::string::npos) return 0;
  std::string strExtension = strName.substr(uDot + 1);
  for (char& c : strExtension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const ExtensionRow& row : kExtensions)
    if (strExtension == row.pszExtension) return row.uType;
  return 0;
}

WSRM_Resource* WSRM_System::CreateResource(uint32_t uID, const std::string& strFileName) {
  const uint16_t uType = static_cast<uint16_t>(uID >> 16);
  WSRM_Resource* pResource = nullptr;
  if (uType == RM_TYPE_TEXTURE)
    pResource = new WSRM_Texture();
  else if (IsPrefabKind(uType))
    pResource = new WSRM_Resource(uType);
  QEB_ASSERT(pResource && "r");
  if (!pResource) return nullptr;
  pResource->SetFileName(strFileName);
  WSRM_Manager& rManager = GetManager(uType);
  const uint32_t uStored = rManager.Add(pResource, uID);
  return uStored ? rManager.GetByID(uStored) : nullptr;
}

bool WSRM_System::BuildPrefabFileName(const char* pszName, uint16_t uType, uint32_t uThemeIndex,
                                      std::string& strFull, std::string& strRelative) const {
  strFull.clear();
  strRelative.clear();
  const PrefabFolderRow* pRow = nullptr;
  for (const PrefabFolderRow& row : kPrefabFolders)
    if (row.uType == uType) pRow = &row;
  const char* pszTheme = WSRM_ThemeManager::GetInstance()->GetThemeName(uThemeIndex);
  if (!pszTheme) pszTheme = "shared";
  if (!pRow || !IsPlainFileName(pszName) || !IsPlainFileName(pszTheme)) return false;
  WSRM_String path;
  m_pPaths->Expand("[THEMES]", "<THEMES>", path);
  path.Replace("worldsystem:/", "worldsystem:");
  path.Remove('.');
  path.Replace('/', '\\');
  path += pszTheme;
  path += '\\';
  path += pRow->pszFolder;
  path += pszName;
  path += pRow->pszExtension;
  path.NormaliseSlashes();
  if (m_bArchiveMode) path.Replace(":/", ":");
  WSRM_String relative = path;
  WSRM_String root = m_pPaths->GetRoot();
  if (m_bArchiveMode) root.Replace(":/", ":");
  if (root.HasText()) relative.Remove(root.c_str());
  strFull = path.c_str();
  strRelative = relative.c_str();
  strRelative.erase(0, strRelative.find_first_not_of('/'));
  return !strRelative.empty();
}

namespace WSRM_SystemReport {
// Reports are formatted into 1,024 bytes; a longer text is cut.
void FormatV(char (&szText)[1024], const char* pszFormat, va_list args) {
  std::vsnprintf(szText, sizeof(szText), pszFormat ? pszFormat : "", args);
}
}  // namespace WSRM_SystemReport

// A warning goes on: the operation that raised it answers for itself. It
// reaches the host's log as a warning, so a layer that cannot be made or a
// world that half loaded is seen there.
void WSRM_InternalWarn(const char* pszFormat, ...) {
  char szText[1024];
  va_list args;
  va_start(args, pszFormat);
  WSRM_SystemReport::FormatV(szText, pszFormat, args);
  va_end(args);
  WS_Report(30, "%s", szText);
}

void WSRML_InternalError(const char* pszFormat, ...) {
  char szText[1024];
  va_list args;
  va_start(args, pszFormat);
  WSRM_SystemReport::FormatV(szText, pszFormat, args);
  va_end(args);
  QebAssertFailed("WSRM_System.cpp", __LINE__, szText);
  WS_Report(50, "%s", szText);
}

// --- resource lists ---------------------------------------------------------------

namespace WSRM_ResourceListImpl {

constexpr size_t kMaxLine = 2047;
// The largest list read (a list names at most 42,000 resources).
constexpr uint32_t kMaxListBytes = 16u << 20;

bool KeepsLeading(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("\t#./:<>[\\]", c) != nullptr;
}

std::string Trim(const std::string& s) {
  const char* kSpace = "\t\n\r ";
  const size_t b = s.find_first_not_of(kSpace);
  if (b == std::string::npos) return std::string();
  return s.substr(b, s.find_last_not_of(kSpace) - b + 1);
}

}  // namespace WSRM_ResourceListImpl

int32_t WSRM_System::StringToDomain(const char* pszName) {
  static const char* const kDomains[] = {"DEV_Private", "UGC_Public"};
  for (int32_t i = 0; i < 2; ++i)
    if (pszName && strcasecmp(pszName, kDomains[i]) == 0) return i;
  WS_Report(30, "[WSRM_Resource::StringToDomain] WARNING! INVALID WSRM_ResourceDomain string passed: '%s'",
            pszName ? pszName : "");
  return 0;
}

bool WSRM_System::LoadResourceList(const char* pszName) {
  using namespace WSRM_ResourceListImpl;
  if (pszName == nullptr || !m_pPaths) return false;
  // The system folder below the root token's storage path ("root:/UIData/"),
  // so that the engine's storage finds the list wherever the data lies.
  WSRM_String root, folder;
  m_pPaths->Expand("[ROOT]", "<ROOT>", root);
  m_pPaths->ExpandRelative("[SYSTEM]", "<SYSTEM>", folder);
  WSRM_String path(root.c_str());
  path += folder;
  path += pszName;
  path.NormaliseSlashes();
  IXStorage* pStorage = QebGetDefaultFileSystem();
  IXStream* pStream = nullptr;
  if (pStorage == nullptr || FAILED(pStorage->OpenStream(path.c_str(), kOpen_Read, &pStream)) || !pStream)
    return false;
  const uint32_t uSize = WS_BakedStream::Remaining(pStream);
  std::string strText(uSize <= kMaxListBytes ? uSize : 0u, '\0');
  const bool bRead = uSize > 0 && uSize <= kMaxListBytes && WS_BakedStream::ReadBytes(pStream, strText.data(), uSize);
  pStream->Release();
  if (!bRead) return false;
  return ReadResourceList(strText.data(), strText.size());
}

bool WSRM_System::ReadResourceList(const char* pData, size_t uSize) {
  using namespace WSRM_ResourceListImpl;
  if (pData == nullptr || uSize == 0) return false;
  std::string strVirtualFolder, strPrefabName, strKeyword;
  bool bPointSample = false;
  size_t uAt = 0;
  while (uAt < uSize) {
    while (uAt < uSize && !KeepsLeading(pData[uAt])) ++uAt;
    size_t uEnd = uAt;
    while (uEnd < uSize && pData[uEnd] != '\r' && pData[uEnd] != '\n') ++uEnd;
    const std::string strRaw(pData + uAt, std::min(uEnd - uAt, kMaxLine));
    uAt = uEnd;
    uint16_t uType = 0;
    int32_t iIndex = -1;
    if (!strRaw.empty() && strRaw[0] == '#') continue;
    const std::string strLine = Trim(strRaw);
    if (strLine.empty()) continue;
    const size_t uOpen = strLine.find('['), uClose = strLine.find(']');
    std::string strArgs;
    if (uOpen != std::string::npos && uClose != std::string::npos && uClose > uOpen) {
      strKeyword = strLine.substr(uOpen, uClose - uOpen + 1);
      for (char& c : strKeyword) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      strArgs = strLine.substr(uClose + 1);
    } else {
      strArgs = uOpen == std::string::npos ? strLine.substr(1) : strLine;
    }
    const auto has = [&](const char* psz) { return strKeyword.find(psz) != std::string::npos; };
    char szName[4096] = {};
    char szFile[2024] = {};
    char szAlias[2024] = {};
    int32_t iNumber = 0, iUnused = 0;
    const char* pszArgs = strArgs.c_str();
    if (has("end")) return true;
    if (has("pointsample")) {
      bPointSample = true;
    } else if (has("scenegraph_name") || has("scenegraph_desc")) {
      const int iRes = std::sscanf(pszArgs, " \"%4095[^\"]\" ", szName);
      QEB_ASSERT(iRes == 1 && "iRes == 1");
    } else if (has("prefab")) {
      const int iRes = std::sscanf(pszArgs, "%d %d %d \"%4095[^\"]\" \"%2023[^\"]\" ", &iIndex, &iNumber, &iUnused,
                                   szName, szFile);
      QEB_ASSERT(iRes == 5 && "iRes == 5");
      if (iRes == 5) {
        // A type that is no prefab kind names no table of prefabs.
        uType = iNumber > 0 && iNumber <= 0xFFFF && IsPrefabKind(static_cast<uint16_t>(iNumber))
                    ? static_cast<uint16_t>(iNumber)
                    : 0;
        QEB_ASSERT(uType != 0 && "res");
        strPrefabName = Trim(szName);
      } else {
        iIndex = -1;
      }
    } else if (has("theme")) {
      const std::string strTheme = Trim(strArgs);
      const WSRM_ThemeManager* pThemes = WSRM_ThemeManager::GetInstance();
      m_uListThemeID = strcasecmp(strTheme.c_str(), "shared") == 0 || !pThemes
                           ? 0u
                           : pThemes->FindThemeIndex(strTheme.c_str());
    } else if (has("dir")) {
      WSRM_String dir(Trim(strArgs).c_str());
      dir.NormaliseSlashes();
      m_strListDir = dir.c_str() ? dir.c_str() : "";
    } else if (has("domain")) {
      m_iListDomain = StringToDomain(Trim(strArgs).c_str());
    } else if (has("virtual_folder")) {
      strVirtualFolder = Trim(strArgs);
    } else if (has("texturealias")) {
      const int iRes = std::sscanf(pszArgs, "%d \"%2023[^\"]\" \"%2023[^\"]\" ", &iIndex, szFile, szAlias);
      QEB_ASSERT(iRes == 3 && "iRes == 3");
      uType = RM_TYPE_TEXTURE;
      if (iRes != 3) iIndex = -1;
    } else if (has("texture2d") || has("texture") || has("icon")) {
      const int iRes = std::sscanf(pszArgs, "%d \"%2023[^\"]\" ", &iIndex, szFile);
      QEB_ASSERT(iRes == 2 && "iRes == 2");
      uType = RM_TYPE_TEXTURE;
      if (iRes != 2) iIndex = -1;
    }
    if (uType == 0 || iIndex == -1) continue;
    if (m_DomainFilter != 2 && m_iListDomain != m_DomainFilter) continue;
    std::string strPath = m_strListDir + szFile;
    strPath.erase(std::remove(strPath.begin(), strPath.end(), '"'), strPath.end());
    if (m_bRemapMode && uType != RM_TYPE_TEXTURE && GetManager(uType).FindByName(strPath)) continue;
    // An index that is no 16-bit index names no slot.
    WSRM_Resource* pResource =
        iIndex >= 0 && iIndex <= 0xFFFF
            ? CreateResource((static_cast<uint32_t>(uType) << 16) | static_cast<uint32_t>(iIndex), strPath)
            : nullptr;
    QEB_ASSERT(pResource && "res");
    if (pResource) {
      WSRM_String full;
      if (m_pPaths) full += m_pPaths->GetRoot();
      full += strPath.c_str();
      full.NormaliseSlashes();
      pResource->SetFilePath(full.c_str() ? full.c_str() : "");
      if (uType != RM_TYPE_TEXTURE) pResource->SetName(strPrefabName);
      if (m_uListThemeID != 0) pResource->SetThemeID(m_uListThemeID);
      if (auto* pTexture = dynamic_cast<WSRM_Texture*>(pResource)) pTexture->SetNearestFilter(bPointSample);
    }
    strVirtualFolder.clear();
    bPointSample = false;
  }
  return true;
}
