/*
 * Drives whole-state snapshots over a tree of two counters, with hook functions backed by globals
 * in place of the GUI, world and user state. A queued take or restore is only noted; it runs near
 * the end of LogicalUpdate, through the snapshot work that SetUp registers, while Take and Restore
 * act at once. The tests pin the byte layout, the checksum, what a refusal leaves untouched, the
 * queue's limit and the serialised form. The last two tests call the block helpers directly,
 * without the fixture.
 */
#include "game/tasktree/DataSnapshot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "game/tasktree/TaskObject.h"
#include "qeb/qebhelp/QebCrc32.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/stream/StreamWriter.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

// The hooks are free functions, so their state and call counts live in globals; SetUp resets them,
// or one test's counts would leak into the next.
uint32_t g_GuiState = 0;
bool g_bWorldDeclines = false;
bool g_bNetwork = false;
int g_WorldWrites = 0;
int g_UserWrites = 0;

HRESULT WriteGui(StreamWriter& writer) { return writer.WriteScalar(&g_GuiState, 4); }
HRESULT ReadGui(StreamReader& reader) { return reader.ReadScalar(&g_GuiState, 4); }
// S_FALSE is a success code, so declining the world does not fail the take; it only leaves the
// snapshot invalid.
HRESULT WriteWorld(StreamWriter&) {
  ++g_WorldWrites;
  return g_bWorldDeclines ? S_FALSE : S_OK;
}
HRESULT ReadWorld(StreamReader&) { return S_OK; }
HRESULT WriteUser(uint32_t, StreamWriter&) {
  ++g_UserWrites;
  return S_OK;
}
HRESULT ReadUser(uint32_t, StreamReader&) { return S_OK; }

// A task object with a 4-byte block.
class Counter : public TaskObject {
 public:
  Counter() { m_Block.m_Count = 0; }
  struct Block {
    int32_t m_Count;
  } m_Block;
  // The block is saved and compared as raw bytes, and the expected sizes below count on exactly 4
  // of them.
  static_assert(sizeof(Block) == 4);
  uint32_t GetDataSize() override { return sizeof(Block) + TaskObject::GetDataSize(); }
  // The own block comes first and the base's data right behind it. Size, save, restore and compare
  // must keep this same order and step, or the base would work on the wrong bytes.
  uint32_t SaveData(uint8_t* p) override {
    return LogicalData::SaveBlock("Counter", p, &m_Block, sizeof(Block)) + TaskObject::SaveData(p + sizeof(Block));
  }
  uint32_t RestoreData(const uint8_t* p) override {
    LogicalData::RestoreBlock(&m_Block, p, p, sizeof(Block));
    return sizeof(Block) + TaskObject::RestoreData(p + sizeof(Block));
  }
  // The return value is the number of bytes stepped over, not the number that differ; differences
  // are added to *pDiff, and only while the report flag passed to CompareBlock is true.
  uint32_t CompareData(const uint8_t* a, const uint8_t* b, uint32_t* pDiff, uint32_t uFrame) override {
    return LogicalData::CompareBlock("Counter", a, b, sizeof(Block), IsDesyncReported(), pDiff, uFrame) +
           TaskObject::CompareData(a + sizeof(Block), b + sizeof(Block), pDiff, uFrame);
  }
};

class DataSnapshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_GuiState = 0x11223344;
    g_bWorldDeclines = false;
    g_bNetwork = false;
    g_WorldWrites = g_UserWrites = 0;
    DataSnapshot::StateHooks hooks;
    hooks.pfnWriteGuiInput = &WriteGui;
    hooks.pfnReadGuiInput = &ReadGui;
    hooks.pfnWriteWorld = &WriteWorld;
    hooks.pfnReadWorld = &ReadWorld;
    hooks.pfnWriteGuiUser = &WriteUser;
    hooks.pfnReadGuiUser = &ReadUser;
    DataSnapshot::SetStateHooks(hooks);
    // The query reads the global at each call, so a test can switch network play on and off
    // between two takes.
    TaskMan::SetNetworkGameQuery([] { return g_bNetwork; });
    m_pEngine = new TaskManager;
    m_pTaskMan = new TaskMan;
    m_pTaskMan->OnTaskBirth();
    TaskMan::SetSnapshotWork(&DataSnapshot::ProcessToDos);
    m_pRoot = new Counter;
    m_pChild = new Counter;
    m_pTaskMan->SetRoot(m_pRoot);
    m_pRoot->AddChild(m_pChild);
  }
  // The hooks are static and outlive the fixture, so they are cleared first. The references then
  // go in reverse of their making: objects, task manager, engine.
  void TearDown() override {
    TaskMan::SetSnapshotWork(nullptr);
    TaskMan::SetNetworkGameQuery(nullptr);
    DataSnapshot::SetStateHooks(DataSnapshot::StateHooks());
    m_pRoot = nullptr;
    m_pChild = nullptr;
    m_pTaskMan = nullptr;
    m_pEngine = nullptr;
  }
  QebPtr<TaskManager> m_pEngine;
  QebPtr<TaskMan> m_pTaskMan;
  QebPtr<Counter> m_pRoot, m_pChild;
};

TEST_F(DataSnapshotTest, TakeLayoutAndChecksum) {
  m_pChild->m_Block.m_Count = 42;
  DataSnapshot snapshot;
  ASSERT_TRUE(snapshot.QueueTake(5));
  EXPECT_TRUE(snapshot.IsPending());
  m_pTaskMan->LogicalUpdate(0.0f);
  EXPECT_FALSE(snapshot.IsPending());
  ASSERT_TRUE(snapshot.IsValid());
  const uint32_t uTree = m_pTaskMan->GetSnapshotSize();
  // An 8-byte tree header, then five bytes for each object, its 4-byte count leading: 18 in all.
  // The header size is thus 2 + 24 + 18 = 44 and the whole snapshot 50.
  ASSERT_EQ(uTree, 8u + 5u + 5u);
  EXPECT_EQ(snapshot.GetHeaderSize(), 2u + 24u + uTree);
  EXPECT_EQ(snapshot.GetSnapSize(), 2u + 24u + uTree + 2u + 4u);  // mark and GUI input state
  const uint8_t* p = snapshot.GetSnapData();
  EXPECT_EQ(p[0] | (p[1] << 8), 5);
  uint32_t uFrame;
  // The flags and the 24 bytes after them put the tree at offset 26; its frame number follows 4
  // bytes of time.
  std::memcpy(&uFrame, p + 26 + 4, 4);
  EXPECT_EQ(uFrame, 1u);
  EXPECT_EQ(p[26 + 8 + 5], 42);  // the child's block after the root's
  EXPECT_EQ(snapshot.GetFrame(), 1u);
  EXPECT_EQ(snapshot.GetChecksumA(), 0u);
  EXPECT_EQ(snapshot.GetChecksumB(), ~CrcUpdateUnchecked(0xFFFFFFFFu, p, snapshot.GetSnapSize()));
  EXPECT_EQ(g_WorldWrites, 0);
}

// 0xCBF43926 is the well-known CRC-32 check value for the digits 1 to 9, so this ties the checksum
// to the standard one.
TEST_F(DataSnapshotTest, StandardCrc) {
  const uint8_t aText[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  DataSnapshot snapshot(0, 0.0f, sizeof(aText), 0, aText);
  snapshot.ComputeChecksum();
  EXPECT_EQ(snapshot.GetChecksumB(), 0xCBF43926u);
  EXPECT_EQ(snapshot.GetFlags(), 5);
}

TEST_F(DataSnapshotTest, SaveRestoreIsByteIdentical) {
  m_pChild->m_Block.m_Count = 3;
  DataSnapshot first;
  first.QueueTake(0x1D);
  m_pTaskMan->LogicalUpdate(0.0f);
  ASSERT_TRUE(first.IsValid());
  EXPECT_EQ(g_WorldWrites, 2);  // counted, then written
  m_pChild->m_Block.m_Count = 8;
  g_GuiState = 0;
  // Moves the frame on to 2, so that the restore has a clock to turn back as well as the two
  // values.
  m_pTaskMan->LogicalUpdate(0.0f);
  first.QueueRestore();
  m_pTaskMan->LogicalUpdate(0.0f);
  EXPECT_EQ(m_pChild->m_Block.m_Count, 3);
  EXPECT_EQ(g_GuiState, 0x11223344u);
  // Restored at the end of the tick: the frame is the saved one.
  EXPECT_EQ(m_pTaskMan->GetLogicalFrame(), first.GetFrame());
  DataSnapshot second;
  // Taken directly, with no tick between, since another tick would advance the frame and the bytes
  // could not match.
  ASSERT_TRUE(second.Take(0x1D) >= 0);
  ASSERT_EQ(second.GetSnapSize(), first.GetSnapSize());
  EXPECT_EQ(std::memcmp(first.GetSnapData(), second.GetSnapData(), first.GetSnapSize()), 0);
  EXPECT_EQ(first.Compare(second, false), 0u);
}

TEST_F(DataSnapshotTest, CompareCountsDifferencesAndNeedsTheTree) {
  DataSnapshot first, second, noTree;
  first.Take(1);
  // Against a count of 0, 0x0101 differs in its two low bytes and agrees in the two high ones,
  // hence the 2 below.
  m_pChild->m_Block.m_Count = 0x0101;
  second.Take(1);
  noTree.Take(4);
  EXPECT_EQ(first.Compare(second, true), 0u);
  EXPECT_EQ(first.Compare(second, false), 2u);  // two differing bytes
  // Flag 4 alone stores no tree, so there is nothing to compare; a result of 0 is therefore no
  // proof that two snapshots are equal.
  EXPECT_EQ(first.Compare(noTree, false), 0u);
}

TEST_F(DataSnapshotTest, DeclinedWorldMarksTheSnapshotInvalid) {
  g_bWorldDeclines = true;
  DataSnapshot snapshot;
  EXPECT_TRUE(snapshot.Take(0x11) >= 0);
  EXPECT_FALSE(snapshot.IsValid());
  EXPECT_EQ(snapshot.Restore(), E_INVALIDARG);
}

TEST_F(DataSnapshotTest, NetworkGamesLeaveOutWorldAndUsers) {
  g_bNetwork = true;
  DataSnapshot snapshot;
  // The flags include 0x10, the bit that brings in the world hook in a local game, yet the take
  // still succeeds with that part left out.
  ASSERT_TRUE(snapshot.Take(0xF81D) >= 0);
  EXPECT_EQ(g_WorldWrites, 0);
  EXPECT_EQ(g_UserWrites, 0);
  g_bNetwork = false;
  ASSERT_TRUE(snapshot.Take(0x0060) >= 0);
  EXPECT_EQ(g_UserWrites, 4);  // users 0 and 1, counted and written
}

TEST_F(DataSnapshotTest, RestoreIntoAnotherTreeChangesNothing) {
  DataSnapshot snapshot;
  snapshot.Take(1);
  m_pChild->m_Block.m_Count = 77;
  g_GuiState = 1;
  QebPtr<Counter> pExtra = new Counter;
  // The live tree now needs 8 + 3 * 5 = 23 bytes against the 18 saved, and the restore must refuse
  // before it writes to the first object.
  m_pRoot->AddChild(pExtra);
  EXPECT_FALSE(snapshot.Restore() >= 0);
  EXPECT_EQ(m_pChild->m_Block.m_Count, 77);
  EXPECT_EQ(g_GuiState, 1u);
}

TEST_F(DataSnapshotTest, QueueLimitsAndOrder) {
  QebAssertCapture capture;
  std::vector<std::unique_ptr<DataSnapshot>> snapshots;
  for (int i = 0; i < 9; ++i) snapshots.push_back(std::make_unique<DataSnapshot>());
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(snapshots[i]->QueueTake(1));
  EXPECT_FALSE(snapshots[8]->QueueTake(1));
  EXPECT_TRUE(capture.HasExpression("i != kMaxToDos"));
  // The list is still full, but the search meets this snapshot in the first slot before it reaches
  // the limit, so the duplicate assertion is the one raised.
  EXPECT_FALSE(snapshots[0]->QueueTake(1));
  EXPECT_TRUE(capture.HasExpression("g_ToDos[i].m_Snapshot != this"));
  EXPECT_FALSE(snapshots[8]->QueueTake(0));
  EXPECT_TRUE(capture.HasExpression("Flags != 0"));
  // Destroying a queued snapshot takes its entry out, so the queue is not left pointing at a dead
  // object and a place comes free for the ninth.
  snapshots[1].reset();  // removed from the list, the later ones move up
  EXPECT_EQ(DataSnapshot::GetPendingCount(), 7u);
  EXPECT_TRUE(snapshots[8]->QueueTake(1));
  snapshots.clear();
  EXPECT_EQ(DataSnapshot::GetPendingCount(), 0u);
}

TEST_F(DataSnapshotTest, SerialisedFormRoundTripsAndRefusesBadSizes) {
  DataSnapshot snapshot;
  snapshot.Take(5);
  snapshot.SetLandSize(3);
  const uint8_t aLand[3] = {9, 8, 7};
  EXPECT_TRUE(snapshot.WriteLandData(0, aLand, 3));
  {
    QebAssertCapture capture;
    // Offset 2 plus 3 bytes would end at 5, past the land size of 3.
    EXPECT_FALSE(snapshot.WriteLandData(2, aLand, 3));
  }
  std::vector<uint8_t> buffer(4096);
  IXMemoryMappedStream* pOut = QebCreateStaticStream(buffer.data(), static_cast<uint32_t>(buffer.size()));
  {
    // The scope ends the writer before the stream reference held here is released; the readers
    // below follow the same pattern.
    StreamWriter writer;
    ASSERT_TRUE(writer.Attach(pOut, false) >= 0);
    ASSERT_TRUE(snapshot.Write(writer) >= 0);
  }
  pOut->Release();
  // 32 bytes of fixed fields, 3 of land data and the 50-byte snapshot: 85 bytes.
  const uint32_t uLength = 2 + 4 + 4 + 2 + 4 + 4 + 4 + 4 + 3 + 4 + snapshot.GetSnapSize();
  DataSnapshot copy;
  IXMemoryMappedStream* pIn = QebCreateStaticStream(buffer.data(), uLength);
  {
    StreamReader reader;
    ASSERT_TRUE(reader.Attach(pIn) >= 0);
    ASSERT_TRUE(copy.Read(reader) >= 0);
  }
  pIn->Release();
  EXPECT_EQ(copy.GetSnapSize(), snapshot.GetSnapSize());
  EXPECT_EQ(std::memcmp(copy.GetSnapData(), snapshot.GetSnapData(), copy.GetSnapSize()), 0);
  EXPECT_EQ(copy.GetLandSize(), 3u);
  EXPECT_EQ(copy.GetChecksumB(), snapshot.GetChecksumB());
  EXPECT_EQ(copy.Compare(snapshot, false), 0u);
  // Truncated: refused, the snapshot keeps what it had.
  IXMemoryMappedStream* pShort = QebCreateStaticStream(buffer.data(), uLength - 1);
  {
    StreamReader reader;
    reader.Attach(pShort);
    EXPECT_FALSE(copy.Read(reader) >= 0);
  }
  pShort->Release();
  EXPECT_EQ(copy.GetLandSize(), 3u);
  // A huge stated size is refused before allocating.
  buffer[2 + 4 + 4 + 2 + 4 + 4 + 4 + 3] = 0xFF;  // top byte of the land size
  IXMemoryMappedStream* pHuge = QebCreateStaticStream(buffer.data(), uLength);
  {
    StreamReader reader;
    reader.Attach(pHuge);
    EXPECT_EQ(copy.Read(reader), E_INVALIDARG);
  }
  pHuge->Release();
}

TEST(LogicalDataTest, BlockHelpers) {
  uint8_t aBuffer[64] = {};
  uint8_t aBlock[40];
  // The result is the offset just past the block, measured from the buffer's start: 10 + 40 = 50.
  // The call also fills aBlock with zeros, which the matching desync check below relies on.
  EXPECT_EQ(LogicalData::RestoreBlock(aBlock, aBuffer, aBuffer + 10, 40), 50u);
  const uint8_t aData[3] = {1, 2, 3};
  EXPECT_EQ(LogicalData::Checksum(aData, 3), LogicalData::Checksum(aData, 3));
  EXPECT_NE(LogicalData::Checksum(aData, 3), LogicalData::Checksum(aData, 2));
  uint32_t uRuns = 5;
  EXPECT_EQ(LogicalData::CheckBlockDesync("X", aBlock, aBuffer, 4, true, &uRuns), aBuffer);
  // A match hands back the third argument and clears the run count, here from 5 to 0.
  EXPECT_EQ(uRuns, 0u);
}

TEST(LogicalDataTest, CompareCountsEveryDifferingByteAtAnyPlaceAndSize) {
  // Differences in whole words, inside a word, in the tail past the last
  // whole word, and none; sizes around the word length.
  for (uint32_t uSize : {1u, 7u, 8u, 9u, 23u, 64u, 67u}) {
    std::vector<uint8_t> a(uSize), b(uSize);
    for (uint32_t i = 0; i < uSize; ++i) a[i] = b[i] = static_cast<uint8_t>(i * 37 + 1);
    uint32_t uDiff = 0;
    EXPECT_EQ(LogicalData::CompareBlock("X", a.data(), b.data(), uSize, true, &uDiff, 0), uSize);
    EXPECT_EQ(uDiff, 0u) << uSize;
    // The step visits 0, 1, 3, 4, 6, 7 and so on, leaving each third byte equal, so differing and
    // equal bytes mix within a word.
    for (uint32_t i = 0; i < uSize; i += (i % 3) + 1) b[i] ^= 0x40;
    // Flips another bit than the loop does, so a last byte already changed stays different instead
    // of turning back.
    b[uSize - 1] ^= 0x01;
    // Starting at 3 shows that the count is added to, not overwritten: size 8 has six differing
    // bytes and gives 9.
    uDiff = 3;
    LogicalData::CompareBlock("X", a.data(), b.data(), uSize, true, &uDiff, 0);
    uint32_t uExpected = 0;
    for (uint32_t i = 0; i < uSize; ++i) uExpected += a[i] != b[i] ? 1u : 0u;
    EXPECT_EQ(uDiff, 3u + uExpected) << uSize;
    uDiff = 0;
    LogicalData::CompareBlock("X", a.data(), b.data(), uSize, false, &uDiff, 0);
    EXPECT_EQ(uDiff, 0u);  // not reporting: nothing counted
  }
}

}  // namespace
