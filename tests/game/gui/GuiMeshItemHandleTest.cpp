// The item handles as front-end code holds them, on the mesh item: empty
// handles, counts through copies, assignments and kills, the user mask
// and cursor bounds, the legend, and the mesh operations that are
// remembered until the item has its mesh.
#include <gtest/gtest.h>

#include "game/gui/GuiBaseItem.h"
#include "game/gui/GuiMeshItem.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

class GuiMeshItemHandleTest : public ::testing::Test {
 protected:
  void TearDown() override { Gui::ReleaseAllRequests(); }
};

TEST_F(GuiMeshItemHandleTest, EmptyHandlesReleaseNothingAndCountsFollowTheHolders) {
  Gui::MeshItem empty;
  EXPECT_FALSE(empty.IsValid());
  empty.Release();
  empty.Kill();
  empty.RequestKill();
  EXPECT_EQ(Gui::GetRequestCount(Gui::kRequest_Kill), 0u);
  EXPECT_TRUE(empty.IsAnimationFinished());

  Gui::MeshItem mesh(new Gui::MeshItemImpl(nullptr));
  Gui::MeshItemImpl* p = mesh.Get();
  EXPECT_EQ(p->GetRefs(), 1);
  {
    Gui::MeshItem copy(mesh);
    EXPECT_EQ(p->GetRefs(), 2);
    const Gui::Handle untyped = copy;
    EXPECT_EQ(p->GetRefs(), 3);
  }
  EXPECT_EQ(p->GetRefs(), 1);
  Gui::MeshItem& self = mesh;
  mesh = self;
  EXPECT_EQ(p->GetRefs(), 1);
  // A base item is not a mesh item: the conversion is reported and empty.
  QebAssertCapture asserts;
  Gui::BaseItem plain(new Gui::BaseItemImpl(nullptr));
  Gui::MeshItem wrong(static_cast<const Gui::Handle&>(plain));
  EXPECT_FALSE(wrong.IsValid());
  EXPECT_TRUE(asserts.HasExpression("(Item == 0) || Item->IsKindOf(type::g_TypeId)"));
}

TEST_F(GuiMeshItemHandleTest, KillingTwiceQueuesTheItemOnceWithOneCount) {
  Gui::MeshItem mesh(new Gui::MeshItemImpl(nullptr));
  Gui::MeshItemImpl* p = mesh.Get();
  mesh.RequestKill();
  mesh.RequestKill();
  EXPECT_EQ(Gui::GetRequestCount(Gui::kRequest_Kill), 1u);
  EXPECT_EQ(p->GetRefs(), 2);
  EXPECT_TRUE(mesh.AreAnyFlags(Gui::kBaseFlag_KillPending));
  Gui::ReleaseAllRequests();
  EXPECT_EQ(p->GetRefs(), 1);
}

TEST_F(GuiMeshItemHandleTest, OnlyAChangedUserMaskRequestsLayoutAndTheBoundsAreReported) {
  Gui::MeshItem mesh(new Gui::MeshItemImpl(nullptr));
  EXPECT_EQ(mesh.SetUserMask(0x7FF), 0x7FFu);
  EXPECT_FALSE(Gui::IsRequested(Gui::kRequest_Layout, mesh.Get()));
  EXPECT_EQ(mesh.SetUserMask(0x003), 0x7FFu);
  EXPECT_TRUE(Gui::IsRequested(Gui::kRequest_Layout, mesh.Get()));
  EXPECT_EQ(mesh.GetUserMask(), 0x003u);
  QebAssertCapture asserts;
  mesh.SetUserMask(2048);
  EXPECT_TRUE(asserts.HasExpression("UserMask < 2048"));
  mesh.SetCursorIndex(-1);
  EXPECT_EQ(mesh.GetCursorIndex(), -1);
  mesh.SetCursorIndex(15);
  EXPECT_EQ(mesh.GetCursorIndex(), 15);
}

TEST_F(GuiMeshItemHandleTest, ALegendNotShownIsStoredButNotReported) {
  Gui::MeshItem mesh(new Gui::MeshItemImpl(nullptr));
  mesh.SetLegend(false, Gui::Text("Gui.Prompt.Select"));
  EXPECT_STREQ(mesh.GetLegend().c_str(), "Gui.Prompt.Select");
  EXPECT_FALSE(mesh.HasLegend());
  mesh.SetLegend(true, Gui::Text("Gui.Prompt.Select"));
  EXPECT_TRUE(mesh.HasLegend());
  mesh.SetLegend(true, Gui::Text());
  EXPECT_FALSE(mesh.HasLegend());
}

TEST_F(GuiMeshItemHandleTest, BeforeItsMeshTheItemRemembersWhatItIsAskedToPlay) {
  Gui::MeshItem mesh(new Gui::MeshItemImpl(nullptr));
  mesh.SetMeshName("FE_Button_001");
  EXPECT_EQ(mesh.GetAnimationIndex("In"), -1);
  EXPECT_FLOAT_EQ(mesh.GetAnimationLength(0), 0.0f);
  EXPECT_TRUE(mesh.IsAnimationFinished());
  EXPECT_FALSE(mesh.IsAnimationPending());
  mesh.PlayAnimation("In", false, 1.0f);
  EXPECT_TRUE(mesh.IsAnimationPending());
  EXPECT_FALSE(mesh.IsAnimationFinished());
  // A held pose waits for the mesh too; stopping drops the playing clip
  // only, the pending one stays for the mesh.
  mesh.SetAnimation(2, 0.5f, 1.0f);
  mesh.StopAnimation();
  EXPECT_TRUE(mesh.IsAnimationPending());
  // The same name again changes nothing.
  mesh.SetFlags(0, Gui::kBaseFlag_Rebuild);
  mesh.SetMeshName("FE_Button_001");
  EXPECT_FALSE(mesh.AreAnyFlags(Gui::kBaseFlag_Rebuild));
}

}  // namespace
