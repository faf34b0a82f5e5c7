/*
 * Drives the slot table of Trackable, the peek queries that go through it, the address ranges and
 * access modes of Property, and the small helpers that come with BoolSet. Table, mode and range
 * list are static state shared by all tests, so the fixture clears the table before and after each
 * test, and the Property tests each end by putting the mode back to kMode_Outside. Failures
 * reported through an assert are caught with QebAssertCapture and recognised by the text of the
 * expression.
 */
#include "game/tasktree/Trackable.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/tasktree/BoolSet.h"
#include "game/tasktree/Property.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

class TrackableTest : public ::testing::Test {
 protected:
  void SetUp() override { Trackable::ClearAll(); }
  void TearDown() override {
    // The destructor of a trackable checks that its slot still holds it, so the objects must go
    // before ClearAll empties the table.
    m_Objects.clear();
    Trackable::ClearAll();
  }
  std::vector<std::unique_ptr<Trackable>> m_Objects;
};

// Answers "POS2" with its own handle as a position.
class Answering : public Trackable {
 public:
  // A code that matches neither branch leaves the query without an answer, which Peek reports as
  // not recognised.
  void Peek(uint32_t uFourCC, TrackableQuery& query, uint32_t) override {
    // The mask keeps the low half of the handle, the slot number, and drops the generation above
    // it.
    if (uFourCC == 0x504F5332u) query.SetVector2(1.5f, static_cast<float>(GetHandle() & 0xFFFF));
    if (uFourCC == 0x4E4F4E45u) query.SetNoComment();
  }
};

TEST_F(TrackableTest, SlotsAreHandedOutRoundRobin) {
  for (int i = 0; i < 3; ++i) m_Objects.push_back(std::make_unique<Trackable>());
  EXPECT_EQ(m_Objects[0]->GetHandle(), 0u);
  EXPECT_EQ(m_Objects[2]->GetHandle(), 2u);
  m_Objects[1].reset();  // slot 1 is free, but the search goes on
  // The reset element stays in the vector as a null pointer, so the new object is element 3, and
  // its handle is 3 rather than the freed 1.
  m_Objects.push_back(std::make_unique<Trackable>());
  EXPECT_EQ(m_Objects[3]->GetHandle(), 3u);
}

TEST_F(TrackableTest, WrapRaisesTheGenerationAndFullTableRefuses) {
  for (uint32_t i = 0; i < Trackable::kMaxTrackables; ++i) m_Objects.push_back(std::make_unique<Trackable>());
  EXPECT_EQ(m_Objects.back()->GetHandle(), Trackable::kMaxTrackables - 1);
  m_Objects[0].reset();
  m_Objects.push_back(std::make_unique<Trackable>());
  // With the last slot handed out the search wraps to slot 0. The upper half of the handle is now
  // 1 and the lower half is the slot: (1 << 16) | 0.
  EXPECT_EQ(m_Objects.back()->GetHandle(), 0x00010000u);
  // A stale handle names the object now in its slot.
  EXPECT_EQ(Trackable::GetByIndex(0), m_Objects.back().get());
  {
    QebAssertCapture capture;
    // Declared after the capture, so it is also destroyed while the capture is in place, and its
    // destructor must not touch a slot it never got.
    Trackable refused;
    EXPECT_EQ(refused.GetHandle(), Trackable::kInvalidIndex);
    EXPECT_TRUE(capture.HasExpression("g_Array[g_Index] == 0"));
    // Every slot still holds its own object.
    EXPECT_EQ(Trackable::GetByIndex(0), m_Objects.back().get());
  }
}

TEST_F(TrackableTest, DestroyAfterClearDoesNotEmptyAnotherObjectsSlot) {
  auto pOld = std::make_unique<Trackable>();
  Trackable::ClearAll();
  auto pNew = std::make_unique<Trackable>();
  // ClearAll restarts the numbering, so both objects carry the same handle and compete for one
  // slot.
  ASSERT_EQ(pNew->GetHandle(), pOld->GetHandle());
  QebAssertCapture capture;
  pOld.reset();
  EXPECT_TRUE(capture.HasExpression("g_Array[uIndex] == this"));
  EXPECT_EQ(Trackable::GetByIndex(pNew->GetHandle()), pNew.get());
}

TEST_F(TrackableTest, PeekAnswersAndReports) {
  m_Objects.push_back(std::make_unique<Answering>());
  const uint32_t uHandle = m_Objects[0]->GetHandle();
  TrackableQuery query;
  EXPECT_TRUE(query.Peek(uHandle, 0, 0x504F5332u));
  float x = 0, y = 0;
  query.GetVector2(x, y);
  EXPECT_EQ(x, 1.5f);
  QebAssertCapture capture;
  // A refusal to comment makes Peek return false but is still a recorded response: m_Type names
  // it, and reading a vector from it is reported.
  EXPECT_FALSE(query.Peek(uHandle, 0, 0x4E4F4E45u));
  EXPECT_EQ(query.m_Type, TrackableQuery::kt_NoComment);
  query.GetVector2(x, y);
  EXPECT_TRUE(capture.HasExpression("'No Comment' response has been ignored."));
  query.Peek(uHandle, 0, 0x41414141u);
  EXPECT_TRUE(capture.HasExpression("Peek failed (Trackable didn't recognise FourCC)"));
  EXPECT_FALSE(query.Peek(0x1234, 0, 0x504F5332u));
  EXPECT_TRUE(capture.HasExpression("Attempting to peek an invalid trackablehandle!"));
}

TEST(PropertyTest, RangesAreRecordedOnlyInSimulation) {
  uint8_t aMemory[64] = {};
  Property::RegisterLogicalRange(aMemory, aMemory + 8);
  EXPECT_EQ(Property::GetItemCount(), 0u);
  Property::SetMode(Property::kMode_Simulation);
  Property::RegisterLogicalRange(aMemory, aMemory + 8);
  // The same range a second time adds no item.
  Property::RegisterLogicalRange(aMemory, aMemory + 8);
  EXPECT_EQ(Property::GetItemCount(), 1u);
  EXPECT_TRUE(Property::IsLogicalAddress(aMemory));
  // The end address is exclusive: the range covers offsets 0 to 7.
  EXPECT_FALSE(Property::IsLogicalAddress(aMemory + 8));
  {
    QebAssertCapture capture;
    // Offsets 4 to 11 overlap the recorded 0 to 7 without being equal to it, which is reported
    // once.
    Property::RegisterLogicalRange(aMemory + 4, aMemory + 12);
    EXPECT_EQ(capture.Count(), 1u);
  }
  Property::SetMode(Property::kMode_Outside);
  EXPECT_FALSE(Property::IsLogicalAddress(aMemory));
  // Entering simulation again shows that the list was emptied, not merely hidden while outside.
  Property::SetMode(Property::kMode_Simulation);
  EXPECT_EQ(Property::GetItemCount(), 0u);
  Property::SetMode(Property::kMode_Outside);
}

TEST(PropertyTest, FullRegistryRefuses) {
  // One byte for each range and one more for the refused range. Neighbours touch but do not
  // overlap, because each ends where the next begins.
  static uint8_t aMemory[Property::g_ItemLimit + 1];
  Property::SetMode(Property::kMode_Simulation);
  for (uint32_t i = 0; i < Property::g_ItemLimit; ++i) Property::RegisterLogicalRange(aMemory + i, aMemory + i + 1);
  QebAssertCapture capture;
  Property::RegisterLogicalRange(aMemory + Property::g_ItemLimit, aMemory + Property::g_ItemLimit + 1);
  EXPECT_TRUE(capture.HasExpression("g_ItemCount != g_ItemLimit"));
  EXPECT_EQ(Property::GetItemCount(), Property::g_ItemLimit);
  Property::SetMode(Property::kMode_Outside);
}

TEST(PropertyTest, ModeSwitchAndChecks) {
  QebAssertCapture capture;
  Property::SetMode(Property::kMode_Logical);
  Property::CheckGraphicalRead();
  EXPECT_TRUE(capture.HasExpression("Illegal logical read to graphical data detected"));
  Property::SetMode(Property::kMode_Graphical);  // straight from logical: reported, done
  EXPECT_EQ(Property::GetMode(), Property::kMode_Graphical);
  EXPECT_TRUE(capture.HasExpression("(Property::g_Mode == kMode_Outside) || (Mode == kMode_Outside)"));
  capture.Clear();
  // Between BeginHack and EndHack the check stays silent; the same call after EndHack is reported.
  Property::BeginHack();
  Property::CheckLogicalWrite();
  Property::EndHack();
  EXPECT_EQ(capture.Count(), 0u);
  Property::CheckLogicalWrite();
  EXPECT_TRUE(capture.HasExpression("Illegal logical write detected"));
  Property::SetMode(Property::kMode_Outside);
}

TEST(BoolSetTest, BitsAndHelpers) {
  BoolSet set;
  set.Set(5, true);
  EXPECT_TRUE(set.IsSet(5));
  EXPECT_EQ(set.GetBits(), 0x20u);
  set.Set(5, false);
  EXPECT_EQ(set.GetBits(), 0u);
  QebAssertCapture capture;
  // The ID is reported but still sets a bit: 33 - 32 = 1, so the bits read 0x2.
  set.Set(33, true);
  EXPECT_TRUE(capture.HasExpression("Boolset ID value too high"));
  EXPECT_EQ(set.GetBits(), 0x2u);
  EXPECT_EQ(ClampFloat(3.0f, 0.0f, 1.0f), 1.0f);
  EXPECT_EQ(ClampFloat(-1.0f, 0.0f, 1.0f), 0.0f);
  EXPECT_EQ(ClampFloat(0.5f, 0.0f, 1.0f), 0.5f);
  // The result is in turns, so a direction straight along y is a quarter: 0.25.
  EXPECT_FLOAT_EQ(DirectionTurns(0.0f, 1.0f), 0.25f);
  float x = 3.0f, y = 4.0f;
  // Returns the old length, the root of 9 + 16, and scales both values in place: 3 / 5 = 0.6.
  EXPECT_EQ(Normalise2(x, y), 5.0f);
  EXPECT_FLOAT_EQ(x, 0.6f);
}

}  // namespace
