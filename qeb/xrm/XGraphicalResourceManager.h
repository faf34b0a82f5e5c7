// The graphical resource manager: named resource descriptors and their
// instances, bundles (1920 slots), shader programs and instance sections.
//
// In this build resources come only from descriptors registered with
// RegisterDescriptor: no bundle, object-file or shader loader exists yet, and
// the operations that need one answer E_NOTIMPL. The manager follows the
// frame (Advance, FrameStep) and offers the loading-progress hook that the
// application calls while it renders externally.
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
