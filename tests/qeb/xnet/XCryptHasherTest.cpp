/*
 * Checks the SHA-256 hasher against published digests and against Crypto++. The hasher carries a
 * running message between calls: Update adds to it, Final writes the digest and begins again, and
 * Hash does a whole message in one call. Each test takes one hasher and reuses it across messages,
 * so state left over from one message would spoil the next digest.
 */
#include "qeb/xnet/XCryptHasher.h"

#include <cryptopp/sha.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/Qebmo.h"

namespace {

std::string HexOf(const uint8_t* p, size_t n) {
  std::string s;
  // Two hexadecimal digits and the terminating zero that snprintf writes.
  char sz[3];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(sz, sizeof(sz), "%02x", p[i]);
    s += sz;
  }
  return s;
}

QebPtr<IXCryptHasher> MakeHasher() {
  Qebmo::GetInstance()->RegisterClass(&XCryptHasher::c_class);
  QebPtr<IXCryptHasher> p;
  p.Attach(QebCreateCryptHasher());
  return p;
}

}  // namespace

TEST(XCryptHasherTest, TheStandardsExamplesComeOutOfHashAndOfFinal) {
  QebPtr<IXCryptHasher> pHasher = MakeHasher();
  ASSERT_TRUE(pHasher);
  struct Case {
    const char* pszMessage;
    const char* pszDigest;
  };
  const Case kCases[] = {
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
  };
  for (const Case& c : kCases) {
    const uint32_t uLength = static_cast<uint32_t>(std::string(c.pszMessage).size());
    uint8_t digest[IXCryptHasher::kDigestSize];
    pHasher->Hash(c.pszMessage, uLength, digest);
    EXPECT_EQ(HexOf(digest, sizeof(digest)), c.pszDigest) << '"' << c.pszMessage << '"';
    // The same message goes through Update and Final on the same object, without a Reset, so Hash
    // must leave nothing pending.
    pHasher->Update(c.pszMessage, uLength);
    pHasher->Final(digest);
    EXPECT_EQ(HexOf(digest, sizeof(digest)), c.pszDigest) << '"' << c.pszMessage << '"';
  }
}

TEST(XCryptHasherTest, AMessageFedByteByByteHashesAsInOnePieceAcrossThePaddingBoundaries) {
  QebPtr<IXCryptHasher> pHasher = MakeHasher();
  // SHA-256 pads with at least one byte and an 8-byte length to a multiple of 64: 55 + 9 = 64 fits
  // one block, 56 spills into a second, and 119 and 120 do the same one block later.
  for (const uint32_t uLength : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 1200u}) {
    std::vector<uint8_t> message(uLength);
    for (uint32_t i = 0; i < uLength; ++i) message[i] = static_cast<uint8_t>(i * 31 + uLength);
    uint8_t whole[32], pieces[32], reference[32];
    pHasher->Update(message.data(), uLength);
    pHasher->Final(whole);
    for (uint32_t i = 0; i < uLength; ++i) {
      pHasher->Update(&message[i], 1);
      pHasher->Update(nullptr, 0);  // nothing
    }
    pHasher->Final(pieces);
    CryptoPP::SHA256().CalculateDigest(reference, message.data(), message.size());
    EXPECT_EQ(HexOf(whole, 32), HexOf(reference, 32)) << uLength << " bytes";
    EXPECT_EQ(HexOf(pieces, 32), HexOf(reference, 32)) << uLength << " bytes";
  }
}

TEST(XCryptHasherTest, FinalStartsANewMessageAndHashDropsWhatWasPending) {
  QebPtr<IXCryptHasher> pHasher = MakeHasher();
  const std::string kEmpty = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
  uint8_t digest[32];
  pHasher->Final(digest);
  EXPECT_EQ(HexOf(digest, 32), kEmpty);
  pHasher->Final(digest);
  EXPECT_EQ(HexOf(digest, 32), kEmpty);

  pHasher->Update("xyz", 3);
  // With "xyz" pending, the digest must be that of "abc" alone and not of "xyzabc".
  pHasher->Hash("abc", 3, digest);
  EXPECT_EQ(HexOf(digest, 32), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  pHasher->Update("xyz", 3);
  pHasher->Reset();
  pHasher->Final(digest);
  EXPECT_EQ(HexOf(digest, 32), kEmpty);
}
