#include "game/frontend/PadInteractionMan.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/app/InGameTime.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/tasktree/BaseManager.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/Qebmo.h"
#include "tests/support/MatchSpecSetup.h"

namespace {

class PadInteractionManTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Qebmo::GetInstance()->FindClass(CLSID_PadInteractionMan) == nullptr)
      Qebmo::GetInstance()->RegisterClass(&PadInteractionMan::c_class);
    m_pTaskMan = new TaskMan;
    m_pTaskMan->OnTaskBirth();
    m_pRoot = new BaseManager;
    m_pTaskMan->SetRoot(m_pRoot.Get());
  }
  void TearDown() override {
    m_pTaskMan->RemoveRoot();
    m_pRoot = nullptr;
    m_pTaskMan = nullptr;
    InGameTime::SetHooks(InGameTime::Hooks());
    MatchSpec::Kill();
  }
  QebPtr<PadInteractionMan> Make() {
    IXUnknown* pObject = QebCreateObject(CLSID_PadInteractionMan);
    QebPtr<PadInteractionMan> pPad(static_cast<PadInteractionMan*>(static_cast<IXSerializable*>(pObject)));
    m_pRoot->AddChild(pPad.Get());  // initialises it
    return pPad;
  }
  QebPtr<TaskMan> m_pTaskMan;
  QebPtr<TaskObject> m_pRoot;
};

TEST_F(PadInteractionManTest, HooksAnswerFixedResultsAndTheCameraSetsTheViewScale) {
  QebPtr<PadInteractionMan> pPad = Make();
  ASSERT_EQ(PadInteractionMan::GetInstance(), pPad.Get());
  EXPECT_TRUE(pPad->IsInitialised());
  EXPECT_EQ(pPad->GetViewScale(), 1.0f);
  EXPECT_EQ(pPad->StartTrackedEffect(3, 7, 0, 0, 0, 0, 0), -1);
  EXPECT_EQ(pPad->PlayEffectAt(3, 1, 2, 3, 4, 5, 6), -1);
  EXPECT_TRUE(pPad->UpdateTrackedEffect(-1, 0, 0));
  pPad->SetViewScale(2.0f, 4.0f);
  EXPECT_EQ(pPad->GetViewScale(), 0.5f);
  // The clock's pad hook is installed and reaches the manager.
  ASSERT_NE(InGameTime::GetHooks().pfnSetPadPaused, nullptr);
  InGameTime::Pause();
  InGameTime::Unpause();

  QebAssertCapture capture;
  QebPtr<PadInteractionMan> pSecond(new PadInteractionMan);
  EXPECT_TRUE(capture.HasExpression("c_pTheInstance == 0"));
  pSecond = nullptr;
  EXPECT_EQ(PadInteractionMan::GetInstance(), pPad.Get());
}

TEST_F(PadInteractionManTest, ALocalMatchSnapshotsOneByteAndANetworkGameNone) {
  QebPtr<PadInteractionMan> pPad = Make();
  ASSERT_TRUE(pPad->HasLogicalData());
  const uint32_t uSize = pPad->GetDataSize();
  ASSERT_GE(uSize, 1u);
  std::vector<uint8_t> saved(uSize, 0xCD);
  EXPECT_EQ(pPad->SaveData(saved.data()), uSize);
  EXPECT_EQ(saved[0], 0);
  EXPECT_EQ(pPad->RestoreData(saved.data()), uSize);
  uint32_t uDiff = 0;
  EXPECT_EQ(pPad->CompareData(saved.data(), saved.data(), &uDiff, 0), uSize);
  EXPECT_EQ(pPad->GetDataMemberName(0), "m_LogicalState");
  TaskMan::RemoveChild(m_pRoot.Get(), pPad.Get());
  pPad = nullptr;

  matchspec_test::OpenRepairedForEdit();
  MatchSpec::SetIsNetworkGame(true);
  MatchSpecDebug::EndHack();
  pPad = Make();
  EXPECT_FALSE(pPad->HasLogicalData());
  EXPECT_EQ(pPad->GetDataSize(), 0u);
  uint8_t aBuffer[4] = {1, 2, 3, 4};
  EXPECT_EQ(pPad->SaveData(aBuffer), 0u);
  EXPECT_EQ(pPad->RestoreData(aBuffer), 0u);
  EXPECT_EQ(pPad->CompareData(aBuffer, aBuffer, &uDiff, 0), 0u);
  EXPECT_EQ(aBuffer[0], 1);
  TaskMan::RemoveChild(m_pRoot.Get(), pPad.Get());
}

}  // namespace
