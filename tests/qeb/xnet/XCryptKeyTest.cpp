/*
 * Exercises the RSA key classes and the key transport built on them, with Crypto++ as the
 * reference arithmetic. The suite generates one 544-bit private key, and the fixture's tests share
 * it: they encrypt, sign, write it to streams and seal keys under its public half. Sizes recur
 * throughout: 544 bits are 17 words of 32 bits, or 68 bytes, and numbers are laid out with the
 * lowest word and byte first.
 */
#include <cryptopp/integer.h>
#include <cryptopp/nbtheory.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xnet/QebSha256.h"
#include "qeb/xnet/XCryptHasher.h"
#include "qeb/xnet/XCryptKeyTransport.h"
#include "qeb/xnet/XCryptPriKey.h"
#include "qeb/xnet/XCryptPubKey.h"
#include "qeb/xnet/XCryptRandom.h"
#include "qeb/xnet/XCryptSymKey.h"
#include "tests/qeb/xnet/XCryptNumberTestSupport.h"

using CryptoPP::Integer;
using xcrypttest::FromInteger;
using xcrypttest::FromValue;
using xcrypttest::ToInteger;

namespace {

class XCryptKeyTest : public ::testing::Test {
 protected:
  // One 544-bit key pair for the whole suite: generation is the slow part.
  static void SetUpTestSuite() {
    for (QebClass* p : {&XCryptSymKey::c_class, &XCryptHasher::c_class, &XCryptRandom::c_class,
                        &XCryptPubKey::c_class, &XCryptPriKey::c_class})
      Qebmo::GetInstance()->RegisterClass(p);
    s_pKey = new XCryptPriKey;
    // The suite holds its own reference in a raw pointer, so TearDownTestSuite must release it.
    s_pKey->AddRef();
    // The result is only stored here; SetUp asserts it before each test, so a failed generation
    // stops the tests before they use the key.
    s_hrGenerate = s_pKey->Generate(544);
  }
  static void TearDownTestSuite() {
    s_pKey->Release();
    s_pKey = nullptr;
  }
  void SetUp() override { ASSERT_EQ(s_hrGenerate, 0); }

  static XCryptPriKey* s_pKey;
  static HRESULT s_hrGenerate;
};
XCryptPriKey* XCryptKeyTest::s_pKey = nullptr;
// E_FAIL until Generate has run, so a key that was never made can't pass SetUp.
HRESULT XCryptKeyTest::s_hrGenerate = E_FAIL;

QebPtr<IXMemoryMappedStream> NewStream() {
  QebPtr<IXMemoryMappedStream> p;
  p.Attach(QebCreateMemoryStream(nullptr, 0));
  return p;
}

// Copies the stream's content out, so the words outlive the stream. A tail shorter than 4 bytes
// would be dropped by the division.
std::vector<uint32_t> WordsOf(IXMemoryMappedStream* pStream) {
  XStreamBuffer buffer;
  pStream->GetBuffer(&buffer);
  XStreamStats stats{};
  pStream->Stat(&stats);
  std::vector<uint32_t> words(stats.uSize / 4);
  std::memcpy(words.data(), buffer.pData, words.size() * 4);
  return words;
}

// The key-transport layout around 32 key bytes, with a top byte and a
// digest of the caller's choosing, encrypted under the public key.
XCryptNumber Transport(IXCryptPubKey* pPublic, const uint8_t* pKey, uint8_t uTop, bool bGoodDigest) {
  // Bytes 0 to 31 hold the key, 32 to 63 its digest, 64 to 66 stay zero and 67 is the top byte.
  uint8_t bytes[68] = {};
  std::memcpy(bytes, pKey, 32);
  QebSha256(pKey, 32, bytes + 32);
  // One flipped bit in the digest's byte 8 (40 - 32) is enough to make it wrong.
  if (!bGoodDigest) bytes[40] ^= 1;
  bytes[67] = uTop;
  XCryptNumber m;
  uint32_t* pWords = nullptr;
  m.Allocate(17, &pWords);
  std::memcpy(pWords, bytes, 68);
  // With a top byte of 0 the highest word is all zero, and Trim drops it.
  m.Trim();
  XCryptNumber c;
  pPublic->Encrypt(m, c);
  return c;
}

}  // namespace

TEST_F(XCryptKeyTest, A544BitKeyHasTwoLargeDistinctPrimesAndGoesThereAndBack) {
  XCryptNumber n;
  s_pKey->GetModulus(n);
  EXPECT_EQ(n.GetBitCount(), 544u);
  EXPECT_EQ(n.GetLength(), 17u);
  const Integer p = ToInteger(s_pKey->GetFirstPrime()), q = ToInteger(s_pKey->GetSecondPrime());
  EXPECT_GT(p, q);
  for (const Integer& prime : {p, q}) {
    EXPECT_EQ(prime.BitCount(), 272u);
    // Each prime is then at least 3/4 of 2^272, and the product at least 9/16 of 2^544, which is
    // above 2^543: this is what guarantees a modulus of exactly 544 bits.
    EXPECT_TRUE(prime.GetBit(271) && prime.GetBit(270)) << "the two top bits are set";
    EXPECT_TRUE(CryptoPP::IsPrime(prime)) << prime;
  }
  EXPECT_EQ(p * q, ToInteger(n));
  ASSERT_NE(s_pKey->GetPublicKey(), nullptr);
  XCryptNumber e;
  s_pKey->GetPublicKey()->GetExponent(e);
  EXPECT_EQ(ToInteger(e), Integer(65537));
  EXPECT_EQ(XCryptKeyTransport::CheckPeerKey(s_pKey->GetPublicKey()), 0);

  std::mt19937 rng(544);
  for (int i = 0; i < 20; ++i) {
    Integer x;
    for (int w = 0; w < 17; ++w) x = (x << 32) + Integer(static_cast<CryptoPP::word>(rng()));
    // Encryption works modulo n, so only values below n can come back unchanged; the first two
    // rounds pin the ends of that range, 0 and n - 1.
    x %= ToInteger(n);
    if (i == 0) x = 0;
    if (i == 1) x = ToInteger(n) - 1;
    XCryptNumber c, back;
    ASSERT_EQ(s_pKey->GetPublicKey()->Encrypt(FromInteger(x), c), 0);
    EXPECT_EQ(ToInteger(c), a_exp_b_mod_c(x, 65537, ToInteger(n)));
    ASSERT_EQ(s_pKey->Decrypt(c, back), 0);
    EXPECT_EQ(ToInteger(back), x);
  }
}

TEST_F(XCryptKeyTest, KeysWrittenToAStreamReadBackEqual) {
  QebPtr<IXMemoryMappedStream> pStream = NewStream();
  ASSERT_EQ(s_pKey->GetPublicKey()->Write(pStream.Get()), 0);
  const std::vector<uint32_t> words = WordsOf(pStream.Get());
  // The exponent's count and its single word, then the modulus's count and its 17 words: 20 in
  // all.
  ASSERT_EQ(words.size(), 2u + 1u + 17u);
  EXPECT_EQ(words[0], 1u);
  EXPECT_EQ(words[1], 65537u);
  EXPECT_EQ(words[2], 17u) << "the modulus's word count precedes its words";
  XCryptNumber n;
  s_pKey->GetModulus(n);
  EXPECT_EQ(std::memcmp(&words[3], n.GetWords(), 17 * 4), 0);

  pStream->Seek(0, XSTREAM_SEEK_SET, nullptr);
  QebPtr<XCryptPubKey> pPublic = new XCryptPubKey;
  ASSERT_EQ(pPublic->Read(pStream.Get()), 0);
  XCryptNumber e2, n2;
  EXPECT_EQ(pPublic->GetExponent(e2).Compare(FromValue(65537)), 0);
  EXPECT_EQ(pPublic->GetModulus(n2).Compare(n), 0);

  // A private key read back signs as the original does.
  QebPtr<IXMemoryMappedStream> pPrivate = NewStream();
  ASSERT_EQ(s_pKey->Write(pPrivate.Get()), 0);
  pPrivate->Seek(0, XSTREAM_SEEK_SET, nullptr);
  QebPtr<XCryptPriKey> pCopy = new XCryptPriKey;
  ASSERT_EQ(pCopy->Read(pPrivate.Get()), 0);
  XCryptNumber s1, s2;
  ASSERT_EQ(s_pKey->Sign(FromValue(12345), s1), 0);
  ASSERT_EQ(pCopy->Sign(FromValue(12345), s2), 0);
  EXPECT_EQ(s1.Compare(s2), 0);
  XCryptNumber v;
  ASSERT_EQ(pCopy->GetPublicKey()->Verify(s2, v), 0);
  EXPECT_EQ(v.Compare(FromValue(12345)), 0);

  // A stream that ends inside the modulus fails and says so.
  QebPtr<IXMemoryMappedStream> pCut;
  // Ten words cover the exponent, the modulus's count and only 7 of its 17 words.
  pCut.Attach(QebCreateMemoryStream(words.data(), 10 * 4));
  EXPECT_NE(QebPtr<XCryptPubKey>(new XCryptPubKey)->Read(pCut.Get()), 0);
}

TEST_F(XCryptKeyTest, ASendKeyCrossesUnderThePublicKeyAndForgedBlocksAreRefused) {
  uint8_t key[32];
  for (int i = 0; i < 32; ++i) key[i] = static_cast<uint8_t>(0xA0 + i);
  XCryptNumber c;
  ASSERT_EQ(XCryptKeyTransport::Seal(s_pKey->GetPublicKey(), key, c), 0);
  uint8_t opened[32] = {};
  ASSERT_EQ(XCryptKeyTransport::Open(s_pKey, c, opened), 0);
  EXPECT_EQ(std::memcmp(opened, key, 32), 0);
  // The block is exactly the layout: the key, its digest, zeros, 0x40.
  XCryptNumber m;
  ASSERT_EQ(s_pKey->Decrypt(c, m), 0);
  uint8_t digest[32];
  QebSha256(key, 32, digest);
  // The 0x40 is byte 67, so it sits at bit 67 x 8 = 536; key byte i sits at bit 8i and digest byte
  // i at 256 + 8i.
  Integer expected = Integer(0x40) << 536;
  for (int i = 0; i < 32; ++i)
    expected += (Integer(key[i]) << (8 * i)) + (Integer(digest[i]) << (256 + 8 * i));
  EXPECT_EQ(ToInteger(m), expected);

  // The helper builds the same ciphertext as Seal when nothing is altered, so each refusal below
  // comes from the one field changed.
  EXPECT_EQ(ToInteger(Transport(s_pKey->GetPublicKey(), key, 0x40, true)), ToInteger(c));
  struct Case {
    uint8_t uTop;
    bool bGoodDigest;
  };
  // The modulus's top byte is at least 0x90, so even 0x41 gives a block below it that decrypts
  // intact; it is the layout check that refuses.
  for (const Case& bad : {Case{0x41, true}, Case{0x00, true}, Case{0x40, false}}) {
    std::memset(opened, 0xEE, sizeof(opened));
    EXPECT_EQ(XCryptKeyTransport::Open(s_pKey, Transport(s_pKey->GetPublicKey(), key, bad.uTop, bad.bGoodDigest),
                                       opened),
              E_FAIL)
        << "top " << int{bad.uTop} << (bad.bGoodDigest ? "" : ", wrong digest");
    EXPECT_EQ(opened[0], 0xEE) << "nothing written";
  }
  XCryptNumber n, tooLarge;
  s_pKey->GetModulus(n);
  EXPECT_EQ(XCryptKeyTransport::Open(s_pKey, n, opened), E_FAIL) << "not below the modulus";
  tooLarge.Add(n, FromValue(5));
  EXPECT_EQ(XCryptKeyTransport::Open(s_pKey, tooLarge, opened), E_FAIL);
}

TEST_F(XCryptKeyTest, APeersKeyNeedsExponent65537AndAnOdd544BitModulus) {
  XCryptNumber n;
  s_pKey->GetModulus(n);
  const Integer good = ToInteger(n);
  struct Case {
    uint32_t e;
    Integer n;
    bool bTaken;
  };
  const Case kCases[] = {
      {65537, good, true},
      {3, good, false},
      {65537, good - 1, false},                           // even
      {65537, good >> 1 | 1, false},                      // 543 bits
      {65537, (good << 32) + 1, false},                   // 576 bits
      {65537, Integer::Power2(543) + 1, true},            // the smallest odd 544-bit modulus
      {65537, Integer::Power2(544) - 1, true},            // the largest
  };
  // In the 543-bit case the shift binds tighter than the |, so the value is odd and only its
  // length is wrong.
  for (const Case& c : kCases) {
    QebPtr<XCryptPubKey> pPeer = new XCryptPubKey;
    pPeer->Set(FromValue(c.e), FromInteger(c.n));
    EXPECT_EQ(XCryptKeyTransport::CheckPeerKey(pPeer.Get()) == 0, c.bTaken) << c.e << ", " << c.n;
  }
  QebPtr<XCryptPubKey> pEmpty = new XCryptPubKey;
  EXPECT_EQ(XCryptKeyTransport::CheckPeerKey(pEmpty.Get()), E_FAIL);
}

TEST_F(XCryptKeyTest, ANumberFromPacketBytesTakesNoMoreWordsThanTheBytesLeftOrTheBound) {
  XCryptNumber n;
  s_pKey->GetModulus(n);
  uint8_t packet[80];
  uint32_t uUsed = 0;
  ASSERT_EQ(XCryptKeyTransport::WriteNumber(n, packet, sizeof(packet), &uUsed), 0);
  // 4 bytes of word count and 17 x 4 bytes of words.
  EXPECT_EQ(uUsed, 72u);
  EXPECT_EQ(XCryptKeyTransport::WriteNumber(n, packet, 71, &uUsed), E_FAIL);
  XCryptNumber back;
  ASSERT_EQ(XCryptKeyTransport::ReadNumber(packet, 72, back, &uUsed), 0);
  EXPECT_EQ(uUsed, 72u);
  EXPECT_EQ(back.Compare(n), 0);
  EXPECT_EQ(XCryptKeyTransport::ReadNumber(packet, 71, back, &uUsed), E_FAIL) << "one byte short";
  // A count of 0xFFFFFFFF: in 32 bits 4 + 4 x count wraps round to 0, which would look as if it
  // fitted the 8 bytes.
  const uint8_t huge[8] = {0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0};
  EXPECT_EQ(XCryptKeyTransport::ReadNumber(huge, sizeof(huge), back, &uUsed), E_FAIL);
  // All 65 words are present here, so the bound on the count is what refuses it, not the bytes
  // left.
  std::vector<uint8_t> wide(4 + 65 * 4, 1);
  wide[0] = 65;
  wide[1] = wide[2] = wide[3] = 0;
  EXPECT_EQ(XCryptKeyTransport::ReadNumber(wide.data(), static_cast<uint32_t>(wide.size()), back, &uUsed), E_FAIL);
  EXPECT_EQ(back.Compare(n), 0) << "a refused number leaves the old one";
}

TEST_F(XCryptKeyTest, ThePrimeSearchStaysInsideItsRange) {
  QebPtr<XCryptRandom> pRandom = new XCryptRandom;
  pRandom->SetEngines(QebPtr<IXCryptSymKey>(new XCryptSymKey).Get(),
                      QebPtr<IXCryptHasher>(new XCryptHasher).Get());
  for (int i = 0; i < 20; ++i) {
    XCryptNumber p = FromValue(1);
    // The odd candidates from 14 to 20 are 15, 17 and 19, and 15 = 3 x 5 is composite, which
    // leaves the two answers accepted below.
    ASSERT_EQ(XCryptPriKey::RandomPrime(p, FromValue(14), FromValue(20), 2, pRandom.Get()), 0);
    EXPECT_TRUE(p.Compare(FromValue(17)) == 0 || p.Compare(FromValue(19)) == 0) << ToInteger(p);
    // 25 and 27 fail trial division; the prime 29 lies past the range.
    EXPECT_EQ(XCryptPriKey::RandomPrime(p, FromValue(24), FromValue(28), 2, pRandom.Get()), E_FAIL);
  }
}

TEST(XCryptPriKeyTest, AnEmptyKeyHasNoPublicHalfAndCannotSign) {
  QebPtr<XCryptPriKey> pKey = new XCryptPriKey;
  XCryptNumber out;
  EXPECT_EQ(pKey->Sign(FromValue(5), out), E_FAIL);
  EXPECT_EQ(pKey->GetPublicKey(), nullptr);
}
