// The zip manager: opens zip archives as read-only storages (XZipArchive)
// and keeps the list of the archives alive.
//
// One instance, made on the first request for its class id and registered
// with the root object manager.
#pragma once

#include <vector>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"

class IXStorage;
class IXStream;
class XZipArchive;
class IXZipMaker;

inline constexpr GUID CLSID_XZipManager = {
    0x7C969D97, 0x60AA, 0x4C5E, {0xB2, 0x46, 0xA9, 0xF3, 0x0C, 0x82, 0xA9, 0x44}};
inline constexpr GUID IID_IXZipManager = {
    0x3B72D9E4, 0x0A58, 0x4F61, {0x87, 0x2C, 0xD4, 0x1E, 0x95, 0x6A, 0x03, 0xB8}};

class IXZipManager : public IXTypedObject {
 public:
  // Opens the archive held by the stream (a file, or bytes in memory such
  // as a deciphered archive) as a storage with one reference for the
  // caller. The archive keeps its own reference to the stream, so the
  // caller may release it. On failure *ppStorage is null and the result
  // negative (E_FAIL for bytes that are not a readable archive).
  virtual HRESULT OpenArchive(IXStream* pStream, IXStorage** ppStorage) = 0;
  // Opens the named file for reading through the root storage (aliases
  // allowed) and then as above.
  virtual HRESULT OpenArchive(const char* pszPath, IXStorage** ppStorage) = 0;
  // A new zip maker writing a new archive at the host path, with one
  // reference for the caller; on failure *ppMaker is null and the maker's
  // error answered.
  virtual HRESULT CreateZip(const char* pszPath, IXZipMaker** ppMaker) = 0;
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

  // The instance, made first when there is none (no reference added).
  static XZipManager* GetInstance();

  HRESULT OpenArchive(IXStream* pStream, IXStorage** ppStorage) override;
  HRESULT OpenArchive(const char* pszPath, IXStorage** ppStorage) override;
  HRESULT CreateZip(const char* pszPath, IXZipMaker** ppMaker) override;

  // Every live archive, in the order they were made (not counted).
  const std::vector<XZipArchive*>& GetArchiveList() const { return m_archiveList; }
  // Called by archives as they are made and destroyed.
  void AddArchive(XZipArchive* pArchive);
  void RemoveArchive(XZipArchive* pArchive);

 private:
  std::vector<XZipArchive*> m_archiveList;
};
