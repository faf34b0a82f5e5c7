// The engine-object item over a real graphical resource manager and the
// program's scene script (whose capture pass the item draws into): a mesh
// "Mesh.Zarn" with a node "Arm" and the clips "Walk" (1.5 s), "Wave" (0.5 s)
// and the still "Jump" (0.5 s), shown from a UI 3-D scene resource. Time is the UI clock's,
// ticked at 60 a second.
#include <gtest/gtest.h>

#include <json/json.h>

#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/ui/cRM_Kinds.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cVI2_2DQeb.h"
#include "common/ui/cVUZ_Report.h"
#include "qeb/xbase/QebSystemReport.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/XMeshInstance.h"
#include "tests/common/ui/VI2ItemTestSupport.h"
#include "tests/common/ui/VI2QebTestMesh.h"
#include "tests/common/ui/VUZReportCapture.h"
#include "tests/qeb/xrm/XrmBundleTestSupport.h"
#include "tests/qeb/xrm/XrmTestKind.h"
#include "tests/support/TestSceneScript.h"

namespace {

constexpr uint32_t kAnimType = static_cast<uint32_t>(VI2UI_TYPE_QEB_ANIMATION) << 16;

std::vector<int32_t> g_FlagCalls;
int32_t g_iFlag = 7;
int32_t SwapFlag(int32_t iValue) {
  g_FlagCalls.push_back(iValue);
  const int32_t iPrevious = g_iFlag;
  g_iFlag = iValue;
  return iPrevious;
}

class CVI2QebItemTest : public vi2itemtest::ItemStage {
 protected:
  void SetUp() override {
    xrmbundletest::StartClasses();
    ItemStage::SetUp();
    // The game's flag hook, which loads raise.
    cVI2_2DSystem::DestroyInstance();
    m_p2D = cVI2_2DSystem::GetInstance();
    m_p2D->Initialise({}, {}, false, nullptr, &SwapFlag);
    m_p2D->GetClock().Start();
    g_FlagCalls.clear();
    g_iFlag = 7;
    m_pReports = std::make_unique<vuztest::ReportCapture>();
    m_pScript = test_support::InstallProgramSceneScript(m_Rm.Get());
    ASSERT_NE(m_pScript, nullptr);
    ASSERT_TRUE(m_Rm.Get()->InitialiseCapture());
    XGraphicalResourceManager::RegisterKindPool(kRDT_Mesh, &XMeshDescriptor::GetPool());
    m_pScope = std::make_unique<xrmtest::GrmTestScope>();
    m_pScope->pGrm->SetMaxInstances(kRDT_Mesh, 6);
    m_pScope->Start();
    m_pScope->pGrm->SetSceneScript(m_pScript);
    m_pMesh = vi2qebtest::MakeClipMesh();
    ASSERT_EQ(m_pScope->pGrm->RegisterDescriptor(m_pMesh), 0);
    cRM_Resource* pScene = m_pResources->CreateResource(cRM_System::kTypeScene, 1);
    ASSERT_NE(pScene, nullptr);
    pScene->SetFileName("ui_qeb\\Mesh.Zarn.xDesc");
    m_pItem = Make<cVI2_2DQeb>(VI2UI_TYPE_QEB, 3);
    ASSERT_NE(m_pItem, nullptr);
    m_pItem->SetRect(10.0f, 20.0f, 256.0f, 256.0f);
  }
  void TearDown() override {
    m_Scene.Clear();
    m_pMesh = nullptr;
    m_pScope.reset();
    m_pReports.reset();
    ItemStage::TearDown();
  }
  static uint32_t Scene() { return XID(cRM_System::kTypeScene, 1).ToU32(); }
  // Ticks the UI clock for that long.
  void Ticks(int iTicks) {
    for (int i = 0; i < iTicks; ++i) {
      m_dTime += 1.0 / 60.0;
      m_p2D->GetClock().Advance(m_dTime);
    }
  }
  // A data update as scene callbacks give one: the resource and a queue of
// animations.
  void GiveData(std::initializer_list<const char*> names, bool bLooping, cVI2_2DQeb* pItem = nullptr) {
    if (pItem == nullptr) pItem = m_pItem;
    pItem->SetDataResourceID(Scene());
    pItem->ClearAnimationQueue();
    for (const char* psz : names) pItem->AddAnimation(psz);
    pItem->SetDataLooping(bLooping);
    pItem->SetDataPending(true);
  }
  // The item's object records on the 3-D capture layer this frame.
  size_t CapturesOf(const cVI2_2DQeb* pItem) {
    size_t uCount = 0;
    for (const XPrimitive& r : m_Rm.Records(m_Rm.Primitives().GetCaptureLayer3D()))
      uCount += r.uKind == XPrimitive::kCaptureObject &&
                r.pObject == static_cast<IXUnknown*>(static_cast<IXResourceInstance*>(pItem->GetObject()));
    return uCount;
  }
  uint32_t IdOf(const char* pszName) const {
    uint32_t uIndex = 0;
    EXPECT_EQ(m_pItem->GetObject()->FindAnimation(pszName, &uIndex), 0);
    return kAnimType | (uIndex + 1u);
  }

  SceneScript* m_pScript = nullptr;
  std::unique_ptr<xrmtest::GrmTestScope> m_pScope;
  QebPtr<XMeshDescriptor> m_pMesh;
  cVI2_2DQeb* m_pItem = nullptr;
  double m_dTime = 0.0;
  std::unique_ptr<vuztest::ReportCapture> m_pReports;
};

TEST_F(CVI2QebItemTest, AQueueOfTwoPlaysTheFirstToItsEndThenHoldsTheSecondOnItsLastFrame) {
  GiveData({"Jump", "Walk"}, false);
  Draw(m_pItem);
  ASSERT_NE(m_pItem->GetObject(), nullptr);
  EXPECT_EQ(m_pItem->GetQueuedID(), IdOf("Jump"));
  EXPECT_EQ(m_pItem->GetPlayingID(), IdOf("Jump"));
  EXPECT_FALSE(m_pItem->HasAnimationFinished());
  Ticks(18);  // 0.3 s
  Draw(m_pItem);
  EXPECT_NEAR(m_pItem->GetAnimationTime(), 0.3f, 1e-4f);
  Ticks(18);  // past Jump's 0.5 s: the queue moves on
  Draw(m_pItem);
  EXPECT_EQ(m_pItem->GetQueueIndex(), 1u);
  EXPECT_EQ(m_pItem->GetQueuedID(), IdOf("Walk"));
  EXPECT_FALSE(m_pItem->HasAnimationFinished());
  Draw(m_pItem);  // Walk starts at the next update
  EXPECT_EQ(m_pItem->GetPlayingID(), IdOf("Walk"));
  EXPECT_FLOAT_EQ(m_pItem->GetAnimationLength(), 1.5f);
  for (int i = 0; i < 3; ++i) {
    Ticks(60);
    Draw(m_pItem);
  }
  EXPECT_FLOAT_EQ(m_pItem->GetAnimationTime(), 1.5f) << "held on its last frame";
  EXPECT_TRUE(m_pItem->HasAnimationFinished());
  EXPECT_EQ(m_pItem->GetQueueIndex(), 1u);
}

TEST_F(CVI2QebItemTest, WithDataLoopingTheQueuedAnimationRestartsAndNeverFinishes) {
  GiveData({"Jump"}, true);
  Draw(m_pItem);
  float fLongest = 0.0f;
  for (int i = 0; i < 40; ++i) {
    Ticks(3);
    Draw(m_pItem);
    fLongest = std::max(fLongest, m_pItem->GetAnimationTime());
    EXPECT_LT(m_pItem->GetAnimationTime(), 0.5f) << i;
    EXPECT_FALSE(m_pItem->HasAnimationFinished()) << i;
  }
  EXPECT_GT(fLongest, 0.4f);
}

// A field answers an engine-object item with its object's resource, the
// animation to play, whether it loops and the node of another object it
// hangs under; the value id is the item's user data, never its object.
TEST_F(CVI2QebItemTest, AFieldsObjectOutputsGiveTheResourceTheLoopedAnimationAndTheNode) {
  cNDS_Query query;
  query.m_ResultID = XID(13007, 2);  // a team: the item's user data
  query.m_TextureParam = static_cast<int32_t>(Scene());
  query.m_TextureName = "Jump";
  query.m_bTextureFlag = true;
  ASSERT_TRUE(m_pItem->SetValueFromQuery(query));
  Draw(m_pItem);
  ASSERT_NE(m_pItem->GetObject(), nullptr);
  EXPECT_EQ(m_pItem->GetQueuedID(), IdOf("Jump"));
  Ticks(45);  // past Jump's 0.5 s: it loops
  Draw(m_pItem);
  EXPECT_LT(m_pItem->GetAnimationTime(), 0.5f);
  EXPECT_FALSE(m_pItem->HasAnimationFinished());

  // Hung under a node of another item's object, it draws nothing itself.
  auto* pParent = Make<cVI2_2DQeb>(VI2UI_TYPE_QEB, 5);
  pParent->SetRect(0.0f, 0.0f, 256.0f, 256.0f);
  pParent->SetResID(Scene());
  Draw(pParent);
  auto* pHead = Make<cVI2_2DQeb>(VI2UI_TYPE_QEB, 6);
  pHead->SetRect(0.0f, 0.0f, 256.0f, 256.0f);
  pHead->SetParent(XID(VI2UI_TYPE_QEB, 5).ToU32(), "None");
  cNDS_Query head;
  head.m_TextureParam = static_cast<int32_t>(Scene());
  head.m_TextureName2 = "Arm";
  ASSERT_TRUE(pHead->SetValueFromQuery(head));
  EXPECT_TRUE(Draw(pHead).empty());
  ASSERT_NE(pHead->GetObject(), nullptr);
  EXPECT_TRUE(pHead->IsAttached());
  EXPECT_EQ(pHead->GetObject()->GetOwner(), pParent->GetObject());

  // A field with no object takes the item's object away.
  cNDS_Query none;
  none.m_ResultID = XID(13007, 2);
  ASSERT_TRUE(m_pItem->SetValueFromQuery(none));
  Draw(m_pItem);
  EXPECT_EQ(m_pItem->GetObject(), nullptr);
}

TEST_F(CVI2QebItemTest, TheDefaultAnimationNoneLeavesTheObjectStill) {
  for (const char* pszDefault : {"None", "Walk"}) {
    SCOPED_TRACE(pszDefault);
    m_pItem->SetResID(0);
    m_pItem->SetDefaultAnimation(pszDefault, false);
    m_pItem->SetResID(Scene());
    Draw(m_pItem);
    ASSERT_NE(m_pItem->GetObject(), nullptr);
    ASSERT_GE(m_pItem->GetAnimations().size(), 3u);
    EXPECT_EQ(m_pItem->GetAnimations()[0].strName, "None");
    Ticks(30);
    Draw(m_pItem);
    if (std::string(pszDefault) == "None") {
      EXPECT_EQ(m_pItem->GetDefaultAnimationID(), kAnimType);
      EXPECT_EQ(m_pItem->GetAnimationTime(), 0.0f);
    } else {
      EXPECT_EQ(m_pItem->GetDefaultAnimationID(), IdOf("Walk"));
      EXPECT_NEAR(m_pItem->GetAnimationTime(), 0.5f, 1e-4f);
    }
    EXPECT_TRUE(m_pItem->HasAnimationFinished()) << "no queued animation";
  }
}

TEST_F(CVI2QebItemTest, AnItemWithAParentAndANodeDrawsNothingAndItsObjectFollowsTheParentsNode) {
  auto* pParent = Make<cVI2_2DQeb>(VI2UI_TYPE_QEB, 5);
  pParent->SetRect(0.0f, 0.0f, 256.0f, 256.0f);
  pParent->SetResID(Scene());
  m_pItem->SetParent(XID(VI2UI_TYPE_QEB, 5).ToU32(), "Arm");
  m_pItem->SetResID(Scene());
  m_pItem->SetDefaultAnimation("Walk", true);
  Draw(pParent);
  ASSERT_NE(pParent->GetObject(), nullptr);
  // Its first draw loads its object and hangs it under the node.
  EXPECT_TRUE(Draw(m_pItem).empty());
  ASSERT_NE(m_pItem->GetObject(), nullptr);
  EXPECT_TRUE(m_pItem->IsAttached());
  EXPECT_EQ(m_pItem->GetObject()->GetOwner(), pParent->GetObject());
  EXPECT_EQ(m_pItem->GetCaptureNode(), nullptr);
  Ticks(30);
  EXPECT_TRUE(Draw(m_pItem).empty());
  EXPECT_NEAR(m_pItem->GetAnimationTime(), 0.5f, 1e-4f) << "it still animates";
  // "None" takes it off the node.
  m_pItem->AttachToParent("None");
  EXPECT_FALSE(m_pItem->IsAttached());
  EXPECT_EQ(m_pItem->GetObject()->GetOwner(), nullptr);
}

TEST_F(CVI2QebItemTest, TheCaptureIsDrawnAsAQuadWidenedOnA4By3DisplayWhenTheItemIgnoresTheAspect) {
  m_Rm.Primitives().GetCapture().SetSurfaceTexture(55);
  m_pItem->SetResID(Scene());
  m_pItem->SetCamera(1.0f, 2.0f, 300.0f, false);
  const struct {
    float fScreenW, fScreenH;
    bool bIgnore;
    float fW, fH;
  } kCases[] = {{1280.0f, 720.0f, true, 256.0f, 256.0f},
                {800.0f, 600.0f, false, 256.0f, 256.0f},
                {800.0f, 600.0f, true, 10.0f + 1.7777778f * 1080.0f, 20.0f + 1080.0f}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.fScreenW << "x" << c.fScreenH << " " << c.bIgnore);
    m_p2D->SetScreenSize(c.fScreenW, c.fScreenH);
    m_pItem->SetIgnoreAspectRatio(c.bIgnore);
    m_pItem->MarkDirty(cVI2_2DP::kDirtyAppearance);
    const auto records = Draw(m_pItem);
    ASSERT_EQ(records.size(), 1u);
    const XPrimitive& quad = records[0];
    EXPECT_EQ(quad.uKind, XPrimitive::kQuad);
    EXPECT_EQ(quad.m_TexID[0], 55u);
    EXPECT_FLOAT_EQ(quad.fWidth, c.fW);
    EXPECT_FLOAT_EQ(quad.fHeight, c.fH);
    EXPECT_FLOAT_EQ(quad.fX, -c.fW / 2.0f);
    EXPECT_EQ(quad.uFlags, XPrimitive::kFlagMatrix | XPrimitive::kFlagPremultiplied |
                               XPrimitive::kFlagPremultipliedMaxAlpha);
  }
  // The object is made in the 3-D capture's layer, whose draw shows it.
  SceneLayer* pLayer3D = m_pScript->FindLayer(XPrimitiveSystem::kCaptureLayer3DName);
  ASSERT_NE(pLayer3D, nullptr);
  bool bInLayer = false;
  const XGroup* pLayerGroup = pLayer3D->GetGroup();
  for (uint32_t i = 0; pLayerGroup->m_Children && i < pLayerGroup->m_Children->GetElementCount(); ++i)
    bInLayer |= XContainerFromUnknown(static_cast<QebInterfaceArray*>(pLayerGroup->m_Children)->GetItems()[i]) ==
                m_pItem->GetObject()->GetRootGroup();
  EXPECT_TRUE(bInLayer);
  // The capture layer holds the object's record from the camera position.
  const auto captured = m_Rm.Records(m_Rm.Primitives().GetCaptureLayer3D());
  ASSERT_FALSE(captured.empty());
  EXPECT_EQ(captured.back().uKind, XPrimitive::kCaptureObject);
  EXPECT_EQ(captured.back().pObject, static_cast<IXUnknown*>(static_cast<IXResourceInstance*>(m_pItem->GetObject())));
  // The camera's place is the record's point, which the scratch pass's
  // object draw puts the 3-D camera at.
  EXPECT_EQ(captured.back().afPointA[0], 1.0f);
  EXPECT_EQ(captured.back().afPointA[1], 2.0f);
  EXPECT_EQ(captured.back().afPointA[2], 300.0f);
  // Composite mode 1 and 2 choose their blends.
  m_pItem->SetCompositeMode(1);
  EXPECT_TRUE(Draw(m_pItem)[0].uFlags & XPrimitive::kFlagPremultipliedOneOne);
  m_pItem->SetCompositeMode(2);
  const auto mode2 = Draw(m_pItem);
  EXPECT_TRUE(mode2[0].uFlags & XPrimitive::kFlagPremultipliedOneZero);
  EXPECT_EQ(mode2[0].fMaskTest, 0.5f);
}

// A capture is made again only when what it holds changed and the frame is
// drawn. A still item is captured once. A moving one is captured in each
// drawn frame; frames nobody sees (a headless run's) show the capture it
// has, and the first drawn frame after them captures the pose it reached
// meanwhile; a frame the texture debug view looks at counts as drawn. A
// still item given new data in an unseen frame is captured at the next
// drawn one; held on its (moving) animation's last frame, it is not
// captured again.
TEST_F(CVI2QebItemTest, ACaptureIsMadeAgainOnlyWhenItsItemChangedAndAFrameIsDrawn) {
  m_Rm.Primitives().GetCapture().SetSurfaceTexture(55);
  auto* pStill = Make<cVI2_2DQeb>(VI2UI_TYPE_QEB, 4);
  ASSERT_NE(pStill, nullptr);
  pStill->SetRect(300.0f, 20.0f, 256.0f, 256.0f);
  pStill->SetDefaultAnimation("None", false);
  pStill->SetResID(Scene());
  m_pItem->SetDefaultAnimation("Walk", true);
  m_pItem->SetResID(Scene());
  const int32_t i3D = m_Rm.Primitives().GetCaptureLayer3D();
  enum Seen { kDrawn, kUnseen, kDebugView };
  const struct {
    Seen eSeen;
    bool bNewData;  // the still item is given an animation to play
    size_t uStill, uMoving;
  } kFrames[] = {{kDrawn, false, 1, 1},
                 {kDrawn, false, 0, 1},
                 {kUnseen, false, 0, 0},
                 {kUnseen, true, 0, 0},
                 {kDebugView, false, 1, 1},
                 {kUnseen, false, 0, 0},
                 // the still item's "Wave" (0.5 s) ends, then holds its last pose
                 {kUnseen, false, 0, 0},
                 {kDrawn, false, 1, 1},
                 {kDrawn, false, 0, 1},
                 {kDrawn, false, 0, 1}};
  int iTicks = 0;
  for (size_t i = 0; i < std::size(kFrames); ++i) {
    const auto& frame = kFrames[i];
    SCOPED_TRACE(testing::Message() << "frame " << i);
    if (i > 0) {
      Ticks(8);
      iTicks += 8;
    }
    m_Rm.Get()->SetFramesUnseen(frame.eSeen != kDrawn);
    QebSetTextureDebug(frame.eSeen == kDebugView);
    if (frame.bNewData) GiveData({"Wave"}, false, pStill);
    m_Rm.Primitives().ResetLayers();
    pStill->Render();
    m_pItem->Render();
    QebSetTextureDebug(false);
    EXPECT_EQ(CapturesOf(pStill), frame.uStill);
    EXPECT_EQ(CapturesOf(m_pItem), frame.uMoving);
    if (frame.uStill + frame.uMoving == 0) {
      EXPECT_TRUE(m_Rm.Records(i3D).empty()) << "the capture pass has nothing to draw";
    }
    // Both show their capture in every frame, seen or not.
    const auto quads = m_Rm.Records(0);
    ASSERT_EQ(quads.size(), 2u);
    for (const XPrimitive& quad : quads) EXPECT_EQ(quad.m_TexID[0], 55u);
    // The moving item's clock runs whether its frames are seen or not.
    EXPECT_NEAR(m_pItem->GetAnimationTime(), iTicks / 60.0f, 1e-4f);
  }
  m_Rm.Get()->SetFramesUnseen(false);
}

// A clip that poses the same at every time is captured once however long
// it loops (the calm wind's); a moving one in every drawn frame, and so is
// a still one with something hung under its object (whose own clip may
// move). New data switching the still item to a moving clip is captured in
// the next frame and every one after; back to the still clip, once.
TEST_F(CVI2QebItemTest, AStillClipIsCapturedOnceAndAMovingOneInEveryFrame) {
  m_Rm.Primitives().GetCapture().SetSurfaceTexture(55);
  struct Item {
    const char* pszWhat;
    cVI2_2DQeb* pItem;
  };
  auto* pStill = Make<cVI2_2DQeb>(VI2UI_TYPE_QEB, 4);
  auto* pHolder = Make<cVI2_2DQeb>(VI2UI_TYPE_QEB, 5);
  auto* pHung = Make<cVI2_2DQeb>(VI2UI_TYPE_QEB, 6);
  ASSERT_TRUE(pStill && pHolder && pHung);
  pStill->SetRect(300.0f, 20.0f, 128.0f, 128.0f);
  pHolder->SetRect(500.0f, 20.0f, 128.0f, 128.0f);
  for (cVI2_2DQeb* pItem : {pStill, pHolder}) pItem->SetDefaultAnimation("Jump", true);
  m_pItem->SetDefaultAnimation("Walk", true);
  pHung->SetDefaultAnimation("Walk", true);
  pHung->SetParent(XID(VI2UI_TYPE_QEB, 5).ToU32(), "Arm");
  for (cVI2_2DQeb* pItem : {pStill, pHolder, pHung, m_pItem}) pItem->SetResID(Scene());
  // Each frame one tick on: "Jump" (30 ticks) loops three times in the
  // first hundred.
  const struct {
    int iFrom, iTo;          // frames
    const char* pszGive;     // data given to the still item before iFrom
    size_t uStillFirst;      // the still item's captures in frame iFrom
    size_t uStill, uMoving;  // in each later frame; the moving item's in every one
  } kSpans[] = {{0, 100, nullptr, 1, 0, 1}, {100, 110, "Walk", 1, 1, 1}, {110, 200, "Jump", 1, 0, 1}};
  for (const auto& span : kSpans) {
    if (span.pszGive) GiveData({span.pszGive}, true, pStill);
    for (int iFrame = span.iFrom; iFrame < span.iTo; ++iFrame) {
      SCOPED_TRACE(testing::Message() << "frame " << iFrame);
      if (iFrame > 0) Ticks(1);
      m_Rm.Primitives().ResetLayers();
      for (cVI2_2DQeb* pItem : {pStill, pHolder, pHung, m_pItem}) pItem->Render();
      ASSERT_TRUE(pStill->GetObject() && pHolder->GetObject() && m_pItem->GetObject());
      ASSERT_TRUE(pHung->IsAttached());
      EXPECT_EQ(CapturesOf(pStill), iFrame == span.iFrom ? span.uStillFirst : span.uStill);
      EXPECT_EQ(CapturesOf(m_pItem), span.uMoving);
      EXPECT_EQ(CapturesOf(pHolder), 1u) << "a still clip with a moving object under it";
      EXPECT_EQ(CapturesOf(pHung), 0u) << "it draws through its holder";
    }
  }
  EXPECT_EQ(pStill->GetPlayingID(), IdOf("Jump"));
  EXPECT_LT(pStill->GetAnimationTime(), 0.5f) << "it loops";
}

// A queue's next clip starts a frame after the advance that marks the item,
// whose capture still shows the clip before: a still next clip is captured
// once as it plays, then no more.
TEST_F(CVI2QebItemTest, AStillClipNextInTheQueueIsCapturedOnceAsItPlays) {
  m_Rm.Primitives().GetCapture().SetSurfaceTexture(55);
  GiveData({"Wave", "Jump"}, false);
  const int32_t i3D = m_Rm.Primitives().GetCaptureLayer3D();
  size_t uWaveCaptures = 0, uJumpCaptures = 0;
  for (int iFrame = 0; iFrame < 90; ++iFrame) {
    if (iFrame > 0) Ticks(1);
    m_Rm.Primitives().ResetLayers();
    m_pItem->Render();
    ASSERT_NE(m_pItem->GetObject(), nullptr);
    const size_t uCaptures = m_Rm.Records(i3D).size();
    (m_pItem->GetPlayingID() == IdOf("Jump") ? uJumpCaptures : uWaveCaptures) += uCaptures;
  }
  EXPECT_EQ(m_pItem->GetPlayingID(), IdOf("Jump"));
  EXPECT_EQ(uWaveCaptures, 31u) << "the first pose, 29 steps and the advance";
  EXPECT_EQ(uJumpCaptures, 1u);
}

// The scene of an item that captured its object in this frame's graphical
// pass is torn down by the UI's logic step, which runs on the logic thread
// while the main thread waits (a match left for its round results). The
// frame is drawn after: the capture's batch reads the item's node, which
// must still be there; it is handed back once the frame is over, and the
// next capture has the surface's room again.
TEST_F(CVI2QebItemTest, AnItemDestroyedOnAnotherThreadAfterItsCaptureLeavesTheFramesBatchItsNode) {
  m_Rm.Primitives().GetCapture().SetSurfaceTexture(55);
  m_pItem->SetResID(Scene());
  m_pItem->SetCamera(1.0f, 2.0f, 300.0f, false);
  ASSERT_EQ(Draw(m_pItem).size(), 1u);
  XPrimitiveSystem& prims = m_Rm.Primitives();
  const CXPrimitiveCaptureNode* pNode = m_pItem->GetCaptureNode();
  ASSERT_NE(pNode, nullptr);
  const float afRoom[4] = {pNode->m_fX, pNode->m_fY, pNode->m_fW, pNode->m_fH};
  std::thread logic([this] { m_Scene.Clear(); });
  logic.join();
  m_pItem = nullptr;
  const int32_t i3D = prims.GetCaptureLayer3D();
  ASSERT_TRUE(prims.BuildBatches(i3D));
  const XPrimitiveLayer& layer = *prims.GetLayer(i3D);
  ASSERT_EQ(layer.m_BatchCount, 1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(layer.m_pBatchList[0].afRect[i], afRoom[i]) << i;
  layer.m_pBatchList[0].Reset();  // the object draw's release
  prims.ResetLayers();
  EXPECT_EQ(prims.GetCapture().GetQueuedReleaseCount(), 0u);
  EXPECT_NE(prims.GetCapture().AllocateNode(prims.GetCapture().GetSurfaceWidth(),
                                            prims.GetCapture().GetSurfaceHeight()),
            nullptr)
      << "the item's room is free again";
}

// A new instance is made visible, but an object of the capture layer is
// shown for its own capture draws only: left visible, the capture pass drew
// it over its whole surface, onto the captures of other items, until its
// first capture (a crafting cog over the name plates). Made or changed,
// the object and its mesh children stay hidden, a capture recorded.
TEST_F(CVI2QebItemTest, ANewObjectIsHiddenInTheCaptureLayerUntilItsOwnCaptureDraw) {
  m_Rm.Primitives().GetCapture().SetSurfaceTexture(55);
  auto hidden = [](XResourceInstance* pObject) {
    if (pObject == nullptr || pObject->IsVisible()) return false;
    for (uint32_t i = 0; i < pObject->GetNumChildren(); ++i)
      if (XResourceInstance* pChild = pObject->GetChild(i);
          pChild && pChild->GetResourceType() == kRDT_Mesh && pChild->IsVisible())
        return false;
    return true;
  };
  m_pItem->SetDefaultAnimation("Walk", true);
  m_pItem->SetResID(Scene());
  ASSERT_EQ(Draw(m_pItem).size(), 1u) << "the object's capture is recorded";
  ASSERT_NE(m_pItem->GetObject(), nullptr);
  EXPECT_TRUE(hidden(m_pItem->GetObject()));
  // Shown and hidden again as its capture draw does.
  XPrimitiveSystem::ShowCaptureObject(m_pItem->GetObject(), true);
  EXPECT_TRUE(m_pItem->GetObject()->IsVisible());
  XPrimitiveSystem::ShowCaptureObject(m_pItem->GetObject(), false);
  EXPECT_TRUE(hidden(m_pItem->GetObject()));
  // Data that plays another animation keeps it hidden.
  GiveData({"Jump"}, false);
  Ticks(2);
  Draw(m_pItem);
  EXPECT_TRUE(hidden(m_pItem->GetObject()));
}

TEST_F(CVI2QebItemTest, ALoadGivesTheGameFlagHookFalseAndRestoresItAndFailuresWarn) {
  // A registered mesh needs no load: the flag stays down.
  m_pItem->SetResID(Scene());
  ASSERT_TRUE(m_pItem->GetQebObject());
  EXPECT_TRUE(g_FlagCalls.empty());
  // A mesh that is not registered is loaded from its file with the flag
  // down, and the flag comes back whatever the load gave.
  cRM_Resource* pMissing = m_pResources->CreateResource(cRM_System::kTypeScene, 2);
  pMissing->SetFileName("ui_qeb/Missing.xDesc");
  m_pItem->SetResID(XID(cRM_System::kTypeScene, 2).ToU32());
  EXPECT_FALSE(m_pItem->GetQebObject());
  EXPECT_EQ(g_FlagCalls, (std::vector<int32_t>{0, 7}));
  EXPECT_EQ(g_iFlag, 7);
  EXPECT_TRUE(m_pReports->Has("Problem Adding Resource --> ResourcePath[ui_qeb/] --> ResourceName[Missing]"));
  // Tried again at the next draw, but reported once.
  EXPECT_FALSE(m_pItem->GetQebObject());
  EXPECT_EQ(m_pReports->Count("ResourceName[Missing]"), 1u);
  m_pItem->SetResID(XID(cRM_System::kTypeScene, 9).ToU32());
  EXPECT_FALSE(m_pItem->GetQebObject());
  EXPECT_TRUE(m_pReports->Has("Problem Loading QEB Resource Type["));
  EXPECT_TRUE(m_pReports->Has("Index[9]"));
}

TEST_F(CVI2QebItemTest, TheJsonBlockRoundTripsAndTheSceneMakesTheItem) {
  m_pItem->SetDefaultAnimation("Walk", true);
  m_pItem->SetCamera(1.5f, -2.0f, 40.0f, false);
  m_pItem->SetParent(XID(VI2UI_TYPE_QEB, 5).ToU32(), "Arm");
  m_pItem->SetCompositeMode(2);
  m_pItem->AddAnimation("Jump");
  Json::Value value;
  ASSERT_TRUE(m_pItem->SaveJSON(value));
  const Json::Value& block = value["qeb"];
  EXPECT_EQ(block["m_DefaultAnimName"].asString(), "Walk");
  EXPECT_EQ(block["m_ParentNodeName"].asString(), "Arm");
  EXPECT_FALSE(block.isMember("m_DefaultAnimationID"));
  auto* pLoaded = static_cast<cVI2_2DQeb*>(m_Scene.CreateItem(VI2UI_TYPE_QEB, XID(VI2UI_TYPE_QEB, 8).ToU32(), 0));
  ASSERT_NE(pLoaded, nullptr);
  ASSERT_TRUE(pLoaded->LoadJSON(value));
  Json::Value again;
  ASSERT_TRUE(pLoaded->SaveJSON(again));
  EXPECT_EQ(again["qeb"], block);
  std::unique_ptr<cVI2_2DQeb> pCopy(static_cast<cVI2_2DQeb*>(m_pItem->Clone()));
  EXPECT_EQ(pCopy->GetAnimationQueue(), (std::vector<std::string>{"Jump"}));
  EXPECT_EQ(pCopy->GetObject(), nullptr);
  EXPECT_EQ(pCopy->GetDefaultAnimName(), m_pItem->GetDefaultAnimName());
}

}  // namespace
