/*
 * Reads a zip archive from a seekable stream and opens its entries as streams. Open keeps the
 * stream and reads the directory once: the end record gives the place of the central directory,
 * whose headers become a table of entries, and a hash index over the table serves lookups by name.
 * OpenStream finds an entry there, locates its data through the local header and hands the range
 * to an XZipStream. The table stays fixed after a successful read, and until then OpenStream
 * fails. All reads go through the one shared stream, so its position must be set before each use.
 */
#include "qeb/xrm/XZipArchive.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "qeb/stream/IXStorageEnum.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xbase/XUnitContext.h"
#include "qeb/xrm/XZipManager.h"
#include "qeb/xrm/XZipStorageEnum.h"
#include "qeb/xrm/XZipStream.h"
#include "qeb/xrm/XrmUnit.h"

static const QebClassInfo s_XZipArchiveInfo = {
    "XZipArchive", 0, sizeof(XZipArchive), &CLSID_XZipArchive, &g_XZipUnit, 0, 0, 0, nullptr, nullptr};
QebClass XZipArchive::c_class(&s_XZipArchiveInfo, &XZipArchive::c_class, &QebCreateTracked<XZipArchive>,
                              kCategoryObject, nullptr);

namespace xziparchive {

// Signatures are compared as little-endian values: the bytes 50 4B 05 06 in the file read as
// 0x06054b50.
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
// The three record sizes cover the fixed parts only; names, extra fields and comments follow them.
constexpr uint32_t kEndRecordSize = 22;
constexpr uint32_t kCentralHeaderSize = 46;
constexpr uint32_t kLocalHeaderSize = 30;
// The end record followed by the longest comment it can announce.
constexpr uint32_t kEndSearchSpan = kEndRecordSize + 0xFFFF;
// Stream offsets are signed 32-bit.
constexpr uint32_t kMaxArchiveSize = 0x7FFFFFFF;
// A 32-bit field holding this value means that the real one is in the zip64 extra field.
constexpr uint32_t k64BitMarker = 0xFFFFFFFF;
constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;

// Assembled byte by byte, so neither the alignment of p nor the byte order of the machine matters.
// The bytes 34 12 give 0x1234.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  // Each byte is widened before the shift; as an int, a top byte of 0x80 or more would be shifted
  // into the sign bit.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The fields of a central directory file header, in file order.
struct CentralHeader {
  uint32_t signature;
  uint16_t version_made_by;
  uint16_t version_needed;
  uint16_t flags;
  uint16_t compression_method;
  uint16_t modification_time;
  uint16_t modification_date;
  uint32_t crc32;
  uint32_t compressed_size;
  uint32_t uncompressed_size;
  uint16_t filename_length;
  uint16_t extra_length;
  uint16_t comment_length;
  uint16_t disk_number;
  uint16_t internal_attributes;
  uint32_t external_attributes;
  uint32_t local_header_offset;
};

// Fields are read at their file offsets because the struct cannot be copied over the bytes:
// external_attributes is at 38 in the file, but normal alignment puts it at 40 in memory. The
// caller must supply kCentralHeaderSize readable bytes.
CentralHeader ParseCentralHeader(const uint8_t* p) {
  CentralHeader h;
  h.signature = U32(p);
  h.version_made_by = U16(p + 4);
  h.version_needed = U16(p + 6);
  h.flags = U16(p + 8);
  h.compression_method = U16(p + 10);
  h.modification_time = U16(p + 12);
  h.modification_date = U16(p + 14);
  h.crc32 = U32(p + 16);
  h.compressed_size = U32(p + 20);
  h.uncompressed_size = U32(p + 24);
  h.filename_length = U16(p + 28);
  h.extra_length = U16(p + 30);
  h.comment_length = U16(p + 32);
  h.disk_number = U16(p + 34);
  h.internal_attributes = U16(p + 36);
  h.external_attributes = U32(p + 38);
  h.local_header_offset = U32(p + 42);
  return h;
}

// Folds A to Z only and ignores the locale, so bytes of 0x80 and above pass unchanged. Hashing and
// comparing must both use it, or equal names could land in different probe chains.
char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares ignoring ASCII case, as unsigned bytes.
int CompareFolded(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const unsigned char ca = static_cast<unsigned char>(FoldCase(*a));
    const unsigned char cb = static_cast<unsigned char>(FoldCase(*b));
    // Ends at the first difference or at a shared terminator. A prefix sorts first: "ab" against
    // "ABC" gives 0 - 'c', which is negative.
    if (ca != cb || ca == 0) return int(ca) - int(cb);
  }
}

// FNV-1a over the case-folded bytes.
uint32_t HashFolded(const char* p) {
  uint32_t uHash = 2166136261u;
  for (; *p; ++p) {
    uHash ^= static_cast<unsigned char>(FoldCase(*p));
    uHash *= 16777619u;
  }
  return uHash;
}

}  // namespace xziparchive

XZipArchive::XZipArchive() {
  // The manager may be absent, so every use of it is guarded. The reference taken here keeps it
  // alive until the destructor has unregistered the archive.
  m_pManager = XZipManager::GetInstance();
  if (m_pManager) {
    m_pManager->AddRef();
    m_pManager->AddArchive(this);
  }
}

XZipArchive::~XZipArchive() {
  // Unregisters first, so the manager no longer lists an archive whose table and stream are going
  // away. The manager itself is released last.
  if (m_pManager) m_pManager->RemoveArchive(this);
  std::free(m_pFiles);
  m_pFiles = nullptr;
  ReleaseStream();
  if (m_pManager) m_pManager->Release();
}

void XZipArchive::ReleaseStream() {
  if (!m_pStream) return;
  // The member is cleared before the release, so anything that runs during Release finds no stream
  // here.
  IXStream* p = m_pStream;
  m_pStream = nullptr;
  p->Release();
}

HRESULT XZipArchive::ReadAt(IXStream* pStream, uint32_t uOffset, void* pBuffer, uint32_t uCount) {
  // The limit keeps the cast to a signed seek offset from turning negative.
  if (!pStream || uOffset > xziparchive::kMaxArchiveSize) return E_FAIL;
  if (FAILED(pStream->Seek(static_cast<int32_t>(uOffset), XSTREAM_SEEK_SET, nullptr))) return E_FAIL;
  uint8_t* pOut = static_cast<uint8_t*>(pBuffer);
  // Read may deliver less than asked, so it is repeated until the count is filled. Zero bytes
  // counts as failure, or the loop would not end at the end of the stream. A result above uCount
  // is refused because the subtraction would wrap.
  while (uCount > 0) {
    uint32_t uRead = 0;
    const HRESULT hr = pStream->Read(pOut, uCount, &uRead);
    if (FAILED(hr) || uRead == 0 || uRead > uCount) return E_FAIL;
    pOut += uRead;
    uCount -= uRead;
  }
  return S_OK;
}

HRESULT XZipArchive::Open(IXStream* pStream) {
  if (!pStream) return E_POINTER;
  // The table is read once: opening again answers for the table read then.
  if (m_bRead) return m_bTableRead && pStream == m_pStream ? S_OK : E_FAIL;
  // The new stream gets its reference before the old one is let go, in case both are the same.
  pStream->AddRef();
  ReleaseStream();
  m_pStream = pStream;
  const HRESULT hr = ReadDirectory();
  // A failed read also leaves m_bRead set, so a later Open fails as well, even with another
  // stream.
  if (FAILED(hr)) ReleaseStream();
  return hr;
}

// Needs uFileSize to be at least kEndRecordSize, which ReadDirectory checks first; the
// subtractions below would wrap otherwise. Copies the 22 fixed bytes of the record to pRecord.
HRESULT XZipArchive::FindEndRecord(uint32_t uFileSize, uint8_t* pRecord) {
  // The usual case: no comment, the record ends the file.
  if (SUCCEEDED(
          ReadAt(m_pStream, uFileSize - xziparchive::kEndRecordSize, pRecord, xziparchive::kEndRecordSize)) &&
      xziparchive::U32(pRecord) == xziparchive::kEndSignature && xziparchive::U16(pRecord + 20) == 0)
    return S_OK;
  // Otherwise search backwards through the span a comment can cover; the
  // record found must hold its whole comment inside the file.
  const uint32_t uSpan = std::min(uFileSize, xziparchive::kEndSearchSpan);
  // The tail buffer ends where the file ends, so a position in it plus uBase is a file offset.
  const uint32_t uBase = uFileSize - uSpan;
  uint8_t* pTail = static_cast<uint8_t*>(std::malloc(uSpan));
  if (!pTail) return E_OUTOFMEMORY;
  HRESULT hr = ReadAt(m_pStream, uBase, pTail, uSpan);
  if (SUCCEEDED(hr)) {
    hr = E_FAIL;
    // The start is one too high because the condition decrements before the body runs. With a span
    // of 100 the first position tried is 78, the last place where 22 bytes fit, and the last is 0.
    for (uint32_t uPos = uSpan - xziparchive::kEndRecordSize + 1; uPos-- > 0;) {
      if (xziparchive::U32(pTail + uPos) != xziparchive::kEndSignature) continue;
      // In a span of 100, a record at 70 with a comment of 8 bytes ends at exactly 100 and is
      // accepted; a length of 9 is not, and the search goes on, since the signature may be chance
      // bytes in a comment.
      if (uint64_t(uPos) + xziparchive::kEndRecordSize + xziparchive::U16(pTail + uPos + 20) > uSpan)
        continue;
      std::memcpy(pRecord, pTail + uPos, xziparchive::kEndRecordSize);
      hr = S_OK;
      break;
    }
  }
  std::free(pTail);
  return hr;
}

HRESULT XZipArchive::ReadDirectory() {
  if (m_bRead) return m_bTableRead ? S_OK : E_FAIL;
  // Set before any work, so a failure is final and the table is not built twice.
  m_bRead = true;

  // The file size: to the start, to the end, and the position there.
  uint32_t uFileSize = 0;
  if (FAILED(m_pStream->Seek(0, XSTREAM_SEEK_SET, nullptr)) ||
      FAILED(m_pStream->Seek(0, XSTREAM_SEEK_END, nullptr)) ||
      FAILED(m_pStream->Seek(0, XSTREAM_SEEK_CUR, &uFileSize)))
    return E_FAIL;
  if (uFileSize < xziparchive::kEndRecordSize) return E_FAIL;
  if (uFileSize > xziparchive::kMaxArchiveSize) {
    QebLogPrintf(&g_XZipUnit, XLogContext::kWarning,
                 "XZipArchive: archives of 2 GiB and more are not read\n");
    return E_FAIL;
  }
  // OpenStream later checks each entry's data range against this size.
  m_uFileSize = uFileSize;

  uint8_t aEnd[xziparchive::kEndRecordSize];
  HRESULT hr = FindEndRecord(uFileSize, aEnd);
  if (FAILED(hr)) {
    QebLogPrintf(&g_XZipUnit, XLogContext::kWarning,
                 "XZipArchive: no end of central directory record: not a zip archive\n");
    return hr;
  }
  // Offsets within the end record. The total at 10 is 16 bits wide, so a table has at most 65535
  // entries.
  const uint16_t uDisk = xziparchive::U16(aEnd + 4);
  const uint16_t uDirectoryDisk = xziparchive::U16(aEnd + 6);
  const uint16_t uTotal = xziparchive::U16(aEnd + 10);
  const uint32_t uDirectorySize = xziparchive::U32(aEnd + 12);
  const uint32_t uDirectoryOffset = xziparchive::U32(aEnd + 16);
  if (uDisk != 0 || uDirectoryDisk != 0) {
    QebLogPrintf(&g_XZipUnit, XLogContext::kWarning,
                 "XZipArchive: archives split over several disks are not read\n");
    return E_FAIL;
  }
  // Counts and places from the file are checked before anything is
  // allocated: the directory lies inside the file and can hold the count.
  if (uint64_t(uDirectoryOffset) + uDirectorySize > uFileSize ||
      uint64_t(uTotal) * xziparchive::kCentralHeaderSize > uDirectorySize) {
    QebLogPrintf(&g_XZipUnit, XLogContext::kWarning,
                 "XZipArchive: the end record's directory does not fit the file\n");
    return E_FAIL;
  }

  // An empty directory is valid and leaves the pointer null, so null is an allocation failure only
  // when the size is not zero.
  uint8_t* pDirectory = uDirectorySize ? static_cast<uint8_t*>(std::malloc(uDirectorySize)) : nullptr;
  if (uDirectorySize && !pDirectory) return E_OUTOFMEMORY;
  if (uTotal) {
    // Sized for the announced total; left-out names leave unused zeroed entries at the end.
    m_pFiles = static_cast<XZipEntry*>(std::calloc(uTotal, sizeof(XZipEntry)));
    if (!m_pFiles) {
      std::free(pDirectory);
      return E_OUTOFMEMORY;
    }
  }
  hr = uDirectorySize ? ReadAt(m_pStream, uDirectoryOffset, pDirectory, uDirectorySize) : S_OK;

  uint32_t uPlace = 0;
  uint32_t uKept = 0;
  for (uint32_t i = 0; SUCCEEDED(hr) && i < uTotal; ++i) {
    // uPlace never passes uDirectorySize, because a record is checked to fit before it is stepped
    // over; the subtraction cannot wrap.
    if (uDirectorySize - uPlace < xziparchive::kCentralHeaderSize) {
      QebLogPrintf(&g_XZipUnit, XLogContext::kWarning, "XZipArchive: the central directory ends early\n");
      hr = E_FAIL;
      break;
    }
    const xziparchive::CentralHeader header = xziparchive::ParseCentralHeader(pDirectory + uPlace);
    // At most 46 + 3 x 65535 = 196651, so the sum cannot overflow.
    const uint32_t uRecordSize = xziparchive::kCentralHeaderSize + header.filename_length +
                                 header.extra_length + header.comment_length;
    if (header.signature != xziparchive::kCentralSignature || uRecordSize > uDirectorySize - uPlace) {
      QebLogPrintf(&g_XZipUnit, XLogContext::kWarning,
                   "XZipArchive: a central directory header is damaged\n");
      hr = E_FAIL;
      break;
    }
    const char* pszName =
        reinterpret_cast<const char*>(pDirectory + uPlace + xziparchive::kCentralHeaderSize);
    // The test is strict: a name that would fill Name exactly with its terminator is left out too.
    if (!(header.filename_length + 1 < (int)sizeof(m_pFiles->Name))) {
      QEB_ASSERT(header.filename_length + 1 < (int)sizeof(m_pFiles->Name));
      // The table cannot hold the name: the entry is left out.
      char szShown[64];
      // The name in the directory has no terminator. The precision stops the read after 48 bytes,
      // which a name this long has.
      std::snprintf(szShown, sizeof(szShown), "%.48s", pszName);
      QebLogPrintf(&g_XZipUnit, XLogContext::kWarning,
                   "XZipArchive: an entry name of 115 characters or more is left out (%s...)\n", szShown);
      // A left-out name does not fail the archive; the remaining headers are still read.
      ++m_uSkipped;
    } else {
      // uKept moves only for stored entries, so the table has no gaps when names are left out.
      XZipEntry& entry = m_pFiles[uKept++];
      std::memcpy(entry.Name, pszName, header.filename_length);
      entry.Name[header.filename_length] = 0;
      // OpenStream turns backslashes round in the same way, so either spelling finds the entry.
      for (char* p = entry.Name; *p; ++p)
        if (*p == '\\') *p = '/';
      entry.uLocalHeaderOffset = header.local_header_offset;
      entry.uCompressedSize = header.compressed_size;
      entry.uUncompressedSize = header.uncompressed_size;
      entry.uMethod = header.compression_method;
      entry.uFlags = header.flags;
    }
    uPlace += uRecordSize;
  }
  std::free(pDirectory);
  if (FAILED(hr)) {
    // One damaged header discards the whole table, including the entries already stored.
    std::free(m_pFiles);
    m_pFiles = nullptr;
    m_uSkipped = 0;
    return hr;
  }
  // BuildIndex reads the count, so it is set first. m_bTableRead comes last, when both table and
  // index are ready.
  m_uEntryCount = uKept;
  BuildIndex();
  m_bTableRead = true;
  return S_OK;
}

void XZipArchive::BuildIndex() {
  m_NameIndex.clear();
  if (m_uEntryCount == 0) return;
  // The size is a power of two so that a mask can replace the modulo, and at least twice the
  // count. Five entries need 10 slots and get 16.
  uint32_t uSize = 2;
  while (uSize < 2 * m_uEntryCount) uSize <<= 1;
  // A slot holds the entry's position plus one, which leaves 0 to mean empty.
  m_NameIndex.assign(uSize, 0);
  const uint32_t uMask = uSize - 1;
  for (uint32_t i = 0; i < m_uEntryCount; ++i) {
    uint32_t uSlot = xziparchive::HashFolded(m_pFiles[i].Name) & uMask;
    bool bTaken = false;
    // Linear probing: a taken slot leads to the next, and the mask wraps the end round, so in 16
    // slots 15 is followed by 0.
    for (; m_NameIndex[uSlot] != 0; uSlot = (uSlot + 1) & uMask) {
      // A later entry of an equal name is never indexed: the first in
      // table order answers.
      if (xziparchive::CompareFolded(m_pFiles[m_NameIndex[uSlot] - 1].Name, m_pFiles[i].Name) == 0) {
        bTaken = true;
        break;
      }
    }
    if (!bTaken) m_NameIndex[uSlot] = i + 1;
  }
}

// Ignores ASCII case but expects forward slashes, as stored in the table. The result points into
// the table and is valid as long as the archive is.
const XZipEntry* XZipArchive::FindEntry(const char* pszName) {
  if (!pszName || m_NameIndex.empty()) return nullptr;
  const uint32_t uMask = static_cast<uint32_t>(m_NameIndex.size()) - 1;
  // At most half the slots are used, so the probe always meets an empty one.
  for (uint32_t uSlot = xziparchive::HashFolded(pszName) & uMask; m_NameIndex[uSlot] != 0;
       uSlot = (uSlot + 1) & uMask) {
    const XZipEntry& entry = m_pFiles[m_NameIndex[uSlot] - 1];
    if (xziparchive::CompareFolded(entry.Name, pszName) == 0) return &entry;
  }
  return nullptr;
}

const XZipEntry* XZipArchive::GetFirstEntry() { return m_uEntryCount ? &m_pFiles[0] : nullptr; }

const XZipEntry* XZipArchive::GetNextEntry(const XZipEntry* pEntry) {
  // Null, or a pointer outside the table, gives null and does not restart at the first entry. The
  // walk follows table order and includes later duplicates that FindEntry never returns.
  if (!pEntry || !m_pFiles || pEntry < m_pFiles || pEntry >= m_pFiles + m_uEntryCount) return nullptr;
  return pEntry + 1 < m_pFiles + m_uEntryCount ? pEntry + 1 : nullptr;
}

// ---------------------------------------------------------------------------
// Storage
// ---------------------------------------------------------------------------

HRESULT XZipArchive::OpenStreamDirect(const char*, uint32_t, IXStream** ppStream) {
  // Unsupported calls still clear their outputs, so a caller does not act on a stale pointer.
  if (ppStream) *ppStream = nullptr;
  return E_NOTIMPL;
}

HRESULT XZipArchive::OpenStream(const char* pszName, uint32_t uFlags, IXStream** ppStream) {
  if (!ppStream) return E_POINTER;
  *ppStream = nullptr;
  // The search path's own bits say nothing about access.
  const uint32_t uMode = uFlags & ~uint32_t(kOpen_NoFileEvent | kOpen_AliasFlag | kOpen_PassThrough);
  // Without those bits the mode must be exactly kOpen_Read; any other bit left over is refused.
  if (uMode != kOpen_Read) return E_NOTIMPL;
  if (!pszName || !m_bTableRead) return E_FAIL;

  char szName[256];
  const size_t uLength = std::strlen(pszName);
  // Names of up to 255 bytes fit with their terminator; longer ones fail and are not cut, since a
  // cut name could match another entry.
  if (uLength >= sizeof(szName)) return E_FAIL;
  std::memcpy(szName, pszName, uLength + 1);
  for (char* p = szName; *p; ++p)
    if (*p == '\\') *p = '/';
  const XZipEntry* pEntry = FindEntry(szName);
  if (!pEntry) return E_FAIL;

  // Only what this reader can deliver whole is opened.
  if (pEntry->uFlags & xziparchive::kFlagEncrypted) {
    // The entry stays in the table and can still be listed; only opening it fails.
    QebLogPrintf(&g_XZipUnit, XLogContext::kWarning, "XZipArchive: %s is encrypted and cannot be read\n",
                 pEntry->Name);
    return E_FAIL;
  }
  if (pEntry->uMethod != xziparchive::kMethodStored && pEntry->uMethod != xziparchive::kMethodDeflated) {
    QebLogPrintf(&g_XZipUnit, XLogContext::kWarning,
                 "XZipArchive: %s uses a compression method this reader does not know\n", pEntry->Name);
    return E_FAIL;
  }
  if (pEntry->uCompressedSize == xziparchive::k64BitMarker ||
      pEntry->uUncompressedSize == xziparchive::k64BitMarker ||
      pEntry->uLocalHeaderOffset == xziparchive::k64BitMarker) {
    QebLogPrintf(&g_XZipUnit, XLogContext::kWarning,
                 "XZipArchive: %s needs the 64-bit extension, which this reader does not support\n",
                 pEntry->Name);
    return E_FAIL;
  }
  const bool bStored = pEntry->uMethod == xziparchive::kMethodStored;
  // The data follows the local header with its own name and extra field,
  // which may differ from the central directory's.
  uint8_t aLocal[xziparchive::kLocalHeaderSize];
  // Zero stands for a header that could not be read or has the wrong signature; a real offset is
  // at least 30. A local header at 100 with a name of 8 bytes and an extra field of 4 puts the
  // data at 100 + 30 + 8 + 4 = 142.
  uint64_t uDataOffset = 0;
  if (SUCCEEDED(ReadAt(m_pStream, pEntry->uLocalHeaderOffset, aLocal, xziparchive::kLocalHeaderSize)) &&
      xziparchive::U32(aLocal) == xziparchive::kLocalSignature)
    uDataOffset = uint64_t(pEntry->uLocalHeaderOffset) + xziparchive::kLocalHeaderSize +
                  xziparchive::U16(aLocal + 26) + xziparchive::U16(aLocal + 28);
  if (uDataOffset == 0 || uDataOffset + pEntry->uCompressedSize > m_uFileSize ||
      (bStored && pEntry->uCompressedSize != pEntry->uUncompressedSize)) {
    QebLogPrintf(&g_XZipUnit, XLogContext::kWarning,
                 "XZipArchive: the local header or the data of %s is damaged\n", pEntry->Name);
    return E_FAIL;
  }
  // The offset was checked against the file size, which is at most kMaxArchiveSize, so the casts
  // to 32 bits here and below lose nothing.
  m_pStream->Seek(static_cast<int32_t>(uDataOffset), XSTREAM_SEEK_SET, nullptr);
  QebStirEntropy();

  XZipStream* pStream = new (std::nothrow) XZipStream;
  if (!pStream) return E_OUTOFMEMORY;
  // This reference passes to the caller through ppStream; if Init fails it is released instead and
  // the output stays null.
  pStream->AddRef();
  const HRESULT hr = pStream->Init(this, static_cast<uint32_t>(uDataOffset), pEntry->uCompressedSize,
                                   pEntry->uUncompressedSize, bStored);
  if (FAILED(hr)) {
    pStream->Release();
    return hr;
  }
  *ppStream = pStream;
  return S_OK;
}

HRESULT XZipArchive::Reserved6(const char*, uint32_t, void*, IXUnknown** ppOut) {
  if (ppOut) *ppOut = nullptr;
  return E_NOTIMPL;
}

HRESULT XZipArchive::OpenStorage(const char*, uint32_t, IXStorage** ppStorage) {
  if (ppStorage) *ppStorage = nullptr;
  return E_NOTIMPL;
}

HRESULT XZipArchive::EnumElements(IXStorageEnum** ppEnum) {
  if (!ppEnum) return E_POINTER;
  *ppEnum = nullptr;
  // The enumerator is given this archive to walk. The reference added below belongs to the caller.
  XZipStorageEnum* pEnum = new (std::nothrow) XZipStorageEnum(this);
  if (!pEnum) return E_OUTOFMEMORY;
  pEnum->AddRef();
  *ppEnum = pEnum;
  return S_OK;
}

HRESULT XZipArchive::GetFileInfo(const char*, XFileInfo* pInfo, IXStream** ppStream) {
  // Both outputs are optional and are reset even though the call is not supported.
  if (pInfo) *pInfo = XFileInfo{};
  if (ppStream) *ppStream = nullptr;
  return E_NOTIMPL;
}
