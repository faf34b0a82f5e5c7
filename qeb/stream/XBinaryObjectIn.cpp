/*
 * Rebuilds a graph of objects from a binary stream. FullRead loads the header and tables, creates
 * every object listed by the type table, and only then lets each one read its own fields through
 * the Read methods, so references may point forward or form cycles. Post-load callbacks run once
 * all fields are read, and the root goes to the caller with its own reference. The state field
 * decides which calls are accepted, and the buffered position together with the stream size bounds
 * what is read or allocated.
 */
#include "qeb/stream/XBinaryObjectIn.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <string>

#include "qeb/stream/IXStream.h"
#include "qeb/stream/XBinaryObjectOut.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/XAutoInit.h"
#include "qeb/xbase/XLog.h"
#include "sys/base/SysByteOrder.h"

// ReadArray copies file bytes unchanged into the caller's values, which gives the right numbers
// only when memory uses the file's byte order.
static_assert(std::endian::native == std::endian::little,
              "value arrays are read into memory: the formats are little-endian");

namespace {

const QebClassInfo s_XBinaryObjectInInfo = {
    "XBinaryObjectIn", 0, sizeof(XBinaryObjectIn), &CLSID_XBinaryObjectIn, &g_XBaseUnit, 0, 0, 0, nullptr, nullptr};

// Serves both as the buffer size and as the threshold from which reads bypass the buffer.
constexpr uint32_t kReadBlockSize = 65536;
// The largest value, so that checks of the form "size > GetRemaining()" pass when the stream's
// size is unknown. Code that allocates from a count needs a separate limit for this case.
constexpr uint64_t kUnknownSize = std::numeric_limits<uint64_t>::max();

}  // namespace

QebClass XBinaryObjectIn::c_class(&s_XBinaryObjectInInfo, &XBinaryObjectIn::c_class,
                                  &QebCreateTracked<XBinaryObjectIn>, kCategoryObject, nullptr);

// The cast goes down through IXObjectInputStream, so the pointer from CreateInstance must be the
// IXUnknown of that base.
XBinaryObjectIn* XBinaryObjectIn::Create() {
  return static_cast<XBinaryObjectIn*>(static_cast<IXObjectInputStream*>(c_class.CreateInstance()));
}

// Categories the switch does not name are allowed, so a new category that data must not create has
// to be added here.
bool XBinaryObjectIn::CanCreateFromFile(const QebClass* pClass) {
  if (pClass == nullptr || pClass->GetCreateFunction() == nullptr) return false;
  switch (pClass->GetCategory()) {
    case kCategoryClass:
    case kCategorySingleton:
    case kCategoryService:
      return false;  // class records, process-wide managers and services are never made by data
    default:
      return true;
  }
}

XBinaryObjectIn::XBinaryObjectIn() {
  Qebmo* pQebmo = Qebmo::GetInstance();
  m_pResolver = static_cast<IXTypeResolver*>(pQebmo);
  // This reference is given up by the destructor or by SetTypeResolver when it installs another
  // resolver.
  m_pResolver->AddRef();
}

XBinaryObjectIn::~XBinaryObjectIn() {
  ReleaseObjects();
  if (m_pStream) m_pStream->Release();
  if (m_pResolver) m_pResolver->Release();
}

HRESULT XBinaryObjectIn::SetStream(IXStream* pStream) {
  // The buffer, base position and size all describe the current stream, so it cannot be exchanged
  // during a read or from a post-load callback.
  if (m_eState != kStateIdle) return E_FAIL;
  // AddRef comes before Release so that setting the same stream again does not drop its last
  // reference.
  if (pStream) pStream->AddRef();
  if (m_pStream) m_pStream->Release();
  m_pStream = pStream;
  return S_OK;
}

HRESULT XBinaryObjectIn::SetProgressCallback(QebObjectProgressCallback pfnProgress) {
  m_pfnProgress = pfnProgress;
  return S_OK;
}

HRESULT XBinaryObjectIn::ReportProgress() {
  if (m_pfnProgress) m_pfnProgress();
  return S_OK;
}

HRESULT XBinaryObjectIn::SetObjectHook(IXObjectInputHook* pHook) {
  // No reference is taken: the hook must outlive the reads that use it, or be reset to null.
  m_pHook = pHook;
  return S_OK;
}

HRESULT XBinaryObjectIn::SetTypeResolver(IXTypeResolver* pResolver) {
  if (pResolver) pResolver->AddRef();
  if (m_pResolver) m_pResolver->Release();
  m_pResolver = pResolver;
  return S_OK;
}

// Meant to be called while objects read their fields: FullRead empties the list when it starts, so
// an entry added while idle is lost. pUser is kept as a bare pointer and must stay valid until the
// callbacks have run.
HRESULT XBinaryObjectIn::AddPostLoadCallback(void* pUser, QebPostLoadCallback pfnCallback, int32_t iPriority) {
  if (pfnCallback == nullptr) return E_POINTER;
  m_PostLoad.push_back({pUser, pfnCallback, iPriority});
  return S_OK;
}

// Returns E_FAIL so that a check can log its reason and leave in a single return statement.
HRESULT XBinaryObjectIn::Corrupt(const char* pszWhat) {
  QebDebugPrintf(0, "XBinaryObjectIn: corrupt object file: %s\n", pszWhat);
  return E_FAIL;
}

uint64_t XBinaryObjectIn::GetRemaining() const {
  if (m_uStreamSize == kUnknownSize) return kUnknownSize;
  // m_uBufBase is the stream position of the buffer's first byte, so unread buffered bytes still
  // count as remaining. With base 65536, buffer position 100 and size 70000, 4364 bytes remain.
  const uint64_t uPos = m_uBufBase + m_uBufPos;
  return uPos >= m_uStreamSize ? 0 : m_uStreamSize - uPos;
}

// Reading starts at the stream's current position, not at zero, so object data may follow other
// data. If Stat fails or reports a size before that position, the size stays unknown.
void XBinaryObjectIn::ResetInput() {
  m_uBufPos = m_uBufLen = 0;
  m_uBufBase = 0;
  m_uStreamSize = kUnknownSize;
  if (m_pStream == nullptr) return;
  uint32_t uPos = 0;
  if (m_pStream->Seek(0, XSTREAM_SEEK_CUR, &uPos) >= 0) m_uBufBase = uPos;
  XStreamStats stats;
  if (m_pStream->Stat(&stats) >= 0 && stats.uSize >= m_uBufBase) m_uStreamSize = stats.uSize;
}

// Delivers uSize bytes across buffer refills, or skips them when pData is null. The size check
// comes first, so a request beyond a known end fails without consuming anything.
HRESULT XBinaryObjectIn::ReadRawSlow(void* pData, uint64_t uSize) {
  if (m_pStream == nullptr) return E_FAIL;
  if (uSize > GetRemaining()) return E_FAIL;  // never past the end of the data
  auto* pOut = static_cast<uint8_t*>(pData);
  // What the buffer holds first.
  const uint32_t uHave = static_cast<uint32_t>(std::min<uint64_t>(m_uBufLen - m_uBufPos, uSize));
  if (pOut && uHave != 0) {
    std::memcpy(pOut, m_Buffer.data() + m_uBufPos, uHave);
    pOut += uHave;
  }
  // Advances for skips too, where nothing was copied.
  m_uBufPos += uHave;
  uSize -= uHave;
  if (uSize == 0) return S_OK;
  // The buffer is used up: start a new one at the stream's position.
  m_uBufBase += m_uBufLen;
  m_uBufPos = m_uBufLen = 0;
  // With an unknown size a skip falls through to the loop below, which reads and discards, so
  // running out of data is still noticed.
  if (pOut == nullptr && m_uStreamSize != kUnknownSize) {
    // Skipping: move the stream instead of reading.
    if (uSize > 0x7FFFFFFFu) return E_FAIL;
    // Seek takes a signed 32-bit distance, hence the limit above.
    const HRESULT hr = m_pStream->Seek(static_cast<int32_t>(uSize), XSTREAM_SEEK_CUR, nullptr);
    if (hr < 0) return hr;
    m_uBufBase += uSize;
    return S_OK;
  }
  if (m_Buffer.size() < kReadBlockSize) m_Buffer.resize(kReadBlockSize);
  while (uSize != 0) {
    // The buffer is empty whenever this branch is reached, so reading past it cannot put bytes out
    // of order.
    if (pOut && uSize >= kReadBlockSize) {
      // Large reads go straight to the destination.
      const uint32_t uWant = static_cast<uint32_t>(std::min<uint64_t>(uSize, 0x40000000u));
      uint32_t uRead = 0;
      const HRESULT hr = m_pStream->Read(pOut, uWant, &uRead);
      // An error that still delivered bytes counts as progress; if more is needed, the next Read
      // decides. Zero bytes always end the loop, which would otherwise spin.
      if (hr < 0 && uRead == 0) return hr;
      if (uRead == 0) return E_FAIL;
      pOut += uRead;
      uSize -= uRead;
      m_uBufBase += uRead;
      continue;
    }
    uint32_t uRead = 0;
    const HRESULT hr = m_pStream->Read(m_Buffer.data(), kReadBlockSize, &uRead);
    if (uRead == 0) return hr < 0 ? hr : E_FAIL;
    // A larger count would set m_uBufLen beyond the buffer and let later copies run past its end.
    if (uRead > kReadBlockSize) return E_FAIL;
    m_uBufLen = uRead;
    const uint32_t uTake = static_cast<uint32_t>(std::min<uint64_t>(uRead, uSize));
    if (pOut) {
      std::memcpy(pOut, m_Buffer.data(), uTake);
      pOut += uTake;
    }
    m_uBufPos = uTake;
    uSize -= uTake;
    // The whole block was used, so the base moves on before the next refill to keep GetRemaining
    // exact.
    if (uSize != 0) {
      m_uBufBase += m_uBufLen;
      m_uBufPos = m_uBufLen = 0;
    }
  }
  return S_OK;
}

HRESULT XBinaryObjectIn::ReadArray(void* pValues, uint32_t uCount, uint32_t uElementSize) {
  if (m_eState != kStateReading) return E_FAIL;
  // Widening before the multiplication prevents wrapping: 0x40000000 elements of 8 bytes would
  // come to 0 in 32 bits.
  return ReadRaw(pValues, static_cast<uint64_t>(uCount) * uElementSize);
}

// Decodes seven bits per byte, lowest group first, with the top bit marking that more follow. AC
// 02 gives 0x2C + (2 << 7) = 300.
HRESULT XBinaryObjectIn::ReadCountNumber(uint32_t* puValue) {
  uint32_t uValue = 0;
  for (uint32_t uShift = 0; uShift < 35; uShift += 7) {
    uint8_t b = 0;
    if (m_uBufPos < m_uBufLen) {
      b = m_Buffer[m_uBufPos++];
    } else {
      const HRESULT hr = ReadRawSlow(&b, 1);
      if (hr < 0) return Corrupt("the data ends inside a count number");
    }
    // The fifth byte starts at bit 28, so only its low four bits fit into 32.
    if (uShift == 28 && (b & 0xF0u) != 0) return Corrupt("a count number does not fit 32 bits");
    uValue |= static_cast<uint32_t>(b & 0x7Fu) << uShift;
    if ((b & 0x80u) == 0) {
      if (puValue) *puValue = uValue;
      return S_OK;
    }
  }
  return Corrupt("a count number is longer than five bytes");
}

HRESULT XBinaryObjectIn::ReadObjectId(IXSerializable** ppObject) {
  uint32_t uId = 0;
  HRESULT hr = ReadCountNumber(&uId);
  if (hr < 0) return hr;
  // Valid ids run from 0 to the number of objects, because m_nObjectCount includes the null slot
  // 0. It is zero until all objects exist, so no id is accepted before then.
  if (uId >= m_nObjectCount) return Corrupt("an object id is out of range");
  IXSerializable* pObject = m_Objects[uId];
  if (m_bTrackReferences && m_uCurrentObject < m_References.size())
    m_References[m_uCurrentObject].push_back(uId);
  // The caller receives its own reference, separate from the one the table holds.
  if (pObject) pObject->AddRef();
  *ppObject = pObject;
  return S_OK;
}

// An idle reader treats this as a request for the whole graph, while an object reading its fields
// gets one id resolved. A nested full read is therefore impossible, and post-load callbacks cannot
// read at all.
HRESULT XBinaryObjectIn::ReadObject(IXSerializable** ppObject, const char*, uint32_t) {
  switch (m_eState) {
    case kStateIdle:
      return FullRead(ppObject);
    case kStateReading: {
      IXSerializable* pObject = nullptr;
      const HRESULT hr = ReadObjectId(&pObject);
      if (hr < 0) return hr;
      if (ppObject) {
        // The caller's variable must be null or hold a reference it owns, since the old object is
        // released here.
        if (*ppObject) (*ppObject)->Release();
        *ppObject = pObject;
      } else if (pObject) {
        pObject->Release();
      }
      return S_OK;
    }
    case kStatePostLoad:
      return E_FAIL;
  }
  return E_FAIL;
}

HRESULT XBinaryObjectIn::ReadObjectReference(IXUnknown** ppObject, const char*) {
  if (m_eState != kStateReading) return E_FAIL;
  IXSerializable* pObject = nullptr;
  const HRESULT hr = ReadObjectId(&pObject);
  if (hr < 0) return hr;
  // Unlike ReadObject, this overwrites the variable without releasing its old content, so an
  // uninitialised pointer is acceptable.
  if (ppObject) {
    *ppObject = pObject;
  } else if (pObject) {
    pObject->Release();
  }
  return S_OK;
}

HRESULT XBinaryObjectIn::ReadGuids(GUID* pValues, uint32_t uCount, const char*) {
  if (m_eState != kStateReading) return E_FAIL;
  if (pValues == nullptr) return ReadRaw(nullptr, static_cast<uint64_t>(uCount) * 16);
  for (uint32_t i = 0; i < uCount; ++i) {
    uint8_t aBytes[16];
    const HRESULT hr = ReadRaw(aBytes, 16);
    if (hr < 0) return hr;
    pValues[i] = sys::GuidFromBytes(aBytes);
  }
  return S_OK;
}

HRESULT XBinaryObjectIn::ReadStrings(XString* pValues, uint32_t uCount, const char*) {
  if (m_eState != kStateReading) return E_FAIL;
  // The field data holds only indexes into the table loaded by ReadStringChunk. A null pValues
  // still consumes and checks each index.
  for (uint32_t i = 0; i < uCount; ++i) {
    uint32_t uIndex = 0;
    const HRESULT hr = ReadCountNumber(&uIndex);
    if (hr < 0) return hr;
    if (uIndex >= m_Strings.size()) return Corrupt("a string index is out of range");
    if (m_bTrackReferences && m_uCurrentObject < m_References.size())
      m_References[m_uCurrentObject].push_back(kStringEvent | uIndex);
    if (pValues) pValues[i] = m_Strings[uIndex];
  }
  return S_OK;
}

HRESULT XBinaryObjectIn::ReadBools(uint8_t* pValues, uint32_t uCount, const char*) {
  if (m_eState != kStateReading) return E_FAIL;
  for (uint32_t i = 0; i < uCount; ++i) {
    uint8_t b = 0;
    const HRESULT hr = ReadRaw(&b, 1);
    if (hr < 0) return hr;
    // Any nonzero byte becomes 1, so callers may compare the result with 1.
    if (pValues) pValues[i] = b != 0 ? 1 : 0;
  }
  return S_OK;
}

HRESULT XBinaryObjectIn::ReadBooleans(bool* pValues, uint32_t uCount, const char*) {
  if (m_eState != kStateReading) return E_FAIL;
  for (uint32_t i = 0; i < uCount; ++i) {
    uint8_t b = 0;
    const HRESULT hr = ReadRaw(&b, 1);
    if (hr < 0) return hr;
    // Converted one by one because a bool holding a byte other than 0 or 1 has undefined behaviour
    // in C++.
    if (pValues) pValues[i] = b != 0;
  }
  return S_OK;
}

HRESULT XBinaryObjectIn::ReadTag(const void* pExpected, uint32_t uCount, const char*) {
  if (m_eState != kStateReading) return E_FAIL;
  // Checked before the heap buffer is sized, so a known stream size also bounds the allocation.
  if (uCount > GetRemaining()) return E_FAIL;
  uint8_t aLocal[64];
  std::vector<uint8_t> heap;
  uint8_t* p = aLocal;
  if (uCount > sizeof(aLocal)) {
    heap.resize(uCount);
    p = heap.data();
  }
  // The tag's bytes are consumed even if the comparison then fails; there is no way back to the
  // position before it.
  const HRESULT hr = ReadRaw(p, uCount);
  if (hr < 0) return hr;
  if (uCount == 0) return S_OK;
  if (pExpected == nullptr) return E_FAIL;
  // Every container's four-byte tag: compared here rather than by a call.
  if (uCount <= 8) {
    const auto* pWanted = static_cast<const uint8_t*>(pExpected);
    uint8_t uDiffer = 0;
    for (uint32_t i = 0; i < uCount; ++i) uDiffer |= static_cast<uint8_t>(p[i] ^ pWanted[i]);
    return uDiffer == 0 ? S_OK : E_FAIL;
  }
  return std::memcmp(p, pExpected, uCount) == 0 ? S_OK : E_FAIL;
}

HRESULT XBinaryObjectIn::ReadCount(uint32_t* puCount, const char*) {
  if (m_eState != kStateReading) return E_FAIL;
  uint32_t uCount = 0;
  const HRESULT hr = ReadCountNumber(&uCount);
  if (hr < 0) return hr;
  // Every counted element takes at least one byte.
  const uint64_t uRemaining = GetRemaining();
  // Callers can size arrays from the result: with 10 bytes left, a count of 11 is refused. Without
  // a known size the fixed limit takes over.
  if (uRemaining == kUnknownSize ? uCount > kMaxCountWithoutSize : uCount > uRemaining)
    return Corrupt("a count is larger than the data that remains");
  if (puCount) *puCount = uCount;
  return S_OK;
}

// Answers with the version stored in the file for this class, so field readers can follow the
// layout that was written. A class missing from the type table gets its current version.
uint8_t XBinaryObjectIn::GetClassVersion(QebClass* pClass) {
  if (pClass == nullptr) return 0;
  // Field readers ask once per field: remember the answers of this read.
  for (const auto& entry : m_VersionCache)
    if (entry.first == pClass) return entry.second;
  uint8_t uVersion = static_cast<uint8_t>(pClass->GetVersion());
  const GUID* pId = pClass->GetClassId();
  if (pId) {
    for (const TypeRecord& record : m_Types)
      if (record.clsid == *pId) {
        uVersion = record.uVersion;
        break;
      }
  }
  // Answers given while idle are not cached, because the type table is empty then and they would
  // hide the version from the next file.
  if (m_eState == kStateReading || m_eState == kStatePostLoad) m_VersionCache.emplace_back(pClass, uVersion);
  return uVersion;
}

// --- Tables ---------------------------------------------------------------------------

HRESULT XBinaryObjectIn::ReadHeader() {
  uint8_t aHeader[kQebHeaderSize];
  const HRESULT hr = ReadRaw(aHeader, sizeof(aHeader));
  if (hr < 0) {
    // Separates a stream that is too short from one whose Read failed; the latter keeps its own
    // error code.
    if (GetRemaining() < sizeof(aHeader)) return Corrupt("the header is cut short");
    return hr;
  }
  if (sys::LoadLE32(aHeader) != kQebFileMagic) return Corrupt("not an engine object file (no \"MOIK\")");
  m_uVersion = sys::LoadLE32(aHeader + 4);
  if (m_uVersion > kQebFileVersion) return Corrupt("the file version is newer than this reader");
  m_uTypeCount = sys::LoadLE32(aHeader + 24);
  m_uObjectCount = sys::LoadLE32(aHeader + 28);
  m_uRootId = sys::LoadLE32(aHeader + 32);
  return S_OK;
}

HRESULT XBinaryObjectIn::ReadTypeTable() {
  // Bounds the count before reserve allocates for it; the product is taken in 64 bits so it cannot
  // wrap.
  if (m_uTypeCount > kMaxTypes || static_cast<uint64_t>(m_uTypeCount) * kQebTypeRecordSize > GetRemaining())
    return Corrupt("the type table is larger than the file");
  m_Types.clear();
  m_Types.reserve(m_uTypeCount);
  for (uint32_t i = 0; i < m_uTypeCount; ++i) {
    uint8_t aRecord[kQebTypeRecordSize];
    const HRESULT hr = ReadRaw(aRecord, sizeof(aRecord));
    if (hr < 0) return Corrupt("the type table is cut short");
    if (sys::LoadLE32(aRecord) != kQebTypeMagic) return Corrupt("a type record has no \"TYPE\" magic");
    TypeRecord record;
    record.uVersion = aRecord[4];
    record.nInstanceCount = sys::LoadLE32(aRecord + 8);
    record.clsid = sys::GuidFromBytes(aRecord + 16);
    m_Types.push_back(record);
  }
  return S_OK;
}

HRESULT XBinaryObjectIn::ReadGuidChunk() {
  if (m_uVersion < kQebFileVersion) return S_OK;  // older files have no GUID chunk
  uint8_t aChunk[16];
  if (ReadRaw(aChunk, sizeof(aChunk)) < 0) return Corrupt("the GUID chunk is cut short");
  if (sys::LoadLE32(aChunk) != kQebGuidMagic) return Corrupt("the GUID chunk has no \"GUID\" magic");
  // The GUIDs are not kept, only stepped over at 16 bytes each, which leaves the stream at the
  // schema chunk.
  const uint64_t uSkip = static_cast<uint64_t>(sys::LoadLE32(aChunk + 4)) * 16;
  if (uSkip > GetRemaining() || ReadRaw(nullptr, uSkip) < 0) return Corrupt("the GUID chunk is cut short");
  return S_OK;
}

HRESULT XBinaryObjectIn::ReadSchemaChunk() {
  uint8_t aChunk[16];
  if (ReadRaw(aChunk, sizeof(aChunk)) < 0) return Corrupt("the schema chunk is cut short");
  if (sys::LoadLE32(aChunk) != kQebSchemaMagic) return Corrupt("the schema chunk has no \"SCHM\" magic");
  // The schema's content is skipped as well; the length comes from offset 8 of the chunk header.
  const uint64_t uSkip = sys::LoadLE32(aChunk + 8);
  if (uSkip > GetRemaining() || ReadRaw(nullptr, uSkip) < 0) return Corrupt("the schema chunk is cut short");
  return S_OK;
}

HRESULT XBinaryObjectIn::ReadStringChunk() {
  uint8_t aChunk[12];
  if (ReadRaw(aChunk, sizeof(aChunk)) < 0) return Corrupt("the string chunk is cut short");
  if (sys::LoadLE32(aChunk) != kQebStringMagic) return Corrupt("the string chunk has no \"STRS\" magic");
  const uint32_t uCount = sys::LoadLE32(aChunk + 4);
  const uint32_t uDataSize = sys::LoadLE32(aChunk + 8);
  // Both sizes are checked together before the vectors are allocated, with the sum in 64 bits.
  if (static_cast<uint64_t>(uCount) * 4 + uDataSize > GetRemaining())
    return Corrupt("the string chunk is larger than the file");
  // Every string takes at least its NUL.
  if (uCount > uDataSize) return Corrupt("the string chunk holds more strings than bytes");
  std::vector<uint8_t> offsets(static_cast<size_t>(uCount) * 4);
  std::vector<char> data(uDataSize);
  // The offset table precedes the characters in the file, and the left-to-right order of || keeps
  // the reads in that order.
  if (ReadRaw(offsets.data(), offsets.size()) < 0 || ReadRaw(data.data(), data.size()) < 0)
    return Corrupt("the string chunk is cut short");
  m_Strings.clear();
  m_Strings.reserve(uCount);
  for (uint32_t i = 0; i < uCount; ++i) {
    const uint32_t uOffset = sys::LoadLE32(offsets.data() + static_cast<size_t>(i) * 4);
    if (uOffset >= uDataSize) return Corrupt("a string offset is outside the string data");
    // The search is limited to the rest of the data, so an unterminated last string is rejected
    // instead of overrun. For data "ab", NUL, "c", NUL, offsets 0 and 3 give "ab" and "c".
    const void* pEnd = std::memchr(data.data() + uOffset, 0, uDataSize - uOffset);
    if (pEnd == nullptr) return Corrupt("a string has no terminating NUL");
    const uint32_t uLength = static_cast<uint32_t>(static_cast<const char*>(pEnd) - (data.data() + uOffset));
    m_Strings.emplace_back(data.data() + uOffset, uLength);
  }
  return S_OK;
}

// A null result makes FullRead give up the whole read, since later ids depend on every object
// being created.
QebClass* XBinaryObjectIn::ResolveTypeClass(const TypeRecord& record) {
  if (record.pClass) return record.pClass;
  Qebmo* pQebmo = Qebmo::GetInstance();
  return pQebmo->FindCreator(record.clsid);
}

HRESULT XBinaryObjectIn::ChooseRootId(uint32_t* puRootId) {
  *puRootId = m_uRootId;
  return S_OK;
}

// --- The full read --------------------------------------------------------------------

void XBinaryObjectIn::ReleaseObjects() {
  std::vector<IXSerializable*> objects;
  // The table is emptied before any Release, so a destructor that reaches back into the reader
  // finds no half-released entries.
  objects.swap(m_Objects);
  m_nObjectCount = 0;
  for (IXSerializable* pObject : objects)
    if (pObject) pObject->Release();
  m_References.clear();
}

// Moves the reader from idle through reading and post-load back to idle. The caller's pointer is
// cleared without a Release, and stays null on failure.
HRESULT XBinaryObjectIn::FullRead(IXSerializable** ppRoot) {
  if (ppRoot == nullptr) return E_POINTER;
  *ppRoot = nullptr;
  if (m_pStream == nullptr) {
    QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "m_pStream != 0");
    return E_FAIL;
  }
  m_eState = kStateReading;
  m_Types.clear();
  m_Strings.clear();
  m_PostLoad.clear();
  ReleaseObjects();
  ResetInput();

  m_VersionCache.clear();
  // Every exit after the state change goes through here, which leaves the reader idle and
  // reusable. Releasing the table also frees objects of a failed read that nothing else
  // references.
  auto Finish = [this](HRESULT hr) {
    ReleaseObjects();
    m_VersionCache.clear();
    m_Types.clear();
    m_Strings.clear();
    m_PostLoad.clear();
    m_eState = kStateIdle;
    return hr;
  };

  HRESULT hr = ReadHeader();
  if (hr < 0) return Finish(hr);
  ReportProgress();
  if ((hr = ReadTypeTable()) < 0) return Finish(hr);
  if ((hr = ReadGuidChunk()) < 0) return Finish(hr);
  if ((hr = ReadSchemaChunk()) < 0) return Finish(hr);
  if ((hr = ReadStringChunk()) < 0) return Finish(hr);
  ReadExtraChunk();
  ReportProgress();

  // The object count must agree with the type table, and every object but
  // the root is referred to at least once, with at least one byte.
  uint64_t uTotal = 0;
  for (const TypeRecord& record : m_Types) uTotal += record.nInstanceCount;
  if (uTotal != m_uObjectCount) return Finish(Corrupt("the type table does not add up to the object count"));
  const uint64_t uRemaining = GetRemaining();
  // With 10 bytes left, at most 11 objects can be valid. The unknown size is kept out of the sum
  // because adding 1 would wrap it to 0.
  if (m_uObjectCount > (uRemaining == kUnknownSize ? kMaxCountWithoutSize : kMaxObjects) ||
      (uRemaining != kUnknownSize && m_uObjectCount > uRemaining + 1))
    return Finish(Corrupt("the object count is larger than the file"));
  // Equality is allowed because ids start at 1. Root id 0 is also valid and yields a null root
  // with S_OK.
  if (m_uRootId > m_uObjectCount) return Finish(Corrupt("the root id is out of range"));

  // The extra slot 0 stays null and stands for a null reference.
  m_Objects.assign(static_cast<size_t>(m_uObjectCount) + 1, nullptr);
  uint32_t uNextId = 1;
  // Ids follow the order of the type table: records with 2 and 3 instances receive ids 1 to 2 and
  // 3 to 5.
  for (const TypeRecord& record : m_Types) {
    if (record.nInstanceCount == 0) continue;
    QebClass* pClass = ResolveTypeClass(record);
    if (pClass == nullptr) {
      const std::string strId = sys::GuidToString(record.clsid);
      QebDebugPrintf(0, "XBinaryObjectIn: unknown class %s\n", strId.c_str());
      return Finish(E_FAIL);
    }
    if (!CanCreateFromFile(pClass)) {
      QebDebugPrintf(0, "XBinaryObjectIn: class '%s' cannot be created from a file\n",
                     pClass->GetClassInfo() && pClass->GetClassInfo()->pszName ? pClass->GetClassInfo()->pszName
                                                                               : "?");
      return Finish(E_FAIL);
    }
    for (uint32_t i = 0; i < record.nInstanceCount; ++i) {
      // The new object carries no reference for the reader yet. QueryInterface takes the one that
      // the table keeps, and the failure path needs AddRef so that Release can free the object.
      IXUnknown* pUnknown = pClass->CreateInstance();
      if (pUnknown == nullptr) return Finish(Corrupt("an object could not be created"));
      IXSerializable* pObject = nullptr;
      if (pUnknown->QueryInterface(IID_IXSerializable, reinterpret_cast<void**>(&pObject)) < 0 ||
          pObject == nullptr) {
        pUnknown->AddRef();
        pUnknown->Release();  // frees the new object
        QebDebugPrintf(0, "XBinaryObjectIn: class '%s' is not serialisable\n",
                       pClass->GetClassInfo() && pClass->GetClassInfo()->pszName ? pClass->GetClassInfo()->pszName
                                                                                 : "?");
        return Finish(E_FAIL);
      }
      // The index stays in range because the instance counts were shown to add up to
      // m_uObjectCount.
      m_Objects[uNextId++] = pObject;  // the reader's reference, given up at the end
    }
    ReportProgress();
  }
  m_nObjectCount = uNextId;
  if (m_bTrackReferences) m_References.assign(m_nObjectCount, {});

  for (uint32_t uId = 1; uId <= m_uObjectCount; ++uId) {
    m_uCurrentObject = uId;
    // Objects are read in id order, so a reference obtained here may lead to an object whose
    // fields are still unread. Work that needs the other object's data belongs in a post-load
    // callback.
    hr = m_Objects[uId]->SerialiseIn(this);
    if (hr < 0) {
      QebDebugPrintf(0, "XBinaryObjectIn: object %u failed to read (0x%08X)\n", uId, static_cast<uint32_t>(hr));
      return Finish(hr);
    }
    if (m_pHook) m_pHook->OnObjectRead(uId, m_Objects[uId]);
    ReportProgress();
  }
  m_uCurrentObject = 0;

  uint32_t uRootId = 0;
  if ((hr = ChooseRootId(&uRootId)) < 0) return Finish(hr);
  // Checked again because the id comes from ChooseRootId rather than directly from the header.
  if (uRootId >= m_nObjectCount) return Finish(Corrupt("the root id is out of range"));
  IXSerializable* pRoot = m_Objects[uRootId];
  // Taken before Finish drops the table's references; afterwards only objects that something still
  // references survive.
  if (pRoot) pRoot->AddRef();

  // The graph is complete: run the post-load callbacks.
  m_eState = kStatePostLoad;
  std::vector<PostLoadRecord> callbacks;
  // Moving the list out keeps the iteration valid if a callback registers another one. Such late
  // entries are cleared by Finish without being run.
  callbacks.swap(m_PostLoad);
  // Higher priorities run first and equal ones keep their registration order: priorities 0, 5, 0
  // run as second, first, third.
  std::stable_sort(callbacks.begin(), callbacks.end(),
                   [](const PostLoadRecord& a, const PostLoadRecord& b) { return a.iPriority > b.iPriority; });
  for (const PostLoadRecord& record : callbacks) record.pfn(record.pUser, this);

  *ppRoot = pRoot;
  return Finish(S_OK);
}

// Reads one graph with a temporary reader and hands the root's reference to the caller. The output
// is cleared first, so it is null after a failure that follows; success may also yield null when
// the root id is 0.
HRESULT QebReadBinaryObjectGraph(IXSequentialStream* pSequential, IXUnknown** ppOut, void (*pfnProgress)()) {
  if (ppOut == nullptr) return E_POINTER;
  *ppOut = nullptr;
  if (pSequential == nullptr) return E_INVALIDARG;
  QebPtr<IXStream> pStream;
  // The reader needs Seek and Stat for skipping and bounds, so a stream that is only sequential is
  // refused.
  if (pSequential->QueryInterface(IID_IXStream, reinterpret_cast<void**>(pStream.GetAddressOf())) < 0 ||
      pStream == nullptr)
    return E_NOINTERFACE;
  QebPtr<XBinaryObjectIn> pReader = XBinaryObjectIn::Create();
  if (pReader == nullptr) return E_OUTOFMEMORY;
  pReader->SetStream(pStream);
  pReader->SetProgressCallback(pfnProgress);
  IXSerializable* pRoot = nullptr;
  // The new reader is idle, so this call performs the full read.
  const HRESULT hr = pReader->ReadObject(&pRoot, nullptr, 0);
  if (hr < 0) {
    if (pRoot) pRoot->Release();
    return hr;
  }
  *ppOut = pRoot;
  return hr;
}
