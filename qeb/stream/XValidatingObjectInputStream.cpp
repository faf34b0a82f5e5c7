/*
 * Reads the compact object stream by overriding the chunk steps of XBinaryObjectIn. SetMap has to
 * come before a load, because the stream names classes by map position and carries neither class
 * ids nor versions. ReadHeader resets the counts, ReadTypeTable rebuilds m_Types with one record
 * per map position, and ReadStringChunk fills m_Strings. ChooseRootId needs m_References and finds
 * the root by replaying the order in which the writer numbered the objects. Malformed input ends
 * in Corrupt with a message.
 */
#include "qeb/stream/XValidatingObjectInputStream.h"

#include <cstring>

#include "qeb/stream/XBinaryObjectOut.h"
#include "qeb/stream/XValidatingObjectOutputStream.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/XAutoInit.h"
#include "sys/base/SysByteOrder.h"

namespace {

const QebClassInfo s_XValidatingObjectInputStreamInfo = {
    "XValidatingObjectInputStream", 0, sizeof(XValidatingObjectInputStream), &CLSID_XValidatingObjectInputStream,
    &g_XBaseUnit, 0, 0, 0, nullptr, nullptr};

}  // namespace

QebClass XValidatingObjectInputStream::c_class(&s_XValidatingObjectInputStreamInfo, &XBinaryObjectIn::c_class,
                                               &QebCreateTracked<XValidatingObjectInputStream>, kCategoryObject,
                                               nullptr);

// Casts by way of IXObjectInputStream, the interface that the class's interface map gives out as
// its IXUnknown.
XValidatingObjectInputStream* XValidatingObjectInputStream::Create() {
  return static_cast<XValidatingObjectInputStream*>(static_cast<IXObjectInputStream*>(c_class.CreateInstance()));
}

// ChooseRootId replays m_References, so reference tracking is switched on from the start.
XValidatingObjectInputStream::XValidatingObjectInputStream() { m_bTrackReferences = true; }

// Keeps the pointer, not a copy: the null-terminated array must outlive the load, since
// ReadTypeTable reads the GUIDs from it again. A null map counts as an empty one.
HRESULT XValidatingObjectInputStream::SetMap(const GUID* const* ppMap) {
  m_ppMap = ppMap;
  m_uMapCount = 0;
  m_Classes.clear();
  if (ppMap == nullptr) return S_OK;
  while (ppMap[m_uMapCount] != nullptr) ++m_uMapCount;
  m_Classes.reserve(m_uMapCount);
  // An id that does not resolve still takes a null slot, so that m_Classes keeps the same indices
  // as the map.
  for (uint32_t i = 0; i < m_uMapCount; ++i)
    m_Classes.push_back(m_pResolver ? m_pResolver->ResolveClass(*ppMap[i]) : nullptr);
  return S_OK;
}

HRESULT XValidatingObjectInputStream::ReadHeader() {
  uint8_t aHeader[2];
  if (ReadRaw(aHeader, sizeof(aHeader)) < 0) return Corrupt("the compact header is cut short");
  if (sys::LoadLE16(aHeader) != XValidatingObjectOutputStream::kCompactMagic)
    return Corrupt("not a compact object stream (no D1 00)");
  // The two header bytes hold no version or counts, so these come from the constant and the map.
  // The type count is the full map size, including positions without objects.
  m_uVersion = kQebFileVersion;
  m_uTypeCount = m_uMapCount;
  m_uObjectCount = 0;
  m_uRootId = 0;
  return S_OK;
}

// Expands the run-length-coded counts by map position. Example: the bytes 02 02 05 01 skip two
// positions, then give two counts, so counts[2] = 5 and counts[3] = 1.
HRESULT XValidatingObjectInputStream::ReadTypeTable() {
  uint8_t uLength = 0;
  if (ReadRaw(&uLength, 1) < 0) return Corrupt("the compact type table is cut short");
  // The length is a single byte, so 255 bytes hold the longest possible table.
  uint8_t aCoded[255];
  if (ReadRaw(aCoded, uLength) < 0) return Corrupt("the compact type table is cut short");
  std::vector<uint32_t> counts(m_uMapCount, 0);
  uint32_t uPosition = 0;
  uint32_t i = 0;
  while (i < uLength) {
    if (uLength - i < 2) return Corrupt("a compact type segment is cut short");
    uPosition += aCoded[i];
    const uint32_t n = aCoded[i + 1];
    i += 2;
    // i never exceeds uLength here, so the unsigned subtraction cannot wrap.
    if (uLength - i < n) return Corrupt("a compact type segment is cut short");
    // Checked before the counts are stored. It also catches a segment with n = 0 whose skip alone
    // runs past the end of the map.
    if (uPosition + n > m_uMapCount) return Corrupt("the compact type table names more classes than the map");
    for (uint32_t k = 0; k < n; ++k) counts[uPosition++] = aCoded[i++];
  }
  m_Types.clear();
  m_Types.reserve(m_uMapCount);
  m_uObjectCount = 0;
  // Positions with a zero count get a record too, which keeps the index in m_Types equal to the
  // map position. The version is the loaded class's own, as the stream has none.
  for (uint32_t p = 0; p < m_uMapCount; ++p) {
    TypeRecord record;
    std::memcpy(&record.clsid, m_ppMap[p], sizeof(GUID));
    record.pClass = p < m_Classes.size() ? m_Classes[p] : nullptr;
    record.uVersion = record.pClass ? static_cast<uint8_t>(record.pClass->GetVersion()) : 0;
    record.nInstanceCount = counts[p];
    m_uObjectCount += counts[p];
    m_Types.push_back(record);
  }
  return S_OK;
}

HRESULT XValidatingObjectInputStream::ReadStringChunk() {
  uint8_t aHeader[4];
  if (ReadRaw(aHeader, sizeof(aHeader)) < 0) return Corrupt("the compact string chunk is cut short");
  const uint32_t uCount = sys::LoadLE16(aHeader);
  const uint32_t uDataSize = sys::LoadLE16(aHeader + 2);
  // A string takes at least its NUL, so a count above the data size cannot be right. The check
  // comes before the offsets are allocated.
  if (uCount > uDataSize) return Corrupt("the compact string chunk holds more strings than bytes");
  std::vector<uint8_t> offsets(static_cast<size_t>(uCount) * 2);
  std::vector<char> data(uDataSize);
  if (ReadRaw(offsets.data(), offsets.size()) < 0 || ReadRaw(data.data(), data.size()) < 0)
    return Corrupt("the compact string chunk is cut short");
  m_Strings.clear();
  m_Strings.reserve(uCount);
  for (uint32_t i = 0; i < uCount; ++i) {
    const uint32_t uOffset = sys::LoadLE16(offsets.data() + static_cast<size_t>(i) * 2);
    if (uOffset >= uDataSize) return Corrupt("a string offset is outside the string data");
    // The search is limited to the bytes left after the offset, so a missing NUL is found without
    // reading past the data.
    const void* pEnd = std::memchr(data.data() + uOffset, 0, uDataSize - uOffset);
    if (pEnd == nullptr) return Corrupt("a string has no terminating NUL");
    m_Strings.emplace_back(data.data() + uOffset,
                           static_cast<uint32_t>(static_cast<const char*>(pEnd) - (data.data() + uOffset)));
  }
  return S_OK;
}

// Leaves the id at 0 for a stream without objects. Otherwise it tries the first object of each
// class that has any: the writer meets the root before all others, so the root has the lowest id
// of its class.
HRESULT XValidatingObjectInputStream::ChooseRootId(uint32_t* puRootId) {
  *puRootId = 0;
  const uint32_t uCount = m_nObjectCount;  // ids 1 .. uCount-1
  if (uCount <= 1) return S_OK;
  // The class range of every id, and the first object of each class.
  std::vector<uint32_t> rangeOf(uCount, 0);
  // With counts 2, 0, 3 the candidates are ids 1 and 3, and rangeOf gives 1 for ids 1 and 2 and 3
  // for ids 3 to 5.
  std::vector<uint32_t> candidates;
  uint32_t uId = 1;
  for (const TypeRecord& record : m_Types) {
    if (record.nInstanceCount == 0) continue;
    candidates.push_back(uId);
    for (uint32_t k = 0; k < record.nInstanceCount && uId < uCount; ++k) rangeOf[uId++] = candidates.back();
  }
  // Replays the writer's walk from a candidate root: depth first, each
  // object before the objects it refers to, references and strings in record
  // order. The right root meets every object, meets the objects of each
  // class in id order and uses the strings in index order.
  auto Replays = [&](uint32_t uStart) {
    std::vector<bool> seen(uCount, false);
    std::vector<uint32_t> nextInClass(uCount, 0);
    for (uint32_t c : candidates) nextInClass[c] = c;
    uint32_t uNextString = 0;
    uint32_t uSeen = 0;
    struct Frame {
      uint32_t uObject;
      size_t uEvent;
    };
    std::vector<Frame> stack;
    auto Enter = [&](uint32_t u) {
      // An object may be entered just when it is the next unused id of its class; any other order
      // shows that the candidate is wrong.
      if (nextInClass[rangeOf[u]] != u) return false;
      ++nextInClass[rangeOf[u]];
      seen[u] = true;
      ++uSeen;
      stack.push_back({u, 0});
      return true;
    };
    if (!Enter(uStart)) return false;
    while (!stack.empty()) {
      Frame& frame = stack.back();
      const std::vector<uint32_t>& events = m_References[frame.uObject];
      if (frame.uEvent >= events.size()) {
        stack.pop_back();
        continue;
      }
      // The event index moves on before Enter is called, because Enter pushes to the stack and may
      // leave the frame reference dangling.
      const uint32_t e = events[frame.uEvent++];
      if (e & kStringEvent) {
        const uint32_t uIndex = e & ~kStringEvent;
        // A first use must take the next free index. A lower index is a repeat, a higher one means
        // that an earlier string was passed over.
        if (uIndex > uNextString) return false;
        if (uIndex == uNextString) ++uNextString;
      } else if (e != 0 && e < uCount && !seen[e]) {
        if (!Enter(e)) return false;
      }
    }
    // Id 0 is the null reference, so a full walk sees uCount - 1 objects.
    return uSeen == uCount - 1;
  };
  for (uint32_t c : candidates)
    if (Replays(c)) {
      *puRootId = c;
      return S_OK;
    }
  return Corrupt("no object of the compact stream is the root of the whole graph");
}
