// A TeamLogic snapshot from outside (a replay, a peer's repair): each input
// is restored into the team logic of a match of three teams, then the turn
// order, the queries, the delays and a logic update run over it. A block
// the check accepts saves back unchanged; a refused one leaves the state as
// it was. Short inputs are padded with zeros.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/match/BaseTurnStats.h"
#include "game/teams/TeamLogic.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/support/MatchSpecSetup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  static const bool s_bReady = [] {
    QebSetAssertHook([](const char*, const char*, int32_t, const char*) {});
    matchspec_test::OpenRepairedForEdit();
    MatchSpec::SetNumTeams(3);
    for (uint32_t t = 0; t < 3; ++t) MatchSpec::SetTeamZarnCount(t, 2);
    MatchSpecDebug::EndHack();
    MatchSpec::LockMatch();
    return true;
  }();
  (void)s_bReady;
  QebPtr<BaseTurnStats> pStats = new BaseTurnStats;
  pStats->Initialize();
  QebPtr<TeamLogic> pTeams = new TeamLogic;
  pTeams->Initialize();
  std::vector<uint8_t> before(pTeams->GetDataSize(), 0);
  pTeams->SaveData(before.data());
  std::vector<uint8_t> block(before.size(), 0);
  std::memcpy(block.data(), pData, uSize < block.size() ? uSize : block.size());
  pTeams->RestoreData(block.data());

  std::vector<uint8_t> after(before.size(), 0);
  pTeams->SaveData(after.data());
  const size_t uOwn = TeamLogic::kOwnDataSize;
  const bool bAccepted = TeamLogic::IsValidBlock(*reinterpret_cast<const TeamLogic::TeamData*>(block.data()));
  const std::vector<uint8_t>& rExpected = bAccepted ? block : before;
  if (std::memcmp(after.data(), rExpected.data(), uOwn) != 0) std::abort();

  // Everything the match flow asks of the teams, over whatever was restored.
  int32_t iAlliance = 0, iTeam = 0, iZarn = 0, iUnit = 0;
  (void)pTeams->FindNextTurn(iAlliance, iTeam, iZarn, iUnit);
  pTeams->AdvanceTurn();
  pTeams->OnTurnStart();
  (void)pTeams->CountAlliancesInPlay();
  for (uint32_t t = 0; t < TeamLogic::kMaxTeamsPerRound; ++t) {
    (void)pTeams->CountLivingUnits(t);
    (void)pTeams->CountTurnableUnits(t);
    (void)pTeams->IsTeamPlayable(t);
    (void)pTeams->FindEnemyTeam(t);
    (void)pTeams->GetNextTurnZarn(t);
    for (int32_t e = 0; e < TeamLogic::kEquip_Max; e += 5) (void)pTeams->IsEquipAvailable(t, e);
    (void)pTeams->ReleaseDelays(t);
  }
  for (int32_t z = 0; z < static_cast<int32_t>(TeamLogic::kMaxZarnsPerRound); ++z) (void)pTeams->FindEnemyZarn(z);
  pTeams->LogicUpdate(0.0f);
  (void)pTeams->GetDataChecksum();
  return 0;
}
