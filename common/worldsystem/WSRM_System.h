// The world resource manager: a process-wide singleton with one table per
// resource type, each holding the type's resources and the application's
// callbacks that make and release their assets.
//
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/worldsystem/WSRM_String.h"
#include "qeb/xbase/XUID.h"

class WSRM_File;
class WSRM_Paths;
class WSRM_Resource;
class WSRM_Theme;
class WSRM_ThemeManager;
class XWadSystem;

enum WSRM_ResourceType : uint16_t {
  RM_TYPE_BASE = 3000,
  RM_TYPE_PREFAB_WORLD = 3001,
  RM_TYPE_TEXTURE = 3002,
  RM_TYPE_PREFAB_LAND = 3003,
  RM_TYPE_PREFAB_SUBLAND = 3004,
  RM_TYPE_PREFAB_DRESSING = 3005,
  RM_TYPE_PREFAB_DECAL = 3006,
  RM_TYPE_PREFAB_WORLDSEED = 3007,
  RM_TYPE_PREFAB_LAYER = 3008,
  RM_TYPE_PREFAB = 3009,
  RM_TYPE_PREFAB_BUILDING = 3010,
  RM_TYPE_PREFAB_RANDOM_GROUP = 3011,
  RM_TYPE_PREFAB_CONGLOMERATE = 3012,
  RM_TYPE_MAX = 3013,
};

using WSRM_PrepareCallback = void* (*)(WSRM_Resource* pResource);
using WSRM_ReleaseCallback = bool (*)(WSRM_Resource* pResource);
using WSRM_CollisionCallback = WSRM_Resource* (*)(WSRM_Resource* pResource);
using WSRM_RefreshCallback = uint32_t (*)(WSRM_Resource* pResource);

// The table of one resource type. It owns its resources: clearing it,
// removing an id or destroying it deletes them.
class WSRM_Manager {
 public:
  WSRM_Manager() = default;
  virtual ~WSRM_Manager();
  WSRM_Manager(const WSRM_Manager&) = delete;
  WSRM_Manager& operator=(const WSRM_Manager&) = delete;

  // Clears the table, then sizes it for the capacity (capacity + 2 slots and
  // ids; index 0 is never used); false when it cannot.
  bool Init(uint32_t uCapacity, uint16_t uType);
  // Type 0, no callbacks, flag cleared, every resource freed.
  virtual void Clear();
  void FreeAll();
  // Stores the resource under the id's index (the lowest free index for
  // index 0); the stored id, or 0 when it cannot (no slots, no resource, a
  // resource of the same relative path stored already, no free index). A
  // used index is reported "Resource Manager ERROR: Duplicate ID" and the
  // earlier occupant is deleted. The table owns the resource from then on,
  // also when it answers 0 (it is then deleted).
  uint32_t Add(WSRM_Resource* pResource, uint32_t uID);
  // Deletes the resource at the id's index, clears the slot, frees the index.
  void RemoveByID(uint32_t uID);
  // Null for a zero type, a zero index or an index past the table.
  WSRM_Resource* GetByID(uint32_t uID) const;
  // The first used slot whose resource's relative path has the same hash
  // and text (case-sensitive); -1 when none.
  int32_t FindIndexByName(const char* pszName) const;
  WSRM_Resource* FindByName(const char* pszName) const;
  WSRM_Resource* FindByName(const std::string& strName) const { return FindByName(strName.c_str()); }
  WSRM_Resource* FindBySourceID(uint32_t uID) const;
  uint32_t GetCount() const;
  uint32_t GetCapacity() const {
    return m_Resources.empty() ? 0 : static_cast<uint32_t>(m_Resources.size()) - 2;
  }
  // Slots, the unused index 0 included.
  uint32_t GetSlotCount() const { return static_cast<uint32_t>(m_Resources.size()); }
  // In mode 2: every resource without an asset loads its raw data first
  // when the table asks for it, then the prepare callback makes its asset.
  bool PrepareAll(int32_t iMode);
  // Keeps the look-up key of a stored resource whose path changed.
  void OnPathChanged(const WSRM_Resource* pResource);
  // Writes the table's block of a resource list; nothing for an empty one.
  bool WriteToList(WSRM_File& rFile);

  uint16_t GetType() const { return m_uType; }
  const XUID& GetUID() const { return m_uid; }
  WSRM_PrepareCallback GetPrepare() const { return m_pfnPrepare; }
  WSRM_ReleaseCallback GetRelease() const { return m_pfnRelease; }
  WSRM_CollisionCallback GetCollision() const { return m_pfnCollision; }
  WSRM_RefreshCallback GetRefresh() const { return m_pfnRefresh; }
  bool GetLoadRawFirst() const { return m_bLoadRawFirst; }
  void SetLoadRawFirst(bool bLoadRawFirst) { m_bLoadRawFirst = bLoadRawFirst; }

 private:
  friend class WSRM_System;
  std::vector<std::unique_ptr<WSRM_Resource>> m_Resources;  // capacity + 2 slots, index 0 unused
  // The relative-path hash of each slot's resource (0 for a free slot): the
  // look-up by name walks this array, not the resources.
  std::vector<uint32_t> m_NameHashes;
  uint16_t m_uType = 0;
  XUID m_uid;
  WSRM_PrepareCallback m_pfnPrepare = nullptr;
  WSRM_ReleaseCallback m_pfnRelease = nullptr;
  WSRM_CollisionCallback m_pfnCollision = nullptr;
  WSRM_RefreshCallback m_pfnRefresh = nullptr;
  bool m_bLoadRawFirst = false;
};

class WSRM_System {
 public:
  static constexpr uint32_t kNumTables = RM_TYPE_MAX - RM_TYPE_BASE;
  static constexpr uint32_t kTextureCapacity = 40000;
  static constexpr uint32_t kPrefabCapacity = 2000;
  static constexpr int32_t RM_MODE_MAX = 3;

  static WSRM_System* GetInstance();
  static WSRM_System* PeekInstance();
  static void DestroyInstance();

  // Empties the strings, clears the current theme and domain, domain filter
  // 2, flags clear.
  virtual void Reset();
  // Start-up: mode (below 3), base directory, remapping flag, editor flag.
  // Sets up the path tokens, readies the theme manager, sizes the texture
  // table for 40,000 and the prefab table for 2,000 resources, then reads
  // the theme file "wsthemes.thm" and the lists "system_reslist.txt" and
  // "reslist.txt" of the system folder (the current theme and domain carry
  // from the first into the second). False, reported, when a step fails.
  // With the demo's lists the theme file is "wsthemesDemo.thm" and
  // "reslistDemo.txt" is read after the two lists.
  bool Initialise(int32_t iMode, const char* pszBaseDir, bool bRemapMode, bool bEditorRunMode);
  // The demo's theme file and resource list: the demo's own theme, which the
  // normal start's random draw never sees, stands beside the others.
  static constexpr const char* kDemoThemeFileName = "wsthemesDemo.thm";
  static constexpr const char* kDemoResourceListName = "reslistDemo.txt";
  void SetDemoLists(bool bDemoLists) { m_bDemoLists = bDemoLists; }
  bool HasDemoLists() const { return m_bDemoLists; }
  // The start-up without its files, for tools and tests that bring their
  // own themes and resources: path tokens, theme manager and tables.
  bool InitialiseTables(int32_t iMode, const char* pszBaseDir, bool bRemapMode, bool bEditorRunMode);
  // When the archive system serves the files: the storage alias
  // "worldsystem" on the archives' "uidata/" folder, the path root
  // "uidata:" and the archive mode; otherwise the mode is cleared.
  void MountArchiveAlias();
  bool IsInitialised() const { return m_bInitialised; }
  // Deletes every resource and theme and clears the tables; the manager must
  // be initialised again to be used.
  void Shutdown();
  // 2 loads every domain; 0 ("DEV_Private") or 1 ("UGC_Public") only that one.
  void SetDomainFilter(int32_t iFilter) { m_DomainFilter = iFilter; }
  int32_t GetDomainFilter() const { return m_DomainFilter; }
  bool IsEditorRunMode() const { return m_bEditorRunMode; }
  bool IsRemapMode() const { return m_bRemapMode; }
  int32_t GetMode() const { return m_Mode; }
  const std::string& GetBaseDir() const { return m_strBaseDir; }

  // The callbacks of a type's table; the table's type, or 3000 for a type
  // number outside 3000 to 3012 (nothing stored). Prepare and release must
  // be given (reported when missing).
  uint16_t RegisterCallbacks(uint16_t uType, WSRM_PrepareCallback pfnPrepare, WSRM_ReleaseCallback pfnRelease,
                             WSRM_RefreshCallback pfnRefresh, bool bLoadRawFirst);
  uint16_t RegisterCollisionCallback(uint16_t uType, WSRM_CollisionCallback pfnCallback);
  // Runs the table's PrepareAll; false before Initialise.
  bool PrepareAll(uint16_t uType);
  // The table of a type (prefab kinds share the prefab table).
  WSRM_Manager& GetManager(uint16_t uType);
  static uint32_t GetTableIndex(uint16_t uType);
  // The type of a file name from its extension, 0 for none.
  static uint16_t GetTypeFromExtension(const std::string& strName);
  static bool IsPrefabKind(uint16_t uType);
  // A new texture or prefab resource for the id (with the full path when
  // given), stored in its table; null for another type or when the table
  // refuses it.
  WSRM_Resource* CreateResource(uint32_t uID, const char* pszFilePath = nullptr);

  // The resource of a relative path (forward slashes, case-sensitive); the
  // type from the extension when 0. Null when there is none.
  WSRM_Resource* FindResourceByName(const char* pszName, uint16_t uType = 0);
  // The resource of an id; null for a zero type or index, a type without a
  // table or an index past it.
  WSRM_Resource* GetResourceByID(uint32_t uID);
  uint32_t RefreshByID(uint32_t uID);
  uint32_t RefreshByName(const char* pszName, uint16_t uType);
  void RemoveResourceByID(uint32_t uID);
  WSRM_Resource* FindResourceBySourceID(uint32_t uID);
  // The remapping mode's id and name (unchanged outside the families).
  static uint32_t RemapID(uint32_t uID);
  static WSRM_String RemapName(const char* pszName);

  // Reads a resource list ("system_reslist.txt", "reslist.txt") from the
  // system folder ("[SYSTEM]") through the engine's storage and creates
  // the textures and prefabs it names. False when the file cannot be read
  // or is empty.
  bool LoadResourceList(const char* pszName);
  // The same on a list's text: line by line, "[KEYWORD] arguments"; lines
  // that do not scan are reported and skipped; "[END]" stops. Directory,
  // theme and domain carry over from one list to the next.
  bool ReadResourceList(const char* pData, size_t uSize);
  // Writes every table to the list in the system folder; false when it
  // cannot be opened or a resource fails to write.
  bool SaveResourceList(const char* pszName);
  // The same into an open file.
  bool WriteResourceList(WSRM_File& rFile);
  // The path of a file of the system folder: "[SYSTEM]"/"<SYSTEM>" below
  // the root token's storage path, then the name's last component (for
  // writing) or the name.
  WSRM_String SystemFilePath(const char* pszName, bool bLastComponent) const;
  // The write permission of a file of the system folder.
  bool IsSystemFileWritable(const char* pszName) const;
  // "DEV_Private" 0, "UGC_Public" 1 (any case); anything else is reported
  // and gives 0.
  static int32_t StringToDomain(const char* pszName);

  // What a list being written repeated last (reset at each save).
  struct ListWriterState {
    int32_t iDomain = -1;
    WSRM_String dir;
    WSRM_String theme;
    bool bThemeWritten = false;
  };
  ListWriterState& GetListWriterState() { return m_ListWriter; }

  // The path tokens, filled by Initialise.
  WSRM_Paths& GetPaths() { return *m_pPaths; }
  const WSRM_Paths& GetPaths() const { return *m_pPaths; }
  // Removes every occurrence of the path tokens' root text (nothing while
  // no manager exists or the root is the bare ".").
  static void RemoveRootText(WSRM_String& rPath);
  // The path the engine's storage opens for a resource's file. Loose files
  // have the data folder in front of the root's storage alias ("<folder>"
  // then "root:/UIData/"): their path is read through the alias alone.
  // Other paths (the archives' "uidata:") are kept.
  static std::string StoragePathOf(const char* pszPath);
  WSRM_ThemeManager& GetThemeManager() { return *m_pThemeManager; }
  const WSRM_ThemeManager& GetThemeManager() const { return *m_pThemeManager; }
  // Set when the files are served from archives: prefab paths then join the
  // alias without its slash ("uidata:themes/").
  void SetArchiveMode(bool bArchives) { m_bArchiveMode = bArchives; }
  bool IsArchiveMode() const { return m_bArchiveMode; }
  // The archive system serves the files: archives are mounted and its
  // reserved flag is clear.
  static bool ReadsFromArchives(const XWadSystem& rWadSystem);
  // The engine's archive system, found through the root object manager.
  static XWadSystem* FindArchiveSystem();
  // The file of a prefab: "[THEMES]"/"<THEMES>", the theme's folder (the
  // theme at the index, "shared" when that index is unused), the type's
  // folder, the name and the type's extension. The relative path is the full
  // one without the root text or a leading slash. Names and theme names must
  // be plain file names (no slash, colon, "..", leading '.', or control
  // character): anything else, or a type that is not a prefab kind, clears
  // both outputs and answers false, so a save never leaves the themes folder.
  bool BuildPrefabFileName(const char* pszName, uint16_t uType, uint32_t uThemeIndex, std::string& strFull,
                           std::string& strRelative) const;

 private:
  bool IsListDirectoryAllowed(const WSRM_String& dir) const;

  WSRM_System();
  virtual ~WSRM_System();

  bool m_bInitialised = false;
  bool m_bRemapMode = false;
  bool m_bEditorRunMode = false;
  bool m_bDemoLists = false;
  WSRM_Manager m_managers[kNumTables];
  WSRM_String m_ListRoot;
  WSRM_String m_CurrentDir;
  int32_t m_Mode = 0;
  std::unique_ptr<WSRM_Paths> m_pPaths;
  std::unique_ptr<WSRM_ThemeManager> m_pThemeManager;
  WSRM_Theme* m_pCurrentTheme = nullptr;
  int32_t m_CurrentDomain = 0;
  int32_t m_DomainFilter = 2;
  bool m_bArchiveMode = false;
  std::string m_strBaseDir;
  ListWriterState m_ListWriter;
  // The current directory of the lists leaves the data folders: its
  // entries are refused.
  bool m_bCurrentDirRefused = false;
};

// The world resource manager's warning report: the formatted text (at most
// 1,023 characters) goes to the world system's report line at warning level.
void WSRM_InternalWarn(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
// The world resource manager's internal-error report: the formatted text
// (at most 1,023 characters) is raised as a failed check and goes to the
// world system's report line at error level.
void WSRML_InternalError(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
