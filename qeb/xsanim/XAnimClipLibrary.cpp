/*
 * Holds the clips of an animation library and moves them between memory and a binary stream. In
 * memory, clips are added with one channel per attribute, then Optimise sorts them, gives each
 * channel the index of its attribute and drops the channels that contribute nothing; only after
 * that will SerialiseOut write. SerialiseIn picks one of two stream layouts by the tag on the name
 * string, and both readers leave the culled form behind. Clip infos, channel lists and the clip
 * count run in parallel by clip index, so code that adds, sorts or clears clips must change them
 * together. A cached per-clip stillness flag is dropped by the methods that change clips and
 * worked out again after a load or on demand.
 */
#include "qeb/xsanim/XAnimClipLibrary.h"

#include <cstring>
#include <numeric>

#include "qeb/stream/IXObjectStream.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xsanim/XAnimCurve.h"
#include "qeb/xsanim/XSAnimUnit.h"

static const QebClassInfo s_XAnimClipLibraryInfo = {
    "XAnimClipLibrary", 0, sizeof(XAnimClipLibrary), &CLSID_XAnimClipLibrary, &g_XSAnimUnit, 0, 0, 0, nullptr,
    nullptr};
QebClass XAnimClipLibrary::c_class(&s_XAnimClipLibraryInfo, &XAnimClipLibrary::c_class,
                                   &QebCreateTracked<XAnimClipLibrary>, kCategoryObject, nullptr);

namespace XAnimClipLibraryDetail {

// The tag that starts the name string of a culled stream.
constexpr char kCulledTag[] = "XCULLED";
// The characters of kCulledTag without its terminating zero. SerialiseIn both compares and strips
// this many, so the two constants must change together.
constexpr uint32_t kCulledTagLength = 7;

// Byte-wise unsigned comparison, as the sort order of saved files needs.
int CompareBytes(const XString& a, const XString& b) {
  const uint32_t uA = a.GetLength();
  const uint32_t uB = b.GetLength();
  // Only the common length is compared, so neither string is read past its end. On a tie the
  // shorter one sorts first: "ab" comes before "abc".
  const int n = std::memcmp(a.c_str(), b.c_str(), uA < uB ? uA : uB);
  if (n != 0) return n;
  return uA < uB ? -1 : (uA > uB ? 1 : 0);
}

// Orders by path, then field, then sub-entry. The target flags take no part, so attributes that
// differ only in them count as equal and keep their order.
bool AttributeBefore(const XAnimAttribute& a, const XAnimAttribute& b) {
  const int n = CompareBytes(a.path, b.path);
  if (n != 0) return n < 0;
  if (a.uFieldId != b.uFieldId) return a.uFieldId < b.uFieldId;
  return a.uSubEntry < b.uSubEntry;
}

// The stream keeps a 3-bit infinity kind sign-extended into 32 bits.
int32_t WideInfinity(uint32_t uKind) {
  // Kinds 0 to 3 stay as they are and 4 to 7 become -4 to -1. SetInfinity keeps only the low three
  // bits, so -4 is read back as 4.
  const int32_t i = static_cast<int32_t>(uKind & 7u);
  return i >= 4 ? i - 8 : i;
}

// Bubble sort of an index permutation, as the tool chain always sorted
// (stable, so equal items keep their order).
template <typename Before>
std::vector<uint32_t> SortedPermutation(uint32_t uCount, Before before) {
  // perm[i] is the old index of the item that belongs at new position i. For the keys b, a, a the
  // result is 1, 2, 0. The predicate must be a strict "before": one that is true for equal items
  // would swap them and lose the stability.
  std::vector<uint32_t> perm(uCount);
  std::iota(perm.begin(), perm.end(), 0u);
  // The test for zero keeps the unsigned uCount - 1 from wrapping on an empty list.
  for (uint32_t n = uCount > 0 ? uCount - 1 : 0; n >= 1; --n)
    for (uint32_t j = 0; j < n; ++j)
      if (before(perm[j + 1], perm[j])) std::swap(perm[j], perm[j + 1]);
  return perm;
}

// Reads a channel's four booleans and keys. Keys are read one at a time, so
// a count that the stream cannot back fails at its end instead of
// allocating for it. With pKeys null the keys are read and dropped.
HRESULT ReadKeys(IXObjectInputStream* pStream, uint32_t uCount, std::vector<XAnimKey>* pKeys) {
  for (uint32_t k = 0; k < uCount; ++k) {
    float f[6];
    if (FAILED(pStream->ReadFloat32s(f, 6, nullptr))) return E_FAIL;
    // The stream holds in-tangent, out-tangent, time, value, while XAnimKey starts with time and
    // value, hence the shuffled indices. SerialiseOut writes the same stream order.
    if (pKeys != nullptr) pKeys->push_back(XAnimKey{f[4], f[5], f[0], f[1], f[2], f[3]});
  }
  return S_OK;
}

// The stream order of the booleans is not the bit order of the flags: linear comes second but is
// bit 0x8, weighted comes last but is 0x2. The booleans 1, 1, 0, 1 therefore give 0x0B.
HRESULT ReadFlags(IXObjectInputStream* pStream, uint8_t* puFlags) {
  uint8_t b[4] = {};
  if (FAILED(pStream->ReadBools(b, 4, nullptr))) return E_FAIL;
  *puFlags = static_cast<uint8_t>((b[0] ? XAnimChannelRecord::kMustContribute : 0) |
                                  (b[1] ? XAnimChannelRecord::kIsLinear : 0) |
                                  (b[2] ? XAnimChannelRecord::kIsStatic : 0) |
                                  (b[3] ? XAnimChannelRecord::kIsWeighted : 0));
  return S_OK;
}

}  // namespace XAnimClipLibraryDetail

using namespace XAnimClipLibraryDetail;

XAnimClipInfo* XAnimClipLibrary::GetClipInfo(uint32_t nClip) {
  QEB_ASSERT(nClip < m_ClipInfoArray.size());
  // The pointer goes into a vector, so adding, sorting or clearing clips can leave it dangling.
  return nClip < m_ClipInfoArray.size() ? &m_ClipInfoArray[nClip] : nullptr;
}

// Must come before the first clip: channel lists that already exist are not resized, and AddClip
// sizes new ones from this count.
void XAnimClipLibrary::SetAttributeCount(uint32_t nCount) {
  QEB_ASSERT(m_LibInfo.m_nClipCount == 0);
  m_Attributes.resize(nCount);
  m_LibInfo.m_nAttributeCount = static_cast<uint16_t>(nCount);
}

void XAnimClipLibrary::SetClipCount(uint32_t nCount) {
  m_bStillKnown = false;
  m_LibInfo.m_nClipCount = static_cast<uint16_t>(nCount);
  // Clips gained by growing have a default info and an empty channel list, not the one channel per
  // attribute that AddClip gives.
  m_ClipInfoArray.resize(nCount);
  m_Channels.resize(nCount);
}

XAnimAttribute* XAnimClipLibrary::GetAttribute(uint32_t nIndex) {
  QEB_ASSERT(nIndex < m_LibInfo.m_nAttributeCount);
  return nIndex < m_Attributes.size() ? &m_Attributes[nIndex] : nullptr;
}

void XAnimClipLibrary::AddClipWithCount(const XAnimClipInfo& info, XAnimChannelArray** ppChannels,
                                        uint32_t nChannels) {
  QEB_ASSERT(m_LibInfo.m_nAttributeCount != 0);
  m_bStillKnown = false;
  m_ClipInfoArray.push_back(info);
  // The new channels are default ones: flagged as contributing, but without keys, so Optimise
  // drops those the caller leaves unfilled.
  m_Channels.emplace_back(nChannels);
  ++m_LibInfo.m_nClipCount;
  // Valid only until the clip list next changes, since a further clip may move the whole vector.
  if (ppChannels != nullptr) *ppChannels = &m_Channels.back();
}

void XAnimClipLibrary::AddClip(const XAnimClipInfo& info, XAnimChannelArray** ppChannels) {
  AddClipWithCount(info, ppChannels, m_LibInfo.m_nAttributeCount);
}

void XAnimClipLibrary::SortAttributes() {
  // The reordering below needs one channel per attribute in every clip.
  if (m_bCulled) return;
  const uint32_t uCount = static_cast<uint32_t>(m_Attributes.size());
  // The predicate reads m_Attributes, so the table may be replaced only once the permutation is
  // complete.
  const std::vector<uint32_t> perm = SortedPermutation(
      uCount, [this](uint32_t a, uint32_t b) { return AttributeBefore(m_Attributes[a], m_Attributes[b]); });
  std::vector<XAnimAttribute> sorted;
  sorted.reserve(uCount);
  for (uint32_t i : perm) sorted.push_back(m_Attributes[i]);
  m_Attributes.swap(sorted);
  // Each clip's channels follow the same permutation, because in this form a channel belongs to
  // the attribute at its own position. uAttribute is not touched here; Optimise fills it in
  // afterwards.
  for (XAnimChannelArray& channels : m_Channels) {
    if (channels.size() != uCount) continue;  // not the non-culled shape: leave it be
    XAnimChannelArray reordered;
    reordered.reserve(uCount);
    for (uint32_t i : perm) reordered.push_back(std::move(channels[i]));
    channels.swap(reordered);
  }
}

void XAnimClipLibrary::SortClips() {
  // The stillness flags are indexed by clip, so a new clip order makes them stale.
  m_bStillKnown = false;
  const uint32_t uCount = static_cast<uint32_t>(m_ClipInfoArray.size());
  const std::vector<uint32_t> perm = SortedPermutation(uCount, [this](uint32_t a, uint32_t b) {
    return CompareBytes(m_ClipInfoArray[a].name, m_ClipInfoArray[b].name) < 0;
  });
  std::vector<XAnimClipInfo> infos;
  std::vector<XAnimChannelArray> channels;
  infos.reserve(uCount);
  channels.reserve(uCount);
  // Infos and channels go through one permutation, which keeps each clip with its own curves.
  // Moving the channels is sound because each old index occurs once.
  for (uint32_t i : perm) {
    infos.push_back(m_ClipInfoArray[i]);
    channels.push_back(std::move(m_Channels[i]));
  }
  m_ClipInfoArray.swap(infos);
  m_Channels.swap(channels);
}

void XAnimClipLibrary::Optimise() { Optimise(true); }

void XAnimClipLibrary::OptimiseKeepingClipOrder() { Optimise(false); }

// The order of steps matters: sorting needs the channels still matched to attributes by position,
// and numbering must follow the sort so that uAttribute refers to the final table.
void XAnimClipLibrary::Optimise(bool bSortClips) {
  m_bStillKnown = false;
  SortAttributes();
  if (bSortClips) SortClips();
  // Looking at the neighbour alone is enough once sorted, as equal paths then stand together.
  for (size_t i = 1; i < m_Attributes.size(); ++i)
    if (m_Attributes[i].path == m_Attributes[i - 1].path) m_Attributes[i].path = m_Attributes[i - 1].path;
  // In a culled library a channel's position no longer tells its attribute, so numbering a second
  // time would overwrite the right indices.
  if (m_bCulled) return;
  for (XAnimChannelArray& channels : m_Channels) {
    XAnimChannelArray kept;
    uint16_t p = 0;
    for (XAnimChannelRecord& channel : channels) {
      // Numbered before the test, so dropped channels use up an index too: if the middle one of
      // three has no keys, the kept ones carry 0 and 2.
      channel.uAttribute = p++;
      if ((channel.uFlags & XAnimChannelRecord::kMustContribute) != 0 && !channel.keys.empty())
        kept.push_back(std::move(channel));
    }
    channels.swap(kept);
  }
  m_bCulled = true;
}

// The order and width of the writes must mirror ReadAttributes and ReadCulledBody exactly, as the
// stream is read back by position. The first failing write ends the save with its own error code,
// after earlier parts have already gone out.
HRESULT XAnimClipLibrary::SerialiseOut(IXObjectOutputStream* pStream) {
  // clang-format off
  QEB_ASSERT(m_bCulled && "Support for saving 'non-culled' animation libraries has been removed - make sure you call Optimise before saving");
  // clang-format on
  if (!m_bCulled) return E_NOTIMPL;
  // The tag and the name form one string: a library named "walk" is saved as "XCULLEDwalk".
  XString tagged(kCulledTag);
  tagged += m_LibInfo.name;
  HRESULT hr = pStream->WriteString(tagged, nullptr, false);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = pStream->WriteUint32(static_cast<uint32_t>(m_Attributes.size()), nullptr, false))) return hr;
  for (const XAnimAttribute& a : m_Attributes) {
    if (FAILED(hr = pStream->WriteUint8(a.uFieldId, nullptr, false))) return hr;
    if (FAILED(hr = pStream->WriteUint16(a.uTargetFlags, nullptr, false))) return hr;
    if (FAILED(hr = pStream->WriteUint8(a.uSubEntry, nullptr, false))) return hr;
    if (FAILED(hr = pStream->WriteString(a.path, nullptr, false))) return hr;
  }
  if (FAILED(hr = pStream->WriteUint32(static_cast<uint32_t>(m_ClipInfoArray.size()), nullptr, false))) return hr;
  for (size_t c = 0; c < m_ClipInfoArray.size(); ++c) {
    if (FAILED(hr = pStream->WriteFloat32(m_ClipInfoArray[c].fLength, nullptr, false))) return hr;
    if (FAILED(hr = pStream->WriteString(m_ClipInfoArray[c].name, nullptr, false))) return hr;
    const XAnimChannelArray& channels = m_Channels[c];
    if (FAILED(hr = pStream->WriteUint32(static_cast<uint32_t>(channels.size()), nullptr, false))) return hr;
    for (const XAnimChannelRecord& ch : channels) {
      const uint8_t b[4] = {static_cast<uint8_t>((ch.uFlags & XAnimChannelRecord::kMustContribute) != 0),
                            static_cast<uint8_t>((ch.uFlags & XAnimChannelRecord::kIsLinear) != 0),
                            static_cast<uint8_t>((ch.uFlags & XAnimChannelRecord::kIsStatic) != 0),
                            static_cast<uint8_t>((ch.uFlags & XAnimChannelRecord::kIsWeighted) != 0)};
      if (FAILED(hr = pStream->WriteBools(b, 4, nullptr))) return hr;
      if (FAILED(hr = pStream->WriteUint16(ch.uAttribute, nullptr, false))) return hr;
      // Post-infinity goes before pre-infinity, and the reader expects it so.
      if (FAILED(hr = pStream->WriteInt32(WideInfinity(ch.PostInfinity()), nullptr, false))) return hr;
      if (FAILED(hr = pStream->WriteInt32(WideInfinity(ch.PreInfinity()), nullptr, false))) return hr;
      if (FAILED(hr = pStream->WriteUint32(static_cast<uint32_t>(ch.keys.size()), nullptr, false))) return hr;
      for (const XAnimKey& k : ch.keys) {
        const float f[6] = {k.fInTanX, k.fInTanY, k.fOutTanX, k.fOutTanY, k.fTime, k.fValue};
        if (FAILED(hr = pStream->WriteFloat32s(f, 6, nullptr))) return hr;
      }
    }
  }
  return S_OK;
}

// Leaves the name and m_bCulled alone. ReadCulledBody relies on this, as it clears again after
// SerialiseIn has set the name.
void XAnimClipLibrary::Clear() {
  m_bStillKnown = false;
  m_Attributes.clear();
  m_ClipInfoArray.clear();
  m_Channels.clear();
  m_LibInfo.m_nClipCount = 0;
  m_LibInfo.m_nAttributeCount = 0;
}

HRESULT XAnimClipLibrary::SerialiseIn(IXObjectInputStream* pStream) {
  Clear();
  // True for both layouts, since ReadLegacyBody drops the idle channels while it reads.
  m_bCulled = true;
  XString name;
  if (FAILED(pStream->ReadString(&name, nullptr))) return E_FAIL;
  HRESULT hr;
  // The length is tested first so that the comparison cannot run past a short name.
  if (name.GetLength() >= kCulledTagLength && std::memcmp(name.c_str(), kCulledTag, kCulledTagLength) == 0) {
    // For a string of 11 characters the name is the 4 that start at offset 7.
    m_LibInfo.name = XString(name.c_str(), kCulledTagLength, name.GetLength() - kCulledTagLength);
    hr = ReadCulledBody(pStream);
  } else {
    m_LibInfo.name = name;
    hr = ReadLegacyBody(pStream);
  }
  if (FAILED(hr)) Clear();
  // Known before any reader asks: a loaded library is read from any thread.
  NoteStillClips();
  return hr;
}

// A clip starts out still, and its first contributing channel that is not constant settles it as
// moving. A clip without contributing channels thus counts as still.
void XAnimClipLibrary::NoteStillClips() const {
  m_StillClips.assign(m_Channels.size(), uint8_t{1});
  for (size_t c = 0; c < m_Channels.size(); ++c)
    for (const XAnimChannelRecord& ch : m_Channels[c])
      if ((ch.uFlags & XAnimChannelRecord::kMustContribute) && !XAnimCurve::IsConstant(ch)) {
        m_StillClips[c] = 0;
        break;
      }
  m_bStillKnown = true;
}

bool XAnimClipLibrary::IsClipStill(uint32_t nClip) const {
  // Despite being const, the first question after a change writes the cached flags, so it must not
  // run at the same time as other readers. Later calls only read.
  if (!m_bStillKnown) NoteStillClips();
  return nClip < m_StillClips.size() && m_StillClips[nClip] != 0;
}

HRESULT XAnimClipLibrary::ReadAttributes(IXObjectInputStream* pStream) {
  uint32_t uCount = 0;
  // The limit is checked before the count is narrowed to 16 bits, where 65536 would turn into 0.
  if (FAILED(pStream->ReadUint32(&uCount, nullptr)) || uCount > kMaxCount) return E_FAIL;
  SetAttributeCount(uCount);
  for (XAnimAttribute& a : m_Attributes) {
    if (FAILED(pStream->ReadUint8(&a.uFieldId, nullptr)) || FAILED(pStream->ReadUint16(&a.uTargetFlags, nullptr)) ||
        FAILED(pStream->ReadUint8(&a.uSubEntry, nullptr)) || FAILED(pStream->ReadString(&a.path, nullptr)))
      return E_FAIL;
    // Sub-entries 0 to 31 pass.
    if (a.uSubEntry >= kMaxSubEntry) return E_FAIL;
  }
  return S_OK;
}

// Stands on its own for a caller that has already consumed the name string, hence its own Clear.
// On failure the clips read so far stay in place until SerialiseIn clears them.
HRESULT XAnimClipLibrary::ReadCulledBody(IXObjectInputStream* pStream) {
  Clear();
  if (FAILED(ReadAttributes(pStream))) return E_FAIL;
  uint32_t uClips = 0;
  if (FAILED(pStream->ReadUint32(&uClips, nullptr)) || uClips > kMaxCount) return E_FAIL;
  // Clips are appended as they are read, so a short stream allocates only
  // what it holds.
  for (uint32_t c = 0; c < uClips; ++c) {
    XAnimClipInfo info;
    uint32_t uChannels = 0;
    if (FAILED(pStream->ReadFloat32(&info.fLength, nullptr)) || FAILED(pStream->ReadString(&info.name, nullptr)) ||
        FAILED(pStream->ReadUint32(&uChannels, nullptr)) || uChannels > kMaxCount)
      return E_FAIL;
    m_ClipInfoArray.push_back(info);
    m_Channels.emplace_back();
    ++m_LibInfo.m_nClipCount;
    // The reference stays good through the inner loop, because m_Channels itself grows only once
    // per clip.
    XAnimChannelArray& channels = m_Channels.back();
    for (uint32_t n = 0; n < uChannels; ++n) {
      XAnimChannelRecord ch;
      int32_t iPost = 0;
      int32_t iPre = 0;
      uint32_t uKeys = 0;
      if (FAILED(ReadFlags(pStream, &ch.uFlags)) || FAILED(pStream->ReadUint16(&ch.uAttribute, nullptr)) ||
          FAILED(pStream->ReadInt32(&iPost, nullptr)) || FAILED(pStream->ReadInt32(&iPre, nullptr)) ||
          FAILED(pStream->ReadUint32(&uKeys, nullptr)))
        return E_FAIL;
      // Whoever looks up a channel's attribute can rely on this bound: with 3 attributes only 0 to
      // 2 are accepted.
      if (ch.uAttribute >= m_LibInfo.m_nAttributeCount) return E_FAIL;
      ch.SetInfinity(static_cast<uint32_t>(iPre), static_cast<uint32_t>(iPost));
      if (FAILED(ReadKeys(pStream, uKeys, &ch.keys))) return E_FAIL;
      channels.push_back(std::move(ch));
    }
  }
  return S_OK;
}

// This layout stores neither a channel count nor attribute indices: each clip has one channel for
// every attribute, in table order, so the loop position is the index.
HRESULT XAnimClipLibrary::ReadLegacyBody(IXObjectInputStream* pStream) {
  if (FAILED(ReadAttributes(pStream))) return E_FAIL;
  const uint32_t uAttributes = m_LibInfo.m_nAttributeCount;
  uint32_t uClips = 0;
  if (FAILED(pStream->ReadUint32(&uClips, nullptr)) || uClips > kMaxCount) return E_FAIL;
  for (uint32_t c = 0; c < uClips; ++c) {
    XAnimClipInfo info;
    if (FAILED(pStream->ReadFloat32(&info.fLength, nullptr)) || FAILED(pStream->ReadString(&info.name, nullptr)))
      return E_FAIL;
    XAnimChannelArray kept;
    for (uint32_t j = 0; j < uAttributes; ++j) {
      XAnimChannelRecord ch;
      uint32_t uPost = 0;
      uint32_t uPre = 0;
      uint32_t uKeys = 0;
      if (FAILED(ReadFlags(pStream, &ch.uFlags)) || FAILED(pStream->ReadUint32(&uPost, nullptr)) ||
          FAILED(pStream->ReadUint32(&uPre, nullptr)) || FAILED(pStream->ReadUint32(&uKeys, nullptr)))
        return E_FAIL;
      const bool bKeep = uKeys != 0 && (ch.uFlags & XAnimChannelRecord::kMustContribute) != 0;
      // Unwanted keys must still be consumed, or the next channel would be read from the middle of
      // them.
      if (FAILED(ReadKeys(pStream, uKeys, bKeep ? &ch.keys : nullptr))) return E_FAIL;
      if (!bKeep) continue;
      ch.uAttribute = static_cast<uint16_t>(j);
      ch.SetInfinity(uPre, uPost);
      kept.push_back(std::move(ch));
    }
    // A clip with nothing kept is left out altogether, so later clips move up: if the second of
    // three is empty, the third gets index 1. It also means AddClipWithCount is reached only when
    // there is at least one attribute, as it asserts.
    if (kept.empty()) continue;
    XAnimChannelArray* pChannels = nullptr;
    // Asks for no channels because the kept list is swapped in whole.
    AddClipWithCount(info, &pChannels, 0);
    pChannels->swap(kept);
  }
  return S_OK;
}
