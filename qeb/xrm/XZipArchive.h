// A zip archive as a read-only storage.
//
// The table of entries is read once from the central directory, and every
// entry is opened by name through OpenStream (mode read only): stored
// entries are passed through, deflated ones inflated. Names are matched
// ignoring ASCII case, with backslashes taken as slashes; when two entries
// share a name the first in table order wins.
//
// Limits: one disk, no 64-bit extension, no encryption, archives below
// 2 GiB (stream offsets are signed 32-bit), entry names of at most 114
// characters (longer ones are reported and left out of the table). Entries
// of another method than stored (0) or deflated (8), encrypted entries and
// entries carrying 64-bit size markers stay in the table but cannot be
// opened (E_FAIL). No locks: one thread at a time per archive.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/stream/XStorageBase.h"
#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"

class XZipManager;

inline constexpr GUID CLSID_XZipArchive = {
    0x5B0E6C43, 0x9A17, 0x4D2E, {0x8F, 0x64, 0x13, 0xC7, 0x2A, 0xE9, 0x50, 0xB1}};
inline constexpr GUID IID_IXZipArchive = {
    0xC4A2F0D8, 0x3E61, 0x4B95, {0x9D, 0x27, 0x6E, 0x08, 0xB1, 0x73, 0xC5, 0x4F}};

// One entry of the table.
struct XZipEntry {
  static constexpr uint32_t kNameSize = 116;
  char Name[kNameSize];         // NUL-terminated, backslashes turned into slashes
  uint32_t uLocalHeaderOffset;  // where the entry's local header starts
  uint32_t uCompressedSize;
  uint32_t uUncompressedSize;
  uint16_t uMethod;  // 0 stored, 8 deflated
  uint16_t uFlags;   // general purpose flags (bit 0: encrypted)
};

class IXZipArchive : public XStorageBase {
 public:
  virtual QebClass* GetClass() = 0;
  // The first entry whose name equals the name ignoring ASCII case, in
  // table order; null when none does.
  virtual const XZipEntry* FindEntry(const char* pszName) = 0;
  // The first entry (null for an empty table) and the one after an entry
  // (null after the last).
  virtual const XZipEntry* GetFirstEntry() = 0;
  virtual const XZipEntry* GetNextEntry(const XZipEntry* pEntry) = 0;
};

class XZipArchive : public QebObject<IXZipArchive, QEB::OnHeap> {
  QEB_DECLARE_CLASS(XZipArchive)
  QEB_BEGIN_INTERFACE_MAP(XZipArchive)
  QEB_INTERFACE_ENTRY(IID_IXZipArchive, IXZipArchive)
  QEB_INTERFACE_ENTRY(IID_IXStorage, IXZipArchive)
  QEB_END_INTERFACE_MAP()

 public:
  // Joins the zip manager's list of live archives (making the manager when
  // there is none yet).
  XZipArchive();
  // Leaves the manager's list and releases the stream and the manager.
  ~XZipArchive() override;

  // Takes a reference to the stream and reads the central directory; on
  // failure the stream is released again and the error answered (E_FAIL
  // for anything that is not a readable archive). The directory is read
  // once: a later Open answers S_OK for the same stream while the table
  // exists, E_FAIL otherwise, and changes nothing.
  HRESULT Open(IXStream* pStream);

  // -- Storage ---------------------------------------------------------------
  // Not offered: the out pointer is cleared, E_NOTIMPL.
  HRESULT OpenStreamDirect(const char* pszName, uint32_t uFlags, IXStream** ppStream) override;
  // Opens the named entry for reading. Flags other than read (ignoring the
  // search path's bits kOpen_NoFileEvent, kOpen_AliasFlag and
  // kOpen_PassThrough) answer E_NOTIMPL; an unknown name or an entry that
  // cannot be read answers E_FAIL.
  HRESULT OpenStream(const char* pszName, uint32_t uFlags, IXStream** ppStream) override;
  HRESULT Reserved6(const char* pszName, uint32_t uFlags, void* pArgument, IXUnknown** ppOut) override;
  HRESULT OpenStorage(const char* pszName, uint32_t uFlags, IXStorage** ppStorage) override;
  // A new enumerator over the table (one reference).
  HRESULT EnumElements(IXStorageEnum** ppEnum) override;
  // An archive keeps no file times: the record is zeroed and E_NOTIMPL
  // answered, so a search never takes it for a found file.
  HRESULT GetFileInfo(const char* pszName, XFileInfo* pInfo, IXStream** ppStream) override;

  // -- Entries ---------------------------------------------------------------
  const XZipEntry* FindEntry(const char* pszName) override;
  const XZipEntry* GetFirstEntry() override;
  const XZipEntry* GetNextEntry(const XZipEntry* pEntry) override;
  uint32_t GetEntryCount() const { return m_uEntryCount; }
  const XZipEntry* GetEntry(uint32_t uIndex) const {
    return uIndex < m_uEntryCount ? &m_pFiles[uIndex] : nullptr;
  }
  // Entries of the central directory left out of the table (names too long).
  uint32_t GetSkippedCount() const { return m_uSkipped; }
  IXStream* GetStream() const { return m_pStream; }

  // Reads exactly n bytes of the stream at the offset; E_FAIL when the
  // seek fails or fewer bytes come.
  static HRESULT ReadAt(IXStream* pStream, uint32_t uOffset, void* pBuffer, uint32_t uCount);

 private:
  HRESULT ReadDirectory();
  HRESULT FindEndRecord(uint32_t uFileSize, uint8_t* pRecord);
  void BuildIndex();
  void ReleaseStream();

  IXStream* m_pStream = nullptr;
  XZipManager* m_pManager = nullptr;
  bool m_bRead = false;
  uint32_t m_uEntryCount = 0;
  XZipEntry* m_pFiles = nullptr;
  bool m_bTableRead = false;  // the directory was read whole (the table may be empty)
  uint32_t m_uFileSize = 0;
  uint32_t m_uSkipped = 0;
  // Open-addressed hash of the case-folded names: slot = entry index + 1,
  // 0 empty; at most half full. Only the first entry of a name in table
  // order is indexed.
  std::vector<uint32_t> m_NameIndex;
};
