/*
 * Opens a wad file and answers path lookups from a map of its contents. Open takes a reference to
 * the stream, checks the header and walks the chain of directory and file records into m_map; only
 * when the whole chain is sound does the archive count as open. Any failure on the way goes
 * through Reset, which puts the archive back to its empty state. Later reads fetch bytes from the
 * same stream by offset.
 */
#include "qeb/xwad/XWadArchive.h"

#include <unordered_set>

#include "qeb/stream/IXStorage.h"
#include "qeb/stream/IXStream.h"
#include "qeb/stream/XFile.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xbase/XTThread.h"
#include "qeb/xwad/XWadDir.h"
#include "qeb/xwad/XWadNode.h"
#include "qeb/xwad/XWadStream.h"

XWadArchive::XWadArchive() : m_map(this) { Reset(); }

XWadArchive::~XWadArchive() {
  Reset();
  m_name.Clear();
  m_path.Clear();
}

// Also serves half-opened archives, so each step copes with members not yet set. m_name and
// m_damage are left alone, which keeps the reason for a failed Open readable afterwards.
void XWadArchive::Reset() {
  // Holders of the shared link then find a null archive instead of a dangling pointer.
  if (m_pLink) m_pLink->pArchive = nullptr;
  m_pLink.reset();
  // The map goes before the system pointer: the atlases' textures are
  // destroyed through the system's callbacks.
  m_map.Clear();
  if (m_pFile) m_pFile->Release();
  m_pFile = nullptr;
  m_bOpen = false;
  m_uFileSize = 0;
  m_path.Clear();
  m_iKey = 0;
  m_pSystem = nullptr;
  m_header = XWadFormat::Header();
}

XWadString XWadArchive::NormaliseLookupPath(const char* pszPath) {
  XWadString strPath(pszPath);
  strPath.NormaliseSeparators();
  strPath.Remove("./");
  // Matches the form ReadDirectory builds, where a directory and a file are joined without a
  // leading '/': "/ui/a.tga" is looked up as "ui/a.tga". A lone "/" is kept.
  if (strPath.GetLength() > 1 && strPath.GetFirst() == '/') strPath = strPath.Mid(1);
  return strPath;
}

bool XWadArchive::Open(XWadSystem* pSystem, const char* pszPath, int32_t iKey, const char* pszName) {
  if (!pszPath || !*pszPath) return false;
  XFile file;
  if (FAILED(file.Open(pszPath, kOpen_Read)) || !file.GetStream()) {
    QebDebugPrintf(0, "--> Problem Loading Wadfile --> [%s]\n", pszPath);
    return false;
  }
  // The archive takes its own reference to the stream, so the local XFile may go.
  return Open(pSystem, file.GetStream(), pszPath, iKey, pszName);
}

bool XWadArchive::Open(XWadSystem* pSystem, IXStream* pStream, const char* pszPath, int32_t iKey,
                       const char* pszName) {
  if (!pszPath || !*pszPath || !pStream) return false;
  // Drops the old stream and path before the new ones are taken: the caller must hold its own
  // reference to pStream, and pszPath must not point into m_path.
  Reset();
  m_pSystem = pSystem;
  m_name = pszName;
  m_name.TrimLeft();
  m_name.TrimRight();
  m_name.NormaliseSeparators();
  m_name.MakeLower();
  pStream->AddRef();
  m_pFile = pStream;
  m_path = pszPath;

  XStreamStats stats;
  if (FAILED(pStream->Stat(&stats))) {
    Damaged("its size cannot be read");
    Reset();
    return false;
  }
  m_uFileSize = stats.uSize;
  uint8_t aHeader[XWadFormat::kHeaderSize];
  // ReadAt seeks with a signed 32-bit offset, which this limit keeps from turning negative.
  if (m_uFileSize >= kMaxFileSize) {
    Damaged("the file is 2 GiB or larger");
  } else if (m_uFileSize < XWadFormat::kHeaderSize || !ReadAt(0, aHeader, XWadFormat::kHeaderSize)) {
    Damaged("the header is cut short");
  } else {
    m_header.Read(aHeader);
    if (ReadDirectory()) {
      m_iKey = iKey;
      m_bOpen = true;
      m_pLink = std::make_shared<XWadArchiveLink>();
      m_pLink->pArchive = this;
      return true;
    }
  }
  Reset();
  return false;
}

// A short read counts as a failure, so a buffer is used only when filled whole. The seek and the
// read share the stream's one position, so calls must not overlap.
bool XWadArchive::ReadAt(uint32_t uOffset, void* pBuffer, uint32_t uSize) const {
  if (!m_pFile || uOffset > kMaxFileSize) return false;
  if (FAILED(m_pFile->Seek(static_cast<int32_t>(uOffset), XSTREAM_SEEK_SET, nullptr))) return false;
  uint32_t uRead = 0;
  const HRESULT hr = m_pFile->Read(pBuffer, uSize, &uRead);
  return SUCCEEDED(hr) && uRead == uSize;
}

// Returns false so that a check can record its reason and fail in one statement.
bool XWadArchive::Damaged(const char* pszWhy) {
  m_damage = pszWhy;
  QebDebugPrintf(0, "--> Damaged Wadfile --> [%s]: %s\n", m_path.c_str(), pszWhy);
  return false;
}

bool XWadArchive::ReadDirectory() {
  using namespace XWadFormat;
  m_map.Clear();
  m_damage.Clear();
  const uint64_t uSize = m_uFileSize;
  if (uint64_t{m_header.directoryCount} * kDirectoryRecordSize > uSize)
    return Damaged("more directories are claimed than the file can hold");

  // Every record read, by offset: a chain that comes back to one loops.
  std::unordered_set<uint32_t> visited;
  // Running total of the bytes that all claimed records need. It is 64-bit, so a huge file count
  // cannot wrap to a small sum, and it bounds the walk before the records are read.
  uint64_t uRecordBytes = uint64_t{m_header.directoryCount} * kDirectoryRecordSize;
  // Offsets are 32-bit: a record may lead back to an earlier place.
  uint32_t uPosition = m_header.directoryOffset;
  // Holds either kind of record, so a directory record must not be larger than a file record.
  uint8_t aRecord[kFileRecordSize];
  const auto readRecord = [&](uint32_t uBytes, const char*& pszWhy) {
    // Widened before adding: 0xFFFFFFF0 + 32 is 0x100000010 here and fails, where 32 bits would
    // give 0x10 and pass.
    if (uint64_t{uPosition} + uBytes > uSize) {
      pszWhy = "the chain leaves the file";
      return false;
    }
    if (!visited.insert(uPosition).second) {
      pszWhy = "the chain comes back to a record it has read";
      return false;
    }
    if (!ReadAt(uPosition, aRecord, uBytes)) {
      pszWhy = "a record cannot be read whole";
      return false;
    }
    return true;
  };

  const QebBusyCallback pfnBusy = QebGetBusyCallback();
  for (uint32_t d = 0; d < m_header.directoryCount; ++d) {
    const char* pszWhy = nullptr;
    if (!readRecord(kDirectoryRecordSize, pszWhy)) {
      m_map.Clear();
      return Damaged(pszWhy);
    }
    DirectoryRecord dir;
    dir.Read(aRecord);
    uRecordBytes += uint64_t{dir.fileCount} * kFileRecordSize;
    if (uRecordBytes > uSize) {
      m_map.Clear();
      return Damaged("more files are claimed than the file can hold");
    }
    // The offset counts from the start of the record just read, and the sum wraps on purpose: from
    // 1000, an offset of 0xFFFFFF9C leads back to 900.
    uPosition += dir.nextRecordOffset;
    if (pfnBusy) pfnBusy(0, 0);
    for (uint32_t f = 0; f < dir.fileCount; ++f) {
      if (!readRecord(kFileRecordSize, pszWhy)) {
        m_map.Clear();
        return Damaged(pszWhy);
      }
      FileRecord file;
      file.Read(aRecord);
      uPosition += file.nextRecordOffset;
      // Records with another tag are left out of the map, but the position has already moved on,
      // so the chain continues past them. Their data range is not checked.
      if (file.tag != m_header.tag) continue;
      if (uint64_t{file.dataOffset} + file.dataSize > uSize) {
        m_map.Clear();
        return Damaged("a file's bytes lie outside the file");
      }
      XWadString strPath(dir.name);
      // An empty directory name means the root: the file is then stored as "a.tga", not "/a.tga".
      if (strPath.IsNotEmpty()) strPath += "/";
      strPath += file.name;
      strPath.NormaliseSeparators();
      m_map.AddFile(strPath.GetRaw(), file);
    }
  }
  // Runs once, when all the files are in the map.
  m_map.ResolveAtlases();
  return true;
}

XWadStream* XWadArchive::OpenStream(const char* pszPath) {
  if (!m_bOpen) return nullptr;
  const XWadString strPath = NormaliseLookupPath(pszPath);
  return OpenStream(m_map.Find(strPath.GetRaw()));
}

// The reference taken here belongs to the caller, who must release it. A null node gives null, so
// a failed lookup can be passed straight in.
XWadStream* XWadArchive::OpenStream(XWadNode* pNode) {
  if (!pNode || !m_bOpen) return nullptr;
  auto* pStream = new XWadStream;
  pStream->AddRef();
  pStream->Attach(this, pNode);
  return pStream;
}

bool XWadArchive::Exists(const char* pszPath) const {
  if (!m_bOpen) return false;
  const XWadString strPath = NormaliseLookupPath(pszPath);
  return m_map.Find(strPath.GetRaw()) != nullptr;
}

// The result is the size of rNames, not the number added, and the vector is not cleared here; pass
// an empty one to get the directory's own count. An unknown directory leaves it unchanged.
uint32_t XWadArchive::ListDirectory(const char* pszPath, std::vector<XWadString>& rNames) const {
  const XWadString strDir = XWadMap::ListedDirectory(pszPath);
  if (const XWadDir* pDir = m_map.FindDir(strDir.GetRaw())) pDir->CollectFileNames(rNames);
  return static_cast<uint32_t>(rNames.size());
}

bool XWadArchive::Verify(const char* pszPath) {
  XFile file;
  if (!pszPath || FAILED(file.Open(pszPath, kOpen_Read)) || !file.GetStream()) {
    QebDebugPrintf(0, "--> Problem Verifying Wadfile --> [%s]\n", pszPath ? pszPath : "");
    return false;
  }
  return Verify(file.GetStream());
}

bool XWadArchive::Verify(IXStream* pStream) {
  using namespace XWadFormat;
  XStreamStats stats;
  if (!pStream || FAILED(pStream->Stat(&stats)) || stats.uSize < kHeaderSize) return false;
  XWadArchive reader;
  // Borrowed without AddRef, just to use ReadAt. It must be set back to null before the reader is
  // destroyed, or Reset would release the caller's reference.
  reader.m_pFile = pStream;
  uint8_t aHeader[kHeaderSize];
  bool bGood = reader.ReadAt(0, aHeader, kHeaderSize);
  Header header;
  if (bGood) header.Read(aHeader);
  bGood = bGood && header.dataStart == kDataStart;
  uint32_t uSum = 0;
  // Adds up one byte in every kChecksumStep, starting at kDataStart, so bytes between the samples
  // do not affect the result. A file with nothing from kDataStart on sums to 0.
  for (uint64_t u = kDataStart; bGood && u < stats.uSize; u += kChecksumStep) {
    uint8_t uByte = 0;
    bGood = reader.ReadAt(static_cast<uint32_t>(u), &uByte, 1);
    uSum += uByte;
  }
  reader.m_pFile = nullptr;  // not the reader's reference
  return bGood && uSum == header.checksum;
}
