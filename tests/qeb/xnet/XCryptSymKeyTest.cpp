/*
 * Checks a symmetric cipher with a 32-byte key from the inside out: first single 16-byte blocks,
 * then the keystream mode built on them, then the key's passage through a stream, and last a file
 * wrapper that encrypts on Write and decrypts on Read. The expected keystream is rebuilt by hand
 * from EncryptBlock, so the block test underlies the later ones. The file tests rest on one rule:
 * a call starts its keystream at its own size, so data must be read back in pieces of the sizes in
 * which it was written.
 */
#include "qeb/xnet/XCryptSymKey.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/qeb/stream/StreamTestSupport.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xnet/XCryptSymKeyFile.h"

namespace {

// Takes the digits in pairs, so "0a1" gives the single byte 0x0a and a lone last digit is dropped.
std::vector<uint8_t> Hex(const char* pszHex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; pszHex[i] && pszHex[i + 1]; i += 2)
    out.push_back(static_cast<uint8_t>(std::stoul(std::string(pszHex + i, 2), nullptr, 16)));
  return out;
}

QebPtr<XCryptSymKey> MakeKey(const uint8_t* pKey) {
  QebPtr<XCryptSymKey> p = new XCryptSymKey;
  p->SetKey(pKey);
  return p;
}

class XCryptFileTest : public ::testing::Test {
 protected:
  void SetUp() override { Qebmo::GetInstance()->RegisterClass(&XCryptSymKey::c_class); }
  streamtest::TempDir m_Dir{"xcrypt"};
  uint8_t m_Key[32] = "Zarns0123456789ABCDEF0123456789";  // 31 characters and a zero
};

}  // namespace

TEST(XCryptSymKeyTest, TheAes256ExampleOfTheStandardGoesThereAndBack) {
  const std::vector<uint8_t> key = Hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
  const std::vector<uint8_t> plain = Hex("00112233445566778899aabbccddeeff");
  const std::vector<uint8_t> expected = Hex("8ea2b7ca516745bfeafc49904b496089");
  QebPtr<XCryptSymKey> pKey = MakeKey(key.data());
  uint8_t out[16];
  pKey->EncryptBlock(plain.data(), out);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 16), expected);
  pKey->DecryptBlock(out, out);  // in place
  EXPECT_EQ(std::vector<uint8_t>(out, out + 16), plain);
  EXPECT_EQ(std::memcmp(pKey->GetKey(), key.data(), 32), 0);
}

TEST(XCryptSymKeyTest, CounterModeStartsItsCounterAtTheOffsetItself) {
  uint8_t key[32];
  for (int i = 0; i < 32; ++i) key[i] = static_cast<uint8_t>(i * 7 + 1);
  QebPtr<XCryptSymKey> pKey = MakeKey(key);
  // Builds one keystream block: the counter sits little-endian in the low eight bytes and the
  // upper eight stay zero, so 16 becomes 0x10 followed by fifteen zeros.
  auto Block = [&](uint64_t uCounter) {
    uint8_t counter[16] = {}, out[16];
    for (int i = 0; i < 8; ++i) counter[i] = static_cast<uint8_t>(uCounter >> (8 * i));
    pKey->EncryptBlock(counter, out);
    return std::vector<uint8_t>(out, out + 16);
  };
  // Encrypting zeros yields the bare keystream, since combining a byte with zero leaves it
  // unchanged, so the output can be compared with Block directly.
  const std::vector<uint8_t> zeros(32, 0);
  std::vector<uint8_t> out(32);
  pKey->Encrypt(0, zeros.data(), out.data(), 32);
  std::vector<uint8_t> expected = Block(0);
  // The second block's counter is 16, not 1: it advances by the block's size in bytes.
  const std::vector<uint8_t> b16 = Block(16);
  expected.insert(expected.end(), b16.begin(), b16.end());
  EXPECT_EQ(out, expected);

  // From offset 5, eleven bytes: bytes 5 to 15 of the block for 5, not of
  // the block for 0.
  std::vector<uint8_t> tail(11);
  pKey->Encrypt(5, zeros.data(), tail.data(), 11);
  const std::vector<uint8_t> b5 = Block(5);
  EXPECT_EQ(tail, std::vector<uint8_t>(b5.begin() + 5, b5.end()));
  EXPECT_NE(tail, std::vector<uint8_t>(expected.begin() + 5, expected.begin() + 16));

  // There and back at any offset; size 0 changes nothing.
  std::vector<uint8_t> text(100);
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<uint8_t>(i);
  std::vector<uint8_t> work = text;
  // The offset is 13 below 2^64, so the step of 16 to the second block overflows 64 bits. The
  // round trip shows that both directions agree there, not which counter value follows.
  pKey->Encrypt(0xFFFFFFFFFFFFFFF0ull + 3, work.data(), work.data(), 100);  // the counter wraps
  EXPECT_NE(work, text);
  pKey->Decrypt(0xFFFFFFFFFFFFFFF0ull + 3, work.data(), work.data(), 100);
  EXPECT_EQ(work, text);
  pKey->Encrypt(7, work.data(), work.data(), 0);
  EXPECT_EQ(work, text);
}

TEST(XCryptSymKeyTest, TheKeyTravelsThroughAStream) {
  uint8_t key[32];
  for (int i = 0; i < 32; ++i) key[i] = static_cast<uint8_t>(200 - i);
  QebPtr<XCryptSymKey> pKey = MakeKey(key);
  QebPtr<IXMemoryMappedStream> pStream;
  pStream.Attach(QebCreateMemoryStream(false));
  EXPECT_EQ(pKey->Write(pStream.Get()), 0);
  // Write leaves the position behind the key, so without this Read would start at the end.
  pStream->Seek(0, XSTREAM_SEEK_SET, nullptr);
  QebPtr<XCryptSymKey> pCopy = new XCryptSymKey;
  EXPECT_EQ(pCopy->Read(pStream.Get()), 0);
  uint8_t a[16] = {1, 2, 3}, b[16], c[16];
  // Equal cipher text shows that Read also leaves the copy ready to encrypt, which comparing the
  // key bytes would not.
  pKey->EncryptBlock(a, b);
  pCopy->EncryptBlock(a, c);
  EXPECT_EQ(std::memcmp(b, c, 16), 0);
}

TEST_F(XCryptFileTest, AFileReadWholeUsesTheKeystreamOfItsSize) {
  std::string plain(1000, '\0');
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<char>('a' + i % 26);
  const std::string path = m_Dir.Path("data.rpg");
  {
    XCryptSymKeyFile file;
    ASSERT_EQ(file.Open(path.c_str(), kOpen_Write, m_Key), 0);
    uint32_t uWritten = 0;
    EXPECT_EQ(file.Write(plain.data(), 1000, &uWritten), 0);
    EXPECT_EQ(uWritten, 1000u);
    EXPECT_EQ(file.Close(), 0);
    EXPECT_EQ(file.Close(), E_FAIL);
  }
  // On disk: the plain bytes combined with the blocks for 1000, 1016...
  // from keystream byte 8.
  const std::string cipher = m_Dir.Read("data.rpg");
  ASSERT_EQ(cipher.size(), 1000u);
  QebPtr<XCryptSymKey> pKey = MakeKey(m_Key);
  // 0x03E8 is 1000, low byte first, and 1000 % 16 = 8, so the file's first eight bytes use block
  // bytes 8 to 15.
  uint8_t counter[16] = {0xE8, 0x03}, block[16];
  pKey->EncryptBlock(counter, block);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(static_cast<uint8_t>(cipher[static_cast<size_t>(i)] ^ plain[static_cast<size_t>(i)]), block[8 + i]);

  XCryptSymKeyFile file;
  ASSERT_EQ(file.Open(path.c_str(), kOpen_Read, m_Key), 0);
  XStreamStats stats;
  ASSERT_EQ(file.Stat(&stats), 0);
  EXPECT_EQ(stats.uSize, 1000u);
  std::string whole(1000, '\0');
  uint32_t uRead = 0;
  // One call of 1000 bytes matches the one Write of 1000, so both use the same keystream.
  EXPECT_EQ(file.Read(whole.data(), 1000, &uRead), 0);
  EXPECT_EQ(uRead, 1000u);
  EXPECT_EQ(whole, plain);

  // Two reads of 500 each start their own keystream at 500.
  file.Seek(0, XSTREAM_SEEK_SET, nullptr);
  std::string halves(1000, '\0');
  file.Read(halves.data(), 500, nullptr);
  file.Read(halves.data() + 500, 500, nullptr);
  EXPECT_NE(halves, plain);
  EXPECT_EQ(file.Flush(), 0);  // the host file's own Flush
  EXPECT_EQ(file.Close(), 0);
  EXPECT_EQ(file.Flush(), E_NOTIMPL);

  IXMemoryMappedStream* pPlain = nullptr;
  ASSERT_EQ(QebReadCryptFile(path.c_str(), m_Key, &pPlain), 0);
  XStreamBuffer buffer;
  pPlain->GetBuffer(&buffer);
  XStreamStats memoryStats;
  pPlain->Stat(&memoryStats);
  // The string copies the bytes before Release, since the buffer belongs to the stream.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.pData), memoryStats.uSize), plain);
  pPlain->Release();
}

TEST_F(XCryptFileTest, AFileThatCannotBeOpenedLeavesTheStreamClosed) {
  XCryptSymKeyFile file;
  // Failure codes are negative, so this accepts whichever one the host gives.
  EXPECT_LT(file.Open(m_Dir.Path("missing.rpg").c_str(), kOpen_Read | kOpen_NoFileEvent, m_Key), 0);
  EXPECT_FALSE(file.IsOpen());
  char c;
  EXPECT_EQ(file.Read(&c, 1, nullptr), E_FAIL);
  EXPECT_EQ(file.Close(), E_FAIL);
  IXMemoryMappedStream* pPlain = nullptr;
  EXPECT_LT(QebReadCryptFile(m_Dir.Path("missing.rpg").c_str(), m_Key, &pPlain), 0);
  EXPECT_EQ(pPlain, nullptr);
}
