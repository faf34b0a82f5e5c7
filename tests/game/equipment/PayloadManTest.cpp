// The payloads in play: spawning, the tracked list, flight and snapshots.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/equipment/PayloadMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

namespace {

class PayloadManTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pMan = new PayloadMan;
    m_pMan->Initialize();
  }
  QebAssertCapture m_Asserts;
  QebPtr<PayloadMan> m_pMan;
};

TEST_F(PayloadManTest, SpawnedPayloadsFlyUntilTheNextUpdateThenRest) {
  PayloadMan::SpawnParams params(3, 10.0f, -20.0f, -1);
  params.m_OwnerTeam = 2;
  const uint32_t h = m_pMan->Spawn(params);
  ASSERT_NE(h, 0u);
  EXPECT_TRUE(m_pMan->IsAnyPayloadActive());
  m_pMan->LogicUpdate(0.0f);
  EXPECT_FALSE(m_pMan->IsAnyPayloadActive());
  float x = 0.0f, y = 0.0f;
  ASSERT_TRUE(m_pMan->GetPayloadPosition(h, x, y));
  EXPECT_FLOAT_EQ(x, 10.0f);
  EXPECT_FLOAT_EQ(y, -20.0f);
  EXPECT_EQ(m_pMan->GetPayloadTeam(h), 2);
  EXPECT_TRUE(m_pMan->Remove(h));
  EXPECT_FALSE(m_pMan->GetPayloadPosition(h, x, y));
  EXPECT_EQ(m_pMan->GetPayloadTeam(h), PayloadMan::kNoTeam);
  EXPECT_FALSE(m_pMan->Remove(h));
}

TEST_F(PayloadManTest, BadRequestsAreRefused) {
  struct Case {
    int32_t iKind;
    int32_t iSimID;
  };
  for (const Case& c : {Case{0, -1}, Case{82, -1}, Case{-5, -1}, Case{4, 3}}) {
    PayloadMan::SpawnParams params(c.iKind, 0.0f, 0.0f, -1);
    params.m_SimID = c.iSimID;
    EXPECT_EQ(m_pMan->Spawn(params), 0u) << c.iKind << " " << c.iSimID;
  }
  EXPECT_FALSE(m_pMan->IsAnyPayloadActive());
  EXPECT_EQ(m_pMan->GetNumTrackedPayloads(), 0u);
}

TEST_F(PayloadManTest, TheTrackedListHoldsSixtyFourAndKeepsHandlesStable) {
  std::vector<uint32_t> handles;
  for (uint32_t i = 0; i < PayloadMan::kMaxTracked; ++i)
    handles.push_back(m_pMan->Spawn(PayloadMan::SpawnParams(1 + static_cast<int32_t>(i % 3), 1.0f * i, 0.0f, -1)));
  for (uint32_t h : handles) ASSERT_NE(h, 0u);
  EXPECT_EQ(m_pMan->Spawn(PayloadMan::SpawnParams(1, 0.0f, 0.0f, -1)), 0u);  // full
  EXPECT_EQ(m_pMan->GetNumTrackedPayloads(), 64u);
  // A hole: the count stops there; other handles still name their payloads.
  ASSERT_TRUE(m_pMan->Remove(handles[10]));
  EXPECT_EQ(m_pMan->GetNumTrackedPayloads(), 10u);
  float x = 0.0f, y = 0.0f;
  ASSERT_TRUE(m_pMan->GetPayloadPosition(handles[20], x, y));
  EXPECT_FLOAT_EQ(x, 20.0f);
  // The next spawn fills the hole with a new handle; the old one stays dead.
  const uint32_t hNew = m_pMan->Spawn(PayloadMan::SpawnParams(2, 99.0f, 0.0f, -1));
  EXPECT_EQ(m_pMan->GetTrackedPayload(10), hNew);
  EXPECT_NE(hNew, handles[10]);
  EXPECT_FALSE(m_pMan->GetPayloadPosition(handles[10], x, y));
  EXPECT_EQ(m_pMan->GetTrackedPayload(64), 0u);
  EXPECT_EQ(m_Asserts.Count(), 1u);
  // Positions by kind: kind 1 sits at the slots 0, 3, 6, ...
  float xy[8] = {};
  EXPECT_EQ(m_pMan->GetPayloadPositions(1, xy, 4), 4u);
  EXPECT_FLOAT_EQ(xy[0], 0.0f);
  EXPECT_FLOAT_EQ(xy[2], 3.0f);
  EXPECT_FLOAT_EQ(xy[6], 9.0f);
}

TEST_F(PayloadManTest, SnapshotsRestoreTheRecordsAndRefuseBadOnes) {
  const uint32_t h = m_pMan->Spawn(PayloadMan::SpawnParams(5, 7.0f, 8.0f, -1));
  std::vector<uint8_t> saved(m_pMan->GetDataSize());
  m_pMan->SaveData(saved.data());
  m_pMan->Remove(h);
  m_pMan->RestoreData(saved.data());
  float x = 0.0f, y = 0.0f;
  ASSERT_TRUE(m_pMan->GetPayloadPosition(h, x, y));
  EXPECT_FLOAT_EQ(y, 8.0f);
  // A record whose kind is out of range: the whole block is refused.
  std::vector<uint8_t> bad = saved;
  const int32_t iBadKind = 200;
  std::memcpy(bad.data() + 4 + 4, &iBadKind, 4);  // first record's kind
  m_pMan->Remove(h);
  m_pMan->RestoreData(bad.data());
  EXPECT_FALSE(m_pMan->GetPayloadPosition(h, x, y));
}

}  // namespace
