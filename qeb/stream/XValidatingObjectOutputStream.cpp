/*
 * Writes the compact object stream by overriding the chunk steps of XBinaryObjectOut. SetMap
 * supplies the class list, and FindInMap turns a class into its position there. OrderTypesForIds
 * sorts the types by that position and reports classes that do not fit, so it has to run before
 * WriteTypeTable, which fails silently on an unmapped class. EncodeCounts packs the instance
 * counts, and WriteStringChunk lays out the string pool with 16-bit offsets.
 */
#include "qeb/stream/XValidatingObjectOutputStream.h"

#include <algorithm>
#include <cstring>

#include "qeb/xbase/XAutoInit.h"
#include "qeb/xbase/XLog.h"
#include "sys/base/SysByteOrder.h"

namespace {

const QebClassInfo s_XValidatingObjectOutputStreamInfo = {
    "XValidatingObjectOutputStream", 0, sizeof(XValidatingObjectOutputStream), &CLSID_XValidatingObjectOutputStream,
    &g_XBaseUnit, 0, 0, 0, nullptr, nullptr};

// Gives a printable name for messages; a null class, class info or name yields "?".
const char* ClassName(const QebClass* pClass) {
  return pClass && pClass->GetClassInfo() && pClass->GetClassInfo()->pszName ? pClass->GetClassInfo()->pszName : "?";
}

}  // namespace

QebClass XValidatingObjectOutputStream::c_class(&s_XValidatingObjectOutputStreamInfo, &XBinaryObjectOut::c_class,
                                                &QebCreateTracked<XValidatingObjectOutputStream>, kCategoryObject,
                                                nullptr);

XValidatingObjectOutputStream* XValidatingObjectOutputStream::Create() {
  return static_cast<XValidatingObjectOutputStream*>(static_cast<IXObjectOutputStream*>(c_class.CreateInstance()));
}

// Stores the caller's null-terminated array without copying it, so it must stay valid through the
// save. Null sets an empty map, with which any object fails the save.
HRESULT XValidatingObjectOutputStream::SetMap(const GUID* const* ppMap) {
  m_ppMap = ppMap;
  m_uMapCount = 0;
  if (ppMap)
    while (ppMap[m_uMapCount] != nullptr) ++m_uMapCount;
  return S_OK;
}

// Compares ids byte by byte from the front, so if the map lists an id twice the first position
// counts.
int32_t XValidatingObjectOutputStream::FindInMap(const QebClass* pClass) const {
  const GUID* pId = pClass ? pClass->GetClassId() : nullptr;
  if (pId == nullptr) return -1;
  for (uint32_t i = 0; i < m_uMapCount; ++i)
    if (std::memcmp(m_ppMap[i], pId, sizeof(GUID)) == 0) return static_cast<int32_t>(i);
  return -1;
}

// Places each type that has objects in a slot for its map position, then reads the slots in order.
// The result points into m_Types, so that container must not lose entries while the order is in
// use.
HRESULT XValidatingObjectOutputStream::OrderTypesForIds(std::vector<TypeEntry*>& order) {
  order.clear();
  std::vector<TypeEntry*> byPosition(m_uMapCount, nullptr);
  for (auto& it : m_Types) {
    TypeEntry& entry = it.second;
    if (entry.nInstanceCount == 0) continue;  // base classes are not looked up
    const int32_t iPosition = FindInMap(entry.pClass);
    if (iPosition < 0) {
      QebDebugPrintf(0, "Class '%s' not in mapping table\n", ClassName(entry.pClass));
      return E_FAIL;
    }
    // The type table stores a count in one byte.
    if (entry.nInstanceCount > 255) {
      QebDebugPrintf(0, "XValidatingObjectOutputStream: more than 255 objects of class '%s'\n",
                     ClassName(entry.pClass));
      return E_FAIL;
    }
    byPosition[static_cast<uint32_t>(iPosition)] = &entry;
  }
  for (TypeEntry* pEntry : byPosition)
    if (pEntry) order.push_back(pEntry);
  // Types without objects take no ids; keep them after the others.
  for (auto& it : m_Types)
    if (it.second.nInstanceCount == 0) order.push_back(&it.second);
  return S_OK;
}

HRESULT XValidatingObjectOutputStream::WriteHeader() {
  uint8_t aHeader[2];
  sys::StoreLE16(aHeader, kCompactMagic);
  return DirectWrite(aHeader, sizeof(aHeader));
}

// Example: the counts 0, 0, 5, 1, 0 become 02 02 05 01. On a false return, out holds a partial
// result.
bool XValidatingObjectOutputStream::EncodeCounts(const std::vector<uint32_t>& counts, std::vector<uint8_t>& out) {
  out.clear();
  // Dropping the trailing zeros also guarantees a nonzero count at uEnd - 1, which is what stops
  // the skip loop below without a bounds check.
  size_t uEnd = counts.size();
  while (uEnd > 0 && counts[uEnd - 1] == 0) --uEnd;
  size_t i = 0;
  while (i < uEnd) {
    uint32_t uSkip = 0;
    while (counts[i] == 0) {
      // A skip above 255 is split. 300 zeros followed by a 7 give FF 00 2D 01 07: 255 skipped with
      // no counts, then 45 skipped and one count.
      if (uSkip == 255) {
        out.push_back(255);
        out.push_back(0);
        uSkip = 0;
      }
      ++uSkip;
      ++i;
    }
    // A run stops at 255 counts to fit its length byte; the rest follows in a segment with a skip
    // of 0.
    size_t uRun = 0;
    while (i + uRun < uEnd && counts[i + uRun] != 0 && uRun < 255) ++uRun;
    out.push_back(static_cast<uint8_t>(uSkip));
    out.push_back(static_cast<uint8_t>(uRun));
    for (size_t k = 0; k < uRun; ++k) {
      if (counts[i + k] > 255) return false;
      out.push_back(static_cast<uint8_t>(counts[i + k]));
    }
    i += uRun;
  }
  return true;
}

HRESULT XValidatingObjectOutputStream::WriteTypeTable() {
  std::vector<uint32_t> counts(m_uMapCount, 0);
  for (auto& it : m_Types) {
    if (it.second.nInstanceCount == 0) continue;
    const int32_t iPosition = FindInMap(it.second.pClass);
    if (iPosition < 0) return E_FAIL;  // reported when the ids were given
    counts[static_cast<uint32_t>(iPosition)] = it.second.nInstanceCount;
  }
  std::vector<uint8_t> coded;
  // The limit covers the segment bytes as well: 253 used positions in a row take 2 + 253 = 255
  // bytes and still fit, 254 do not.
  if (!EncodeCounts(counts, coded) || coded.size() > 255) {
    QebDebugPrintf(0, "XValidatingObjectOutputStream: the type table does not fit the compact form\n");
    return E_FAIL;
  }
  const uint8_t uLength = static_cast<uint8_t>(coded.size());
  HRESULT hr = DirectWrite(&uLength, 1);
  if (hr >= 0 && !coded.empty()) hr = DirectWrite(coded.data(), static_cast<uint32_t>(coded.size()));
  return hr;
}

// Example: "b" used first and "a" second have indices 0 and 1. The data is then 61 00 62 00 and
// the offsets are 2 and 0.
HRESULT XValidatingObjectOutputStream::WriteStringChunk() {
  // Indices stay those of first use; the data is in sorted order.
  const size_t uCount = m_Strings.size();
  std::vector<uint16_t> offsets(uCount, 0);
  std::vector<uint8_t> data;
  for (const auto& it : m_Strings) {
    // The index is used to address offsets below, so one beyond the string count has to be refused
    // first.
    if (it.second >= uCount) {
      QebDebugPrintf(0, "XValidatingObjectOutputStream: string indices are not contiguous\n");
      return E_FAIL;
    }
    // The total includes the NULs and must fit the u16 size field; the offsets, being smaller,
    // then fit too.
    if (data.size() + it.first.GetLength() + 1 > 0xFFFF) {
      QebDebugPrintf(0, "XValidatingObjectOutputStream: the strings do not fit the compact form\n");
      return E_FAIL;
    }
    offsets[it.second] = static_cast<uint16_t>(data.size());
    const char* p = it.first.c_str();
    data.insert(data.end(), p, p + it.first.GetLength() + 1);
  }
  uint8_t aHeader[4];
  // The count fits 16 bits as well, since each string added at least one byte to data.
  sys::StoreLE16(aHeader, static_cast<uint16_t>(uCount));
  sys::StoreLE16(aHeader + 2, static_cast<uint16_t>(data.size()));
  std::vector<uint8_t> offsetBytes(uCount * 2);
  for (size_t i = 0; i < uCount; ++i) sys::StoreLE16(offsetBytes.data() + i * 2, offsets[i]);
  HRESULT hr = DirectWrite(aHeader, sizeof(aHeader));
  if (hr >= 0) hr = DirectWrite(offsetBytes.data(), static_cast<uint32_t>(offsetBytes.size()));
  if (hr >= 0) hr = DirectWrite(data.data(), static_cast<uint32_t>(data.size()));
  return hr;
}
