/*
 * Keeps a recording as a list of typed chunks and turns it into and out of one little-endian
 * layout: header, table, then the chunks in the table's order. The Add methods append chunks, and
 * the write methods take the header and table from HeaderAndTable. Both readers, from memory and
 * from a file, run the same header, table and chunk checks and replace the held chunks only once
 * all of them have passed. The playback cursors then walk chunks of their kind; Update, given the
 * frame, applies inputs or compares the recorded random state or snapshot with the live match.
 */
#include "game/netplay/ReplayFile.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "game/matchspec/MatchSpec.h"
#include "game/tasktree/DataSnapshot.h"
#include "game/tasktree/TaskMan.h"
#include "game/world/RLGRules.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/stream/XFile.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xbase/XRandom.h"
#include "qeb/xbase/XString.h"
#include "sys/base/SysFile.h"
#include "sys/base/SysFileWrite.h"

namespace ReplayFileDetail {

// The offset counts from the start of the chunk area, right behind the table, and points at the
// chunk's own header. The size is that of the body alone, so a chunk takes kChunkHeaderSize more
// than it says.
struct TocEntry {
  uint32_t uType;
  uint32_t uSize;
  uint32_t uOffset;
};

// Reading and writing byte by byte fixes the order in the file whatever the host's own, and allows
// addresses that are not aligned, as the words inside a chunk may be.
uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void PutU32(uint8_t* p, uint32_t u) {
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
  p[2] = static_cast<uint8_t>(u >> 16);
  p[3] = static_cast<uint8_t>(u >> 24);
}
// The float travels as its bit pattern, the reverse of what AddInputs stores, so a recorded value
// comes back bit for bit.
float GetF32(const uint8_t* p) {
  const uint32_t u = GetU32(p);
  float f;
  std::memcpy(&f, &u, sizeof(f));
  return f;
}

// A text chunk holds at least its terminating zero, and that zero is last.
bool IsZeroTerminated(const uint8_t* pData, uint32_t uSize) { return uSize >= 1 && pData[uSize - 1] == 0; }

// What a chunk of a known kind must hold; kinds this build does not know are
// kept as they are.
bool IsChunkValid(uint32_t uType, const uint8_t* pData, uint32_t uSize) {
  // Passing here is what lets later code print text chunks as C strings and index input records
  // without checking again.
  switch (uType) {
    case ReplayFile::kChunk_MatchSpec:
      return uSize != 0;
    case ReplayFile::kChunk_String:
    case ReplayFile::kChunk_LevelUserSeed:
      return IsZeroTerminated(pData, uSize);
    case ReplayFile::kChunk_Input:
      // The product is taken in 64 bits: a count of 0x20000000 times 8 would wrap to 0 in 32 bits
      // and a 4-byte chunk would pass. Three records need exactly 3 * 8 + 4 = 28 bytes.
      return uSize >= 4 && static_cast<uint64_t>(GetU32(pData)) * 8u + 4u == uSize;
    case ReplayFile::kChunk_Snapshot:
      return uSize >= ReplayFile::kSnapshotHeaderSize &&
             static_cast<uint64_t>(GetU32(pData + 4)) + ReplayFile::kSnapshotHeaderSize == uSize;
    // A mark has the snapshot's three header words but no data, so its size word speaks of bytes
    // that are not in the chunk and is not compared with the chunk's size.
    case ReplayFile::kChunk_SnapshotMark:
      return uSize == ReplayFile::kSnapshotHeaderSize;
    case ReplayFile::kChunk_RandomState:
      return uSize == ReplayFile::kRandomStateChunkSize;
    default:
      return true;
  }
}

std::string Printed(const char* pszFormat, ...) QEB_PRINTF_FORMAT(1, 2);
std::string Printed(const char* pszFormat, ...) {
  // Longer messages are cut to 255 characters, as vsnprintf stops at the buffer's size and still
  // terminates the text.
  char szText[256];
  va_list args;
  va_start(args, pszFormat);
  std::vsnprintf(szText, sizeof(szText), pszFormat, args);
  va_end(args);
  return szText;
}

// Magic, version and a count whose table and chunk headers fit the file's
// length and the cap; strWhy says what is wrong otherwise.
HRESULT CheckHeader(const uint8_t* pHeader, uint64_t uFileSize, uint32_t* pCount, std::string& strWhy) {
  // The length tests come before the first read of pHeader: ParseBytes may hand over a buffer
  // shorter than a header, and ReadFromFile hands over a zeroed one for a short file.
  if (uFileSize == 0) {
    strWhy = "it is empty";
    return E_FAIL;
  }
  if (uFileSize < ReplayFile::kHeaderSize) {
    strWhy = Printed("it is truncated: %u bytes, shorter than a replay's %u-byte header",
                     static_cast<uint32_t>(uFileSize), ReplayFile::kHeaderSize);
    return E_FAIL;
  }
  if (uFileSize > ReplayFile::kMaxFileSize) {
    strWhy = Printed("it is too large: %llu bytes, above the %llu a replay may hold",
                     static_cast<unsigned long long>(uFileSize),
                     static_cast<unsigned long long>(ReplayFile::kMaxFileSize));
    return E_FAIL;
  }
  if (GetU32(pHeader) != ReplayFile::kMagic) {
    strWhy = "it is not a replay file (it does not start with a replay's mark)";
    return E_FAIL;
  }
  if (GetU16(pHeader + 4) != ReplayFile::kMajorVersion || GetU16(pHeader + 6) != ReplayFile::kMinorVersion) {
    strWhy = Printed("its version %u.%u is not the %u.%u this program reads", GetU16(pHeader + 4),
                     GetU16(pHeader + 6), ReplayFile::kMajorVersion, ReplayFile::kMinorVersion);
    return E_FAIL;
  }
  // The sizes derived from the count are 64-bit, so a huge count cannot wrap round to a small
  // table that seems to fit.
  const uint32_t uCount = GetU32(pHeader + 16);
  const uint64_t uAreaStart =
      ReplayFile::kHeaderSize + static_cast<uint64_t>(ReplayFile::kTocEntrySize) * uCount;
  // Every chunk takes at least its header in the area.
  if (uCount > ReplayFile::kMaxChunks || uAreaStart > uFileSize ||
      static_cast<uint64_t>(uCount) * ReplayFile::kChunkHeaderSize > uFileSize - uAreaStart) {
    strWhy = Printed("it is truncated or damaged: its table names %u chunks, more than its %llu bytes hold",
                     uCount, static_cast<unsigned long long>(uFileSize));
    return E_FAIL;
  }
  *pCount = uCount;
  return S_OK;
}

// The table's entries, each inside the chunk area and below the chunk cap.
// Together the chunks may not take more than the area holds: entries that
// point at one chunk many times would otherwise make the reader allocate
// far beyond the file's length.
HRESULT CheckTable(const uint8_t* pTable, uint32_t uCount, uint64_t uAreaSize, std::vector<TocEntry>& rToc,
                   std::string& strWhy) {
  rToc.clear();
  rToc.reserve(uCount);
  // The running total covers headers and bodies. Because it may not pass the area's size, the
  // buffers made from the table together stay below the file's length.
  uint64_t uTotal = 0;
  for (uint32_t i = 0; i < uCount; ++i) {
    const uint8_t* pEntry = pTable + static_cast<size_t>(ReplayFile::kTocEntrySize) * i;
    const TocEntry entry{GetU32(pEntry), GetU32(pEntry + 4), GetU32(pEntry + 8)};
    const uint64_t uTaken = ReplayFile::kChunkHeaderSize + static_cast<uint64_t>(entry.uSize);
    // Being 64-bit, this also widens the sum with the offset below: an offset near 2^32 cannot
    // wrap back into the area.
    uTotal += uTaken;
    if (entry.uSize > ReplayFile::kMaxChunkSize || entry.uOffset + uTaken > uAreaSize || uTotal > uAreaSize) {
      strWhy = Printed("it is truncated or damaged: chunk %u of %u (%u bytes at %u) lies beyond its end", i,
                       uCount, entry.uSize, entry.uOffset);
      return E_FAIL;
    }
    rToc.push_back(entry);
  }
  return S_OK;
}

// The chunk's header repeats its entry and its bytes hold what its kind
// must.
HRESULT CheckChunk(uint32_t uIndex, const TocEntry& entry, const uint8_t* pChunkHeader, const uint8_t* pBody,
                   std::string& strWhy);

// A chunk's own header repeats its table entry.
bool DoesChunkHeaderMatch(const TocEntry& entry, const uint8_t* pChunkHeader) {
  if (GetU32(pChunkHeader) != entry.uType) {
    QebAssertFailed("ReplayFile", __LINE__, "Chunk header type doesn't match TOC entry!");
    return false;
  }
  if (GetU32(pChunkHeader + 4) != entry.uSize) {
    QebAssertFailed("ReplayFile", __LINE__, "Chunk header size doesn't match TOC entry!");
    return false;
  }
  return true;
}

// Either pointer may be null to leave out its half of the check. ParseBytes has both at hand and
// calls once; ReadFromFile calls first with the header, before it makes the body's buffer, and
// again with the body.
HRESULT CheckChunk(uint32_t uIndex, const TocEntry& entry, const uint8_t* pChunkHeader, const uint8_t* pBody,
                   std::string& strWhy) {
  if (pChunkHeader != nullptr && !DoesChunkHeaderMatch(entry, pChunkHeader)) {
    strWhy = Printed("it is damaged: the header of chunk %u does not repeat its table entry", uIndex);
    return E_FAIL;
  }
  if (pBody != nullptr && !IsChunkValid(entry.uType, pBody, entry.uSize)) {
    strWhy = Printed("it is damaged: chunk %u (kind %u, %u bytes) does not hold what its kind must", uIndex,
                     entry.uType, entry.uSize);
    return E_FAIL;
  }
  return S_OK;
}

}  // namespace ReplayFileDetail

using namespace ReplayFileDetail;

// On failure strHost is left as it was. A path that resolves to an empty text counts as a failure
// too.
bool ReplayFile::ResolveHostPath(const char* pszPath, std::string& strHost) {
  IXStorage* pRoot = QebGetDefaultFileSystem();
  XString strResolved;
  IXStorage* pIgnored = nullptr;
  if (pszPath == nullptr || pRoot == nullptr || FAILED(pRoot->ResolvePath(pszPath, strResolved, &pIgnored)) ||
      strResolved.IsEmpty())
    return false;
  strHost = strResolved.c_str();
  return true;
}

// Falls back to the path as given, which suits a message such as ReadReplayFile's. Code that goes
// on to write needs ResolveHostPath instead, since here a failed resolve cannot be told from a
// good one.
std::string ReplayFile::HostPath(const char* pszPath) {
  std::string strHost;
  if (ResolveHostPath(pszPath, strHost)) return strHost;
  return pszPath != nullptr ? pszPath : "";
}

void ReplayFile::AddChunk(uint32_t uType, uint32_t uSize, std::unique_ptr<uint8_t[]> pData) {
  m_Chunks.push_back(Chunk{uType, uSize, std::move(pData)});
}

void ReplayFile::AddBytes(uint32_t uType, const void* pData, uint32_t uSize) {
  // An empty chunk still gets a one-byte buffer, while its recorded size stays 0. FindChunk's null
  // thus means that there is no such chunk, not that it is empty.
  std::unique_ptr<uint8_t[]> pCopy(new uint8_t[uSize == 0 ? 1 : uSize]);
  if (uSize != 0) std::memcpy(pCopy.get(), pData, uSize);
  AddChunk(uType, uSize, std::move(pCopy));
}

// The terminating zero is stored and counted, as IsZeroTerminated demands on reading: "abc" makes
// a 4-byte chunk.
void ReplayFile::AddString(const char* pszText) {
  AddBytes(kChunk_String, pszText, static_cast<uint32_t>(std::strlen(pszText) + 1));
}

namespace {
constexpr char kUserLevelPrefix[] = "UserLevel ";
// Leaves out the literal's zero byte, so that strncmp matches the prefix in front of an id and the
// id's first digit lies right behind it.
constexpr size_t kUserLevelPrefixLength = sizeof(kUserLevelPrefix) - 1;
}  // namespace

void ReplayFile::AddUserLevel(uint64_t uPublishedId) {
  const std::string strText = kUserLevelPrefix + std::to_string(uPublishedId);
  AddString(strText.c_str());
}

// The first text chunk with the prefix decides, even when its id is unreadable; later ones are not
// looked at. pstrText receives that whole text in both cases and is untouched when there is none.
uint64_t ReplayFile::FindUserLevel(std::string* pstrText) const {
  for (const Chunk& chunk : m_Chunks) {
    if (chunk.m_Type != kChunk_String) continue;
    // The reader checked that a text ends with its zero byte.
    const char* pszText = reinterpret_cast<const char*>(chunk.m_pData.get());
    if (std::strncmp(pszText, kUserLevelPrefix, kUserLevelPrefixLength) != 0) continue;
    if (pstrText != nullptr) *pstrText = pszText;
    const char* pszId = pszText + kUserLevelPrefixLength;
    uint64_t uId = 0;
    for (const char* p = pszId; *p != '\0'; ++p) {
      // A character below '0' turns into a huge unsigned value, so the one test against 9 refuses
      // characters on both sides of the digits.
      const unsigned uDigit = static_cast<unsigned>(*p - '0');
      // Tested before the multiplication, so uId never overflows and the largest id accepted is
      // kUserLevel_Unreadable - 1; a parsed id cannot be mistaken for that marker.
      if (uDigit > 9 || uId > (kUserLevel_Unreadable - 1 - uDigit) / 10) return kUserLevel_Unreadable;
      uId = uId * 10 + uDigit;
    }
    // An empty id leaves uId at 0 and is refused, as is a leading zero. So "UserLevel 42" gives
    // 42, while "UserLevel 042" and "UserLevel 0" are unreadable.
    return uId == 0 || *pszId == '0' ? kUserLevel_Unreadable : uId;
  }
  return kUserLevel_None;
}

// False means that no chunk was added: there is no match spec, it gave no tree, or its text is
// empty, which IsChunkValid would refuse on reading.
bool ReplayFile::AddMatchSpec() {
  if (!MatchSpec::IsAlive()) return false;
  QebPtr<QebScript::Datum> pTree;
  MatchSpec::ToDatum(pTree);
  if (!pTree) return false;
  const XString text = pTree->ToText();
  const uint32_t bufferSize = text.GetLength();
  if (bufferSize == 0) {
    QebAssertFailed("ReplayFile", __LINE__, "bufferSize != 0");
    return false;
  }
  // Stored without a terminating zero, unlike the text chunks: whoever reads it must go by the
  // chunk's size.
  AddBytes(kChunk_MatchSpec, text.c_str(), bufferSize);
  return true;
}

bool ReplayFile::AddLevelUserSeed() {
  RLGRules* pRules = RLGRules::GetInstance();
  if (pRules == nullptr) return false;
  // Encoding packs the fields into the rules it is called on: a copy keeps
  // the live rules as they are.
  RLGRules copy(*pRules);
  if (!copy.EncodeUserSeed()) return false;
  const XString text = copy.GetUserSeedString();
  AddBytes(kChunk_LevelUserSeed, text.c_str(), text.GetLength() + 1);
  return true;
}

// Two records make 4 + 8 * 2 = 20 bytes: the count at 0, the keys at 4 and 12, the values at 8 and
// 16. PlaybackInput::GetRecord reads by the same offsets, so the two must change together.
void ReplayFile::AddInputs(const InputRecord* pRecords, uint32_t uCount) {
  const uint32_t uSize = 4 + 8 * uCount;
  std::unique_ptr<uint8_t[]> pData(new uint8_t[uSize]());
  PutU32(pData.get(), uCount);
  for (uint32_t i = 0; i < uCount; ++i) {
    uint32_t uValue;
    std::memcpy(&uValue, &pRecords[i].fValue, sizeof(uValue));
    PutU32(pData.get() + 4 + 8 * i, pRecords[i].uKey);
    PutU32(pData.get() + 8 + 8 * i, uValue);
  }
  AddChunk(kChunk_Input, uSize, std::move(pData));
}

// Three words stand before the data: frame, data size and checksum. IsChunkValid and
// PlaybackSnapshot read them in this order.
void ReplayFile::AddSnapshot(const DataSnapshot& snapshot) {
  const uint32_t uDataSize = snapshot.GetSnapSize();
  const uint32_t uSize = kSnapshotHeaderSize + uDataSize;
  std::unique_ptr<uint8_t[]> pData(new uint8_t[uSize]);
  PutU32(pData.get(), snapshot.GetFrame());
  PutU32(pData.get() + 4, uDataSize);
  PutU32(pData.get() + 8, snapshot.GetChecksumB());
  if (uDataSize != 0) std::memcpy(pData.get() + kSnapshotHeaderSize, snapshot.GetSnapData(), uDataSize);
  AddChunk(kChunk_Snapshot, uSize, std::move(pData));
}

// Notes that a snapshot was taken at this frame, with its size and checksum, without keeping its
// data. Playback steps over it without a comparison.
void ReplayFile::AddSnapshotMark(const DataSnapshot& snapshot) {
  std::unique_ptr<uint8_t[]> pData(new uint8_t[kSnapshotHeaderSize]);
  PutU32(pData.get(), snapshot.GetFrame());
  PutU32(pData.get() + 4, snapshot.GetSnapSize());
  PutU32(pData.get() + 8, snapshot.GetChecksumB());
  AddChunk(kChunk_SnapshotMark, kSnapshotHeaderSize, std::move(pData));
}

void ReplayFile::AddRandomState(uint32_t uFrame, const uint8_t* pState) {
  std::unique_ptr<uint8_t[]> pData(new uint8_t[kRandomStateChunkSize]);
  PutU32(pData.get(), uFrame);
  std::memcpy(pData.get() + 4, pState, kRandomStateSize);
  AddChunk(kChunk_RandomState, kRandomStateChunkSize, std::move(pData));
}

// Pairs the engine's logical random state with the logical frame of the same moment;
// PlaybackRandomState later compares at that frame. Returns false and adds nothing when either
// manager is absent.
bool ReplayFile::AddRandomState() {
  TaskManager* pEngine = TaskManager::GetInstance();
  TaskMan* pTaskMan = TaskMan::GetInstance();
  if (pEngine == nullptr || pTaskMan == nullptr) return false;
  XRandom state;
  pEngine->GetLogicalRandomState(&state);
  // The state is stored as raw bytes, so a change in the size of XRandom would change the chunk's
  // layout; this stops the build instead.
  static_assert(sizeof(XRandom) == kRandomStateSize);
  uint8_t bytes[kRandomStateSize];
  std::memcpy(bytes, &state, kRandomStateSize);
  AddRandomState(pTaskMan->GetLogicalFrame(), bytes);
  return true;
}

// The index counts only chunks of the type asked for: in the order input, text, input, input index
// 1 is the third chunk. The pointer stays owned by the chunk. Adding chunks does not move its
// buffer, but reading another replay into this object frees it.
const uint8_t* ReplayFile::FindChunk(uint32_t uType, uint32_t uIndex, uint32_t* puSize) const {
  for (const Chunk& chunk : m_Chunks) {
    if (chunk.m_Type != uType) continue;
    if (uIndex-- == 0) {
      if (puSize) *puSize = chunk.m_Size;
      return chunk.m_pData.get();
    }
  }
  if (puSize) *puSize = 0;
  return nullptr;
}

uint32_t ReplayFile::CountChunks(uint32_t uType) const {
  uint32_t uCount = 0;
  for (const Chunk& chunk : m_Chunks) uCount += chunk.m_Type == uType ? 1u : 0u;
  return uCount;
}

std::vector<uint8_t> ReplayFile::HeaderAndTable() const {
  const uint32_t uCount = static_cast<uint32_t>(m_Chunks.size());
  std::vector<uint8_t> bytes(kHeaderSize + static_cast<size_t>(kTocEntrySize) * uCount, 0);
  uint8_t* p = bytes.data();
  PutU32(p, kMagic);
  // Only the low byte of each version is set; the high byte that CheckHeader also reads is the
  // vector's zero fill. This holds for versions up to 255.
  p[4] = static_cast<uint8_t>(kMajorVersion);
  p[6] = static_cast<uint8_t>(kMinorVersion);
  PutU32(p + 16, uCount);
  uint8_t* pToc = p + kHeaderSize;
  // Offsets assume that the chunks follow without gaps in list order, as the writers put them.
  // With bodies of 10 and 20 bytes, the second chunk's offset is kChunkHeaderSize + 10.
  uint32_t uOffset = 0;
  for (const Chunk& chunk : m_Chunks) {
    PutU32(pToc, chunk.m_Type);
    PutU32(pToc + 4, chunk.m_Size);
    PutU32(pToc + 8, uOffset);
    pToc += kTocEntrySize;
    uOffset += kChunkHeaderSize + chunk.m_Size;
  }
  return bytes;
}

std::vector<uint8_t> ReplayFile::ToBytes() const {
  std::vector<uint8_t> bytes = HeaderAndTable();
  for (const Chunk& chunk : m_Chunks) {
    uint8_t header[kChunkHeaderSize];
    PutU32(header, chunk.m_Type);
    PutU32(header + 4, chunk.m_Size);
    bytes.insert(bytes.end(), header, header + kChunkHeaderSize);
    bytes.insert(bytes.end(), chunk.m_pData.get(), chunk.m_pData.get() + chunk.m_Size);
  }
  return bytes;
}

// The caller's buffer is free to go afterwards, as each body is copied. On failure the reason goes
// to pstrWhy, if given.
HRESULT ReplayFile::ParseBytes(const uint8_t* pData, uint64_t uSize, std::string* pstrWhy) {
  std::string strUnused;
  std::string& strWhy = pstrWhy != nullptr ? *pstrWhy : strUnused;
  uint32_t uCount = 0;
  if (FAILED(CheckHeader(pData, uSize, &uCount, strWhy))) return E_FAIL;
  const uint64_t uAreaStart = kHeaderSize + static_cast<uint64_t>(kTocEntrySize) * uCount;
  std::vector<TocEntry> toc;
  if (FAILED(CheckTable(pData + kHeaderSize, uCount, uSize - uAreaStart, toc, strWhy))) return E_FAIL;
  std::vector<Chunk> chunks;
  chunks.reserve(uCount);
  for (uint32_t i = 0; i < uCount; ++i) {
    const TocEntry& entry = toc[i];
    const uint8_t* pChunk = pData + uAreaStart + entry.uOffset;
    const uint8_t* pBody = pChunk + kChunkHeaderSize;
    if (FAILED(CheckChunk(i, entry, pChunk, pBody, strWhy))) return E_FAIL;
    std::unique_ptr<uint8_t[]> pCopy(new uint8_t[entry.uSize == 0 ? 1 : entry.uSize]);
    if (entry.uSize != 0) std::memcpy(pCopy.get(), pBody, entry.uSize);
    chunks.push_back(Chunk{entry.uType, entry.uSize, std::move(pCopy)});
  }
  // Swapped in only after the last chunk has passed, so a refused replay leaves the chunks held
  // before it in place.
  m_Chunks.swap(chunks);
  return S_OK;
}

HRESULT ReplayFile::WriteReplayFile(const char* pszPath) const {
  XFile file;
  HRESULT hr = file.Open(pszPath, kOpen_Write);
  if (FAILED(hr)) return hr;
  // The first failure sticks in hr and turns the remaining calls into nothing, so the loop below
  // needs no tests of its own. A short write counts as a failure even when the call reports
  // success.
  auto write = [&file, &hr](const uint8_t* pData, uint32_t uSize) {
    uint32_t uWritten = 0;
    if (SUCCEEDED(hr) && uSize != 0) hr = file.Write(pData, uSize, &uWritten);
    if (SUCCEEDED(hr) && uWritten != uSize) hr = E_FAIL;
  };
  // The chunks go out from their own buffers: a long recording is not
  // copied whole at every turn start.
  const std::vector<uint8_t> head = HeaderAndTable();
  write(head.data(), static_cast<uint32_t>(head.size()));
  for (const Chunk& chunk : m_Chunks) {
    uint8_t header[kChunkHeaderSize];
    PutU32(header, chunk.m_Type);
    PutU32(header + 4, chunk.m_Size);
    write(header, kChunkHeaderSize);
    write(chunk.m_pData.get(), chunk.m_Size);
  }
  // The file is closed after a failed write too. The write's error is returned first, and the
  // close's only when the writes went well.
  const HRESULT hrClose = file.Close();
  return FAILED(hr) ? hr : hrClose;
}

HRESULT ReplayFile::ReadReplayFile(const char* pszPath, std::string* pstrWhy) {
  std::string strWhy;
  XFile file;
  // Cleared first so that a reason found after a failed open belongs to this open and not to an
  // earlier file.
  sys::ClearLastDataFileFailure();
  HRESULT hr = file.Open(pszPath, kOpen_Read);
  if (FAILED(hr)) {
    const sys::DataFileFailure& failure = sys::GetLastDataFileFailure();
    strWhy = failure.eError != sys::DataFileError::kNone
                 ? std::string("it is ") + sys::DescribeDataFileError(failure.eError)
                 : std::string("it cannot be opened");
    if (failure.eError == sys::DataFileError::kNotRegular) strWhy += " (a folder, FIFO or device)";
  } else {
    hr = ReadFromFile(file, strWhy);
    file.Close();
  }
  if (SUCCEEDED(hr)) {
    DumpChunks();
  } else if (pstrWhy != nullptr) {
    *pstrWhy = "the replay '" + HostPath(pszPath) + "' cannot be read: " + strWhy;
  }
  return hr;
}

// Each chunk is read straight into its own buffer: a long replay is neither
// held twice nor copied.
HRESULT ReplayFile::ReadFromFile(XFile& file, std::string& strWhy) {
  XStreamStats stats;
  HRESULT hr = file.Stat(&stats);
  if (FAILED(hr)) {
    strWhy = "its size cannot be read";
    return hr;
  }
  // Sets the reason itself, so callers only pass the result on. A read of 0 bytes succeeds without
  // touching the file, which a replay with no chunks needs for its empty table.
  auto read = [&file, &strWhy](uint8_t* pInto, uint32_t uSize) {
    uint32_t uRead = 0;
    const HRESULT hrRead = uSize != 0 ? file.Read(pInto, uSize, &uRead) : S_OK;
    if (SUCCEEDED(hrRead) && uRead == uSize) return S_OK;
    strWhy = "it is truncated: a read stopped short of its end";
    return FAILED(hrRead) ? hrRead : E_FAIL;
  };
  uint8_t header[kHeaderSize] = {};
  uint32_t uCount = 0;
  // The header's checks name an empty or short file before a read fails.
  if (stats.uSize >= kHeaderSize && FAILED(hr = read(header, kHeaderSize))) return hr;
  if (FAILED(CheckHeader(header, stats.uSize, &uCount, strWhy))) return E_FAIL;
  const uint64_t uAreaStart = kHeaderSize + static_cast<uint64_t>(kTocEntrySize) * uCount;
  // The header checked the table against the file's length.
  std::vector<uint8_t> table(static_cast<size_t>(kTocEntrySize) * uCount);
  // No seek is needed, as the header's read left the file right at the table.
  if (FAILED(hr = read(table.data(), static_cast<uint32_t>(table.size())))) return hr;
  std::vector<TocEntry> toc;
  if (FAILED(CheckTable(table.data(), uCount, stats.uSize - uAreaStart, toc, strWhy))) return E_FAIL;
  std::vector<Chunk> chunks;
  chunks.reserve(uCount);
  for (uint32_t i = 0; i < uCount; ++i) {
    const TocEntry& entry = toc[i];
    // The table's check keeps every chunk below the file's length, which
    // the cap keeps below 2^31.
    if (FAILED(hr = file.Seek(static_cast<int32_t>(uAreaStart + entry.uOffset), XSTREAM_SEEK_SET, nullptr))) {
      strWhy = "it is truncated: a seek went past its end";
      return hr;
    }
    uint8_t chunkHeader[kChunkHeaderSize];
    if (FAILED(hr = read(chunkHeader, kChunkHeaderSize))) return hr;
    // The header is compared before the body's buffer is made, so a chunk that disagrees with the
    // table costs no allocation.
    if (FAILED(CheckChunk(i, entry, chunkHeader, nullptr, strWhy))) return E_FAIL;
    std::unique_ptr<uint8_t[]> pData(new uint8_t[entry.uSize == 0 ? 1 : entry.uSize]);
    if (FAILED(hr = read(pData.get(), entry.uSize))) return hr;
    if (FAILED(CheckChunk(i, entry, nullptr, pData.get(), strWhy))) return E_FAIL;
    chunks.push_back(Chunk{entry.uType, entry.uSize, std::move(pData)});
  }
  // The old chunks are freed when this function returns. A cursor that stood on one holds a dead
  // pointer until First is called again.
  m_Chunks.swap(chunks);
  return S_OK;
}

HRESULT ReplayFile::WriteReplayFileSafely(const char* pszPath, std::string* pstrWhy) const {
  // The chunks go out from their own buffers: a long recording is not
  // copied whole at every turn start.
  const std::vector<uint8_t> head = HeaderAndTable();
  // Sized in full before the loop because the parts keep pointers into it; growing it on the way
  // would leave the earlier ones dangling. Three chunks give 1 + 2 * 3 = 7 parts.
  std::vector<uint8_t> chunkHeaders(m_Chunks.size() * kChunkHeaderSize);
  std::vector<sys::WritePart> parts;
  parts.reserve(1 + 2 * m_Chunks.size());
  parts.push_back({head.data(), head.size()});
  for (size_t i = 0; i < m_Chunks.size(); ++i) {
    uint8_t* pHeader = chunkHeaders.data() + i * kChunkHeaderSize;
    PutU32(pHeader, m_Chunks[i].m_Type);
    PutU32(pHeader + 4, m_Chunks[i].m_Size);
    parts.push_back({pHeader, kChunkHeaderSize});
    parts.push_back({m_Chunks[i].m_pData.get(), m_Chunks[i].m_Size});
  }
  std::string strWhy;
  std::string strHost;
  // A name no storage serves is never written as a host file of that name.
  if (!ResolveHostPath(pszPath, strHost)) {
    if (pstrWhy != nullptr)
      *pstrWhy = std::string("'") + pszPath + "' lies in no folder (is its storage mounted?)";
    return E_FAIL;
  }
  if (!sys::WriteFileReplacing(strHost.c_str(), parts, strWhy)) {
    if (pstrWhy != nullptr) *pstrWhy = strWhy;
    return E_FAIL;
  }
  return S_OK;
}

void ReplayFile::DumpChunks() const {
  for (const Chunk& chunk : m_Chunks) {
    if (chunk.m_Type == kChunk_String)
      QebDebugPrintf(0, "Chunk String %s\n", reinterpret_cast<const char*>(chunk.m_pData.get()));
    else if (chunk.m_Type == kChunk_LevelUserSeed)
      QebDebugPrintf(0, "Chunk Level User Seed %s\n", reinterpret_cast<const char*>(chunk.m_pData.get()));
  }
}

// --- cursors -----------------------------------------------------------------

const uint8_t* ReplayFile::PlaybackChunk::GetChunk(uint32_t uIndex, uint32_t* puSize) const {
  // Null past the last chunk of the kind, with the size set to 0; this is how the cursors learn
  // that they have reached the end.
  return m_pFile->FindChunk(m_uType, uIndex, puSize);
}

void ReplayFile::PlaybackChunk::First() {
  m_uOrdinal = 0;
  m_pCurrent = GetChunk(0, &m_uCurrentSize);
}

void ReplayFile::PlaybackChunk::Next() {
  ++m_uOrdinal;
  m_pCurrent = GetChunk(m_uOrdinal, &m_uCurrentSize);
}

// Stepping back from the first chunk leaves the cursor on none, with the ordinal still at 0.
void ReplayFile::PlaybackChunk::Prev() {
  if (m_uOrdinal > 0) {
    --m_uOrdinal;
    m_pCurrent = GetChunk(m_uOrdinal, &m_uCurrentSize);
  } else {
    m_pCurrent = nullptr;
    m_uCurrentSize = 0;
  }
}

// Works only on an exact frame. With records at 10, 10 and 12, Update(10) applies the first two
// and stops on the third, and Update(11) returns at once. A frame past the current record's
// applies nothing and does not move the cursor, so the caller must pass every frame in turn.
void ReplayFile::PlaybackChunk::Update(uint32_t uFrame) {
  if (!HasCurrent() || uFrame < GetFrame()) return;
  while (HasCurrent() && GetFrame() == uFrame) {
    Apply();
    Next();
  }
}

// Input chunks hold a count and that many records; the reader checked the
// size against the count.
uint32_t ReplayFile::PlaybackInput::GetNumInputs() const {
  return m_pCurrent != nullptr && m_uCurrentSize >= 4 ? GetU32(m_pCurrent) : 0;
}

// A position is a chunk (m_uOrdinal) and a record in it (m_uIndex). With no chunk the count is 0,
// so this one test covers the end as well.
bool ReplayFile::PlaybackInput::HasCurrent() const { return m_uIndex < GetNumInputs(); }

bool ReplayFile::PlaybackInput::GetRecord(InputRecord& record) const {
  const uint32_t uIndex = m_uIndex;
  if (!(uIndex < GetNumInputs())) return false;
  record.uKey = GetU32(m_pCurrent + 4 + 8 * uIndex);
  record.fValue = GetF32(m_pCurrent + 8 + 8 * uIndex);
  return true;
}

void ReplayFile::PlaybackInput::First() {
  PlaybackChunk::First();
  m_uIndex = 0;
  // An empty input chunk holds no record to stand on.
  while (m_pCurrent != nullptr && GetNumInputs() == 0) PlaybackChunk::Next();
}

// Moves within the chunk first and then on to the next one that has records. The step is the base
// class's by name, since a plain Next would call this method again.
void ReplayFile::PlaybackInput::Next() {
  if (m_pCurrent == nullptr) return;
  if (m_uIndex + 1 < GetNumInputs()) {
    ++m_uIndex;
    return;
  }
  m_uIndex = 0;
  do PlaybackChunk::Next();
  while (m_pCurrent != nullptr && GetNumInputs() == 0);
}

void ReplayFile::PlaybackInput::Prev() {
  if (m_pCurrent == nullptr) return;
  if (m_uIndex > 0) {
    --m_uIndex;
    return;
  }
  do PlaybackChunk::Prev();
  while (m_pCurrent != nullptr && GetNumInputs() == 0);
  // Going backwards, the cursor enters a chunk at its last record; the loop passed over empty
  // chunks, so the count is at least 1 here.
  m_uIndex = m_pCurrent != nullptr ? GetNumInputs() - 1 : 0;
}

uint32_t ReplayFile::PlaybackInput::GetFrame() const {
  InputRecord record;
  // The key's low 24 bits are the frame and its top byte is what Apply hands on: 0x05000012 is
  // frame 18 with code 5.
  return GetRecord(record) ? (record.uKey & 0xFFFFFF) : 0;
}

void ReplayFile::PlaybackInput::Apply() {
  InputRecord record;
  if (GetRecord(record) && m_pfnApply != nullptr) m_pfnApply(record.uKey >> 24, record.fValue);
}

uint32_t ReplayFile::PlaybackRandomState::GetFrame() const {
  return m_pCurrent != nullptr ? GetU32(m_pCurrent) : 0;
}

// Compares only: the engine's random state is read and never set, so a mismatch is counted and
// reported while the playback runs on.
void ReplayFile::PlaybackRandomState::Apply() {
  TaskManager* pEngine = TaskManager::GetInstance();
  if (m_pCurrent == nullptr || pEngine == nullptr) return;
  XRandom state;
  pEngine->GetLogicalRandomState(&state);
  ++m_uCompares;
  const int diff = std::memcmp(&state, m_pCurrent + 4, kRandomStateSize);
  if (diff != 0) {
    ++m_uMismatches;
    QebAssertFailed("ReplayFile", __LINE__, "diff == 0");
  }
}

// Snapshots and marks share one numbering in file order: with snapshot, input, mark, the mark has
// index 1. GetCurrentType counts the same way and must keep doing so, or it would name the type of
// another chunk.
const uint8_t* ReplayFile::PlaybackSnapshot::GetChunk(uint32_t uIndex, uint32_t* puSize) const {
  for (const Chunk& chunk : m_pFile->GetChunks()) {
    if (chunk.m_Type != kChunk_Snapshot && chunk.m_Type != kChunk_SnapshotMark) continue;
    if (uIndex-- == 0) {
      if (puSize) *puSize = chunk.m_Size;
      return chunk.m_pData.get();
    }
  }
  if (puSize) *puSize = 0;
  return nullptr;
}

uint32_t ReplayFile::PlaybackSnapshot::GetCurrentType() const {
  if (m_pCurrent == nullptr) return kChunk_None;
  uint32_t uIndex = m_uOrdinal;
  for (const Chunk& chunk : m_pFile->GetChunks()) {
    if (chunk.m_Type != kChunk_Snapshot && chunk.m_Type != kChunk_SnapshotMark) continue;
    if (uIndex-- == 0) return chunk.m_Type;
  }
  return kChunk_None;
}

uint32_t ReplayFile::PlaybackSnapshot::GetFrame() const {
  return m_pCurrent != nullptr && m_uCurrentSize >= kSnapshotHeaderSize ? GetU32(m_pCurrent) : 0;
}

// The base runs first so that the cursor already stands on the next record. With records at 7 and
// 8, Update(7) applies the first and then queues the live capture for 8. A pending capture is not
// queued a second time.
void ReplayFile::PlaybackSnapshot::Update(uint32_t uFrame) {
  PlaybackChunk::Update(uFrame);
  if (m_pLive != nullptr && HasCurrent() && GetFrame() == uFrame + 1 && !m_pLive->IsPending())
    m_pLive->QueueTake(DataSnapshot::kFlag_Tree | DataSnapshot::kFlag_Checksum);
}

void ReplayFile::PlaybackSnapshot::Apply() {
  // Returning here skips the comparison, but the base's Update still moves past the record.
  if (m_pLive == nullptr || m_pLive->IsPending() || GetCurrentType() != kChunk_Snapshot) return;
  // The reader checked that the size word matches the chunk; a chunk added
  // in memory is checked again here before anything is copied.
  if (m_uCurrentSize < kSnapshotHeaderSize || GetU32(m_pCurrent + 4) + kSnapshotHeaderSize != m_uCurrentSize ||
      GetU32(m_pCurrent + 4) > DataSnapshot::kMaxSerialisedSize) {
    ++m_uRefused;
    QebLogPrintf(nullptr, 0, "Replay snapshot refused: its size does not match its chunk\n");
    return;
  }
  const uint32_t uSize = GetU32(m_pCurrent + 4);
  const uint32_t uCrc = GetU32(m_pCurrent + 8);
  DataSnapshot recorded(GetFrame(), m_pLive->GetTime(), uSize, uCrc, m_pCurrent + kSnapshotHeaderSize);
  // A recorded checksum that its own data does not give marks a damaged
  // chunk: it is refused rather than compared.
  if (uCrc != 0) {
    // Replaces the recorded checksum in this object with the one its data gives, which is why the
    // comparison below uses uCrc. A recorded 0 skips this check and the live checksum's as well;
    // only the data and size are compared then.
    recorded.ComputeChecksum();
    if (recorded.GetChecksumB() != uCrc) {
      ++m_uRefused;
      QebLogPrintf(nullptr, 0, "Replay snapshot refused: its data does not match its checksum\n");
      return;
    }
  }
  // Counted only from here on, so refused chunks appear in m_uRefused alone. m_Checksums gains one
  // entry per comparison, zeros included.
  ++m_uCompares;
  m_Checksums.push_back(uCrc);
  const uint32_t uDiff = recorded.Compare(*m_pLive, false);
  if (uDiff != 0 || m_pLive->GetSnapSize() != uSize) {
    // The two branches exclude each other, so one snapshot adds at most one desync. A difference
    // in size alone also lands here, and the log then names 0 bytes.
    ++m_uDesyncs;
    QebLogPrintf(nullptr, 0, "Replay desync %u bytes\n", uDiff);
  } else if (uCrc != 0 && m_pLive->GetChecksumB() != uCrc) {
    // The tree comparison sees only the objects that compare their data;
    // the checksum covers the whole snapshot.
    ++m_uDesyncs;
    QebLogPrintf(nullptr, 0, "Replay desync: snapshot checksum %08x, recorded %08x\n", m_pLive->GetChecksumB(), uCrc);
  }
}
