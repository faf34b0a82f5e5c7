/*
 * Reads back, as a viewer on a local socket, the byte stream that XEventLogPipeConnection produces
 * from logged events. Each test starts a connection in a private runtime directory, connects a
 * viewer, feeds events through OnEvent and decodes what arrives with Parse. The stream names
 * events before it uses them: name records carry no id, so the viewer learns ids from the order of
 * the names, starting at 0. The tests therefore count records relative to the id of the event they
 * send.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "qeb/xbase/QebDefs.h"
#include "qeb/xutil/XEventLogPipeConnection.h"
#include "tests/qeb/xutil/NetTestSupport.h"

namespace {

namespace fs = std::filesystem;

// One decoded record. For a name, sBytes is the text and uId stays 0, because the stream sends no
// id with it; for an event, sBytes is the payload.
struct Record {
  bool bName;
  uint16_t uId;
  std::string sBytes;
};

struct Packet {
  uint32_t uCount;
  std::vector<Record> records;
};

// Little-endian: bytes 01 02 00 00 give 513. The casts to uint8_t stop bytes from 0x80 up being
// sign-extended, and the top byte is widened to uint32_t so that its shift cannot reach a sign
// bit.
uint32_t U32(const std::string& s, size_t at) {
  return static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8 |
         static_cast<uint8_t>(s[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24;
}

uint16_t U16(const std::string& s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8);
}

// Splits the viewer's bytes into packets; fails the test on a bad layout.
std::vector<Packet> Parse(const std::string& s) {
  std::vector<Packet> packets;
  size_t at = 0;
  while (at + 8 <= s.size()) {
    // The length leaves out its own four bytes but includes the four-byte record count. A packet
    // with one event of 2 payload bytes has length 4 + 4 + 2 = 10 and so takes 14 bytes.
    uint32_t length = U32(s, at);
    size_t end = at + 4 + length;
    EXPECT_LE(end, s.size());
    if (end > s.size()) break;
    Packet p{U32(s, at + 4), {}};
    size_t r = at + 8;
    while (r < end) {
      uint16_t id = U16(s, r);
      // 0xFFFF in the id position marks a name, which has a one-byte length and so a 3-byte
      // header. An event has a two-byte id and a two-byte size, a 4-byte header.
      if (id == 0xFFFF) {
        uint8_t n = static_cast<uint8_t>(s[r + 2]);
        p.records.push_back({true, 0, s.substr(r + 3, n)});
        r += 3 + n;
      } else {
        uint16_t n = U16(s, r + 2);
        p.records.push_back({false, id, s.substr(r + 4, n)});
        r += 4 + n;
      }
    }
    // The records must fill the packet exactly; a wrong size in any of them makes the walk miss
    // the end.
    EXPECT_EQ(r, end);
    EXPECT_EQ(p.uCount, p.records.size());
    packets.push_back(p);
    at = end;
  }
  EXPECT_EQ(at, s.size());
  return packets;
}

class XEventLogPipeConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("qeb_pipe_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    // After the loop, last is the id of Pipe.Test.D. An event with that id must be preceded by the
    // names of ids 0 to last.
    for (const char* name : {"Pipe.Test.A", "Pipe.Test.B", "Pipe.Test.C", "Pipe.Test.D"})
      last = XEventLog::RegisterEvent(name);
  }
  void TearDown() override {
    ::unsetenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // Starts the connection and connects a viewer.
  void Open(XEventLogPipeConnection& c, sys::SysTcpSocket& viewer) {
    ASSERT_EQ(c.Start("qebtest", true), S_OK);
    EXPECT_EQ(c.GetPath(), (dir / "qebtest").string());
    EXPECT_EQ(XEventLog::GetCallback(), &c);
    ASSERT_TRUE(viewer.ConnectLocal(c.GetPath().c_str(), nettest::kWaitMs));
  }

  fs::path dir;
  uint16_t last = 0;
};

TEST_F(XEventLogPipeConnectionTest, NamesComeBeforeTheirFirstEvent) {
  XEventLogPipeConnection c;
  c.SetLimits(1000, 1, 51200);  // every record in its own packet
  sys::SysTcpSocket viewer;
  Open(c, viewer);
  c.OnEvent(last, "xy", 2);
  c.OnEvent(last, "z", 1);
  EXPECT_EQ(c.Stop(), S_OK);
  EXPECT_EQ(XEventLog::GetCallback(), nullptr);
  EXPECT_FALSE(fs::exists(dir / "qebtest"));
  std::vector<Packet> packets = Parse(nettest::ReadAll(viewer));
  // The names of ids 0 to last make last + 1 packets and the two events make two more: with last =
  // 4, that is 5 + 2 = 7.
  ASSERT_EQ(packets.size(), static_cast<size_t>(last) + 3);
  for (uint16_t k = 0; k <= last; ++k) {
    ASSERT_EQ(packets[k].records.size(), 1u);
    EXPECT_TRUE(packets[k].records[0].bName);
    const char* name = XEventLog::GetEventName(k);
    // An id without a name still gets a record with empty text; leaving it out would shift the ids
    // of the names after it.
    EXPECT_EQ(packets[k].records[0].sBytes, name ? name : "");
  }
  EXPECT_FALSE(packets[last + 1].records[0].bName);
  EXPECT_EQ(packets[last + 1].records[0].uId, last);
  EXPECT_EQ(packets[last + 1].records[0].sBytes, "xy");
  EXPECT_EQ(packets[last + 2].records[0].sBytes, "z");
}

TEST_F(XEventLogPipeConnectionTest, OversizedEventsAreDroppedAndTheConnectionGoesOn) {
  XEventLogPipeConnection c;
  c.SetLimits(100000, 1000, 2048);
  sys::SysTcpSocket viewer;
  Open(c, viewer);
  c.OnEvent(last, "a", 1);
  // The payload alone uses up the 2048-byte limit, which leaves no room for the headers.
  std::string big(2048, 'b');
  c.OnEvent(last, big.data(), static_cast<uint32_t>(big.size()));  // can never fit
  std::string huge(70000, 'h');
  c.OnEvent(last, huge.data(), static_cast<uint32_t>(huge.size()));  // beyond the 16-bit size
  c.OnEvent(static_cast<uint16_t>(last + 1000), "u", 1);             // not a registered event
  c.OnEvent(last, "c", 1);
  // The closing token brings the buffered records to the viewer without a call to Stop, so the
  // connection is still up at the end of the test.
  c.OnEvent(XEventLog::kClosingToken, nullptr, XEventLog::kClosingLength);
  std::vector<Packet> packets = Parse(nettest::ReadAll(viewer, 500));
  std::string events;
  size_t names = 0;
  for (const Packet& p : packets)
    for (const Record& r : p.records) {
      if (r.bName)
        ++names;
      else
        events += r.sBytes;
    }
  // The names are sent once, and the unregistered id adds none: its event is dropped before it can
  // extend the list.
  EXPECT_EQ(names, static_cast<size_t>(last) + 1);
  EXPECT_EQ(events, "ac");
  EXPECT_TRUE(c.IsConnected());
}

TEST_F(XEventLogPipeConnectionTest, LongNamesAreCutToTheirOneByteLength) {
  // 15 + 300 = 315 characters, more than the 255 that a one-byte length can state, so the viewer
  // must get the first 255.
  static const std::string longName = "Pipe.Test.Long." + std::string(300, 'n');
  const uint16_t id = XEventLog::RegisterEvent(longName.c_str());
  ASSERT_NE(id, XEventLog::kInvalidToken);
  XEventLogPipeConnection c;
  sys::SysTcpSocket viewer;
  Open(c, viewer);
  c.OnEvent(id, "p", 1);
  c.Stop();
  std::vector<Record> records;
  for (const Packet& p : Parse(nettest::ReadAll(viewer)))
    records.insert(records.end(), p.records.begin(), p.records.end());
  ASSERT_EQ(records.size(), static_cast<size_t>(id) + 2);
  EXPECT_TRUE(records[id].bName);
  EXPECT_EQ(records[id].sBytes, longName.substr(0, 255));
  EXPECT_FALSE(records.back().bName);
  EXPECT_EQ(records.back().uId, id);
  EXPECT_EQ(records.back().sBytes, "p");
}

TEST_F(XEventLogPipeConnectionTest, WithoutViewerEventsAreDroppedAndBadNamesRefused) {
  XEventLogPipeConnection c;
  // Names that contain a path separator are refused with 1. Nothing has started by then, so Stop
  // returns 1 as well.
  EXPECT_EQ(c.Start("../escape", false), 1);
  EXPECT_EQ(c.Start("a/b", false), 1);
  EXPECT_EQ(c.Stop(), 1);
  ASSERT_EQ(c.Start("qebtest", false), S_OK);
  c.OnEvent(last, "lost", 4);  // nobody listening yet
  sys::SysTcpSocket viewer;
  ASSERT_TRUE(viewer.ConnectLocal(c.GetPath().c_str(), nettest::kWaitMs));
  c.OnEvent(last, "kept", 4);
  c.Stop();
  std::vector<Packet> packets = Parse(nettest::ReadAll(viewer));
  ASSERT_EQ(packets.size(), 1u);
  // The lost event must not use up the names: the late viewer still gets all last + 1 of them,
  // then the one event it was there for.
  ASSERT_EQ(packets[0].records.size(), static_cast<size_t>(last) + 2);
  EXPECT_EQ(packets[0].records.back().sBytes, "kept");
}

}  // namespace
