// The WAD system: the engine-wide storage of the WAD archives.
//
// One instance, reached through the root object manager by its class id.
// The game application installs it as the default storage's fallback: a
// name that no storage of the search path opens is asked of the WAD system
// (in lower case). It also carries the texture-atlas hooks and mode that
// the front end's texture loaders read.
//
// This build has no WAD archive reader: mounting an archive reports that
// the archive cannot be read and fails, so the system serves no file and a
// lookup through it fails plainly.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/stream/XStorageBase.h"
#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/XString.h"

inline constexpr GUID CLSID_XWadSystem = {
    0x2B57EA55, 0x75AC, 0x4F76, {0x91, 0x9E, 0x5E, 0xBB, 0x4B, 0xB3, 0x65, 0xAD}};
inline constexpr GUID IID_IXWadSystem = {
    0x5D0F3C21, 0x8B7A, 0x4E65, {0x9C, 0x14, 0x27, 0xE8, 0x61, 0xA3, 0x4F, 0x90}};

class IXWadSystem : public XStorageBase {
 public:
  virtual QebClass* GetClass() = 0;
  // Mounts the archive at the path under a search key (higher keys are
  // searched first) and, when not empty, a name that the paths it serves
  // must contain.
  virtual HRESULT Mount(const char* pszPath, int32_t iKey, const char* pszName) = 0;
};

class XWadSystem : public QebObject<IXWadSystem, QEB::OnHeap>, public QebSingleton<XWadSystem> {
  QEB_DECLARE_SINGLETON_CLASS(XWadSystem)
  QEB_BEGIN_INTERFACE_MAP(XWadSystem)
  QEB_INTERFACE_ENTRY(IID_IXWadSystem, IXWadSystem)
  QEB_INTERFACE_ENTRY(IID_IXStorage, IXWadSystem)
  QEB_END_INTERFACE_MAP()

 public:
  // The texture hooks of the atlas pages (made and destroyed by the front
  // end's loaders).
  using UploadCallback = void* (*)(void* pStream);
  using DestroyCallback = void (*)(void* pTexture);

  XWadSystem() = default;
  ~XWadSystem() override;

  // -- Storage ------------------------------------------------------------------
  HRESULT OpenStreamDirect(const char* pszName, uint32_t uFlags, IXStream** ppStream) override;
  // Finds the name across the mounted archives; E_FAIL when none holds it
  // (always, in this build) or without an out pointer.
  HRESULT OpenStream(const char* pszName, uint32_t uFlags, IXStream** ppStream) override;
  HRESULT OpenStorage(const char* pszName, uint32_t uFlags, IXStorage** ppStorage) override;
  // Answers S_OK without filling anything.
  HRESULT GetFileInfo(const char* pszName, XFileInfo* pInfo, IXStream** ppStream) override;

  // -- Archives ------------------------------------------------------------------
  // A null or empty path fails; any other archive cannot be read in this
  // build and is reported ("XWadSystem: cannot read the WAD archive [...]").
  HRESULT Mount(const char* pszPath, int32_t iKey, const char* pszName) override;
  bool Unmount(const char* pszPath);
  void UnmountAll();
  bool Exists(const char* pszPath) const;
  uint32_t GetArchiveCount() const { return 0; }

  // -- Atlas hooks and flags ---------------------------------------------------
  // Stores both hooks and marks the system initialised.
  bool SetAtlasCallbacks(UploadCallback pfnUpload, DestroyCallback pfnDestroy);
  // Back to uninitialised with no hooks, atlas mode 0 and no archive.
  bool Shutdown();
  bool IsInitialised() const { return m_bInitialised; }
  bool IsReserved() const { return m_bReserved; }
  UploadCallback GetUploadCallback() const { return m_pfnUpload; }
  DestroyCallback GetDestroyCallback() const { return m_pfnDestroy; }
  // 1 selects the front end's atlas slot, any other value the game's.
  void SetAtlasMode(uint8_t uMode) { m_uAtlasMode = uMode; }
  uint8_t GetAtlasMode() const { return m_uAtlasMode; }
  // Set by the engine support when the shell reads WAD archives.
  void SetActive(bool bActive) { m_bActive = bActive; }
  bool IsActive() const { return m_bActive; }
  void SetNearestFilter(bool bNearest) { m_bNearestFilter = bNearest; }
  bool IsNearestFilter() const { return m_bNearestFilter; }
  // The archives that could not be mounted, in the order they were tried.
  const std::vector<XString>& GetRefusedArchives() const { return m_Refused; }
  // The names looked up through OpenStream so far.
  uint32_t GetLookupCount() const { return m_uLookups; }

 private:
  bool m_bInitialised = false;
  bool m_bReserved = false;
  uint8_t m_uAtlasMode = 0;
  bool m_bActive = false;
  bool m_bNearestFilter = false;
  UploadCallback m_pfnUpload = nullptr;
  DestroyCallback m_pfnDestroy = nullptr;
  std::vector<XString> m_Refused;
  uint32_t m_uLookups = 0;
};
