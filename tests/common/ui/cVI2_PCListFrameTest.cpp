// The list frame: its locked state and callback through the scene file,
// and the scroll bar it links to.
#include "common/ui/cVI2_PCListFrame.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>

#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"

namespace cVI2_PCListFrameTestCases {

TEST(CVI2PCListFrameTest, ANewFrameIsLockedWithoutScrollBarAndKeepsOnlyItsLockThroughAFile) {
  cVI2_PCListFrame frame;
  EXPECT_TRUE(frame.IsLocked());
  EXPECT_EQ(frame.GetScrollBar(), nullptr);
  // A new frame is locked, so the lock is opened before saving: a load that ignored the saved
  // value would leave the frame locked and be noticed.
  frame.SetLocked(false);
  frame.SetLockedCallbackID(0x1234u);
  frame.SetCursorRow(7);
  frame.SetFrameValue(3);
  Json::Value saved;
  ASSERT_TRUE(frame.SaveJSON(saved));
  EXPECT_EQ(saved["PCListFrame"]["m_LockedCallbackID"].asUInt(), 0x1234u);

  cVI2_PCListFrame loaded;
  ASSERT_TRUE(loaded.LoadJSON(saved));
  EXPECT_FALSE(loaded.IsLocked());
  EXPECT_EQ(loaded.GetLockedCallbackID(), 0x1234u);
  EXPECT_EQ(loaded.GetCursorRow(), 0);  // running state, not saved
  EXPECT_EQ(loaded.GetFrameValue(), 0);

  // Unlike the file, a clone takes the running state along, here cursor row 7; Reset then brings
  // back the lock and row 0.
  std::unique_ptr<XIDBase> pClone(frame.Clone());
  auto* pCopy = static_cast<cVI2_PCListFrame*>(pClone.get());
  EXPECT_FALSE(pCopy->IsLocked());
  EXPECT_EQ(pCopy->GetCursorRow(), 7);
  pCopy->Reset();
  EXPECT_TRUE(pCopy->IsLocked());
  EXPECT_EQ(pCopy->GetCursorRow(), 0);
}

TEST(CVI2PCListFrameTest, OnlyALinkOfTheScrollBarTypeGivesAScrollBarAndItFollowsAReplacement) {
  // Starts from a new system instance. The inner block makes sure the scene is gone before the
  // system is destroyed at the end.
  cVI2_2DSystem::DestroyInstance();
  cVI2_2DSystem::GetInstance();
  {
    cVI2_2DScene scene;
    scene.Initialise(0);
    cVI2_2DP* pBar = scene.CreateItem(VI2UI_TYPE_POLY, XID(VI2UI_TYPE_POLY, 5).ToU32(), 0u);
    auto* pFrame = new cVI2_PCListFrame();
    ASSERT_TRUE(scene.AddItem(pFrame, XID(VI2UI_TYPE_LIST, 6).ToU32(), true));
    pFrame->SetScrollBarLink(XID(VI2UI_TYPE_POLY, 5));  // an item there, but not a scroll bar
    EXPECT_EQ(pFrame->GetScrollBar(), nullptr);
    // The type checked is the one in the link, not the item's own: the item was created as a POLY
    // with index 5, and a SCROLLBAR link with index 5 finds it.
    pFrame->SetScrollBarLink(XID(VI2UI_TYPE_SCROLLBAR, 5));
    EXPECT_EQ(pFrame->GetScrollBar(), pBar);
    pFrame->SetScrollBarLink(XID(VI2UI_TYPE_SCROLLBAR, 9));  // nothing there
    EXPECT_EQ(pFrame->GetScrollBar(), nullptr);

    pFrame->ReplaceID(XID(VI2UI_TYPE_SCROLLBAR, 9), XID(VI2UI_TYPE_SCROLLBAR, 5), true);
    EXPECT_EQ(pFrame->GetScrollBarLink().ToU32(), XID(VI2UI_TYPE_SCROLLBAR, 5).ToU32());
    // Index 5 matches the link but the type does not. Replacement compares type and index
    // together, so the link stays as it was.
    pFrame->ReplaceID(XID(VI2UI_TYPE_POLY, 5), XID(VI2UI_TYPE_POLY, 8), true);  // another whole id
    EXPECT_EQ(pFrame->GetScrollBarLink().ToU32(), XID(VI2UI_TYPE_SCROLLBAR, 5).ToU32());
    scene.Clear();
  }
  cVI2_2DSystem::DestroyInstance();
}

}  // namespace cVI2_PCListFrameTestCases
