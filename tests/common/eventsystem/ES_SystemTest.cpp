#include <gtest/gtest.h>

#include "common/eventsystem/ES_System.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/XUID.h"

namespace {

class ES_SystemTest : public ::testing::Test {
 protected:
  void SetUp() override { ES_System::DestroyInstance(); }
  void TearDown() override { ES_System::DestroyInstance(); }
};

}  // namespace

TEST_F(ES_SystemTest, StartsOnceMadeAndAStartDiscardsThePreviousLevel) {
  EXPECT_EQ(ES_System::PeekInstance(), nullptr);
  ES_System* pSystem = ES_System::GetInstance();
  ASSERT_NE(pSystem, nullptr);
  EXPECT_EQ(ES_System::GetInstance(), pSystem);
  EXPECT_FALSE(pSystem->IsInitialised());
  ASSERT_TRUE(pSystem->Initialise());
  EXPECT_TRUE(pSystem->IsInitialised());

  // Sequences take the lowest free ids of their pool.
  pSystem->AddSequence("Intro");
  pSystem->AddSequence("Outro");
  ASSERT_EQ(pSystem->GetSequenceCount(), 2u);
  EXPECT_EQ(pSystem->GetSequence(0)->id.GetIndex(), 1u);
  EXPECT_EQ(pSystem->GetSequence(1)->id.GetIndex(), 2u);
  EXPECT_EQ(pSystem->GetSequence(1)->id.GetType(), ES_Types::ES_TYPE_EVENT_SEQUENCE);

  // Objects registered for the level.
  int zarn = 0;
  XUID* pZarns = pSystem->GetEntityManager().FindTypeUIDs(ES_Types::GAME_ZARN);
  ASSERT_NE(pZarns, nullptr);
  const XID zarnId(ES_Types::GAME_ZARN, static_cast<uint16_t>(pZarns->AllocateUniqueID()));
  pSystem->GetEntityManager().RegisterEntity(zarnId, &zarn);
  EXPECT_EQ(pSystem->GetEntityManager().GetEntity(zarnId), &zarn);

  // A new start: no sequences, every pooled id free again, suspension lifted.
  pSystem->SetSuspended(true);
  ASSERT_TRUE(pSystem->Initialise());
  EXPECT_EQ(pSystem->GetSequenceCount(), 0u);
  EXPECT_FALSE(pSystem->IsSuspended());
  EXPECT_FALSE(pZarns->IsUsed(zarnId.GetIndex()));
  pSystem->AddSequence("Again");
  EXPECT_EQ(pSystem->GetSequence(0)->id.GetIndex(), 1u);

  // Clear leaves it stopped.
  pSystem->Clear();
  EXPECT_FALSE(pSystem->IsInitialised());
}

TEST_F(ES_SystemTest, SequencesAreRemovedByExactNameFirstOneOnlyAndTheirIdsReused) {
  ES_System* pSystem = ES_System::GetInstance();
  ASSERT_TRUE(pSystem->Initialise());
  for (const char* pszName : {"A", "B", "A", "C"}) pSystem->AddSequence(pszName);
  pSystem->RemoveSequence("a");  // another case: no match
  EXPECT_EQ(pSystem->GetSequenceCount(), 4u);
  pSystem->RemoveSequence("A");
  ASSERT_EQ(pSystem->GetSequenceCount(), 3u);
  EXPECT_STREQ(pSystem->GetSequence(0)->strName.c_str(), "B");
  EXPECT_STREQ(pSystem->GetSequence(1)->strName.c_str(), "A");
  EXPECT_EQ(pSystem->GetSequence(1)->id.GetIndex(), 3u);
  EXPECT_STREQ(pSystem->GetSequence(2)->strName.c_str(), "C");
  pSystem->AddSequence("D");  // takes the freed index 1
  EXPECT_EQ(pSystem->GetSequence(3)->id.GetIndex(), 1u);

  QebAssertCapture asserts;
  EXPECT_EQ(pSystem->GetSequence(4), nullptr);
  EXPECT_TRUE(asserts.HasExpression("seqIndex < m_EventSequences.size()"));
}

TEST_F(ES_SystemTest, WithoutAPoolASequenceIsReportedAndStillAppendedWithIndexZero) {
  ES_System* pSystem = ES_System::GetInstance();  // never started: no pool
  QebAssertCapture asserts;
  pSystem->AddSequence("Orphan");
  EXPECT_TRUE(asserts.HasExpression("uid.IsInitialised()"));
  ASSERT_EQ(pSystem->GetSequenceCount(), 1u);
  EXPECT_EQ(pSystem->GetSequence(0)->id.GetIndex(), 0u);
}

TEST_F(ES_SystemTest, TheObjectRegistryHonoursItsEnabledFlagAndFreesIdsOnUnregister) {
  ES_System* pSystem = ES_System::GetInstance();
  ASSERT_TRUE(pSystem->Initialise());
  ES_EntityManager& entities = pSystem->GetEntityManager();
  for (uint16_t uType :
       {ES_Types::GAME_ZARN, ES_Types::GAME_VEHICLE, ES_Types::GAME_CRATE, ES_Types::GAME_MINE,
        ES_Types::GAME_BARREL, ES_Types::GAME_TEAM, ES_Types::GAME_TARGET, ES_Types::WS_TYPE_NODE_TRIGGER,
        ES_Types::WS_TYPE_NODE_QEB_OBJECT, ES_Types::WS_TYPE_NODE_PARTICLE, ES_Types::WS_TYPE_NODE_SOUND,
        ES_Types::WS_TYPE_NODE_TEXT}) {
    XUID* pPool = entities.FindTypeUIDs(uType);
    ASSERT_NE(pPool, nullptr) << uType;
    EXPECT_EQ(pPool->GetCapacity(), ES_EntityManager::kPoolCapacity) << uType;
  }
  EXPECT_EQ(entities.FindTypeUIDs(ES_Types::ES_TYPE_EVENT_SEQUENCE), nullptr);

  int crateA = 0, crateB = 0;
  XUID* pCrates = entities.FindTypeUIDs(ES_Types::GAME_CRATE);
  const XID first(ES_Types::GAME_CRATE, static_cast<uint16_t>(pCrates->AllocateUniqueID()));
  entities.RegisterEntity(first, &crateA);

  entities.SetEnabled(false);  // a world load rebuilding
  const XID second(ES_Types::GAME_CRATE, static_cast<uint16_t>(pCrates->AllocateUniqueID()));
  entities.RegisterEntity(second, &crateB);
  EXPECT_EQ(entities.GetEntity(second), nullptr);
  EXPECT_EQ(entities.GetEntity(first), &crateA);
  entities.UnregisterEntity(first);  // ignored while disabled
  EXPECT_EQ(entities.GetEntity(first), &crateA);

  entities.SetEnabled(true);
  entities.UnregisterEntity(first);
  EXPECT_EQ(entities.GetEntity(first), nullptr);
  EXPECT_EQ(pCrates->AllocateUniqueID(), static_cast<int32_t>(first.GetIndex()));  // reused
}
