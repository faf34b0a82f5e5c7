// Pools, descriptors and instances through the manager's own operations.
#include <gtest/gtest.h>

#include <cmath>

#include "XrmTestKind.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

using xrmtest::GrmTestScope;
using xrmtest::TestDescriptor;
using xrmtest::TestInstance;

TEST(XResourcePoolTest, PoolsAreSizedFromTheSettingsWithTheCustomDefaultAndAClamp) {
  // The table ends with a null pair. It is passed to the scope's constructor, and the pool size is
  // already readable before Start().
  const QebConfigEntry noCustom[] = {{"GRM.MaxNulls", "70000"}, {nullptr, nullptr}};
  QebAssertCapture asserts;
  GrmTestScope scope(noCustom);
  // A value above 16 bits is clamped, never wrapped (70000 would be 4464).
  EXPECT_EQ(scope.pGrm->GetMaxInstances(kRDT_Null), 65535u);
  // Accepted because Start() has not run yet; this 3 replaces the clamped value and is what the
  // last check reads back.
  EXPECT_EQ(scope.pGrm->SetMaxInstances(kRDT_Null, 3), 0);
  // Kinds without an instance class in this build hold nothing.
  EXPECT_EQ(scope.pGrm->GetMaxInstances(kRDT_Mesh), 0u);
  EXPECT_EQ(scope.pGrm->GetMaxInstances(7), 0u);
  EXPECT_TRUE(asserts.HasExpression("false"));
  scope.Start();
  // Earlier captures are dropped so that the assert checked below can come only from the late
  // SetMaxInstances call.
  asserts.Clear();
  EXPECT_EQ(scope.pGrm->SetMaxInstances(kRDT_Null, 5), E_FAIL);  // only before Initialise
  EXPECT_TRUE(asserts.HasExpression("false"));
  // The refused call left the count at 3, not 5.
  EXPECT_EQ(scope.pGrm->GetMaxInstances(kRDT_Null), 3u);
}

TEST(XResourcePoolTest, APoolHandsOutItsIndicesDownwardsAndAFreedIndexComesBackFirst) {
  GrmTestScope scope;
  // Must come before Start(), since a later resize is refused.
  scope.pGrm->SetMaxInstances(kRDT_Null, 4);
  scope.Start();
  scope.AddDescriptor("Blob");
  TestInstance* p[4];
  for (int i = 0; i < 4; ++i) {
    p[i] = scope.Create("Blob");
    ASSERT_NE(p[i], nullptr);
    // Four slots give indices 3, 2, 1, 0, so p[2] holds index 1, which the release further down
    // relies on.
    EXPECT_EQ(p[i]->GetPoolIndex(), 3 - i);
  }
  QebAssertCapture asserts;
  XResourceInstance* pNone = nullptr;
  // All four slots are taken, so a fifth creation fails and the out pointer stays null.
  EXPECT_EQ(scope.pGrm->CreateInstance("Blob", pNone, nullptr, false), E_FAIL);
  EXPECT_EQ(pNone, nullptr);
  EXPECT_EQ(scope.pGrm->CreateInstance("Nothing", pNone, nullptr, false), E_FAIL);
  EXPECT_EQ(scope.pGrm->GetNumFreeInstances(kRDT_Null), 0u);

  // Release only queues the instance. Its slot counts as free, and can be handed out again, once
  // FlushPendingFrees has run.
  p[2]->Release();  // index 1
  EXPECT_EQ(scope.pGrm->GetNumPendingFrees(), 1u);
  EXPECT_EQ(scope.pGrm->GetNumFreeInstances(kRDT_Null), 0u);  // still pending
  scope.pGrm->FlushPendingFrees();
  TestInstance* pAgain = scope.Create("Blob");
  ASSERT_NE(pAgain, nullptr);
  EXPECT_EQ(pAgain->GetPoolIndex(), 1);
  pAgain->Release();
  // p[2] is left out because it was released above; its slot went to pAgain, which has been
  // released too.
  for (int i : {0, 1, 3}) p[i]->Release();
  scope.pGrm->FlushPendingFrees();
  EXPECT_EQ(scope.pGrm->GetNumFreeInstances(kRDT_Null), 4u);
}

TEST(XResourcePoolTest, ADescriptorWalksItsOwnInstancesAndCountsThemWithItsSection) {
  GrmTestScope scope;
  scope.Start();
  TestDescriptor* pA = scope.AddDescriptor("A", 7);
  scope.AddDescriptor("B", 7);
  TestInstance* a1 = scope.Create("A");
  TestInstance* b1 = scope.Create("B");
  TestInstance* a2 = scope.Create("A");
  EXPECT_EQ(pA->GetInstanceCount(), 2u);
  // Descriptors A and B share section 7, so the section counts two instances of A plus one of B.
  EXPECT_EQ(XGraphicalResourceManager::GetSectionInstanceCount(7), 3u);
  // The position is a cursor: GetNextInstance returns the instance there and moves the cursor on,
  // and a negative value ends the walk. With eight slots, a1, b1 and a2 take 7, 6 and 5, and the
  // walk has to skip b1 at 6.
  int32_t pos = pA->GetFirstInstancePosition();
  std::vector<XResourceInstance*> walked;
  while (pos >= 0) walked.push_back(pA->GetNextInstance(pos));
  ASSERT_EQ(walked.size(), 2u);  // pool order: a2 (index 5) before a1 (index 7)
  EXPECT_EQ(walked[0], a2);
  EXPECT_EQ(walked[1], a1);
  for (TestInstance* p : {a1, b1, a2}) p->Release();
  scope.pGrm->FlushPendingFrees();
  EXPECT_EQ(pA->GetInstanceCount(), 0u);
  EXPECT_EQ(XGraphicalResourceManager::GetSectionInstanceCount(7), 0u);
}

TEST(XResourcePoolTest, AFailedInitialiseKeepsTheCountsBalanced) {
  GrmTestScope scope;
  scope.Start();
  TestDescriptor* pD = scope.AddDescriptor("Blob", 3);
  XResourceInstance* p = nullptr;
  // An unknown layer fails the initialisation; the caller still holds the instance.
  EXPECT_EQ(scope.pGrm->CreateInstance("Blob", p, "NoSuchLayer", false), E_FAIL);
  ASSERT_NE(p, nullptr);
  // The reference must be given back even after E_FAIL; only then do both counts return to 0 and
  // all eight slots become free.
  p->Release();
  scope.pGrm->FlushPendingFrees();
  EXPECT_EQ(pD->GetInstanceCount(), 0u);
  EXPECT_EQ(XGraphicalResourceManager::GetSectionInstanceCount(3), 0u);
  EXPECT_EQ(scope.pGrm->GetNumFreeInstances(kRDT_Null), 8u);
}

TEST(XResourceInstanceTest, LayerNamesGiveIndicesAndComeBackAndATenthIsRefused) {
  GrmTestScope scope;
  scope.Start();
  scope.AddDescriptor("Blob");
  TestInstance* p = nullptr;
  XResourceInstance* pRaw = nullptr;
  // The order of the names is kept, so "L3,L1" is stored as 3, 1, and -1 marks the end of the
  // list.
  EXPECT_EQ(scope.pGrm->CreateInstance("Blob", pRaw, "L3,L1", false), 0);
  p = static_cast<TestInstance*>(pRaw);
  EXPECT_EQ(p->GetLayers()[0], 3);
  EXPECT_EQ(p->GetLayers()[1], 1);
  EXPECT_EQ(p->GetLayers()[2], -1);
  XString names;
  EXPECT_STREQ(p->GetLayerNames(names).c_str(), "L3,L1");
  // Initialising again with null layer names empties the list, and the last argument sets the
  // realtime flag.
  EXPECT_EQ(p->Initialise(p->GetDescriptor(), nullptr, true), 0);
  EXPECT_EQ(p->GetLayers()[0], -1);
  EXPECT_TRUE(p->IsRealtime());
  // Names are resolved from left to right, so L1 is already stored when "Nope" fails, and it stays
  // in the list.
  EXPECT_EQ(p->Initialise(p->GetDescriptor(), "L1,Nope", false), E_FAIL);
  EXPECT_EQ(p->GetLayers()[0], 1);
  EXPECT_EQ(p->GetLayers()[1], -1);
  // Nine names are the most that fit: they fill entries 0 to 8 and leave entry 9 for the closing
  // -1. This call also passes false for realtime, which the refused call below must not change.
  EXPECT_EQ(p->Initialise(p->GetDescriptor(), "L0,L1,L2,L3,L4,L5,L6,L7,L8", false), 0);
  EXPECT_EQ(p->GetLayers()[8], 8);
  QebAssertCapture asserts;
  EXPECT_EQ(p->Initialise(p->GetDescriptor(), "L0,L1,L2,L3,L4,L5,L6,L7,L8,L9", true), E_FAIL);
  EXPECT_TRUE(asserts.HasExpression("Maximum number of layers exceeded"));
  EXPECT_FALSE(p->IsRealtime());  // unchanged by the refused call
  EXPECT_EQ(p->GetLayers()[9], -1);
  p->Release();
}

TEST(XResourceInstanceTest, AChildWithInheritFlagsOneFollowsTranslationOnly) {
  GrmTestScope scope;
  scope.Start();
  scope.AddDescriptor("Blob");
  TestInstance* pParent = scope.Create("Blob");
  TestInstance* pChild = scope.Create("Blob");
  // The flags are set on the parent and decide what its children take over from it.
  pParent->SetInheritFlags(XResourceInstance::kInheritTranslation);
  EXPECT_EQ(pParent->AttachChild(pChild, nullptr), 0);
  EXPECT_EQ(pChild->GetOwner(), pParent);
  pParent->SetPosition(XVector3f{10.0f, 0.0f, 0.0f}, false);
  pParent->SetRotation(XVector3f{0.0f, 0.0f, 1.5707964f}, false);
  pParent->SetScale(XVector3f{2.0f, 2.0f, 2.0f}, false);
  pChild->SetPosition(XVector3f{1.0f, 0.0f, 0.0f}, false);
  XMatrix43f world;
  pChild->GetWorldMatrix(world);
  // Only the parent's position is added: 10 + 1 = 11.
  EXPECT_FLOAT_EQ(world.m41, 11.0f);  // not turned (would be 10, 2) nor scaled
  EXPECT_NEAR(world.m42, 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(world.m11, 1.0f);
  // The matrix returned to the caller is also the one last applied to the instance.
  EXPECT_EQ(pChild->appliedMatrix, world);

  // With all flags the child turns and scales with the parent.
  pParent->SetInheritFlags(XResourceInstance::kInheritAll);
  // The new flags take effect without setting a transform again. The child's offset (1, 0, 0) is
  // scaled to (2, 0, 0), turned a quarter about z to (0, 2, 0), then moved by 10 to (10, 2, 0).
  pChild->GetWorldMatrix(world);
  EXPECT_NEAR(world.m41, 10.0f, 1e-5f);
  EXPECT_NEAR(world.m42, 2.0f, 1e-5f);

  // An equal value without force changes nothing.
  const uint32_t uMatrices = pChild->uMatrices;
  pParent->SetPosition(XVector3f{10.0f, 0.0f, 0.0f}, false);
  EXPECT_EQ(pChild->uMatrices, uMatrices);
  // Force passes the unchanged position on anyway, and the child receives exactly one new matrix.
  pParent->SetPosition(XVector3f{10.0f, 0.0f, 0.0f}, true);
  EXPECT_EQ(pChild->uMatrices, uMatrices + 1);

  // A lone instance takes the per-kind fast path.
  TestInstance* pLone = scope.Create("Blob");
  pLone->SetPosition(XVector3f{4.0f, 5.0f, 6.0f}, false);
  // With no owner and no children, the position is applied directly and no matrix is.
  EXPECT_EQ(pLone->appliedPosition.y, 5.0f);
  EXPECT_EQ(pLone->uMatrices, 0u);
  for (TestInstance* p : {pParent, pChild, pLone}) p->Release();
}

TEST(XResourceInstanceTest, TheFinalReleaseDetachesChildrenAndOwnerAndFreesInQueueOrder) {
  GrmTestScope scope;
  scope.Start();
  scope.AddDescriptor("Blob");
  TestInstance* pTop = scope.Create("Blob");
  TestInstance* pMid = scope.Create("Blob");
  TestInstance* pLeafA = scope.Create("Blob");
  TestInstance* pLeafB = scope.Create("Blob");
  pTop->AttachChild(pMid, nullptr);
  pMid->AttachChild(pLeafA, nullptr);
  pMid->AttachChild(pLeafB, nullptr);
  pMid->SetPosition(XVector3f{1.0f, 2.0f, 3.0f}, false);
  // Both indices are noted while the instances are still held, for comparison after their slots
  // have been reused.
  const uint16_t uMid = pMid->GetPoolIndex();
  const uint16_t uTop = pTop->GetPoolIndex();

  // The instance is only queued here, so the checks below can still read it before the flush. They
  // find its links gone and its transform back at position 0 and scale 1.
  pMid->Release();
  EXPECT_EQ(pTop->GetNumChildren(), 0u);
  EXPECT_EQ(pLeafA->GetOwner(), nullptr);
  EXPECT_EQ(pLeafB->GetOwner(), nullptr);
  EXPECT_EQ(pMid->GetNumChildren(), 0u);
  EXPECT_EQ(pMid->GetPosition().x, 0.0f);
  EXPECT_EQ(pMid->GetScale().x, 1.0f);

  QebAssertCapture asserts;
  // Releasing pMid took away the only child of pTop, so even index 0 is past the end.
  EXPECT_EQ(pTop->GetChild(0), nullptr);  // past the end: null, nothing read
  EXPECT_TRUE(asserts.HasExpression("uChildIndex < m_children.size()"));
  // pLeafA was a child of pMid, never of pTop, so there is nothing to detach.
  EXPECT_EQ(pTop->DetachChild(pLeafA), E_FAIL);

  pTop->Release();
  scope.pGrm->FlushPendingFrees();
  // The free stack takes mid, then top: top comes out first.
  TestInstance* pNext = scope.Create("Blob");
  EXPECT_EQ(pNext->GetPoolIndex(), uTop);
  TestInstance* pAfter = scope.Create("Blob");
  EXPECT_EQ(pAfter->GetPoolIndex(), uMid);
  // The leaves outlived their parent's release and still hold their own references, so they are
  // released here.
  for (TestInstance* p : {pNext, pAfter, pLeafA, pLeafB}) p->Release();
}

}  // namespace
