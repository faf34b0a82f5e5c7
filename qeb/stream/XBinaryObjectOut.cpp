/*
 * Writes an object graph to a binary stream in two passes, started by calling WriteObject while
 * idle with a stream already set. In the collecting pass each object's SerialiseOut runs once and
 * calls back into the Write methods, which keep plain values as bytes and note references and
 * strings separately, since their numbers are not known yet. FullWrite then hands out ids, writes
 * the header and tables, and replays the kept records with the final numbers put in. m_eState
 * decides what a Write call does, and the first failure stays in m_hrFirstError as the result of
 * the save.
 */
#include "qeb/stream/XBinaryObjectOut.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "qeb/stream/IXStream.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XAutoInit.h"
#include "qeb/xbase/XLog.h"
#include "sys/base/SysByteOrder.h"

static_assert(std::endian::native == std::endian::little,
              "value arrays are written from memory: the formats are little-endian");

namespace {

const QebClassInfo s_XBinaryObjectOutInfo = {
    "XBinaryObjectOut", 0, sizeof(XBinaryObjectOut), &CLSID_XBinaryObjectOut, &g_XBaseUnit, 0, 0, 0, nullptr,
    nullptr};

// Bytes held before they go to the stream.
constexpr size_t kWriteBufferSize = 65536;

}  // namespace

QebClass XBinaryObjectOut::c_class(&s_XBinaryObjectOutInfo, &XBinaryObjectOut::c_class,
                                   &QebCreateTracked<XBinaryObjectOut>, kCategoryObject, nullptr);

// The cast goes through IXObjectOutputStream, the type the instance pointer is taken as, so that
// the second cast can adjust the address to the whole object.
XBinaryObjectOut* XBinaryObjectOut::Create() {
  return static_cast<XBinaryObjectOut*>(static_cast<IXObjectOutputStream*>(c_class.CreateInstance()));
}

// Writes seven bits per byte, lowest bits first, with the top bit set when another byte follows.
// 300 gives 0xAC 0x02: the low bits are 0x2C plus the 0x80 mark, and 300 >> 7 is 2. A 32-bit value
// needs at most five bytes, so aOut must have room for five; the result is the number used.
uint32_t QebEncodeCountNumber(uint32_t uValue, uint8_t aOut[5]) {
  uint32_t n = 0;
  // The test comes after the body so that 0 still produces one byte.
  do {
    uint8_t b = static_cast<uint8_t>(uValue & 0x7Fu);
    uValue >>= 7;
    if (uValue != 0) b |= 0x80u;
    aOut[n++] = b;
  } while (uValue != 0);
  return n;
}

// Orders the type table: the null class first, then by name, then by class id. Two classes with
// the same name thus keep separate entries, and the address decides only when names and ids leave
// it open, because addresses differ between runs and would change the file's order.
bool XBinaryObjectOut::ClassNameLess::operator()(const QebClass* a, const QebClass* b) const {
  if (a == b) return false;
  if (a == nullptr) return true;
  if (b == nullptr) return false;
  const char* pa = a->GetClassInfo() && a->GetClassInfo()->pszName ? a->GetClassInfo()->pszName : "";
  const char* pb = b->GetClassInfo() && b->GetClassInfo()->pszName ? b->GetClassInfo()->pszName : "";
  const int c = std::strcmp(pa, pb);  // strcmp compares as unsigned char
  if (c != 0) return c < 0;
  const GUID* ga = a->GetClassId();
  const GUID* gb = b->GetClassId();
  if (ga && gb) {
    const int g = std::memcmp(ga, gb, sizeof(GUID));
    if (g != 0) return g < 0;
  }
  return std::less<const QebClass*>()(a, b);
}

// Compares bytes over the shorter length, then lets the shorter string come first, so "ab"
// precedes "abc". Using the lengths instead of strcmp keeps strings apart that differ only after
// an embedded NUL. This order is also the final numbering of the strings in the file.
bool XBinaryObjectOut::StringLess::operator()(const XString& a, const XString& b) const {
  const uint32_t la = a.GetLength();
  const uint32_t lb = b.GetLength();
  const int c = std::memcmp(a.c_str(), b.c_str(), std::min(la, lb));
  if (c != 0) return c < 0;
  return la < lb;
}

// The buffer gets its full size here because DirectWrite copies straight into it and tracks the
// used part in m_uBuffered, not in the vector's size.
XBinaryObjectOut::XBinaryObjectOut() { m_WriteBuffer.resize(kWriteBufferSize); }

XBinaryObjectOut::~XBinaryObjectOut() {
  if (m_pStream) m_pStream->Release();
  m_pStream = nullptr;
}

HRESULT XBinaryObjectOut::SetStream(IXStream* pStream) {
  if (m_eState != kStateIdle) return E_FAIL;
  // The new stream is referenced before the old one is released: setting the same stream again
  // must not drop its last reference in between.
  if (pStream) pStream->AddRef();
  if (m_pStream) m_pStream->Release();
  m_pStream = pStream;
  // Every file numbers its strings from 0 again.
  m_Strings.clear();
  m_uNextStringIndex = 0;
  return S_OK;
}

// Enters a class without necessarily counting an object. Base classes come in with bCountInstance
// false and may end up in the type table with an instance count of 0.
void XBinaryObjectOut::AddType(QebClass* pClass, bool bCountInstance) {
  QEB_ASSERT(m_eState == kStateCollecting);
  if (m_eState != kStateCollecting) return;
  TypeEntry& entry = m_Types[pClass];
  entry.pClass = pClass;
  if (bCountInstance) ++entry.nInstanceCount;
}

// One entry point with three meanings: idle starts a whole save, collecting records the object and
// its contents, writing puts out only an id. Objects call it from SerialiseOut for their members,
// so the collecting branch recurses through the graph.
HRESULT XBinaryObjectOut::WriteObject(IXSerializable* pObject, const char* pszName) {
  switch (m_eState) {
    case kStateIdle:
      return FullWrite(pObject, pszName);
    case kStateCollecting: {
      if (pObject == nullptr) {
        if (m_uCollectDepth > 0) {
          const uint8_t uNull = 0;  // null is id 0
          KeepBytes(&uNull, 1);
        }
        return S_OK;
      }
      // The place the object will have if it is new. FindOrAdd stores the same number in its
      // table, so the object must be appended to m_ObjectList before the next lookup, which
      // compares through that list.
      const uint32_t uObject = static_cast<uint32_t>(m_ObjectList.size());
      bool bNewObject = false;
      const uint32_t uFound = m_ObjectMap.FindOrAdd(pObject, m_ObjectList, bNewObject);
      if (!bNewObject) {
        // An object met before leaves only a reference. As the object is registered before its
        // SerialiseOut runs, a cycle back to it ends here instead of recursing forever.
        if (m_uCollectDepth > 0) KeepRef(uFound, KeptRef::kNone);
        return S_OK;
      }
      // This must come before the nested SerialiseOut: the reference marks the position where the
      // nested record's bytes begin, and WriteKeptRecord uses it to jump over them.
      if (m_uCollectDepth > 0) KeepRef(uObject, uObject);
      QebClass* pClass = pObject->GetClass();
      // Objects come in runs of one class: the last class's entry is reused
      // instead of finding it by name again.
      if (pClass != m_pCollectClass || m_pCollectEntry == nullptr) {
        // A class that is already present needs no walk over its bases: it was entered either by
        // an earlier object or as the base of another class, and that same walk entered its own
        // bases too.
        const auto [it, bNewClass] = m_Types.try_emplace(pClass);
        it->second.pClass = pClass;
        m_pCollectClass = pClass;
        m_pCollectEntry = &it->second;
        // Every class level, so that readers know the version of each.
        if (bNewClass)
          for (QebClass* p = pClass ? pClass->GetBaseClass() : nullptr, *pPrev = pClass; p != nullptr && p != pPrev;
               pPrev = p, p = p->GetBaseClass())
            AddType(p, false);
      }
      ++m_pCollectEntry->nInstanceCount;
      m_ObjectList.push_back(pObject);
      KeptRecord* pRecord = m_KeptRecords.Extend(1);  // m_KeptRecords[uObject]
      TypeEntry** ppType = m_ObjectTypes.Extend(1);
      if (ppType != nullptr) *ppType = m_pCollectEntry;
      if (pRecord == nullptr || ppType == nullptr || m_KeptRecords.size() != m_ObjectList.size() ||
          m_ObjectTypes.size() != m_ObjectList.size()) {
        Fail(E_OUTOFMEMORY);  // the save fails; what is kept is not written
        return S_OK;
      }
      *pRecord = KeptRecord{};
      pRecord->uByteBegin = static_cast<uint32_t>(m_Kept.size());
      pRecord->uRefBegin = static_cast<uint32_t>(m_KeptRefs.size());
      ++m_uCollectDepth;
      // The nested record's bytes and references land in the middle of the outer record's, because
      // both append to the same arrays.
      const HRESULT hr = pObject->SerialiseOut(this);
      --m_uCollectDepth;
      // Looked up again by index: nested objects have extended m_KeptRecords meanwhile, which may
      // have moved the storage pRecord points into.
      KeptRecord& record = m_KeptRecords[uObject];
      record.uByteEnd = static_cast<uint32_t>(m_Kept.size());
      record.uRefEnd = static_cast<uint32_t>(m_KeptRefs.size());
      // A failing SerialiseOut is not reported to the object that holds this one. The result is
      // kept with the record and comes out when WriteKeptRecord reaches it.
      record.hr = hr;
      return S_OK;
    }
    case kStateWriting: {
      // Only a caller outside the records gets here: the records themselves
      // are written from what the collecting pass kept.
      uint32_t uId = 0;
      if (pObject != nullptr) {
        const uint32_t uObject = m_ObjectMap.Find(pObject, m_ObjectList);
        QEB_ASSERT(uObject != ObjectPlaces::kAbsent);
        if (uObject == ObjectPlaces::kAbsent) {
          // The object was not there when the graph was collected: the file
          // would refer to a record that does not exist.
          WriteCountNumber(0);
          return Fail(E_FAIL);
        }
        uId = m_ObjectIds[uObject];
      }
      return WriteCountNumber(uId);
    }
  }
  QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "Internal error");
  return E_FAIL;
}

// Goes on after a failure so that the remaining objects are still visited, and returns the first
// failure seen.
HRESULT XBinaryObjectOut::WriteObjects(IXSerializable* const* ppObjects, uint32_t uCount, const char* pszName) {
  if (uCount != 0 && ppObjects == nullptr) return E_POINTER;
  HRESULT hrFirst = S_OK;
  for (uint32_t i = 0; i < uCount; ++i) {
    const HRESULT hr = WriteObject(ppObjects[i], pszName);
    if (hr < 0 && hrFirst >= 0) hrFirst = hr;
  }
  return hrFirst;
}

// Goes through GuidToBytes one value at a time, unlike the plain number arrays, so that the byte
// layout is the one that function defines.
HRESULT XBinaryObjectOut::WriteGuids(const GUID* pValues, uint32_t uCount, const char*) {
  if (uCount != 0 && pValues == nullptr) return E_POINTER;
  for (uint32_t i = 0; i < uCount; ++i) {
    uint8_t aBytes[16];
    sys::GuidToBytes(pValues[i], aBytes);
    const HRESULT hr = RawWrite(aBytes, 16, 1);
    if (hr < 0) return hr;
  }
  return S_OK;
}

HRESULT XBinaryObjectOut::WriteString(const XString& value, const char* pszName, bool) {
  return WriteStrings(&value, 1, pszName);
}

HRESULT XBinaryObjectOut::WriteStrings(const XString* pValues, uint32_t uCount, const char*) {
  if (uCount != 0 && pValues == nullptr) return E_POINTER;
  for (uint32_t i = 0; i < uCount; ++i) {
    auto it = m_Strings.find(pValues[i]);
    if (it == m_Strings.end()) {
      if (m_eState == kStateWriting) {
        // A string the collecting pass did not see has no place in the
        // string chunk, which is already written.
        QEB_ASSERT(it != m_Strings.end());
        return Fail(E_FAIL);
      }
      // This number is provisional, given in the order strings are met. WriteStringChunk replaces
      // it with the position in sorted order.
      it = m_Strings.emplace(pValues[i], m_uNextStringIndex++).first;
    }
    if (m_eState == kStateCollecting) {
      // The index is final only once the string chunk is written.
      if (m_uCollectDepth > 0) {
        // The reference holds the index that the push_back below fills, so these two steps must
        // stay in this order.
        KeepRef(static_cast<uint32_t>(m_KeptStrings.size()), KeptRef::kString);
        // Keeps the address of the index, not its value, so that the renumbering in
        // WriteStringChunk is seen when the record is written. This relies on map entries staying
        // where they are while others are added.
        m_KeptStrings.push_back(&it->second);
      }
      continue;
    }
    const HRESULT hr = WriteCountNumber(it->second);
    if (hr < 0) return hr;
  }
  return S_OK;
}

// Any nonzero input byte is stored as 1, so the file holds only 0 or 1 for these values.
HRESULT XBinaryObjectOut::WriteBools(const uint8_t* pValues, uint32_t uCount, const char*) {
  if (uCount != 0 && pValues == nullptr) return E_POINTER;
  for (uint32_t i = 0; i < uCount; ++i) {
    const uint8_t u = pValues[i] ? 1 : 0;
    const HRESULT hr = RawWrite(&u, 1, 1);
    if (hr < 0) return hr;
  }
  return S_OK;
}

HRESULT XBinaryObjectOut::WriteBooleans(const bool* pValues, uint32_t uCount, const char*) {
  if (uCount != 0 && pValues == nullptr) return E_POINTER;
  for (uint32_t i = 0; i < uCount; ++i) {
    const uint8_t u = pValues[i] ? 1 : 0;
    const HRESULT hr = RawWrite(&u, 1, 1);
    if (hr < 0) return hr;
  }
  return S_OK;
}

HRESULT XBinaryObjectOut::WriteCount(uint32_t uCount, const char*) { return WriteCountNumber(uCount); }

HRESULT XBinaryObjectOut::WriteCountNumber(uint32_t uValue) {
  uint8_t aBytes[5];
  const uint32_t n = QebEncodeCountNumber(uValue, aBytes);
  return RawWrite(aBytes, n, 1);
}

HRESULT XBinaryObjectOut::RawWrite(const void* pData, uint32_t uCount, uint32_t uElementSize) {
  // Most value writes are a few bytes of a record being collected (a stream
  // is always set then): copied in place, with fixed sizes where they can be
  // (KeepBytes checks the rest, and the 32-bit places near their end).
  const uint64_t uSmall = static_cast<uint64_t>(uCount) * uElementSize;
  // For a size of 0, uSmall - 1 wraps to a huge value, so this one comparison admits exactly 1 to
  // 16 bytes. Empty writes take the general path below.
  if (m_eState == kStateCollecting && m_uCollectDepth > 0 && uSmall - 1 < 16 && pData != nullptr &&
      m_Kept.Spare() >= 16 && m_Kept.size() <= 0xFFFFFFFFull - 16) {
    uint8_t* pTo = m_Kept.End();
    switch (uSmall) {
      case 1: *pTo = *static_cast<const uint8_t*>(pData); break;
      case 2: std::memcpy(pTo, pData, 2); break;
      case 4: std::memcpy(pTo, pData, 4); break;
      case 8: std::memcpy(pTo, pData, 8); break;
      case 12: std::memcpy(pTo, pData, 12); break;
      case 16: std::memcpy(pTo, pData, 16); break;
      default: std::memcpy(pTo, pData, static_cast<size_t>(uSmall)); break;
    }
    m_Kept.Advance(static_cast<size_t>(uSmall));
    return S_OK;
  }
  if (m_pStream == nullptr) {
    QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "m_pStream");
    return E_FAIL;
  }
  switch (m_eState) {
    case kStateCollecting: {
      if (uCount != 0 && pData == nullptr) return E_POINTER;
      // Multiplied in 64 bits: 0x80000000 elements of 8 bytes would come out as 0 in 32 bits and
      // pass the limit check.
      const uint64_t uSize = static_cast<uint64_t>(uCount) * uElementSize;
      if (uSize > 0xFFFFFFFFull) return Fail(E_INVALIDARG);
      // Outside a record (depth 0) there is nothing to attach the bytes to, so they are dropped
      // and the call succeeds.
      return m_uCollectDepth > 0 ? KeepBytes(pData, uSize) : S_OK;
    }
    case kStateWriting: {
      if (uCount != 0 && pData == nullptr) return E_POINTER;
      const uint64_t uSize = static_cast<uint64_t>(uCount) * uElementSize;
      if (uSize > 0xFFFFFFFFull) return Fail(E_INVALIDARG);
      return DirectWrite(pData, static_cast<uint32_t>(uSize));
    }
    case kStateIdle:
      QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "Internal error");
      return E_FAIL;
  }
  return E_FAIL;
}

// Appends to the write buffer, or passes large blocks straight to the stream. Once an error is
// recorded it takes no more data, which lets callers go on to their next step without checking.
HRESULT XBinaryObjectOut::DirectWrite(const void* pData, uint32_t uSize) {
  if (m_pStream == nullptr) return Fail(E_FAIL);
  if (m_hrFirstError < 0) return m_hrFirstError;  // the save has failed already
  if (uSize == 0) return S_OK;
  const auto* p = static_cast<const uint8_t*>(pData);
  // The buffered bytes must leave first to keep the file in order. With 65000 bytes held, a write
  // of 1000 flushes and is then buffered, while one of 70000 flushes and goes to the stream
  // directly.
  if (m_uBuffered + uSize > kWriteBufferSize) {
    const HRESULT hr = Flush();
    if (hr < 0) return hr;
    if (uSize >= kWriteBufferSize) {
      uint32_t uWritten = 0;
      HRESULT hrWrite = m_pStream->Write(p, uSize, &uWritten);
      if (hrWrite >= 0 && uWritten != uSize) hrWrite = E_FAIL;  // a short write (full disk)
      return Fail(hrWrite < 0 ? hrWrite : S_OK);
    }
  }
  // Most writes are a few bytes: a copy into the buffer's free end.
  std::memcpy(m_WriteBuffer.data() + m_uBuffered, p, uSize);
  m_uBuffered += uSize;
  return S_OK;
}

HRESULT XBinaryObjectOut::Flush() {
  if (m_uBuffered == 0) return m_hrFirstError < 0 ? m_hrFirstError : S_OK;
  const uint32_t uSize = static_cast<uint32_t>(m_uBuffered);
  uint32_t uWritten = 0;
  HRESULT hr = m_pStream ? m_pStream->Write(m_WriteBuffer.data(), uSize, &uWritten) : E_FAIL;
  if (hr >= 0 && uWritten != uSize) hr = E_FAIL;
  // Emptied even when the write failed, so the same bytes are not sent a second time.
  m_uBuffered = 0;
  if (hr < 0) return Fail(hr);
  return S_OK;
}

// The order chosen here decides the object ids: FullWrite gives each entry in turn a run of
// consecutive ids. This form uses the sorted order of the type table itself.
HRESULT XBinaryObjectOut::OrderTypesForIds(std::vector<TypeEntry*>& order) {
  order.clear();
  for (auto& it : m_Types) order.push_back(&it.second);
  return S_OK;
}

// Runs a complete save: resets the state of the last one, collects, assigns ids, writes the tables
// and records, and frees what was kept. m_Strings is not reset here; SetStream empties it.
HRESULT XBinaryObjectOut::FullWrite(IXSerializable* pRoot, const char* pszName) {
  QEB_ASSERT(m_eState == kStateIdle);
  if (m_pStream == nullptr) {
    QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "m_pStream");
    return E_FAIL;
  }
  m_pRoot = pRoot;
  m_Types.clear();
  m_ObjectMap.clear();
  m_ObjectList.clear();
  m_uBuffered = 0;
  m_hrFirstError = S_OK;
  m_pCollectClass = nullptr;
  m_pCollectEntry = nullptr;
  m_ObjectIds.clear();
  m_Kept.clear();
  m_uSpanBegin = m_uSpanEnd = 0;
  m_KeptRefs.clear();
  m_KeptStrings.clear();
  m_KeptRecords.clear();
  m_ObjectTypes.clear();
  m_uCollectDepth = 0;

  m_eState = kStateCollecting;
  // The result is not looked at: failures met while collecting are held in m_hrFirstError or in
  // the record of the object concerned.
  WriteObject(pRoot, pszName);

  m_eState = kStateWriting;
  std::vector<TypeEntry*> order;
  HRESULT hr = Fail(OrderTypesForIds(order));
  // Id 0 means null, so objects start at 1. With three types of 3, 0 and 2 objects, the first gets
  // ids 1 to 3, the second gets none, and the third gets 4 and 5.
  uint32_t uId = 1;
  for (TypeEntry* pEntry : order) {
    pEntry->nIdentifierBase = pEntry->nIdentifierCounter = uId;
    uId += pEntry->nInstanceCount;
  }
  // By id, the object's place in the object list (slot 0 stays empty).
  std::vector<uint32_t> objects(m_ObjectList.size() + 1, KeptRef::kNone);
  m_ObjectIds.assign(m_ObjectList.size(), 0);
  // Each object's type entry as the collecting pass found it (the objects
  // themselves are not visited again).
  const bool bTypesKept = m_ObjectTypes.size() == m_ObjectList.size();
  for (uint32_t uObject = 0; uObject < m_ObjectList.size(); ++uObject) {
    TypeEntry* pEntry = bTypesKept ? m_ObjectTypes[uObject] : &m_Types[m_ObjectList[uObject]->GetClass()];
    // Objects of one type get their ids in the order they were collected. The counter ends at base
    // plus instance count, which WriteTypeTable asserts.
    const uint32_t uObjectId = pEntry->nIdentifierCounter++;
    m_ObjectIds[uObject] = uObjectId;
    if (uObjectId < objects.size()) objects[uObjectId] = uObject;
  }

  if (hr >= 0) {
    // The order matters beyond the file layout: the header needs the ids assigned above, and the
    // string chunk must come before the records because it sets the final indices they use.
    Fail(WriteHeader());
    Fail(WriteTypeTable());
    Fail(WriteGuidChunk());
    Fail(WriteSchemaChunk());
    Fail(WriteStringChunk());
    WriteExtraChunk();  // nothing extra in this form
    for (uint32_t i = 1; i < objects.size() && m_hrFirstError >= 0; ++i)
      if (objects[i] != KeptRef::kNone) Fail(WriteKeptRecord(objects[i]));
    // The last records may still be waiting as a span. It has to reach the write buffer before
    // Flush sends that buffer to the stream.
    Fail(FlushSpan());
    Flush();
  }
  m_eState = kStateIdle;
  m_uBuffered = 0;
  // The kept bytes are as large as the records: not held between files.
  m_Kept.Release();
  m_ObjectMap.clear();
  m_KeptRefs.Release();
  std::vector<const uint32_t*>().swap(m_KeptStrings);
  m_KeptRecords.Release();
  m_ObjectTypes.Release();
  hr = m_hrFirstError;
  if (hr < 0) QebDebugPrintf(0, "XBinaryObjectOut: the object file could not be written (0x%08X)\n",
                             static_cast<uint32_t>(hr));
  return hr < 0 ? hr : S_OK;
}

// Notes that a number belongs at the current end of the kept bytes. uNested tells what uValue is:
// kString makes it an index into m_KeptStrings, otherwise it is an object's place, and uNested
// itself is that place when the object's record follows.
void XBinaryObjectOut::KeepRef(uint32_t uValue, uint32_t uNested) {
  KeptRef* pRef = m_KeptRefs.Extend(1);
  if (pRef == nullptr || m_KeptRefs.size() > 0xFFFFFFFFu) {
    Fail(E_OUTOFMEMORY);
    return;
  }
  pRef->uAt = static_cast<uint32_t>(m_Kept.size());
  pRef->uValue = uValue;
  pRef->uNested = uNested;
}

HRESULT XBinaryObjectOut::KeepBytes(const void* pData, uint64_t uSize) {
  // Places in the kept bytes are 32-bit: a graph of 4 GB of records is not
  // written.
  if (uSize > 0xFFFFFFFFull - m_Kept.size()) return Fail(E_OUTOFMEMORY);
  uint8_t* pTo = m_Kept.Extend(static_cast<size_t>(uSize));
  if (pTo == nullptr) return Fail(E_OUTOFMEMORY);
  if (uSize != 0) std::memcpy(pTo, pData, static_cast<size_t>(uSize));
  return S_OK;
}

// Replays one record: kept bytes up to each reference, then the reference's final number, then on.
// If A keeps 4 bytes, meets a new B that keeps 6, and then keeps 2 more, A spans bytes 0 to 12 and
// B 4 to 10. Writing A gives bytes 0 to 4, B's id, and bytes 10 to 12; B's bytes go out under its
// own id.
HRESULT XBinaryObjectOut::WriteKeptRecord(uint32_t uObject) {
  const KeptRecord& record = m_KeptRecords[uObject];
  uint32_t uAt = record.uByteBegin;
  uint32_t uRef = record.uRefBegin;
  while (uRef < record.uRefEnd) {
    const KeptRef& ref = m_KeptRefs[uRef];
    KeepSpan(uAt, ref.uAt);
    // The number goes through DirectWrite, so bytes still waiting must go first. This includes a
    // span left by earlier records, even when this record has no bytes before the reference.
    HRESULT hr = FlushSpan();
    if (hr < 0) return hr;
    uint8_t aBytes[5];
    const uint32_t uValue = ref.uNested == KeptRef::kString ? *m_KeptStrings[ref.uValue] : m_ObjectIds[ref.uValue];
    hr = DirectWrite(aBytes, QebEncodeCountNumber(uValue, aBytes));
    if (hr < 0) return hr;
    // Both markers, kNone and kString, must stay out of the range of real object places, with
    // kNone not below kString, for this test to single out nested records.
    if (ref.uNested < KeptRef::kString) {
      // The record of an object met here for the first time: it is written
      // in its own place, so the walk goes on after it.
      const KeptRecord& nested = m_KeptRecords[ref.uNested];
      uAt = nested.uByteEnd;
      // Skips the nested record's own references as well; they are written with that record.
      uRef = nested.uRefEnd;
    } else {
      uAt = ref.uAt;
      ++uRef;
    }
  }
  // The tail is left waiting so that the next record can join it if its bytes follow directly.
  KeepSpan(uAt, record.uByteEnd);
  if (record.hr < 0) {
    // Sent now because the caller records the failure next, and DirectWrite accepts nothing after
    // that.
    const HRESULT hr = FlushSpan();
    if (hr < 0) return hr;
  }
  return record.hr;
}

void XBinaryObjectOut::KeepSpan(uint32_t uBegin, uint32_t uEnd) {
  if (uBegin == uEnd) return;
  // Records one after the other in the kept bytes (objects of one class
  // without references, as most are) leave as one span.
  if (uBegin != m_uSpanEnd) {
    FlushSpan();
    m_uSpanBegin = uBegin;
  }
  // Extends the waiting span: 0 to 12 followed by 12 to 20 becomes a single write of 20 bytes.
  // After a flush the span is 0 to 0, so a range that starts at 0 also arrives here correctly
  // without setting the begin.
  m_uSpanEnd = uEnd;
}

HRESULT XBinaryObjectOut::FlushSpan() {
  HRESULT hr = S_OK;
  if (m_uSpanEnd != m_uSpanBegin) hr = DirectWrite(m_Kept.data() + m_uSpanBegin, m_uSpanEnd - m_uSpanBegin);
  m_uSpanBegin = m_uSpanEnd = 0;
  return hr;
}

// Needs a table that is not empty and whose size is a power of two, with m_uBits its logarithm.
// With 1024 slots, addresses 0x10000 and 0x10010 give slots 4 and 5. Address 0x14000 would share a
// slot with 0x10000 by its low bits alone, but the fold moves it to 5.
size_t XBinaryObjectOut::ObjectPlaces::SlotOf(const IXSerializable* pObject) const {
  // The address in 16-byte steps, folded once: objects made one after the
  // other (as most graphs are) fall in neighbouring slots, so that a walk
  // over them stays in the cache, and addresses a table's span apart still
  // part.
  const uintptr_t x = reinterpret_cast<uintptr_t>(pObject) >> 4;
  return static_cast<size_t>(x ^ (x >> m_uBits)) & (m_Slots.size() - 1);
}

// Doubles the table and enters every object again. The slots hold only places in the list, so the
// addresses are taken from objects, which must already contain all m_uCount counted objects.
void XBinaryObjectOut::ObjectPlaces::Grow(const std::vector<IXSerializable*>& objects) {
  const size_t uSize = m_Slots.empty() ? 1024 : m_Slots.size() * 2;
  m_Slots.assign(uSize, kAbsent);
  // Set before the loop, since SlotOf depends on it.
  m_uBits = static_cast<uint32_t>(std::countr_zero(uSize));
  const size_t uMask = uSize - 1;
  // In list order, which is mostly address order: neighbouring slots.
  for (uint32_t uPlace = 0; uPlace < m_uCount; ++uPlace) {
    size_t i = SlotOf(objects[uPlace]);
    while (m_Slots[i] != kAbsent) i = (i + 1) & uMask;
    m_Slots[i] = uPlace;
  }
}

uint32_t XBinaryObjectOut::ObjectPlaces::FindOrAdd(IXSerializable* pObject, const std::vector<IXSerializable*>& objects,
                                                   bool& bAdded) {
  // Keeps the table at most half full, so a probe always reaches a free slot and ends. 1024 slots
  // take 512 objects; the next one makes 513 * 2 = 1026 and doubles the table. An empty table
  // grows here too.
  if ((m_uCount + 1) * 2 > m_Slots.size()) Grow(objects);
  const size_t uMask = m_Slots.size() - 1;
  for (size_t i = SlotOf(pObject);; i = (i + 1) & uMask) {
    const uint32_t uPlace = m_Slots[i];
    if (uPlace == kAbsent) {
      // Only the place is stored. The caller appends the object to the list afterwards, so that
      // objects[place] is valid for later probes.
      m_Slots[i] = static_cast<uint32_t>(objects.size());
      ++m_uCount;
      bAdded = true;
      return m_Slots[i];
    }
    if (objects[uPlace] == pObject) {
      bAdded = false;
      return uPlace;
    }
  }
}

uint32_t XBinaryObjectOut::ObjectPlaces::Find(IXSerializable* pObject,
                                              const std::vector<IXSerializable*>& objects) const {
  // An empty table has no slots to probe, and the mask computed from its size would wrap.
  if (m_Slots.empty() || pObject == nullptr) return kAbsent;
  const size_t uMask = m_Slots.size() - 1;
  for (size_t i = SlotOf(pObject);; i = (i + 1) & uMask) {
    const uint32_t uPlace = m_Slots[i];
    // A free slot holds kAbsent itself, so one return serves both the hit and the miss.
    if (uPlace == kAbsent || objects[uPlace] == pObject) return uPlace;
  }
}

void XBinaryObjectOut::ObjectPlaces::clear() {
  // The swap gives the memory back, which clear() on the vector would keep.
  std::vector<uint32_t>().swap(m_Slots);
  m_uCount = 0;
  m_uBits = 0;
}

// Fields not stored here stay zero. The root's id is 0 when there is no root or it was not
// collected. The object count comes from m_ObjectMap, so the map must live until the header is
// written.
HRESULT XBinaryObjectOut::WriteHeader() {
  uint8_t aHeader[kQebHeaderSize] = {};
  uint32_t uRootId = 0;
  if (m_pRoot) {
    if (const uint32_t uRoot = m_ObjectMap.Find(m_pRoot, m_ObjectList); uRoot != ObjectPlaces::kAbsent) uRootId = m_ObjectIds[uRoot];
  }
  sys::StoreLE32(aHeader + 0, kQebFileMagic);
  sys::StoreLE32(aHeader + 4, kQebFileVersion);
  sys::StoreLE32(aHeader + 24, static_cast<uint32_t>(m_Types.size()));
  sys::StoreLE32(aHeader + 28, static_cast<uint32_t>(m_ObjectMap.size()));
  sys::StoreLE32(aHeader + 32, uRootId);
  return DirectWrite(aHeader, sizeof(aHeader));
}

// One fixed-size record per class, in the map's order. Since this form assigns ids in the same
// order, the id range of a type follows from adding up the instance counts before it. A null class
// gets a record with version, class id and name left zero.
HRESULT XBinaryObjectOut::WriteTypeTable() {
  for (auto& it : m_Types) {
    const TypeEntry& entry = it.second;
    QEB_ASSERT((entry.nIdentifierCounter - entry.nIdentifierBase) == entry.nInstanceCount);
    uint8_t aRecord[kQebTypeRecordSize] = {};
    sys::StoreLE32(aRecord + 0, kQebTypeMagic);
    QebClass* pClass = entry.pClass;
    aRecord[4] = pClass ? static_cast<uint8_t>(pClass->GetVersion()) : 0;
    sys::StoreLE32(aRecord + 8, entry.nInstanceCount);
    if (pClass && pClass->GetClassId()) sys::GuidToBytes(*pClass->GetClassId(), aRecord + 16);
    const char* pszName = pClass && pClass->GetClassInfo() ? pClass->GetClassInfo()->pszName : nullptr;
    // Longer names are cut at kQebClassNameMax, and shorter ones are padded by the zeroed record.
    if (pszName) std::memcpy(aRecord + 32, pszName, std::min<size_t>(std::strlen(pszName), kQebClassNameMax));
    const HRESULT hr = DirectWrite(aRecord, sizeof(aRecord));
    if (hr < 0) return hr;
  }
  return S_OK;
}

HRESULT XBinaryObjectOut::WriteGuidChunk() {
  uint8_t aChunk[16] = {};
  sys::StoreLE32(aChunk, kQebGuidMagic);
  return DirectWrite(aChunk, sizeof(aChunk));
}

HRESULT XBinaryObjectOut::WriteSchemaChunk() {
  uint8_t aChunk[16] = {};
  sys::StoreLE32(aChunk, kQebSchemaMagic);
  sys::StoreLE16(aChunk + 4, 1);
  return DirectWrite(aChunk, sizeof(aChunk));
}

// Writes a 12-byte header, one 32-bit offset per string, then the characters with their
// terminating NULs. "a" and "bc" give offsets 0 and 2 and 5 bytes of data.
HRESULT XBinaryObjectOut::WriteStringChunk() {
  // The map is already sorted: renumber by position.
  std::vector<uint8_t> offsets;
  std::vector<uint8_t> data;
  offsets.reserve(m_Strings.size() * 4);
  uint32_t uIndex = 0;
  for (auto& it : m_Strings) {
    // Changes the index in place, where the pointers in m_KeptStrings look. If "b" was met before
    // "a", their provisional 0 and 1 become 1 and 0.
    it.second = uIndex++;
    uint8_t aOffset[4];
    // Offsets and the total size are 32-bit. The extra 1 accounts for the terminating NUL.
    if (data.size() > 0xFFFFFFFFu - it.first.GetLength() - 1) return E_FAIL;
    sys::StoreLE32(aOffset, static_cast<uint32_t>(data.size()));
    offsets.insert(offsets.end(), aOffset, aOffset + 4);
    const char* p = it.first.c_str();
    data.insert(data.end(), p, p + it.first.GetLength() + 1);
  }
  uint8_t aHeader[12];
  sys::StoreLE32(aHeader, kQebStringMagic);
  sys::StoreLE32(aHeader + 4, static_cast<uint32_t>(m_Strings.size()));
  sys::StoreLE32(aHeader + 8, static_cast<uint32_t>(data.size()));
  HRESULT hr = DirectWrite(aHeader, sizeof(aHeader));
  if (hr >= 0) hr = DirectWrite(offsets.data(), static_cast<uint32_t>(offsets.size()));
  if (hr >= 0) hr = DirectWrite(data.data(), static_cast<uint32_t>(data.size()));
  return hr;
}
