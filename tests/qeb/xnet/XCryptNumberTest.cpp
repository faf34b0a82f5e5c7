/*
 * Tests the big-number class through fixed edge cases and through random operands compared with
 * Crypto++. Arithmetic calls write their result into the number they are called on and report
 * failure by HRESULT. The later tests cover what lies beneath: copies share words until one is
 * written, freed storage goes to a pool by size, and the stream form is a word count followed by
 * the words, lowest first.
 */
#include "qeb/xnet/XCryptNumber.h"

#include <cryptopp/integer.h>
#include <cryptopp/nbtheory.h>
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/qeb/xnet/XCryptNumberTestSupport.h"

using CryptoPP::Integer;
using xcrypttest::FromHex;
using xcrypttest::FromInteger;
using xcrypttest::FromValue;
using xcrypttest::ToInteger;

namespace {

Integer RandomInteger(std::mt19937& rng, uint32_t uMaxWords) {
  // Between 1 and uMaxWords words; the top one may be zero, so x can turn out shorter, or even 0.
  const uint32_t uWords = 1 + rng() % uMaxWords;
  Integer x;
  for (uint32_t i = 0; i < uWords; ++i) x = (x << 32) + Integer(static_cast<CryptoPP::word>(rng()));
  // Some operands with words of all ones or zeros, which the division's
  // estimates find hardest.
  if (rng() % 4 == 0) x = (Integer::Power2(32 * uWords) - 1) >> (rng() % 32);
  // A lone high bit plus 0, 1 or 2 tends to leave the middle words zero; this may replace the
  // all-ones value chosen above.
  if (rng() % 5 == 0) x = Integer::Power2(rng() % (32 * uWords)) + Integer(static_cast<CryptoPP::word>(rng() % 3));
  return x;
}

}  // namespace

TEST(XCryptNumberTest, CompareGoesByWordCountsFirst) {
  struct Case {
    const char* a;
    const char* b;
    int32_t iExpected;
  };
  const Case kCases[] = {
      {"0", "0", 0},
      {"1", "ffffffff", -1},
      {"100000000", "ffffffff", 1},  // two words above one, whatever the words
      {"ffffffff00000000", "100000001", 1},
      {"100000001", "100000002", -1},
      {"123456789abcdef0123", "123456789abcdef0123", 0},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(FromHex(c.a).Compare(FromHex(c.b)), c.iExpected) << c.a << " vs " << c.b;
    EXPECT_EQ(FromHex(c.b).Compare(FromHex(c.a)), -c.iExpected) << c.b << " vs " << c.a;
  }
}

TEST(XCryptNumberTest, SubtractionAndDivisionAtTheirEdges) {
  const XCryptNumber a = FromHex("123456789abcdef00000000000000001");
  XCryptNumber r;
  ASSERT_EQ(r.Subtract(a, a), 0);
  // Zero is one zero word and not an empty number, which Add refuses as an operand further down.
  EXPECT_EQ(r.GetLength(), 1u);
  EXPECT_EQ(r.GetWords()[0], 0u);
  // There are no negative numbers, so 5 - 6 is an error.
  EXPECT_EQ(r.Subtract(FromValue(5), FromValue(6)), E_FAIL);

  struct Case {
    const char *a, *b, *q, *r;
  };
  const Case kCases[] = {
      {"5", "7", "0", "5"},
      {"10000000000000000", "100000001", "ffffffff", "1"},  // 2^64 by 2^32 + 1
      {"ffffffffffffffffffffffff", "ffffffff", "10000000100000001", "0"},
      {"ffffffffffffffffffffffff", "fffffffe", "10000000200000004", "7"},
      {"7", "7", "1", "0"},
  };
  // The fourth row worked out: with B = 2^32 the dividend is B^3 - 1 and the divisor B - 2; B^3 -
  // 8 = (B - 2)(B^2 + 2B + 4), so the quotient's words are 1, 2, 4 and 7 is left over.
  for (const Case& c : kCases) {
    XCryptNumber q, rem;
    ASSERT_EQ(q.DivMod(rem, FromHex(c.a), FromHex(c.b)), 0) << c.a << " / " << c.b;
    EXPECT_EQ(q.Compare(FromHex(c.q)), 0) << c.a << " / " << c.b;
    EXPECT_EQ(rem.Compare(FromHex(c.r)), 0) << c.a << " / " << c.b;
  }
  XCryptNumber q, rem;
  EXPECT_EQ(q.DivMod(rem, FromHex("123456789"), FromValue(0)), E_FAIL);
  EXPECT_EQ(q.Mod(FromValue(1), FromValue(0)), E_FAIL);
  // A shift stays within one word: 0 to 31 bits are taken, as in the random rounds below, and 32
  // is refused.
  EXPECT_EQ(q.ShiftLeft(FromValue(1), 32), E_FAIL);
  EXPECT_EQ(q.ShiftRight(FromValue(1), 32), E_FAIL);
  EXPECT_EQ(q.Add(XCryptNumber(), FromValue(1)), E_FAIL) << "an empty operand";
}

TEST(XCryptNumberTest, ProbablePrimesPassTrialDivisionAndTheFermatTest) {
  struct Case {
    uint32_t n;
    bool bPrime;
  };
  // The small primes divide themselves; 341 = 11 x 31 fools the Fermat test
  // but not trial division; 29341 = 13 x 37 x 61 too; 1009 passes.
  const Case kCases[] = {{3, false}, {5, false}, {7, false}, {11, false}, {13, false}, {15, false},
                         {17, true}, {19, true}, {341, false}, {29341, false}, {1009, true}, {1007, false}};
  for (const Case& c : kCases) {
    // Starts as the wrong answer, so a call that leaves it unset fails the check.
    bool bPrime = !c.bPrime;
    ASSERT_EQ(FromValue(c.n).IsProbablePrime(&bPrime), 0);
    EXPECT_EQ(bPrime, c.bPrime) << c.n;
  }
  XCryptNumber power;
  // 2^10 = 1024 = 3 x 341 + 1, so 2^340 leaves 1 and 2^341 leaves 2, just as if 341 were prime.
  ASSERT_EQ(power.ModExp(FromValue(2), FromValue(341), FromValue(341)), 0);
  EXPECT_EQ(power.Compare(FromValue(2)), 0);
  // 2^127 - 1 is prime.
  bool bPrime = false;
  ASSERT_EQ(FromHex("7fffffffffffffffffffffffffffffff").IsProbablePrime(&bPrime), 0);
  EXPECT_TRUE(bPrime);
  ASSERT_EQ(power.ModExp(FromValue(7), FromValue(0), FromValue(10)), 0);
  EXPECT_EQ(power.Compare(FromValue(1)), 0) << "the exponent 0 gives 1";
}

TEST(XCryptNumberTest, ArithmeticOnRandomOperandsAgreesWithCryptoPlusPlus) {
  // A fixed seed gives the same operands on each run, so a failure can be repeated.
  std::mt19937 rng(163);
  for (int iRound = 0; iRound < 300; ++iRound) {
    const Integer a = RandomInteger(rng, 20), b = RandomInteger(rng, 12);
    Integer m = RandomInteger(rng, 10);
    if (m.IsZero()) m = 1;
    const XCryptNumber xa = FromInteger(a), xb = FromInteger(b), xm = FromInteger(m);
    XCryptNumber r, rem;
    ASSERT_EQ(r.Add(xa, xb), 0);
    EXPECT_EQ(ToInteger(r), a + b);
    ASSERT_EQ(r.Multiply(xa, xb), 0);
    EXPECT_EQ(ToInteger(r), a * b);
    if (!b.IsZero()) {
      ASSERT_EQ(r.DivMod(rem, xa, xb), 0);
      EXPECT_EQ(ToInteger(r), a / b) << a << " / " << b;
      EXPECT_EQ(ToInteger(rem), a % b) << a << " % " << b;
    }
    const Integer e = RandomInteger(rng, 6);
    if (!e.IsZero()) {
      ASSERT_EQ(r.ModExp(xa, FromInteger(e), xm), 0);
      EXPECT_EQ(ToInteger(r), a_exp_b_mod_c(a, e, m)) << a << " ^ " << e << " mod " << m;
    }
    ASSERT_EQ(r.Gcd(xa, xb), 0);
    EXPECT_EQ(ToInteger(r), Integer::Gcd(a, b));
    const Integer g = Integer::Gcd(a, m);
    // An inverse exists only when a and m share no factor; for example 4 has none modulo 6, as
    // both are even.
    if (g == 1) {
      ASSERT_EQ(r.ModInverse(xa, xm), 0) << a << " mod " << m;
      EXPECT_EQ(ToInteger(r), a.InverseMod(m)) << a << " mod " << m;
    } else {
      EXPECT_EQ(r.ModInverse(xa, xm), E_FAIL) << a << " and " << m << " share " << g;
    }
    const uint32_t k = rng() % 32;
    ASSERT_EQ(r.ShiftLeft(xa, k), 0);
    EXPECT_EQ(ToInteger(r), a << k);
    ASSERT_EQ(r.ShiftRight(xa, k), 0);
    EXPECT_EQ(ToInteger(r), a >> k);
    EXPECT_EQ(r.IsValid(), 0);
  }
}

TEST(XCryptNumberTest, NumbersShareRepresentationsAndMayBeTheirOwnOperands) {
  XCryptNumber a = FromHex("fedcba9876543210fedcba98");
  XCryptNumber b = a;
  EXPECT_EQ(a.GetWords(), b.GetWords()) << "a copy shares the words";
  // The target is also both operands and shares its words with b, so the sum has to go to fresh
  // storage.
  ASSERT_EQ(a.Add(a, a), 0);
  EXPECT_EQ(ToInteger(a), ToInteger(b) * 2);
  EXPECT_EQ(ToInteger(b), Integer("0xfedcba9876543210fedcba98")) << "the copy kept its value";
  ASSERT_EQ(b.Multiply(b, b), 0);
  ASSERT_EQ(b.Mod(b, a), 0);
  EXPECT_EQ(ToInteger(b), (Integer("0xfedcba9876543210fedcba98").Squared()) % ToInteger(a));

  // An unshared target with room is written in place.
  XCryptNumber c = FromHex("ffffffffffffffffffffffff");
  const uint32_t* pWords = c.GetWords();
  // 9 needs one word and c has room for three.
  ASSERT_EQ(c.SetValue(9), 0);
  EXPECT_EQ(c.GetWords(), pWords);

  // A freed representation is wiped and pooled by its size, and reused.
  XCryptNumber::FreePool();
  XCryptNumber d = FromHex("1111111122222222333333334444444455555555");
  const uint32_t* pFreed = d.GetWords();
  // d held the only reference, so this assignment frees the five words.
  d = XCryptNumber();
  EXPECT_EQ(XCryptNumber::GetPoolCountForTesting(), 1u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(pFreed[i], 0u);
  XCryptNumber e;
  ASSERT_EQ(e.Allocate(5), 0);
  EXPECT_EQ(e.GetWords(), pFreed);
  EXPECT_EQ(XCryptNumber::GetPoolCountForTesting(), 0u);
  XCryptNumber::FreePool();
}

TEST(XCryptNumberTest, TheStreamFormRoundTripsAndBadCountsAreRefused) {
  const XCryptNumber x = FromHex("0123456789abcdef0123456789abcdef01");
  QebPtr<IXMemoryMappedStream> pStream;
  pStream.Attach(QebCreateMemoryStream(nullptr, 0));
  ASSERT_EQ(x.Write(pStream.Get()), 0);
  ASSERT_EQ(pStream->Seek(0, XSTREAM_SEEK_SET, nullptr), 0);
  XCryptNumber y;
  ASSERT_EQ(y.Read(pStream.Get()), 0);
  EXPECT_EQ(y.Compare(x), 0);

  const auto ReadWords = [](const std::vector<uint32_t>& words) {
    QebPtr<IXMemoryMappedStream> p;
    p.Attach(QebCreateMemoryStream(words.data(), static_cast<uint32_t>(words.size() * 4)));
    // 77 marks the number as untouched, so a failed Read can be seen to leave it alone.
    XCryptNumber n = FromValue(77);
    const HRESULT hr = n.Read(p.Get());
    return std::make_pair(hr, n);
  };
  EXPECT_EQ(ReadWords({0}).first, E_FAIL) << "no words";
  // All 65 words are there, so the count alone is at fault; 64 is the highest accepted.
  std::vector<uint32_t> tooMany(66, 1);
  tooMany[0] = 65;
  EXPECT_EQ(ReadWords(tooMany).first, E_FAIL) << "above the bound";
  std::vector<uint32_t> atBound(65, 1);
  atBound[0] = 64;
  EXPECT_EQ(ReadWords(atBound).first, 0);
  const auto shortRead = ReadWords({3, 1, 2});
  EXPECT_NE(shortRead.first, 0) << "the stream ends early";
  EXPECT_EQ(shortRead.second.Compare(FromValue(77)), 0) << "nothing changed";
  // Words come lowest first, so 5, 0, 0 is 5 with two empty words above it.
  const auto padded = ReadWords({3, 5, 0, 0});
  ASSERT_EQ(padded.first, 0);
  EXPECT_EQ(padded.second.GetLength(), 1u) << "leading zero words are dropped";
}
