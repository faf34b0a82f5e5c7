#include "game/render/PostProcessor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"

namespace {

TEST(PostProcessorTest, BlurIsAppliedWhenItChangesOrWhenForced) {
  PostProcessor::DestroyInstance();
  PostProcessor* p = PostProcessor::GetInstance();
  EXPECT_EQ(PostProcessor::GetInstance(), p);
  EXPECT_FALSE(p->EnableBlur(false, false));
  EXPECT_TRUE(p->EnableBlur(true, false));
  EXPECT_FALSE(p->EnableBlur(true, false));
  EXPECT_TRUE(p->EnableBlur(true, true));
  EXPECT_TRUE(p->IsBlurEnabled());
  EXPECT_EQ(p->GetBlurApplications(), 2u);
  PostProcessor::DestroyInstance();
  EXPECT_FALSE(PostProcessor::GetInstance()->IsBlurEnabled());  // a fresh one
  PostProcessor::DestroyInstance();
}

TEST(PostProcessorTest, EffectsAreLoadedByNameUpToFive) {
  QebScript::Datum::InitSystem();
  QebPtr<QebScript::Datum> pNode(new QebScript::Datum());
  pNode->SetName("PostProcess");
  QebScript::InsertText(pNode.Get(), "SuddenDeathEffect", "Red");
  QebScript::InsertText(pNode.Get(), "Other", "X");
  for (const char* psz : {"Shake1", "A", "B", "C", "D"}) QebScript::InsertText(pNode.Get(), "SuddenDeathEffect", psz);
  PostProcessor* p = PostProcessor::GetInstance();
  p->LoadEffects(pNode.Get(), "SuddenDeathEffect", 9);
  ASSERT_EQ(p->GetLoadedEffects().size(), PostProcessor::kMaxLoadedEffects);
  EXPECT_EQ(p->GetLoadedEffects(), (std::vector<std::string>{"Red", "Shake1", "A", "B", "C"}));
  p->ReleaseRoundResources();
  EXPECT_TRUE(p->GetLoadedEffects().empty());
  const float afTint[4] = {0.5f, 0.0f, 0.0f, 1.0f};
  p->SetTint(afTint, 0.3f);
  EXPECT_EQ(p->GetTintColour()[0], 0.5f);
  EXPECT_EQ(p->GetTintStrength(), 0.3f);
  PostProcessor::DestroyInstance();
}

}  // namespace
