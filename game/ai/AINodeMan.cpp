#include "game/ai/AINodeMan.h"

#include "game/creatures/Zarn.h"
#include "game/match/BaseRoundStats.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"

void AINodeMan::InstallStartUpHooks(void (*pfnLog)(const char* pszLine)) {
  if (pfnLog != nullptr) pfnLog(kLeastFormLine);
}

bool AINodeMan::BuildStartNode(Zarn* pZarn) {
  m_NumNodes = 0;
  if (pZarn == nullptr) return false;
  const CollisionVec2 at = pZarn->GetPosition();
  AINode& n = m_Nodes[0];
  n.m_X = at.x;
  n.m_Y = at.y;
  n.m_Kind = 0;
  n.m_Facing = pZarn->GetFacing() == 0 ? 0 : 1;
  n.m_VehicleIndex = -1;
  n.m_VehicleAngle = 0.0f;
  n.m_ProximityFlags = 0;
  m_NumNodes = 1;
  return true;
}

const AINode* AINodeMan::GetNode(int32_t iNode) const {
  return iNode >= 0 && static_cast<uint32_t>(iNode) < m_NumNodes ? &m_Nodes[iNode] : nullptr;
}

float AINodeMan::GetSuddenDeathRisk(float fY) {
  const BaseRoundStats* pRound = BaseRoundStats::GetInstance();
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  if (pRound == nullptr || pTurn == nullptr) return 0.0f;
  const float s = pRound->GetRoundTime();
  if (s == -1.0f) return 0.0f;
  const float fWater = pTurn->GetWaterLevel(false);
  const float h = fY - fWater > 0.0f ? fY - fWater : 0.0f;
  const int32_t iRate = static_cast<int32_t>(MatchSpec::GetWaterRiseSetting());
  const float fRise =
      iRate >= 0 && iRate < BaseTurnStats::kWaterRiseRate_Count ? pTurn->GetWaterRiseAmount(iRate) : 0.0f;
  if (fRise < 1e-9f) return 0.0f;
  const float t = h / fRise * 15.0f + s;
  return t < 480.0f ? 1.0f - t / 480.0f : 0.0f;
}
