/*
 * Implements AES-256 with lookup tables and, on top of it, a counter-mode stream cipher addressed
 * by byte offset. SetKey and Read store the key and expand it into an encryption and a decryption
 * schedule, which the block methods then use. Encrypt and Decrypt need only EncryptBlock, because
 * they XOR data with encrypted counters. A key has to be loaded before data is processed.
 */
#include "qeb/xnet/XCryptSymKey.h"

#include <array>
#include <cstring>

#include "qeb/stream/IXStream.h"
#include "qeb/xbase/QebCreateObjectWithInterface.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xnet/XNetUnit.h"

static const QebClassInfo s_XCryptSymKeyInfo = {
    "XCryptSymKey", 0, sizeof(XCryptSymKey), &CLSID_XCryptSymKey, &g_XCryptUnit, 0, 0, 0, nullptr, nullptr};
QebClass XCryptSymKey::c_class(&s_XCryptSymKeyInfo, &XCryptSymKey::c_class, &QebCreateTracked<XCryptSymKey>,
                               kCategoryObject, nullptr);

namespace XCryptSymKeyTables {

// The tables are computed at compile time from the S-box, itself derived
// from the field inverse and the affine map, so no literal table can hold a
// typo.
constexpr uint8_t Mul(uint8_t a, uint8_t b) {
  // Multiplies in the AES field: addition is XOR, and a bit shifted out of the top is folded back
  // as 0x1B. Mul(0x80, 2) is therefore 0x1B.
  uint8_t r = 0;
  while (b) {
    if (b & 1) r ^= a;
    a = static_cast<uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1B : 0));
    b >>= 1;
  }
  return r;
}

constexpr uint8_t Rotl8(uint8_t x, int s) { return static_cast<uint8_t>((x << s) | (x >> (8 - s))); }

// te0 to te3 merge the S-box with the column mixing, one table per byte position, and td0 to td3
// do the same for the inverse. te4 and td4 hold the plain box value in all four bytes, so a mask
// can pick it at any position.
struct Tables {
  std::array<uint8_t, 256> sbox{}, inv{};
  std::array<uint32_t, 256> te0{}, te1{}, te2{}, te3{}, te4{};
  std::array<uint32_t, 256> td0{}, td1{}, td2{}, td3{}, td4{};
};

constexpr uint32_t Ror8(uint32_t x) { return (x >> 8) | (x << 24); }

constexpr Tables Make() {
  Tables t;
  // Powers and logarithms of the generator 3 give the field inverses.
  std::array<uint8_t, 256> exp{}, log{};
  uint8_t x = 1;
  // The powers of 3 run through all 255 nonzero values before repeating, so each of them gets a
  // logarithm.
  for (int i = 0; i < 255; ++i) {
    exp[static_cast<size_t>(i)] = x;
    log[x] = static_cast<uint8_t>(i);
    x = Mul(x, 3);
  }
  for (int i = 0; i < 256; ++i) {
    // 3^(255 - log i) times i is 3^255 = 1. For i = 1 the logarithm is 0, and the remainder turns
    // index 255, which the loop above never fills, into 0. Zero has no inverse and counts as 0,
    // which makes sbox[0] 0x63.
    const uint8_t inverse =
        i == 0 ? uint8_t{0} : exp[static_cast<size_t>((255 - log[static_cast<size_t>(i)]) % 255)];
    const uint8_t s = static_cast<uint8_t>(inverse ^ Rotl8(inverse, 1) ^ Rotl8(inverse, 2) ^ Rotl8(inverse, 3) ^
                                           Rotl8(inverse, 4) ^ 0x63);
    t.sbox[static_cast<size_t>(i)] = s;
    t.inv[s] = static_cast<uint8_t>(i);
  }
  // A second loop is needed because inv is filled in S-box order and is complete only when the
  // first loop has ended.
  for (int i = 0; i < 256; ++i) {
    const uint8_t s = t.sbox[static_cast<size_t>(i)];
    // For i = 0 the box value is 0x63 and the entry is 0xC66363A5; te1 holds it rotated by one
    // byte as 0xA5C66363.
    const uint32_t e = (uint32_t{Mul(s, 2)} << 24) | (uint32_t{s} << 16) | (uint32_t{s} << 8) | Mul(s, 3);
    t.te0[static_cast<size_t>(i)] = e;
    t.te1[static_cast<size_t>(i)] = Ror8(e);
    t.te2[static_cast<size_t>(i)] = Ror8(Ror8(e));
    t.te3[static_cast<size_t>(i)] = Ror8(Ror8(Ror8(e)));
    t.te4[static_cast<size_t>(i)] = uint32_t{s} * 0x01010101u;
    const uint8_t v = t.inv[static_cast<size_t>(i)];
    const uint32_t d = (uint32_t{Mul(v, 0x0E)} << 24) | (uint32_t{Mul(v, 0x09)} << 16) |
                       (uint32_t{Mul(v, 0x0D)} << 8) | Mul(v, 0x0B);
    t.td0[static_cast<size_t>(i)] = d;
    t.td1[static_cast<size_t>(i)] = Ror8(d);
    t.td2[static_cast<size_t>(i)] = Ror8(Ror8(d));
    t.td3[static_cast<size_t>(i)] = Ror8(Ror8(Ror8(d)));
    t.td4[static_cast<size_t>(i)] = uint32_t{v} * 0x01010101u;
  }
  return t;
}

constexpr Tables kT = Make();

// Words are big-endian whatever the machine's byte order, and Store reverses this exactly.
inline uint32_t Load(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

inline void Store(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

inline uint32_t B(uint32_t v, int shift) { return (v >> shift) & 0xFF; }

}  // namespace XCryptSymKeyTables

void XCryptSymKey::SetKey(const uint8_t* pKey) {
  std::memcpy(m_Key, pKey, kKeySize);
  BuildSchedules();
}

void XCryptSymKey::BuildSchedules() {
  using namespace XCryptSymKeyTables;
  static constexpr uint32_t kRcon[7] = {0x01000000, 0x02000000, 0x04000000, 0x08000000,
                                        0x10000000, 0x20000000, 0x40000000};
  uint32_t* rk = m_EncSchedule;
  for (int i = 0; i < 8; ++i) rk[i] = Load(m_Key + 4 * i);
  for (int i = 0;; ++i, rk += 8) {
    uint32_t temp = rk[7];
    // The shifts 16, 8, 0, 24 rotate the word by one byte while the S-box is applied.
    rk[8] = rk[0] ^ (kT.te4[B(temp, 16)] & 0xFF000000) ^ (kT.te4[B(temp, 8)] & 0x00FF0000) ^
            (kT.te4[B(temp, 0)] & 0x0000FF00) ^ (kT.te4[B(temp, 24)] & 0x000000FF) ^ kRcon[i];
    rk[9] = rk[1] ^ rk[8];
    rk[10] = rk[2] ^ rk[9];
    rk[11] = rk[3] ^ rk[10];
    // The schedule is 60 words, four for each of the 15 round keys: 8 from the key, 6 passes of 8,
    // and 4 from this last pass.
    if (i == 6) break;
    temp = rk[11];
    // The extra substitution that 256-bit keys have halfway through each pass, with no rotation
    // and no round constant.
    rk[12] = rk[4] ^ (kT.te4[B(temp, 24)] & 0xFF000000) ^ (kT.te4[B(temp, 16)] & 0x00FF0000) ^
             (kT.te4[B(temp, 8)] & 0x0000FF00) ^ (kT.te4[B(temp, 0)] & 0x000000FF);
    rk[13] = rk[5] ^ rk[12];
    rk[14] = rk[6] ^ rk[13];
    rk[15] = rk[7] ^ rk[14];
  }

  // The equivalent inverse cipher: round keys in reverse order, with
  // InvMixColumns on every one but the first and the last.
  for (int r = 0; r <= kRounds; ++r)
    for (int j = 0; j < 4; ++j) m_DecSchedule[4 * r + j] = m_EncSchedule[4 * (kRounds - r) + j];
  for (int i = 4; i < 4 * kRounds; ++i) {
    const uint32_t w = m_DecSchedule[i];
    // The td tables undo the S-box before mixing, so te4 applies it first and only InvMixColumns
    // remains. Byte 0x01 becomes 0x7C, and td0[0x7C] is 0x0E090D0B, the entry for a plain 0x01.
    m_DecSchedule[i] = kT.td0[kT.te4[B(w, 24)] & 0xFF] ^ kT.td1[kT.te4[B(w, 16)] & 0xFF] ^
                       kT.td2[kT.te4[B(w, 8)] & 0xFF] ^ kT.td3[kT.te4[B(w, 0)] & 0xFF];
  }
}

void XCryptSymKey::EncryptBlock(const uint8_t* pIn, uint8_t* pOut) {
  using namespace XCryptSymKeyTables;
  const uint32_t* rk = m_EncSchedule;
  // The whole block is loaded before anything is stored, so pIn and pOut may be the same buffer.
  uint32_t s0 = Load(pIn) ^ rk[0], s1 = Load(pIn + 4) ^ rk[1], s2 = Load(pIn + 8) ^ rk[2],
           s3 = Load(pIn + 12) ^ rk[3];
#pragma GCC unroll 13
  for (int r = 1; r < kRounds; ++r) {
    rk += 4;
    // Taking each lower byte from the next column along performs ShiftRows. The results go to t0
    // to t3 because all four old words are still needed.
    const uint32_t t0 = kT.te0[B(s0, 24)] ^ kT.te1[B(s1, 16)] ^ kT.te2[B(s2, 8)] ^ kT.te3[B(s3, 0)] ^ rk[0];
    const uint32_t t1 = kT.te0[B(s1, 24)] ^ kT.te1[B(s2, 16)] ^ kT.te2[B(s3, 8)] ^ kT.te3[B(s0, 0)] ^ rk[1];
    const uint32_t t2 = kT.te0[B(s2, 24)] ^ kT.te1[B(s3, 16)] ^ kT.te2[B(s0, 8)] ^ kT.te3[B(s1, 0)] ^ rk[2];
    const uint32_t t3 = kT.te0[B(s3, 24)] ^ kT.te1[B(s0, 16)] ^ kT.te2[B(s1, 8)] ^ kT.te3[B(s2, 0)] ^ rk[3];
    s0 = t0;
    s1 = t1;
    s2 = t2;
    s3 = t3;
  }
  rk += 4;
  // The last round has no column mixing, so it uses the plain S-box bytes.
  auto Last = [&](uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t k) {
    return (kT.te4[B(a, 24)] & 0xFF000000) ^ (kT.te4[B(b, 16)] & 0x00FF0000) ^ (kT.te4[B(c, 8)] & 0x0000FF00) ^
           (kT.te4[B(d, 0)] & 0x000000FF) ^ k;
  };
  Store(pOut, Last(s0, s1, s2, s3, rk[0]));
  Store(pOut + 4, Last(s1, s2, s3, s0, rk[1]));
  Store(pOut + 8, Last(s2, s3, s0, s1, rk[2]));
  Store(pOut + 12, Last(s3, s0, s1, s2, rk[3]));
}

void XCryptSymKey::DecryptBlock(const uint8_t* pIn, uint8_t* pOut) {
  using namespace XCryptSymKeyTables;
  const uint32_t* rk = m_DecSchedule;
  uint32_t s0 = Load(pIn) ^ rk[0], s1 = Load(pIn + 4) ^ rk[1], s2 = Load(pIn + 8) ^ rk[2],
           s3 = Load(pIn + 12) ^ rk[3];
#pragma GCC unroll 13
  for (int r = 1; r < kRounds; ++r) {
    rk += 4;
    // The columns are taken in the opposite direction from EncryptBlock, which undoes ShiftRows.
    const uint32_t t0 = kT.td0[B(s0, 24)] ^ kT.td1[B(s3, 16)] ^ kT.td2[B(s2, 8)] ^ kT.td3[B(s1, 0)] ^ rk[0];
    const uint32_t t1 = kT.td0[B(s1, 24)] ^ kT.td1[B(s0, 16)] ^ kT.td2[B(s3, 8)] ^ kT.td3[B(s2, 0)] ^ rk[1];
    const uint32_t t2 = kT.td0[B(s2, 24)] ^ kT.td1[B(s1, 16)] ^ kT.td2[B(s0, 8)] ^ kT.td3[B(s3, 0)] ^ rk[2];
    const uint32_t t3 = kT.td0[B(s3, 24)] ^ kT.td1[B(s2, 16)] ^ kT.td2[B(s1, 8)] ^ kT.td3[B(s0, 0)] ^ rk[3];
    s0 = t0;
    s1 = t1;
    s2 = t2;
    s3 = t3;
  }
  rk += 4;
  auto Last = [&](uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t k) {
    return (kT.td4[B(a, 24)] & 0xFF000000) ^ (kT.td4[B(b, 16)] & 0x00FF0000) ^ (kT.td4[B(c, 8)] & 0x0000FF00) ^
           (kT.td4[B(d, 0)] & 0x000000FF) ^ k;
  };
  Store(pOut, Last(s0, s3, s2, s1, rk[0]));
  Store(pOut + 4, Last(s1, s0, s3, s2, rk[1]));
  Store(pOut + 8, Last(s2, s1, s0, s3, rk[2]));
  Store(pOut + 12, Last(s3, s2, s1, s0, rk[3]));
}

// XORs the data with encrypted counters. For offset 20 and size 30, uPos is 4: 12 bytes use
// counter 20 from position 4, 16 use counter 36, and 2 use counter 52. A run that starts off a
// 16-byte boundary must be decrypted from the same starting offset.
void XCryptSymKey::Encrypt(uint64_t uOffset, const uint8_t* pIn, uint8_t* pOut, uint32_t uSize) {
  // The counter starts at the offset itself, not at the offset rounded down
  // to a block: only runs that start on a multiple of 16 share keystream.
  uint32_t uPos = static_cast<uint32_t>(uOffset % 16);
  uint64_t uCounter = uOffset;
  uint32_t uDone = 0;
  // Whole blocks from keystream position 0 go eight bytes at a time.
  if (uPos == 0) {
    for (; uSize - uDone >= 16; uDone += 16, uCounter += 16) {
      uint8_t counter[16] = {};
      // The counter fills the low eight bytes, least significant first, and the upper eight stay
      // zero.
      for (int i = 0; i < 8; ++i) counter[i] = static_cast<uint8_t>(uCounter >> (8 * i));
      uint8_t keystream[16];
      EncryptBlock(counter, keystream);
      uint64_t a[2], k[2];
      // Copying through locals avoids any alignment demand on the caller's buffers and lets the
      // data be processed in place.
      std::memcpy(a, pIn + uDone, 16);
      std::memcpy(k, keystream, 16);
      a[0] ^= k[0];
      a[1] ^= k[1];
      std::memcpy(pOut + uDone, a, 16);
    }
  }
  // Handles runs that start inside a block, and the tail of up to 15 bytes left by the loop above.
  while (uDone < uSize) {
    uint8_t counter[16] = {};
    for (int i = 0; i < 8; ++i) counter[i] = static_cast<uint8_t>(uCounter >> (8 * i));
    uint8_t keystream[16];
    EncryptBlock(counter, keystream);
    for (; uPos < 16 && uDone < uSize; ++uPos, ++uDone) pOut[uDone] = pIn[uDone] ^ keystream[uPos];
    uPos = 0;
    uCounter += 16;
  }
}

// XOR with the same keystream restores the data, so both directions share one routine.
void XCryptSymKey::Decrypt(uint64_t uOffset, const uint8_t* pIn, uint8_t* pOut, uint32_t uSize) {
  Encrypt(uOffset, pIn, pOut, uSize);
}

HRESULT XCryptSymKey::Write(IXSequentialStream* pStream) {
  if (!pStream) return E_POINTER;
  return pStream->Write(m_Key, kKeySize, nullptr);
}

HRESULT XCryptSymKey::Read(IXSequentialStream* pStream) {
  if (!pStream) return E_POINTER;
  const HRESULT hr = pStream->Read(m_Key, kKeySize, nullptr);
  if (FAILED(hr)) return hr;
  // The stream carries only the key. Without this step the block methods would go on using the
  // schedules of the previous key.
  BuildSchedules();
  return 0;
}

IXCryptSymKey* QebCreateCryptSymKey() {
  return QebCreateObjectWithInterface<IXCryptSymKey>(CLSID_XCryptSymKey, IID_IXCryptSymKey);
}
