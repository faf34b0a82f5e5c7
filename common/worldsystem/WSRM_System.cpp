/*
 * Keeps the world system's textures and prefabs in tables of numbered slots and finds them by ID,
 * by relative path or by source ID. WSRM_System picks the table from the type in an ID's upper 16
 * bits, and WSRM_Manager owns the resources in its slots, indexed by the lower 16 bits. Start-up
 * sets paths, then the archive alias, themes and tables, and then reads text lists whose entries
 * pass through CreateResource into Add. Saving runs the other way: the resources write themselves
 * back as list lines, sharing a writer state that leaves out repeated headings.
 */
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
#include "common/eventsystem/XID_TypeIDSystem.h"
#include "common/worldsystem/WSRM_File.h"
#include "common/worldsystem/WSRM_Prefab.h"
#include "common/worldsystem/WSRM_Texture.h"
#include "common/worldsystem/WSRM_Theme.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "common/worldsystem/WS_BakedStream.h"
#include "common/worldsystem/WS_Report.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xwad/XWadSystem.h"

namespace {

// Owned through GetInstance and DestroyInstance. The static path helpers read it with
// PeekInstance, so they never create the system as a side effect.
WSRM_System* c_pTheRmInstance = nullptr;

// Maps a file extension, without its dot, to a resource type for lookups that give no type.
struct ExtensionRow {
  const char* pszExtension;
  uint16_t uType;
};
// Extensions must be in lower case here, because GetTypeFromExtension lowers the name it is given
// but not these rows. Several extensions may share a type, as wld and sgr do.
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

// Gives a prefab kind its folder below a theme and its extension, here with the dot because it is
// appended as it stands.
struct PrefabFolderRow {
  uint16_t uType;
  const char* pszFolder;
  const char* pszExtension;
};
// A kind without a row cannot get a file name from BuildPrefabFileName. The backslashes are
// normalised there, once the whole path is joined.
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
  // The leading dot test covers hidden names as well as "." and "..".
  if (!pszName || !*pszName || pszName[0] == '.' || std::strlen(pszName) > 200) return false;
  // This refuses two dots anywhere, so "a..b" fails although it is not a parent step.
  if (std::strstr(pszName, "..")) return false;
  for (const char* p = pszName; *p; ++p) {
    // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed, and
    // the control character test would refuse names with non-ASCII letters.
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
  }
  return true;
}

}  // namespace

// -- WSRM_Manager -----------------------------------------------------------------

WSRM_Manager::~WSRM_Manager() { Clear(); }

// Starts from an empty table, and Clear also drops the callbacks, so they have to be registered
// after Init. On failure m_Resources is left empty, which the other methods take as a table not
// set up: Add then returns 0 and lookups find nothing.
bool WSRM_Manager::Init(uint32_t uCapacity, uint16_t uType) {
  Clear();
  m_uType = uType;
  try {
    // Slot 0 stands for "no index" and is never filled, so the table is larger than the capacity:
    // 100 gives 102 slots, numbered 0 to 101. m_NameHashes runs parallel to m_Resources and must
    // keep the same size.
    m_Resources.resize(static_cast<size_t>(uCapacity) + 2);
    m_NameHashes.assign(static_cast<size_t>(uCapacity) + 2, 0u);
  } catch (const std::bad_alloc&) {
    m_Resources.clear();
    return false;
  }
  if (!m_uid.Initialise(uCapacity + 2, false)) {
    m_Resources.clear();
    return false;
  }
  return true;
}

// Forgets the type and the callbacks as well as the resources. The slots keep their number, since
// FreeAll empties them without shrinking the vectors.
void WSRM_Manager::Clear() {
  m_uType = 0;
  m_pfnPrepare = nullptr;
  m_pfnRelease = nullptr;
  m_pfnCollision = nullptr;
  m_pfnRefresh = nullptr;
  m_bLoadRawFirst = false;
  FreeAll();
}

// Destroys the resources and zeroes the hashes and the ID allocator together, so the three agree
// that no slot is taken. The allocator is reset only if it has a capacity, as Clear also runs on a
// table that was never set up.
void WSRM_Manager::FreeAll() {
  for (auto& pResource : m_Resources) pResource.reset();
  std::fill(m_NameHashes.begin(), m_NameHashes.end(), 0u);
  if (m_uid.GetCapacity()) m_uid.Reset();
}

// Takes ownership at once, so a resource that is turned down is destroyed here and the caller must
// not touch its pointer after a result of 0. Lower bits of 0 ask for a free index, other values
// claim that very slot. The result is the full ID under which the resource is stored.
uint32_t WSRM_Manager::Add(WSRM_Resource* pResource, uint32_t uID) {
  std::unique_ptr<WSRM_Resource> pOwned(pResource);
  // A path already in the table keeps its first resource and the new one is dropped. An empty path
  // never counts as a duplicate, because FindIndexByName answers -1 for it.
  if (m_Resources.empty() || !pOwned || FindIndexByName(pOwned->GetRelativePath().c_str()) >= 0) return 0;
  uint32_t uIndex = uID & 0xFFFFu;
  if (uIndex != 0) {
    // On a clash of indices the newcomer wins, the opposite of a clash of names. The index stays
    // marked as used and is reserved again below.
    if (uIndex < m_Resources.size() && m_uid.IsUsed(uIndex)) {
      WSRML_InternalError("Resource Manager ERROR: Duplicate ID [%d] --> %s\n", static_cast<int>(uIndex),
                          pOwned->GetFilePath().c_str());
      // The earlier occupant leaves the table, which owns it: it goes.
      m_Resources[uIndex].reset();
      // The hash goes with its resource, so that a slot emptied here cannot match a name search.
      m_NameHashes[uIndex] = 0;
    }
    if (uIndex < m_Resources.size()) m_uid.ReserveUniqueID(uIndex);
  } else {
    const int32_t iFree = m_uid.AllocateUniqueID();
    if (iFree <= 0) return 0;
    uIndex = static_cast<uint32_t>(iFree);
  }
  // An explicit index beyond the table skipped the reservation above and ends here with 0.
  QEB_ASSERT(uIndex < m_Resources.size() && "idx < (int)m_uid.GetMaxID()");
  if (uIndex >= m_Resources.size()) return 0;
  // The type bits come from the caller and the index from the slot: 0x00050000 with free index 7
  // becomes 0x00050007.
  const uint32_t uFinal = (uID & 0xFFFF0000u) | uIndex;
  pOwned->SetID(XID::FromU32(uFinal));
  pOwned->SetManager(this);
  // The hash must be read before the move on the next line, which leaves pOwned null.
  m_NameHashes[uIndex] = pOwned->GetRelativePathHash();
  m_Resources[uIndex] = std::move(pOwned);
  return uFinal;
}

// Goes by the index alone, without comparing the type bits with those of the occupant. Resource,
// hash and index are given up together, so the index can be handed out again.
void WSRM_Manager::RemoveByID(uint32_t uID) {
  const uint32_t uIndex = uID & 0xFFFFu;
  if (uIndex == 0 || uIndex >= m_Resources.size()) return;
  m_Resources[uIndex].reset();
  m_NameHashes[uIndex] = 0;
  m_uid.FreeUniqueID(uIndex);
}

// Keeps the stored hash in step with a changed path; with a stale hash FindIndexByName would pass
// the resource over. The slot must hold this very object, because a resource can get its path
// before Add has stored it, as in CreateResource.
void WSRM_Manager::OnPathChanged(const WSRM_Resource* pResource) {
  const uint32_t uIndex = pResource ? pResource->GetID().GetIndex() : 0u;
  if (uIndex != 0 && uIndex < m_Resources.size() && m_Resources[uIndex].get() == pResource)
    m_NameHashes[uIndex] = pResource->GetRelativePathHash();
}

// An ID without type bits is refused, so a bare index finds nothing. The type itself is not
// compared with the occupant's.
WSRM_Resource* WSRM_Manager::GetByID(uint32_t uID) const {
  const uint32_t uIndex = uID & 0xFFFFu;
  if ((uID >> 16) == 0 || uIndex == 0 || uIndex >= m_Resources.size()) return nullptr;
  return m_Resources[uIndex].get();
}

// Compares the hash first and the text only when the hashes agree, which settles two paths sharing
// a hash. Returns the slot or -1; slot 0 is never searched, so a hit is always above 0.
int32_t WSRM_Manager::FindIndexByName(const char* pszName) const {
  if (!pszName || !*pszName || m_Resources.empty()) return -1;
  const WSRM_String name(pszName);
  const uint32_t uHash = static_cast<uint32_t>(name.Hash());
  // The search stops after the highest index in use and never runs past the table: with 12 as the
  // highest of 102 slots it looks at 1 to 12.
  const uint32_t uEnd = std::min<uint32_t>(m_uid.GetHighest() + 1, static_cast<uint32_t>(m_Resources.size()));
  for (uint32_t i = 1; i < uEnd; ++i) {
    if (m_NameHashes[i] != uHash) continue;
    const WSRM_Resource* pResource = m_Resources[i].get();
    if (pResource && pResource->GetRelativePath() == name) return static_cast<int32_t>(i);
  }
  return -1;
}

WSRM_Resource* WSRM_Manager::FindByName(const char* pszName) const {
  const int32_t iIndex = FindIndexByName(pszName);
  return iIndex >= 0 ? m_Resources[static_cast<uint32_t>(iIndex)].get() : nullptr;
}

// Source IDs have no index of their own, so this walks the whole table. Both halves of the ID must
// be set, which keeps resources with a zero source ID from matching.
WSRM_Resource* WSRM_Manager::FindBySourceID(uint32_t uID) const {
  if ((uID >> 16) == 0 || (uID & 0xFFFFu) == 0) return nullptr;
  for (const auto& pResource : m_Resources)
    if (pResource && pResource->GetSourceID().ToU32() == uID) return pResource.get();
  return nullptr;
}

// Counts filled slots rather than the IDs the allocator has marked as used.
uint32_t WSRM_Manager::GetCount() const {
  return static_cast<uint32_t>(
      std::count_if(m_Resources.begin(), m_Resources.end(), [](const auto& p) { return p != nullptr; }));
}

// Modes other than 2 prepare nothing and still report success. A resource that has its asset is
// passed over, so a repeated call works on those still without one. A failed resource does not
// stop the rest or change the result.
bool WSRM_Manager::PrepareAll(int32_t iMode) {
  if (iMode != 2) return true;
  for (auto& pResource : m_Resources) {
    if (!pResource || pResource->GetAsset()) continue;
    if (m_bLoadRawFirst) {
      const bool bResult = pResource->LoadRawData();
      QEB_ASSERT(bResult == true && "bResult == true");
      // The callback is not run on a resource whose raw data did not load.
      if (!bResult) continue;
    }
    if (!m_pfnPrepare) continue;
    pResource->SetAsset(m_pfnPrepare(pResource.get()));
    QEB_ASSERT(pResource->GetAsset() && "m_asset");
  }
  return true;
}

// -- WSRM_System --------------------------------------------------------------------

WSRM_System::WSRM_System()
    : m_pPaths(std::make_unique<WSRM_Paths>()), m_pThemeManager(std::make_unique<WSRM_ThemeManager>()) {
  Reset();
}

// The resources go before the theme manager is shut down, the same order as in Shutdown.
WSRM_System::~WSRM_System() {
  for (WSRM_Manager& rManager : m_managers) rManager.Clear();
  m_pThemeManager->Shutdown();
}

WSRM_System* WSRM_System::GetInstance() {
  if (!c_pTheRmInstance) c_pTheRmInstance = new WSRM_System();
  QEB_ASSERT(c_pTheRmInstance && "c_pTheInstance");
  return c_pTheRmInstance;
}

// Returns null before the first GetInstance and after DestroyInstance, so callers have to test it.
WSRM_System* WSRM_System::PeekInstance() { return c_pTheRmInstance; }

void WSRM_System::DestroyInstance() {
  delete c_pTheRmInstance;
  c_pTheRmInstance = nullptr;
}

// Puts the settings back to their start values and leaves tables and paths alone. A domain filter
// of 2 lets entries of all domains through when a list is read.
void WSRM_System::Reset() {
  m_strBaseDir.clear();
  m_ListRoot.Clear();
  m_CurrentDir.Clear();
  m_pCurrentTheme = nullptr;
  m_CurrentDomain = 0;
  m_DomainFilter = 2;
  m_bRemapMode = false;
  m_bEditorRunMode = false;
  m_bInitialised = false;
}

// RM_TYPE_PREFAB itself is left out: it names the shared table, while the concrete kinds name what
// is stored in it.
bool WSRM_System::IsPrefabKind(uint16_t uType) {
  return uType > RM_TYPE_BASE && uType < RM_TYPE_MAX && uType != RM_TYPE_TEXTURE && uType != RM_TYPE_PREFAB;
}

bool WSRM_System::ReadsFromArchives(const XWadSystem& rWadSystem) {
  return rWadSystem.GetArchiveCount() > 0 && !rWadSystem.IsReserved();
}

// The static casts check nothing at run time, so the object registered under this class ID has to
// be an XWadSystem.
XWadSystem* WSRM_System::FindArchiveSystem() {
  IXUnknown* pObject = Qebmo::GetInstance()->GetObject(CLSID_XWadSystem);
  return pObject ? static_cast<XWadSystem*>(static_cast<IXWadSystem*>(pObject)) : nullptr;
}

// Decides between archives and loose files. With archives it points the alias "worldsystem" at the
// uidata folder and changes the root text to "uidata:"; without them the root stays as configured.
// It expands [ROOT], so the paths must be initialised first.
void WSRM_System::MountArchiveAlias() {
  XWadSystem* pWadSystem = FindArchiveSystem();
  QEB_ASSERT(pWadSystem != NULL && "pWadSystem != NULL");
  m_bArchiveMode = pWadSystem && ReadsFromArchives(*pWadSystem);
  if (!m_bArchiveMode) return;
  IXStorage* pStorage = QebGetDefaultFileSystem();
  QEB_ASSERT(pStorage != NULL && "pStorage != NULL");
  if (!pStorage) return;
  WSRM_String target;
  m_pPaths->Expand("[ROOT]", "<WAD>", target);
  target += "uidata/";
  pStorage->AddAlias("worldsystem", target.c_str(), nullptr);
  m_pPaths->SetRoot("uidata:");
}

// Sets up paths, themes and empty tables without reading a list. A failed step returns at once
// with m_bInitialised still false, and PrepareAll then refuses to run.
bool WSRM_System::InitialiseTables(int32_t iMode, const char* pszBaseDir, bool bRemapMode, bool bEditorRunMode) {
  m_bInitialised = false;
  m_bRemapMode = bRemapMode;
  m_bEditorRunMode = bEditorRunMode;
  XID_TypeIDSystem::GetInstance();
  QEB_ASSERT(iMode < RM_MODE_MAX && "mode < RM_MODE_MAX");
  m_Mode = iMode;
  if (!pszBaseDir || !*pszBaseDir) return false;
  m_strBaseDir = pszBaseDir;
  // The configuration file's name only selects the default tokens.
  const std::string strConfig = m_strBaseDir + "\\WorldSystemPaths.txt";
  if (!m_pPaths->Initialise(m_strBaseDir.c_str(), strConfig.c_str())) {
    WSRML_InternalError("Cannot Find WorldSystemPaths.txt configuration file");
    return false;
  }
  // Has to follow the path set-up it expands from, and comes before the theme manager so that this
  // one starts with the final root.
  MountArchiveAlias();
  if (!m_pThemeManager->Initialise()) {
    WSRML_InternalError("Cannot initialise the World Resource System --> Theme Manager Issue");
    return false;
  }
  if (!m_managers[GetTableIndex(RM_TYPE_TEXTURE)].Init(kTextureCapacity, RM_TYPE_TEXTURE)) return false;
  if (!m_managers[GetTableIndex(RM_TYPE_PREFAB)].Init(kPrefabCapacity, RM_TYPE_PREFAB)) return false;
  m_bInitialised = true;
  return true;
}

// Adds the theme file and the resource lists to InitialiseTables. The flag is taken back until
// they have all loaded, so a half-loaded system does not count as initialised.
bool WSRM_System::Initialise(int32_t iMode, const char* pszBaseDir, bool bRemapMode, bool bEditorRunMode) {
  if (!InitialiseTables(iMode, pszBaseDir, bRemapMode, bEditorRunMode)) return false;
  m_bInitialised = false;
  // Themes load before the lists, because a [THEME] line in a list is looked up by name among
  // them.
  if (!m_pThemeManager->SerialiserIn(m_bDemoLists ? kDemoThemeFileName : WSRM_ThemeManager::kFileName)) {
    WSRM_InternalWarn("Cannot initialise the World Resource System --> Theme Manager Load Issue");
    return false;
  }
  for (const char* pszList : {"system_reslist.txt", "reslist.txt", kDemoResourceListName}) {
    // This compares pointers and not text, which works because the loop takes its third name from
    // the same constant.
    if (pszList == kDemoResourceListName && !m_bDemoLists) continue;
    if (!LoadResourceList(pszList)) {
      WSRM_InternalWarn("Cannot initialise the World Resource System --> Could not open %s", pszList);
      return false;
    }
  }
  m_bInitialised = true;
  return true;
}

// Leaves the singleton in place but without resources, types or callbacks; a new Initialise and
// new registrations are needed before further use.
void WSRM_System::Shutdown() {
  for (WSRM_Manager& rManager : m_managers) rManager.Clear();
  m_pThemeManager->Shutdown();
  m_pCurrentTheme = nullptr;
  m_bInitialised = false;
}

// Cuts off a folder that stands before the storage alias. If the root text were "D:/data/root:/"
// and the alias "root:/", then "D:/data/root:/UIData/a.png" would become "root:/UIData/a.png".
// Other paths come back unchanged, and a null path gives an empty string.
std::string WSRM_System::StoragePathOf(const char* pszPath) {
  std::string strPath = pszPath ? pszPath : "";
  const WSRM_System* pSystem = PeekInstance();
  if (!pSystem || !pSystem->m_pPaths) return strPath;
  WSRM_String alias;
  if (!pSystem->GetPaths().Expand("[ROOT]", "<ROOT>", alias) || alias.IsEmpty()) return strPath;
  const std::string strRoot = pSystem->GetPaths().GetRoot().c_str();
  const std::string strAlias = alias.c_str();
  // The root must be longer than the alias and end with it; if the two are equal there is no
  // folder to cut.
  const bool bFolderBeforeAlias = strRoot.size() > strAlias.size() &&
                                  strRoot.compare(strRoot.size() - strAlias.size(), strAlias.size(), strAlias) == 0;
  if (bFolderBeforeAlias && strPath.compare(0, strRoot.size(), strRoot) == 0)
    strPath = strAlias + strPath.substr(strRoot.size());
  return strPath;
}

// A root of "." is not removed, since it stands for the current folder and its dot could match
// inside a file name.
void WSRM_System::RemoveRootText(WSRM_String& rPath) {
  const WSRM_System* pSystem = PeekInstance();
  if (!pSystem) return;
  const WSRM_String& root = pSystem->GetPaths().GetRoot();
  if (root.HasText() && root != ".") rPath.Remove(root.c_str());
}

WSRM_String WSRM_System::SystemFilePath(const char* pszName, bool bLastComponent) const {
  // The system folder below the root token's storage path ("root:/UIData/"),
  // so that the engine's storage finds the file wherever the data lies.
  WSRM_String root, folder;
  m_pPaths->Expand("[ROOT]", "<ROOT>", root);
  m_pPaths->ExpandRelative("[SYSTEM]", "<SYSTEM>", folder);
  WSRM_String path(root.c_str());
  path += folder;
  WSRM_String name(pszName ? pszName : "");
  // Saving and the write test keep just the last component, so a name with folders in it still
  // lands in the system folder. Loading passes the name on whole.
  if (bLastComponent) {
    name.NormaliseSlashes();
    name.StripPath();
  }
  path += name;
  path.NormaliseSlashes();
  return path;
}

bool WSRM_System::IsSystemFileWritable(const char* pszName) const {
  const WSRM_String path = SystemFilePath(pszName, true);
  // The write test needs a path of the host; if the storage has none to give, the storage path
  // itself is tried.
  const std::string strHost = QebHostPathOf(path.c_str());
  return WSRM_File::IsFileWritable(strHost.empty() ? path.c_str() : strHost.c_str());
}

// Folds all prefab kinds into the one prefab table, so they share its indices: a land and a decal
// cannot both hold index 12. Types out of range give table 0, which is why the lookups check the
// range before they call this.
uint32_t WSRM_System::GetTableIndex(uint16_t uType) {
  if (IsPrefabKind(uType)) return RM_TYPE_PREFAB - RM_TYPE_BASE;
  QEB_ASSERT(uType >= RM_TYPE_BASE && "rType >= XIDDomain_Resource");
  if (uType < RM_TYPE_BASE || uType >= RM_TYPE_MAX) return 0;
  return uType - RM_TYPE_BASE;
}

WSRM_Manager& WSRM_System::GetManager(uint16_t uType) { return m_managers[GetTableIndex(uType)]; }

// Registering for one prefab kind sets the callbacks for all of them, as they share a manager. The
// result is the type of the table once it is set up, so a decal type comes back as RM_TYPE_PREFAB.
// RM_TYPE_BASE signals a type out of range.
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

// Looks at the text after the last dot, without regard to case: "wall.old.PNG" gives "png" and so
// a texture. No dot, nothing after it or an unknown extension gives 0.
uint16_t WSRM_System::GetTypeFromExtension(const std::string& strName) {
  const size_t uDot = strName.rfind('.');
  if (uDot == std::string::npos) return 0;
  std::string strExtension = strName.substr(uDot + 1);
  for (char& c : strExtension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const ExtensionRow& row : kExtensions)
    if (strExtension == row.pszExtension) return row.uType;
  return 0;
}

// The upper half of the ID chooses the class and the lower half the slot. Returns null if the type
// has no class or Add turns the resource down.
WSRM_Resource* WSRM_System::CreateResource(uint32_t uID, const char* pszFilePath) {
  const uint16_t uType = static_cast<uint16_t>(uID >> 16);
  WSRM_Resource* pResource = nullptr;
  if (uType == RM_TYPE_TEXTURE)
    pResource = new WSRM_Texture();
  else if (IsPrefabKind(uType))
    pResource = new WSRM_Prefab();
  QEB_ASSERT(pResource && "r");
  if (!pResource) return nullptr;
  // The path must be set before Add, which takes both the duplicate check and the stored hash from
  // it.
  if (pszFilePath) pResource->SetFilePath(pszFilePath);
  WSRM_Manager& rManager = GetManager(uType);
  const uint32_t uStored = rManager.Add(pResource, uID);
  // Fetched again by ID because Add owns the object and may have destroyed it.
  return uStored ? rManager.GetByID(uStored) : nullptr;
}

// Maps families of indices to a representative and keeps the type bits. 2000 to 2999 become 2000,
// and 4000 to 8999 fall to the start of their block of 500: 4730 gives 4730 - 230 = 4500. Other
// indices stay as they are.
uint32_t WSRM_System::RemapID(uint32_t uID) {
  const uint32_t uIndex = uID & 0xFFFFu;
  uint32_t uNew = uIndex;
  if (uIndex >= 2000 && uIndex <= 2999)
    uNew = 2000;
  else if (uIndex >= 4000 && uIndex <= 8999)
    uNew = uIndex - (uIndex - 4000) % 500;
  return (uID & 0xFFFF0000u) | uNew;
}

WSRM_String WSRM_System::RemapName(const char* pszName) {
  // This program ships no resource families, so the family table is empty
  // and every name stays as it is.
  return WSRM_String(pszName);
}

// A type of 0 is worked out from the extension. The name is the path relative to the root, since
// that is what the tables compare.
WSRM_Resource* WSRM_System::FindResourceByName(const char* pszName, uint16_t uType) {
  if (m_bRemapMode) {
    const WSRM_String remapped = RemapName(pszName);
    // The flag is cleared for the inner call, which would otherwise remap again without end, and
    // set again afterwards.
    m_bRemapMode = false;
    WSRM_Resource* pFound = FindResourceByName(remapped.c_str(), uType);
    m_bRemapMode = true;
    return pFound;
  }
  if (!pszName || !*pszName) return nullptr;
  if (uType == 0) uType = GetTypeFromExtension(pszName);
  if (uType == 0) return nullptr;
  WSRM_String name(pszName);
  name.NormaliseSlashes();
  if (uType <= RM_TYPE_BASE || uType >= RM_TYPE_MAX) return nullptr;
  return GetManager(uType).FindByName(name.c_str());
}

// In remap mode the caller may get the representative of a family and not the resource with the ID
// asked for. The slot decides, so the type bits pick the table but are not compared with the
// occupant's.
WSRM_Resource* WSRM_System::GetResourceByID(uint32_t uID) {
  if (m_bRemapMode) {
    m_bRemapMode = false;
    WSRM_Resource* pFound = GetResourceByID(RemapID(uID));
    m_bRemapMode = true;
    return pFound;
  }
  const uint16_t uType = static_cast<uint16_t>(uID >> 16);
  const uint32_t uIndex = uID & 0xFFFFu;
  if (uType <= RM_TYPE_BASE || uType >= RM_TYPE_MAX || uIndex == 0) return nullptr;
  const WSRM_Manager& rManager = m_managers[GetTableIndex(uType)];
  if (uIndex >= rManager.GetSlotCount()) return nullptr;
  return rManager.m_Resources[uIndex].get();
}

// A result of 0 also covers the case that no such resource exists.
uint32_t WSRM_System::RefreshByID(uint32_t uID) {
  WSRM_Resource* pResource = GetResourceByID(uID);
  return pResource ? pResource->Refresh() : 0u;
}

uint32_t WSRM_System::RefreshByName(const char* pszName, uint16_t uType) {
  WSRM_Resource* pResource = FindResourceByName(pszName, uType);
  return pResource ? pResource->Refresh() : 0u;
}

// Works on the exact ID even in remap mode, unlike GetResourceByID.
void WSRM_System::RemoveResourceByID(uint32_t uID) {
  const uint16_t uType = static_cast<uint16_t>(uID >> 16);
  if (uType <= RM_TYPE_BASE || uType >= RM_TYPE_MAX || (uID & 0xFFFFu) == 0) return;
  GetManager(uType).RemoveByID(uID);
}

WSRM_Resource* WSRM_System::FindResourceBySourceID(uint32_t uID) {
  const uint16_t uType = static_cast<uint16_t>(uID >> 16);
  if (uType <= RM_TYPE_BASE || uType >= RM_TYPE_MAX) return nullptr;
  return GetManager(uType).FindBySourceID(uID);
}

// Joins theme root, theme, kind folder, name and extension. A decal "Oak" in a theme index without
// a name ends in "shared/decal/Oak.dec". strFull is the complete path and strRelative the same
// path without the root, the form the tables search by.
bool WSRM_System::BuildPrefabFileName(const char* pszName, uint16_t uType, uint32_t uThemeIndex,
                                      std::string& strFull, std::string& strRelative) const {
  strFull.clear();
  strRelative.clear();
  const PrefabFolderRow* pRow = nullptr;
  for (const PrefabFolderRow& row : kPrefabFolders)
    if (row.uType == uType) pRow = &row;
  const char* pszTheme = m_pThemeManager->GetThemeName(uThemeIndex);
  if (!pszTheme) pszTheme = "shared";
  // The theme name becomes a folder in the path, so it has to pass the same test as the file name.
  if (!pRow || !IsPlainFileName(pszName) || !IsPlainFileName(pszTheme)) return false;
  WSRM_String path;
  m_pPaths->Expand("[THEMES]", "<THEMES>", path);
  path.Replace("worldsystem:/", "worldsystem:");
  // Dots are taken out before the name and extension are added, so those keep theirs.
  path.Remove('.');
  path.Replace('/', '\\');
  path += pszTheme;
  path += '\\';
  path += pRow->pszFolder;
  path += pszName;
  path += pRow->pszExtension;
  path.NormaliseSlashes();
  // In archive mode the path and the root below get the same treatment of ":/", as otherwise the
  // root text would not be found in the path.
  if (m_bArchiveMode) path.Replace(":/", ":");
  WSRM_String relative = path;
  WSRM_String root = m_pPaths->GetRoot();
  if (m_bArchiveMode) root.Replace(":/", ":");
  if (root.HasText()) relative.Remove(root.c_str());
  strFull = path.c_str();
  strRelative = relative.c_str();
  // Drops the slashes the removed root leaves in front. If nothing else is left the string becomes
  // empty and the method returns false.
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
  // The text goes through "%s" because it is already formatted, and a percent sign in a file name
  // must not be read as a format again.
  WS_Report(30, "%s", szText);
}

// Sends the same formatted text to the assertion handler and to the log, at a higher level than a
// warning.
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

// Tells where a line may begin; other characters in front of it are skipped. Line ends are not in
// the set, and that is how the reader steps from one line to the next.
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

int32_t WSRM_System::StringToDomain(const char* pszName) { return WSRM_Resource::StringToDomain(pszName); }

// Fails if the file cannot be loaded, and also if it is empty, which ReadResourceList refuses.
bool WSRM_System::LoadResourceList(const char* pszName) {
  if (pszName == nullptr || !m_pPaths) return false;
  const WSRM_String path = SystemFilePath(pszName, false);
  uint32_t uSize = 0;
  std::unique_ptr<uint8_t[]> pText(WSRM_File::LoadThroughStorage(path.c_str(), uSize));
  if (!pText) return false;
  const uint32_t uBefore = m_managers[GetTableIndex(RM_TYPE_TEXTURE)].GetCount() + m_managers[GetTableIndex(RM_TYPE_PREFAB)].GetCount();
  const bool bRead = ReadResourceList(reinterpret_cast<const char*>(pText.get()), uSize);
  const uint32_t uAfter = m_managers[GetTableIndex(RM_TYPE_TEXTURE)].GetCount() + m_managers[GetTableIndex(RM_TYPE_PREFAB)].GetCount();
  // The figure is the growth of both tables. An entry that replaces the holder of its index adds
  // nothing to it: ten new entries, two of them with the same index, report nine.
  WS_Report(20, "WSRM_System::LoadResourceList --> %u resources read from %s", uAfter - uBefore, pszName);
  return bRead;
}

// Reads keyword lines that set a context and entry lines that create resources in it. Folder,
// theme and domain are members and carry over from one list to the next; virtual folder, prefab
// name, keyword and texture marks start afresh. A bad entry is skipped and reading goes on, so the
// result is true for any list with content.
bool WSRM_System::ReadResourceList(const char* pData, size_t uSize) {
  using namespace WSRM_ResourceListImpl;
  if (pData == nullptr || uSize == 0) return false;
  m_ListRoot = m_pPaths ? m_pPaths->GetRoot() : WSRM_String();
  std::string strVirtualFolder, strPrefabName, strKeyword;
  bool bPointSample = false;
  bool bIcon = false;
  size_t uAt = 0;
  while (uAt < uSize) {
    while (uAt < uSize && !KeepsLeading(pData[uAt])) ++uAt;
    size_t uEnd = uAt;
    while (uEnd < uSize && pData[uEnd] != '\r' && pData[uEnd] != '\n') ++uEnd;
    if (uEnd - uAt > kMaxLine)
      WSRM_InternalWarn("WSRM_System::LoadResourceList --> A line of %zu characters is cut to %zu", uEnd - uAt,
                        kMaxLine);
    const std::string strRaw(pData + uAt, std::min(uEnd - uAt, kMaxLine));
    // Moves on before the first continue below; otherwise a comment line would be read for ever.
    uAt = uEnd;
    uint16_t uType = 0;
    int32_t iIndex = -1;
    bool b2D = false;
    if (!strRaw.empty() && strRaw[0] == '#') continue;
    const std::string strLine = Trim(strRaw);
    if (strLine.empty()) continue;
    const size_t uOpen = strLine.find('['), uClose = strLine.find(']');
    std::string strArgs;
    if (uOpen != std::string::npos && uClose != std::string::npos && uClose > uOpen) {
      // The keyword outlives the line, so a line without brackets is read under the last keyword
      // seen.
      strKeyword = strLine.substr(uOpen, uClose - uOpen + 1);
      for (char& c : strKeyword) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      strArgs = strLine.substr(uClose + 1);
    } else {
      strArgs = uOpen == std::string::npos ? strLine.substr(1) : strLine;
    }
    // Keywords are matched by substring, so the order of the tests matters: "texturealias" has to
    // be tested before "texture", which it contains.
    const auto has = [&](const char* psz) { return strKeyword.find(psz) != std::string::npos; };
    char szName[4096] = {};
    char szFile[2024] = {};
    char szAlias[2024] = {};
    int32_t iNumber = 0, iUnused = 0;
    const char* pszArgs = strArgs.c_str();
    // Ends the whole list, and what follows is not read.
    if (has("end")) return true;
    if (has("pointsample")) {
      bPointSample = true;
    } else if (has("scenegraph_name") || has("scenegraph_desc")) {
      // The widths in the formats are one less than the buffers, leaving room for the terminating
      // zero.
      const int iRes = std::sscanf(pszArgs, " \"%4095[^\"]\" ", szName);
      QEB_ASSERT(iRes == 1 && "iRes == 1");
    } else if (has("prefab")) {
      // The fields are index, type, theme ID, name and file. The theme ID is read to get past it
      // and not used, since the theme comes from the last [THEME] line.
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
      // The shared theme is held as null, and entries under it get no theme ID set.
      m_pCurrentTheme = strcasecmp(strTheme.c_str(), "shared") == 0
                            ? nullptr
                            : m_pThemeManager->FindThemeByName(strTheme.c_str());
    } else if (has("dir")) {
      WSRM_String dir(Trim(strArgs).c_str());
      dir.NormaliseSlashes();
      // A refused folder is still stored, but the flag drops the entries below it until another
      // [DIR] line is accepted.
      m_bCurrentDirRefused = !IsListDirectoryAllowed(dir);
      if (m_bCurrentDirRefused)
        WSRM_InternalWarn("WSRM_System::LoadResourceList --> [DIR] %s leaves the data folders: its entries are refused",
                          dir.c_str());
      m_CurrentDir = dir;
    } else if (has("domain")) {
      m_CurrentDomain = StringToDomain(Trim(strArgs).c_str());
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
      b2D = has("texture2d");
      if (has("icon") && !has("texture")) bIcon = true;
      if (iRes != 2) iIndex = -1;
    }
    // Lines that just set context stop here, as do entries whose fields could not be read.
    if (uType == 0 || iIndex == -1) continue;
    // With a filter of 1, for example, entries under domain 0 are left out.
    if (m_DomainFilter != 2 && m_CurrentDomain != m_DomainFilter) continue;
    if (m_bCurrentDirRefused) continue;
    // No separator is put in, so a [DIR] line has to end with one: "themes/shared/" and "a.dds"
    // give "themes/shared/a.dds".
    std::string strPath = std::string(m_CurrentDir.c_str()) + szFile;
    strPath.erase(std::remove(strPath.begin(), strPath.end(), '"'), strPath.end());
    // In remap mode a prefab already present stays, and the later entry is dropped without a
    // message.
    if (m_bRemapMode && uType != RM_TYPE_TEXTURE && FindResourceByName(strPath.c_str(), uType)) continue;
    WSRM_String full(m_pPaths ? m_pPaths->GetRoot().c_str() : "");
    // A root of "." would otherwise run into the first folder's name.
    if (full == ".") full.Clear();
    full += strPath.c_str();
    full.NormaliseSlashes();
    // An index that is no 16-bit index names no slot.
    WSRM_Resource* pResource =
        iIndex >= 0 && iIndex <= 0xFFFF
            ? CreateResource((static_cast<uint32_t>(uType) << 16) | static_cast<uint32_t>(iIndex), full.c_str())
            : nullptr;
    // Null comes from an index outside 0 to 65535 or from a path already in the table. Index 0 is
    // allowed and lets Add choose a free slot.
    QEB_ASSERT(pResource && "res");
    if (pResource) {
      pResource->SetVirtualFolder(strVirtualFolder.empty() ? nullptr : strVirtualFolder.c_str());
      if (uType != RM_TYPE_TEXTURE) pResource->SetName(strPrefabName.empty() ? nullptr : strPrefabName.c_str());
      if (m_pCurrentTheme) pResource->SetThemeID(m_pCurrentTheme->GetID());
      QEB_ASSERT((m_CurrentDomain >= 0 && m_CurrentDomain < WSRM_ResourceDomain::kNumDomains) && "false");
      // With an unknown domain the resource keeps the one it was created with.
      if (m_CurrentDomain >= 0 && m_CurrentDomain < WSRM_ResourceDomain::kNumDomains)
        pResource->SetDomain(m_CurrentDomain);
      if (auto* pTexture = dynamic_cast<WSRM_Texture*>(pResource)) {
        pTexture->Set2D(b2D);
        pTexture->SetIcon(bIcon);
        pTexture->SetPointSample(bPointSample);
      }
    }
    // These marks belong to a single entry and are cleared after it, while folder, theme and
    // domain stay in force until the next such line.
    strVirtualFolder.clear();
    bPointSample = false;
    bIcon = false;
  }
  return true;
}

bool WSRM_System::IsListDirectoryAllowed(const WSRM_String& dir) const {
  // Any two dots in a row are refused, even inside a folder name.
  if (dir.Find("..") >= 0) return false;
  // "C:/maps" is refused by the test below, while an alias of more than one letter, such as
  // "uidata:", passes because its second character is no colon.
  const char* p = dir.c_str();
  // A drive letter names a host folder outside the data.
  if (std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':' && (p[2] == '/' || p[2] == '\\' || !p[2]))
    return false;
  // A leading slash is relative to the root text, which must then exist.
  if (p[0] == '/' || p[0] == '\\') {
    const WSRM_String& root = m_pPaths->GetRoot();
    return root.HasText() && root != ".";
  }
  return true;
}

// --- resource list writing -----------------------------------------------------------

namespace WSRM_ResourceListImpl {

constexpr const char* kSeparator =
    "#-----------------------------------------------------------------------------------------------\n";

bool WriteText(WSRM_File& rFile, const char* pszText) {
  const uint32_t uLength = static_cast<uint32_t>(std::strlen(pszText));
  return rFile.Write(pszText, 1, uLength);
}

bool WriteFormat(WSRM_File& rFile, const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
// Text beyond 8,191 characters is cut before it is written.
bool WriteFormat(WSRM_File& rFile, const char* pszFormat, ...) {
  char szLine[8192];
  va_list args;
  va_start(args, pszFormat);
  std::vsnprintf(szLine, sizeof(szLine), pszFormat, args);
  va_end(args);
  return WriteText(rFile, szLine);
}

}  // namespace WSRM_ResourceListImpl

bool WSRM_System::SaveResourceList(const char* pszName) {
  const WSRM_String path = SystemFilePath(pszName, true);
  WSRM_File file;
  if (!file.Open(path.c_str(), WSRM_FILE_WRITE_TEXT)) return false;
  const bool bWritten = WriteResourceList(file);
  // Close comes first in the condition so that the file is closed even after a failed write; a
  // failing close makes the save fail too.
  return file.Close() == 0 && bWritten;
}

bool WSRM_System::WriteResourceList(WSRM_File& rFile) {
  using namespace WSRM_ResourceListImpl;
  // Starts with a fresh state, as headings remembered from an earlier save would be left out of
  // this one.
  m_ListWriter = ListWriterState();
  bool bOk = WriteText(rFile, kSeparator) &&
             WriteText(rFile, "#-- WS Resource File --> Generated by the World Editor --> DO NOT MODIFY!!!!!!!!!!!!!!!\n") &&
             WriteText(rFile, kSeparator) && WriteText(rFile, "\n\n");
  for (uint32_t i = 0; bOk && i < kNumTables; ++i) bOk = m_managers[i].WriteToList(rFile);
  if (!bOk) return false;
  // The end mark is a comment and not an [END] line, so a reader simply runs to the end of the
  // data.
  return WriteText(rFile, kSeparator) && WriteText(rFile, "#-- END OF SCRIPT\n") && WriteText(rFile, kSeparator) &&
         WriteText(rFile, "\n\n");
}

bool WSRM_Manager::WriteToList(WSRM_File& rFile) {
  using namespace WSRM_ResourceListImpl;
  // A table without resources writes no heading and counts as success.
  if (m_Resources.empty() || m_uid.CountUsed() == 0) return true;
  XID_TypeIDSystem* pTypes = XID_TypeIDSystem::GetInstance();
  const char* pszType = pTypes ? pTypes->GetTypeRecord(m_uType).szDisplayName : "";
  if (!WriteText(rFile, kSeparator) || !WriteFormat(rFile, "#-- Resource Type: [ %s ]\n", pszType) ||
      !WriteText(rFile, kSeparator))
    return false;
  for (auto& pResource : m_Resources)
    if (pResource && !pResource->WriteToList(rFile)) return false;
  return true;
}

// Writes the context an entry relies on when it is read back, so it has to come before the entry.
// Domain, folder and theme are written when they differ from the last ones written, which the
// shared state remembers across resources and tables.
bool WSRM_Resource::WriteCommonLines(WSRM_File& rFile) {
  using namespace WSRM_ResourceListImpl;
  WSRM_System* pSystem = WSRM_System::GetInstance();
  WSRM_System::ListWriterState& state = pSystem->GetListWriterState();
  if (m_Domain != state.iDomain) {
    if (!WriteText(rFile, kSeparator) || !WriteFormat(rFile, "[DOMAIN] %s\n", DomainToString(m_Domain)) ||
        !WriteText(rFile, kSeparator) || !WriteText(rFile, "\n"))
      return false;
    state.iDomain = m_Domain;
  }
  // Written for each resource that has one, because the reader forgets it after one entry.
  if (m_VirtualFolder.HasText() && !WriteFormat(rFile, "[VIRTUAL_FOLDER] %s\n", m_VirtualFolder.c_str())) return false;
  int32_t iCut = m_FilePath.ReverseFind('\\');
  if (iCut < 0) iCut = m_FilePath.ReverseFind('/');
  WSRM_String dir = iCut >= 0 ? m_FilePath.Left(iCut) : WSRM_String();
  // The root is taken out because the reader puts its own root in front, which lets a list work
  // under another root.
  WSRM_System::RemoveRootText(dir);
  if (dir.HasText() && dir != state.dir) {
    // The slash is added because the reader joins folder and file name without one.
    if (!WriteFormat(rFile, "[DIR] %s/\n", dir.c_str())) return false;
    state.dir = dir;
  }
  const char* pszTheme = pSystem->GetThemeManager().GetThemeName(m_ThemeID.GetIndex());
  if (!pszTheme || !*pszTheme) pszTheme = "shared";
  // bThemeWritten makes the first resource write its theme whatever the fresh state holds.
  if (!state.bThemeWritten || state.theme != pszTheme) {
    if (!WriteFormat(rFile, "[THEME] %s\n", pszTheme)) return false;
    state.theme = pszTheme;
    state.bThemeWritten = true;
  }
  return true;
}

bool WSRM_Resource::WriteToList(WSRM_File& rFile) { return WriteCommonLines(rFile); }

bool WSRM_Texture::WriteToList(WSRM_File& rFile) {
  using namespace WSRM_ResourceListImpl;
  // Icons are left out of the list; true lets the save go on with the next resource.
  if (m_bIcon) return true;
  if (!WriteCommonLines(rFile)) return false;
  WSRM_String name;
  m_FilePath.GetFileName(name);
  if (!WriteFormat(rFile, "#-- TEXTURE --> ID [%d] --> Filename [%s]\n", static_cast<int>(m_ID.GetIndex()),
                   m_FilePath.c_str()))
    return false;
  if (m_bInAtlas &&
      !WriteFormat(rFile, "[SUBTEX] %d %d %d %d\n", static_cast<int>(m_SubRect.f[0]), static_cast<int>(m_SubRect.f[1]),
                   static_cast<int>(m_SubRect.f[2]), static_cast<int>(m_SubRect.f[3])))
    return false;
  // Must stand before the [TEXTURE] line, since the reader applies the mark to the entry that
  // follows.
  if (m_bPointSample && !WriteText(rFile, "[POINTSAMPLE]\n")) return false;
  // Holds the bare file name; the folder comes from the [DIR] line.
  return WriteFormat(rFile, "[TEXTURE] %d \"%s\" \n\n", static_cast<int>(m_ID.GetIndex()), name.c_str());
}

bool WSRM_Prefab::WriteToList(WSRM_File& rFile) {
  using namespace WSRM_ResourceListImpl;
  if (!WriteCommonLines(rFile)) return false;
  WSRM_String name;
  m_FilePath.GetFileName(name);
  XID_TypeIDSystem* pTypes = XID_TypeIDSystem::GetInstance();
  const char* pszEnum = pTypes ? pTypes->GetTypeRecord(m_ID.GetType()).szEnumName : "";
  const char* pszName = GetName();
  if (!WriteFormat(rFile, "#-- PREFAB --> ID [%d] --> Type [%s] --> Theme [%d] --> FullID [%d] --> Filename [%s]\n",
                   static_cast<int>(m_ID.GetIndex()), pszEnum, static_cast<int>(m_ThemeID.GetIndex()),
                   static_cast<int>(m_ID.ToU32()), m_FilePath.c_str()))
    return false;
  // The order of fields matches the reader's scan. An empty name is written as "None" because the
  // scan needs at least one character between the quotes, and "" would end it after three of its
  // five fields and lose the entry.
  return WriteFormat(rFile, "[PREFAB] %d %d %d \"%s\" \"%s\"\n\n", static_cast<int>(m_ID.GetIndex()),
                     static_cast<int>(m_ID.GetType()), static_cast<int>(m_ThemeID.ToU32()),
                     (pszName && *pszName) ? pszName : "None", name.c_str());
}
