// The WAD system: the engine-wide storage of the mounted WAD archives.
//
// One instance, reached through the root object manager by its class id.
// It mounts archives under a search key (higher keys are searched first,
// equal keys in mount order) and an optional name, finds a path across
// them and serves their packed files as streams. The game application
// installs it as the default storage's fallback: a name that no storage of
// the search path opens is asked of the WAD system (in lower case). It also
// carries the texture-atlas callbacks and mode that the atlases and the
// front end's texture loaders use.
//
// No operation locks: the system and its streams belong to one thread at a
// time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qeb/stream/XStorageBase.h"
#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/XString.h"
#include "qeb/xwad/XWadString.h"

class IXWadTexture;
class XWadArchive;
class XWadNode;
class XWadStream;
class XWadTexAtlas;

inline constexpr GUID CLSID_XWadSystem = {
    0x2B57EA55, 0x75AC, 0x4F76, {0x91, 0x9E, 0x5E, 0xBB, 0x4B, 0xB3, 0x65, 0xAD}};
inline constexpr GUID IID_IXWadSystem = {
    0x5D0F3C21, 0x8B7A, 0x4E65, {0x9C, 0x14, 0x27, 0xE8, 0x61, 0xA3, 0x4F, 0x90}};

class IXWadSystem : public XStorageBase {
 public:
  virtual QebClass* GetClass() = 0;
  // Mounts the archive at the path under a search key and, when not empty,
  // a name that the paths it serves must contain.
  virtual HRESULT Mount(const char* pszPath, int32_t iKey, const char* pszName) = 0;
  // OpenStream searching only the archives of the key (-1: all).
  virtual HRESULT OpenStreamKeyed(const char* pszName, uint32_t uFlags, IXStream** ppStream, int32_t iKey) = 0;
};

class XWadSystem : public QebObject<IXWadSystem, QEB::OnHeap>, public QebSingleton<XWadSystem> {
  QEB_DECLARE_SINGLETON_CLASS(XWadSystem)
  QEB_BEGIN_INTERFACE_MAP(XWadSystem)
  QEB_INTERFACE_ENTRY(IID_IXWadSystem, IXWadSystem)
  QEB_INTERFACE_ENTRY(IID_IXStorage, IXWadSystem)
  QEB_END_INTERFACE_MAP()

 public:
  // Makes the GPU texture of an atlas file: given the stream, it answers a
  // counted texture object (or null) with the texture's handle, its width
  // and height in pixels and its format. The atlas passes no request object
  // and a variable holding itself.
  using UploadCallback = void (*)(IXWadTexture** ppTexture, IXStream* pStream, uint32_t* puHandle, float* pfWidth,
                                  float* pfHeight, int32_t* piFormat, void* pRequest, XWadTexAtlas** ppAtlas);
  // Destroys the GPU texture of the handle; true on success.
  using DestroyCallback = bool (*)(uint32_t* puHandle);

  XWadSystem() = default;
  ~XWadSystem() override;

  // -- Storage ------------------------------------------------------------------
  // Not offered (E_NOTIMPL).
  HRESULT OpenStreamDirect(const char* pszName, uint32_t uFlags, IXStream** ppStream) override;
  // The stream of the name's node in the first archive (in search order)
  // that holds it; E_FAIL when none does or without an out pointer. The
  // flags are ignored.
  HRESULT OpenStream(const char* pszName, uint32_t uFlags, IXStream** ppStream) override;
  HRESULT OpenStreamKeyed(const char* pszName, uint32_t uFlags, IXStream** ppStream, int32_t iKey) override;
  HRESULT Reserved6(const char* pszName, uint32_t uFlags, void* pArgument, IXUnknown** ppOut) override;
  HRESULT OpenStorage(const char* pszName, uint32_t uFlags, IXStorage** ppStorage) override;
  // An enumerator of every packed file of every archive (one reference).
  HRESULT EnumElements(IXStorageEnum** ppEnum) override;
  // Archives keep no file times: the record is zeroed and E_NOTIMPL
  // answered, so a search never takes it for a found file.
  HRESULT GetFileInfo(const char* pszName, XFileInfo* pInfo, IXStream** ppStream) override;

  // -- Archives ------------------------------------------------------------------
  // E_FAIL for an empty path or an archive that cannot be opened or read.
  HRESULT Mount(const char* pszPath, int32_t iKey, const char* pszName) override;
  // The same over a stream already open; the path names the archive.
  HRESULT MountStream(IXStream* pStream, const char* pszPath, int32_t iKey, const char* pszName);
  // The first archive mounted from exactly this path goes.
  bool Unmount(const char* pszPath);
  void UnmountAll();
  // The archive and node of a path, searching the archives of the key (-1:
  // all): an archive with a name serves only paths that contain it.
  bool Find(const char* pszPath, XWadArchive** ppArchive, XWadNode** ppNode, int32_t iKey) const;
  bool Exists(const char* pszPath) const;
  // A stream of the path (null unless initialised); the caller closes it
  // with CloseStream.
  XWadStream* OpenFile(const char* pszPath);
  void CloseStream(IXStream* pStream);
  // The file names of a directory across every archive, each once.
  uint32_t ListDirectory(const char* pszPath, std::vector<XWadString>& rNames) const;
  uint32_t GetArchiveCount() const { return static_cast<uint32_t>(m_archives.size()); }
  const std::vector<XWadArchive*>& GetArchives() const { return m_archives; }
  // The host folder the storage resolves names below: a name that starts
  // with it (in any case, as the fallback lower-cases names) loses it.
  void SetHostRoot(const char* pszRoot) { m_strHostRoot = pszRoot ? pszRoot : ""; }
  // The names asked of the system through OpenStream so far.
  uint32_t GetLookupCount() const { return m_uLookups; }

  // -- Atlas callbacks and flags ---------------------------------------------
  // Stores both callbacks and marks the system initialised.
  bool SetAtlasCallbacks(UploadCallback pfnUpload, DestroyCallback pfnDestroy);
  // Back to uninitialised with no callbacks, atlas mode 0 and no archive.
  bool Shutdown();
  bool IsInitialised() const { return m_bInitialised; }
  bool IsReserved() const { return m_bReserved; }
  UploadCallback GetUploadCallback() const { return m_pfnUpload; }
  DestroyCallback GetDestroyCallback() const { return m_pfnDestroy; }
  // 1 selects the front end's atlas slot, any other value the game's.
  void SetAtlasMode(uint8_t uMode) { m_uAtlasMode = uMode; }
  uint8_t GetAtlasMode() const { return m_uAtlasMode; }
  // Set by the engine support when the shell reads WAD archives itself.
  void SetActive(bool bActive) { m_bActive = bActive; }
  bool IsActive() const { return m_bActive; }
  void SetNearestFilter(bool bNearest) { m_bNearestFilter = bNearest; }
  bool IsNearestFilter() const { return m_bNearestFilter; }
  // A byte the game keeps here: 1 once the front end has handed its
  // generated world over since the last world load, 0 when a load clears it.
  void SetWorldFlag(uint8_t uFlag) { m_uWorldFlag = uFlag; }
  uint8_t GetWorldFlag() const { return m_uWorldFlag; }

 private:
  // Keeps an opened archive in search order (descending key, equal keys in
  // mount order); destroys one that did not open.
  HRESULT AddArchive(XWadArchive* pArchive, bool bOpened);

  bool m_bInitialised = false;
  bool m_bReserved = false;
  uint8_t m_uAtlasMode = 0;
  std::vector<XWadArchive*> m_archives;
  UploadCallback m_pfnUpload = nullptr;
  DestroyCallback m_pfnDestroy = nullptr;
  bool m_bActive = false;
  bool m_bNearestFilter = false;
  uint8_t m_uWorldFlag = 0;
  std::string m_strHostRoot;
  uint32_t m_uLookups = 0;
};
