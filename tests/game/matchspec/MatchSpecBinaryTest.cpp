/*
 * Checks the binary form of the match set-up: a byte-order mark, a header, the fields, then a
 * trailer with one mark byte per entry. BuildSample or OpenRepaired fills the global g_Ms, Write
 * and Read pass it through memory streams, and WriteOld produces older layouts by walking the same
 * record with OldWriter. Snapshot compares bytes, marks and state before and after a read, to show
 * that a round trip restores everything and a failed read changes nothing. Since the writers take
 * whatever g_Ms holds at that moment, each test must prepare it before writing and again before
 * reading.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "MatchSpecTestSupport.h"
#include "SchemeTestSupport.h"
#include "game/matchspec/AddrMap.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/stream/StreamWriter.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebAssertCapture.h"

using namespace matchspec_test;

namespace {

// Copies out the whole stream, taking its size from Stat. The seek is needed because writing
// leaves the position at the end; the caller still has to release the stream.
std::vector<uint8_t> StreamBytes(IXMemoryMappedStream* pStream) {
  XStreamStats stats;
  pStream->Stat(&stats);
  std::vector<uint8_t> bytes(stats.uSize);
  pStream->Seek(0, XSTREAM_SEEK_SET, nullptr);
  if (!bytes.empty()) pStream->Read(bytes.data(), stats.uSize, nullptr);
  return bytes;
}

// Serialises g_Ms and returns the bytes; bSwap true gives the big-endian form. A failure is
// reported but does not stop the test, so the bytes may then be incomplete.
std::vector<uint8_t> Write(bool bSwap) {
  IXMemoryMappedStream* pStream = QebCreateMemoryStream(false);
  StreamWriter writer;
  writer.Attach(pStream, bSwap);
  EXPECT_EQ(MatchSpec::Serialise(writer), S_OK);
  writer.Detach();
  std::vector<uint8_t> bytes = StreamBytes(pStream);
  pStream->Release();
  return bytes;
}

// Takes no byte order, since the mark at the start of the bytes tells the reader. A failed Attach
// is returned like a failed read, and both paths detach and release the stream.
HRESULT Read(const std::vector<uint8_t>& bytes) {
  IXMemoryMappedStream* pStream = QebCreateMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size()));
  StreamReader reader;
  HRESULT hr = reader.Attach(pStream);
  if (SUCCEEDED(hr)) hr = MatchSpec::Deserialise(reader);
  reader.Detach();
  pStream->Release();
  return hr;
}

// Puts the word together byte by byte, so neither the host's byte order nor alignment matters: 7D
// 00 00 00 gives 125. Nothing checks the range, so at + 3 must lie inside the vector.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// The inverse of Le32, used to overwrite a word in a finished stream; the size stays the same.
void PutLe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// A repaired match set-up with content in most lists, locked.
void BuildSample() {
  OpenRepaired();
  MatchSpecDebug::BeginHack();
  MatchSpec::SetMatchSpecVersion(125);
  // The offsets in BadStreamsFailAndChangeNothing are worked out from these 13 characters, so
  // another length means changing them too.
  MatchSpec::SetPlayerName("Sample Player");
  // Counts come before the entries they cover, and the entry changed is often the last one, such
  // as zarn 4 of 5 or crate 2 of 3, so a read that stops one short is noticed.
  MatchSpec::SetNumTeams(3);
  MatchSpec::SetTeamTitle(2, true, "Team.Green");
  MatchSpec::SetTeamZarnCount(2, 5);
  MatchSpec::SetZarnPosition(2, 4, XVector2f{-12.5f, 7.25f});
  MatchSpec::SetTeamAICharacter(1, "Tapezarn");
  MatchSpec::SetNumAlliances(2);
  MatchSpec::SetNumAllianceTeams(1, 2);
  MatchSpec::SetAllianceTeam(1, 1, 2);
  MatchSpec::SetNumVehicles(2);
  MatchSpec::SetVehicleID(1, kVehicle_BrumballCar);
  MatchSpec::SetNumCrates(3);
  MatchSpec::SetCrate(2, XVector2f{1.0f, 2.0f}, false, 3, 4, 5, true, false);
  MatchSpec::SetNumSentryGuns(1);
  MatchSpec::SetSentryGun(0, 2, XVector2f{9.0f, 9.0f}, true);
  MatchSpec::SetTurnTimeSecs(33);
  MatchSpecDebug::EndHack();
  MatchSpec::LockMatch();
}

// Writes a stream of an older layout: fields present from their gates on,
// capacity words above version 111, camera zooms as text up to 101.
struct OldWriter {
  StreamWriter& w;
  uint32_t uVersion;
  // Gets a list's name and its true count and returns the count to write. Left empty, the true
  // counts are used.
  std::function<uint32_t(const char*, uint32_t)> countOverride;

  void Put(const bool& v) {
    const uint8_t b = v ? 1 : 0;
    w.WriteScalar(&b, 1);
  }
  void Put(const uint8_t& v) { w.WriteScalar(&v, 1); }
  void Put(const int32_t& v) { w.WriteScalar(&v, 4); }
  void Put(const uint32_t& v) { w.WriteScalar(&v, 4); }
  void Put(const float& v) { w.WriteScalar(&v, 4); }
  template <class E>
  std::enable_if_t<std::is_enum_v<E>> Put(const E& v) {
    // Enumerations take four bytes in the stream whatever their size in memory.
    const uint32_t u = v;
    w.WriteScalar(&u, 4);
  }
  void Put(const XString& s) { PutText(s.c_str()); }
  void PutText(const char* psz) {
    // The length word includes the closing zero: "far" is written as 4 followed by four bytes.
    const uint32_t n = static_cast<uint32_t>(std::strlen(psz)) + 1;
    w.WriteScalar(&n, 4);
    w.WriteBytes(psz, n);
  }
  void Put(const GUID& g) {
    // The first three members are numbers and go through WriteScalar, which follows the stream's
    // byte order; the last eight bytes have no order to follow.
    w.WriteScalar(&g.Data1, 4);
    w.WriteScalar(&g.Data2, 2);
    w.WriteScalar(&g.Data3, 2);
    w.WriteBytes(g.Data4, 8);
  }
  void Put(const XVector2f& v) {
    w.WriteScalar(&v.x, 4);
    w.WriteScalar(&v.y, 4);
  }
  void Put(const XColor4ub& c) { w.WriteBytes(&c, 4); }

  template <class T>
  void Leaf(const MsFieldInfo& f, T& v) {
    // The gate is the first version that has the field. In an older stream nothing at all stands
    // in its place, so the reader has to skip it by the same rule.
    if (f.uGate <= uVersion) Put(v);
  }
  template <class S, class F>
  void Struct(const MsFieldInfo&, S& s, F inner) {
    // A structure has no gate check of its own; its members each decide for themselves.
    inner(*this, s);
  }
  template <class E, uint32_t N, class F>
  void Array(const MsFieldInfo& f, const MsFieldInfo&, MsArray<E, N>& a, F element) {
    if (f.uGate > uVersion) return;
    uint32_t uCount = countOverride ? countOverride(f.pszName, a.Count) : a.Count;
    Put(uCount);
    if (uVersion > 111) Put(N);
    // An overridden count may exceed the capacity N. The larger number is still written in the
    // count word, but the loop stops at N and so stays inside Elements.
    for (uint32_t i = 0; i < uCount && i < N; ++i) element(*this, a.Elements[i]);
  }
  template <class T>
  void ElementLeaf(const MsFieldInfo& f, T& v) {
    Leaf(f, v);
  }
  void Zoom(const MsFieldInfo&, XString&, const MsFieldInfo&, eCameraZoomType& v) {
    // From version 102 the zoom is an ordinary enumeration word; before that it is one of two
    // words of text, and any value but close is written as "far".
    if (uVersion > 101)
      Put(v);
    else
      PutText(v == kCameraZoom_Close ? "close" : "far");
  }
};

// None ends the stream after the fields, Exact adds a mark count that matches, and OneTooMany adds
// one mark more than the reader counts.
enum class Trailer { None, Exact, OneTooMany };

// An old-layout stream of the current record. The trailer's count follows
// from the entries that the read finds absent.
std::vector<uint8_t> WriteOld(uint32_t uVersion, Trailer trailer, uint32_t uAbsent = 0,
                              std::function<uint32_t(const char*, uint32_t)> countOverride = nullptr,
                              bool bVersionWord = true) {
  IXMemoryMappedStream* pStream = QebCreateMemoryStream(false);
  StreamWriter writer;
  // Attach itself writes the two-byte mark, so the chunk word comes right after it, as in the
  // current layout.
  writer.Attach(pStream, false);
  const uint32_t uState = MatchSpec::kState_Match_Lock;
  if (bVersionWord) {
    const uint32_t uChunk = 3;
    writer.WriteScalar(&uChunk, 4);
    writer.WriteScalar(&uState, 4);
    writer.WriteScalar(&uVersion, 4);
  } else {
    const uint32_t uChunk = 0;  // no version word: version 100
    writer.WriteScalar(&uChunk, 4);
    writer.WriteScalar(&uState, 4);
  }
  OldWriter w{writer, uVersion, countOverride};
  // The walk sets the order of the fields and calls back into w for each, so this function needs
  // no field list.
  MatchSpecWalk::WalkMatch(w, g_Ms.m_Match);
  if (trailer != Trailer::None) {
    const uint8_t uFlag = 1;
    writer.WriteScalar(&uFlag, 1);
    // Of 9,273 entries the 2 obsolete ones and the absent ones have no mark: with nothing absent,
    // 9273 - 2 = 9,271. uAbsent must come from a read of the same version, or the count is off.
    uint32_t n = 9273 - 2 - uAbsent + (trailer == Trailer::OneTooMany ? 1 : 0);
    writer.WriteScalar(&n, 4);
    std::vector<uint8_t> marks(n, 0x03);
    writer.WriteBytes(marks.data(), n);
  }
  writer.Detach();
  std::vector<uint8_t> bytes = StreamBytes(pStream);
  pStream->Release();
  return bytes;
}

// What must not change when a read fails.
struct Snapshot {
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> marks;
  uint32_t uState;
  // Marks and state are copied before Write runs, so serialising has no part in them. The bytes
  // are little-endian every time, which lets snapshots be compared whatever order a test uses.
  static Snapshot Take() {
    Snapshot s;
    s.marks = AllMarks();
    s.uState = MatchSpec::GetState();
    s.bytes = Write(false);
    return s;
  }
  bool operator==(const Snapshot& o) const { return bytes == o.bytes && marks == o.marks && uState == o.uState; }
};

}  // namespace

TEST(MatchSpecBinary, HeaderAndTrailerOfAnEmptyMatchSpec) {
  OpenRepaired();
  const std::vector<uint8_t> bytes = Write(false);
  // Mark FF 00, then chunk word 3, the state and version 125.
  ASSERT_GE(bytes.size(), 14u);
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0x00);
  EXPECT_EQ(Le32(bytes, 2), 3u);
  EXPECT_EQ(Le32(bytes, 6), uint32_t(MatchSpec::kState_Match_Open));
  EXPECT_EQ(Le32(bytes, 10), 125u);
  // 2 + 12 header + 343 field bytes + 10 arrays of two words + 1 + 4 + 9,271.
  EXPECT_EQ(bytes.size(), 9713u);
  // Found from the end: 9,271 marks and the 4-byte count put the flag at 9713 - 9276 = 437, which
  // is also where 14 header bytes, 343 field bytes and 80 array bytes end.
  EXPECT_EQ(bytes[bytes.size() - 9271 - 5], 1);
  EXPECT_EQ(Le32(bytes, bytes.size() - 9271 - 4), 9271u);

  const std::vector<uint8_t> swapped = Write(true);
  EXPECT_EQ(swapped[0], 0x00);
  EXPECT_EQ(swapped[1], 0xFF);
  EXPECT_EQ(swapped[5], 3);  // big-endian 3
  EXPECT_EQ(swapped.size(), bytes.size());
}

TEST(MatchSpecBinary, RoundTripsInEitherByteOrder) {
  for (bool bSwap : {false, true}) {
    BuildSample();
    const Snapshot before = Snapshot::Take();
    const std::vector<uint8_t> bytes = Write(bSwap);
    // Replacing the sample first means that the equality below can come only from the read.
    OpenFresh();  // a different state and marks
    ASSERT_EQ(Read(bytes), S_OK) << bSwap;
    EXPECT_EQ(MatchSpec::GetCurrentVersion(), 125u);
    EXPECT_TRUE(Snapshot::Take() == before) << bSwap;
    EXPECT_EQ(MatchSpec::GetState(), MatchSpec::kState_Match_Lock);
    EXPECT_STREQ(MatchSpec::GetTeamTitleContent(2).c_str(), "Team.Green");
    EXPECT_FLOAT_EQ(MatchSpec::GetZarnPosition(2, 4).x, -12.5f);
    EXPECT_EQ(MatchSpec::GetVehicleID(1), kVehicle_BrumballCar);
  }
}

TEST(MatchSpecBinary, WriterCapsLongStringsSoTheReaderAcceptsThem) {
  OpenRepaired();
  MatchSpecDebug::BeginHack();
  // A string may take 1,023 bytes with its zero, so 1,022 of the 2,000 letters remain. The next
  // string is 1,023 bytes long without its zero; cutting at 1,022 would split the last character,
  // so all of it goes and 1,021 are left.
  MatchSpec::SetPlayerName(XString(std::string(2000, 'a').c_str()));
  // 1,021 ASCII bytes then a two-byte character: the cut keeps whole characters.
  MatchSpec::SetMissionName(XString((std::string(1021, 'b') + "\xC3\xA9").c_str()));
  MatchSpecDebug::EndHack();
  const std::vector<uint8_t> bytes = Write(false);
  OpenFresh();
  ASSERT_EQ(Read(bytes), S_OK);
  EXPECT_EQ(g_Ms.m_Match.PlayerName.GetLength(), 1022u);
  EXPECT_EQ(g_Ms.m_Match.MissionName.GetLength(), 1021u);
}

TEST(MatchSpecBinary, BadStreamsFailAndChangeNothing) {
  BuildSample();
  const std::vector<uint8_t> good = Write(false);
  // Two mark bytes, 12 header bytes and six 4-byte fields put the word at offset 38.
  const size_t uPlayerName = 2 + 12 + 4 + 4 + 4 + 4 + 4 + 4;  // the length word of PlayerName
  // Guards the offsets below: if the layout moves, the test stops here instead of spoiling some
  // other byte and passing for the wrong reason.
  ASSERT_EQ(Le32(good, uPlayerName), 14u);                    // "Sample Player" + zero

  struct Case {
    const char* pszName;
    std::function<void(std::vector<uint8_t>&)> corrupt;
  };
  // Position of the trailer's count word, which the 9,271 marks follow to the end of the stream.
  const size_t uMarkCount = good.size() - 9271 - 4;
  // Each case spoils one thing in a copy of the good stream. The name's zero, for example, is at
  // 38 + 4 + 13 = 55, and the header words for chunk, state and version are at 2, 6 and 10.
  const std::vector<Case> cases = {
      {"string longer than 1,023 bytes", [&](auto& b) { PutLe32(b, uPlayerName, 1024); }},
      {"string without its zero", [&](auto& b) { b[uPlayerName + 4 + 13] = 'x'; }},
      {"string of length 0", [&](auto& b) { PutLe32(b, uPlayerName, 0); }},
      {"mark count one short", [&](auto& b) { PutLe32(b, uMarkCount, 9270); }},
      {"mark count far too big", [&](auto& b) { PutLe32(b, uMarkCount, 0x7FFFFFFF); }},
      {"obsolete bit in a mark", [&](auto& b) { b[b.size() - 1] = 0x81; }},
      {"absent bit in a mark", [&](auto& b) { b[b.size() - 10] = 0x43; }},
      {"unknown chunk bits in a mark", [&](auto& b) { b[b.size() - 1] = 0x1F; }},
      {"state out of range", [&](auto& b) { PutLe32(b, 6, 7); }},
      {"stream chunk out of range", [&](auto& b) { PutLe32(b, 2, 9); }},
      {"version from the future", [&](auto& b) { PutLe32(b, 10, 126); }},
      {"truth value 2", [&](auto& b) { b[uPlayerName + 4 + 14 + 16 + 16 + 5 + 5 + 5 + 4] = 2; }},
      {"truncated in the fields", [&](auto& b) { b.resize(200); }},
      {"truncated in the marks", [&](auto& b) { b.resize(b.size() - 100); }},
      {"truncated in the mark count", [&](auto& b) { b.resize(uMarkCount + 2); }},
  };
  for (const Case& c : cases) {
    BuildSample();
    const Snapshot before = Snapshot::Take();
    std::vector<uint8_t> bad = good;
    c.corrupt(bad);
    // A failed HRESULT is negative; the exact code is left open here.
    EXPECT_LT(Read(bad), 0) << c.pszName;
    EXPECT_TRUE(Snapshot::Take() == before) << c.pszName;
  }
}

TEST(MatchSpecBinary, InvalidIndicesAndEnumerationsAreRefused) {
  struct Case {
    const char* pszName;
    std::function<void()> spoil;
  };
  const std::vector<Case> cases = {
      {"vehicle kind 10", [] { g_Ms.m_Match.Vehicles.Elements[0].VehicleID = static_cast<VehicleID>(10); }},
      {"alliance lists team 6", [] { g_Ms.m_Match.Alliances.Elements[1].Teams.Elements[0] = 6; }},
      {"crate alliance 6", [] { g_Ms.m_Match.Crates.Elements[2].Alliance = 6; }},
      {"sentry gun owner -2", [] { g_Ms.m_Match.SentryGuns.Elements[0].OwningTeam = -2; }},
  };
  for (const Case& c : cases) {
    // The fields are written directly, past the setters, and Write still has to succeed: the
    // stream is well formed and only a value in it is out of range, such as team 6 where the last
    // is 5.
    BuildSample();
    c.spoil();  // as a hostile peer would send it
    const std::vector<uint8_t> bad = Write(false);
    // The spoiled set-up is replaced before the snapshot, so the comparison is made against valid
    // content.
    BuildSample();
    const Snapshot before = Snapshot::Take();
    EXPECT_LT(Read(bad), 0) << c.pszName;
    EXPECT_TRUE(Snapshot::Take() == before) << c.pszName;
  }
}

TEST(MatchSpecBinary, CountAboveCapacityFails) {
  BuildSample();
  // The current version and an exact trailer leave the count of Mines as the reason for the
  // failure.
  const std::vector<uint8_t> bad = WriteOld(125, Trailer::Exact, 0, [](const char* pszName, uint32_t uCount) {
    return std::strcmp(pszName, "Mines") == 0 ? 17u : uCount;
  });
  const Snapshot before = Snapshot::Take();
  EXPECT_EQ(Read(bad), E_FAIL);
  EXPECT_TRUE(Snapshot::Take() == before);
}

TEST(MatchSpecBinary, OldVersionsReadThroughTheirGates) {
  // Version 100, no version word: only the oldest fields are carried and
  // the zooms are words.
  BuildSample();
  MatchSpecDebug::BeginHack();
  g_Ms.m_Match.InitialCameraZoom = kCameraZoom_Close;
  g_Ms.m_Match.InitialCameraAnimationZoom = kCameraZoom_Far;
  g_Ms.m_Match.Type = kMatchType_Campaign;
  MatchSpecDebug::EndHack();
  std::vector<uint8_t> v100 = WriteOld(100, Trailer::None, 0, nullptr, false);
  OpenRepaired();
  MatchSpecDebug::BeginHack();
  // The receiving set-up gets values other than the sample's: the zoom must change from far to
  // close, while Type must stay Bonus and not become the sample's Campaign.
  g_Ms.m_Match.InitialCameraZoom = kCameraZoom_Far;
  g_Ms.m_Match.Type = kMatchType_Bonus;
  MatchSpecDebug::EndHack();
  ASSERT_EQ(Read(v100), S_OK);
  EXPECT_EQ(MatchSpec::GetCurrentVersion(), 100u);
  EXPECT_EQ(g_Ms.m_Match.InitialCameraZoom, kCameraZoom_Close);
  EXPECT_EQ(g_Ms.m_Match.InitialCameraAnimationZoom, kCameraZoom_Far);
  EXPECT_EQ(g_Ms.m_Match.Type, kMatchType_Bonus);  // absent: kept
  EXPECT_FALSE(MatchSpecDebug::IsSet(&g_Ms.m_Match.Type));
  EXPECT_EQ(g_Ms.m_Match.Teams.Count, 0u);
  EXPECT_EQ(g_Ms.m_Match.StarScores.Count, 0u);
  EXPECT_STREQ(g_Ms.m_Match.PlayerName.c_str(), "Sample Player");
  // Kept to size the trailer below; the read without a trailer is what reveals how many entries
  // version 100 lacks.
  const uint32_t uAbsent100 = MatchSpec::GetAbsentCount();
  EXPECT_EQ(MatchSpec::GetObsoleteCount(), 2u);

  // The same with a trailer whose count matches.
  BuildSample();
  const std::vector<uint8_t> withTrailer = WriteOld(100, Trailer::Exact, uAbsent100, nullptr, false);
  OpenRepaired();
  ASSERT_EQ(Read(withTrailer), S_OK);

  // Version 120: capacity words, but no teams: every field of all six teams
  // is absent.
  BuildSample();
  std::vector<uint8_t> v120 = WriteOld(120, Trailer::None);
  OpenRepaired();
  ASSERT_EQ(Read(v120), S_OK);
  EXPECT_EQ(g_Ms.m_Match.Teams.Count, 0u);
  EXPECT_EQ(g_Ms.m_Match.StarScores.Count, 0u);  // the sample sets none
  const uint32_t uAbsent120 = MatchSpec::GetAbsentCount();
  // One for the list's count and 1,169 for each of six teams make 7,015. It is a lower bound, as
  // fields outside the teams may be absent as well.
  EXPECT_GE(uAbsent120, 1u + 6u * 1169u);
  // The last zarn of the last team is marked too, so absence covers the whole capacity and not
  // just the entries in use.
  EXPECT_NE(MatchSpecDebug::GetMark(&g_Ms.m_Match.Teams.Elements[5].Zarns.Elements[47].Health) &
                MatchSpecDebug::kMark_Absent,
            0);

  // Version 116: a mark count one too high is accepted.
  BuildSample();
  std::vector<uint8_t> v116 = WriteOld(116, Trailer::None);
  OpenRepaired();
  ASSERT_EQ(Read(v116), S_OK);
  const uint32_t uAbsent116 = MatchSpec::GetAbsentCount();
  BuildSample();
  // Written in two passes: the read without a trailer gives the absent count, and this stream then
  // carries one mark more than that calls for.
  v116 = WriteOld(116, Trailer::OneTooMany, uAbsent116);
  OpenRepaired();
  EXPECT_EQ(Read(v116), S_OK);
  // ... but not in another version.
  BuildSample();
  const std::vector<uint8_t> v117 = WriteOld(117, Trailer::OneTooMany, uAbsent116);
  // The capture has to exist before the read, which is expected to report the mismatch as well as
  // fail.
  QebAssertCapture asserts;
  EXPECT_EQ(Read(v117), E_FAIL);
  EXPECT_TRUE(asserts.HasExpression("Need to rebake level"));
}

TEST(MatchSpecBinary, AStreamWithoutTrailerKeepsTheFieldReadsMarks) {
  BuildSample();
  std::vector<uint8_t> bytes = Write(false);
  // The trailer is 9,271 marks, a 4-byte count and a 1-byte flag; without it the stream ends right
  // after the last field, which the reader must accept.
  bytes.resize(bytes.size() - 9271 - 5);  // drop the trailer
  OpenFresh();
  const std::vector<uint8_t> marks = AllMarks();
  ASSERT_EQ(Read(bytes), S_OK);
  EXPECT_EQ(g_Ms.m_Match.TurnTimeSecs, 33);
  // The value 33 has arrived, yet its field does not count as set: reading a field does not mark
  // it, only the trailer brings the marks back.
  EXPECT_FALSE(MatchSpecDebug::IsSet(&g_Ms.m_Match.TurnTimeSecs));  // marks as the reads left them
  EXPECT_EQ(MatchSpec::GetState(), MatchSpec::kState_Match_Lock);
  (void)marks;
}

namespace {

TEST(MatchSpecBinary, FileFormsWriteBothByteOrdersAndReadTheLittleEndianOne) {
  BuildSample();
  const Snapshot before = Snapshot::Take();
  const std::string folder = MakeTempFolder("file-forms");
  MountScriptsAt(folder);
  // The name has no extension; saving adds .lef and .bef for the two byte orders.
  ASSERT_EQ(MatchSpec::SaveBinary("scripts:/FileForm"), S_OK);
  const std::string base = folder + "/FileForm";
  // The little-endian file holds what the stream form writes.
  const std::vector<uint8_t> expected = Write(false);
  std::FILE* pFile = std::fopen((base + ".lef").c_str(), "rb");
  ASSERT_NE(pFile, nullptr);
  // One byte more than expected, so a file that is too long also fails the comparison; the resize
  // then cuts the buffer to what was really read, which catches a short one.
  std::vector<uint8_t> onDisk(expected.size() + 1);
  onDisk.resize(std::fread(onDisk.data(), 1, onDisk.size(), pFile));
  std::fclose(pFile);
  EXPECT_EQ(onDisk, expected);
  // For the big-endian file only its existence is checked.
  pFile = std::fopen((base + ".bef").c_str(), "rb");
  ASSERT_NE(pFile, nullptr);
  std::fclose(pFile);

  // The sample is replaced before loading, so the match with the snapshot has to come from the
  // file.
  OpenFresh();
  ASSERT_EQ(MatchSpec::LoadBinary("scripts:/FileForm"), S_OK);
  EXPECT_TRUE(Snapshot::Take() == before);
  EXPECT_LT(MatchSpec::LoadBinary("scripts:/NoSuchFile"), 0);
  MountScriptsAt("");
  std::filesystem::remove_all(folder);
}

}  // namespace
