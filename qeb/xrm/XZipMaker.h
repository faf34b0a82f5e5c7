// Writes a new zip archive through minizip, as a write-only storage: each
// file is an entry opened by OpenStream (mode 2, write) under its name and
// filled through the stream it gives (XZipMakerStream). Opening the next
// entry, CloseEntry, Close or the maker's destruction closes the entry.
// Entries are deflated at the default level, without dates, attributes,
// extra fields or comments. One thread at a time.
//
// Names come from callers: an empty name, one that starts with "/" or "\"
// or one with a ".." part is refused (E_FAIL), so no entry can lead a
// reader outside the folder it unpacks into.
#pragma once

#include <cstdint>

#include "qeb/stream/XStorageBase.h"
#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"

inline constexpr GUID CLSID_XZipMaker = {
    0xB294255F, 0x53B9, 0x48A3, {0xB6, 0xCD, 0x2B, 0x4C, 0x9D, 0x43, 0x21, 0x86}};
inline constexpr GUID IID_IXZipMaker = {
    0x6E1D0B93, 0x2C47, 0x4F8A, {0x95, 0x3E, 0x71, 0xA8, 0x0D, 0x5C, 0xE2, 0x14}};

class IXZipMaker : public XStorageBase {
 public:
  virtual QebClass* GetClass() = 0;
  // Creates the archive file at the host path (a new file, not appended to).
  virtual HRESULT Create(const char* pszPath) = 0;
  // Closes the archive; E_FAIL when minizip reports an error.
  virtual HRESULT Close() = 0;
};

class XZipMaker : public QebObject<IXZipMaker, QEB::OnHeap> {
  QEB_DECLARE_CLASS(XZipMaker)
  QEB_BEGIN_INTERFACE_MAP(XZipMaker)
  QEB_INTERFACE_ENTRY(IID_IXZipMaker, IXZipMaker)
  QEB_INTERFACE_ENTRY(IID_IXStorage, IXZipMaker)
  QEB_END_INTERFACE_MAP()

 public:
  XZipMaker() = default;
  // Closes an open entry, then the archive.
  ~XZipMaker() override;

  // -- Storage ---------------------------------------------------------------
  HRESULT OpenStreamDirect(const char* pszName, uint32_t uFlags, IXStream** ppStream) override;
  // Closes the open entry and opens a new one of the name for writing:
  // flags other than write (kOpen_Write) answer E_NOTIMPL and open nothing;
  // a refused name or a minizip failure answers E_FAIL.
  HRESULT OpenStream(const char* pszName, uint32_t uFlags, IXStream** ppStream) override;
  HRESULT Reserved6(const char* pszName, uint32_t uFlags, void* pArgument, IXUnknown** ppOut) override;
  HRESULT OpenStorage(const char* pszName, uint32_t uFlags, IXStorage** ppStorage) override;
  HRESULT EnumElements(IXStorageEnum** ppEnum) override;
  HRESULT Reserved9(void* pArgument) override;
  // Nothing to tell: the record is zeroed and E_NOTIMPL answered.
  HRESULT GetFileInfo(const char* pszName, XFileInfo* pInfo, IXStream** ppStream) override;

  HRESULT Create(const char* pszPath) override;
  HRESULT Close() override;
  // Opens an entry as OpenStream does, without a stream.
  HRESULT OpenEntry(const char* pszName);
  HRESULT CloseEntry();
  bool IsEntryOpen() const { return m_bEntryOpen; }
  void* GetHandle() const { return m_pZip; }
  // Counts the entries opened: a stream writes only while its own is open.
  uint32_t GetEntrySerial() const { return m_uEntrySerial; }

  // Whether a caller's entry name may be written (see above).
  static bool IsSafeEntryName(const char* pszName);

 private:
  void* m_pZip = nullptr;  // minizip's zipFile
  bool m_bEntryOpen = false;
  uint32_t m_uEntrySerial = 0;
};
