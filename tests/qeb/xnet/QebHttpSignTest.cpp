/*
 * Checks the base64, SHA-256 and HMAC helpers against fixed values, and then the signing of
 * requests that is built on HMAC. The helper tests need no setup, while the signing test runs in a
 * fixture that starts the Datum system and sets the credentials. A signature depends on the time
 * of signing, so the test reads the timestamp back from the headers and signs the expected text
 * again with it. The last check ties QebHttpSignature itself to the HMAC helper, without which
 * those comparisons would only show that it agrees with itself.
 */
#include "qeb/xnet/QebHttpSign.h"

#include <gtest/gtest.h>

#include <string>

#include "qeb/qebscript/Datum.h"
#include "qeb/xnet/QebBase64.h"
#include "qeb/xnet/QebSha256.h"
#include "qeb/xnet/XHttpRequestInfo.h"

namespace {

// Two digits per byte, high half first, so 0x0a gives "0a" and 32 bytes give 64 characters.
std::string Hex(const uint8_t* p, size_t n) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += kHex[p[i] >> 4];
    out += kHex[p[i] & 15];
  }
  return out;
}

// A null value text becomes an empty string, as a std::string must not be built from null. The
// child is used unchecked, so the index has to exist.
std::string Header(const XHttpRequestInfo& info, uint32_t uIndex) {
  const QebScript::Datum* pChild = info.Headers->GetChild(uIndex);
  return std::string(pChild->GetNameText()) + "=" + (pChild->GetValueText() ? pChild->GetValueText() : "");
}

// Datum has to be started before a request info is made, since its headers and body are Datum
// objects; those in the test body are gone before ShutdownSystem runs. The credentials belong to
// no object, so they are emptied again for whatever test comes next.
class QebHttpSignTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QebScript::Datum::InitSystem();
    QebHttpSetCredentials("s3cret", "zarns");
  }
  void TearDown() override {
    QebHttpSetCredentials("", "");
    QebScript::Datum::ShutdownSystem();
  }
};

}  // namespace

TEST(QebBase64Test, EncodesWithPaddingAndDecodesUpToTheFirstForeignCharacter) {
  EXPECT_EQ(QebBase64Encode("", 0), "");
  EXPECT_EQ(QebBase64Encode("f", 1), "Zg==");
  EXPECT_EQ(QebBase64Encode("fo", 2), "Zm8=");
  EXPECT_EQ(QebBase64Encode("foo", 3), "Zm9v");
  // The length is given because of the zero byte. The 24 bits ff fe 00 split into 63, 63, 56 and
  // 0, which are '/', '/', '4' and 'A'.
  EXPECT_EQ(QebBase64Encode(std::string("\xff\xfe\x00", 3)), "//4A");
  const struct {
    const char* pszText;
    std::string expected;
  } kCases[] = {
      {"Zm9vYmFy", "foobar"},
      {"Zm9v\nYmFy", "foo"},  // a line break ends the value
      {"Zg\nZm9v", "f"},
      {"Zm8=Zm9v", "fo"},     // so does the first pad character
      {"Zm9vY", "foo"},       // one leftover character gives nothing
      {"//4A", std::string("\xff\xfe\x00", 3)},
      {"", ""},
      {"*Zm9v", ""},
  };
  for (const auto& c : kCases) EXPECT_EQ(QebBase64Decode(std::string(c.pszText)), c.expected) << c.pszText;
  // With the length of 9 the zero byte is inside the string; decoding stops there like at any
  // other foreign character.
  const std::string zeroEnded("Zm9v\0Zm9v", 9);
  EXPECT_EQ(QebBase64Decode(zeroEnded), "foo");
}

TEST(QebSha256Test, DigestsAndMacsFollowTheStandards) {
  uint8_t digest[32];
  QebSha256("abc", 3, digest);
  EXPECT_EQ(Hex(digest, 32), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  QebSha256("", 0, digest);
  EXPECT_EQ(Hex(digest, 32), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // These 56 bytes leave no room in a 64-byte block for the end marker and the 8-byte length (56 +
  // 1 + 8 = 65), so the padding runs into a second block.
  const std::string two = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  QebSha256(two.data(), two.size(), digest);
  EXPECT_EQ(Hex(digest, 32), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // Fed in uneven pieces, a million "a".
  QebSha256State state;
  QebSha256Init(&state);
  // 997 is no multiple of the block size, so pieces end at changing places within a block. The
  // million takes 1003 full pieces and a last one of 9 bytes.
  const std::string piece(997, 'a');
  size_t uLeft = 1000000;
  while (uLeft > 0) {
    const size_t n = uLeft < piece.size() ? uLeft : piece.size();
    QebSha256Update(&state, piece.data(), n);
    uLeft -= n;
  }
  QebSha256Final(&state, digest);
  EXPECT_EQ(Hex(digest, 32), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");

  // RFC 4231 case 2, then a key of 65 bytes against its digest.
  uint8_t mac[32];
  const std::string message = "what do ya want for nothing?";
  QebHmacSha256("Jefe", 4, message.data(), message.size(), mac);
  EXPECT_EQ(Hex(mac, 32), "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  // One byte more than the 64-byte block: HMAC then uses the key's digest in its place, so both
  // ways must give the same result.
  const std::string longKey(65, '\xaa');
  uint8_t keyDigest[32], viaDigest[32];
  QebSha256(longKey.data(), longKey.size(), keyDigest);
  QebHmacSha256(longKey.data(), longKey.size(), message.data(), message.size(), mac);
  QebHmacSha256(keyDigest, 32, message.data(), message.size(), viaDigest);
  EXPECT_EQ(Hex(mac, 32), Hex(viaDigest, 32));

  // Final leaves the state ready for a new message under the same key.
  QebHmacSha256State hmac;
  QebHmacSha256Init(&hmac, "Jefe", 4);
  QebHmacSha256Update(&hmac, "x", 1);
  // This result is thrown away. The second one matches only if nothing of "x" is left in the
  // state.
  QebHmacSha256Final(&hmac, mac);
  QebHmacSha256Update(&hmac, message.data(), message.size());
  QebHmacSha256Final(&hmac, mac);
  EXPECT_EQ(Hex(mac, 32), "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST_F(QebHttpSignTest, TheRequestSignatureCoversMethodPathTimestampAndBody) {
  const struct {
    const char* pszUrl;
    const char* pszPath;
  } kPaths[] = {
      {"https://api.example.invalid:8443/v1/players/7?fields=name&x=1", "/v1/players/7"},
      {"https://api.example.invalid", ""},
      {"https://api.example.invalid?q=1", ""},
      {"api.example.invalid/a/b", "/a/b"},
  };
  for (const auto& c : kPaths) EXPECT_EQ(QebHttpUrlPath(c.pszUrl), c.pszPath) << c.pszUrl;

  XHttpRequestInfo info;
  info.Url = "https://api.example.invalid:8443/v1/players/7?fields=name";
  info.RequestMethod = "GET";
  QebHttpSignRequest(info);
  ASSERT_EQ(info.Headers->GetChildCount(), 3u);
  EXPECT_EQ(Header(info, 0), "Api-Client=zarns");
  const std::string timestamp = info.Headers->GetChild(1u)->GetValueText();
  EXPECT_STREQ(info.Headers->GetChild(1u)->GetNameText(), "Api-Timestamp");
  EXPECT_EQ(timestamp.size(), 19u);
  // The signed text is the method in lower case, the path without its query, and the timestamp; an
  // empty body adds nothing.
  EXPECT_EQ(Header(info, 2), "Api-Signature=" + QebHttpSignature("get/v1/players/7" + timestamp));

  XHttpRequestInfo noPath;
  noPath.Url = "http://api.example.invalid";
  noPath.RequestMethod = "POST";
  noPath.Body->SetValueText("{}");
  QebHttpSignRequest(noPath);
  const std::string t2 = noPath.Headers->GetChild(1u)->GetValueText();
  // The empty path leaves no gap, and the body comes last, after the timestamp.
  EXPECT_EQ(Header(noPath, 2), "Api-Signature=" + QebHttpSignature("post" + t2 + "{}"));

  XHttpRequestInfo body;
  body.Body->SetValueText("payload");
  QebHttpSignBody(body);
  ASSERT_EQ(body.Headers->GetChildCount(), 3u);
  // Signing a body alone spells this header with an underscore, where signing a request uses a
  // hyphen. Its signed text is only the timestamp and the body.
  EXPECT_STREQ(body.Headers->GetChild(1u)->GetNameText(), "Api_Timestamp");
  const std::string t3 = body.Headers->GetChild(1u)->GetValueText();
  EXPECT_EQ(Header(body, 2), "Api-Signature=" + QebHttpSignature(t3 + "payload"));

  // The signature is HMAC-SHA-256 under the secret, in lower-case hex.
  uint8_t mac[32];
  // The key and its length repeat what SetUp sets and have to change along with it.
  QebHmacSha256("s3cret", 6, "abc", 3, mac);
  EXPECT_EQ(QebHttpSignature("abc"), Hex(mac, 32));
}
