/*
 * Drives the event system through its singleton: starting and clearing it, adding and removing
 * sequences, handing out ids, registering objects and functions, stepping sequences and drawing
 * the debug overlay. A test gets the instance, normally calls Initialise, and then works on the
 * sequences, the entity manager or the avatar registry reached through it. Initialise has to come
 * first, since a sequence added before it finds no id pool. Sequence indices start at 1 and the
 * lowest free one is used, with 0 left for a sequence that got none.
 */
#include <gtest/gtest.h>

#include "common/eventsystem/ES_System.h"

#include <string>
#include <vector>

#include "common/eventsystem/ES_ControlFlowJump.h"
#include "common/eventsystem/ES_DebugTextTarget.h"
#include "common/eventsystem/ES_EventBase.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/XUID.h"
#include "tests/common/eventsystem/ES_TestFunctions.h"

namespace {

// Destroys the singleton on both sides of a test, so each starts with no instance. The execution
// counter and the option query live outside the instance and have to be reset separately.
class ES_SystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ES_System::DestroyInstance();
    estest::g_iExecutions = 0;
  }
  void TearDown() override {
    ES_System::SetBoolOptionQuery(nullptr);
    ES_System::DestroyInstance();
  }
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
  EXPECT_EQ(pSystem->GetSequence(0)->GetID().GetIndex(), 1u);
  EXPECT_EQ(pSystem->GetSequence(1)->GetID().GetIndex(), 2u);
  EXPECT_EQ(pSystem->GetSequence(1)->GetID().GetType(), ES_Types::ES_TYPE_EVENT_SEQUENCE);

  // Objects registered for the level.
  int zarn = 0;
  // The pool outlives the next Initialise, which is why pZarns can be asked again further down.
  // Allocating an index and registering the object are two steps; the id joins both.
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
  EXPECT_EQ(pSystem->GetSequence(0)->GetID().GetIndex(), 1u);

  // Clear leaves it stopped.
  pSystem->Clear();
  EXPECT_FALSE(pSystem->IsInitialised());
}

TEST_F(ES_SystemTest, SequencesAreRemovedByExactNameFirstOneOnlyAndTheirIdsReused) {
  ES_System* pSystem = ES_System::GetInstance();
  ASSERT_TRUE(pSystem->Initialise());
  // The indices are 1, 2, 3 and 4 in this order. Removing the first A frees 1; the later A keeps
  // index 3 although it moves to position 1, since positions shift and ids do not.
  for (const char* pszName : {"A", "B", "A", "C"}) pSystem->AddSequence(pszName);
  pSystem->RemoveSequence("a");  // another case: no match
  EXPECT_EQ(pSystem->GetSequenceCount(), 4u);
  pSystem->RemoveSequence("A");
  ASSERT_EQ(pSystem->GetSequenceCount(), 3u);
  EXPECT_STREQ(pSystem->GetSequence(0)->GetName(), "B");
  EXPECT_STREQ(pSystem->GetSequence(1)->GetName(), "A");
  EXPECT_EQ(pSystem->GetSequence(1)->GetID().GetIndex(), 3u);
  EXPECT_STREQ(pSystem->GetSequence(2)->GetName(), "C");
  pSystem->AddSequence("D");  // takes the freed index 1
  EXPECT_EQ(pSystem->GetSequence(3)->GetID().GetIndex(), 1u);

  QebAssertCapture asserts;
  // Four sequences remain, so 4 is one past the last position: it is reported and gives null
  // instead of a pointer beyond the list.
  EXPECT_EQ(pSystem->GetSequence(4), nullptr);
  EXPECT_TRUE(asserts.HasExpression("seqIndex < m_EventSequences.size()"));
}

TEST_F(ES_SystemTest, ASequenceRemovedByPositionIsThatOneEvenWhenItsNameIsShared) {
  ES_System* pSystem = ES_System::GetInstance();
  ASSERT_TRUE(pSystem->Initialise());
  for (const char* pszName : {"Same", "Other", "Same"}) pSystem->AddSequence(pszName);
  // Position 2 holds index 3 and shares its name with position 0. Removal by name would take the
  // first one, so the pointer at 0 must be unchanged.
  const ES_EventSequence* pFirst = pSystem->GetSequence(0);
  pSystem->RemoveSequenceAt(2);
  ASSERT_EQ(pSystem->GetSequenceCount(), 2u);
  EXPECT_EQ(pSystem->GetSequence(0), pFirst);
  pSystem->RemoveSequenceAt(2);  // past the end: nothing
  EXPECT_EQ(pSystem->GetSequenceCount(), 2u);
  pSystem->AddSequence("New");  // the freed index 3 comes back
  EXPECT_EQ(pSystem->GetSequence(2)->GetID().GetIndex(), 3u);
}

TEST_F(ES_SystemTest, FunctionEntriesComeInIndexOrderOncePerIndex) {
  ES_System* pSystem = ES_System::GetInstance();
  ASSERT_TRUE(pSystem->Initialise());
  ES_AvatarRegistrySystem& registry = pSystem->GetAvatarRegistry();
  // Registered out of order and with index 3 twice. The listing sorts by index and keeps the
  // earliest name for a repeated one, so Shadowed does not appear.
  registry.RegisterFunction(777, 3, "Third", nullptr);
  registry.RegisterFunction(777, 1, "First", nullptr);
  registry.RegisterFunction(777, 3, "Shadowed", nullptr);
  registry.RegisterFunction(777, 2, "Second", nullptr);
  std::vector<std::string> names;
  std::vector<int> indices;
  for (const ES_FunctionEntry& entry : pSystem->GetFunctionEntries(777)) {
    names.emplace_back(entry.m_Name.c_str());
    indices.push_back(entry.m_Index);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"First", "Second", "Third"}));
  EXPECT_EQ(indices, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(pSystem->GetFunctionEntries(778).empty());
  const std::vector<ES_FunctionEntry> flow = pSystem->GetFunctionEntries(ES_Types::ES_TYPE_FUNC_FLOW);
  ASSERT_GE(flow.size(), 2u);
  EXPECT_STREQ(flow[0].m_Name.c_str(), "Jump");
  EXPECT_STREQ(pSystem->CreateFunction(ES_Types::ES_TYPE_FUNC_FLOW, 2)->GetFunctionName().c_str(), "Restart");
}

TEST_F(ES_SystemTest, WithoutAPoolASequenceIsReportedAndStillAppendedWithIndexZero) {
  ES_System* pSystem = ES_System::GetInstance();  // never started: no pool
  QebAssertCapture asserts;
  pSystem->AddSequence("Orphan");
  // The missing pool is reported but does not stop the call, so the sequence is there all the
  // same; its index 0 is one that a started pool does not hand out.
  EXPECT_TRUE(asserts.HasExpression("uid.IsInitialised()"));
  ASSERT_EQ(pSystem->GetSequenceCount(), 1u);
  EXPECT_EQ(pSystem->GetSequence(0)->GetID().GetIndex(), 0u);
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

  // While disabled, registering and unregistering do nothing, but pools still allocate: second
  // gets an index though no object is stored under it. Entries made earlier stay readable.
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

TEST_F(ES_SystemTest, AFullPoolReportsAndStillAppendsWithIndexZero) {
  ES_System* pSystem = ES_System::GetInstance();
  ASSERT_TRUE(pSystem->Initialise());
  // Fills the pool exactly: indices 1 to kMaxSequences are taken, the last one by the last
  // sequence. The next sequence is still appended, at position kMaxSequences, but with index 0.
  for (uint32_t i = 0; i < ES_System::kMaxSequences; ++i) pSystem->AddSequence("S");
  EXPECT_EQ(pSystem->GetSequence(ES_System::kMaxSequences - 1)->GetID().GetIndex(), ES_System::kMaxSequences);
  QebAssertCapture asserts;
  pSystem->AddSequence("Late");
  EXPECT_TRUE(asserts.HasExpression("theIndex != XIDIndexNULL"));
  EXPECT_EQ(pSystem->GetSequence(ES_System::kMaxSequences)->GetID().GetIndex(), 0u);
}

TEST_F(ES_SystemTest, UpdateStepsEverySequenceUnlessSuspended) {
  ES_System* pSystem = ES_System::GetInstance();
  ASSERT_TRUE(pSystem->Initialise());
  for (const char* pszName : {"A", "B"}) {
    ES_EventSequence* pSequence = pSystem->AddSequence(pszName);
    pSequence->AddEvent(std::make_unique<estest::Step>())->SetEventType(ES_EVENT_EVERY_UPDATE);
  }
  pSystem->SetSuspended(true);
  pSystem->SetUpdateEnabled(true);
  // Suspension alone blocks the step, with updates enabled, for each event type from 1 to 4. The
  // disabled update that follows tries the other switch alone; both have to allow a step.
  for (int32_t iType = 1; iType <= 4; ++iType) pSystem->Update(1.0f, iType);
  EXPECT_EQ(estest::g_iExecutions, 0);
  pSystem->SetSuspended(false);
  pSystem->SetUpdateEnabled(false);
  pSystem->Update(1.0f, ES_EVENT_EVERY_UPDATE);  // updates disabled: nothing runs
  EXPECT_EQ(estest::g_iExecutions, 0);
  pSystem->SetUpdateEnabled(true);
  pSystem->Update(1.0f, ES_EVENT_EVERY_UPDATE);
  EXPECT_EQ(estest::g_iExecutions, 2);
  EXPECT_EQ(pSystem->GetSequence(1)->GetPosition(), 1u);
  // A replay jump before the move and a retry both bring them back.
  pSystem->Rewind(0.5f);
  // The events ran at time 1, after 0.5, so the rewind takes the step back. The update at 2 moves
  // the sequences on again to give ResetSequences something to undo.
  EXPECT_EQ(pSystem->GetSequence(0)->GetPosition(), 0u);
  pSystem->Update(2.0f, ES_EVENT_EVERY_UPDATE);
  pSystem->ResetSequences();
  EXPECT_EQ(pSystem->GetSequence(1)->GetPosition(), 0u);
}

TEST_F(ES_SystemTest, TheRegistryCreatesControlFlowAndNothingItDoesNotKnow) {
  ES_System* pSystem = ES_System::GetInstance();
  ASSERT_TRUE(pSystem->Initialise());
  ES_AvatarRegistrySystem& registry = pSystem->GetAvatarRegistry();
  EXPECT_TRUE(registry.IsRegistered());
  std::unique_ptr<ES_BaseFunction> pJump = registry.CreateFunction(ES_Types::ES_TYPE_FUNC_FLOW, 1);
  ASSERT_NE(pJump, nullptr);
  EXPECT_STREQ(pJump->GetFunctionName().c_str(), "Jump");
  EXPECT_EQ(pJump->GetID(), XID(14006, 1));
  EXPECT_STREQ(pJump->GetName(), "XIDBase::Not_Defined");
  EXPECT_TRUE(pJump->ChainsNext());
  EXPECT_EQ(pJump->GetJumpIndex(), 0);
  std::unique_ptr<ES_BaseFunction> pRestart = registry.CreateFunction(ES_Types::ES_TYPE_FUNC_FLOW, 2);
  ASSERT_NE(pRestart, nullptr);
  EXPECT_STREQ(pRestart->GetFunctionName().c_str(), "Restart");
  EXPECT_FALSE(pRestart->ChainsNext());
  EXPECT_TRUE(pRestart->GetArgs().empty());
  // Two calls make two objects with one id.
  std::unique_ptr<ES_BaseFunction> pOther = registry.CreateFunction(ES_Types::ES_TYPE_FUNC_FLOW, 1);
  EXPECT_NE(pOther.get(), pJump.get());
  EXPECT_EQ(pOther->GetID(), pJump->GetID());

  EXPECT_EQ(registry.CreateFunction(ES_Types::ES_TYPE_FUNC_FLOW, 3), nullptr);
  EXPECT_EQ(registry.CreateFunction(ES_Types::ES_TYPE_FUNC_ACTOR, 3), nullptr);  // not built yet
  EXPECT_EQ(registry.GetFamilies().count(777), 0u);
  // Asking for a function of an unknown family gives null but leaves an empty list behind under
  // that number, so a family being present does not mean that anything was registered in it.
  EXPECT_EQ(registry.CreateFunction(777, 1), nullptr);
  ASSERT_EQ(registry.GetFamilies().count(777), 1u);  // entered, empty
  EXPECT_TRUE(registry.GetFamilies().at(777).empty());

  // Registering again doubles the lists; the first entry still wins, and a
  // new start of the system does not register again.
  ASSERT_TRUE(registry.Initialise());
  // Two functions registered twice: Jump, Restart, Jump, Restart. Entries are appended and not
  // merged, so position 2 is Jump again, and creation takes the first match.
  ASSERT_EQ(registry.GetFunctions(ES_Types::ES_TYPE_FUNC_FLOW).size(), 4u);
  EXPECT_STREQ(registry.GetFunctions(ES_Types::ES_TYPE_FUNC_FLOW)[2].m_Name.c_str(), "Jump");
  EXPECT_STREQ(registry.CreateFunction(ES_Types::ES_TYPE_FUNC_FLOW, 1)->GetFunctionName().c_str(), "Jump");
  // Were the control flow functions registered again by this start, the list would now hold 6.
  ASSERT_TRUE(pSystem->Initialise());
  EXPECT_EQ(registry.GetFunctions(ES_Types::ES_TYPE_FUNC_FLOW).size(), 4u);
}

// Records what the overlay queues in place of drawing it. Text width is one unit per character,
// which makes the expected positions computable by hand, and texts, afX and afY grow together, so
// one index serves all three.
struct OverlayTarget : ES_DebugTextTarget {
  void GetDisplaySize(float& fWidth, float& fHeight) override {
    fWidth = 800.0f;
    fHeight = 600.0f;
  }
  void ResetFont() override {}
  float GetTextWidth(const char* pszText) override { return static_cast<float>(std::string(pszText).size()); }
  void QueueText(float fX, float fY, const float (&)[4], const char* pszText) override {
    texts.push_back(pszText);
    afX.push_back(fX);
    afY.push_back(fY);
  }
  std::vector<std::string> texts;
  std::vector<float> afX, afY;
};

TEST_F(ES_SystemTest, TheOverlayListsEachSequenceWhenTheOptionAsksForIt) {
  // The query returns false without touching bOut for options it does not know. It is installed
  // before the system is made and started, and the overlay is on once Initialise returns.
  ES_System::SetBoolOptionQuery([](const char* pszPath, bool& bOut) {
    if (std::string(pszPath) != "?ESDebug") return false;
    bOut = true;
    return true;
  });
  ES_System* pSystem = ES_System::GetInstance();
  ASSERT_TRUE(pSystem->Initialise());
  EXPECT_TRUE(pSystem->IsDebugDisplay());
  pSystem->AddSequence("Intro")->AddEvent(std::make_unique<estest::Step>());
  pSystem->AddSequence("Outro");
  OverlayTarget target;
  pSystem->RenderDebug(target);
  // Each sequence gives two texts, a header and its current event, or Idle when it has no event to
  // show.
  const std::vector<std::string> expected = {"Intro     -    ", "[0] Test Step", "Outro     -    ", "Idle"};
  EXPECT_EQ(target.texts, expected);
  EXPECT_EQ(target.afX[0], -350.0f);
  EXPECT_EQ(target.afY[0], 250.0f);
  // The header starts at -350 and is 15 characters wide, so the event text begins 20 units after
  // its end, at -315.
  EXPECT_EQ(target.afX[1], -350.0f + 15.0f + 20.0f);
  EXPECT_EQ(target.afY[2], 210.0f);

  // Without the option the overlay stays off.
  pSystem->SetDebugDisplay(false);
  target.texts.clear();
  pSystem->RenderDebug(target);
  EXPECT_TRUE(target.texts.empty());
}
