// The binary form of the MatchSpec: header, fields in record
// order, mark trailer.
//
// A stream read from a peer or a file is untrusted. Deserialise reads it
// whole into a staging copy of the record and of the marks, validates it,
// and only then applies it; a stream that fails anywhere leaves the current
// match set-up, its marks and its state as they were.
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "game/matchspec/AddrMap.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/matchspec/MatchSpecWalkers.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/stream/StreamWriter.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebDefs.h"
#include "qeb/xbase/XString.h"

namespace {

// A string's length word n counts the terminating zero; the reader takes at
// most 1,023 bytes.
constexpr uint32_t kMaxStringBytes = 1023;
// One byte of the limit is kept for the terminating zero, so 1,022 bytes of text give the largest
// length word, 1,023.
constexpr uint32_t kMaxStringChars = kMaxStringBytes - 1;

// --- writing ---

struct BinaryWriter {
  StreamWriter& w;
  // The first failure sticks: Scalar and Bytes do nothing once this holds a failure code, so a
  // walk can run to its end and the caller checks the result once.
  HRESULT hr = S_OK;

  void Scalar(const void* p, uint32_t uSize) {
    if (SUCCEEDED(hr)) hr = w.WriteScalar(p, uSize);
  }
  void Bytes(const void* p, uint32_t uSize) {
    if (SUCCEEDED(hr) && uSize > 0) hr = w.WriteBytes(p, uSize);
  }

  void Put(const bool& v) {
    const uint8_t b = v ? 1 : 0;
    Scalar(&b, 1);
  }
  void Put(const uint8_t& v) { Scalar(&v, 1); }
  void Put(const int32_t& v) { Scalar(&v, 4); }
  void Put(const uint32_t& v) { Scalar(&v, 4); }
  void Put(const float& v) { Scalar(&v, 4); }
  template <class E>
  std::enable_if_t<std::is_enum_v<E>> Put(const E& v) {
    const uint32_t u = static_cast<uint32_t>(v);
    Scalar(&u, 4);
  }
  void Put(const XString& s) {
    // Longer strings are cut (at a character boundary) so that the reader,
    // which refuses more than 1,023 bytes, always accepts what we write.
    uint32_t uLength = s.GetLength();
    if (uLength > kMaxStringChars) {
      uLength = kMaxStringChars;
      // p[uLength] is the first byte to be dropped. While it is a UTF-8 continuation byte
      // (10xxxxxx) the cut lies inside a character and moves back: with a three-byte character at
      // 1,021 to 1,023, p[1022] is a continuation byte, so uLength becomes 1,021 and the whole
      // character goes.
      const char* p = s.c_str();
      while (uLength > 0 && (static_cast<uint8_t>(p[uLength]) & 0xC0) == 0x80) --uLength;
    }
    const uint32_t n = uLength + 1;
    Scalar(&n, 4);
    Bytes(s.c_str(), uLength);
    const char zero = 0;
    Bytes(&zero, 1);
  }
  void Put(const GUID& g) {
    Scalar(&g.Data1, 4);
    Scalar(&g.Data2, 2);
    Scalar(&g.Data3, 2);
    Bytes(g.Data4, 8);
  }
  void Put(const XVector2f& v) {
    Scalar(&v.x, 4);
    Scalar(&v.y, 4);
  }
  void Put(const XColor4ub& c) {
    Scalar(&c.r, 1);
    Scalar(&c.g, 1);
    Scalar(&c.b, 1);
    Scalar(&c.a, 1);
  }

  template <class T>
  void Leaf(const MsFieldInfo&, T& v) {
    Put(v);
  }
  // A structure adds nothing to the stream: its fields follow one another in walk order, so a
  // change of that order changes the format.
  template <class S, class F>
  void Struct(const MsFieldInfo&, S& s, F inner) {
    inner(*this, s);
  }
  template <class E, uint32_t N, class F>
  void Array(const MsFieldInfo&, const MsFieldInfo&, MsArray<E, N>& a, F element) {
    const uint32_t uCount = a.Count <= N ? a.Count : N;
    const uint32_t uCapacity = N;
    Put(uCount);
    Put(uCapacity);
    // Only the counted elements are sent. With 3 of 8 in use the stream holds 3, 8 and three
    // elements; the reader deals with the other five without reading.
    for (uint32_t i = 0; i < uCount && SUCCEEDED(hr); ++i) element(*this, a.Elements[i]);
  }
  template <class T>
  void ElementLeaf(const MsFieldInfo&, T& v) {
    Put(v);
  }
  void Zoom(const MsFieldInfo&, XString&, const MsFieldInfo&, eCameraZoomType& v) { Put(v); }
};

// --- reading ---

// Clears the presence bit (0x20) of every leaf of an element, in the
// staging marks.
struct StagedMarkWalker {
  std::vector<uint8_t>& marks;
  uintptr_t uStagedBase;
  uintptr_t uLiveBase;

  // The mark map is keyed by addresses in the live record. A field at offset 0x40 of the staging
  // copy is looked up at offset 0x40 of the live one, and the index found there is also its place
  // in the copied marks.
  void Clear(const void* p) {
    const uintptr_t uLive = uLiveBase + (reinterpret_cast<uintptr_t>(p) - uStagedBase);
    const uint32_t i = MatchSpecDebug::GetMarkMap().IndexOf(reinterpret_cast<const void*>(uLive));
    if (i != AddrMap::kNoIndex) marks[i] = static_cast<uint8_t>(marks[i] & ~MatchSpecDebug::kMark_Present);
  }
  template <class T>
  void Leaf(const MsFieldInfo&, T& v) {
    Clear(&v);
  }
  template <class S, class F>
  void Struct(const MsFieldInfo&, S& s, F inner) {
    inner(*this, s);
  }
  template <class E, uint32_t N, class F>
  void Array(const MsFieldInfo&, const MsFieldInfo&, MsArray<E, N>& a, F element) {
    Clear(&a.Count);
    for (uint32_t i = 0; i < N; ++i) element(*this, a.Elements[i]);
  }
  template <class T>
  void ElementLeaf(const MsFieldInfo&, T& v) {
    Clear(&v);
  }
  void Zoom(const MsFieldInfo&, XString& s, const MsFieldInfo&, eCameraZoomType& v) {
    Clear(&s);
    Clear(&v);
  }
};

// Reads fields into the staging record and keeps the copied marks in step with what the stream
// lacks. A field whose gate is above uVersion is not read: it keeps its staged value and its mark
// becomes absent.
struct BinaryReader {
  StreamReader& r;
  Match& staged;
  std::vector<uint8_t>& marks;
  uintptr_t uStagedBase;
  uintptr_t uLiveBase;
  uint32_t uVersion;
  uint8_t uStreamChunkBits;
  uint32_t uIncrement;
  HRESULT hr = S_OK;
  // These two must add up with the trailer's byte count to the number of marks, which ReadTrailer
  // checks.
  uint32_t uAbsent = 0;
  uint32_t uObsolete = 0;
  bool bTail = false;  // walking elements beyond Count: absent treatment only

  uint32_t IndexOf(const void* p) const {
    const uintptr_t uLive = uLiveBase + (reinterpret_cast<uintptr_t>(p) - uStagedBase);
    return MatchSpecDebug::GetMarkMap().IndexOf(reinterpret_cast<const void*>(uLive));
  }
  // Replaces the whole mark, so set and present bits are dropped and the chunk bits become those
  // of the stream's chunk.
  void MarkWith(const void* p, uint8_t uBits) {
    const uint32_t i = IndexOf(p);
    if (i != AddrMap::kNoIndex) marks[i] = static_cast<uint8_t>(uBits | uStreamChunkBits);
  }
  void MarkAbsent(const void* p) {
    MarkWith(p, MatchSpecDebug::kMark_Absent);
    uAbsent += uIncrement;
  }

  void Scalar(void* p, uint32_t uSize) {
    if (SUCCEEDED(hr)) hr = r.ReadScalar(p, uSize);
  }
  void Bytes(void* p, uint32_t uSize) {
    if (SUCCEEDED(hr) && uSize > 0) hr = r.ReadBytes(p, uSize);
  }

  void Get(bool& v) {
    uint8_t b = 0;
    Scalar(&b, 1);
    if (FAILED(hr)) return;
    if (b > 1) {
      hr = E_FAIL;  // a truth value is 0 or 1
      return;
    }
    v = b != 0;
  }
  void Get(uint8_t& v) { Scalar(&v, 1); }
  void Get(int32_t& v) { Scalar(&v, 4); }
  void Get(uint32_t& v) { Scalar(&v, 4); }
  void Get(float& v) { Scalar(&v, 4); }
  template <class E>
  std::enable_if_t<std::is_enum_v<E>> Get(E& v) {
    // Any 32-bit value is accepted here; ValidateStaged checks the vehicle ids once the walk is
    // done.
    uint32_t u = 0;
    Scalar(&u, 4);
    if (SUCCEEDED(hr)) v = static_cast<E>(u);
  }
  void Get(XString& s) {
    uint32_t n = 0;
    Scalar(&n, 4);
    if (FAILED(hr)) return;
    if (n == 0 || n > kMaxStringBytes) {
      hr = E_FAIL;
      return;
    }
    char buffer[kMaxStringBytes + 1];
    Bytes(buffer, n);
    if (FAILED(hr)) return;
    const void* pZero = std::memchr(buffer, 0, n);
    if (!pZero) {
      hr = E_FAIL;  // no terminating zero among the n bytes
      return;
    }
    // The text ends at the first zero, not at n: the five bytes a, b, 0, c, 0 give "ab".
    s = XString(buffer, static_cast<uint32_t>(static_cast<const char*>(pZero) - buffer));
  }
  void Get(GUID& g) {
    Scalar(&g.Data1, 4);
    Scalar(&g.Data2, 2);
    Scalar(&g.Data3, 2);
    Bytes(g.Data4, 8);
  }
  void Get(XVector2f& v) {
    Scalar(&v.x, 4);
    Scalar(&v.y, 4);
  }
  void Get(XColor4ub& c) {
    Scalar(&c.r, 1);
    Scalar(&c.g, 1);
    Scalar(&c.b, 1);
    Scalar(&c.a, 1);
  }

  template <class T>
  void Leaf(const MsFieldInfo& f, T& v) {
    if (FAILED(hr)) return;
    // Beyond the count the stream holds no bytes for the element, so nothing may be read here;
    // only the gate decides whether the mark becomes absent.
    if (bTail) {
      if (f.uGate > uVersion) MarkAbsent(&v);
      return;
    }
    if (uVersion < f.uGate) {
      MarkAbsent(&v);
      return;
    }
    Get(v);
  }
  template <class S, class F>
  void Struct(const MsFieldInfo&, S& s, F inner) {
    inner(*this, s);
  }
  template <class E, uint32_t N, class F>
  void Array(const MsFieldInfo& f, const MsFieldInfo&, MsArray<E, N>& a, F element) {
    if (FAILED(hr)) return;
    if (bTail) {
      // Beyond the count of the enclosing list: every field gated above the
      // version is absent, nested lists included, except an alliance's
      // team list (only the alliance's label is counted there).
      if constexpr (!std::is_same_v<E, uint32_t>) {
        if (f.uGate > uVersion) MarkAbsent(&a.Count);
        for (uint32_t i = 0; i < N; ++i) element(*this, a.Elements[i]);
      }
      return;
    }
    uint32_t uCount = 0;
    if (uVersion < f.uGate) {
      // A stream older than this list empties the staged one. uCount stays 0, so the loops below
      // read nothing and give all N elements the tail treatment.
      a.Count = 0;
      MarkAbsent(&a.Count);
    } else {
      Get(uCount);
      // From version 112 on the capacity follows the count. It is read to move past it and is not
      // compared with N.
      if (uVersion > 111) {
        uint32_t uCapacity = 0;
        Get(uCapacity);
      }
      if (FAILED(hr)) return;
      if (uCount > N) {
        hr = E_FAIL;  // a count above the capacity
        return;
      }
      a.Count = uCount;
    }
    // Marks carried over from the live record may say present for elements this stream does not
    // fill, so the bit is cleared throughout before an element is read.
    StagedMarkWalker clear{marks, uStagedBase, uLiveBase};
    for (uint32_t i = 0; i < N; ++i) element(clear, a.Elements[i]);
    for (uint32_t i = 0; i < uCount && SUCCEEDED(hr); ++i) element(*this, a.Elements[i]);
    bTail = true;
    for (uint32_t i = uCount; i < N && SUCCEEDED(hr); ++i) element(*this, a.Elements[i]);
    // Plain false is enough: a list met while bTail is set returns above, so this point is only
    // reached from a walk that had it false.
    bTail = false;
  }
  template <class T>
  void ElementLeaf(const MsFieldInfo& f, T& v) {
    Leaf(f, v);
  }
  void Zoom(const MsFieldInfo&, XString& slot, const MsFieldInfo&, eCameraZoomType& v) {
    if (FAILED(hr)) return;
    // Up to version 101 the stream holds a string, which goes to the slot and leaves the
    // enumeration at its staged value; later streams hold the enumeration. The slot is marked
    // obsolete in both cases, so it takes no byte in the trailer.
    if (uVersion > 101)
      Get(v);
    else
      Get(slot);
    MarkWith(&slot, MatchSpecDebug::kMark_Obsolete);
    uObsolete += uIncrement;
  }
};

// The staged record's indices and enumerations that other code uses to
// index lists or tables.
bool ValidateStaged(const Match& m) {
  for (uint32_t i = 0; i < m.Vehicles.Count; ++i)
    if (static_cast<uint32_t>(m.Vehicles.Elements[i].VehicleID) > static_cast<uint32_t>(kVehicle_BrumballCar)) return false;
  for (uint32_t a = 0; a < m.Alliances.Count; ++a) {
    const MatchAlliance& al = m.Alliances.Elements[a];
    for (uint32_t i = 0; i < al.Teams.Count; ++i)
      if (al.Teams.Elements[i] >= kMaxTeams) return false;
  }
  for (uint32_t i = 0; i < m.Crates.Count; ++i) {
    // -1 is accepted along with 0 to kMaxAlliances - 1. The cast keeps the comparison signed, as
    // -1 would otherwise turn into the largest unsigned value.
    const int32_t nAlliance = m.Crates.Elements[i].Alliance;
    if (nAlliance < -1 || nAlliance >= static_cast<int32_t>(kMaxAlliances)) return false;
  }
  for (uint32_t i = 0; i < m.SentryGuns.Count; ++i) {
    const int32_t nTeam = m.SentryGuns.Elements[i].OwningTeam;
    if (nTeam < -1 || nTeam >= static_cast<int32_t>(kMaxTeams)) return false;
  }
  return true;
}

}  // namespace

HRESULT MatchSpec::Serialise(StreamWriter& writer) {
  MatchSpecDebug::BeginTrailer();
  BinaryWriter w{writer};
  // Adding 3 tells the reader that a version number follows: chunk 2 is written as 5, while a word
  // of 2 means chunk 2 in a stream with no version.
  const uint32_t uChunkWord = MatchSpecDebug::GetStreamChunk() + 3;
  const uint32_t uState = GetState();
  w.Put(uChunkWord);
  w.Put(uState);
  SetCurrentVersion(kMatchSpecCurrentVersion);
  const uint32_t uVersion = kMatchSpecCurrentVersion;
  w.Put(uVersion);
  MatchSpecWalk::WalkMatch(w, g_Ms.m_Match);
  // Called before the result is checked so that the nesting count stays balanced on failure.
  const bool bOutermost = MatchSpecDebug::EndTrailer();
  if (FAILED(w.hr)) return w.hr;
  if (bOutermost) return MatchSpecDebug::WriteTrailer(writer);
  return S_OK;
}

HRESULT MatchSpec::Deserialise(StreamReader& reader) {
  MatchSpecDebug::BeginTrailer();
  AddrMap& map = MatchSpecDebug::GetMarkMap();

  // Header.
  HRESULT hr = S_OK;
  uint32_t uChunkWord = 0;
  uint32_t uState = 0;
  uint32_t uVersion = 100;
  uint32_t uStreamChunk = 0;
  hr = reader.ReadScalar(&uChunkWord, 4);
  if (SUCCEEDED(hr)) hr = reader.ReadScalar(&uState, 4);
  if (SUCCEEDED(hr)) {
    if (uChunkWord >= 3) {
      uStreamChunk = uChunkWord - 3;
      hr = reader.ReadScalar(&uVersion, 4);
    } else {
      uStreamChunk = uChunkWord;
    }
  }
  // A bad state, chunk or version is refused before anything is staged. The range of the chunk
  // matches the six entries of ChunkBits.
  if (SUCCEEDED(hr) && (uState > kState_Final_Sync || uStreamChunk > 5 || uVersion < 100 || uVersion > kMatchSpecCurrentVersion)) hr = E_FAIL;
  if (FAILED(hr)) {
    MatchSpecDebug::EndTrailer();
    return hr;
  }

  // Fields, into a staging copy of the record and of the marks.
  auto pStaged = std::make_unique<Match>(g_Ms.m_Match);
  // The indices of this copy are those of the map, so no address may be registered or removed
  // until SetMarks puts it back.
  std::vector<uint8_t> marks = map.GetMarks();
  // Absent bits describe an earlier read; this read sets its own.
  for (uint8_t& uMark : marks) uMark = static_cast<uint8_t>(uMark & ~MatchSpecDebug::kMark_Absent);
  BinaryReader rd{reader,
                  *pStaged,
                  marks,
                  reinterpret_cast<uintptr_t>(pStaged.get()),
                  reinterpret_cast<uintptr_t>(&g_Ms.m_Match),
                  uVersion,
                  MatchSpecDebug::ChunkBits(uStreamChunk),
                  MatchSpecWalkers::GetCountIncrement()};
  MatchSpecWalk::WalkMatch(rd, *pStaged);
  const bool bOutermost = MatchSpecDebug::EndTrailer();
  if (FAILED(rd.hr)) return rd.hr;
  if (!ValidateStaged(*pStaged)) return E_FAIL;

  // Trailer.
  bool bHadTrailer = false;
  if (bOutermost) {
    hr = MatchSpecDebug::ReadTrailer(reader, marks, rd.uObsolete, rd.uAbsent, uVersion, &bHadTrailer);
    if (FAILED(hr)) return hr;
  }

  // Everything was read and checked: apply it.
  g_Ms.m_Match = *pStaged;
  // The record was assigned in place, so the addresses in the map are still right and only the
  // marks change.
  map.SetMarks(marks);
  if (bHadTrailer) MatchSpecDebug::SetEnabled(true);
  MatchSpecDebug::SetStreamChunk(uStreamChunk);
  MatchSpecWalkers::SetState(uState);
  MatchSpecWalkers::SetCounters(rd.uAbsent, rd.uObsolete);
  SetCurrentVersion(uVersion);
  // Runs last, when record, marks, counters and version all hold the values of this stream.
  MatchSpecWalkers::RunLayoutUpgrade();
  return S_OK;
}

// Writes the set-up twice, first to a .lef and then to a .bef file. If the second fails, the first
// is left on disk.
HRESULT MatchSpec::SaveBinary(const char* pszFileName) {
  XString name;
  name.Format("%s.lef", pszFileName);
  StreamWriter little;
  HRESULT hr = little.Open(name.c_str(), false);
  if (FAILED(hr)) return hr;
  hr = Serialise(little);
  little.Detach();
  if (FAILED(hr)) return hr;
  name.Format("%s.bef", pszFileName);
  StreamWriter big;
  hr = big.Open(name.c_str(), true);
  if (FAILED(hr)) return hr;
  hr = Serialise(big);
  big.Detach();
  return hr;
}

HRESULT MatchSpec::LoadBinary(const char* pszFileName) {
  XString name;
  name.Format("%s.lef", pszFileName);
  StreamReader reader;
  HRESULT hr = reader.Open(name.c_str());
  if (FAILED(hr)) return hr;
  hr = Deserialise(reader);
  reader.Detach();
  return hr;
}
