/*
 * Checks the replay format byte by byte and how ReplayFile behaves around it. Chunks are collected
 * in memory, turned into bytes (a 24-byte header, a table of 12-byte entries, then the chunks) and
 * read back with ParseBytes or, through the "root:" alias, with ReadReplayFile. The damage tests
 * patch fields of good bytes and expect the reader to refuse the whole file while keeping the
 * chunks it held. Other tests walk input and snapshot chunks with cursors, save while the disk
 * refuses, and look up a user level stored as text.
 */
#include "game/netplay/ReplayFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/netplay/ReplayTestSupport.h"

namespace ReplayFileTestDetail {

// Writes the low byte first, as the format does: 0x00010002 becomes 02 00 01 00. There is no
// bounds check, so uAt + 4 must not pass the end.
void PutU32At(std::vector<uint8_t>& bytes, size_t uAt, uint32_t u) {
  for (int i = 0; i < 4; ++i) bytes[uAt + i] = static_cast<uint8_t>(u >> (8 * i));
}

// One call makes one input chunk. Each record's value is its own frame number, so a test can tell
// from an applied value which frame it came from.
void AddInputChunk(ReplayFile& file, std::vector<uint32_t> frames, uint32_t uAction) {
  std::vector<ReplayFile::InputRecord> records;
  for (uint32_t uFrame : frames) records.push_back({ReplayFile::MakeInputKey(uAction, uFrame), float(uFrame)});
  file.AddInputs(records.data(), static_cast<uint32_t>(records.size()));
}

// A string and an input chunk of two records, saved as a turn start saves.
HRESULT SaveSmallRecording(ReplayFile& file, const char* pszPath) {
  file.AddString("ThisIsATestChunkString1");
  AddInputChunk(file, {1, 2}, 4);
  return file.WriteReplayFileSafely(pszPath);
}

}  // namespace ReplayFileTestDetail

using namespace ReplayFileTestDetail;

TEST(ReplayFileTest, AnEmptyFileIsTheHeaderAndACountOfZero) {
  ReplayFile file;
  const std::vector<uint8_t> bytes = file.ToBytes();
  // Offsets the tests rely on: the four-letter mark at 0, the major version at 4, the minor at 6
  // and the chunk count at 16. With no chunks there is no table either, so the header is the whole
  // file.
  ASSERT_EQ(bytes.size(), 24u);
  EXPECT_EQ(std::memcmp(bytes.data(), "RXQP", 4), 0);
  EXPECT_EQ(bytes[4], 1);
  EXPECT_EQ(bytes[6], 1);
  EXPECT_EQ(bytes[16], 0);
  ReplayFile read;
  EXPECT_EQ(read.ParseBytes(bytes.data(), bytes.size()), S_OK);
  EXPECT_TRUE(read.GetChunks().empty());
}

TEST(ReplayFileTest, OnlyVersionOneOneIsRead) {
  ReplayFile file;
  file.AddString("x");
  const std::vector<uint8_t> good = file.ToBytes();
  const struct {
    uint16_t uMajor, uMinor;
  } versions[] = {{1, 0}, {1, 2}, {2, 1}};
  // Both neighbours of minor version 1 and a higher major version are tried, so neither older nor
  // newer files pass. Patching the low byte of each 16-bit field is enough for numbers this small.
  for (const auto& v : versions) {
    std::vector<uint8_t> bytes = good;
    bytes[4] = static_cast<uint8_t>(v.uMajor);
    bytes[6] = static_cast<uint8_t>(v.uMinor);
    ReplayFile read;
    EXPECT_EQ(read.ParseBytes(bytes.data(), bytes.size()), E_FAIL) << v.uMajor << "." << v.uMinor;
  }
  // The reserved words may hold anything.
  std::vector<uint8_t> bytes = good;
  PutU32At(bytes, 8, 0xDEADBEEF);
  PutU32At(bytes, 20, 0x12345678);
  ReplayFile read;
  EXPECT_EQ(read.ParseBytes(bytes.data(), bytes.size()), S_OK);
  EXPECT_EQ(read.CountChunks(ReplayFile::kChunk_String), 1u);
}

TEST(ReplayFileTest, ChunksRoundTripWithTheirTableOfContents) {
  ReplayFile file;
  file.AddString("ThisIsATestChunkString1");
  file.AddBytes(ReplayFile::kChunk_LevelUserSeed, "seed", 5);
  AddInputChunk(file, {3, 4, 0x1000005}, 7);
  uint8_t state[24];
  for (uint8_t i = 0; i < 24; ++i) state[i] = i;
  file.AddRandomState(9, state);
  const std::vector<uint8_t> bytes = file.ToBytes();
  // Table: 12 bytes per entry; offsets count from the chunk area.
  ASSERT_EQ(bytes.size(), 24u + 4 * 12 + (8 + 24) + (8 + 5) + (8 + 28) + (8 + 28));
  // An entry holds type, size and offset, 4 bytes each, so the offset is 8 bytes in. The first
  // three chunks start at 0, 32 and 45, small enough for one byte to show the whole value.
  EXPECT_EQ(bytes[24 + 8], 0);
  EXPECT_EQ(bytes[24 + 12 + 8], 8 + 24);
  EXPECT_EQ(bytes[24 + 12 + 12 + 8], 8 + 24 + 8 + 5);

  ReplayFile read;
  ASSERT_EQ(read.ParseBytes(bytes.data(), bytes.size()), S_OK);
  // Writing what was read gives the same bytes, so parsing loses neither the order nor any content
  // of the chunks.
  EXPECT_EQ(read.ToBytes(), bytes);
  uint32_t uSize = 0;
  const uint8_t* pInput = read.FindChunk(ReplayFile::kChunk_Input, 0, &uSize);
  ASSERT_NE(pInput, nullptr);
  EXPECT_EQ(uSize, 4u + 8 * 3);
  // The frame is kept modulo 2^24, the action in the top byte.
  EXPECT_EQ(pInput[4 + 16], 5);
  // Record 2 starts at 4 + 2 * 8 = 20. Frame 0x1000005 loses its top byte and becomes 5; with
  // action 7 the key is 0x07000005, stored as 05 00 00 07.
  EXPECT_EQ(pInput[4 + 16 + 3], 7);
  // A kind that is not there gives null and also sets the size to 0, so the 28 left by the lookup
  // above cannot be mistaken for a result.
  EXPECT_EQ(read.FindChunk(ReplayFile::kChunk_MatchSpec, 0, &uSize), nullptr);
  EXPECT_EQ(uSize, 0u);
}

TEST(ReplayFileTest, TheTableDecidesTheOrderAndBodiesMayLieAnywhere) {
  ReplayFile file;
  file.AddString("a");
  file.AddString("bb");
  std::vector<uint8_t> bytes = file.ToBytes();
  // Swap the two table entries: the list follows the table.
  std::vector<uint8_t> swapped = bytes;
  // Entry 0 lies at 24 to 35 and entry 1 at 36 to 47. The chunks themselves do not move: the first
  // entry now carries offset 10, where "bb" begins after the 8 + 2 bytes of "a".
  std::memcpy(swapped.data() + 24, bytes.data() + 36, 12);
  std::memcpy(swapped.data() + 36, bytes.data() + 24, 12);
  ReplayFile read;
  ASSERT_EQ(read.ParseBytes(swapped.data(), swapped.size()), S_OK);
  EXPECT_STREQ(reinterpret_cast<const char*>(read.FindChunk(ReplayFile::kChunk_String, 0, nullptr)), "bb");
}

// Refused from memory and from a file alike, the chunks already held kept;
// with pszReport, each read reports that assertion text; the reason given
// holds pszWhy, and a file's names the host file.
void ExpectRefused(const std::vector<uint8_t>& bytes, const std::string& what,
                   const char* pszReport = nullptr, const char* pszWhy = nullptr) {
  // Counts over all calls, so every refused file gets a name of its own.
  static uint32_t s_uFile = 0;
  replaytest::RootFolder root;
  const std::string name = "bad" + std::to_string(s_uFile++);
  // The stream is a temporary that is destroyed at the end of this statement, which flushes and
  // closes the file before ReadReplayFile opens it.
  std::ofstream(root.Host((name + ".pqxr").c_str()), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  for (const bool bFromFile : {false, true}) {
    ReplayFile held;
    // Held before the read so that a reader which clears its list first and fails afterwards is
    // caught below.
    held.AddString("kept");
    // Made anew for each read: an assertion reported by the read from memory cannot satisfy the
    // check on the read from the file.
    QebAssertCapture capture;
    std::string strWhy;
    const HRESULT hr = bFromFile ? held.ReadReplayFile(("root:" + name + ".pqxr").c_str(), &strWhy)
                                 : held.ParseBytes(bytes.data(), bytes.size(), &strWhy);
    EXPECT_LT(hr, 0) << what << (bFromFile ? " (file)" : " (memory)");
    if (pszWhy != nullptr) {
      EXPECT_NE(strWhy.find(pszWhy), std::string::npos) << what << ": " << strWhy;
    }
    // Finding the text at position 0 makes this a prefix test; the particular reason follows the
    // prefix.
    if (bFromFile) {
      EXPECT_EQ(strWhy.rfind("the replay '" + root.Host((name + ".pqxr").c_str()) + "' cannot be read: ", 0),
                0u)
          << strWhy;
    }
    if (pszReport != nullptr) {
      EXPECT_TRUE(capture.HasExpression(pszReport)) << what;
    }
    // A failed ASSERT leaves only this helper; the calling test goes on with its next case.
    ASSERT_EQ(held.GetChunks().size(), 1u) << what;
    EXPECT_STREQ(reinterpret_cast<const char*>(held.FindChunk(ReplayFile::kChunk_String, 0, nullptr)),
                 "kept");
  }
}

TEST(ReplayFileTest, ABadFileIsRefusedWholeAndTheHeldChunksStay) {
  ReplayFile file;
  file.AddString("abc");
  AddInputChunk(file, {1, 2}, 0);
  const std::vector<uint8_t> good = file.ToBytes();
  // The chunk area starts at 48. Chunk 0 has its header at 48 and "abc" with its zero at 56; chunk
  // 1 has its header at 60, its record count at 68 and its records from 72 to the end at 88. The
  // offsets in the cases are built from these positions.
  const size_t uArea = 24 + 2 * 12;
  struct Case {
    const char* pszWhat;
    size_t uAt;
    uint32_t uValue;
    const char* pszReport;
    const char* pszWhy;
  };
  // A case can fail somewhere other than the patched field. With a count of 3 the table would end
  // at 60 and leave 28 bytes of chunk area; chunk 0 still fits, but chunk 1 needs 12 + 8 + 20 =
  // 40, so it is the one named. The offset 0xFFFFFFF0 plus the 28 bytes of chunk 1 would wrap
  // round to 12 in 32 bits and look valid, so the range check has to hold against overflow.
  const Case cases[] = {
      {"header type differs from the table", uArea, 2, "Chunk header type doesn't match TOC entry!",
       "it is damaged: the header of chunk 0 does not repeat its table entry"},
      {"header size differs from the table", uArea + 4, 5, "Chunk header size doesn't match TOC entry!",
       "it is damaged: the header of chunk 0 does not repeat its table entry"},
      {"count beyond the data", 16, 3, nullptr, "it is truncated or damaged: chunk 1 of 3"},
      {"count beyond the cap", 16, 0xFFFFFFFF, nullptr, "its table names 4294967295 chunks"},
      {"offset beyond the end", 24 + 12 + 8, 0xFFFFFFF0, nullptr,
       "chunk 1 of 2 (20 bytes at 4294967280) lies beyond"},
      {"size beyond the end", 24 + 4, 0x7FFFFFFF, nullptr,
       "chunk 0 of 2 (2147483647 bytes at 0) lies beyond"},
      {"input count disagrees with its size", uArea + 8 + 4 + 8, 9, nullptr,
       "chunk 1 (kind 2, 20 bytes) does not hold what its kind must"},
      {"string without its zero", uArea + 8 + 3, 'd', nullptr, "chunk 0 (kind 1, 4 bytes) does not hold"},
      {"not a replay", 0, 0x12345678, nullptr, "it is not a replay file"},
      {"another version", 4, 0x00010002, nullptr, "its version 2.1 is not the 1.1 this program reads"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    if (c.uAt + 4 <= bytes.size()) PutU32At(bytes, c.uAt, c.uValue);
    if (std::strcmp(c.pszWhat, "string without its zero") == 0) bytes[c.uAt] = 'd';
    ExpectRefused(bytes, c.pszWhat, c.pszReport, c.pszWhy);
  }
  // Truncated anywhere: refused, and said to be.
  ExpectRefused({}, "empty", nullptr, "it is empty");
  // Tries every proper prefix, 1 to 87 bytes, so a cut inside the header, the table, a chunk
  // header or a body must each be reported as truncation.
  for (size_t uLen = 1; uLen < good.size(); ++uLen)
    ExpectRefused(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(uLen)),
                  "truncated to " + std::to_string(uLen), nullptr, "truncated");

  // Entries that all point at one chunk would have the reader allocate each
  // time: together they may not claim more than the chunk area holds.
  ReplayFile one;
  one.AddString("a text of twenty bytes");
  std::vector<uint8_t> repeated = one.ToBytes();
  const std::vector<uint8_t> entry(repeated.begin() + 24, repeated.begin() + 36);
  PutU32At(repeated, 16, 3);
  // Offsets count from the chunk area, so the copied entries stay valid although the area moves
  // back by 24 bytes. Each entry alone would pass; together they claim 3 * 23 = 69 bytes of text
  // from an area of 31.
  repeated.insert(repeated.begin() + 36, entry.begin(), entry.end());
  repeated.insert(repeated.begin() + 36, entry.begin(), entry.end());
  ExpectRefused(repeated, "three entries on one chunk");
}

TEST(ReplayFileTest, TheInputCursorCrossesChunksBothWays) {
  ReplayFile file;
  file.AddString("between");
  AddInputChunk(file, {10, 11, 12}, 1);
  AddInputChunk(file, {20, 21}, 2);
  ReplayFile::PlaybackInput cursor(&file);
  cursor.First();
  std::vector<uint32_t> frames;
  while (cursor.HasCurrent()) {
    frames.push_back(cursor.GetFrame());
    cursor.Next();
  }
  // The string chunk in front is passed over, and the two input chunks read as one run.
  EXPECT_EQ(frames, (std::vector<uint32_t>{10, 11, 12, 20, 21}));

  cursor.First();
  for (int i = 0; i < 3; ++i) cursor.Next();
  // Three steps from frame 10 lead over 11 and 12 into the second chunk.
  ASSERT_EQ(cursor.GetFrame(), 20u);
  cursor.Prev();
  EXPECT_EQ(cursor.GetFrame(), 12u);
  // The record index counts within the chunk: frame 12 is record 2 of the first one, so stepping
  // back enters a chunk at its last record.
  EXPECT_EQ(cursor.GetRecordIndex(), 2u);
  cursor.Prev();
  cursor.Prev();
  cursor.Prev();
  // From 12 the steps go to 11, to 10 and then off the front, where the cursor has no current
  // record instead of staying on the first.
  EXPECT_FALSE(cursor.HasCurrent());
}

namespace ReplayFileTestDetail {
// Global because the cursor is handed a plain function, which has no other place to leave its
// results. A test that uses it must clear it first.
std::vector<std::pair<uint32_t, float>> g_Applied;
void RecordApplied(uint32_t uAction, float fValue) { g_Applied.push_back({uAction, fValue}); }
}  // namespace ReplayFileTestDetail

TEST(ReplayFileTest, ElementsApplyOnlyAtExactlyTheirFrame) {
  ReplayFile file;
  AddInputChunk(file, {5, 5, 7, 9}, 3);
  ReplayFile::PlaybackInput cursor(&file, &RecordApplied);
  cursor.First();
  g_Applied.clear();
  // A frame before the next record applies nothing and leaves the cursor where it is.
  cursor.Update(4);
  EXPECT_TRUE(g_Applied.empty());
  // All records of the frame are applied in one call, here both of frame 5, and the cursor moves
  // on to frame 7.
  cursor.Update(5);
  ASSERT_EQ(g_Applied.size(), 2u);
  EXPECT_EQ(g_Applied[0].first, 3u);
  EXPECT_EQ(g_Applied[0].second, 5.0f);
  // Frame 7 is skipped over: the cursor stays on it and frame 9 never comes.
  cursor.Update(8);
  // Update therefore has to be called for every recorded frame in turn: one missed frame holds
  // back all later input.
  cursor.Update(9);
  EXPECT_EQ(g_Applied.size(), 2u);
  EXPECT_EQ(cursor.GetFrame(), 7u);
}

TEST(ReplayFileTest, TheSnapshotCursorWalksSnapshotsAndMarksTogether) {
  ReplayFile file;
  // The first four bytes are the frame, low byte first. Changing header[0] to 2 below makes the
  // second pair belong to frame 2.
  uint8_t header[12] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  file.AddBytes(ReplayFile::kChunk_Snapshot, header, 12);
  file.AddBytes(ReplayFile::kChunk_SnapshotMark, header, 12);
  AddInputChunk(file, {1}, 0);
  header[0] = 2;
  file.AddBytes(ReplayFile::kChunk_Snapshot, header, 12);
  file.AddBytes(ReplayFile::kChunk_SnapshotMark, header, 12);
  ReplayFile::PlaybackSnapshot cursor(&file, nullptr);
  cursor.First();
  std::vector<std::pair<uint32_t, uint32_t>> seen;
  while (cursor.HasCurrent()) {
    seen.push_back({cursor.GetCurrentType(), cursor.GetFrame()});
    cursor.Next();
  }
  // Snapshots are kind 4 and marks kind 5. They come in file order, not grouped by kind, and the
  // input chunk between the pairs is left out.
  EXPECT_EQ(seen, (std::vector<std::pair<uint32_t, uint32_t>>{{4, 1}, {5, 1}, {4, 2}, {5, 2}}));
}

TEST(ReplayFileTest, FilesAreWrittenAndReadThroughTheRootAlias) {
  replaytest::RootFolder root;
  ReplayFile file;
  ASSERT_EQ(SaveSmallRecording(file, "root:match.pqxr"), S_OK);
  EXPECT_TRUE(std::filesystem::exists(root.Host("match.pqxr")));
  // The temporary file that a save goes through must be gone once the save has succeeded.
  EXPECT_FALSE(std::filesystem::exists(root.Host("match.pqxr.tmp")));

  // A rewrite replaces the file whole.
  file.AddString("second");
  ASSERT_EQ(file.WriteReplayFileSafely("root:match.pqxr"), S_OK);
  ReplayFile read;
  ASSERT_EQ(read.ReadReplayFile("root:match.pqxr"), S_OK);
  EXPECT_EQ(read.ToBytes(), file.ToBytes());

  // A corrupt file is refused and the chunks already held stay.
  std::ofstream(root.Host("bad.pqxr"), std::ios::binary) << "RXQP garbage";
  // The text begins with the right mark but has only 12 bytes, half a header.
  EXPECT_LT(read.ReadReplayFile("root:bad.pqxr"), 0);
  // The three are the string and the input chunk of the small recording and "second"; a missing
  // file, tried next, is refused as well.
  EXPECT_EQ(read.GetChunks().size(), 3u);
  EXPECT_LT(read.ReadReplayFile("root:missing.pqxr"), 0);
}

// A save that cannot be written leaves the previous save on disk as it was,
// byte for byte and readable, and reports the failure; once the cause is
// gone the next save writes everything the recording holds, the chunks
// added while the disk refused included.
TEST(ReplayFileTest, AFailedSaveKeepsThePreviousFileAndTheNextSaveRecovers) {
  replaytest::RootFolder root;
  ReplayFile file;
  ASSERT_EQ(SaveSmallRecording(file, "root:match.pqxr"), S_OK);
  // Taken before more chunks are added, as this is what the file on disk must still hold after the
  // failed save.
  const std::vector<uint8_t> saved = file.ToBytes();

  // A folder where the temporary file goes makes the write fail.
  std::filesystem::create_directory(root.Host("match.pqxr.tmp"));
  // Added before the save that fails, so the later save must write it although this one could not.
  AddInputChunk(file, {3, 3, 5}, 7);
  std::string strWhy;
  EXPECT_LT(file.WriteReplayFileSafely("root:match.pqxr", &strWhy), 0);
  EXPECT_EQ(strWhy.rfind("cannot create '" + root.Host("match.pqxr.tmp") + "': ", 0), 0u) << strWhy;
  EXPECT_TRUE(std::filesystem::is_directory(root.Host("match.pqxr.tmp")));  // not ours: left as it was
  std::ifstream in(root.Host("match.pqxr"), std::ios::binary);
  // The stream iterators copy every byte unchanged, and the braces keep this line from being read
  // as a function declaration.
  const std::vector<uint8_t> onDisk{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(onDisk, saved);
  ReplayFile previous;
  ASSERT_EQ(previous.ReadReplayFile("root:match.pqxr"), S_OK);
  EXPECT_EQ(previous.GetChunks().size(), 2u);

  // Works because the folder is still empty; remove does not delete one with contents.
  std::filesystem::remove(root.Host("match.pqxr.tmp"));
  AddInputChunk(file, {6}, 1);
  ASSERT_EQ(file.WriteReplayFileSafely("root:match.pqxr"), S_OK);
  ReplayFile recovered;
  ASSERT_EQ(recovered.ReadReplayFile("root:match.pqxr"), S_OK);
  EXPECT_EQ(recovered.ToBytes(), file.ToBytes());
  // One chunk from the small recording, the one added before the failed save and the one added
  // after it.
  EXPECT_EQ(recovered.CountChunks(ReplayFile::kChunk_Input), 3u);
}

// The user-made level a match was played on travels as a text chunk of its
// own: written, read back and found; only a non-zero decimal id that fits
// is read as one, and texts that merely resemble it are not it.
TEST(ReplayFileTest, AUserLevelChunkRoundTripsAndOnlyANonZeroDecimalIdIsRead) {
  ReplayFile file;
  file.AddString("ThisIsATestChunkString1");
  // None means that no text names a level at all; a text that does, but with a bad id, gives
  // Unreadable instead.
  EXPECT_EQ(file.FindUserLevel(), ReplayFile::kUserLevel_None);
  file.AddUserLevel(202);
  file.AddBytes(ReplayFile::kChunk_LevelUserSeed, "seed", 5);
  const std::vector<uint8_t> bytes = file.ToBytes();
  ReplayFile read;
  ASSERT_EQ(read.ParseBytes(bytes.data(), bytes.size()), S_OK);
  ASSERT_EQ(read.CountChunks(ReplayFile::kChunk_String), 2u);
  uint32_t uSize = 0;
  EXPECT_STREQ(reinterpret_cast<const char*>(read.FindChunk(ReplayFile::kChunk_String, 1, &uSize)),
               "UserLevel 202");
  // The size counts the closing zero: 9 letters, a space, 3 digits and the zero make 14.
  EXPECT_EQ(uSize, 14u);
  std::string strText;
  EXPECT_EQ(read.FindUserLevel(&strText), 202u);
  EXPECT_EQ(strText, "UserLevel 202");

  // Reading has two stages. A text must begin with exactly "UserLevel " including the space, or it
  // is not a level text and gives None. After that, everything up to the end must be a decimal id
  // without sign, further spaces or leading zeros, or the result is Unreadable; so "UserLevel 007"
  // is not read as 7.
  const struct {
    const char* pszText;
    uint64_t uExpected;
  } kCases[] = {
      {"UserLevel 1", 1},
      {"UserLevel 18446744073709551614", 18446744073709551614ull},
      {"UserLevel 0", ReplayFile::kUserLevel_Unreadable},
      {"UserLevel ", ReplayFile::kUserLevel_Unreadable},
      {"UserLevel 007", ReplayFile::kUserLevel_Unreadable},
      {"UserLevel 12a", ReplayFile::kUserLevel_Unreadable},
      {"UserLevel -5", ReplayFile::kUserLevel_Unreadable},
      {"UserLevel  5", ReplayFile::kUserLevel_Unreadable},
      // The largest id is the unreadable mark itself; beyond it overflows.
      {"UserLevel 18446744073709551615", ReplayFile::kUserLevel_Unreadable},
      {"UserLevel 18446744073709551616", ReplayFile::kUserLevel_Unreadable},
      {"UserLevel 99999999999999999999", ReplayFile::kUserLevel_Unreadable},
      {"UserLevels 5", ReplayFile::kUserLevel_None},
      {" UserLevel 5", ReplayFile::kUserLevel_None},
      {"userlevel 5", ReplayFile::kUserLevel_None},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pszText);
    ReplayFile one;
    // An unrelated string comes first, so the search has to go past texts that do not match.
    one.AddString("ThisIsATestChunkString1");
    one.AddString(c.pszText);
    EXPECT_EQ(one.FindUserLevel(), c.uExpected);
  }
  // The first one decides.
  ReplayFile two;
  two.AddUserLevel(7);
  two.AddUserLevel(8);
  // The result is 7, not 8: a later level text does not replace an earlier one.
  EXPECT_EQ(two.FindUserLevel(), 7u);
}
