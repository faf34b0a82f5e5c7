// The gadget manager: the kinds it makes and their order, equipment
// requests, the kinds that are not built, and its snapshot block.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "GadgetTestSupport.h"
#include "game/equipment/EquipEnum.h"
#include "game/gadgets/BaseGadget.h"
#include "game/gadgets/ZarnSelectHelper.h"
#include "game/match/BaseFlowLogic.h"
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

}  // namespace
