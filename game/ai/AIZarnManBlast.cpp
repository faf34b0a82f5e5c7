// The simulation half of the AI's hands beside the movement tests: the
// targets a mech slam may hit, and the creature a candidate shot blasts
// away, followed in the shot test's simulation until it comes to rest.
#include <cfloat>
#include <cmath>

#include "game/ai/AINodeMan.h"
#include "game/ai/AINodeSearchJob.h"
#include "game/ai/AIShotMan.h"
#include "game/ai/AIShotSimData.h"
#include "game/ai/AISimulationManager.h"
#include "game/ai/AIZarnMan.h"
#include "game/creatures/Zarn.h"
#include "game/equipment/EquipEnum.h"
#include "game/gadgets/GadgetMan.h"
#include "game/gadgets/PunchGadget.h"
#include "game/match/BaseTurnStats.h"
#include "qeb/xbase/QebAssert.h"

namespace AIZarnManBlastLocal {

// UpdateBlastTest advances by one such step per call, so the limit of 3 seconds is reached after
// about 180 calls.
constexpr float kStep = 1.0f / 60.0f;
constexpr float kMaxBlastSecs = 3.0f;

void Report(int32_t iLine, const char* pszExpression) { QebAssertFailed("AIZarnMan", iLine, pszExpression); }

}  // namespace AIZarnManBlastLocal

// Each record takes the nearest target that lies strictly farther than the one before, so the
// records fill in order of distance. With a start of 10, targets at 12, 15 and 9 and iDir 1, the
// first two records get targets 0 and 1; target 2 is on the wrong side. Of several targets at one
// distance only the first is taken, and one exactly at the start is passed over. The records must
// come in with an id of -1, which is how an unfilled one is recognised.
void AIZarnMan::FillSlamTargets(const float* pTargetX, uint32_t uNumTargets, float fStartX, float fWidth,
                                int32_t iDir, AINodeSlamTarget (&targets)[4]) {
  float fPrevious = 0.0f;
  for (AINodeSlamTarget& record : targets) {
    float fBest = FLT_MAX;
    for (uint32_t t = 0; t < uNumTargets; ++t) {
      const float x = pTargetX[t];
      const float d = std::fabs(x - fStartX);
      // Directions 0 and 1 take a whole side however far away; fWidth limits the search only for
      // other values, which look both ways.
      const bool bSide = iDir == 0 ? x < fStartX : (iDir == 1 ? x > fStartX : d < fWidth);
      if (d < fBest && d > fPrevious && bSide) {
        record.m_TargetId = static_cast<int32_t>(t);
        record.m_Side = iDir;
        fBest = d;
      }
    }
    if (record.m_TargetId == -1) break;
    fPrevious = fBest;
  }
}

// StartInputTest calls this for a mech's air moves. During the retreat the records stay as they
// came.
void AIZarnMan::FindSlamTargets(int32_t iSimID, AINodeTestResult& result, int32_t iDir) {
  const AIShotMan* pShots = AIShotMan::GetInstance();
  if (pShots == nullptr || pShots->GetTurnState() == AIShotMan::kRetreat) return;
  // Without a punch gadget the width stays 0, and a search both ways then finds nothing, as no
  // distance is below 0.
  float fWidth = 0.0f;
  const AISimulationManager* pSims = AISimulationManager::GetInstance();
  if (GadgetMan* pGadgets = pSims != nullptr ? pSims->GetSimGadgetMan(iSimID) : nullptr;
      pGadgets != nullptr) {
    BaseGadget* pGadget = pGadgets->GetGadget(GadgetMan::kGadget_MechSlam);
    if (pGadget != nullptr && pGadget->GetClass()->IsKindOf(&PunchGadget::c_class))
      fWidth = static_cast<PunchGadget*>(pGadget)->GetTargetSize().x;
  }
  float afX[64];
  // Targets past the 64th are ignored, which keeps the loop inside afX.
  const uint32_t n = pShots->GetNumTargets() < 64 ? pShots->GetNumTargets() : 64;
  for (uint32_t t = 0; t < n; ++t) {
    float y = 0.0f;
    pShots->GetTargetPosition(t, afX[t], y);
  }
  FillSlamTargets(afX, n, result.m_StartX, fWidth, iDir, result.m_SlamTargets);
}

// Prepares the phantom that UpdateBlastTest then steps.
void AIZarnMan::StartBlastTest(AIShotSimData& simData) {
  using namespace AIZarnManBlastLocal;
  if (simData.m_BlastedIndex < 0 ||
      static_cast<uint32_t>(simData.m_BlastedIndex) >= AIShotSimData::kMaxAffected) {
    Report(__LINE__, "!\"Starting zarn blast index without valid zarn index?! Cancelling shot test.\"");
    return;
  }
  Zarn* pBlasted = simData.GetBlastedZarn();
  if (pBlasted == nullptr) return;
  AISimulationManager* pSims = AISimulationManager::GetInstance();
  if (pSims == nullptr) return;
  simData.m_BlastTime = 0.0f;
  // Phantom 0 of a simulation always stands for the turn's creature.
  simData.m_BlastedPhantomIndex =
      pBlasted->IsCurrent() ? 0 : pSims->AddPhantomZarn(pBlasted, simData.m_SimID);
  // Only -1 means failure here, since 0 is a valid phantom.
  if (simData.m_BlastedPhantomIndex == -1) {
    Report(__LINE__, "!\"FAILED to add phantom zarn to simulate blast, so aborting.\"");
    return;
  }
  Zarn* pSim = simData.GetBlastedSimZarn();
  if (pSim == nullptr) {
    Report(__LINE__, "pBlastedSimZarn != nullptr");
    return;
  }
  // A mismatch is only reported; the blast still goes ahead.
  if (!(*pSim == *pBlasted)) Report(__LINE__, "*pBlastedSimZarn == *pBlastedZarn");
  const AIShotSimData::Affected& hit = simData.m_Affected[simData.m_BlastedIndex];
  pSim->SetWorldVelocity(CollisionVec2{hit.m_Push[0], hit.m_Push[1]});
  pSim->Wake();
  pSim->Blast(false);
}

// Runs one step and answers true once the test is over.
bool AIZarnMan::UpdateBlastTest(AIShotSimData& simData) {
  using namespace AIZarnManBlastLocal;
  Zarn* pSim = simData.GetBlastedSimZarn();
  if (pSim == nullptr) {
    Report(__LINE__, "pBlastedSimZarn != nullptr");
    return true;
  }
  AISimulationManager* pSims = AISimulationManager::GetInstance();
  simData.m_BlastTime += kStep;
  pSims->SimulatePhysics(simData.m_SimID);
  pSims->UpdateSimulation(simData.m_SimID, simData.m_BlastTime);
  const CollisionVec2 at = pSim->GetPosition();
  // Written on each step, so the last write before the end is where the creature came to rest.
  simData.m_BlastedEnd[0] = at.x;
  simData.m_BlastedEnd[1] = at.y;
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  const bool bInWater = pTurn != nullptr && at.y <= pTurn->GetWaterLevel(false);
  // The time limit ends a blast whose creature never settles.
  return pSim->IsReadyForInput() || pSim->IsDrowning() || bInWater || simData.m_BlastTime > kMaxBlastSecs;
}
