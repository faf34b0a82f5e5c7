#include "game/ai/AINodeMan.h"

#include <cstring>

#include "game/creatures/Zarn.h"
#include "game/match/BaseRoundStats.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/vehicles/BaseVehicle.h"
#include "qeb/xbase/QebAssert.h"

AINodeMan::AINodeMan() {
  std::memset(m_Nodes, 0, sizeof(m_Nodes));
  for (float& f : m_SelectionHistory) f = 0.0f;
  c_pTheInstance = this;
}

AINodeMan::~AINodeMan() {
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

void AINodeMan::InstallStartUpHooks(void (*pfnLog)(const char* pszLine)) {
  if (pfnLog != nullptr) pfnLog(kLeastFormLine);
}

bool AINodeMan::BuildStartNode(Zarn* pZarn) {
  m_NumNodes = 0;
  if (pZarn == nullptr) return false;
  const CollisionVec2 at = pZarn->GetPosition();
  const int32_t iNode = AddNode(at.x, at.y, kInvalidAINodeID, kKind_None, 0.0f, -1.0f, -1, -1, 0.0f, false,
                                0.0f, 0.0f, pZarn->GetFacing() > 0 ? 1 : 0);
  return iNode == 0;
}

const AINode* AINodeMan::GetNode(int32_t iNode) const {
  return iNode >= 0 && static_cast<uint32_t>(iNode) < m_NumNodes ? &m_Nodes[iNode] : nullptr;
}

bool AINodeMan::StartSearch(float x, float y, int32_t iEnterableVehicle, int32_t iVehicle,
                            float fVehicleAngle, float fMoveTimeLimit) {
  m_MoveTimeLimit = fMoveTimeLimit;
  m_NumNodes = 0;
  const int32_t iStart = AddNode(x, y, kInvalidAINodeID, kKind_None, 0.0f, -1.0f, iEnterableVehicle, iVehicle,
                                 fVehicleAngle, false, 0.0f, 0.0f, 2);
  if (iStart != 0) QebAssertFailed("AINodeMan", __LINE__, "uStartNodeID == 0");
  // No move test exists to start: the search is over with the start node.
  return true;
}

bool AINodeMan::UpdateSearch(float fMoveTimeLimit) {
  if (fMoveTimeLimit != -1.0f) m_MoveTimeLimit = fMoveTimeLimit;
  return true;
}

int32_t AINodeMan::AddNode(float x, float y, int32_t iParent, int32_t iKind, float fCost,
                           float fAirControlTime, int32_t iEnterableVehicle, int32_t iVehicle,
                           float fVehicleAngle, bool bParachuteOpened, float fVelocityX, float fVelocityY,
                           int32_t iFacing) {
  if (m_NumNodes >= kMaxNodes) return kInvalidAINodeID;
  if (iParent == kInvalidAINodeID ? m_NumNodes != 0 : GetNode(iParent) == nullptr) return kInvalidAINodeID;
  AINode& n = m_Nodes[m_NumNodes];
  std::memset(&n, 0, sizeof(n));
  n.m_X = x;
  n.m_Y = y;
  n.m_Parent = iParent;
  n.m_Kind = iKind;
  n.m_Radius = RadiusOfKind(iKind);
  n.m_PathTime =
      (iParent == kInvalidAINodeID ? 0.0f : m_Nodes[iParent].m_PathTime) + (fCost > 0.0f ? fCost : 0.0f);
  n.m_AirControlTime = fAirControlTime;
  n.m_EnterableVehicle = iVehicle == -1 ? iEnterableVehicle : -1;
  n.m_VehicleIndex = iVehicle;
  n.m_VehicleAngle = iVehicle == -1 ? 0.0f : fVehicleAngle;
  n.m_ParachuteOpened = bParachuteOpened ? 1 : 0;
  n.m_VelocityX = fVelocityX;
  n.m_VelocityY = fVelocityY;
  n.m_Facing = iFacing;
  return static_cast<int32_t>(m_NumNodes++);
}

float AINodeMan::GetLongestMoveTime() const {
  float f = 0.0f;
  for (uint32_t i = 0; i < m_NumNodes; ++i)
    if (m_Nodes[i].m_PathTime > f) f = m_Nodes[i].m_PathTime;
  return f;
}

namespace AINodeManLocal {
void ZeroScores(AINode* pNodes, uint32_t uCount) {
  for (uint32_t i = 0; i < uCount; ++i) pNodes[i].m_TotalScore = 0.0f;
}
}  // namespace AINodeManLocal

void AINodeMan::ScoreNodes() { AINodeManLocal::ZeroScores(m_Nodes, m_NumNodes); }
void AINodeMan::ScoreQuickRetreat() { AINodeManLocal::ZeroScores(m_Nodes, m_NumNodes); }
void AINodeMan::ScoreFullRetreat() { AINodeManLocal::ZeroScores(m_Nodes, m_NumNodes); }
void AINodeMan::ScoreCrateWalk() { AINodeManLocal::ZeroScores(m_Nodes, m_NumNodes); }

int32_t AINodeMan::ChooseDestinationNode() const {
  if (m_NumNodes == 0) {
    QebAssertFailed("AINodeMan", __LINE__, "m_NumNodes > 0");
    return 0;
  }
  // The earliest of the best ground nodes.
  int32_t iBest = 0;
  float fBest = m_Nodes[0].m_TotalScore;
  for (uint32_t i = 1; i < m_NumNodes; ++i)
    if (IsGroundKind(m_Nodes[i].m_Kind) && m_Nodes[i].m_TotalScore > fBest) {
      fBest = m_Nodes[i].m_TotalScore;
      iBest = static_cast<int32_t>(i);
    }
  return iBest;
}

int32_t AINodeMan::ChooseSwitchMember(Zarn* pZarn) const {
  return pZarn != nullptr ? pZarn->GetIndexInTeam() : 0;
}

float AINodeMan::GetExplosionRiskScore(int32_t) const { return 0.0f; }
float AINodeMan::GetGrenadeTrapRiskScore(int32_t) const { return 0.0f; }

bool AINodeMan::IsAtNode(int32_t iNode, float x, float y, int32_t iVehicle, int32_t iKind) const {
  const AINode* p = GetNode(iNode);
  if (p == nullptr || p->m_VehicleIndex != iVehicle) return false;
  // Ground moves and flights are told apart.
  const bool bFlight = iKind >= 16 && iKind <= 22;
  const bool bNodeFlight = p->m_Kind >= 16 && p->m_Kind <= 22;
  if (bFlight != bNodeFlight) return false;
  const float r = RadiusOfKind(iKind) > p->m_Radius ? RadiusOfKind(iKind) : p->m_Radius;
  const float dx = x - p->m_X, dy = y - p->m_Y;
  return (dx < 0.0f ? -dx : dx) < r && (dy < 0.0f ? -dy : dy) < r;
}

int32_t AINodeMan::GetParent(int32_t iNode) const {
  const AINode* p = GetNode(iNode);
  return p != nullptr ? p->m_Parent : kInvalidAINodeID;
}
int32_t AINodeMan::GetKind(int32_t iNode) const {
  const AINode* p = GetNode(iNode);
  return p != nullptr ? p->m_Kind : kKind_None;
}
int32_t AINodeMan::GetVehicle(int32_t iNode) const {
  const AINode* p = GetNode(iNode);
  return p != nullptr ? p->m_VehicleIndex : -1;
}
float AINodeMan::GetRadius(int32_t iNode) const {
  const AINode* p = GetNode(iNode);
  return p != nullptr ? p->m_Radius : kGroundRadius;
}
float AINodeMan::GetAirControlTime(int32_t iNode) const {
  const AINode* p = GetNode(iNode);
  return p != nullptr ? p->m_AirControlTime : 0.0f;
}

void AINodeMan::UpdateStillCount(Zarn* pZarn, uint32_t& uStillCount, uint32_t& uMoveCount, float fDistSq) {
  if (pZarn == nullptr) return;
  ++uMoveCount;
  BaseVehicle* pVehicle = pZarn->GetVehicle();
  // On foot a creature that walks has no speed of its own: it is settled
  // when it has stopped walking and stands at rest.
  const bool bSettled = pVehicle != nullptr ? pVehicle->IsSettled()
                                            : pZarn->IsAtRest() && !pZarn->IsWalking() && pZarn->IsOnGround();
  uStillCount = fDistSq < 1.0f && bSettled ? uStillCount + 1 : 0;
}

void AINodeMan::RecordSelection(int32_t iZarnIndex) {
  if (iZarnIndex >= 0 && static_cast<uint32_t>(iZarnIndex) < kMaxZarns)
    m_SelectionHistory[iZarnIndex] = 100.0f;
}

void AINodeMan::AgeSelectionHistory() {
  for (float& f : m_SelectionHistory) f *= 0.85f;
}

float AINodeMan::GetSelectionHistory(int32_t iZarnIndex) const {
  return iZarnIndex >= 0 && static_cast<uint32_t>(iZarnIndex) < kMaxZarns ? m_SelectionHistory[iZarnIndex]
                                                                          : 0.0f;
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
