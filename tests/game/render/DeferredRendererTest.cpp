#include <gtest/gtest.h>

#include "game/render/DeferredRenderer.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/qeb/xrm/XrmTestKind.h"

namespace {

TEST(DeferredRendererTest, TheInstanceStartsResetAndLivesUntilDestroyed) {
  CDeferredRenderer::DestroyInstance();
  EXPECT_EQ(CDeferredRenderer::PeekInstance(), nullptr);
  CDeferredRenderer* p = CDeferredRenderer::GetInstance();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(CDeferredRenderer::GetInstance(), p);
  EXPECT_FALSE(p->IsEnabled());
  EXPECT_TRUE(p->IsSetUpPending());
  EXPECT_TRUE(p->IsRebuildRequested());
  EXPECT_EQ(p->GetContextOption(), 0);
  CDeferredRenderer::DestroyInstance();
  EXPECT_EQ(CDeferredRenderer::PeekInstance(), nullptr);
  CDeferredRenderer::DestroyInstance();  // none: nothing
}

// Without a render manager the clear does nothing and makes none; with one,
// its cull-and-sort action's bins are emptied and its set-up kept.
TEST(DeferredRendererTest, ClearingTheCullSortListsResetsTheManagersActionOnly) {
  QebAssertCapture asserts;
  ASSERT_EQ(XGraphicalResourceManager::c_pTheInstance, nullptr);
  CDeferredRenderer::GetInstance()->ClearCullSortLists();
  EXPECT_EQ(XGraphicalResourceManager::c_pTheInstance, nullptr);
  {
    xrmtest::GrmTestScope scope;
    CDeferredRenderer::GetInstance()->ClearCullSortLists();  // no action yet
    scope.Start();
    scope.cullSort.SetBinSortMode(7, 1);
    CDeferredRenderer::GetInstance()->ClearCullSortLists();
    ASSERT_EQ(scope.pGrm->GetCullSortAction(), &scope.cullSort);
    EXPECT_EQ(scope.cullSort.GetBinCount(), 161u);
    EXPECT_EQ(scope.cullSort.GetBinSortMode(7), 1u);
    EXPECT_EQ(scope.cullSort.GetGeomClassBin(1), 1u);
    for (uint32_t i = 0; i < scope.cullSort.GetBinCount(); ++i)
      ASSERT_EQ(scope.cullSort.GetBinItemCount(i), 0u);
  }
  EXPECT_EQ(asserts.Count(), 0u);
  CDeferredRenderer::DestroyInstance();
}

}  // namespace
