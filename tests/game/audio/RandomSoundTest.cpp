#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/audio/RandomSound.h"
#include "game/tasktree/BaseEntity.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/XRandom.h"

namespace {

class RandomSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (QebClass* p : {static_cast<QebClass*>(&BaseSound::c_class), static_cast<QebClass*>(&RandomSound::c_class),
                        static_cast<QebClass*>(&RandomStereoSound::c_class)})
      if (Qebmo::GetInstance()->FindClass(*p->GetClassId()) == nullptr) Qebmo::GetInstance()->RegisterClass(p);
    m_pEngine = new TaskManager;
    m_pTaskMan = new TaskMan;
    m_pTaskMan->OnTaskBirth();
    m_pRoot = new BaseEntity;
    m_pTaskMan->SetRoot(m_pRoot.Get());
  }
  void TearDown() override {
    m_pTaskMan->RemoveRoot();
    m_pRoot = nullptr;
    m_pTaskMan = nullptr;
    m_pEngine = nullptr;
  }
  // The logical stream's state, as bytes, to compare draws by.
  std::vector<uint8_t> LogicalState() {
    const XRandom state = m_pEngine->GetLogicalRandom();
    const auto* p = reinterpret_cast<const uint8_t*>(&state);
    return std::vector<uint8_t>(p, p + sizeof(state));
  }

  QebAssertCapture m_Asserts;
  QebPtr<TaskManager> m_pEngine;
  QebPtr<TaskMan> m_pTaskMan;
  QebPtr<BaseEntity> m_pRoot;
};

// Two machines that differ in one logical draw desynchronise: a logical
// play takes exactly one draw, a graphical one none from the logical
// stream, and a graphical draw is refused inside a logic tick.
TEST_F(RandomSoundTest, ALogicalPlayTakesExactlyOneLogicalDraw) {
  QebPtr<RandomSound> pSound = RandomSound::Create(1, 2, 3, m_pRoot.Get());
  ASSERT_NE(pSound, nullptr);
  pSound->SetSoundID("Zarns/Crates/Land");
  EXPECT_EQ(pSound->GetCreationValue(0), 1u);
  EXPECT_EQ(pSound->GetCreationValue(2), 3u);

  const std::vector<uint8_t> before = LogicalState();
  {
    TaskManager::LogicalUpdateScope tick;
    EXPECT_TRUE(pSound->PlayRandom(true));
  }
  EXPECT_TRUE(pSound->IsPlaying());  // the play is queued
  // The same seed drawn once by hand gives the same state.
  const std::vector<uint8_t> afterPlay = LogicalState();
  std::memcpy(static_cast<void*>(&m_pEngine->GetLogicalRandom()), before.data(), before.size());
  {
    TaskManager::LogicalUpdateScope tick;
    (void)QebLogicalRandom();
  }
  EXPECT_EQ(LogicalState(), afterPlay);
  EXPECT_NE(LogicalState(), before);

  // Graphical: the logical stream stays as it is.
  pSound->Stop(0);
  const std::vector<uint8_t> beforeGraphical = LogicalState();
  EXPECT_TRUE(pSound->PlayRandom(false));
  EXPECT_EQ(LogicalState(), beforeGraphical);
  EXPECT_TRUE(pSound->IsPlaying());
  const char* const kRefusal = "!bLogical in a logic tick && \"the graphical random stream is not for logic\"";
  EXPECT_FALSE(m_Asserts.HasExpression(kRefusal));
  // ... and refused in a logic tick, with nothing queued.
  pSound->Stop(0);
  {
    TaskManager::LogicalUpdateScope tick;
    EXPECT_FALSE(pSound->PlayRandom(false));
  }
  EXPECT_TRUE(m_Asserts.HasExpression(kRefusal));
  EXPECT_FALSE(pSound->IsPlaying());
}

TEST_F(RandomSoundTest, TheBlockIsItsByteBeforeTheSoundsAndUpdatesComeEveryStep) {
  QebPtr<RandomSound> pSound = RandomSound::Create(0, 0, 0, m_pRoot.Get());
  ASSERT_NE(pSound, nullptr);
  QebPtr<BaseEntity> pPlain = new BaseEntity;
  m_pRoot->AddChild(pPlain.Get());
  EXPECT_EQ(pSound->GetDataSize(), pPlain->GetDataSize() + 241u);
  std::vector<uint8_t> bytes(pSound->GetDataSize());
  EXPECT_EQ(pSound->SaveData(bytes.data()), bytes.size());
  EXPECT_EQ(bytes[0], pSound->GetOwnByte());
  // The sound's block follows the byte: its id first.
  pSound->SetSoundID("Zarns/Test");
  pSound->SaveData(bytes.data());
  EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + 1), "Zarns/Test");
  EXPECT_EQ(pSound->RestoreData(bytes.data()), bytes.size());
  for (uint32_t uOffset : {0u, 1u, 240u}) EXPECT_EQ(pSound->GetDataMemberName(uOffset), "RandomSound") << uOffset;
  EXPECT_EQ(pSound->GetDataMemberName(241), pPlain->GetDataMemberName(0));
  std::string strText;
  pSound->GetChecksumText(strText);
  char szOwn[16];
  std::snprintf(szOwn, sizeof(szOwn), " %08x ", pSound->GetDataChecksum());
  EXPECT_EQ(strText.rfind(szOwn, 0), 0u) << strText;
  EXPECT_FLOAT_EQ(pSound->LogicUpdate(0.0f), TaskMan::kLogicStep);
}

TEST_F(RandomSoundTest, CreatingWithoutAParentIsReported) {
  QebPtr<RandomSound> pSound = RandomSound::Create(0, 0, 0, nullptr);
  EXPECT_TRUE(m_Asserts.HasExpression("pParent"));
  QebPtr<RandomStereoSound> pStereo = RandomStereoSound::Create(0, 0, 0, nullptr);
  EXPECT_TRUE(m_Asserts.HasExpression("pParent"));
}

// The retired stereo form reports itself and still works; its two sounds
// are its own (outside the task tree), updated once through it, and go with
// it.
TEST_F(RandomSoundTest, TheStereoSoundReportsItselfAndOwnsItsTwoSounds) {
  QebPtr<BaseSound> pLeft, pRight;
  {
    QebPtr<RandomStereoSound> pStereo = new RandomStereoSound;
    EXPECT_TRUE(m_Asserts.HasExpression(RandomStereoSound::kRetiredText));
    pLeft = pStereo->GetLeft();
    pRight = pStereo->GetRight();
    ASSERT_NE(pLeft, nullptr);
    ASSERT_NE(pRight, nullptr);
    EXPECT_NE(pLeft, pRight);
    EXPECT_EQ(pStereo->GetChildCount(), 0);
    pStereo->Initialize();
    pLeft->SetSoundID("L");
    pLeft->Play(0);
    pRight->SetSoundID("R");
    pRight->Play(0);
    const uint32_t uCounter = pLeft->GetData().m_UpdateCounter;
    EXPECT_FLOAT_EQ(pStereo->LogicUpdate(TaskMan::kLogicStep), TaskMan::kLogicStep);
    EXPECT_EQ(pLeft->GetData().m_UpdateCounter, uCounter + 1);
    EXPECT_EQ(pRight->GetData().m_UpdateCounter, uCounter + 1);
    pStereo->StopFading();
    pStereo->LogicUpdate(2.0f * TaskMan::kLogicStep);  // the queued stops run
    EXPECT_FALSE(pLeft->IsPlaying());
    EXPECT_FALSE(pRight->IsPlaying());
    QebPtr<BaseEntity> pPlain = new BaseEntity;
    m_pRoot->AddChild(pPlain.Get());
    m_pRoot->AddChild(pStereo.Get());
    EXPECT_EQ(pStereo->GetDataSize(), pPlain->GetDataSize() + 1u);
  }
  m_pTaskMan->RemoveRoot();
  m_pRoot = nullptr;
  // The stereo sound is gone with the tree: only the test holds its sounds
  // (AddRef answers the count before it).
  EXPECT_EQ(pLeft->AddRef(), 1u);
  pLeft->Release();
  EXPECT_EQ(pRight->AddRef(), 1u);
  pRight->Release();
  m_pRoot = new BaseEntity;
  m_pTaskMan->SetRoot(m_pRoot.Get());
}

}  // namespace
