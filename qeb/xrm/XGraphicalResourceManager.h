// The graphical resource manager: named resource descriptors and their
// instances, bundles (1920 slots), shader programs and instance sections.
//
// In this build resources come only from descriptors registered with
// RegisterDescriptor. The bundle string tables give the names under which
// creation callbacks register; bundle files keep a record per name (so a
// bundle is loaded once and unloaded by name), and their object files are
// read through the engine's object loader, but no graph-set class exists yet
// to take a read file apart: such a file is refused with E_NOTIMPL, as are
// the older slot-based loads. The manager follows the frame (Advance,
// FrameStep) and offers the loading-progress hook that the application calls
// while it renders externally.
#pragma once

#include <bitset>
#include <cstdint>
#include <map>
#include <vector>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XString.h"
#include "qeb/xrm/XBaseResourceDescriptor.h"

class IXSequentialStream;

inline constexpr GUID CLSID_XGraphicalResourceManager = {
    0xD22C035C, 0xEE5A, 0x42E1, {0xB2, 0xBF, 0x33, 0x62, 0x94, 0x3D, 0xBE, 0x5B}};
inline constexpr GUID IID_IXGraphicalResourceManager = {
    0x58F3A0C6, 0x2B91, 0x4D7E, {0x8F, 0x14, 0xE9, 0x37, 0x6C, 0x05, 0xB2, 0x4A}};

// Called while the application renders externally (a loading screen).
using XLoadingProgressHook = void (*)(void* pContext);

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
  // Advances the resources' clock (in the manager's units).
  virtual HRESULT Advance(float fStep) = 0;
  // The per-frame step of the resources and animations.
  virtual HRESULT FrameStep() = 0;
};

class XGraphicalResourceManager : public QebObject<IXGraphicalResourceManager, QEB::OnHeap>,
                                  public QebSingleton<XGraphicalResourceManager> {
  QEB_DECLARE_SINGLETON_CLASS(XGraphicalResourceManager)
  QEB_BEGIN_INTERFACE_MAP(XGraphicalResourceManager)
  QEB_INTERFACE_ENTRY(IID_IXGraphicalResourceManager, IXGraphicalResourceManager)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXGraphicalResourceManager)
  QEB_END_INTERFACE_MAP()

 public:
  static constexpr uint32_t kMaxBundles = 1920;
  static constexpr uint32_t kMaxSections = 200;

  XGraphicalResourceManager() = default;
  ~XGraphicalResourceManager() override = default;

  HRESULT Advance(float fStep) override;
  HRESULT FrameStep() override;
  float GetTime() const { return m_fTime; }
  uint32_t GetFrameCount() const { return m_uFrames; }

  // -- Descriptors -------------------------------------------------------------
  // Adds a descriptor under its name; E_FAIL when the name is taken or empty.
  HRESULT RegisterDescriptor(XBaseResourceDescriptor* pDescriptor);
  HRESULT UnregisterDescriptor(const XString& strName);
  XBaseResourceDescriptor* FindDescriptor(const XString& strName) const;
  // Only loaded bundles can hold descriptors: null while none is loaded.
  XBaseResourceDescriptor* FindDescriptorInBundle(const XString& strName, uint32_t uBundle) const;
  HRESULT CreateInstance(const XString& strName, IXUnknown** ppInstance, uint32_t uArgA, uint32_t uArgB);
  HRESULT CreateInstanceInBundle(const XString& strName, uint32_t uBundle, IXUnknown** ppInstance, uint32_t uArgA,
                                 uint32_t uArgB);
  HRESULT FindResourceDescriptor(const XString& strName, XBaseResourceDescriptor** ppDescriptor);
  HRESULT ReleaseResource(const XString& strName);

  // -- Bundles -------------------------------------------------------------------
  // From the cursor on, the next loaded bundle slot; false at the end.
  bool GetNextBundle(uint32_t* pCursor, uint32_t* pBundle) const;
  uint32_t GetBundleCount() const;
  // Reports "false && "bundle not loaded"" for a bundle that is not loaded.
  uint32_t GetBundleResourceCount(uint32_t uBundle) const;
  XString GetBundleResourceName(uint32_t uBundle, uint32_t uIndex) const;
  HRESULT LoadResourceFile(const char* pszPath);
  HRESULT LoadBundle(const char* pszPath);
  HRESULT LoadBundleEx(const char* pszPath, uint32_t uArgA, uint32_t uArgB);
  HRESULT UnloadBundle(const char* pszPath);
  HRESULT LoadBundleFromStream(const char* pszPath, IXSequentialStream* pStream, uint32_t uSize);

  // -- Bundle records and string tables ----------------------------------------
  // Record names are matched by this hash alone: 5381, then h * 33 ^ byte.
  static uint32_t HashRecordName(const char* pszName);
  // Loads the bundle string tables object file; its result. This build has
  // no graph-set class, so a file that opens cannot be taken apart yet and
  // answers E_NOTIMPL; the tables stay as they were.
  HRESULT LoadBundleStrings(const char* pszPath);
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
  HRESULT LoadBundleFile(const char* pszName);
  // Loads the bundle file at the path under a record name. A record name
  // that is loaded already answers E_FAIL (reported) without touching the
  // file. The record is made before the file is read and stays, empty, when
  // the file cannot be read ("ERROR! Failed to load bundle %s"), so a second
  // load of the name is refused. This build has no graph-set class: a file
  // that opens is refused with E_NOTIMPL and its record stays empty.
  HRESULT LoadBundleFromFile(const char* pszPath, const char* pszRecordName);
  // Drops the record of the name; E_FAIL (reported) when there is none.
  HRESULT UnloadBundleByName(const char* pszRecordName);
  bool FindBundleRecord(const char* pszRecordName) const;
  uint32_t GetBundleRecordCount() const { return static_cast<uint32_t>(m_BundleRecords.size()); }

  // Merges the shader program library object file at the path. Reported and
  // answered on failure; E_NOTIMPL for a file that opens (no shader-library
  // class in this build).
  HRESULT LoadShaderLibrary(const char* pszPath);
  // Releases what the manager loaded: every bundle record and the shader
  // library. Answers 0.
  HRESULT ReleaseResources();

  // -- Shader programs -------------------------------------------------------------
  uint32_t GetShaderProgramCount() const { return 0; }
  // Reports "uProgIndex < uNumShaderProgs" past the end; null.
  IXUnknown* GetShaderProgram(uint32_t uProgIndex) const;
  IXUnknown* FindShaderProgram(const char* pszName) const;
  const char* GetShaderProgramName(uint32_t uProgIndex) const;

  // -- Instance sections -------------------------------------------------------------
  // E_INVALIDARG for a section of 200 or more, E_FAIL when already reserved.
  HRESULT ReserveSection(uint32_t uSection);
  // E_FAIL when not reserved.
  HRESULT ReleaseSection(uint32_t uSection);
  bool IsSectionReserved(uint32_t uSection) const { return uSection < kMaxSections && m_Sections.test(uSection); }

  // -- Loading progress ----------------------------------------------------------------
  void SetLoadingProgressHook(XLoadingProgressHook pfnHook, void* pContext);
  XLoadingProgressHook GetLoadingProgressHook() const { return m_pfnProgress; }
  void* GetLoadingProgressContext() const { return m_pProgressContext; }

 private:
  struct Bundle {
    bool bLoaded = false;
    XString strPath;
    std::vector<XString> resourceNames;
  };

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
  HRESULT LoadObjectFile(const char* pszPath, const char* pszWhat);

  std::vector<CallbackEntry> m_Callbacks;
  std::vector<XString> m_CustomData;
  std::vector<CallbackEntry> m_SceneNames;
  bool m_bHasStringTables = false;
  std::vector<BundleRecord> m_BundleRecords;  // newest first

  std::map<XString, QebPtr<XBaseResourceDescriptor>> m_Descriptors;
  std::vector<Bundle> m_Bundles = std::vector<Bundle>(kMaxBundles);
  std::bitset<kMaxSections> m_Sections;
  float m_fTime = 0.0f;
  uint32_t m_uFrames = 0;
  XLoadingProgressHook m_pfnProgress = nullptr;
  void* m_pProgressContext = nullptr;
};

// The graphical resource manager singleton (made on first use).
XGraphicalResourceManager* QebGetGraphicalResourceManager();
