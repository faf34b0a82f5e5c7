// The gadget manager: the kinds it makes and their order, equipment
// requests, the kinds that are not built, and its snapshot block.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "GadgetTestSupport.h"
#include "game/equipment/EquipData.h"
#include "game/equipment/EquipEnum.h"
#include "game/gadgets/AimAngleHelper.h"
#include "game/gadgets/BaseGadget.h"
#include "game/gadgets/DirectFireGadget.h"
#include "game/gadgets/PunchGadget.h"
#include "game/gadgets/ZarnSelectHelper.h"
#include "game/match/BaseFlowLogic.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebPtr.h"

namespace {

using gadgettest::GadgetManFixture;

TEST_F(GadgetManFixture, EveryKindIsMadeByItsClassIdInTheManagersOrder) {
  EXPECT_EQ(m_Asserts.Count(), 0u);
  // The children: the target, fuse and aim helpers, the creature
  // selection, then the kinds 0, 3, 4, 1, 2, 5 ... 25.
  std::vector<TaskObject*> children;
  ForEachTaskChild(m_pMan.Get(), [&](TaskObject* p) { children.push_back(p); });
  constexpr size_t kHelpers = 4;
  ASSERT_EQ(children.size(), kHelpers + GadgetMan::kGadget_Max);
  EXPECT_EQ(children[0], m_pMan->GetTargetHelper());
  EXPECT_EQ(children[1], m_pMan->GetFuseTimeHelper());
  EXPECT_EQ(children[2], m_pMan->GetAimAngleHelper());
  EXPECT_TRUE(children[3]->GetClass()->IsKindOf(&ZarnSelectHelper::c_class));
  EXPECT_EQ(children[3], m_pMan->GetZarnSelectHelper());
  for (int32_t i = 0; i < GadgetMan::kGadget_Max; ++i) {
    const int32_t iKind = GadgetMan::kCreationOrder[i];
    BaseGadget* pGadget = m_pMan->GetGadget(iKind);
    ASSERT_NE(pGadget, nullptr) << iKind;
    EXPECT_EQ(children[kHelpers + i], pGadget) << iKind;
    EXPECT_EQ(*pGadget->GetClass()->GetClassId(), GadgetMan::GetKindClassID(iKind)) << iKind;
  }
  EXPECT_EQ(std::vector<int32_t>(GadgetMan::kCreationOrder, GadgetMan::kCreationOrder + 5),
            (std::vector<int32_t>{0, 3, 4, 1, 2}));
  EXPECT_FALSE(m_pMan->IsGadgetActive());
  EXPECT_EQ(m_pMan->GetCurrentEquip(), GadgetMan::kEquipNothing);
  EXPECT_EQ(m_pMan->GetRequestedEquip(), GadgetMan::kEquipNothing);
  EXPECT_FALSE(m_pMan->IsSelectAllowed());
}

TEST(GadgetManTest, ASimulationCopyHasNoCreatureSelectionAndStampsItsGadgets) {
  gadgettest::PrepareOnce();
  QebAssertCapture asserts;
  QebPtr<GadgetMan> pMan = new GadgetMan;
  pMan->SetSimulationID(2);
  pMan->Initialize();
  EXPECT_EQ(pMan->GetZarnSelectHelper(), nullptr);
  for (int32_t k = 0; k < GadgetMan::kGadget_Max; ++k) {
    ASSERT_NE(pMan->GetGadget(k), nullptr);
    EXPECT_EQ(pMan->GetGadget(k)->GetSimulationID(), 2);
  }
  EXPECT_EQ(asserts.Count(), 0u);
  pMan->StartZarnSelection(0, 0);
  EXPECT_TRUE(asserts.HasExpression("m_ZarnSelectHelper != nullptr"));
  pMan->OnRemoved();
}

TEST_F(GadgetManFixture, RequestsMakeTheEquipmentsKindCurrentAndNothingPutsItAway) {
  ASSERT_TRUE(m_pMan->RequestEquip(EquipEnum::kEquip_SkipGo, nullptr));
  EXPECT_EQ(m_pMan->GetCurrentGadgetType(), GadgetMan::kGadget_SkipGo);
  EXPECT_EQ(m_pMan->GetCurrentEquip(), EquipEnum::kEquip_SkipGo);
  BaseGadget* pSkip = m_pMan->GetCurrentGadget();
  ASSERT_NE(pSkip, nullptr);
  EXPECT_TRUE(pSkip->IsSelected());
  EXPECT_EQ(pSkip->GetEquipID(), EquipEnum::kEquip_SkipGo);
  // A gadget that has deployed keeps its place; once put away, the same
  // equipment is set up again and its count starts over.
  pSkip->OnDeployed();
  EXPECT_EQ(pSkip->GetDeploymentCount(), 1u);
  EXPECT_FALSE(m_pMan->RequestEquip(EquipEnum::kEquip_Nothing, nullptr));
  EXPECT_EQ(m_pMan->GetCurrentGadget(), pSkip);
  m_pMan->DeselectGadget();
  ASSERT_TRUE(m_pMan->RequestEquip(EquipEnum::kEquip_SkipGo, nullptr));
  EXPECT_EQ(pSkip->GetDeploymentCount(), 0u);
  // "Nothing" is kind 0: the gadget is put away and none is selected.
  ASSERT_TRUE(m_pMan->RequestEquip(EquipEnum::kEquip_Nothing, nullptr));
  EXPECT_FALSE(m_pMan->IsGadgetActive());
  EXPECT_FALSE(pSkip->IsSelected());
  EXPECT_EQ(m_pMan->GetCurrentGadget(), nullptr);
  m_pMan->OnTurnStart();
  EXPECT_TRUE(m_pMan->IsSelectAllowed());
}

TEST_F(GadgetManFixture, EveryKindIsBuiltAsItsOwnClass) {
  for (int32_t iKind = 0; iKind < GadgetMan::kGadget_Max; ++iKind) {
    BaseGadget* pGadget = m_pMan->GetGadget(iKind);
    ASSERT_NE(pGadget, nullptr) << iKind;
    EXPECT_TRUE(pGadget->IsBuilt()) << iKind;
    EXPECT_TRUE(*pGadget->GetClass()->GetClassId() == GadgetMan::GetKindClassID(iKind)) << iKind;
  }
}

TEST_F(GadgetManFixture, TheManagerBlockRoundTripsAndABadOneIsRefusedWhole) {
  ASSERT_EQ(m_pMan->GetDataSize(), GadgetMan::kOwnDataSize + 1);
  ASSERT_TRUE(m_pMan->RequestEquip(EquipEnum::kEquip_SkipGo, nullptr));
  std::vector<uint8_t> block(m_pMan->GetDataSize());
  m_pMan->SaveData(block.data());
  int32_t iKind = 0;
  std::memcpy(&iKind, block.data(), 4);
  EXPECT_EQ(iKind, GadgetMan::kGadget_SkipGo);
  m_pMan->DeselectGadget();
  m_pMan->RestoreData(block.data());
  EXPECT_EQ(m_pMan->GetCurrentGadgetType(), GadgetMan::kGadget_SkipGo);
  for (int32_t iBad : {GadgetMan::kGadget_Max, -1}) {
    std::vector<uint8_t> bad = block;
    std::memcpy(bad.data(), &iBad, 4);
    m_pMan->DeselectGadget();
    m_pMan->RestoreData(bad.data());
    EXPECT_FALSE(m_pMan->IsGadgetActive()) << iBad;
  }
  EXPECT_EQ(m_pMan->GetDataMemberName(3), "GadgetMan");
}

TEST(GadgetManTest, TheMainInstanceIsRegisteredOnceAndClearedWithIt) {
  QebAssertCapture asserts;
  {
    QebPtr<GadgetMan> pFirst = new GadgetMan;
    QebPtr<GadgetMan> pSecond = new GadgetMan;
    GadgetMan::SetMainInstance(pFirst.Get());
    EXPECT_EQ(GadgetMan::GetInstance(), pFirst.Get());
    EXPECT_EQ(asserts.Count(), 0u);
    GadgetMan::SetMainInstance(pSecond.Get());
    EXPECT_TRUE(asserts.HasExpression("c_pMainInstance == 0"));
    pSecond->OnRemoved();
    EXPECT_EQ(GadgetMan::GetInstance(), nullptr);
    GadgetMan::SetMainInstance(nullptr);
    EXPECT_TRUE(asserts.HasExpression("pManager != 0"));
  }
  EXPECT_EQ(GadgetMan::GetInstance(), nullptr);
}

// The melee reach the AI plans with covers every melee equipment's target
// box on both axes, and one of them reaches it exactly.
TEST_F(GadgetManFixture, TheMeleeExtentIsTheLargestReachOfAnyMeleeEquipment) {
  EXPECT_EQ(m_Asserts.Count(), 0u);
  const float fExtent = m_pMan->GetMaxTargetExtent();
  EXPECT_GT(fExtent, 0.0f);
  bool bReached = false;
  int32_t iMelee = 0;
  for (int32_t iEquip = 0; iEquip < EquipEnum::kEquip_Max; ++iEquip) {
    BaseGadget* pGadget = m_pMan->GetGadget(static_cast<int32_t>(EquipEnum::GetGadgetType(iEquip)));
    if (pGadget == nullptr || !pGadget->GetClass()->IsKindOf(&PunchGadget::c_class)) continue;
    ++iMelee;
    XVector2f offset{0.0f, 0.0f}, size{0.0f, 0.0f};
    ASSERT_TRUE(SUCCEEDED(QebScript::ToVector(EquipData::GetDatum(iEquip), "Gadget.TargetOffset", offset)));
    ASSERT_TRUE(SUCCEEDED(QebScript::ToVector(EquipData::GetDatum(iEquip), "Gadget.TargetSize", size)));
    for (const float f : {std::fabs(offset.x) + size.x, std::fabs(offset.y) + size.y}) {
      EXPECT_LE(f, fExtent) << EquipEnum::GetEquipName(iEquip);
      bReached = bReached || f == fExtent;
    }
  }
  EXPECT_GT(iMelee, 1);
  EXPECT_TRUE(bReached);
}

// Questions by equipment go to the gadget of the right class; asked of
// another class they are reported and answer their fallbacks.
// The AI reads the aim as the helper holds it: the base angle every aim is
// turned by, and the aim itself (the wedge's place plus that base).
TEST_F(GadgetManFixture, TheAimsBaseAngleIsTheOffsetEveryAimIsTurnedBy) {
  AimAngleHelper* pAim = m_pMan->GetAimAngleHelper();
  ASSERT_NE(pAim, nullptr);
  const struct {
    float fOffset, fAim;
  } kCases[] = {{0.0f, 45.0f}, {30.0f, 45.0f}, {-90.0f, 10.0f}};
  for (const auto& c : kCases) {
    pAim->SetAngleOffset(c.fOffset);
    m_pMan->SetAimAngle(1, c.fAim);
    EXPECT_EQ(m_pMan->GetAimBaseAngle(), c.fOffset);
    const float fBefore = m_pMan->GetAimVector(1, nullptr);
    // Turning the base turns the aim by as much.
    pAim->SetAngleOffset(c.fOffset + 5.0f);
    EXPECT_EQ(m_pMan->GetAimBaseAngle(), c.fOffset + 5.0f);
    EXPECT_NEAR(m_pMan->GetAimVector(1, nullptr), fBefore + 5.0f, 1e-4f) << c.fOffset << " " << c.fAim;
  }
  m_pMan->GetAimAngleHelper()->SetAngleOffset(0.0f);
  // A kind that should have answered for itself reports when the base is
  // reached.
  m_Asserts.Clear();
  m_pMan->GetGadget(GadgetMan::kGadget_Null)->MustOverride();
  EXPECT_TRUE(m_Asserts.HasExpression("THIS MUST BE OVERRIDDEN."));
}

TEST_F(GadgetManFixture, EquipmentQuestionsAnswerFromTheirGadgetOrReportAndFallBack) {
  auto setUp = [&](int32_t iEquip) {
    BaseGadget* pGadget = m_pMan->GetGadget(static_cast<int32_t>(EquipEnum::GetGadgetType(iEquip)));
    pGadget->SetUp(iEquip, EquipData::GetDatum(iEquip));
    return pGadget;
  };
  auto* pGun = static_cast<DirectFireGadget*>(setUp(EquipEnum::kEquip_Shotgun));
  auto* pBat = static_cast<PunchGadget*>(setUp(EquipEnum::kEquip_BaseballBat));
  setUp(EquipEnum::kEquip_Bazooka);
  m_Asserts.Clear();  // (set-up reports keys the data leaves out)
  ASSERT_TRUE(pGun->GetClass()->IsKindOf(&DirectFireGadget::c_class));
  EXPECT_GT(m_pMan->GetMaxGunRange(EquipEnum::kEquip_Shotgun), 0.0f);
  EXPECT_EQ(m_pMan->GetMaxGunRange(EquipEnum::kEquip_Shotgun), pGun->GetDirectFireMaxRange());
  ASSERT_TRUE(pBat->GetClass()->IsKindOf(&PunchGadget::c_class));
  EXPECT_GT(m_pMan->GetTargetSize(EquipEnum::kEquip_BaseballBat).x, 0.0f);
  EXPECT_EQ(m_Asserts.Count(), 0u);

  const XVector2f at{10.0f, 20.0f};
  EXPECT_EQ(m_pMan->GetGunHitDistance(EquipEnum::kEquip_Bazooka, -1, -1, at, XVector2f{1.0f, 0.0f}), -1.0f);
  EXPECT_TRUE(m_Asserts.HasExpression("!\"Tried to get gun hit distance of invalid weapon!\""));
  EXPECT_EQ(m_pMan->GetMaxGunRange(EquipEnum::kEquip_Bazooka), 0.0f);
  EXPECT_TRUE(m_Asserts.HasExpression("!\"Tried to get max gun range of invalid weapon!\""));
  const XVector2f centre = m_pMan->GetTargetCentre(EquipEnum::kEquip_Bazooka, at, 1);
  EXPECT_EQ(centre.x, at.x);
  EXPECT_EQ(centre.y, at.y);
  EXPECT_EQ(m_pMan->GetTargetSize(EquipEnum::kEquip_Bazooka).x, 0.0f);
  EXPECT_TRUE(m_Asserts.HasExpression("!\"Tried to get target size of invalid weapon!\""));
  // A gadget set up for other equipment answers, and says so.
  m_Asserts.Clear();
  m_pMan->GetMaxGunRange(EquipEnum::kEquip_Uzi);
  EXPECT_TRUE(m_Asserts.HasExpression(
      "pGadget->GetEquipID() == equipID && \"Getting gadget setting for mismatched (unselected) equip!\""));
  // Explosions for the AI happen only in a simulation's manager.
  EXPECT_FALSE(m_pMan->ExplodeEquipAt(EquipEnum::kEquip_Bazooka, 0.0f, 0.0f));
  GadgetMan::GadgetResources res;
  EXPECT_FALSE(GadgetMan::GetGadgetResources(EquipEnum::kEquip_Max, res));
  EXPECT_TRUE(m_Asserts.HasExpression("Index < kEquip_Max"));
  EXPECT_TRUE(GadgetMan::GetGadgetResources(EquipEnum::kEquip_Bazooka, res));
}

}  // namespace
