/*
 * Runs the packet socket in one process and checks its handshake, framing, ciphering, windows and
 * endings, then the paged remote targets that sit on top of it. Outgoing packets wait in an outbox
 * and reach the other end only when a test passes them to Receive, so an exchange is a loop of
 * stepping the clock, updating both ends, carrying packets and reading. Forged packets are built
 * with the peer's own send key, so they get past the cipher and the check value to the rule under
 * test. The relay test uses a real service process instead, and there the clock follows real time.
 */
#include "qeb/qebplatform/QebPlatformSocketTarg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "qeb/qebplatform/QebPlatformDataDictImpl.h"
#include "qeb/qebplatform/QebPlatformDataFormImpl.h"
#include "qeb/qebplatform/QebPlatformFieldKeys.h"
#include "qeb/qebplatform/QebPlatformLooperTarg.h"
#include "qeb/qebplatform/QebPlatformObject.h"
#include "qeb/qebplatform/QebPlatformRemoteTarg.h"
#include "qeb/qebplatform/QebPlatformSocketSteam.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xnet/QebSha256.h"
#include "qeb/xnet/XCryptHasher.h"
#include "qeb/xnet/XCryptKeyTransport.h"
#include "qeb/xnet/XCryptPriKey.h"
#include "qeb/xnet/XCryptPubKey.h"
#include "qeb/xnet/XCryptRandom.h"
#include "qeb/xnet/XCryptSymKey.h"
#include "sys/store/SysStoreClient.h"
#include "tests/qeb/qebplatform/QebPlatformPeerLinkEnd.h"
#include "tests/support/SourceData.h"
#include "tests/support/StoreServiceProcess.h"

using namespace QebPlatform;

namespace {

// The sockets take their time from a plain function, so the test time lives at namespace scope. It
// moves only when a test or a fixture helper changes it, and a delay or timeout passes only if the
// loop steps it.
float s_fClock = 0.0f;
float SocketTestClock() { return s_fClock; }

// A socket whose packets wait in an outbox until the test delivers them.
class LinkedSocket : public SocketTarg {
 public:
  std::deque<std::vector<uint8_t>> m_Outbox;
  uint32_t m_uSyncs = 0, m_uLocks = 0, m_uData = 0;

 protected:
  // Only the first buffer is kept; the second pair of arguments is ignored. The bytes are copied
  // so that a packet can be delivered after this call returns. The first byte picks the counter,
  // and anything that is neither sync nor lock counts as data.
  void SendPacket(const uint8_t* pIb, uint32_t uIbSize, const uint8_t*, uint32_t) override {
    CountSent(uIbSize);
    m_Outbox.emplace_back(pIb, pIb + uIbSize);
    (pIb[0] == kPrefixSync ? m_uSyncs : pIb[0] == kPrefixLock ? m_uLocks : m_uData)++;
  }
};

// The store target's settings as the program has them.
QebPtr<QebScript::Datum> StoreSettings() { return peerlink::LoadStoreTargetSettings(); }

// Asks for the settings anew on each call, so the expectations follow the configured values and a
// changed setting does not need a changed test.
uint32_t SettingOf(const char* pszName) {
  uint32_t u = 0;
  QebScript::ToNumber(StoreSettings().Get(), pszName, u);
  return u;
}

// A packet with its check value, as the sockets frame sync and lock packets.
std::vector<uint8_t> Framed(std::vector<uint8_t> bytes) {
  // The digest covers the prefix byte as well as the body, and only its first 4 of 32 bytes are
  // appended. A packet altered after this call no longer matches, so tests change fields first and
  // frame last.
  uint8_t digest[32];
  QebSha256(bytes.data(), bytes.size(), digest);
  bytes.insert(bytes.end(), digest, digest + 4);
  return bytes;
}

// Appends a value low byte first, as many bytes as its type has, so callers spell the type out:
// uint16_t{1180} gives 9C 04, while a plain 1180 would give four bytes. Widening to 64 bits first
// keeps the shift valid for narrow types.
template <class T>
void Put(std::vector<uint8_t>& v, T value) {
  for (size_t i = 0; i < sizeof(T); ++i) v.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
}

// Base for the socket tests. The sockets it makes share one private key and one settings object
// and by default the same confab code, so two of them with different device codes can open to each
// other.
class SocketTest : public ::testing::Test {
 protected:
  // Runs once per suite, and so once more for RemoteTest, which inherits it. Each suite therefore
  // gets a key of its own, and the classes are registered again.
  static void SetUpTestSuite() {
    QebScript::Datum::InitSystem();
    for (QebClass* p : {&XCryptSymKey::c_class, &XCryptHasher::c_class, &XCryptRandom::c_class,
                        &XCryptPubKey::c_class, &XCryptPriKey::c_class})
      Qebmo::GetInstance()->RegisterClass(p);
    s_pKey = new XCryptPriKey;
    // The static pointer is a raw one, so it holds a reference of its own. Without it, the last
    // socket of a test to let go of the key could destroy it for the tests that follow.
    s_pKey->AddRef();
    ASSERT_EQ(s_pKey->Generate(XCryptKeyTransport::kModulusBits), 0);
  }
  static void TearDownTestSuite() {
    s_pKey->Release();
    s_pKey = nullptr;
  }
  // The clock is put in place before any socket exists, so no socket starts on real time. Some
  // remote tests call this again midway to start over, which also puts the time back to 100.
  void SetUp() override {
    s_fClock = 100.0f;
    SocketTarg::SetClockForTesting(&SocketTestClock);
    m_pSettings = StoreSettings();
    ASSERT_TRUE(m_pSettings);
  }
  void TearDown() override { SocketTarg::SetClockForTesting(nullptr); }

  ImplPtr<LinkedSocket> NewSocket(uint64_t uDevice, uint64_t uConfab = 77) {
    ImplPtr<LinkedSocket> p = new LinkedSocket;
    p->Initialise(m_pSettings.Get(), uDevice, uConfab, s_pKey);
    return p;
  }

  // Hands every waiting packet of from to to.
  static void Deliver(LinkedSocket& from, SocketTarg& to) {
    // Each packet is moved out and popped before Receive runs, so the outbox may change during the
    // call without touching the bytes being read.
    while (!from.m_Outbox.empty()) {
      const std::vector<uint8_t> packet = std::move(from.m_Outbox.front());
      from.m_Outbox.pop_front();
      to.Receive(packet.data(), static_cast<uint32_t>(packet.size()), nullptr, 0);
    }
  }

  // Steps the clock and both sockets until both are open (or give up).
  static void Open(LinkedSocket& a, LinkedSocket& b) {
    // Gives up after 400 steps, 4 seconds of test time, without failing. Callers must check both
    // results themselves before relying on the link.
    for (int i = 0; i < 400 && (a.GetResult() != kResult_Running || b.GetResult() != kResult_Running); ++i) {
      s_fClock += 0.01f;
      a.Update();
      b.Update();
      Deliver(a, b);
      Deliver(b, a);
    }
  }

  // A data packet from the sender's key with the given plain body.
  static std::vector<uint8_t> ForgeData(SocketTarg& from, const std::vector<uint8_t>& body, uint32_t uOffset) {
    // The check value is taken over the plain bytes, then everything after the prefix is
    // enciphered, check value included, and the cipher offset follows in clear. A 5-byte body
    // gives 1 + 5 + 4 + 4 = 14 bytes, of which 9 are enciphered. The caller chooses the offset and
    // must keep it clear of stretches the sender has used.
    std::vector<uint8_t> packet = {SocketTarg::kPrefixData};
    packet.insert(packet.end(), body.begin(), body.end());
    packet = Framed(packet);
    from.GetSendKey()->Encrypt(uOffset, &packet[1], &packet[1], static_cast<uint32_t>(packet.size() - 1));
    Put(packet, uOffset);
    return packet;
  }

  // The next data packet the socket writes, as sent and deciphered.
  static void NextDataPacket(LinkedSocket& from, std::vector<uint8_t>* pWire, std::vector<uint8_t>* pPlain) {
    // Old packets are thrown away and a whole second is stepped, so that the send delay has run
    // out and the update has a reason to write. The search runs from the back and so takes the
    // last data packet. If there is none, both outputs stay as they were, which is why callers
    // test for empty.
    from.m_Outbox.clear();
    s_fClock += 1.0f;
    from.Update();
    const auto it = std::find_if(from.m_Outbox.rbegin(), from.m_Outbox.rend(),
                                 [](const std::vector<uint8_t>& p) { return p[0] == SocketTarg::kPrefixData; });
    if (it == from.m_Outbox.rend()) return;
    *pWire = *it;
    *pPlain = *it;
    // The offset is the last 4 bytes, in clear. Deciphering skips those and the prefix, hence size
    // minus 5, and leaves the check value in the plain copy. The copy into an integer relies on a
    // little-endian host, as Put writes the low byte first.
    uint32_t uOffset = 0;
    std::memcpy(&uOffset, &(*pPlain)[pPlain->size() - 4], 4);
    from.GetSendKey()->Decrypt(uOffset, &(*pPlain)[1], &(*pPlain)[1], static_cast<uint32_t>(pPlain->size() - 5));
  }

  static XCryptPriKey* s_pKey;
  QebPtr<QebScript::Datum> m_pSettings;
};
XCryptPriKey* SocketTest::s_pKey = nullptr;

}  // namespace

TEST_F(SocketTest, TheStoreSettingsKeepTheirBounds) {
  EXPECT_GE(SettingOf("socket_packet_size"), 512u);
  EXPECT_LE(SettingOf("socket_packet_size"), 1200u);
  EXPECT_GT(SettingOf("ib_send_window_size"), 8u);
  EXPECT_GT(SettingOf("ib_recv_window_size"), 8u);
  // The window settings count in units of 1,024 bytes, the packet size in bytes. With a packet
  // size of 1,200 the window must hold 1,202 bytes, so a setting of 1 would fail and 2 would pass.
  EXPECT_GE(SettingOf("sb_send_window_size") * 1024, SettingOf("socket_packet_size") + 2);
  EXPECT_GE(SettingOf("sb_recv_window_size") * 1024, SettingOf("socket_packet_size") + 2);
  for (const char* pszName : {"socket_recv_death", "socket_lock_death", "socket_sync_delay", "socket_lock_delay",
                              "socket_send_delay", "socket_send_retry", "socket_send_unack_max"})
    EXPECT_GT(SettingOf(pszName), 0u) << pszName;
  ImplPtr<LinkedSocket> p = NewSocket(1);
  EXPECT_EQ(p->GetPacketSize(), SettingOf("socket_packet_size"));
}

TEST_F(SocketTest, ALooperSyncsWithItselfExchangesKeysAndCarriesBothBands) {
  // One object plays both ends: what it sends comes back to itself. That is why the peer's device
  // and socket codes must equal its own once it is open.
  ImplPtr<LooperTarg> pLoop = new LooperTarg;
  EXPECT_TRUE(pLoop->IsKindOf(kClassId_Socket));
  EXPECT_EQ(pLoop->GetClassId(), kClassId_Looper);
  pLoop->Initialise(m_pSettings.Get(), 0x1234, 77, s_pKey);
  for (int i = 0; i < 200 && pLoop->GetResult() != kResult_Running; ++i) {
    s_fClock += 0.05f;
    pLoop->Update();
  }
  ASSERT_EQ(pLoop->GetResult(), kResult_Running);
  EXPECT_EQ(pLoop->GetThatDeviceCode(), 0x1234u);
  EXPECT_EQ(pLoop->GetThatSocketCode(), pLoop->GetThisSocketCode());
  EXPECT_EQ(pLoop->GetDroppedCount(), 0u);

  // 5,000 bytes are more than one packet may carry, as packets stop at 1,200, and more than the
  // 4,096-byte buffer below, so the data must be split on the way and gathered over several reads.
  std::vector<uint8_t> sent(5000);
  for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<uint8_t>(i * 13);
  ASSERT_EQ(pLoop->SendBytes(sent.data(), static_cast<uint32_t>(sent.size())), sent.size());
  pLoop->SendSideBand("hello", 5);
  pLoop->SendSideBand("again", 5);
  std::vector<uint8_t> got;
  for (int i = 0; i < 50; ++i) {  // the side band rides in what room the data leaves
    s_fClock += 0.05f;
    pLoop->Update();
    uint8_t buffer[4096];
    const uint32_t n = pLoop->ReadBytes(buffer, sizeof(buffer));
    got.insert(got.end(), buffer, buffer + n);
  }
  EXPECT_EQ(got, sent);
  char message[64] = {};
  // The side band keeps message bounds: two sends of 5 bytes come back as two messages of 5, in
  // order, and not as one of 10. A return of 0 means that none is waiting.
  ASSERT_EQ(pLoop->ReceiveSideBand(message), 5u);
  EXPECT_EQ(std::string(message, 5), "hello");
  ASSERT_EQ(pLoop->ReceiveSideBand(message), 5u);
  EXPECT_EQ(std::string(message, 5), "again");
  EXPECT_EQ(pLoop->ReceiveSideBand(message), 0u);
}

TEST_F(SocketTest, APeerThatNeverAnswersGetsSyncsThenTheSocketTimesOut) {
  ImplPtr<LinkedSocket> p = NewSocket(1);
  const float fStart = s_fClock;
  const float fSyncDelay = SettingOf("socket_sync_delay") / 1000.0f;
  const float fLockDeath = SettingOf("socket_lock_death") / 1000.0f;
  // The extra second in the bound ends the loop even if the socket never times out, so a failure
  // shows in the expectations and not as a hang.
  while (p->GetResult() == kResult_Pending && s_fClock < fStart + fLockDeath + 1.0f) {
    s_fClock += 0.01f;
    p->Update();
    p->m_Outbox.clear();  // lost
  }
  EXPECT_EQ(p->GetResult(), kResult_SocketTimedOut);
  EXPECT_NEAR(s_fClock - fStart, fLockDeath, 0.02f);
  // One sync per delay (each scheduled at the update after the last).
  const float fExpected = fLockDeath / (fSyncDelay + 0.01f);
  // A sync goes out at the first 0.01 s step after its delay, so each interval is counted one step
  // longer. With a delay of 0.1 s and a death time of 10 s, for instance, that makes 10 / 0.11,
  // about 91 syncs; the margin of 2 takes up rounding and the ends.
  EXPECT_NEAR(static_cast<float>(p->m_uSyncs), fExpected, 2.0f);
  EXPECT_EQ(p->m_uLocks + p->m_uData, 0u);
  const uint32_t uSyncs = p->m_uSyncs;
  s_fClock += 10.0f;
  p->Update();
  EXPECT_EQ(p->m_uSyncs, uSyncs) << "an ended socket sends nothing";
}

TEST_F(SocketTest, ForgedOrOutOfPlaceHandshakePacketsAreDropped) {
  ImplPtr<LinkedSocket> a = NewSocket(1), b = NewSocket(2);
  // A's first sync.
  while (a->m_Outbox.empty()) {
    s_fClock += 0.01f;
    a->Update();
  }
  // Kept as the template for the rest of the test: it is damaged below, lends its key to the
  // forged syncs, and is at last delivered unchanged.
  const std::vector<uint8_t> sync = a->m_Outbox.front();
  a->m_Outbox.clear();

  // Any flipped bit of the body fails the check value.
  for (size_t uBit : {8u, 8u * 9, 8u * 20, 8u * 30}) {
    // The chosen bits are the lowest of bytes 1, 9, 20 and 30, which lie in the confab code, the
    // device code, the socket code and the key. Byte 0 is left alone, as it says what kind of
    // packet this is.
    std::vector<uint8_t> bad = sync;
    bad[uBit / 8] ^= static_cast<uint8_t>(1u << (uBit % 8));
    b->Receive(bad.data(), static_cast<uint32_t>(bad.size()), nullptr, 0);
    EXPECT_STREQ(b->GetLastDropReason(), "invalid hash code");
  }
  // A dropped sync must leave no trace. Had one of them set the peer's codes, the good sync
  // further down would be refused.
  EXPECT_EQ(b->GetThatSocketCode(), 0u);

  // Well framed syncs with the wrong codes.
  const auto Sync = [&](uint64_t uConfab, uint64_t uDevice, uint64_t uSocket, uint32_t uExponent) {
    // Builds a sync with A's real key and a correct check value, so that a drop can only come from
    // the field a case has changed.
    std::vector<uint8_t> p = {SocketTarg::kPrefixSync};
    Put(p, uConfab);
    Put(p, uDevice);
    Put(p, uSocket);
    Put(p, uint8_t{0});
    // The exponent and modulus as A sent them (after the 26 bytes of codes
    // and flag), with the exponent's word replaced.
    std::vector<uint8_t> key(sync.begin() + 26, sync.end() - 4);
    // The key starts at packet byte 26 and the exponent's low word 4 bytes into it, at byte 30.
    // The framing comes after this change, so the check value matches the new exponent.
    std::memcpy(&key[4], &uExponent, 4);
    p.insert(p.end(), key.begin(), key.end());
    return Framed(p);
  };
  struct Case {
    uint64_t uConfab, uDevice, uSocket;
    uint32_t uExponent;
    const char* pszReason;
  };
  // Each case differs in one field from a sync that B would take: confab 77, a device and a socket
  // code other than zero, and exponent 65537. The reason text shows which test caught it.
  const Case kCases[] = {
      {78, 1, 5, 65537, "invalid confab code"},
      {77, 0, 5, 65537, "invalid device code"},
      {77, 1, 0, 65537, "invalid socket code"},
      {77, 1, 5, 3, "invalid public key"},
  };
  for (const Case& c : kCases) {
    const std::vector<uint8_t> p = Sync(c.uConfab, c.uDevice, c.uSocket, c.uExponent);
    b->Receive(p.data(), static_cast<uint32_t>(p.size()), nullptr, 0);
    EXPECT_STREQ(b->GetLastDropReason(), c.pszReason);
    EXPECT_EQ(b->GetThatSocketCode(), 0u) << c.pszReason;
  }
  // The first good sync fixes the peer's codes for the socket's life.
  b->Receive(sync.data(), static_cast<uint32_t>(sync.size()), nullptr, 0);
  EXPECT_EQ(b->GetThatSocketCode(), a->GetThisSocketCode());
  // Same confab, device and key, but another socket code, as a peer that started afresh would
  // send. B is already bound to the first code, so it refuses this one and keeps the old.
  const std::vector<uint8_t> restarted = Sync(77, 1, a->GetThisSocketCode() + 1, 65537);
  b->Receive(restarted.data(), static_cast<uint32_t>(restarted.size()), nullptr, 0);
  EXPECT_STREQ(b->GetLastDropReason(), "invalid socket code");
  EXPECT_EQ(b->GetThatSocketCode(), a->GetThisSocketCode());
  // Four bytes cannot hold a prefix and a 4-byte check value, so the size must be tested before
  // anything is read from the packet.
  const uint8_t tiny[4] = {0, 0, 0, 0};
  b->Receive(tiny, sizeof(tiny), nullptr, 0);
  EXPECT_STREQ(b->GetLastDropReason(), "invalid size");
  // The check value is right here, which leaves the unknown prefix 9 as the only reason to drop
  // it.
  std::vector<uint8_t> unknown = Framed({9, 1, 2, 3});
  b->Receive(unknown.data(), static_cast<uint32_t>(unknown.size()), nullptr, 0);
  EXPECT_STREQ(b->GetLastDropReason(), "invalid prefix code");
}

TEST_F(SocketTest, DataBeforeTheLockAndDataWithAFlippedCipherOffsetAreDropped) {
  ImplPtr<LinkedSocket> a = NewSocket(1), b = NewSocket(2), c = NewSocket(3);
  Open(*a, *b);
  ASSERT_EQ(a->GetResult(), kResult_Running);
  ASSERT_EQ(b->GetResult(), kResult_Running);
  // SendBytes only puts the bytes in the send window; the update after a one-second step writes
  // them out. The last packet in the outbox is then the one that carries the payload.
  a->SendBytes("payload", 7);
  s_fClock += 1.0f;
  a->Update();
  ASSERT_FALSE(a->m_Outbox.empty());
  const std::vector<uint8_t> data = a->m_Outbox.back();
  a->m_Outbox.clear();
  c->Receive(data.data(), static_cast<uint32_t>(data.size()), nullptr, 0);
  EXPECT_STREQ(c->GetLastDropReason(), "not locked");

  std::vector<uint8_t> flipped = data;
  // The offset fills the last 4 bytes, low byte first, so this flips bit 12 and moves the offset
  // by 4,096. The body then deciphers to other bytes and fails the check value, which is how a
  // damaged offset is noticed although it travels in clear.
  flipped[flipped.size() - 3] ^= 0x10;  // a bit of the cipher offset
  const uint32_t uDropped = b->GetDroppedCount();
  b->Receive(flipped.data(), static_cast<uint32_t>(flipped.size()), nullptr, 0);
  EXPECT_EQ(b->GetDroppedCount(), uDropped + 1);
  EXPECT_STREQ(b->GetLastDropReason(), "invalid hash code");
  char buffer[16];
  EXPECT_EQ(b->ReadBytes(buffer, sizeof(buffer)), 0u);
  // The same packet undamaged must still be taken: the failed copy may not have moved the receive
  // head or marked the data as seen.
  b->Receive(data.data(), static_cast<uint32_t>(data.size()), nullptr, 0);
  ASSERT_EQ(b->ReadBytes(buffer, sizeof(buffer)), 7u);
  EXPECT_EQ(std::string(buffer, 7), "payload");
}

TEST_F(SocketTest, ChunksAreTrimmedToNewDataCutAtTheWindowAndDuplicatesChangeNothing) {
  ImplPtr<LinkedSocket> a = NewSocket(1), b = NewSocket(2);
  Open(*a, *b);
  ASSERT_EQ(b->GetResult(), kResult_Running);
  uint32_t uOffset = a->GetCipherOffset() + 100000;  // past anything A has used
  // Sends B one packet with the given chunks, each a stream position, a 16-bit length and the
  // bytes. In the first steps the letters match the positions, A at 0 and D at 3, so the text read
  // back shows whether each byte landed in its place.
  const auto Chunks = [&](std::vector<std::pair<uint32_t, std::string>> chunks) {
    std::vector<uint8_t> body;
    Put(body, uint32_t{0});  // acknowledge nothing new
    Put(body, uint8_t{0});
    for (const auto& [uStart, text] : chunks) {
      Put(body, uStart);
      Put(body, static_cast<uint16_t>(text.size()));
      body.insert(body.end(), text.begin(), text.end());
    }
    const std::vector<uint8_t> packet = ForgeData(*a, body, uOffset);
    // Moving on by the whole packet size, which is more than was enciphered, keeps two forged
    // packets from sharing a stretch of the cipher stream.
    uOffset += static_cast<uint32_t>(packet.size());
    b->Receive(packet.data(), static_cast<uint32_t>(packet.size()), nullptr, 0);
  };
  // Fills [5, 10) while the head is at 0, so the bytes must be held back as one range.
  Chunks({{5, "FGHIJ"}});
  ASSERT_EQ(b->GetRecvRanges().size(), 1u);
  char buffer[32] = {};
  EXPECT_EQ(b->ReadBytes(buffer, sizeof(buffer)), 0u) << "nothing in order yet";
  // The first chunk covers [3, 12) and the second [7, 10) lies inside it. Together with the range
  // already held they must merge into the single range [3, 12).
  Chunks({{3, "DEFGHIJKL"}, {7, "HIJ"}});  // overlapping and repeated out-of-order data
  ASSERT_EQ(b->GetRecvRanges().size(), 1u);
  EXPECT_EQ(b->GetRecvRanges()[0].uStart, 3u);
  EXPECT_EQ(b->GetRecvRanges()[0].uEnd, 12u);
  Chunks({{0, "ABC"}});  // the gap closes: everything up to 12 is readable
  uint32_t n = b->ReadBytes(buffer, sizeof(buffer));
  EXPECT_EQ(std::string(buffer, n), "ABCDEFGHIJKL");
  EXPECT_TRUE(b->GetRecvRanges().empty());
  // Below the receive head only the new part counts; duplicates do nothing.
  Chunks({{0, "ZZZZZ"}, {5, "QQQQQ"}});
  // This chunk covers [10, 14) with the head at 12, so the two question marks fall away and only M
  // and N at 12 and 13 are new. The second copy then lies wholly below the end of what has arrived
  // and adds nothing.
  Chunks({{10, "??MN"}});
  Chunks({{10, "??MN"}});
  n = b->ReadBytes(buffer, sizeof(buffer));
  EXPECT_EQ(std::string(buffer, n), "MN");
  // From here on n stands for the receive head: 12 bytes and then 2 have been read, so the stream
  // is at 14.
  n = 14;

  // The receive window's free space cuts a chunk at its end.
  uint32_t uUsed = 0, uCapacity = 0;
  b->GetReceiveUsage(&uUsed, &uCapacity);
  const uint32_t uHead = n;
  const std::string tail(40, 'T');
  // Everything so far has been read, so the window runs from 14 to 14 plus its capacity. The chunk
  // starts 10 bytes before that end, so 10 of its 40 bytes are kept and the other 30 are cut off.
  Chunks({{uHead + uCapacity - 10, tail}});
  ASSERT_EQ(b->GetRecvRanges().size(), 1u);
  EXPECT_EQ(b->GetRecvRanges()[0].uStart, uHead + uCapacity - 10);
  EXPECT_EQ(b->GetRecvRanges()[0].uEnd, uHead + uCapacity);
  // Data past the window is skipped without ending the socket, unlike an acknowledgement past the
  // send window, which ends it.
  Chunks({{uHead + uCapacity + 5, tail}});
  EXPECT_EQ(b->GetRecvRanges().size(), 1u) << "wholly past the window: skipped";
  EXPECT_EQ(b->GetResult(), kResult_Running);
}

TEST_F(SocketTest, ADataPacketNamesTheLowestSelectiveRangesThatFitAndStillGoesOut) {
  ImplPtr<LinkedSocket> a = NewSocket(1), b = NewSocket(2);
  Open(*a, *b);
  ASSERT_EQ(b->GetResult(), kResult_Running);
  // 300 separate bytes past B's receive head, in falling order, in two
  // packets.
  for (uint32_t uHalf = 0; uHalf < 2; ++uHalf) {
    std::vector<uint8_t> body;
    Put(body, uint32_t{0});
    Put(body, uint8_t{0});
    // The first packet holds positions 600 down to 302 and the second 300 down to 2, even ones
    // only. The odd gaps keep neighbours from merging, so 300 ranges remain, and the falling order
    // shows that B sorts them itself.
    for (uint32_t k = 300 - 150 * uHalf; k > 150 - 150 * uHalf; --k) {
      Put(body, 2 * k);
      Put(body, uint16_t{1});
      body.push_back('x');
    }
    // A packet here has 150 chunks of 7 bytes and 14 bytes around them, 1,064 in all, so offsets
    // 2,000 apart do not overlap.
    const std::vector<uint8_t> packet = ForgeData(*a, body, a->GetCipherOffset() + 7000 + 2000 * uHalf);
    ASSERT_LE(packet.size(), b->GetPacketSize());
    b->Receive(packet.data(), static_cast<uint32_t>(packet.size()), nullptr, 0);
  }
  ASSERT_EQ(b->GetRecvRanges().size(), 300u);

  std::vector<uint8_t> wire, sent;
  NextDataPacket(*b, &wire, &sent);
  ASSERT_FALSE(sent.empty());
  uint32_t uAck = 0, uFirst = 0, uLast = 0;
  std::memcpy(&uAck, &sent[1], 4);
  EXPECT_EQ(uAck, 0u);
  // As many as one packet holds (fewer than the one-byte count's 255),
  // the lowest first.
  const uint32_t uCount = sent[5];
  // Each range takes 6 bytes, a 32-bit start and a 16-bit length, after the prefix, the
  // acknowledgement and the count. With a packet size of 1,200 that gives 1,178 / 6 = 196 ranges,
  // and the last one named starts at 392.
  EXPECT_EQ(uCount, std::min(255u, (b->GetPacketSize() - 22) / 6));
  std::memcpy(&uFirst, &sent[6], 4);
  std::memcpy(&uLast, &sent[6 + (uCount - 1) * 6], 4);
  EXPECT_EQ(uFirst, 2u);
  EXPECT_EQ(uLast, 2u * uCount);
  // A still reads the packet: it is well formed.
  const uint32_t uDropped = a->GetDroppedCount();
  // A never wrote the bytes these ranges name, as they were forged. Even so, it must neither drop
  // the packet nor end.
  a->Receive(wire.data(), static_cast<uint32_t>(wire.size()), nullptr, 0);
  EXPECT_EQ(a->GetDroppedCount(), uDropped);
  EXPECT_EQ(a->GetResult(), kResult_Running);
}

TEST_F(SocketTest, AReceivedRangeLongerThanSixteenBitsIsAcknowledgedInPieces) {
  ImplPtr<LinkedSocket> a = NewSocket(1), b = NewSocket(2);
  Open(*a, *b);
  ASSERT_EQ(b->GetResult(), kResult_Running);
  uint32_t uUsed = 0, uCapacity = 0;
  b->GetReceiveUsage(&uUsed, &uCapacity);
  ASSERT_GT(uCapacity, 70000u) << "the window must be wider than one 16-bit range";
  // [1, 70801) in 60 chunks of 1,180 bytes, all past the receive head 0.
  const std::string bytes(1180, 'r');
  // Byte 0 is never sent, so nothing becomes readable and the 60 chunks join into one range of
  // 70,800 bytes. Each packet is 1,200 bytes long, with 1,180 of data and 20 around it.
  for (uint32_t k = 0; k < 60; ++k) {
    std::vector<uint8_t> body;
    Put(body, uint32_t{0});
    Put(body, uint8_t{0});
    Put(body, 1 + 1180 * k);
    Put(body, uint16_t{1180});
    body.insert(body.end(), bytes.begin(), bytes.end());
    const std::vector<uint8_t> packet = ForgeData(*a, body, a->GetCipherOffset() + 10000 + 2000 * k);
    b->Receive(packet.data(), static_cast<uint32_t>(packet.size()), nullptr, 0);
  }
  ASSERT_EQ(b->GetRecvRanges().size(), 1u);
  EXPECT_EQ(b->GetRecvRanges()[0].uEnd, 70801u);
  std::vector<uint8_t> wire, sent;
  NextDataPacket(*b, &wire, &sent);
  ASSERT_FALSE(sent.empty());
  // A length field holds at most 65,535, so the range splits into [1, 65536) and [65536, 70801),
  // of 65,535 and 5,265 bytes. The entries start at bytes 6 and 12 of the packet.
  ASSERT_EQ(sent[5], 2u);
  uint32_t uStart1 = 0, uStart2 = 0;
  uint16_t uLength1 = 0, uLength2 = 0;
  std::memcpy(&uStart1, &sent[6], 4);
  std::memcpy(&uLength1, &sent[10], 2);
  std::memcpy(&uStart2, &sent[12], 4);
  std::memcpy(&uLength2, &sent[16], 2);
  EXPECT_EQ(uStart1, 1u);
  EXPECT_EQ(uLength1, 65535u);
  EXPECT_EQ(uStart2, 65536u);
  EXPECT_EQ(uLength2, 70801u - 65536u);
}

TEST_F(SocketTest, AnAcknowledgementBeyondTheSendWindowEndsTheSocket) {
  ImplPtr<LinkedSocket> a = NewSocket(1), b = NewSocket(2);
  Open(*a, *b);
  ASSERT_EQ(b->GetResult(), kResult_Running);
  b->SendBytes("0123456789", 10);
  std::vector<uint8_t> body;
  // The packet has the right key and check value, so it is no stray to be dropped. An
  // acknowledgement of bytes never written means that the two ends disagree about the stream, and
  // B gives up for good.
  Put(body, uint32_t{11});  // one more than B has written
  Put(body, uint8_t{0});
  const std::vector<uint8_t> packet = ForgeData(*a, body, a->GetCipherOffset() + 5000);
  b->Receive(packet.data(), static_cast<uint32_t>(packet.size()), nullptr, 0);
  EXPECT_EQ(b->GetResult(), kResult_SocketDesync);
}

TEST_F(SocketTest, MoreThanAPacketGoesOutBackToBackUpToTheRangesInFlight) {
  ImplPtr<LinkedSocket> a = NewSocket(1), b = NewSocket(2);
  Open(*a, *b);
  ASSERT_EQ(a->GetResult(), kResult_Running);
  a->m_Outbox.clear();
  // No packet is longer than 1,200 bytes, so this is more than the allowed number of packets can
  // carry. The burst must then stop at the in-flight limit and not for want of data.
  std::vector<uint8_t> bulk(SettingOf("socket_send_unack_max") * 1200 + 5000, 0x42);
  ASSERT_EQ(a->SendBytes(bulk.data(), static_cast<uint32_t>(bulk.size())), bulk.size());
  s_fClock += 1.0f;
  const uint32_t uDataBefore = a->m_uData;
  a->Update();
  EXPECT_EQ(a->m_uData - uDataBefore, SettingOf("socket_send_unack_max")) << "one update, a burst";
  EXPECT_EQ(a->GetInFlightCount(), SettingOf("socket_send_unack_max"));
  for (const std::vector<uint8_t>& p : a->m_Outbox) EXPECT_LE(p.size(), a->GetPacketSize());
  // The peer's acknowledgements free the window and let the rest go.
  for (int i = 0; i < 300; ++i) {
    s_fClock += 0.02f;
    a->Update();
    b->Update();
    Deliver(*a, *b);
    Deliver(*b, *a);
    uint8_t sink[8192];
    // B is read empty in each round so that its receive window keeps room and A can go on sending.
    while (b->ReadBytes(sink, sizeof(sink)) > 0) {
    }
  }
  uint32_t uUsed = 0, uCapacity = 0;
  a->GetSendUsage(&uUsed, &uCapacity);
  // Nothing used and no ranges left means that each byte was sent and acknowledged, and not just
  // sent.
  EXPECT_EQ(uUsed, 0u);
  EXPECT_TRUE(a->GetSendRanges().empty());
}

namespace {

// A mebibyte of a known pattern each way between two sockets: Write gives
// each open socket what its send window takes, Read checks what came.
class BothWays {
 public:
  static constexpr uint32_t kTotal = 1u << 20;
  // The seed belongs to the sender: A writes with 1 and B with 2, and Read checks each socket
  // against the other's seed. Data that came back to its own sender would therefore be noticed.
  void Write(SocketTarg& a, SocketTarg& b) {
    Write(a, m_uSentA, 1);
    Write(b, m_uSentB, 2);
  }
  void Read(SocketTarg& a, SocketTarg& b) {
    Read(a, m_uGotA, 2);
    Read(b, m_uGotB, 1);
  }
  bool Done() const { return m_uGotA == kTotal && m_uGotB == kTotal; }
  uint32_t GetA() const { return m_uGotA; }
  uint32_t GetB() const { return m_uGotB; }
  bool IsInOrder() const { return m_bInOrder; }

 private:
  // The value depends on the position in the stream, so lost, repeated or swapped bytes show. The
  // shift binds before the exclusive or: for i = 1 the top byte is 0x9E, which becomes 0x9F with
  // seed 1 and 0x9C with seed 2.
  static uint8_t Byte(uint32_t i, uint32_t uSeed) { return static_cast<uint8_t>((i * 2654435761u) >> 24 ^ uSeed); }
  void Write(SocketTarg& socket, uint32_t& uSent, uint32_t uSeed) {
    if (socket.GetResult() != kResult_Running) return;
    while (uSent < kTotal) {
      const uint32_t n = std::min<uint32_t>(sizeof(m_Chunk), kTotal - uSent);
      for (uint32_t k = 0; k < n; ++k) m_Chunk[k] = Byte(uSent + k, uSeed);
      // The socket may take only part of a chunk. The count moves on by what was taken, and the
      // next call makes the rest anew from its position, so no unsent bytes need to be kept.
      const uint32_t uTaken = socket.SendBytes(m_Chunk, n);
      uSent += uTaken;
      if (uTaken < n) break;
    }
  }
  void Read(SocketTarg& socket, uint32_t& uGot, uint32_t uSeed) {
    uint32_t n = 0;
    while ((n = socket.ReadBytes(m_Chunk, sizeof(m_Chunk))) > 0) {
      // One wrong byte leaves the flag false for the rest of the run, whatever comes after it.
      for (uint32_t k = 0; k < n; ++k) m_bInOrder = m_bInOrder && m_Chunk[k] == Byte(uGot + k, uSeed);
      uGot += n;
    }
  }
  uint32_t m_uSentA = 0, m_uSentB = 0, m_uGotA = 0, m_uGotB = 0;
  bool m_bInOrder = true;
  // Scratch space for both Write and Read. Nothing in it has to last beyond one send or one read.
  uint8_t m_Chunk[4096];
};

}  // namespace

TEST_F(SocketTest, OneMebibyteEachWayArrivesInOrderOverALossyReorderingDuplicatingLink) {
  ImplPtr<LinkedSocket> a = NewSocket(1), b = NewSocket(2);
  // The fixed seed gives the same run of chances each time with the same standard library, so a
  // failure can be repeated.
  std::mt19937 rng(131);
  std::uniform_real_distribution<float> chance(0.0f, 1.0f);
  struct InFlight {
    std::vector<uint8_t> bytes;
    SocketTarg* pTo;
  };
  std::vector<InFlight> held;
  uint32_t uLost = 0, uDuplicated = 0, uReordered = 0;
  const auto Carry = [&](LinkedSocket& from, SocketTarg& to) {
    while (!from.m_Outbox.empty()) {
      std::vector<uint8_t> p = std::move(from.m_Outbox.front());
      from.m_Outbox.pop_front();
      if (chance(rng) < 0.05f) {
        ++uLost;
        continue;
      }
      // Each chance is drawn on its own for packets that were not lost, so a packet can be both
      // duplicated and held: one copy arrives at once and the other later.
      if (chance(rng) < 0.05f) {
        ++uDuplicated;
        to.Receive(p.data(), static_cast<uint32_t>(p.size()), nullptr, 0);
      }
      if (chance(rng) < 0.05f) {
        ++uReordered;
        held.push_back({std::move(p), &to});  // overtaken by what follows
        continue;
      }
      to.Receive(p.data(), static_cast<uint32_t>(p.size()), nullptr, 0);
    }
  };
  BothWays traffic;
  for (int i = 0; i < 100000 && !traffic.Done(); ++i) {
    s_fClock += 1.0f / 60.0f;
    traffic.Write(*a, *b);
    a->Update();
    b->Update();
    Carry(*a, *b);
    Carry(*b, *a);
    if (i % 3 == 0) {
      // Held packets are released every third round, after that round's other packets. One held at
      // i = 1 waits until i = 3, two rounds or a thirtieth of a second, and is overtaken by what
      // is carried meanwhile.
      for (InFlight& h : held) h.pTo->Receive(h.bytes.data(), static_cast<uint32_t>(h.bytes.size()), nullptr, 0);
      held.clear();
    }
    traffic.Read(*a, *b);
    // Pending is allowed because the handshake goes over the same bad link and may need several
    // tries. Any other result means that the socket ended.
    ASSERT_TRUE(a->GetResult() == kResult_Pending || a->GetResult() == kResult_Running);
    ASSERT_TRUE(b->GetResult() == kResult_Pending || b->GetResult() == kResult_Running);
  }
  EXPECT_EQ(traffic.GetA(), BothWays::kTotal);
  EXPECT_EQ(traffic.GetB(), BothWays::kTotal);
  EXPECT_TRUE(traffic.IsInOrder());
  // Shows that the link really did lose, repeat and reorder packets; without this the test could
  // pass over a perfect link.
  EXPECT_GT(uLost, 0u);
  EXPECT_GT(uDuplicated, 0u);
  EXPECT_GT(uReordered, 0u);
}

namespace {

// The store's side for the store socket test: packets for user 42 land in
// an outbox.
std::deque<std::vector<uint8_t>> s_StoreWire;
uint64_t s_uStoreTarget = 0;
int32_t s_iStoreChannel = -1;
// Stands in as the store's send function, so it is a free function and keeps what it saw in
// statics. It refuses any other way of sending, and a socket that used one would never open.
bool StoreSend(uint64_t uRemoteId, const void* pBytes, uint32_t uSize, int32_t iSendType, int32_t iChannel) {
  if (iSendType != SocketSteam::kSendUnreliable) return false;
  s_uStoreTarget = uRemoteId;
  s_iStoreChannel = iChannel;
  const auto* p = static_cast<const uint8_t*>(pBytes);
  s_StoreWire.emplace_back(p, p + uSize);
  return true;
}

}  // namespace

TEST_F(SocketTest, AStoreSocketTravelsThroughTheStoresPeerTransportOrSaysItHasNone) {
  ImplPtr<SocketSteam> pStore = new SocketSteam(42);
  EXPECT_EQ(pStore->GetClassId(), kClassId_Socket);
  EXPECT_EQ(pStore->GetRemoteId(), 42u);
  pStore->Initialise(m_pSettings.Get(), 1, 77, s_pKey);
  ImplPtr<LinkedSocket> pPeer = NewSocket(2);

  // Without the store's transport: nothing goes out, and nothing opens.
  SocketSteam::SetPeerSender(nullptr);
  // One second of updates with no sender. Packets that cannot go out are counted, and the socket
  // stays pending and does not fail, so it can still open once a sender is set.
  for (int i = 0; i < 100; ++i) {
    s_fClock += 0.01f;
    pStore->Update();
  }
  EXPECT_GT(pStore->GetUnsentCount(), 0u);
  EXPECT_EQ(pStore->GetResult(), kResult_Pending);

  SocketSteam::SetPeerSender(&StoreSend);
  s_StoreWire.clear();
  for (int i = 0; i < 400 && (pStore->GetResult() != kResult_Running || pPeer->GetResult() != kResult_Running);
       ++i) {
    s_fClock += 0.01f;
    pStore->Update();
    pPeer->Update();
    while (!s_StoreWire.empty()) {
      const std::vector<uint8_t> p = std::move(s_StoreWire.front());
      s_StoreWire.pop_front();
      pPeer->Receive(p.data(), static_cast<uint32_t>(p.size()), nullptr, 0);
    }
    // The way back does not use the sender hook: the peer's packets are handed straight to the
    // store socket, through its own entry for packets from the store.
    while (!pPeer->m_Outbox.empty()) {
      const std::vector<uint8_t> p = std::move(pPeer->m_Outbox.front());
      pPeer->m_Outbox.pop_front();
      pStore->ReceiveStorePacket(p.data(), static_cast<uint32_t>(p.size()));
    }
  }
  // The sender is shared by the store sockets of the process, so it is taken away before another
  // test can send into this wire.
  SocketSteam::SetPeerSender(nullptr);
  EXPECT_EQ(pStore->GetResult(), kResult_Running);
  EXPECT_EQ(pPeer->GetResult(), kResult_Running);
  EXPECT_EQ(s_uStoreTarget, 42u);
  EXPECT_EQ(s_iStoreChannel, 1);
}

// ---- store sockets through the store service's relay ----------------------------

namespace {

// A socket whose packets go through one store client's peer packets to
// one user.
class ClientSocket : public SocketTarg {
 public:
  // The client is held by reference and must outlive the socket. The test declares its clients
  // before its sockets, so the sockets are destroyed first.
  ClientSocket(sys::StoreClient& client, uint64_t uTo) : m_Client(client), m_uTo(uTo) {}
  uint32_t m_uUnsent = 0;

 protected:
  void SendPacket(const uint8_t* pIb, uint32_t uIbSize, const uint8_t*, uint32_t) override {
    // A refused packet is only counted and the socket is told nothing, so to the socket it looks
    // like a packet lost on the way.
    if (m_Client.SendPeerPacket(m_uTo, pIb, uIbSize, SocketSteam::kSendUnreliable, SocketSteam::kChannel)) {
      CountSent(uIbSize);
    } else {
      ++m_uUnsent;
    }
  }

 private:
  sys::StoreClient& m_Client;
  uint64_t m_uTo;
};

// Polls a client and hands every peer packet to the socket.
void PumpClient(sys::StoreClient& client, SocketTarg& socket, std::vector<sys::StoreEvent>& events) {
  // Polling comes first, as it brings in what the service has sent; the loop then empties the
  // channel. The sender's id is not looked at, because each client has a single peer here.
  client.Poll(events);
  uint8_t packet[sys::kStorePeerPayloadMax];
  uint32_t uRead = 0;
  uint64_t uFrom = 0;
  while (client.GetPeerPackets().Read(SocketSteam::kChannel, packet, sizeof packet, uRead, uFrom))
    socket.Receive(packet, uRead, nullptr, 0);
}

}  // namespace

TEST_F(SocketTest, OneMebibyteEachWayArrivesInOrderBetweenTwoStoreClientsThroughTheRelay) {
  test_support::StoreServiceProcess service(test_support::StoreServiceProcess::DefaultProgram(),
                                            {"--relay", "loss=0.05,reorder=0.05,dup=0.05,delay=2,seed=7"});
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  sys::StoreClient ann, bob;
  ASSERT_TRUE(ann.Connect(service.GetSocket(), 0, "Ann", 5000));
  ASSERT_TRUE(bob.Connect(service.GetSocket(), 0, "Bob", 5000));
  std::vector<sys::StoreEvent> annEvents, bobEvents;
  // The lobby is made in the background: the call returns a number, and the lobby's id comes later
  // in an event with that same number. The loop below waits about a second for it.
  const uint64_t uCall = ann.CreateLobby(2, 2);
  uint64_t uLobby = 0;
  for (int i = 0; i < 500 && uLobby == 0; ++i) {
    ann.Poll(annEvents);
    for (const sys::StoreEvent& e : annEvents)
      if (e.iId == sys::kStoreCallback_LobbyCreated && e.uCall == uCall) uLobby = e.uLobby;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_NE(uLobby, 0u);
  bob.JoinLobby(uLobby);
  // The sockets start only after the service has logged the join, so that both users are in the
  // lobby before the first packet is sent.
  ASSERT_TRUE(service.WaitForLog(" joined"));

  // The ends are crossed: a sends through Ann's client to Bob's user, and b the other way round.
  // PumpClient must feed each socket from the same client it sends through.
  ImplPtr<ClientSocket> a = new ClientSocket(ann, bob.GetUserId()), b = new ClientSocket(bob, ann.GetUserId());
  a->Initialise(m_pSettings.Get(), 1, 77, s_pKey);
  b->Initialise(m_pSettings.Get(), 2, 77, s_pKey);
  BothWays traffic;
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + std::chrono::seconds(60);
  while (!traffic.Done() && std::chrono::steady_clock::now() < deadline) {
    // The sockets' clock is the wall clock here: the relay holds packets in
    // real time.
    s_fClock = 100.0f + std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
    traffic.Write(*a, *b);
    a->Update();
    b->Update();
    PumpClient(ann, *a, annEvents);
    PumpClient(bob, *b, bobEvents);
    traffic.Read(*a, *b);
    ASSERT_TRUE(a->GetResult() == kResult_Pending || a->GetResult() == kResult_Running);
    ASSERT_TRUE(b->GetResult() == kResult_Pending || b->GetResult() == kResult_Running);
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  EXPECT_EQ(traffic.GetA(), BothWays::kTotal);
  EXPECT_EQ(traffic.GetB(), BothWays::kTotal);
  EXPECT_TRUE(traffic.IsInOrder());
  EXPECT_EQ(a->GetResult(), kResult_Running);
  EXPECT_EQ(b->GetResult(), kResult_Running);
  EXPECT_EQ(ann.GetPeerPackets().GetDroppedCount() + bob.GetPeerPackets().GetDroppedCount(), 0u);
  EXPECT_NE(service.GetLog().find("through the relay"), std::string::npos);
  // Each side's first packet reached a stranger: one session request each.
  const auto Requests = [](const std::vector<sys::StoreEvent>& events) {
    return std::count_if(events.begin(), events.end(),
                         [](const sys::StoreEvent& e) { return e.iId == sys::kStoreCallback_P2PSessionRequest; });
  };
  EXPECT_LE(Requests(annEvents) + Requests(bobEvents), 1);
}

// ---- remote targets over a socket pair ----------------------------------------

namespace {

class RemoteTest : public SocketTest {
 protected:
  void SetUp() override {
    // The base comes first, as NewSocket needs its clock and settings. Calling this again within a
    // test gives fresh sockets and remotes but keeps the dictionary, into which the same forms are
    // imported once more.
    SocketTest::SetUp();
    const char kForms[] =
        "data_forms = {\n"
        "  Blob = { Index = kClassId_Uint32; Data = kClassId_Buffer; }\n"
        "  RivalInfo = { RivalCode = kClassId_Uint64; RivalName = kClassId_String; IsRealName = kClassId_Bool;"
        " RivalRealName = kClassId_String; RivalClanCode = kClassId_Uint64; RivalClanName = kClassId_String;"
        " TargetGamerData = kClassId_DataPage; }\n"
        "  ConfabData = { DeviceCode = kClassId_Uint64; ConfabCode = kClassId_Uint64; Invited = kClassId_Bool;"
        " ConfabRivalList = kClassId_Vector; }\n"
        "}\n";
    // The text is an array, so its size counts the closing zero, which is left out of the range to
    // parse.
    QebPtr<QebScript::Datum> block = QebScript::Datum::Parse("forms.txt", kForms, kForms + sizeof(kForms) - 1);
    ASSERT_TRUE(block);
    m_Dict->ImportForms("Test", *block);
    m_A = NewSocket(1);
    m_B = NewSocket(2);
    m_RA = new RemoteTarg(m_Dict.Get(), m_A.Get());
    m_RB = new RemoteTarg(m_Dict.Get(), m_B.Get());
  }

  ImplPtr<DataPageImpl> NewPage(const char* pszForm) {
    // A form has to be imported before a page can be made from it; for an unknown name the result
    // is null.
    ImplPtr<DataFormImpl> form = m_Dict->SearchForm(FieldKey(pszForm));
    return form ? new DataPageImpl(form.Get()) : nullptr;
  }
  ImplPtr<DataPageImpl> Blob(uint32_t uIndex, uint32_t uSize) {
    ImplPtr<DataPageImpl> p = NewPage("Blob");
    p->Set("Index", uIndex);
    DataBuffer data;
    // Each byte is the index plus its position, cut to 8 bits, so a page with the right index but
    // another page's data is noticed.
    for (uint32_t i = 0; i < uSize; ++i) data.Add(static_cast<uint8_t>(uIndex + i));
    p->Set("Data", data);
    return p;
  }
  // One pump of both remotes and their link; pages B downloads are kept.
  void Pump(std::vector<ImplPtr<DataPageImpl>>* pGot = nullptr) {
    s_fClock += 1.0f / 60.0f;
    m_RA->Update();
    m_RB->Update();
    Deliver(*m_A, *m_B);
    Deliver(*m_B, *m_A);
    // Download leaves the page null when none is ready, which ends the loop. Without a list to
    // fill, B's pages are taken and thrown away.
    for (;;) {
      ImplPtr<DataPageImpl> page;
      m_RB->Download(page);
      if (!page) break;
      if (pGot) pGot->push_back(page);
    }
  }
  void OpenRemotes() {
    // Waits for A alone, so a test that also needs B open checks B itself.
    for (int i = 0; i < 200 && m_RA->GetResult() != kResult_Running; ++i) Pump();
  }

  ImplPtr<DataDictImpl> m_Dict = new DataDictImpl;
  ImplPtr<LinkedSocket> m_A, m_B;
  ImplPtr<RemoteTarg> m_RA, m_RB;
};

}  // namespace

TEST_F(RemoteTest, PagesQueuedBackToBackArriveInOrderEachAsOneDownload) {
  OpenRemotes();
  ASSERT_EQ(m_RA->GetResult(), kResult_Running);
  ASSERT_EQ(m_RB->GetResult(), kResult_Running);
  // 400 pages of 1 to 3,000 bytes: frames cross packets and, at over a
  // megabyte in all, the receive window's wrap many times.
  std::vector<uint32_t> sizes;
  for (uint32_t i = 0; i < 400; ++i) {
    // Spreads the sizes unevenly: page 0 has 1 byte, page 1 has 1,920 and page 2 has 839. Frames
    // therefore start and end at many different places within the packets.
    sizes.push_back(1 + (i * 7919) % 3000);
    ASSERT_TRUE(m_RA->Queue(Blob(i, sizes.back()).Get()));
  }
  uint32_t uUsed = 0, uCapacity = 0;
  m_RA->GetSendUsage(&uUsed, &uCapacity);
  EXPECT_GT(uUsed, uCapacity) << "a backlog reports more than the window";
  std::vector<ImplPtr<DataPageImpl>> got;
  for (int i = 0; i < 2000 && got.size() < sizes.size(); ++i) Pump(&got);
  ASSERT_EQ(got.size(), sizes.size());
  for (uint32_t i = 0; i < got.size(); ++i) {
    // Starts from a value that no page uses, so an index that was not read cannot pass for page 0.
    uint32_t uIndex = ~0u;
    DataBuffer data;
    got[i]->Get("Index", uIndex);
    got[i]->Get("Data", data);
    ASSERT_EQ(uIndex, i);
    ASSERT_EQ(data.GetCount(), sizes[i]);
    for (uint32_t k = 0; k < data.GetCount(); ++k) ASSERT_EQ(data[k], static_cast<uint8_t>(i + k)) << i;
  }
  EXPECT_EQ(m_RA->GetQueuedCount(), 0u);
}

TEST_F(RemoteTest, APageLargerThanTheSendWindowIsRefusedAndLaterPagesStillGo) {
  OpenRemotes();
  uint32_t uUsed = 0, uCapacity = 0;
  m_RA->GetSendUsage(&uUsed, &uCapacity);
  // The data alone is one byte more than the whole window, so its frame could never fit. It has to
  // be refused at once, because a page stuck at the head of the queue would hold up those behind
  // it.
  EXPECT_FALSE(m_RA->Queue(Blob(0, uCapacity + 1).Get()));
  EXPECT_EQ(m_RA->GetQueuedCount(), 0u);
  ASSERT_TRUE(m_RA->Queue(Blob(1, 10).Get()));
  std::vector<ImplPtr<DataPageImpl>> got;
  for (int i = 0; i < 50 && got.empty(); ++i) Pump(&got);
  ASSERT_EQ(got.size(), 1u);
}

TEST_F(RemoteTest, ConfabDataIsTakenOnlyFromThePeerDeviceAndListsItsRivals) {
  OpenRemotes();
  ImplPtr<DataPageImpl> rival = NewPage("RivalInfo");
  rival->Set("RivalCode", uint64_t{0x1122334455667788});
  rival->Set("RivalName", XtsString("Wanda"));
  rival->Set("RivalClanCode", uint64_t{9});
  DataVector rivals;
  rivals.Add(Object(rival.Get()));
  // The wrong device goes first, while nothing has been taken yet, so the null check shows a real
  // refusal. Device 2 is the code B was made with, and A knows it from the handshake.
  for (const uint64_t uDevice : {uint64_t{5}, uint64_t{2}}) {
    ImplPtr<DataPageImpl> page = NewPage("ConfabData");
    page->Set("DeviceCode", uDevice);
    page->Set("ConfabCode", uint64_t{77});
    page->Set("Invited", true);
    page->Set("ConfabRivalList", rivals);
    m_RA->SetConfabData(page.Get());
    if (uDevice == 5) {
      EXPECT_EQ(m_RA->GetConfabData(), nullptr) << "not the socket's peer";
      EXPECT_EQ(m_RA->GetRivalCount(), 0u);
    }
  }
  ASSERT_NE(m_RA->GetConfabData(), nullptr);
  EXPECT_TRUE(m_RA->IsInvited());
  ASSERT_EQ(m_RA->GetRivalCount(), 1u);
  EXPECT_EQ(m_RA->GetRivalCode(0), 0x1122334455667788u);
  EXPECT_STREQ(m_RA->GetRivalName(0), "Wanda");
  EXPECT_EQ(m_RA->GetRivalClanCode(0), 9u);
  // An index past the last rival gives a single space and not null, so callers can use the name as
  // it is.
  EXPECT_STREQ(m_RA->GetRivalName(1), " ");
  m_RA->AddLink(4);
  m_RA->AddLink(6);
  // Link 4 is added twice and removed once, and must then be gone: links are kept as a set and not
  // counted.
  m_RA->AddLink(4);
  m_RA->RemoveLink(4);
  EXPECT_FALSE(m_RA->HasLink(4));
  EXPECT_TRUE(m_RA->HasLink(6));
}

TEST_F(RemoteTest, UnreadableFramesEndTheRemoteAndTheSocketsFailureBecomesItsResult) {
  struct Case {
    const char* pszWhat;
    std::vector<uint8_t> bytes;
  };
  // A frame starts with its length in 4 bytes, low byte first, and that length counts those 4
  // bytes too. So 4 leaves no room for a page, and 12 is the header with 8 bytes after it. The
  // huge length must be refused as soon as it is read, and not waited for.
  const std::vector<Case> kCases = {
      {"a frame length below 5", {4, 0, 0, 0, 0, 0, 0, 0}},
      {"a frame longer than the window", {0xFF, 0xFF, 0xFF, 0x7F, 1}},
      {"a page of no known form", {12, 0, 0, 0, 0xDE, 0xAD, 0xBE, 0xEF, 1, 2, 3, 4}},
  };
  for (const Case& c : kCases) {
    // A remote that has ended stays ended, so each case starts with a new pair.
    SetUp();
    OpenRemotes();
    ASSERT_EQ(m_RB->GetResult(), kResult_Running);
    // Writes to the socket below the remote, past the framing that Queue does, so B sees exactly
    // these bytes in its stream.
    m_A->SendBytes(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
    for (int i = 0; i < 30 && m_RB->GetResult() == kResult_Running; ++i) Pump();
    EXPECT_EQ(m_RB->GetResult(), kResult_RemoteCorrupted) << c.pszWhat;
    // The remote passes its failure down, so the socket under it ends with the same result.
    EXPECT_EQ(m_B->GetResult(), kResult_RemoteCorrupted) << c.pszWhat;
  }
  // A page whose record ends before its frame does is not taken either.
  SetUp();
  OpenRemotes();
  ImplPtr<DataSizeImpl> size = new DataSizeImpl(nullptr);
  ImplPtr<DataPageImpl> page = Blob(3, 4);
  size->WriteObject(page.Get());
  // A first pass measures the record, so the frame can be sized as 4 bytes of length, the record
  // and 3 zeros. The record is then written in place behind the length, so the vector must not be
  // resized after that.
  std::vector<uint8_t> frame(4 + size->GetSize() + 3, 0);
  ImplPtr<DataBuffImpl> buff = new DataBuffImpl(nullptr);
  buff->Reset(frame.data() + 4, size->GetSize());
  ASSERT_TRUE(buff->WriteObject(page.Get()));
  const uint32_t uLength = static_cast<uint32_t>(frame.size());
  std::memcpy(frame.data(), &uLength, 4);
  m_A->SendBytes(frame.data(), uLength);
  for (int i = 0; i < 30 && m_RB->GetResult() == kResult_Running; ++i) Pump();
  EXPECT_EQ(m_RB->GetResult(), kResult_RemoteCorrupted) << "three stray bytes inside the frame";

  // The socket's own failure reaches the remote at its next update.
  SetUp();
  OpenRemotes();
  m_A->SetResult(kResult_SocketDesync);
  // The remote does not hear of the socket's end at once; it looks at the socket's result during
  // its own update.
  EXPECT_EQ(m_RA->GetResult(), kResult_Running);
  m_RA->Update();
  EXPECT_EQ(m_RA->GetResult(), kResult_SocketDesync);
}
