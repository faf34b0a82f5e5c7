// The gadget manager's main instance, creature selection and turn steps.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/equipment/EquipEnum.h"
#include "game/gadgets/GadgetMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

namespace {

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

TEST(GadgetManTest, CreatureSelectionRunsUntilItsStepConfirmsTheCreature) {
  QebAssertCapture asserts;
  QebPtr<GadgetMan> pMan = new GadgetMan;
  pMan->Initialize();
  EXPECT_FALSE(pMan->IsGadgetActive());
  EXPECT_EQ(pMan->GetCurrentEquip(), EquipEnum::kEquip_Nothing);
  pMan->StartZarnSelect(1, 2);
  EXPECT_TRUE(pMan->IsGadgetActive());
  EXPECT_EQ(pMan->GetCurrentGadgetType(), GadgetMan::kGadget_ZarnSelect);
  EXPECT_EQ(pMan->GetCurrentEquip(), EquipEnum::FindEquipID("ZarnSelect"));
  // A snapshot taken during the selection brings it back.
  std::vector<uint8_t> block(pMan->GetDataSize());
  pMan->SaveData(block.data());
  pMan->UpdateZarnSelect();
  EXPECT_FALSE(pMan->IsGadgetActive());
  EXPECT_EQ(pMan->GetCurrentEquip(), EquipEnum::kEquip_Nothing);
  pMan->RestoreData(block.data());
  EXPECT_TRUE(pMan->IsZarnSelectActive());
  // A block with a gadget kind outside 0..25 is refused whole.
  const int32_t iBad = GadgetMan::kGadget_Max;
  std::memcpy(block.data(), &iBad, 4);
  pMan->EndTurn();
  pMan->RestoreData(block.data());
  EXPECT_FALSE(pMan->IsGadgetActive());
  // Bad indices are reported and start nothing.
  EXPECT_EQ(asserts.Count(), 0u);
  pMan->StartZarnSelect(6, 0);
  pMan->StartZarnSelect(0, 48);
  EXPECT_EQ(asserts.Count(), 2u);
  EXPECT_FALSE(pMan->IsGadgetActive());
}

TEST(GadgetManTest, TurnAndRoundStepsPutTheGadgetAway) {
  QebPtr<GadgetMan> pMan = new GadgetMan;
  pMan->Initialize();
  struct Step {
    const char* pszName;
    void (GadgetMan::*pfn)();
  };
  for (const Step& s : {Step{"EndTurn", &GadgetMan::EndTurn}, Step{"OnTurnEnd", &GadgetMan::OnTurnEnd},
                        Step{"OnRoundStart", &GadgetMan::OnRoundStart}, Step{"OnRoundEnd", &GadgetMan::OnRoundEnd}}) {
    pMan->StartZarnSelect(0, 0);
    (pMan.Get()->*s.pfn)();
    EXPECT_FALSE(pMan->IsGadgetActive()) << s.pszName;
    EXPECT_EQ(pMan->GetCurrentEquip(), EquipEnum::kEquip_Nothing) << s.pszName;
  }
  pMan->StartZarnSelect(0, 0);
  EXPECT_NE(pMan->GetRequestedEquip(), EquipEnum::kEquip_Nothing);
  pMan->OnTurnEnd();  // the turn's request is forgotten
  EXPECT_EQ(pMan->GetRequestedEquip(), EquipEnum::kEquip_Nothing);
  pMan->PrepareTurn();
  EXPECT_TRUE(pMan->IsSelectAllowed());
  EXPECT_FALSE(pMan->IsCurrentToolActive());
}

}  // namespace
