#include "game/frontend/PadInteractionMan.h"

#include <gtest/gtest.h>

#include "game/app/InGameTime.h"
#include "game/tasktree/BaseManager.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/Qebmo.h"

namespace {

TEST(PadInteractionManTest, CreatedByClassIdItFollowsFullPausesOnly) {
  QebClassManager::RegisterClass(&PadInteractionMan::c_class);
  QebClassManager::Start();
  QebPtr<TaskMan> pTaskMan(new TaskMan);
  pTaskMan->OnTaskBirth();
  QebPtr<TaskObject> pRoot(new BaseManager);
  pTaskMan->SetRoot(pRoot.Get());

  IXUnknown* pObject = QebCreateObject(CLSID_PadInteractionMan);
  ASSERT_NE(pObject, nullptr);
  QebPtr<PadInteractionMan> pPad(static_cast<PadInteractionMan*>(static_cast<IXSerializable*>(pObject)));
  EXPECT_EQ(PadInteractionMan::GetInstance(), pPad.Get());
  pRoot->AddChild(pPad.Get());  // initialises it
  EXPECT_TRUE(pPad->IsInitialised());

  InGameTime::Pause();
  EXPECT_TRUE(pPad->IsPaused());
  InGameTime::Unpause();
  EXPECT_FALSE(pPad->IsPaused());
  InGameTime::SetPauseMode(InGameTime::kMode_Partial);
  InGameTime::Pause();
  EXPECT_FALSE(pPad->IsPaused());
  InGameTime::Unpause();
  InGameTime::SetPauseMode(InGameTime::kMode_Full);

  // A second manager is reported.
  {
    QebAssertCapture capture;
    QebPtr<PadInteractionMan> pSecond(new PadInteractionMan);
    EXPECT_TRUE(capture.HasExpression("c_pTheInstance == 0"));
    pSecond = nullptr;
  }
  EXPECT_EQ(PadInteractionMan::GetInstance(), pPad.Get());
  pTaskMan->RemoveRoot();
  pRoot = nullptr;
  pPad = nullptr;
  EXPECT_EQ(PadInteractionMan::GetInstance(), nullptr);
  InGameTime::SetHooks(InGameTime::Hooks());
}

}  // namespace
