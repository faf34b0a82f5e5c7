#include "game/tasktree/TickSums.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <ctime>
#include <new>
#include <vector>

#include "game/tasktree/TaskMan.h"
#include "game/tasktree/TaskObject.h"
#include "qeb/xbase/QebUncheckedReads.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

uint32_t FnvWord(uint32_t uHash, uint32_t uWord) {
  for (uint32_t i = 0; i < 4; ++i) uHash = (uHash ^ ((uWord >> (8 * i)) & 0xFF)) * 16777619u;
  return uHash;
}

constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr uint64_t kPrime3 = 0x165667B19E3779F9ull;

QEB_UNCHECKED constexpr uint64_t RotateLeft(uint64_t u, int iBits) {
  return (u << iBits) | (u >> (64 - iBits));
}

// The little-endian word at p, read as one load: a tick hashes the whole
// logical state, and eight checked byte reads per word were most of that
// time in the sanitised build. The value is sys::LoadLE64's on every host.
QEB_UNCHECKED inline uint64_t LoadWord(const uint8_t* p) {
  uint64_t u;
  std::memcpy(&u, p, sizeof u);
  if constexpr (std::endian::native == std::endian::big) u = __builtin_bswap64(u);
  return u;
}

// The word at p of a part stripe with uLeft bytes from p on, the bytes past
// the end read as zeros. (Put together in a register: a copy to a padded
// buffer read back by words stalled the loads, most of a small object's
// time.)
QEB_UNCHECKED inline uint64_t TailWord(const uint8_t* p, uint32_t uLeft) {
  if (uLeft >= 8) return LoadWord(p);
  uint64_t u = 0;
  for (uint32_t k = 0; k < uLeft; ++k) u |= static_cast<uint64_t>(p[k]) << (8 * k);
  return u;
}

QEB_UNCHECKED uint64_t Avalanche(uint64_t u) {
  u ^= u >> 33;
  u *= kPrime2;
  u ^= u >> 29;
  u *= kPrime3;
  u ^= u >> 32;
  return u;
}

// Eight 64-bit lanes over 64-byte stripes, lane i reading word i of every
// stripe: the word is added, and so is the product of the two halves of the
// word mixed with the lane's key, a key that steps on with every stripe (so
// that the same words in other stripes count otherwise). The lanes depend on
// nothing but their own words: vector units run all eight side by side (an
// AVX-512 register holds them, two AVX2 ones do), and every host gives the
// same value by the plain loop. A last part stripe is read padded with zeros,
// and the length is merged in.
constexpr uint64_t kLaneStarts[8] = {0x9E3779B97F4A7C15ull, 0xBF58476D1CE4E5B9ull, 0x94D049BB133111EBull,
                                     0xD6E8FEB86659FD93ull, 0xA0761D6478BD642Full, 0xE7037ED1A0B428DBull,
                                     0x8EBC6AF09C88C6E3ull, 0x589965CC75374CC3ull};
constexpr uint64_t kLaneKeys[8] = {0x1D8E4E27C47D124Full, 0x2D358DCCAA6C78A5ull, 0x8BB84B93962EACC9ull,
                                   0x4B33A62ED433D4A3ull, 0x4D5A2DA51DE1AA47ull, 0xA0761D6478BD642Full,
                                   0xCC31C2E0A2A6E0D3ull, 0x6A09E667F3BCC909ull};
constexpr uint64_t kKeyStep = 0x9FB21C651E98DF25ull;
// The key each lane is mixed with before the merge: lane i's is key 7 - i.
constexpr uint64_t kMergeKeys[8] = {kLaneKeys[7], kLaneKeys[6], kLaneKeys[5], kLaneKeys[4],
                                    kLaneKeys[3], kLaneKeys[2], kLaneKeys[1], kLaneKeys[0]};

QEB_UNCHECKED inline uint64_t LaneStep(uint64_t uLane, uint64_t uWord, uint64_t uKey) {
  const uint64_t x = uWord ^ uKey;
  return uLane + uWord + (x & 0xFFFFFFFFull) * (x >> 32);
}

// The lanes after a last part stripe (uLeft bytes, 0 < uLeft < 64) at
// stripe place uStripe, read as a whole stripe padded with zeros.
QEB_UNCHECKED inline void LastStripe(uint64_t (&lanes)[8], const uint8_t* p, uint32_t uLeft,
                                     uint64_t uStripe) {
  for (uint32_t i = 0; i < 8; ++i) {
    const uint64_t uWord = 8 * i < uLeft ? TailWord(p + 8 * i, uLeft - 8 * i) : 0;
    lanes[i] = LaneStep(lanes[i], uWord, kLaneKeys[i] + uStripe * kKeyStep);
  }
}

// The lanes merged in pairs (the halves of each pair's product folded) with
// the length.
QEB_UNCHECKED inline uint64_t MergeLanes(const uint64_t (&lanes)[8], uint32_t uSize) {
  uint64_t u = static_cast<uint64_t>(uSize) * kPrime1;
  for (uint32_t i = 0; i < 8; i += 2) {
    const unsigned __int128 product =
        static_cast<unsigned __int128>(lanes[i] ^ kMergeKeys[i]) * (lanes[i + 1] ^ kMergeKeys[i + 1]);
    u += static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
  }
  return Avalanche(u);
}

// The kernels: the lanes (from pIn to pOut, which may be the same) after
// uStripes whole stripes at p, the first at stripe place uFirst, then
// (0 <= uLeft < 64) a last part stripe of uLeft bytes padded with zeros.
// The one-shot hash is one call from the lane starts; a stream calls them
// piece by piece.
QEB_UNCHECKED void LanesPlain(const uint64_t* pIn, uint64_t* pOut, const uint8_t* p, uint32_t uStripes,
                              uint32_t uLeft, uint64_t uFirst) {
  uint64_t lanes[8];
  for (uint32_t i = 0; i < 8; ++i) lanes[i] = pIn[i];
  for (uint32_t j = 0; j < uStripes; ++j)
    for (uint32_t i = 0; i < 8; ++i)
      lanes[i] = LaneStep(lanes[i], LoadWord(p + 64 * j + 8 * i), kLaneKeys[i] + (uFirst + j) * kKeyStep);
  if (uLeft != 0) LastStripe(lanes, p + 64 * uStripes, uLeft, uFirst + uStripes);
  for (uint32_t i = 0; i < 8; ++i) pOut[i] = lanes[i];
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] QEB_UNCHECKED void LanesAvx2(const uint64_t* pIn, uint64_t* pOut, const uint8_t* p,
                                                     uint32_t uStripes, uint32_t uLeft, uint64_t uFirst) {
  __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pIn));
  __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pIn + 4));
  const __m256i first = _mm256_set1_epi64x(static_cast<long long>(uFirst * kKeyStep));
  __m256i keyLo = _mm256_add_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(kLaneKeys)), first);
  __m256i keyHi =
      _mm256_add_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(kLaneKeys + 4)), first);
  const __m256i step = _mm256_set1_epi64x(static_cast<long long>(kKeyStep));
  for (uint32_t j = 0; j < uStripes; ++j) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 64 * j));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 64 * j + 32));
    const __m256i xa = _mm256_xor_si256(a, keyLo);
    const __m256i xb = _mm256_xor_si256(b, keyHi);
    lo = _mm256_add_epi64(lo, _mm256_add_epi64(a, _mm256_mul_epu32(xa, _mm256_srli_epi64(xa, 32))));
    hi = _mm256_add_epi64(hi, _mm256_add_epi64(b, _mm256_mul_epu32(xb, _mm256_srli_epi64(xb, 32))));
    keyLo = _mm256_add_epi64(keyLo, step);
    keyHi = _mm256_add_epi64(keyHi, step);
  }
  uint64_t lanes[8];
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), lo);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes + 4), hi);
  if (uLeft != 0) LastStripe(lanes, p + 64 * uStripes, uLeft, uFirst + uStripes);
  for (uint32_t i = 0; i < 8; ++i) pOut[i] = lanes[i];
}

// (GCC 12 takes the undefined lanes the intrinsics start from, whose every
// bit they then write, for uninitialised values.)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
[[gnu::target("avx512f,avx512bw")]] QEB_UNCHECKED inline __m512i Avx512Step(__m512i acc, __m512i a,
                                                                            __m512i key) {
  const __m512i x = _mm512_xor_si512(a, key);
  return _mm512_add_epi64(acc, _mm512_add_epi64(a, _mm512_mul_epu32(x, _mm512_srli_epi64(x, 32))));
}

// Two sums, of the even and of the odd stripes, added at the end (the lanes
// are sums: the same value), so that one stripe's adds need not wait for the
// other's; the last part stripe is one masked load, the bytes past the end
// zeros, with no branch on its length.
[[gnu::target("avx512f,avx512bw")]] QEB_UNCHECKED inline __m512i LanesAvx512Vector(
    const uint64_t* pIn, const uint8_t* p, uint32_t uStripes, uint32_t uLeft, uint64_t uFirst) {
  __m512i even = _mm512_loadu_si512(pIn);
  __m512i odd = _mm512_setzero_si512();
  const __m512i step = _mm512_set1_epi64(static_cast<long long>(kKeyStep));
  __m512i key = _mm512_add_epi64(_mm512_loadu_si512(kLaneKeys),
                                 _mm512_set1_epi64(static_cast<long long>(uFirst * kKeyStep)));
  const __m512i step2 = _mm512_add_epi64(step, step);
  __m512i keyOdd = _mm512_add_epi64(key, step);
  uint32_t j = 0;
  for (; j + 2 <= uStripes; j += 2) {
    even = Avx512Step(even, _mm512_loadu_si512(p + 64 * j), key);
    odd = Avx512Step(odd, _mm512_loadu_si512(p + 64 * j + 64), keyOdd);
    key = _mm512_add_epi64(key, step2);
    keyOdd = _mm512_add_epi64(keyOdd, step2);
  }
  if (j < uStripes) {
    even = Avx512Step(even, _mm512_loadu_si512(p + 64 * j), key);
    key = keyOdd;
    ++j;
  }
  if (uLeft != 0) odd = Avx512Step(odd, _mm512_maskz_loadu_epi8((1ull << uLeft) - 1, p + 64 * j), key);
  return _mm512_add_epi64(even, odd);
}

[[gnu::target("avx512f,avx512bw")]] QEB_UNCHECKED void LanesAvx512(const uint64_t* pIn, uint64_t* pOut,
                                                                   const uint8_t* p, uint32_t uStripes,
                                                                   uint32_t uLeft, uint64_t uFirst) {
  _mm512_storeu_si512(pOut, LanesAvx512Vector(pIn, p, uStripes, uLeft, uFirst));
}

// The halves of the product of a mixed pair of lanes folded (MergeLanes).
[[gnu::target("avx512f,avx512bw")]] QEB_UNCHECKED inline uint64_t FoldedPair(__m128i pair) {
  const unsigned __int128 product =
      static_cast<unsigned __int128>(static_cast<uint64_t>(_mm_cvtsi128_si64(pair))) *
      static_cast<uint64_t>(_mm_extract_epi64(pair, 1));
  return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}

// The lanes after the last stripes merged with the length (MergeLanes' value)
// in one call, the lanes taken from the register: stored for the merge and
// read back word by word, they waited for their store.
[[gnu::target("avx512f,avx512bw")]] QEB_UNCHECKED uint64_t FinalAvx512(const uint64_t* pIn, const uint8_t* p,
                                                                       uint32_t uStripes, uint32_t uLeft,
                                                                       uint64_t uFirst, uint32_t uSize) {
  const __m512i mixed =
      _mm512_xor_si512(LanesAvx512Vector(pIn, p, uStripes, uLeft, uFirst), _mm512_loadu_si512(kMergeKeys));
  const __m256i lo = _mm512_castsi512_si256(mixed);
  const __m256i hi = _mm512_extracti64x4_epi64(mixed, 1);
  return Avalanche(static_cast<uint64_t>(uSize) * kPrime1 + FoldedPair(_mm256_castsi256_si128(lo)) +
                   FoldedPair(_mm256_extracti128_si256(lo, 1)) + FoldedPair(_mm256_castsi256_si128(hi)) +
                   FoldedPair(_mm256_extracti128_si256(hi, 1)));
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

const bool g_bAvx2 = __builtin_cpu_supports("avx2");
const bool g_bAvx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
#endif

// A way the host lacks runs the plain loop.
TickSums::HashWay UsableWay(TickSums::HashWay eWay) {
#if defined(__x86_64__)
  if (eWay == TickSums::HashWay::kAvx512 && g_bAvx512) return eWay;
  if (eWay == TickSums::HashWay::kAvx2 && g_bAvx2) return eWay;
#endif
  return TickSums::HashWay::kPlain;
}

TickSums::HashWay WidestWay() {
#if defined(__x86_64__)
  if (g_bAvx512) return TickSums::HashWay::kAvx512;
  if (g_bAvx2) return TickSums::HashWay::kAvx2;
#endif
  return TickSums::HashWay::kPlain;
}

inline void Lanes(TickSums::HashWay eWay, const uint64_t* pIn, uint64_t* pOut, const uint8_t* p,
                  uint32_t uStripes, uint32_t uLeft, uint64_t uFirst) {
#if defined(__x86_64__)
  if (eWay == TickSums::HashWay::kAvx512) return LanesAvx512(pIn, pOut, p, uStripes, uLeft, uFirst);
  if (eWay == TickSums::HashWay::kAvx2) return LanesAvx2(pIn, pOut, p, uStripes, uLeft, uFirst);
#endif
  LanesPlain(pIn, pOut, p, uStripes, uLeft, uFirst);
}

// The hash of uSize bytes from the lanes pIn after their last uStripes
// whole stripes at p (the first at stripe place uFirst) and a last part
// stripe of uLeft bytes.
inline uint64_t FinalLanes(TickSums::HashWay eWay, const uint64_t* pIn, const uint8_t* p, uint32_t uStripes,
                           uint32_t uLeft, uint64_t uFirst, uint32_t uSize) {
#if defined(__x86_64__)
  if (eWay == TickSums::HashWay::kAvx512) return FinalAvx512(pIn, p, uStripes, uLeft, uFirst, uSize);
#endif
  uint64_t lanes[8];
  Lanes(eWay, pIn, lanes, p, uStripes, uLeft, uFirst);
  return MergeLanes(lanes, uSize);
}

// One bit for each of the 64 marks of a block (each 0 or 1) at p, mark k
// at bit k.
QEB_UNCHECKED inline uint64_t MarkBitsPlain(const uint8_t* p) {
  uint64_t auWords[8];
  std::memcpy(auWords, p, sizeof auWords);
  uint64_t uAny = 0;
  for (uint64_t uWord : auWords) uAny |= uWord;
  if (uAny == 0) return 0;
  uint64_t uBits = 0;
  // The product gathers a word's eight marks in its top byte.
  for (uint32_t k = 0; k < 8; ++k) uBits |= ((auWords[k] * 0x0102040810204080ull) >> 56) << (8 * k);
  return uBits;
}

#if defined(__x86_64__)
[[gnu::target("avx512f,avx512bw")]] QEB_UNCHECKED inline uint64_t MarkBitsAvx512(const uint8_t* p) {
  const __m512i marks = _mm512_loadu_si512(p);
  return _mm512_test_epi8_mask(marks, marks);
}
#endif

// The bits of uBlocks whole blocks of marks from p, a word a block, in one
// call a tick (a call a block cost more than its test).
void MarkWordsPlain(const uint8_t* p, size_t uBlocks, uint64_t* pOut) {
  for (size_t b = 0; b < uBlocks; ++b) pOut[b] = MarkBitsPlain(p + 64 * b);
}

#if defined(__x86_64__)
[[gnu::target("avx512f,avx512bw")]] void MarkWordsAvx512(const uint8_t* p, size_t uBlocks, uint64_t* pOut) {
  for (size_t b = 0; b < uBlocks; ++b) pOut[b] = MarkBitsAvx512(p + 64 * b);
}
#endif

void MarkWords(const uint8_t* p, size_t uBlocks, uint64_t* pOut) {
#if defined(__x86_64__)
  if (g_bAvx512) return MarkWordsAvx512(p, uBlocks, pOut);
#endif
  MarkWordsPlain(p, uBlocks, pOut);
}

// The ways are chosen once: the widest the host has.
const TickSums::HashWay g_eWidestWay = WidestWay();

// The lanes read only the range checked here: the sanitisers' check of
// every word made a tick's hash of the whole state six times as slow.
uint64_t LaneHash(TickSums::HashWay eWay, const uint8_t* p, uint32_t uSize) {
  QebCheckReadable(p, uSize);
  return FinalLanes(eWay, kLaneStarts, p, uSize / 64, uSize % 64, 0, uSize);
}

}  // namespace

bool TickSums::HasHashWay(HashWay eWay) { return UsableWay(eWay) == eWay; }

uint64_t TickSums::HashBytesBy(HashWay eWay, const uint8_t* p, uint32_t uSize) {
  return LaneHash(UsableWay(eWay), p, uSize);
}

uint64_t TickSums::HashBytes(const uint8_t* p, uint32_t uSize) { return LaneHash(g_eWidestWay, p, uSize); }

TickSums::Stream::Stream() : m_eWay(g_eWidestWay) {}

// The lanes start from kLaneStarts until the first stripe goes to them.
TickSums::Stream::Stream(HashWay eWay) : m_eWay(UsableWay(eWay)) {}

// A piece that fits is gathered in the buffer (Add). One that does not
// completes the buffer's part stripe, the buffer goes to the lanes, the
// piece's whole stripes go to them from where they lie, and what is left of
// it waits. (The piece is longer than the room left, which holds the part
// stripe's rest: some of it is left after.)
void TickSums::Stream::AddPastBuffer(const void* pBytes, uint32_t uSize) {
  QebCheckReadable(pBytes, uSize);
  const auto* p = static_cast<const uint8_t*>(pBytes);
  m_uSize += uSize;
  if (const uint32_t uPart = m_uBuffered % 64; uPart != 0) {
    std::memcpy(m_Buffer + m_uBuffered, p, 64 - uPart);
    m_uBuffered += 64 - uPart;
    p += 64 - uPart;
    uSize -= 64 - uPart;
  }
  if (m_uBuffered != 0) {
    Lanes(m_eWay, m_uStripes != 0 ? m_Lanes : kLaneStarts, m_Lanes, m_Buffer, m_uBuffered / 64, 0,
          m_uStripes);
    m_uStripes += m_uBuffered / 64;
  }
  if (const uint32_t uWhole = uSize / 64; uWhole != 0) {
    Lanes(m_eWay, m_uStripes != 0 ? m_Lanes : kLaneStarts, m_Lanes, p, uWhole, 0, m_uStripes);
    m_uStripes += uWhole;
    p += 64 * uWhole;
  }
  m_uBuffered = uSize % 64;
  std::memcpy(m_Buffer, p, m_uBuffered);
}

uint64_t TickSums::Stream::GetHash() const { return StreamHash(*this); }

// (Inline in the walk: a call an object.)
__attribute__((always_inline)) inline uint64_t TickSums::StreamHash(const Stream& rStream) {
  return FinalLanes(rStream.m_eWay, rStream.m_uStripes != 0 ? rStream.m_Lanes : kLaneStarts, rStream.m_Buffer,
                    rStream.m_uBuffered / 64, rStream.m_uBuffered % 64, rStream.m_uStripes, rStream.m_uSize);
}

// An object's summed bytes are hashed where they lie (StreamSummedData)
// once its first read found that form to give what SaveSummedData writes:
// a class that writes its data by hand without streaming it the same way
// (its base's stream then leaves out its own bytes) is copied and hashed
// every time, as all objects once were. Compared again when asked (the
// check), a stream that differs from the copy is told, and the object is
// copied from then on; the copy's hash counts.
uint64_t TickSums::ObjectHash(TaskObject* pObject, std::vector<uint8_t>& buffer, bool* pFlagsAlone,
                              bool bCompare, bool* pStreamDiffered) {
  const uint8_t uWay = pObject->m_uTickSumWay;
  Stream stream;
  if (uWay != TaskObject::kTickSumCopied) {
    pObject->StreamSummedData(stream);
    if (uWay == TaskObject::kTickSumStreamed && !bCompare) {
      if (pFlagsAlone != nullptr) *pFlagsAlone = stream.GetSize() == TaskObject::kBaseSnapshotDataSize;
      return stream.GetHash();
    }
  }
  const uint32_t uSize = pObject->GetDataSize();
  const bool bFlagsAlone = uSize == TaskObject::kBaseSnapshotDataSize;
  if (pFlagsAlone != nullptr) *pFlagsAlone = bFlagsAlone;
  if (buffer.size() < uSize + kSummedGrowthMost) buffer.resize(uSize + kSummedGrowthMost);
  const uint32_t uSaved = pObject->SaveSummedData(buffer.data());
  const uint32_t uHashed = std::min(uSaved, uSize + kSummedGrowthMost);
  const uint64_t uHash = HashBytes(buffer.data(), uHashed);
  if (uWay == TaskObject::kTickSumCopied) return uHash;
  // The same bytes, and the same answer about the flags byte.
  const bool bSame = stream.GetSize() == uHashed && stream.GetHash() == uHash &&
                     bFlagsAlone == (uHashed == TaskObject::kBaseSnapshotDataSize);
  if (!bSame) {
    pObject->m_uTickSumWay = TaskObject::kTickSumCopied;
    if (uWay == TaskObject::kTickSumStreamed && pStreamDiffered != nullptr) *pStreamDiffered = true;
  } else {
    pObject->m_uTickSumWay = TaskObject::kTickSumStreamed;
  }
  return uHash;
}

TickSums::KeptOrder TickSums::s_Order;

namespace {
// An object's part of the state hash: its bytes' hash mixed with its place
// among the logical objects in snapshot order. For each place the mix is
// one to one, so a change of any one object always changes the state hash,
// and the same hashes at other places give other parts. The parts are
// added up: an object read again changes the sum by its own part alone,
// and the objects whose hashes are kept cost nothing a tick.
inline uint64_t PlacePart(uint32_t uPlace, uint64_t uObjectHash) {
  return Avalanche(uObjectHash + (static_cast<uint64_t>(uPlace) + 1) * kPrime1);
}
}  // namespace

void TickSums::Walk::Start() {
  uSum = 0;
  uIndex = 0;
}

inline void TickSums::Walk::Add(uint64_t uObjectHash) {
  uSum += PlacePart(uIndex, uObjectHash);
  ++uIndex;
}

void TickSums::HashTree(TaskObject* pObject, Walk& walk) {
  if (pObject == nullptr || !pObject->HasLogicalData()) return;
  walk.Add(ObjectHash(pObject, walk.buffer));
  for (TaskObject* pChild = pObject->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling())
    HashTree(pChild, walk);
}

void TickSums::OrderTree(TaskObject* pObject, std::vector<OrderEntry>& order) {
  if (pObject == nullptr) return;
  const bool bLogical = pObject->HasLogicalData();
  order.push_back({pObject, 0, 0, 0, bLogical, false});
  if (!bLogical) return;
  for (TaskObject* pChild = pObject->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling())
    OrderTree(pChild, order);
}

// The order made again: an object that was in the old one at the place it
// holds, with its data in the snapshot as it was, keeps its hash and mark.
// The sum of the parts is made again from the hashes (a new object's, 0
// until it is read, is marked and read in the same tick).
void TickSums::MakeOrder(TaskObject* pRoot) {
  std::vector<OrderEntry> old = std::move(s_Order.entries);
  std::vector<uint8_t> oldMarks = std::move(s_Marks);
  s_Order.entries.clear();
  OrderTree(pRoot, s_Order.entries);
  const size_t uCount = s_Order.entries.size();
  // Whole blocks of 64 marks, the padding never marked: the walk looks at
  // a block at a time.
  s_Marks.assign((uCount + 63) / 64 * 64, 0);
  uint64_t uSum = 0;
  uint32_t uPlace = 0;
  for (uint32_t i = 0; i < uCount; ++i) {
    OrderEntry& entry = s_Order.entries[i];
    s_Marks[i] = 1;
    const uint32_t uWas = entry.pObject->m_uTickSumSlot;
    if (uWas < old.size() && old[uWas].pObject == entry.pObject && old[uWas].bLogical == entry.bLogical) {
      entry.uHash = old[uWas].uHash;
      entry.bKept = old[uWas].bKept;
      s_Marks[i] = oldMarks[uWas];
    }
    entry.pObject->m_uTickSumSlot = i;
    entry.uPlace = uPlace;
    if (entry.bLogical) {
      entry.uPart = PlacePart(uPlace, entry.uHash);
      uSum += entry.uPart;
      ++uPlace;
    }
  }
  s_Order.uSum = uSum;
  s_Order.uLogicalCount = uPlace;
  s_Order.pRoot = pRoot;
  s_Order.uTreeEdits = TaskMan::GetTreeEdits();
  s_Order.bValid = true;
}

uint32_t TickSums::Finish(uint64_t uSum, uint32_t uObjects, uint32_t uTick) {
  const uint64_t uHash = Avalanche(uSum ^ (kPrime3 ^ (static_cast<uint64_t>(uTick) * kPrime1)) ^
                                   RotateLeft(uObjects * kPrime2, 31));
  return static_cast<uint32_t>(uHash ^ (uHash >> 32));
}

uint32_t TickSums::StateHash(uint32_t uTick, TaskObject* pRoot) {
  const Summing summing;
  thread_local Walk t_Walk;
  t_Walk.Start();
  HashTree(pRoot, t_Walk);
  return Finish(t_Walk.uSum, t_Walk.uIndex, uTick);
}

uint32_t TickSums::KeptStateHash(uint32_t uTick, TaskObject* pRoot, bool bCheck, uint32_t* pStale,
                                 uint32_t* pFirstStale, const char** ppszFirstStaleClass) {
  static std::vector<uint8_t> s_Buffer;
  const Summing summing;
  uint32_t uStale = 0, uFirstStale = kNoObject;
  const char* pszFirstStaleClass = "";
  const auto countStale = [&](TaskObject* pObject, uint32_t uPlace) {
    ++uStale;
    if (uFirstStale == kNoObject) {
      uFirstStale = uPlace;
      pszFirstStaleClass = pObject->GetClass()->GetClassInfo()->pszName;
    }
  };
  // The tree's snapshot order, kept while no link changes. Only the marked
  // objects are read: those written since they were read, and those whose
  // hash is not kept (their mark stays), besides the sweep's and, with the
  // check, all. An object whose logical data came or went since (its subtree
  // joins or leaves the order) has the order made again.
  for (;;) {
    // A root never ordered (its place is still none) is a new object, though
    // it may stand at a freed root's address with no tree edit between.
    if (s_Order.pRoot != pRoot || s_Order.uTreeEdits != TaskMan::GetTreeEdits() || !s_Order.bValid ||
        (pRoot != nullptr && pRoot->m_uTickSumSlot == kNoSlot))
      MakeOrder(pRoot);
    uint64_t uSum = s_Order.uSum;
    OrderEntry* pEntries = s_Order.entries.data();
    uint8_t* pMarks = s_Marks.data();
    const size_t uCount = s_Order.entries.size();
    // The sweep's places this tick: every s_uSweepTicks-th from the tick's
    // own, so that each kept hash is read again within that many ticks.
    const size_t uSweepStep = s_uSweepTicks != 0 ? s_uSweepTicks : uCount + 1;
    size_t uNextSwept = s_uSweepTicks != 0 ? uTick % s_uSweepTicks : uCount;
    // The places to read, in order: the marked ones and the sweep's (all of
    // them with the check). The marks are looked at 64 at a time (a block of
    // none is one test), packed to one bit a place. The marked objects are
    // spread over the heap and mostly cold in the caches: their first lines
    // are asked for as they are found, before any is read, so that their
    // loads overlap instead of waiting one after another.
    s_Visit.clear();
    if (bCheck) {
      for (size_t i = 0; i < uCount; ++i) s_Visit.push_back(static_cast<uint32_t>(i));
    } else {
      const size_t uBlocks = (uCount + 63) / 64;
      s_MarkWords.resize(uBlocks);
      MarkWords(pMarks, uBlocks, s_MarkWords.data());
      for (size_t b = 0; b < uCount; b += 64) {
        uint64_t uBits = s_MarkWords[b / 64];
        if (uBits == 0 && uNextSwept >= b + 64) continue;
        for (; uNextSwept < b + 64; uNextSwept += uSweepStep) uBits |= 1ull << (uNextSwept - b);
        for (; uBits != 0; uBits &= uBits - 1) {
          const size_t i = b + static_cast<size_t>(std::countr_zero(uBits));
          if (i >= uCount) break;
          s_Visit.push_back(static_cast<uint32_t>(i));
        }
      }
      // The entries first, all at once, then their objects: each object's
      // line is asked for once its entry is in, and the entries' loads
      // overlap instead of each waiting for the one before.
      for (const uint32_t i : s_Visit) __builtin_prefetch(&pEntries[i]);
      for (const uint32_t i : s_Visit) __builtin_prefetch(pEntries[i].pObject);
      // The swept objects rest, cold in the caches: their further lines are
      // asked for with the first ones.
      if (s_uSweepTicks != 0)
        for (size_t i = uTick % s_uSweepTicks; i < uCount; i += s_uSweepTicks) {
          const auto* p = reinterpret_cast<const char*>(pEntries[i].pObject);
          for (uint32_t uLine = 1; uLine < kSweptLinesAskedFor; ++uLine) __builtin_prefetch(p + 64 * uLine);
        }
    }
    // An object read: its sum part, its stale count and whether its hash is
    // kept, in the order of the reads.
    const auto settle = [&](uint32_t i, bool bTrusted, uint8_t uFlags, uint64_t uFresh, bool bFlagsAlone,
                            bool bStreamDiffered) __attribute__((always_inline)) {
      OrderEntry& entry = pEntries[i];
      TaskObject* pObject = entry.pObject;
      // (A stream that differed from the copy: the sums it gave were wrong.)
      if (bStreamDiffered || (bTrusted && uFresh != entry.uHash)) countStale(pObject, entry.uPlace);
      if (uFresh != entry.uHash) {
        const uint64_t uPart = PlacePart(entry.uPlace, uFresh);
        uSum += uPart - entry.uPart;
        entry.uPart = uPart;
        entry.uHash = uFresh;
      }
      // Logical data that is the flags byte alone changes only with the
      // flags, and every change of the flags marks the object.
      entry.bKept = ((uFlags & TaskObject::kActive) == 0 && pObject->KeepsDataWhileResting()) ||
                    bFlagsAlone || pObject->MarksLogicalWrites();
      if (!entry.bKept) pMarks[i] = 1;
    };
    // A streamed object's bytes are hashed once the next object's are
    // streamed (two streams in turn): its last part stripe was just copied
    // to its stream's buffer by narrow stores, which the lanes' wide load
    // of it would wait for, and the next object's reads fill that wait.
    // Every object is settled in the order it is read.
    constexpr uint32_t kInFlight = 2;
    Stream aStreams[kInFlight];
    struct Streamed {
      uint32_t i = 0;
      bool bTrusted = false;
      uint8_t uFlags = 0;
    } aStreamed[kInFlight];
    uint32_t uFirstStreamed = 0, uStreamedCount = 0;
    const auto settleOldest = [&]() __attribute__((always_inline)) {
      const Streamed& streamed = aStreamed[uFirstStreamed];
      const Stream& stream = aStreams[uFirstStreamed];
      uFirstStreamed = (uFirstStreamed + 1) % kInFlight;
      --uStreamedCount;
      settle(streamed.i, streamed.bTrusted, streamed.uFlags, StreamHash(stream),
             stream.GetSize() == TaskObject::kBaseSnapshotDataSize, false);
    };
    const auto settleStreamed = [&] {
      while (uStreamedCount != 0) settleOldest();
    };
    bool bRemade = false;
    for (const uint32_t i : s_Visit) {
      const bool bMarked = pMarks[i] != 0;
      OrderEntry& entry = pEntries[i];
      // A kept hash that no mark has called in: it should still hold.
      const bool bTrusted = entry.bKept && !bMarked;
      TaskObject* pObject = entry.pObject;
      const bool bLogical = pObject->HasLogicalData();
      if (bLogical != entry.bLogical) {
        settleStreamed();
        if (bTrusted) countStale(pObject, entry.uPlace);
        bRemade = true;
        break;
      }
      // Cleared before the read: a mark made while the object is read
      // stays for the next tick.
      pMarks[i] = 0;
      if (!bLogical) {
        entry.bKept = true;
        continue;
      }
      // A pool's spare out of play keeps its data until its flags change or
      // a restore writes it, and an object that marks its writes keeps it
      // until it marks one: its hash is kept.
      const uint8_t uFlags = pObject->GetFlags();
      if (uFlags & TaskObject::kActive) pObject->m_bTickSumInPlay = true;
      if (pObject->m_uTickSumWay == TaskObject::kTickSumStreamed && !bCheck) {
        if (uStreamedCount == kInFlight) settleOldest();
        const uint32_t uNext = (uFirstStreamed + uStreamedCount) % kInFlight;
        aStreams[uNext].Restart();
        pObject->StreamSummedData(aStreams[uNext]);
        aStreamed[uNext] = {i, bTrusted, uFlags};
        ++uStreamedCount;
        continue;
      }
      settleStreamed();
      bool bFlagsAlone = false, bStreamDiffered = false;
      const uint64_t uFresh = ObjectHash(pObject, s_Buffer, &bFlagsAlone, bCheck, &bStreamDiffered);
      settle(i, bTrusted, uFlags, uFresh, bFlagsAlone, bStreamDiffered);
    }
    settleStreamed();
    s_Order.uSum = uSum;
    // The next tick's swept objects rest, cold in the caches: asked for now,
    // their first lines come while the tick's logic runs.
    if (!bRemade && s_uSweepTicks != 0)
      for (size_t i = (uTick + 1) % s_uSweepTicks; i < uCount; i += s_uSweepTicks) {
        const auto* p = reinterpret_cast<const char*>(pEntries[i].pObject);
        for (uint32_t uLine = 0; uLine < kSweptLinesAskedFor; ++uLine)
          __builtin_prefetch(p + 64 * uLine, 0, 2);
      }
    if (!bRemade) break;
    s_Order.bValid = false;
  }
  if (pStale != nullptr) *pStale = uStale;
  if (pFirstStale != nullptr) *pFirstStale = uFirstStale;
  if (ppszFirstStaleClass != nullptr) *ppszFirstStaleClass = pszFirstStaleClass;
  return Finish(s_Order.uSum, s_Order.uLogicalCount, uTick);
}

uint32_t TickSums::Chain(uint32_t uChain, uint32_t uHash) { return FnvWord(uChain, uHash); }

namespace {
char* PutDecimal(char* p, uint32_t u) {
  char digits[10];
  uint32_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  while (n != 0) *p++ = digits[--n];
  return p;
}

char* PutHex8(char* p, uint32_t u) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (int i = 7; i >= 0; --i) p[7 - i] = kHex[(u >> (4 * i)) & 0xF];
  return p + 8;
}
}  // namespace

uint32_t TickSums::FormatLine(char (&szOut)[kLineMax + 1], uint32_t uRound, uint32_t uTick, uint32_t uHash,
                              uint32_t uChain) {
  char* p = PutDecimal(szOut, uRound);
  *p++ = ' ';
  p = PutDecimal(p, uTick);
  *p++ = ' ';
  p = PutHex8(p, uHash);
  *p++ = ' ';
  p = PutHex8(p, uChain);
  *p++ = '\n';
  *p = '\0';
  return static_cast<uint32_t>(p - szOut);
}

bool TickSums::Open(const std::string& strPath) {
  Close();
  s_pFile = std::fopen(strPath.c_str(), "w");
  s_uRound = 0;
  return s_pFile != nullptr;
}

void TickSums::Close() {
  if (s_pFile != nullptr) std::fclose(s_pFile);
  s_pFile = nullptr;
  s_bRunning = false;
  s_bOverAfterTick = false;
}

void TickSums::SetCheck(uint32_t uEveryTicks, ReportHook pfnReport) {
  s_uCheckEvery = uEveryTicks;
  s_pfnReport = pfnReport;
  s_uCheckedTicks = 0;
  s_uStaleTicks = 0;
}

void TickSums::OnRoundRunning(uint32_t uLogicalFrame) {
  s_bRunning = true;
  s_bOverAfterTick = false;
  s_uStartFrame = uLogicalFrame;
  s_uLastFrame = uLogicalFrame;
  s_uChain = kChainStart;
  ++s_uRound;
}

void TickSums::OnRoundOver() {
  if (s_bRunning) s_bOverAfterTick = true;
}

void TickSums::AfterTick(TaskMan& rTaskMan) {
  if (s_pFile == nullptr || !s_bRunning) return;
  const uint32_t uFrame = rTaskMan.GetLogicalFrame();
  // The tick that set the round running is the round's start; a paused
  // tick (the frame stands still) adds nothing.
  if (uFrame > s_uStartFrame && uFrame != s_uLastFrame) {
    s_uLastFrame = uFrame;
    const uint32_t uTick = uFrame - s_uStartFrame - 1;
    const bool bCheck = s_uCheckEvery != 0 && uTick % s_uCheckEvery == 0;
    uint32_t uStale = 0, uFirstStale = kNoObject;
    const char* pszClass = "";
    timespec start{};
    const bool bTimed = s_bTimed && uTick % kTimedEvery == 0;
    if (bTimed) ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    const uint32_t uHash = KeptStateHash(uTick, rTaskMan.GetRoot(), bCheck, &uStale, &uFirstStale, &pszClass);
    if (bTimed) {
      timespec end{};
      ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
      s_dHashSeconds += static_cast<double>(end.tv_sec - start.tv_sec) +
                        static_cast<double>(end.tv_nsec - start.tv_nsec) * 1e-9;
      ++s_uTimedTicks;
    }
    if (bCheck) ++s_uCheckedTicks;
    if (uStale != 0) {
      ++s_uStaleTicks;
      if (s_pfnReport != nullptr) s_pfnReport(s_uRound, uTick, uStale, uFirstStale, pszClass);
    }
    s_uChain = Chain(s_uChain, uHash);
    char szLine[kLineMax + 1];
    std::fwrite(szLine, 1, FormatLine(szLine, s_uRound, uTick, uHash, s_uChain), s_pFile);
  }
  if (s_bOverAfterTick) {
    s_bRunning = false;
    s_bOverAfterTick = false;
    std::fflush(s_pFile);
  }
}
