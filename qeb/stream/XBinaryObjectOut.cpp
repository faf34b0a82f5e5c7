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

XBinaryObjectOut* XBinaryObjectOut::Create() {
  return static_cast<XBinaryObjectOut*>(static_cast<IXObjectOutputStream*>(c_class.CreateInstance()));
}

uint32_t QebEncodeCountNumber(uint32_t uValue, uint8_t aOut[5]) {
  uint32_t n = 0;
  do {
    uint8_t b = static_cast<uint8_t>(uValue & 0x7Fu);
    uValue >>= 7;
    if (uValue != 0) b |= 0x80u;
    aOut[n++] = b;
  } while (uValue != 0);
  return n;
}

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

bool XBinaryObjectOut::StringLess::operator()(const XString& a, const XString& b) const {
  const uint32_t la = a.GetLength();
  const uint32_t lb = b.GetLength();
  const int c = std::memcmp(a.c_str(), b.c_str(), std::min(la, lb));
  if (c != 0) return c < 0;
  return la < lb;
}

XBinaryObjectOut::XBinaryObjectOut() { m_WriteBuffer.resize(kWriteBufferSize); }

XBinaryObjectOut::~XBinaryObjectOut() {
  if (m_pStream) m_pStream->Release();
  m_pStream = nullptr;
}

HRESULT XBinaryObjectOut::SetStream(IXStream* pStream) {
  if (m_eState != kStateIdle) return E_FAIL;
  if (pStream) pStream->AddRef();
  if (m_pStream) m_pStream->Release();
  m_pStream = pStream;
  // Every file numbers its strings from 0 again.
  m_Strings.clear();
  m_uNextStringIndex = 0;
  return S_OK;
}

void XBinaryObjectOut::AddType(QebClass* pClass, bool bCountInstance) {
  QEB_ASSERT(m_eState == kStateCollecting);
  if (m_eState != kStateCollecting) return;
  TypeEntry& entry = m_Types[pClass];
  entry.pClass = pClass;
  if (bCountInstance) ++entry.nInstanceCount;
}

HRESULT XBinaryObjectOut::WriteObject(IXSerializable* pObject, const char* pszName) {
  switch (m_eState) {
    case kStateIdle:
      return FullWrite(pObject, pszName);
    case kStateCollecting: {
      if (pObject == nullptr || !m_ObjectMap.try_emplace(pObject, 0u).second) return S_OK;
      QebClass* pClass = pObject->GetClass();
      // Objects come in runs of one class: the last class's entry is reused
      // instead of finding it by name again.
      if (pClass != m_pCollectClass || m_pCollectEntry == nullptr) {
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
      pObject->SerialiseOut(this);
      return S_OK;
    }
    case kStateWriting: {
      uint32_t uId = 0;
      if (pObject != nullptr) {
        const auto it = m_ObjectMap.find(pObject);
        QEB_ASSERT(it != m_ObjectMap.end());
        if (it == m_ObjectMap.end()) {
          // The object was not there when the graph was collected: the file
          // would refer to a record that does not exist.
          WriteCountNumber(0);
          return Fail(E_FAIL);
        }
        uId = it->second;
      }
      return WriteCountNumber(uId);
    }
  }
  QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "Internal error");
  return E_FAIL;
}

HRESULT XBinaryObjectOut::WriteObjects(IXSerializable* const* ppObjects, uint32_t uCount, const char* pszName) {
  if (uCount != 0 && ppObjects == nullptr) return E_POINTER;
  HRESULT hrFirst = S_OK;
  for (uint32_t i = 0; i < uCount; ++i) {
    const HRESULT hr = WriteObject(ppObjects[i], pszName);
    if (hr < 0 && hrFirst >= 0) hrFirst = hr;
  }
  return hrFirst;
}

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
      it = m_Strings.emplace(pValues[i], m_uNextStringIndex++).first;
    }
    const HRESULT hr = WriteCountNumber(it->second);
    if (hr < 0) return hr;
  }
  return S_OK;
}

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
  if (m_pStream == nullptr) {
    QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "m_pStream");
    return E_FAIL;
  }
  switch (m_eState) {
    case kStateCollecting:
      return S_OK;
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

HRESULT XBinaryObjectOut::DirectWrite(const void* pData, uint32_t uSize) {
  if (m_pStream == nullptr) return Fail(E_FAIL);
  if (m_hrFirstError < 0) return m_hrFirstError;  // the save has failed already
  if (uSize == 0) return S_OK;
  const auto* p = static_cast<const uint8_t*>(pData);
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
  m_uBuffered = 0;
  if (hr < 0) return Fail(hr);
  return S_OK;
}

HRESULT XBinaryObjectOut::OrderTypesForIds(std::vector<TypeEntry*>& order) {
  order.clear();
  for (auto& it : m_Types) order.push_back(&it.second);
  return S_OK;
}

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

  m_eState = kStateCollecting;
  WriteObject(pRoot, pszName);

  m_eState = kStateWriting;
  std::vector<TypeEntry*> order;
  HRESULT hr = Fail(OrderTypesForIds(order));
  uint32_t uId = 1;
  for (TypeEntry* pEntry : order) {
    pEntry->nIdentifierBase = pEntry->nIdentifierCounter = uId;
    uId += pEntry->nInstanceCount;
  }
  std::vector<IXSerializable*> objects(m_ObjectList.size() + 1, nullptr);
  QebClass* pLastClass = nullptr;
  TypeEntry* pLastEntry = nullptr;
  for (IXSerializable* pObject : m_ObjectList) {
    QebClass* pClass = pObject->GetClass();
    if (pClass != pLastClass || pLastEntry == nullptr) {
      pLastClass = pClass;
      pLastEntry = &m_Types[pClass];
    }
    TypeEntry& entry = *pLastEntry;
    const uint32_t uObjectId = entry.nIdentifierCounter++;
    m_ObjectMap.find(pObject)->second = uObjectId;  // every listed object is in the map
    if (uObjectId < objects.size()) objects[uObjectId] = pObject;
  }

  if (hr >= 0) {
    Fail(WriteHeader());
    Fail(WriteTypeTable());
    Fail(WriteGuidChunk());
    Fail(WriteSchemaChunk());
    Fail(WriteStringChunk());
    WriteExtraChunk();  // nothing extra in this form
    for (uint32_t i = 1; i < objects.size() && m_hrFirstError >= 0; ++i)
      if (objects[i]) Fail(objects[i]->SerialiseOut(this));
    Flush();
  }
  m_eState = kStateIdle;
  m_uBuffered = 0;
  hr = m_hrFirstError;
  if (hr < 0) QebDebugPrintf(0, "XBinaryObjectOut: the object file could not be written (0x%08X)\n",
                             static_cast<uint32_t>(hr));
  return hr < 0 ? hr : S_OK;
}

HRESULT XBinaryObjectOut::WriteHeader() {
  uint8_t aHeader[kQebHeaderSize] = {};
  uint32_t uRootId = 0;
  if (m_pRoot) {
    if (const auto it = m_ObjectMap.find(m_pRoot); it != m_ObjectMap.end()) uRootId = it->second;
  }
  sys::StoreLE32(aHeader + 0, kQebFileMagic);
  sys::StoreLE32(aHeader + 4, kQebFileVersion);
  sys::StoreLE32(aHeader + 24, static_cast<uint32_t>(m_Types.size()));
  sys::StoreLE32(aHeader + 28, static_cast<uint32_t>(m_ObjectMap.size()));
  sys::StoreLE32(aHeader + 32, uRootId);
  return DirectWrite(aHeader, sizeof(aHeader));
}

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

HRESULT XBinaryObjectOut::WriteStringChunk() {
  // The map is already sorted: renumber by position.
  std::vector<uint8_t> offsets;
  std::vector<uint8_t> data;
  offsets.reserve(m_Strings.size() * 4);
  uint32_t uIndex = 0;
  for (auto& it : m_Strings) {
    it.second = uIndex++;
    uint8_t aOffset[4];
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
