// Computer teams play their turns in a headless round of the program: the
// plan selects, moves, aims and fires through the "AI" input source, and
// the turn logic ends the turn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ai/AICommands.h"
#include "game/ai/AIDebug.h"
#include "game/ai/AIMan.h"
#include "game/ai/AIShotMan.h"
#include "game/app/GameOptions.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/equipment/EquipEnum.h"
#include "game/gadgets/GadgetMan.h"
#include "game/match/BaseTurnStats.h"
#include "game/match/TurnLogic.h"
#include "game/teams/TeamLogic.h"
#include "tests/game/gadgets/GadgetMatchLand.h"
#include "tests/game/gadgets/GadgetTestSupport.h"
#include "tests/game/match/MatchFlowTestSupport.h"

namespace {

using namespace matchflow_test;

std::vector<std::string>& AITrace() {
  static std::vector<std::string> s;
  return s;
}
void AITraceSink(const char* psz) { AITrace().push_back(psz); }

// The computer player's options as the game's option file gives them, with
// the number of shot simulations and whether their steps use the job pool.
void SetAIOptions(uint32_t uShotSims, bool bThreaded) {
  GameOptions::SetUint("AIMaxSimulations.Traversal", 1);
  GameOptions::SetUint("AIMaxSimulations.Shot", uShotSims);
  GameOptions::SetUint("AIMaxSimulations.Legacy", 1);
  GameOptions::SetBool("AIThreadedSimEnabled.Traversal", false);
  GameOptions::SetBool("AIThreadedSimEnabled.Shot", bThreaded);
  GameOptions::SetBool("AIThreadedSimEnabled.Legacy", false);
  GameOptions::SetFloat("AIEquipSwapDelay", 0.5f);
  GameOptions::SetFloat("AIHotSeatTimeOut", 2.0f);
}

class AIMatchTest : public gadgettest::LandMatchTest {
 protected:
  void StartMatch(const std::vector<bool>& aiTeams, uint8_t uTurnSecs) {
    gadgettest::PrepareOnce();
    gadgettest::ClearMatchLand();
    gadgettest::SetMatchCreatureOptions();
    SetAIOptions(2, false);
    SpecOptions o;
    o.aiTeams = aiTeams;
    o.uTurnTimeSecs = uTurnSecs;
    o.uHotSeatTimeSecs = 5;
    o.uZarnsPerTeam = 1;
    Start(o);
    m_pMasks = gadgettest::BuildMatchLand(kTop, 0.0f, 3000.0f);
    ZarnMan* pZarns = ZarnMan::GetInstance();
    for (int32_t i = 0; i < pZarns->GetNumZarns(); ++i) {
      if (Zarn* p = pZarns->GetZarnEntity(i)) {
        p->SetLegacyPositionXY(-300.0f + 600.0f * static_cast<float>(i), -kTop - 20.0f);
        p->SetVelocityXY(0.0f, 0.0f);
        p->Wake();
      }
    }
    // Every team carries bazookas only.
    TeamLogic* pTeams = TeamLogic::GetInstance();
    for (uint32_t t = 0; t < aiTeams.size(); ++t)
      for (int32_t e = 0; e < EquipEnum::kEquip_Max; ++e)
        pTeams->SetAmmo(t, e, e == EquipEnum::kEquip_Bazooka ? 10 : 0);
  }
  TurnLogic* Turn() const { return static_cast<TurnLogic*>(m_pRound->GetTurnLogic()); }
  int32_t State() const { return Turn()->GetMainState(); }
};

TEST_F(AIMatchTest, Explore) {
  StartMatch({true, false}, 30);
  AITrace().clear();
  AIDebug::TraceHook pOld = AIDebug::SetTraceHook(&AITraceSink);
  AIMan* pAI = AIMan::GetInstance();
  ASSERT_NE(pAI, nullptr);
  AIProcessor& processor = pAI->GetProcessor();
  ASSERT_TRUE(TickUntil([&] { return State() == TurnLogic::kMainState_HotSeat; }));
  uint32_t uTicks = 0;
  std::vector<int32_t> commands;
  std::string str;
  TickUntil(
      [&] {
        ++uTicks;
        const int32_t c = processor.GetStack().IsEmpty() ? -1 : processor.GetStack().Peek(0);
        if (commands.empty() || commands.back() != c) {
          commands.push_back(c);
          char sz[160];
          Zarn* pz = ZarnMan::GetInstance()->GetZarnEntity(0);
          std::snprintf(sz, sizeof(sz), " %d:%x[f%d s%d eq%d g%d a%.1f p%.2f]", uTicks, c, pz->GetFacing(),
                        pz->GetState(), pz->GetCurrentEquip(),
                        GadgetMan::GetInstance()->GetCurrentGadgetType(),
                        GadgetMan::GetInstance()->GetAimVector(1, nullptr), pz->GetWeaponPower());
          str += sz;
        }
        return State() == TurnLogic::kMainState_EndingTurn;
      },
      3000);
  AIDebug::SetTraceHook(pOld);
  for (auto& l : AITrace()) str += "\n" + l;
  Zarn* z = ZarnMan::GetInstance()->GetZarnEntity(0);
  ADD_FAILURE() << uTicks << " state " << State() << " " << str
                << "\nhp1=" << ZarnMan::GetInstance()->GetZarnEntity(1)->GetHealth()
                << " x0=" << z->GetPosition().x << " y0=" << z->GetPosition().y;
}

}  // namespace
