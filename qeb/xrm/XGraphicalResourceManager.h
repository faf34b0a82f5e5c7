// The graphical resource manager: the name registry of every descriptor (a
// trie), the sizes of the kinds' instance pools, per-section instance
// counts, the per-frame update pass over registered instances, the list of
// released instances waiting to go back to their pools, and the scene script
// whose layers instances stand in.
//
// Descriptors enter the registry from bundles (graph sets of descriptors,
// one record per bundle name, so a bundle is loaded once and unloaded by
// name), from single use-counted resource files, or through
// RegisterDescriptor. The bundle string tables give the names under which
// creation callbacks register and the custom data that descriptors refer to
// by index. The manager also offers the loading-progress hook that the
// application calls while it renders externally.
//
// In dynamic-loading mode (a bundler project given) the project's bundles
// load entry by entry from their processed files below "bundles:\LiveLoad",
// the folder they are processed into is watched, and a bundle whose file
// changes is replaced at the end of an update pass: its meshes' live
// instances move onto the new graph without a restart.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XResourceLog.h"
#include "qeb/xbase/XString.h"
#include "qeb/xbase/XTCriticalSection.h"
#include "qeb/xrm/XBaseResourceDescriptor.h"
#include "qeb/xrm/XResourceInstance.h"
#include "qeb/xrm/XResourceTrie.h"

class IXSequentialStream;
class IXStream;
class XReadDirectoryChanges;
class XBundleNode;
class XBundlerProjectSettings;

inline constexpr GUID CLSID_XGraphicalResourceManager = {
    0xD22C035C, 0xEE5A, 0x42E1, {0xB2, 0xBF, 0x33, 0x62, 0x94, 0x3D, 0xBE, 0x5B}};
inline constexpr GUID IID_IXGraphicalResourceManager = {
    0x58F3A0C6, 0x2B91, 0x4D7E, {0x8F, 0x14, 0xE9, 0x37, 0x6C, 0x05, 0xB2, 0x4A}};

// The loading-progress callback: told how far a load has come (items done of
// the total; (0, 0) while a file is being read) and called once a frame while
// the application renders externally (a loading screen).
using XLoadingProgressHook = void (*)(void* pContext, uint32_t uDone, uint32_t uTotal);

// A named creation callback that bundle data refers to: it fills the engine
// object handed to it and answers its result.
using XResourceCallback = HRESULT (*)(IXUnknown* pTarget);

// The names that bundle data refers to by index: bundle names, scene names,
// callback function names and custom data texts, in table order.
struct XBundleStringTableData {
  std::vector<XString> bundleNames;
  std::vector<XString> sceneNames;
  std::vector<XString> callbackFunctions;
  std::vector<XString> customData;
};

class IXGraphicalResourceManager : public IXTypedObject {
 public:
  // The per-frame update pass over the registered instances.
  virtual HRESULT Update(float fStep) = 0;
};

class XCullSortAction;
class XDirectionalLight;
class XFog;
class XGroup;
class XInteriorNode;
class XNode;
class SceneScript;
class IXResourcePool;
class XResourceInstance;
class XGrmUpdatePool;
class XImage;
class XShaderProgLibraryFolder;
class XBundleStringTables;

class XGraphicalResourceManager : public QebObject<IXGraphicalResourceManager, QEB::OnHeap>,
                                  public QebSingleton<XGraphicalResourceManager> {
  QEB_DECLARE_SINGLETON_CLASS(XGraphicalResourceManager)
  QEB_BEGIN_INTERFACE_MAP(XGraphicalResourceManager)
  QEB_INTERFACE_ENTRY(IID_IXGraphicalResourceManager, IXGraphicalResourceManager)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXGraphicalResourceManager)
  QEB_END_INTERFACE_MAP()

 public:
  static constexpr uint32_t kMaxSections = 200;
  static constexpr uint32_t kMaxResources = 1920;
  // Task records of an update pass (each worker's share cut into the
  // pieces one take of the pool holds).
  static constexpr uint32_t kMaxUpdateTasks = 64;
  // The threads an update pass may use, the calling thread included.
  static constexpr uint32_t kMaxUpdateThreads = 7;
  // The least instances an update pass gives a thread. Measured with
  // BM_UpdatePassOfAnimatingInstances (bench/qeb/xrm), instances costing
  // what the first match's animated meshes cost (0.6 us each): waking one
  // worker costs 20 to 50 us of wall time on a busy machine, so a pass of
  // 128 instances ran fastest on the calling thread alone, 256 on three or
  // four threads and 2,048 on all seven; every split cost more CPU than
  // none. The first match's passes (19 to 55 instances) run on the calling
  // thread.
  static constexpr uint32_t kMinInstancesPerUpdateThread = 80;
  static constexpr uint32_t kShapeBins = 161;

  // Sizes the registered kinds' pools from "GRM.Max*".
  XGraphicalResourceManager();
  ~XGraphicalResourceManager() override;

  // -- Start-up and shut-down ------------------------------------------------------
  // Makes the manager usable: 161 shape bins (sort mode 3, the last 4),
  // geometry class 0 to bin 0 and 1 to bin 1. Options: live-load and watch
  // bytes (may be null).
  HRESULT Initialise(XCullSortAction* pCullSort, const uint8_t* pOptions);
  bool IsInitialised() const { return (m_uState & kInitialised) != 0; }
  // Unloads the empty sections, checks that every pool and section is
  // empty and that no instance is registered for updates, and empties the
  // pools. Answers 0.
  HRESULT Shutdown();

  // -- Resource kinds and pools ----------------------------------------------------
  // Each kind's descriptor class hands its pool to the manager once; a kind
  // without a pool has no instances.
  static void RegisterKindPool(int32_t iKind, IXResourcePool* pPool);
  static IXResourcePool* GetKindPool(int32_t iKind);
  // Only before Initialise; E_FAIL ("false") after it, for a bad kind, or
  // while any instance of the kind is in use. A count above 65,535 is
  // reported and clamped.
  HRESULT SetMaxInstances(int32_t iKind, uint32_t uCount);
  uint32_t GetMaxInstances(int32_t iKind) const;
  uint32_t GetNumFreeInstances(int32_t iKind) const;
  static uint32_t GetMaxSections() { return kMaxSections; }
  static uint32_t GetMaxResources() { return kMaxResources; }
  // Live instances of a section; changed by the kinds' pooled creation.
  static void AddSectionInstance(uint32_t uSection, int32_t iDelta);
  static uint32_t GetSectionInstanceCount(uint32_t uSection);

  // -- Names --------------------------------------------------------------------------
  // Adds a descriptor to the name registry (the manager keeps a reference):
  // E_FAIL when the name is taken (the first stays) or is not a valid name.
  HRESULT RegisterDescriptor(XBaseResourceDescriptor* pDescriptor);
  HRESULT UnregisterDescriptor(XBaseResourceDescriptor* pDescriptor);
  // The descriptor of that name (no reference added), or null.
  XBaseResourceDescriptor* FindDescriptor(const char* pszName) const;
  XBaseResourceDescriptor* FindDescriptor(const XString& strName) const { return FindDescriptor(strName.c_str()); }
  // 0 when registered, 1 when not, E_FAIL for a character outside the names.
  HRESULT LookUpResource(const char* pszName) const;
  // The named descriptor's CreateInstance; E_FAIL for an unknown name.
  HRESULT CreateInstance(const char* pszName, XResourceInstance*& rpInstance, const char* pszLayerNames,
                         bool bRealtime);
  // The first descriptor below the name whose name, past it, holds the token.
  HRESULT CreateInstanceByPrefix(const char* pszName, const char* pszToken, XResourceInstance*& rpInstance,
                                 const char* pszLayerNames, bool bRealtime);
  uint32_t GetNumRegisteredNames() const { return m_Names.GetEntryCount(); }
  // What the resource log says of an ask that found the descriptor (the
  // four asks above note themselves while the log is on): a placeholder for
  // a mesh with no shape, a null resource asked for an instance, or a
  // loaded bitmap of one colour (but "WhiteSquare" and "TextCursor", meant
  // to be one colour); else found.
  static XResourceLog::State LoggedStateOf(XBaseResourceDescriptor* pDescriptor, bool bInstance);
  // Whether every pixel of the image's first level is the same (images of
  // other formats than 24- and 32-bit colour are taken to show something).
  static bool IsOneColour(const XImage* pImage);

  // -- Section resource table -------------------------------------------------------
  // The ELF hash of a name of at most 31 characters, bytes taken as signed.
  static uint32_t HashResourceName(const char* pString);
  // Adds a section resource (one reference) at its hash slot or the next
  // free one; refused ("m_uNumAvailableResources+1 < kMaxResources") when
  // the table would fill.
  HRESULT AddSectionResource(XBaseResourceDescriptor* pDescriptor);
  // 0 with the slot of that exact name (case-sensitive), E_FAIL when absent.
  HRESULT FindSectionResource(const char* pszName, uint32_t* puIndex);
  // Only while not initialised ("!m_bInitialised"): empties the table.
  HRESULT ClearResourceTable();
  uint32_t GetNumResources() const { return m_uNumAvailableResources; }
  // From the position on, the next entry: true with it, false at the end.
  bool GetNextResource(uint32_t* puPos, XBaseResourceDescriptor** ppDescriptor) const;
  // E_NOTIMPL when found (the index is not handed out), else the failure.
  HRESULT GetResourceIndex(const char* pszName);
  uint32_t GetResourceCacheHits() const { return m_uCacheHits; }

  // -- Sections ----------------------------------------------------------------------
  HRESULT SetSectionAutoUnload(uint32_t uSection, bool bAuto);
  HRESULT IsSectionEmpty(uint32_t uSection, bool* pbEmpty) const;
  HRESULT IsSectionLoaded(uint32_t uSection, bool* pbLoaded) const;
  HRESULT SetSectionFlag(uint32_t uSection, uint8_t uFlag);
  // Marks the section loaded and loads the object file named by the bundle
  // file pattern formatted with the id ("Bundl%03d.qeb" and 7 give
  // "Bundl007.qeb"; a pattern with another conversion is refused): each graphical resource in it takes
  // over the section resource of its name (which must be of this section
  // and kind, unloaded and without instances) and replaces it in the table.
  // A file that cannot be read leaves the section unloaded; else the worst
  // entry's result. A loaded section is reported (E_FAIL).
  HRESULT LoadSection(uint32_t uSection);
  // Remembers the section for a later load; a loaded one is reported (E_FAIL).
  HRESULT QueueSectionLoad(uint32_t uSection);
  const std::vector<uint32_t>& GetQueuedSectionLoads() const { return m_PendingSectionLoads; }
  // Releases the data of the section's registered descriptors and purges
  // the older resource manager; 0 for a section not loaded.
  HRESULT UnloadSection(uint32_t uSection);
  // As UnloadSection, but the section stays loaded and only resources
  // without instances release their data.
  HRESULT ReleaseSectionData(uint32_t uSection);
  HRESULT UnloadEmptySections();

  // -- Pending frees -------------------------------------------------------------------
  // Queues a released instance (any thread); null is ignored.
  HRESULT QueuePendingFree(XResourceInstance* pInstance);
  // A released instance's way back to its pool: queued on the manager, or
  // given back at once when there is no manager left to flush the queue (an
  // instance released after the manager's end would otherwise keep its
  // graph, and what its animation holds of it, until the pools go at the
  // program's exit, after the container classes that release their members).
  static void FreeReleasedInstance(XResourceInstance* pInstance);
  // Gives the queued instances back to their pools, in queue order.
  HRESULT FlushPendingFrees();
  HRESULT ProcessPendingFrees() { return FlushPendingFrees(); }
  // The world editor's switch between scenes: every instance the manager
  // holds (each one released since the last flush, waiting for its pool)
  // goes back to its pool now, under the manager's lock, and the list is
  // emptied, so that instances made again at once find room in the fixed
  // pools. Instances their callers still hold are not touched. Answers 0.
  HRESULT ReleaseAllInstances() { return FlushPendingFrees(); }
  uint32_t GetNumPendingFrees();

  // -- Update pass -------------------------------------------------------------------------
  // Appends to the realtime, paused or normal list. "!m_bUpdating" during a pass.
  HRESULT RegisterForUpdate(XResourceInstance* pInstance);
  // During a pass: deferred to its end. E_FAIL ("false") when no list holds it.
  HRESULT UnregisterForUpdate(XResourceInstance* pInstance);
  // Updates every registered instance with the real time step (capped at
  // 0.1 s); the given step is not used. A pass too small to pay for waking
  // threads runs on the calling thread; a larger one is shared between the
  // calling thread and as many of the six "AnimTP" workers as its size
  // pays for.
  HRESULT Update(float fStep) override;
  HRESULT UpdateSingleThreaded(float fStep);
  // 1 when the paused state already has this value.
  HRESULT SetPaused(bool bPaused);
  bool IsPaused() const { return (m_uState & kPaused) != 0; }
  bool IsUpdating() const { return (m_uState & kUpdating) != 0; }
  uint32_t GetUpdateListSize() const { return static_cast<uint32_t>(m_UpdateList.size()); }
  uint32_t GetPausedUpdateListSize() const { return static_cast<uint32_t>(m_PausedUpdateList.size()); }
  uint32_t GetRealtimeUpdateListSize() const { return static_cast<uint32_t>(m_RealtimeUpdateList.size()); }
  const std::vector<XResourceInstance*>& GetUpdateList() const { return m_UpdateList; }
  // Test hook: the real-time clock of the passes (seconds); null is the
  // engine's timer.
  using ClockFunc = float (*)();
  void SetClock(ClockFunc pfnClock) { m_pfnClock = pfnClock; }
  // Threads the last threaded pass used, the calling thread included (0
  // for a pass with no instance).
  uint32_t GetLastPassThreads() const { return m_uLastPassThreads; }
  // The least instances worth a thread of their own in a threaded pass (0
  // reads as 1; kMinInstancesPerUpdateThread by default).
  void SetMinInstancesPerUpdateThread(uint32_t uInstances);
  uint32_t GetMinInstancesPerUpdateThread() const { return m_uMinInstancesPerUpdateThread; }
  uint32_t GetUpdateWorkerCount() const;

  // -- Shared objects ----------------------------------------------------------------------
  // The scene script whose layers instances stand in (not owned: the render
  // manager holds it).
  SceneScript* GetSceneScript() const { return m_pSceneScript; }
  // Holds the new script (one reference) and lets the old one go; what the
  // old script's layer groups held moves into the layers of the same names,
  // each with its attachment.
  HRESULT SetSceneScript(SceneScript* pScript);
  // The group of the current script's layer of that name, or null.
  XGroup* GetLayerGroup(const char* pszLayerName) const;
  // The scene-wide fog, made (enabled) by Initialise; null before.
  XFog* GetFog() const { return m_pFog; }
  XCullSortAction* GetCullSortAction() const { return m_pCullSort; }

  // -- Scene-wide directional lights (children of the light root) ------------
  // Names the light (a new one when null), appends it to the light root and
  // marks the root changed; the light, or null without a light root. The
  // second argument is not used.
  XDirectionalLight* AddDirectionalLight(const char* pszName, uint32_t uUnused, XDirectionalLight* pLight);
  // Takes the light of that name out of the light root; E_FAIL when none.
  HRESULT RemoveLight(const char* pszName);
  // The directional light of that name, or null (no reference added).
  XDirectionalLight* FindDirectionalLight(const char* pszName) const;
  XInteriorNode* GetLightRoot() const { return m_pLightRoot; }

  // -- Bundle records and string tables ----------------------------------------
  // Record names are matched by this hash alone: 5381, then h * 33 ^ byte.
  static uint32_t HashRecordName(const char* pszName);
  // Loads the bundle string tables object file (from the buffer when one is
  // given, else from the path): the first graph-set item of type
  // GUID_BundleStringTables becomes the manager's tables and the callback,
  // custom-data and scene tables are built from it. The load's result; a
  // file without such an item is refused (E_FAIL) and the tables stay.
  HRESULT LoadBundleStrings(const char* pszPath, const void* pBuffer = nullptr, uint32_t uLength = 0);
  XBundleStringTables* GetBundleStrings() const { return m_pBundleStrings; }
  // Builds the callback, custom-data and scene-name tables from the string
  // tables (replacing the previous ones). Callbacks start unregistered.
  HRESULT SetBundleStrings(const XBundleStringTableData& rTables);
  bool HasBundleStrings() const { return m_bHasStringTables; }
  // Stores the function in the first callback-table entry whose name hash is
  // the name's; E_FAIL (reported) without a table, for an unknown name or an
  // entry that holds a function already.
  HRESULT RegisterCallback(const char* pszName, XResourceCallback pfnCallback);
  // The function of callback-table entry uIndex (null until registered);
  // E_FAIL (reported) without a table or past the end.
  HRESULT GetCallback(uint32_t uIndex, XResourceCallback* ppfnOut) const;
  uint32_t GetCallbackCount() const { return static_cast<uint32_t>(m_Callbacks.size()); }
  // The index of the named callback entry, or -1.
  int32_t FindCallbackIndex(const char* pszName) const;
  // Custom-data entry uIndex: its decimal value, or, for a text whose value
  // is 0, an identifier of the text itself (never 0).
  HRESULT GetCustomData(uint32_t uIndex, uintptr_t* pOut) const;
  uint32_t GetSceneNameCount() const { return static_cast<uint32_t>(m_SceneNames.size()); }

  // Loads a bundle file under its own name as the record name.
  HRESULT LoadBundleFile(const char* pszName, const void* pBuffer = nullptr, uint32_t uLength = 0);
  // Loads the bundle file at the path (or the buffer) under a record name. A
  // record name that is loaded already answers E_FAIL (reported) without
  // touching the file. The record is made before the file is read and
  // stays, empty, when the file cannot be read ("ERROR! Failed to load
  // bundle %s"), so a second load of the name is refused. Every graph-set
  // item that is a graphical resource descriptor is loaded and registered by
  // name in file order (a name taken already keeps its first descriptor);
  // PostLoad runs on all of them after the last. Items of another type or
  // class are reported and skipped.
  HRESULT LoadBundleFromFile(const char* pszPath, const char* pszRecordName, const void* pBuffer = nullptr,
                             uint32_t uLength = 0);
  // Normal mode: LoadBundleFile / UnloadBundleByName with the name. In
  // dynamic-loading mode a bundle of the project is loaded entry by entry
  // from its processed files below LiveLoad, one record per entry
  // ("<bundle>:<ResourceName>"); unloading a name that is not a project
  // bundle then answers 1.
  HRESULT LoadBundle(const char* pszName);
  HRESULT UnloadBundle(const char* pszName);
  // Drops the record of the name: its descriptors leave the registry (a name
  // only where it maps to this bundle's own descriptor), release their data
  // and are released. E_FAIL (reported) when there is none.
  HRESULT UnloadBundleByName(const char* pszRecordName);
  bool FindBundleRecord(const char* pszRecordName) const { return FindBundle(pszRecordName) != nullptr; }
  uint32_t GetBundleRecordCount() const { return static_cast<uint32_t>(m_BundleRecords.size()); }
  // The record's descriptor count; "bundle not loaded" and 0 without one.
  uint32_t GetBundleResourceCount(const char* pszBundleName) const;
  // The id of the record's descriptor at the index; the text stays empty
  // (reported) without a record or past the end.
  void GetBundleResourceName(XString& rOut, const char* pszBundleName, uint32_t uIndex) const;
  uint32_t GetNumBundleResourcesOfType(int32_t iKind) const;
  // The n-th descriptor (from 0) of the kind over the records, newest first
  // (no reference added); false when there are fewer.
  bool GetBundleResourceOfType(int32_t iKind, uint32_t n, XBaseResourceDescriptor** ppOut) const;

  // Single resource files "<folder><name>.xDesc", use-counted: a second load
  // of a name counts; the last unload unregisters and releases it. A file
  // that cannot be read prints "ERROR! Failed to load resource %s" and
  // answers E_FAIL; its record stays (without descriptor) and is counted by
  // a later load.
  HRESULT LoadResource(const char* pszFolder, const char* pszName);
  HRESULT UnloadResource(const char* pszName);
  bool FindResourceRecord(const char* pszName) const { return FindResource(pszName) != nullptr; }
  // The record's use count (0 without a record).
  uint32_t GetResourceUseCount(const char* pszName) const;

  // The bundle folder ("/" appended when it ends in neither "/" nor "\");
  // a null path is reported and answers E_FAIL.
  HRESULT SetBundleFolder(const char* pszPath);
  const XString& GetBundleFolder() const { return m_strBundleFolder; }
  // Folder ("Bundles/" for null) and file pattern ("Bundl%03d.qeb" for
  // null). 0.
  HRESULT SetBundleLocation(const char* pszFolder, const char* pszPattern, bool bFlag);
  const XString& GetBundleLocationFolder() const { return m_strBundleLocation; }
  const XString& GetBundlePattern() const { return m_strBundlePattern; }

  // -- Dynamic loading: the bundler project and bundles replaced while the game runs --
  // Stores the path and loads the project from it. 0.
  HRESULT SetBundlerProjectPath(const char* pszPath);
  // A file that cannot be opened answers 0 and leaves normal mode. Else the
  // "QebBundlerDoc" object becomes the project, its first settings child
  // the settings, the SKU "FullGamePC" is chosen, the bundle root computed
  // and a watcher started on it. A document that does not parse, has
  // another root or no settings, or no usable root, is reported with the
  // file and loading stays in normal mode; nodes whose bundle index lies
  // outside the bundle names are reported and skipped. A root that cannot
  // be watched is reported and dynamic loading goes on without a watcher.
  HRESULT LoadBundlerProject(const char* pszPath);
  // The same from a stream or from bytes (the label names it in reports).
  HRESULT LoadBundlerProjectFromStream(IXStream* pStream, const char* pszLabel);
  HRESULT LoadBundlerProjectFromMemory(const void* pBytes, uint32_t uLength, const char* pszLabel);
  bool IsDynamicLoading() const { return !m_strBundlerProjectPath.IsEmpty() && m_pProjectDoc && m_pProjectSettings; }
  const XString& GetBundlerProjectPath() const { return m_strBundlerProjectPath; }
  XBundleNode* GetProjectDoc() const { return m_pProjectDoc; }
  XBundlerProjectSettings* GetProjectSettings() const { return m_pProjectSettings; }
  // The index of the first SKU of that name (case-sensitive) becomes the
  // active one: false. True when there is none (the SKU stays).
  bool SetActiveSku(const char* pszName);
  int32_t GetActiveSku() const { return m_iActiveSku; }
  // The bundle names' index of the name's base name: after its first "\"
  // (else after its first "/"), cut before its first "."; -1 when none.
  int32_t FindBundleIndex(const char* pszName) const;
  // The node's bundle name ("" for index -1 and, reported, outside the names).
  XString GetBundleName(const XBundleNode* pNode) const;
  // "bundles:\LiveLoad\<bundle>\<ResourceName>_<object file>"; empty
  // (reported) without a root, or when the resource or object file name
  // holds "..", a separator or a drive.
  XString GetLivePath(const XBundleNode* pNode);
  // The folder the project's bundles are processed into and the watcher
  // watches (computed once; its case kept): the environment variable the
  // settings name (refused above 1024 characters), else ProjectRootPath,
  // then the active SKU's BundlesTargetPaths entry.
  const XString& GetBundleRootPath();
  // A path in host form for comparisons: aliases resolved, "/" separators,
  // absolute.
  static std::string HostFormOf(const char* pszPath);
  // A changed file reported by the watcher: the project node whose live
  // path is that file (case-blind, in host form) has its record replaced.
  HRESULT OnFileChanged(const char* pszPath);
  // Reads the bundle at the path and moves the meshes of the record onto
  // the new data, item by item (the shorter count of the two); other kinds
  // stay. 0 in normal mode, for an unknown record or a file that does not
  // read; the replacing flag is clear on every exit.
  // The new bundle comes from the buffer when one is given.
  HRESULT ReplaceBundle(const char* pszRecordName, const char* pszPath, const void* pBuffer = nullptr,
                        uint32_t uLength = 0);
  bool IsReplacing() const { return m_bReplacing; }
  // Told after each replacement: the record and the number of live mesh
  // instances moved onto the new data.
  using BundleReplacedHook = void (*)(const char* pszRecordName, uint32_t uMovedInstances, void* pContext);
  void SetBundleReplacedHook(BundleReplacedHook pfnHook, void* pContext) {
    m_pfnReplaced = pfnHook;
    m_pReplacedContext = pContext;
  }
  // Bundles loaded before the project was known (the start-up bundles)
  // hand each entry that has a LiveLoad file to a record of its own,
  // "<bundle>:<ResourceName>", as LoadBundle would have made it; the
  // descriptors stay loaded and registered. The entries handed over.
  uint32_t AdoptLoadedBundles();
  bool HasWatcher() const { return m_pWatcher != nullptr; }
  // Whether a loaded project starts its watcher (on by default; tools and
  // fuzzing that read projects from outside turn it off).
  void SetWatcherWanted(bool bWanted) { m_bWatcherWanted = bWanted; }
  // Live load (the live-load option of Initialise): a mesh with a creation
  // time whose source file ("art:/" and the name under which its graph set
  // holds its root node) is newer takes the source's graph (exporter info
  // dropped); either way its images are reloaded from sources newer than
  // the time stamp used. Called for every mesh a bundle or resource loads.
  void RefreshLiveMesh(XBaseResourceDescriptor* pDescriptor);
  bool IsLiveLoad() const { return m_Options[0] != 0; }
  // Test hook: reports a changed file as the watcher would.
  void PushChangedPathForTest(const char* pszPath);
  // Every changed path the watcher holds, handled in turn (the update
  // passes' last step).
  void DrainWatcher();

  // Merges the shader program library object file at the path: the first
  // library becomes the manager's, a later one adds the entries whose names
  // the manager's library lacks. Reported and answered on failure; a file
  // whose root is not a library (a graph set) is refused with E_NOTIMPL.
  HRESULT LoadShaderLibrary(const char* pszPath);
  // Releases what the manager loaded: every bundle record and the shader
  // library. Answers 0.
  HRESULT ReleaseResources();

  // -- Shader programs: the entries of the shader program library ----------------
  uint32_t GetShaderProgramCount() const;
  // The entry's program; reports "uProgIndex < uNumShaderProgs" past the
  // end and gives null (null without a library).
  IXUnknown* GetShaderProgram(uint32_t uProgIndex) const;
  // The program of the first entry of the name (case-sensitive); mode 1
  // also needs info bit 0x04, mode 2 bit 0x02. Without one, a name
  // "<stem>.Skinned.NN" gets a new entry: a clone of the first entry of the
  // stem whose skinned vertex program is cloned for NN bones. Else null.
  IXUnknown* FindShaderProgram(const char* pszName, uint32_t uMode = 0) const;
  // The entry's name; the empty text past the end (reported) or without a
  // library.
  const char* GetShaderProgramName(uint32_t uProgIndex) const;
  XShaderProgLibraryFolder* GetShaderLibrary() const { return m_pShaderLibrary; }
  // Appends an entry of the name for the program (making the library when
  // there is none). When the name is taken, the entry's program takes the
  // given program's first source as its Cg source instead, and every live
  // shader instance and shape forgets its program handles. 0, or E_FAIL for
  // a program without source or a null argument.
  HRESULT AddShaderProgram(const char* pszName, IXUnknown* pProgram);
  // Gives the named entry's program this Cg source text; E_FAIL without a
  // library or such an entry.
  HRESULT SetShaderProgramSource(const char* pszName, const char* pszSource);

 private:
  IXUnknown* DeriveSkinnedProgram(const char* pszName) const;

 public:

  // -- Loading progress ----------------------------------------------------------------
  // Installs the callback (null for none) and its context; answers the
  // previous callback. While one is set, empty sections are not unloaded.
  XLoadingProgressHook SetProgressCallback(XLoadingProgressHook pfnCallback, void* pContext);
  XLoadingProgressHook GetProgressCallback() const { return m_pfnProgress; }
  void* GetProgressContext() const { return m_pProgressContext; }
  // The hook that object-file loads call: the manager's callback with (0, 0)
  // when one is set.
  using DefaultProgressHook = void (*)();  // an object-file load's progress hook
  static DefaultProgressHook GetDefaultProgressCallback();
  // Tells the callback (when set) that a load starts: (0, 0). Answers 0.
  HRESULT ReportLoadStart();

 private:
  struct CallbackEntry {
    XString strName;
    uint32_t uHash = 0;
    XResourceCallback pfnCallback = nullptr;
  };
  struct BundleRecord {
    XString strName;
    uint32_t uHash = 0;
    std::vector<QebPtr<XBaseResourceDescriptor>> descriptors;
  };
  struct ResourceRecord {
    XString strName;
    uint32_t uHash = 0;
    QebPtr<XBaseResourceDescriptor> pDescriptor;
    uint32_t uUseCount = 0;
  };
  // Reads one object graph from the buffer when one is given, else from the
  // path; the root's reference goes to the caller.
  static HRESULT LoadObjectGraph(const char* pszPath, const void* pBuffer, uint32_t uLength, IXUnknown** ppRoot);
  const BundleRecord* FindBundle(const char* pszName) const;
  void ReportProgress(uint32_t uDone, uint32_t uTotal);
  // Reports "m_bInitialised" and "sectionID < kMaxSections"; false for an id
  // past the sections.
  bool CheckSection(uint32_t uSection) const;
  // ReleaseData on the section's loaded table resources (only those without
  // instances when asked), then the older manager's purge; the worst result.
  HRESULT ReleaseSectionResources(uint32_t uSection, bool bOnlyWithoutInstances);
  const ResourceRecord* FindResource(const char* pszName) const;
  void DestroyDescriptor(XBaseResourceDescriptor* pDescriptor);

  // Dynamic loading.
  void ReleaseProject();
  // The live host paths of the project's nodes (lower case), built on the
  // first changed path after the project loads.
  void BuildLivePathIndex();
  HRESULT LoadProjectBundle(const char* pszName, bool bUnload);
  std::vector<XBundleNode*> CollectProjectNodes(int32_t iBundleIndex) const;
  XString m_strBundlerProjectPath;
  XBundleNode* m_pProjectDoc = nullptr;                  // one reference
  XBundlerProjectSettings* m_pProjectSettings = nullptr;  // one reference
  int32_t m_iActiveSku = 0;
  XString m_sBundlePath;
  bool m_bBundlePathSet = false;
  XString m_strLastSearchedPath;
  bool m_bReplacing = false;
  std::unique_ptr<XReadDirectoryChanges> m_pWatcher;
  bool m_bWatcherWanted = true;
  std::vector<std::string> m_TestChangedPaths;
  struct LivePathEntry {
    XBundleNode* pNode = nullptr;  // held by the project
    XString strRecordName;
    XString strLivePath;
  };
  std::unordered_map<std::string, LivePathEntry> m_LivePaths;
  bool m_bLivePathsBuilt = false;
  BundleReplacedHook m_pfnReplaced = nullptr;
  void* m_pReplacedContext = nullptr;

  std::vector<CallbackEntry> m_Callbacks;
  std::vector<XString> m_CustomData;
  std::vector<CallbackEntry> m_SceneNames;
  bool m_bHasStringTables = false;
  XShaderProgLibraryFolder* m_pShaderLibrary = nullptr;  // one reference
  XInteriorNode* m_pLightRoot = nullptr;                 // one reference
  XFog* m_pFog = nullptr;                                // one reference
  std::vector<BundleRecord> m_BundleRecords;  // newest first
  std::vector<ResourceRecord> m_ResourceRecords;  // newest first
  XBundleStringTables* m_pBundleStrings = nullptr;  // one reference
  XString m_strBundleFolder;
  XString m_strBundleLocation;
  XString m_strBundlePattern;
  bool m_bBundlePatternGiven = false;
  bool m_bBundleLocationFlag = false;

  enum : uint8_t { kInitialised = 1, kUpdating = 2, kPaused = 4 };
  void SetStateBit(uint8_t uBit, bool bOn) { m_uState = static_cast<uint8_t>(bOn ? (m_uState | uBit) : (m_uState & ~uBit)); }
  float Now() const;
  float RealStep(float& rPrevious, bool& rbStarted);
  void FoldPausedList();
  void FinishPass();
  static bool CheckKind(int32_t iKind);

  uint8_t m_uState = 0;
  uint8_t m_Options[2] = {0, 0};
  XCullSortAction* m_pCullSort = nullptr;
  SceneScript* m_pSceneScript = nullptr;
  XResourceTrie<XBaseResourceDescriptor> m_Names;
  std::vector<QebPtr<XBaseResourceDescriptor>> m_Registered;
  std::vector<XResourceInstance*> m_UpdateList;
  std::vector<XResourceInstance*> m_PausedUpdateList;
  std::vector<XResourceInstance*> m_RealtimeUpdateList;
  std::vector<XResourceInstance*> m_DeferredRemovals;
  std::vector<XResourceInstance*> m_PendingFrees;
  XTCriticalSection m_PendingFreeLock;
  XTCriticalSection m_UpdateLock;
  std::unique_ptr<XGrmUpdatePool> m_pUpdatePool;
  ClockFunc m_pfnClock = nullptr;
  float m_fThreadedPrevious = 0.0f;
  float m_fSinglePrevious = 0.0f;
  bool m_bThreadedStarted = false;
  bool m_bSingleStarted = false;
  uint32_t m_uLastPassThreads = 0;
  uint32_t m_uMinInstancesPerUpdateThread = kMinInstancesPerUpdateThread;
  struct NameCacheEntry {
    const char* pszName = nullptr;
    uint16_t uIndex = 0xFFFF;
  };
  QebPtr<XBaseResourceDescriptor> m_ResourceTable[kMaxResources];
  NameCacheEntry m_NameCache[256];
  uint32_t m_uNumAvailableResources = 0;
  uint32_t m_uCacheHits = 0;
  uint32_t m_uLongestProbe = 0;
  uint8_t m_SectionAutoUnload[kMaxSections] = {};
  uint8_t m_SectionLoaded[kMaxSections] = {};
  uint8_t m_SectionFlags[kMaxSections] = {};
  std::vector<uint32_t> m_PendingSectionLoads;
  static inline IXResourcePool* c_pKindPools[kRDT_Count] = {};
  static inline uint32_t c_uSectionInstanceCount[kMaxSections] = {};
  XLoadingProgressHook m_pfnProgress = nullptr;
  void* m_pProgressContext = nullptr;
};

// The graphical resource manager singleton (made on first use).
XGraphicalResourceManager* QebGetGraphicalResourceManager();
