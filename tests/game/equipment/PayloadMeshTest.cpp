// The payload's mesh: made with the kind, kept out of the snapshots while
// the kind names none; shown, placed and animated from a drop to the
// removal; the two animation channels and what an AI simulation skips.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "PayloadTestWorld.h"
#include "game/equipment/EquipEnum.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/PoisonPayload.h"
#include "game/render/BaseMesh.h"
#include "game/tasktree/Property.h"
#include "game/tasktree/TaskObject.h"
#include "qeb/xsanim/XAnimClipLibrary.h"

namespace {

using payload_test_world::PayloadTestWorld;

// Clips "spin" (1 s), "fuse" (0.5 s), "pose" (2 s) and "Go" (1 s).
struct PayloadMeshTestClips {
  XAnimClipLibrary* p;
  PayloadMeshTestClips() : p(static_cast<XAnimClipLibrary*>(QebCreateTracked<XAnimClipLibrary>())) {
    p->AddRef();
    p->SetAttributeCount(1);
    const char* names[] = {"spin", "fuse", "pose", "Go"};
    const float lengths[] = {1.0f, 0.5f, 2.0f, 1.0f};
    for (int i = 0; i < 4; ++i) p->AddClip(XAnimClipInfo{names[i], lengths[i]}, nullptr);
  }
  ~PayloadMeshTestClips() { p->Release(); }
};

class PayloadMeshTest : public ::testing::Test {
 protected:
  void SetUp() override { m_pWorld = std::make_unique<PayloadTestWorld>(); }
  void TearDown() override { m_pWorld.reset(); }
  // The grenade with a mesh of its own (its pools made after the change).
  void GiveTheGrenadeAMesh() {
    m_pWorld.reset();
    m_pWorld = std::make_unique<PayloadTestWorld>([] {
      PayloadTestWorld::SetTweak(EquipEnum::kEquip_Grenade, "PayloadMeshName", "GrenadeMesh");
      PayloadTestWorld::SetTweak(EquipEnum::kEquip_Grenade, "PayloadBasicAnim", "spin");
      PayloadTestWorld::SetTweak(EquipEnum::kEquip_Grenade, "PayloadZ", "50.0");
      PayloadTestWorld::SetTweak(EquipEnum::kEquip_Grenade, "PayloadXScale", "2.0");
    });
    for (uint32_t i = 0; i < m_pWorld->m_pMan->GetPoolSize(PayloadEnum::kPayload_Grenade); ++i)
      if (BasePayload* p = m_pWorld->m_pMan->GetPayloadByHandle(PayloadEnum::kPayload_Grenade * 256 + i))
        p->GetPayloadMesh()->SetClipLibrary(m_Clips.p);
  }
  // Gives the clips to every pooled payload of the kind.
  void GiveClips(int32_t iKind) { GiveClipsFrom(iKind, m_Clips.p); }
  void GiveClipsFrom(int32_t iKind, XAnimClipLibrary* pClips) {
    for (uint32_t i = 0; i < m_pWorld->m_pMan->GetPoolSize(iKind); ++i)
      if (BasePayload* p = m_pWorld->m_pMan->GetPayloadByHandle(static_cast<uint32_t>(iKind) * 256 + i))
        p->GetPayloadMesh()->SetClipLibrary(pClips);
  }
  static bool Suspended(TaskObject* p) { return (p->GetFlags() & TaskObject::kSuspended) != 0; }

  PayloadMeshTestClips m_Clips;
  std::unique_ptr<PayloadTestWorld> m_pWorld;
};

TEST_F(PayloadMeshTest, EveryPooledPayloadOwnsAHiddenSuspendedMeshThatAKindWithoutOneKeepsOutOfTheSnapshot) {
  // Every built kind names its mesh in the shipped data: here the grenade
  // names none.
  m_pWorld.reset();
  m_pWorld = std::make_unique<PayloadTestWorld>(
      [] { PayloadTestWorld::SetTweak(EquipEnum::kEquip_Grenade, "PayloadMeshName", ""); });
  BasePayload* p = m_pWorld->m_pMan->GetFirstOfKind(PayloadEnum::kPayload_Grenade);
  ASSERT_NE(p, nullptr);
  BaseMesh* pMesh = p->GetPayloadMesh();
  ASSERT_NE(pMesh, nullptr);
  bool bChild = false;
  ForEachTaskChild(p, [&](TaskObject* pChild) { bChild = bChild || pChild == pMesh; });
  EXPECT_TRUE(bChild);
  EXPECT_STREQ(pMesh->GetLogicalData().m_OwnerName, "GrenadePayload");
  EXPECT_FALSE(pMesh->IsVisible());
  EXPECT_TRUE(Suspended(pMesh));
  // Every payload of a built kind has its own; a kind not built has none.
  for (int32_t iKind = 1; iKind < BasePayload::kPayload_Max; ++iKind)
    for (uint32_t i = 0; i < m_pWorld->m_pMan->GetPoolSize(iKind); ++i) {
      BasePayload* pPooled = m_pWorld->m_pMan->GetPayloadByHandle(static_cast<uint32_t>(iKind) * 256 + i);
      ASSERT_NE(pPooled, nullptr) << iKind;
      EXPECT_EQ(pPooled->GetPayloadMesh() != nullptr, PayloadMan::IsKindBuilt(iKind)) << iKind;
    }
  // A grenade that names no mesh: the mesh keeps no block, and a flight
  // never sets it up nor plays anything on it.
  EXPECT_FALSE(pMesh->HasLogicalData());
  BasePayload* pThrown = m_pWorld->Spawn(PayloadEnum::kPayload_Grenade, 100.0f, 30.0f, 1.0f, -1.0f);
  ASSERT_NE(pThrown, nullptr);
  m_pWorld->Tick(5);
  EXPECT_EQ(pThrown->GetPayloadMesh()->GetLogicalData().m_StateFlags & 3u, 0u);
  EXPECT_FALSE(pThrown->GetPayloadMesh()->IsVisible());
  EXPECT_EQ(pThrown->GetLogicalBlock().m_Anim1Id, -1);
  // Nothing to find on a mesh without a resource: both channels stay free.
  EXPECT_FALSE(pThrown->PlayPayloadAnim("spin", true, false));
  EXPECT_FALSE(pThrown->PlayPayloadOverlayAnim("spin", true));
  EXPECT_FALSE(pThrown->StopPayloadAnim());
  EXPECT_FALSE(m_pWorld->Reported("m_PayloadMesh"));
}

TEST_F(PayloadMeshTest, ADropShowsTheKindsMeshWhereThePayloadIsAndStartsItsBasicAnimationAtTheNextUpdate) {
  GiveTheGrenadeAMesh();
  BasePayload* p = m_pWorld->Spawn(PayloadEnum::kPayload_Grenade, 100.0f, 30.0f, 0.0f, 0.0f);
  ASSERT_NE(p, nullptr);
  BaseMesh* pMesh = p->GetPayloadMesh();
  // A kind with a mesh keeps the mesh's block in the snapshots.
  EXPECT_TRUE(pMesh->HasLogicalData());
  EXPECT_STREQ(pMesh->GetLogicalData().m_Resource, "GrenadeMesh");
  EXPECT_STREQ(pMesh->GetLogicalData().m_Layer, "FWDP_Transparent:WS_RenderGeometry_GameMID");
  EXPECT_TRUE(pMesh->IsVisible());
  EXPECT_FALSE(Suspended(pMesh));
  EXPECT_FLOAT_EQ(pMesh->GetLogicalData().m_Position[2], 0.5f);  // PayloadZ 50
  const int32_t iSpin = pMesh->FindDescriptorAnimation("spin");
  ASSERT_GE(iSpin, 0);
  EXPECT_EQ(p->GetLogicalBlock().m_Anim1Id, iSpin);
  EXPECT_EQ(p->GetLogicalBlock().m_Anim1Mode, BasePayload::kAnimMode_Loop);
  EXPECT_EQ(p->GetLogicalBlock().m_Anim1StartPending, 1);
  EXPECT_FALSE(pMesh->IsAnimationPlaying(iSpin));
  m_pWorld->Tick();
  EXPECT_EQ(p->GetLogicalBlock().m_Anim1StartPending, 0);
  EXPECT_TRUE(pMesh->IsAnimationPlaying(iSpin));
  EXPECT_TRUE(pMesh->IsAnimationLooping(iSpin));
  // The mesh follows the payload (world y is the legacy y negated).
  EXPECT_FLOAT_EQ(pMesh->GetLogicalData().m_Position[0], p->GetPosition().x);
  EXPECT_FLOAT_EQ(pMesh->GetLogicalData().m_Position[1], p->GetPosition().y);
  // Channel 1 is busy: another animation waits for a stop.
  EXPECT_FALSE(p->PlayPayloadAnim("fuse", false, false));
  EXPECT_TRUE(p->StopPayloadAnim());
  EXPECT_EQ(p->GetLogicalBlock().m_Anim1Id, -1);
  EXPECT_FALSE(pMesh->IsAnimationPlaying(iSpin));
  EXPECT_FALSE(p->PlayPayloadAnim("nosuchclip", false, false));
  EXPECT_EQ(p->GetLogicalBlock().m_Anim1Id, -1);
  ASSERT_TRUE(p->PlayPayloadAnim("fuse", false, false));
  EXPECT_EQ(p->GetLogicalBlock().m_Anim1Mode, BasePayload::kAnimMode_Once);
  EXPECT_EQ(p->GetLogicalBlock().m_Anim1RandomStart, 0);
  // The overlay channel is the second: both play together.
  ASSERT_TRUE(p->PlayPayloadOverlayAnim("pose", true));
  EXPECT_FALSE(p->PlayPayloadOverlayAnim("spin", true));
  m_pWorld->Tick();
  const int32_t iFuse = pMesh->FindDescriptorAnimation("fuse");
  const int32_t iPose = pMesh->FindDescriptorAnimation("pose");
  EXPECT_TRUE(pMesh->IsAnimationPlaying(iFuse));
  EXPECT_FALSE(pMesh->IsAnimationLooping(iFuse));
  EXPECT_TRUE(pMesh->IsAnimationPlaying(iPose));
  EXPECT_EQ(p->GetLogicalBlock().m_Anim2StartPending, 0);
  // Leaving play hides the mesh and frees channel 1; the payload's pool
  // suspends both.
  p->RemoveFromPlay();
  EXPECT_FALSE(pMesh->IsVisible());
  EXPECT_EQ(p->GetLogicalBlock().m_Anim1Id, -1);
  EXPECT_FALSE(pMesh->IsAnimationPlaying(iFuse));
  // A drop again keeps the resource (no report) and restarts the basic
  // animation.
  m_pWorld->Tick(3);
  BasePayload* pAgain = m_pWorld->Spawn(PayloadEnum::kPayload_Grenade, 200.0f, 30.0f, 0.0f, 0.0f);
  ASSERT_EQ(pAgain, p);
  EXPECT_TRUE(pMesh->IsVisible());
  EXPECT_EQ(p->GetLogicalBlock().m_Anim1Id, iSpin);
  EXPECT_FALSE(m_pWorld->Reported("QebStrcmp"));
  EXPECT_FALSE(m_pWorld->Reported("Payload layer name not valid"));
}

TEST_F(PayloadMeshTest, TheMeshIsMirroredByTheFacingAndAPosedAnimationTurnsItAboutItsVerticalAxis) {
  GiveTheGrenadeAMesh();
  BasePayload* p = m_pWorld->Spawn(PayloadEnum::kPayload_Grenade, 100.0f, 30.0f, 0.0f, 0.0f);
  ASSERT_NE(p, nullptr);
  BaseMesh* pMesh = p->GetPayloadMesh();
  struct Case {
    int32_t iFacing;
    float fScaleX;  // PayloadXScale 2
  };
  for (const Case& c : {Case{1, 2.0f}, Case{0, -2.0f}, Case{2, 0.0f}}) {
    p->SetFacing(c.iFacing);
    m_pWorld->Tick();
    EXPECT_FLOAT_EQ(pMesh->GetLogicalData().m_Scale[0], c.fScaleX) << c.iFacing;
    EXPECT_FLOAT_EQ(pMesh->GetLogicalData().m_Scale[1], 1.0f);
    EXPECT_FLOAT_EQ(pMesh->GetLogicalData().m_Scale[2], 0.01f);
  }
  // A quarter turn: about the screen axis while looping...
  p->SetFacing(1);
  p->SetRotation(0.25f);
  m_pWorld->Tick();
  const float kHalfPi = 1.57079632679f;
  EXPECT_NEAR(pMesh->GetLogicalData().m_Rotation[2], kHalfPi, 1e-5f);
  EXPECT_FLOAT_EQ(pMesh->GetLogicalData().m_Rotation[1], 0.0f);
  // ...and about the vertical one while posed (negated facing right), a
  // posed clip standing at speed 0.
  ASSERT_TRUE(p->StopPayloadAnim());
  ASSERT_TRUE(p->PlayPayloadAnimMode4("pose"));
  p->SetRotation(0.25f);
  m_pWorld->Tick();
  EXPECT_FLOAT_EQ(pMesh->GetLogicalData().m_Rotation[2], 0.0f);
  // -(π/2) + π/2 + π/2
  EXPECT_NEAR(pMesh->GetLogicalData().m_Rotation[1], kHalfPi, 1e-5f);
  const int32_t iPose = pMesh->FindDescriptorAnimation("pose");
  EXPECT_TRUE(pMesh->IsAnimationPlaying(iPose));
  EXPECT_FLOAT_EQ(pMesh->GetAnimationTime(iPose), 0.0f);
}

TEST_F(PayloadMeshTest, InAnAISimulationTheChannelCallsDoNothingAndAnswerTrue) {
  GiveTheGrenadeAMesh();
  BasePayload* p = m_pWorld->Spawn(PayloadEnum::kPayload_Grenade, 100.0f, 30.0f, 0.0f, 0.0f);
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->StopPayloadAnim());
  Property::SetSimulationUpdate(true);
  const bool bPlay = p->PlayPayloadAnim("fuse", true, false);
  const bool bOverlay = p->PlayPayloadOverlayAnim("pose", true);
  const bool bStop = p->StopPayloadAnim();
  Property::SetSimulationUpdate(false);
  EXPECT_TRUE(bPlay);
  EXPECT_TRUE(bOverlay);
  EXPECT_TRUE(bStop);
  EXPECT_EQ(p->GetLogicalBlock().m_Anim1Id, -1);
  EXPECT_EQ(p->GetLogicalBlock().m_Anim2Id, -1);
}

TEST_F(PayloadMeshTest, DynamiteLoopsGoUntilItLeavesPlayAndTheHolyHandGrenadeActivatesWithItsAnimation) {
  m_pWorld.reset();
  m_pWorld = std::make_unique<PayloadTestWorld>([] {
    PayloadTestWorld::SetTweak(EquipEnum::kEquip_Dynamite, "PayloadMeshName", "DynamiteMesh");
    PayloadTestWorld::SetTweak(EquipEnum::kEquip_HolyHandGrenade, "PayloadMeshName", "HolyMesh");
    PayloadTestWorld::SetTweak(EquipEnum::kEquip_HolyHandGrenade, "ActivateAnim", "fuse");
  });
  GiveClips(PayloadEnum::kPayload_Dynamite);
  GiveClips(PayloadEnum::kPayload_HolyHandGrenade);
  BasePayload* pStick = m_pWorld->Spawn(PayloadEnum::kPayload_Dynamite, 100.0f, 30.0f);
  ASSERT_NE(pStick, nullptr);
  BaseMesh* pStickMesh = pStick->GetPayloadMesh();
  const int32_t iGo = pStickMesh->FindDescriptorAnimation("Go");
  EXPECT_EQ(pStick->GetLogicalBlock().m_Anim1Id, iGo);
  EXPECT_EQ(pStick->GetLogicalBlock().m_Anim1Mode, BasePayload::kAnimMode_Loop);
  m_pWorld->Tick(90);  // past the clip's end: still going round
  ASSERT_TRUE(pStick->IsInPlay(false, false));
  EXPECT_TRUE(pStickMesh->IsAnimationPlaying(iGo));
  pStick->RemoveFromPlay();
  EXPECT_EQ(pStick->GetLogicalBlock().m_Anim1Id, -1);
  EXPECT_FALSE(pStickMesh->IsAnimationPlaying(iGo));

  BasePayload* pHoly = m_pWorld->Spawn(PayloadEnum::kPayload_HolyHandGrenade, 300.0f, 30.0f);
  ASSERT_NE(pHoly, nullptr);
  BaseMesh* pHolyMesh = pHoly->GetPayloadMesh();
  const int32_t iFuse = pHolyMesh->FindDescriptorAnimation("fuse");
  int iTicks = 0;
  while (pHoly->GetFuseTimeRemaining() != 0.0f && iTicks < 1000) {
    EXPECT_FALSE(pHolyMesh->IsAnimationPlaying(iFuse)) << iTicks;
    m_pWorld->Tick();
    ++iTicks;
  }
  // At rest with its fuse out: the activation animation plays once.
  EXPECT_TRUE(pHolyMesh->IsAnimationPlaying(iFuse));
  EXPECT_FALSE(pHolyMesh->IsAnimationLooping(iFuse));
  EXPECT_FALSE(m_pWorld->Reported("m_PayloadMesh"));
}

// The mine's clips: "Off" from the drop, its fuse clip (looping) once lit;
// a flame's falling clip while it flies fast, its burning clip at rest,
// one stopped for the other.
TEST_F(PayloadMeshTest, AMineShowsItsFuseOnceLitAndAFlameFallsOrBurnsByItsFlight) {
  m_pWorld.reset();
  m_pWorld = std::make_unique<PayloadTestWorld>([] {
    PayloadTestWorld::SetTweak(EquipEnum::kEquip_Mine, "PayloadMeshName", "MineMesh");
    PayloadTestWorld::SetTweak(EquipEnum::kEquip_Mine, "MineFuseAnim", "Fuse");
    PayloadTestWorld::SetTweak(EquipEnum::kEquip_FlameThrower, "PayloadMeshName", "FlameMesh");
    PayloadTestWorld::SetTweak(EquipEnum::kEquip_FlameThrower, "BurnAnim", "Burn");
    PayloadTestWorld::SetTweak(EquipEnum::kEquip_FlameThrower, "FallAnim", "Fall");
  });
  XAnimClipLibrary* pClips = static_cast<XAnimClipLibrary*>(QebCreateTracked<XAnimClipLibrary>());
  pClips->AddRef();
  pClips->SetAttributeCount(1);
  for (const char* pszName : {"Off", "Fuse", "Burn", "Fall"}) pClips->AddClip(XAnimClipInfo{pszName, 1.0f}, nullptr);
  for (const int32_t iKind : {PayloadEnum::kPayload_Mine, PayloadEnum::kPayload_FlameThrower})
    for (uint32_t i = 0; i < m_pWorld->m_pMan->GetPoolSize(iKind); ++i)
      if (BasePayload* p = m_pWorld->m_pMan->GetPayloadByHandle(static_cast<uint32_t>(iKind) * 256 + i))
        p->GetPayloadMesh()->SetClipLibrary(pClips);

  const float afPosVel[4] = {100.0f, 30.0f, 0.0f, 0.0f};
  PayloadDrop drop(PayloadEnum::kPayload_Mine, afPosVel, -1);
  drop.m_PlacedObjectID = 7;  // armed at once
  BasePayload* pMine = m_pWorld->SpawnDrop(drop);
  ASSERT_NE(pMine, nullptr);
  BaseMesh* pMineMesh = pMine->GetPayloadMesh();
  const int32_t iOff = pMineMesh->FindDescriptorAnimation("Off");
  const int32_t iFuse = pMineMesh->FindDescriptorAnimation("Fuse");
  EXPECT_EQ(pMine->GetLogicalBlock().m_Anim1Id, iOff);
  m_pWorld->Tick(3);
  EXPECT_EQ(pMine->GetLogicalBlock().m_Anim1Id, iOff);
  m_pWorld->AddEntity(TaskType_Zarn, 105.0f, 30.0f);
  m_pWorld->Tick();
  EXPECT_EQ(pMine->GetLogicalBlock().m_Anim1Id, iFuse);
  EXPECT_EQ(pMine->GetLogicalBlock().m_Anim1Mode, BasePayload::kAnimMode_Loop);

  BasePayload* pFlame = m_pWorld->Spawn(PayloadEnum::kPayload_FlameThrower, 600.0f, 10.0f, 0.0f, 0.0f);
  ASSERT_NE(pFlame, nullptr);
  BaseMesh* pFlameMesh = pFlame->GetPayloadMesh();
  const int32_t iBurn = pFlameMesh->FindDescriptorAnimation("Burn");
  const int32_t iFall = pFlameMesh->FindDescriptorAnimation("Fall");
  for (int i = 0; i < 20; ++i) {
    pFlame->SetVelocityXY(20.0f, 0.0f);
    m_pWorld->Tick();
  }
  ASSERT_TRUE(pFlame->IsInPlay(false, false));
  EXPECT_TRUE(pFlameMesh->IsAnimationPlaying(iFall));
  EXPECT_FALSE(pFlameMesh->IsAnimationPlaying(iBurn));
  pFlame->SetVelocityXY(0.0f, 0.0f);
  m_pWorld->Tick();
  EXPECT_TRUE(pFlameMesh->IsAnimationPlaying(iBurn));
  EXPECT_FALSE(pFlameMesh->IsAnimationPlaying(iFall));
  EXPECT_FALSE(m_pWorld->Reported("m_PayloadMesh"));
  pFlame->RemoveFromPlay();
  pMine->RemoveFromPlay();
  m_pWorld.reset();
  pClips->Release();
}

// A poison cloud with a mesh loops its "Float" clip from the drop and keeps
// the ids of "Float" and "Lifetime" in its block; the cloud's end forgets
// the float clip.
TEST_F(PayloadMeshTest, APoisonCloudFloatsInALoopAndKnowsItsLifetimeClip) {
  m_pWorld.reset();
  m_pWorld = std::make_unique<PayloadTestWorld>(
      [] { PayloadTestWorld::SetTweak(EquipEnum::kEquip_Poison, "PayloadMeshName", "CloudMesh"); });
  XAnimClipLibrary* pClips = static_cast<XAnimClipLibrary*>(QebCreateTracked<XAnimClipLibrary>());
  pClips->AddRef();
  pClips->SetAttributeCount(1);
  for (const char* pszName : {"Lifetime", "Float"}) pClips->AddClip(XAnimClipInfo{pszName, 1.0f}, nullptr);
  GiveClipsFrom(PayloadEnum::kPayload_Poison, pClips);
  auto* pCloud = static_cast<PoisonPayload*>(m_pWorld->m_pMan->FindFreePayload(PayloadEnum::kPayload_Poison));
  ASSERT_NE(pCloud, nullptr);
  pCloud->SetTuning({0.5f, 0.0f, 0.0f, 0.0f, 10, 20, 7});
  ASSERT_EQ(m_pWorld->Spawn(PayloadEnum::kPayload_Poison, 100.0f, 30.0f), pCloud);
  BaseMesh* pMesh = pCloud->GetPayloadMesh();
  const int32_t iFloat = pMesh->FindDescriptorAnimation("Float");
  ASSERT_GE(iFloat, 0);
  EXPECT_EQ(pCloud->GetPoisonBlock().m_FloatAnimId, iFloat);
  EXPECT_EQ(pCloud->GetPoisonBlock().m_LifetimeAnimId, pMesh->FindDescriptorAnimation("Lifetime"));
  EXPECT_TRUE(pMesh->IsAnimationPlaying(iFloat));
  EXPECT_TRUE(pMesh->IsAnimationLooping(iFloat));
  m_pWorld->Tick(2);
  EXPECT_FALSE(pCloud->IsInPlay(false, false));
  EXPECT_EQ(pCloud->GetPoisonBlock().m_FloatAnimId, -1);
  EXPECT_FALSE(m_pWorld->Reported("m_PayloadMesh"));
  m_pWorld.reset();
  pClips->Release();
}

}  // namespace
