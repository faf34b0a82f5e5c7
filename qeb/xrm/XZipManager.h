// The zip manager: opens zip archives as storages. This build has no zip
// archive reader yet: an archive cannot be opened (E_NOTIMPL, no storage).
#pragma once

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"

class IXStorage;

inline constexpr GUID CLSID_XZipManager = {
    0x7C969D97, 0x60AA, 0x4C5E, {0xB2, 0x46, 0xA9, 0xF3, 0x0C, 0x82, 0xA9, 0x44}};
inline constexpr GUID IID_IXZipManager = {
    0x3B72D9E4, 0x0A58, 0x4F61, {0x87, 0x2C, 0xD4, 0x1E, 0x95, 0x6A, 0x03, 0xB8}};

class IXZipManager : public IXTypedObject {
 public:
  // Opens the archive at the path as a storage (one reference for the
  // caller); on failure *ppStorage is null and the result negative.
  virtual HRESULT OpenArchive(const char* pszPath, IXStorage** ppStorage) = 0;
};

class XZipManager : public QebObject<IXZipManager, QEB::OnHeap>, public QebSingleton<XZipManager> {
  QEB_DECLARE_SINGLETON_CLASS(XZipManager)
  QEB_BEGIN_INTERFACE_MAP(XZipManager)
  QEB_INTERFACE_ENTRY(IID_IXZipManager, IXZipManager)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXZipManager)
  QEB_END_INTERFACE_MAP()

 public:
  XZipManager() = default;
  ~XZipManager() override = default;

  HRESULT OpenArchive(const char* pszPath, IXStorage** ppStorage) override;
};
