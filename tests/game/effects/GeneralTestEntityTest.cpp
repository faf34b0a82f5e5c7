/*
 * Checks the general test entity inside a small task tree: its starting words, its saved block,
 * the beep steered by an option and the smoke test report. The fixture builds the options and the
 * tree anew for each test, and sets the beep phase to 0 by hand because it is static. A test sets
 * an option, calls the entity and then reads the sound or the captured asserts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "game/app/GameOptions.h"
#include "game/audio/BaseSound.h"
#include "game/effects/GeneralTestEntity.h"
#include "game/tasktree/BaseEntity.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/Qebmo.h"

namespace {

class GeneralTestEntityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The class registry is a shared instance, so BaseSound may already be registered by an
    // earlier test.
    if (Qebmo::GetInstance()->FindClass(CLSID_BaseSound) == nullptr)
      Qebmo::GetInstance()->RegisterClass(&BaseSound::c_class);
    GameOptions::Create();
    m_pEngine = new TaskManager;
    m_pTaskMan = new TaskMan;
    m_pTaskMan->OnTaskBirth();
    m_pRoot = new BaseEntity;
    m_pTaskMan->SetRoot(m_pRoot.Get());
    m_pEntity = new GeneralTestEntity;
    m_pRoot->AddChild(m_pEntity.Get());
    m_pEntity->Initialize();
    GeneralTestEntity::SetBeepPhase(0.0f);
  }
  void TearDown() override {
    m_pTaskMan->RemoveRoot();
    m_pEntity = nullptr;
    m_pRoot = nullptr;
    m_pTaskMan = nullptr;
    m_pEngine = nullptr;
    GameOptions::Release();
  }

  QebAssertCapture m_Asserts;
  QebPtr<TaskManager> m_pEngine;
  QebPtr<TaskMan> m_pTaskMan;
  QebPtr<BaseEntity> m_pRoot;
  QebPtr<GeneralTestEntity> m_pEntity;
};

TEST_F(GeneralTestEntityTest, InitialiseSetsTheWordsAndMakesTheBeepAndKeyboard) {
  EXPECT_EQ(GeneralTestEntity::GetInstance(), m_pEntity.Get());
  const int32_t aiWanted[6] = {0, 0, -1, 0, 0, 0};
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(m_pEntity->GetWord(i), aiWanted[i]) << i;
  ASSERT_NE(m_pEntity->GetTestSound(), nullptr);
  EXPECT_STREQ(m_pEntity->GetTestSound()->GetSoundID(), "VadivIduz/Weapons/TestBeep");
  EXPECT_NE(m_pEntity->GetDebugKeyboard(), nullptr);
  // Its 24-byte block, saved in front of the task part.
  QebPtr<BaseEntity> pPlain = new BaseEntity;
  m_pRoot->AddChild(pPlain.Get());
  // A plain entity under the same root gives the size of the task part alone. The rest is six
  // words of 4 bytes, 24 in all.
  EXPECT_EQ(m_pEntity->GetDataSize(), pPlain->GetDataSize() + 24u);
  std::vector<uint8_t> bytes(m_pEntity->GetDataSize());
  EXPECT_EQ(m_pEntity->SaveData(bytes.data()), bytes.size());
  int32_t iThird = 0;
  // Byte 8 starts the third word, the only one that begins as -1, which shows that the words come
  // first in the saved data.
  std::memcpy(&iThird, bytes.data() + 8, 4);
  EXPECT_EQ(iThird, -1);
  EXPECT_FLOAT_EQ(m_pEntity->LogicUpdate(0.0f), TaskMan::kLogicStep);
  m_pEntity->OnRemoved();
  EXPECT_EQ(m_pEntity->GetDebugKeyboard(), nullptr);
}

TEST_F(GeneralTestEntityTest, ASecondInstanceIsReported) {
  // The fixture's entity is already the instance, so constructing another is enough to raise the
  // assert.
  QebPtr<GeneralTestEntity> pSecond = new GeneralTestEntity;
  EXPECT_TRUE(m_Asserts.HasExpression("c_pTheInstance == 0"));
}

// "?PlayTestBeep": 2 sweeps the beep (t grows by 0.01 a call), 0 stops it,
// any other value or none leaves it.
TEST_F(GeneralTestEntityTest, TheBeepModeMovesOrStopsTheSound) {
  BaseSound* pBeep = m_pEntity->GetTestSound();
  ASSERT_NE(pBeep, nullptr);
  GameOptions::SetUint("PlayTestBeep", 2);
  m_pEntity->UpdateTestBeep();
  m_pEntity->UpdateTestBeep();
  m_pEntity->UpdateTestBeep();
  EXPECT_NEAR(GeneralTestEntity::GetBeepPhase(), 0.03f, 1e-6f);
  m_pTaskMan->LogicalUpdate(TaskMan::kLogicStep);  // the queued moves run
  // The position is taken before the phase grows, so the third call used 0.02 and left 0.03. The
  // last queued move is therefore 500 * sin(0.02), about 10.
  EXPECT_NEAR(pBeep->GetData().m_Position.x, 500.0f * std::sin(0.02f), 1e-3f);
  EXPECT_EQ(pBeep->GetData().m_Position.y, 0.0f);

  pBeep->Play(0);
  for (uint32_t uMode : {1u, 3u}) {
    GameOptions::SetUint("PlayTestBeep", uMode);
    m_pEntity->UpdateTestBeep();
    EXPECT_TRUE(pBeep->IsPlaying()) << uMode;
  }
  // Modes 1 and 3 left the phase alone as well as the sound.
  EXPECT_NEAR(GeneralTestEntity::GetBeepPhase(), 0.03f, 1e-6f);
  GameOptions::SetUint("PlayTestBeep", 0);
  m_pEntity->UpdateTestBeep();
  EXPECT_FALSE(pBeep->IsPlaying());
}

TEST_F(GeneralTestEntityTest, TheSmokeTestReportsOnlyWhenSwitchedOn) {
  // A missing option counts as switched off, just like an explicit false.
  m_pEntity->CheckSmokeTest();  // no option
  GameOptions::SetBool("ToggleSmokeTest", false);
  m_pEntity->CheckSmokeTest();
  EXPECT_EQ(m_Asserts.Count(), 0u);
  GameOptions::SetBool("ToggleSmokeTest", true);
  m_pEntity->CheckSmokeTest();
  EXPECT_TRUE(m_Asserts.HasExpression("false && \"Smoke Test disabled\""));
}

}  // namespace
