/*
 * Tries out one kind of move from one AI node in a simulation and records where it leads.
 * StartNodeTest fills m_Result with the start place, the vehicle and the extras of the move, and
 * StepNodeTest is then called again and again until it returns true. Each step lets AIZarnMan work
 * the inputs, measures the creature or its vehicle, and hands jumps and flights to StepJumpKinds
 * and StepFlightKinds, which share m_Kind, m_StepCount, m_StillSteps and m_Result with it. The end
 * of a test says nothing about its outcome: m_Success does, and it is set only when the arrival is
 * accepted.
 */
#include "game/ai/AINodeSearchJob.h"

#include <cfloat>

#include "game/ai/AIInfluenceMap.h"
#include "game/ai/AIPhantomZarn.h"
#include "game/ai/AIShotMan.h"
#include "game/ai/AISimulationManager.h"
#include "game/ai/AIZarnMan.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnState.h"
#include "game/equipment/EquipEnum.h"
#include "game/gadgets/GadgetMan.h"
#include "game/gadgets/JetPackGadget.h"
#include "game/match/BaseTurnStats.h"
#include "game/teams/TeamLogic.h"
#include "game/vehicles/BaseVehicle.h"
#include "game/vehicles/MechVehicle.h"
#include "game/vehicles/MobileVehicle.h"
#include "game/vehicles/VehicleEnum.h"
#include "game/vehicles/VehicleMan.h"
#include "game/vehicles/VehiclePart.h"
#include "game/world/CollisionMask.h"
#include "game/world/DestructibleEntity.h"
#include "game/world/LandscapeCollisionMask.h"
#include "game/world/LandscapeMan.h"
#include "qeb/xbase/QebAssert.h"

namespace AINodeSearchJobLocal {

constexpr float kStep = 1.0f / 60.0f;
constexpr float kEps = 1e-9f;

// With no shot manager the turn counts as its first shot, so the checks against kRetreat still let
// slam and helicopter gun work run.
int32_t TurnState() {
  const AIShotMan* p = AIShotMan::GetInstance();
  return p != nullptr ? p->GetTurnState() : AIShotMan::kFirstShot;
}

// Top and bottom are sorted first, so the bounds may come with either one larger. Bounds without
// width put nothing outside, and a point exactly on an edge is still inside.
bool IsOutsideWorld(float x, float y) {
  const CollisionRect r = DestructibleEntity::GetWorldBounds();
  const float top = r.top > r.bottom ? r.top : r.bottom, bottom = r.top > r.bottom ? r.bottom : r.top;
  if (r.right <= r.left) return false;
  return x < r.left || x > r.right || y < bottom || y > top;
}

// Index -1 stands for being on foot and, like a vehicle that can't be found, gives false.
bool IsMech(int32_t iVehicle) {
  const VehicleMan* pVehicles = VehicleMan::GetInstance();
  const BaseVehicle* pVehicle = pVehicles != nullptr && iVehicle != -1 ? pVehicles->GetVehicle(iVehicle) : nullptr;
  return pVehicle != nullptr && pVehicle->GetVehicleID() == kVehicle_Mech;
}

// On foot, the flight is active while the creature's jet pack burns: a
// phantom's jet pack, lit by the test, flies it without handing the
// creature over to the gadget, so its gadget is asked too.
bool IsJetPackFlying(int32_t iSimID, Zarn* pZarn) {
  // This answer is enough when true; the gadget is looked up only when the creature itself reports
  // no burning pack.
  if (pZarn->IsJetPackActive()) return true;
  AISimulationManager* pSims = AISimulationManager::GetInstance();
  GadgetMan* pGadgets = pSims != nullptr ? pSims->GetSimGadgetMan(iSimID) : nullptr;
  BaseGadget* pGadget = pGadgets != nullptr ? pGadgets->GetCurrentGadget() : nullptr;
  return pGadget != nullptr && pGadget->GetClass()->IsKindOf(&JetPackGadget::c_class) && pGadget->IsInUse();
}

}  // namespace AINodeSearchJobLocal

// The values here are markers that other code tests: id -1 is an empty slot, hit time -1 is not
// hit yet, and side 2 is neither 0 nor 1, so MarkSlamHits aims at the middle of the target.
void AINodeSlamTarget::Reset() {
  m_TargetId = -1;
  m_Equip = EquipEnum::kEquip_Nothing;
  m_HitTime = -1.0f;
  m_StartX = m_StartY = m_EndX = m_EndY = 0.0f;
  m_Side = 2;
  m_Distance = FLT_MAX;
  m_Valid = 0;
}

// FLT_MAX and -1 mean "not happened": m_GlideDistance at FLT_MAX makes the move no glide,
// m_GlideStartX at FLT_MAX means the top of the jump isn't marked, and the three -1 times wait for
// their event. StepNodeTest and StepJumpKinds compare with exactly these values, so a change here
// must be made there too.
void AINodeTestResult::Reset() {
  m_Time = 0.0f;
  m_StartX = m_StartY = m_PrevX = m_PrevY = m_X = m_Y = 0.0f;
  m_ParachuteOpened = 0;
  m_CollectedFlags = 0;
  m_HeldEquip = EquipEnum::kEquip_Nothing;
  m_HazardFlags = 0;
  m_Success = 0;
  m_Consumed = 0;
  m_StartVehicle = -1;
  m_Vehicle = -1;
  m_VehicleAngle = 0.0f;
  m_EnterableVehicle = -1;
  m_InputVehicle = -1;
  m_GlideDistance = FLT_MAX;
  m_GlideStartX = FLT_MAX;
  m_LeaveGroundTime = -1.0f;
  m_InputStartTime = -1.0f;
  m_InputEndTime = -1.0f;
  for (AINodeSlamTarget& t : m_SlamTargets) t.Reset();
  m_HeliGunClear = 0;
  m_PrevFlightVector[0] = m_PrevFlightVector[1] = 0.0f;
  m_SteeringDirection[0] = m_SteeringDirection[1] = 0.0f;
  m_EndVelocity[0] = m_EndVelocity[1] = 0.0f;
  m_Facing = 2;
}

AINodeSearchJob::AINodeSearchJob() : AISimJob(AISimMode::kTraversal) { m_Result.Reset(); }

AINodeSearchJob::~AINodeSearchJob() = default;

// Without a node and a kind, StepNodeTest returns true at once, so a job that was reset can't move
// a creature.
void AINodeSearchJob::Reset() {
  AISimJob::Reset();
  m_Node = AINodeMan::kInvalidAINodeID;
  m_Kind = AINodeMan::kKind_None;
  m_StillSteps = 0;
  m_StepCount = 0;
  m_Result.Reset();
}

// The two early returns come before PrepareTest, so m_Node, m_Kind and m_Result aren't written on
// those paths. After that the order matters: the old gadget goes first, then the start place is
// set, then the glide distance and parachute that depend on it, and AIZarnMan gets the finished
// result last.
bool AINodeSearchJob::StartNodeTest(int32_t iSimID, int32_t iNode, int32_t iKind) {
  using namespace AINodeSearchJobLocal;
  // A flag left from an earlier test would otherwise be taken by StepNodeTest for a parachute
  // opening in this one.
  m_WatcherFlags[0] = m_WatcherFlags[1] = m_WatcherFlags[2] = 0;
  const AINodeMan* pNodes = AINodeMan::GetInstance();
  if (pNodes == nullptr) return true;
  const float fGlideMin = pNodes->GetMechGlideMinDist();
  const float fGlideSpan = pNodes->GetMechGlideMaxDist() - fGlideMin;
  const float fLimit = pNodes->GetMoveTimeLimit();
  // A limit of -1 means no limit. A node whose path alone already takes longer isn't worth a test,
  // as the move could only add time.
  if (fLimit != -1.0f && pNodes->GetPathTime(iNode) > fLimit) return true;
  PrepareTest(iSimID);
  if (GetSimulationID() != iSimID)
    QebAssertFailed("AINodeSearchJob", __LINE__, "GetSimulationID() == uSimID");
  AISimulationManager* pSims = AISimulationManager::GetInstance();
  Zarn* pZarn = pSims != nullptr ? pSims->GetCurrentZarn(iSimID) : nullptr;
  GadgetMan* pGadgets = pSims != nullptr ? pSims->GetSimGadgetMan(iSimID) : nullptr;
  if (pGadgets != nullptr && pZarn != nullptr) {
    // The previous test's gadget is put away and forgets this job.
    pGadgets->SetGadgetWatcher(nullptr);
    // The watcher is cleared before this, so nothing the gadget may report while it is put away
    // reaches m_Watcher.
    pGadgets->DeselectGadget();
    pZarn->SetCurrentEquip(EquipEnum::kEquip_Nothing);
  }
  m_Node = iNode;
  m_Kind = iKind;
  const AINode* pNode = pNodes->GetNode(iNode);
  m_Result.m_StartX = pNode != nullptr ? pNode->m_X : 0.0f;
  m_Result.m_StartY = pNode != nullptr ? pNode->m_Y : 0.0f;
  m_Result.m_StartVehicle = pNode != nullptr ? pNode->m_VehicleIndex : -1;
  // Leaving a vehicle starts from the seat the creature leaves: the
  // vehicle's position (the node's) moved by its occupant offset, not the
  // vehicle's own place, which lies on the ground under it.
  if (iKind == AINodeMan::kExitVehicle && m_Result.m_StartVehicle != -1) {
    const VehicleMan* pVehicles = VehicleMan::GetInstance();
    const BaseVehicle* pVehicle =
        pVehicles != nullptr ? pVehicles->GetVehicle(m_Result.m_StartVehicle) : nullptr;
    if (pVehicle != nullptr) {
      const CollisionVec2 seat = pVehicle->GetOccupantOffset();
      m_Result.m_StartX += seat.x;
      m_Result.m_StartY += seat.y;
    }
    // From here on the test counts as one on foot, since the creature has left the seat.
    m_Result.m_StartVehicle = -1;
  }
  // Glides, and a mech's flips (which glide once they come down), draw the
  // distance to hold the glide here, on the logic thread.
  if (iKind == AINodeMan::kGlideFwdLeft || iKind == AINodeMan::kGlideFwdRight ||
      ((iKind == AINodeMan::kFlipLeft || iKind == AINodeMan::kFlipRight) && IsMech(m_Result.m_StartVehicle))) {
    AIInfluenceMap* pMap = AIInfluenceMap::GetInstance();
    const float r = pMap != nullptr ? pMap->GetRandomFloat() : 0.0f;
    // The drawn share is laid over the span between the two limits, and the sign gives the
    // direction. With limits 100 and 300 and a draw of 0.25, d is 150, stored as -150 to the left
    // (direction 0) and 150 to the right (direction 1).
    const float d = fGlideMin + r * fGlideSpan;
    const int32_t iDir = AINodeMan::DirectionOfKind(iKind);
    m_Result.m_GlideDistance = iDir == 0 ? -d : (iDir == 1 ? d : 0.0f);
  }
  // A jump on foot in the first plan of the turn carries the parachute,
  // which opens by itself once the fall is fast enough.
  if ((iKind == AINodeMan::kJumpLeft || iKind == AINodeMan::kJumpRight) && m_Result.m_StartVehicle == -1 &&
      pZarn != nullptr && pGadgets != nullptr) {
    const AIShotMan* pShots = AIShotMan::GetInstance();
    const TeamLogic* pTeams = TeamLogic::GetInstance();
    const int32_t iTeam = pZarn->GetTeamIndex();
    // The request to serve the parachute stands last in the condition, so it is made only when
    // every other check has passed, and the watcher is set only when it was served.
    if (pShots != nullptr && pShots->GetTurnState() == AIShotMan::kFirstShot && pTeams != nullptr && iTeam >= 0 &&
        pTeams->IsEquipAvailable(static_cast<uint32_t>(iTeam), EquipEnum::kEquip_Parachute) &&
        pZarn->RequestAndServeEquip(EquipEnum::kEquip_Parachute))
      pGadgets->SetGadgetWatcher(&m_Watcher);
  }
  // Previous and current place both begin at the start, so no movement shows before the first
  // step.
  m_Result.m_PrevX = m_Result.m_X = m_Result.m_StartX;
  m_Result.m_PrevY = m_Result.m_Y = m_Result.m_StartY;
  m_Result.m_Vehicle = m_Result.m_StartVehicle;
  return AIZarnMan::StartInputTest(iSimID, iNode, iKind, m_Result);
}

// Returns true when the test is over, for better or worse, and false when another step is needed.
// The early exits below leave m_Success alone, so a caller must read it to tell a reached place
// from a failed move.
bool AINodeSearchJob::StepNodeTest() {
  using namespace AINodeSearchJobLocal;
  const int32_t iSimID = GetSimulationID();
  if (iSimID == -1 || m_Kind == AINodeMan::kKind_None || m_Node == AINodeMan::kInvalidAINodeID) return true;
  const AINodeMan* pNodes = AINodeMan::GetInstance();
  AISimulationManager* pSims = AISimulationManager::GetInstance();
  Zarn* pZarn = pSims != nullptr ? pSims->GetCurrentZarn(iSimID) : nullptr;
  if (pNodes == nullptr || pZarn == nullptr) return true;
  AINodeTestResult& R = m_Result;
  // 2.
  {
    // Read before the inputs are stepped, so that previous and current place span exactly this
    // step. The still count and the slam edge crossing both rely on that.
    const CollisionVec2 at = pZarn->GetUnitPosition();
    R.m_PrevX = at.x;
    R.m_PrevY = at.y;
  }
  AIZarnMan::StepInputTest(iSimID, R);
  R.m_Vehicle = pZarn->GetVehicleIndex();
  const CollisionVec2 at = pZarn->GetUnitPosition();
  R.m_X = at.x;
  R.m_Y = at.y;
  R.m_VehicleAngle = 0.0f;
  // 3.
  const float fLimit = pNodes->GetMoveTimeLimit();
  // The time to reach the node and the time of the move count together: with a limit of 10, a path
  // of 8 and a test at 2.5, the sum of 10.5 ends it.
  if (fLimit != -1.0f && pNodes->GetPathTime(m_Node) + R.m_Time > fLimit) return true;
  // 4, 5.
  const bool bNearStart = pNodes->IsAtNode(m_Node, R.m_X, R.m_Y, R.m_Vehicle, m_Kind);
  // A test counts still steps by the distance moved: a walking creature
  // has no speed of its own, and moves less than a unit a step while it
  // walks, so a walk settles as it leaves the start square (the played
  // moves wait for the walk to stop instead).
  const float dx = R.m_X - R.m_PrevX, dy = R.m_Y - R.m_PrevY;
  ++m_StepCount;
  BaseVehicle* pVehicle = pZarn->GetVehicle();
  const bool bSettled = pVehicle != nullptr ? pVehicle->IsSettled() : pZarn->IsAtRest();
  // One step that moves a full unit or isn't settled throws the whole count away. A move of (0.6,
  // 0.7) gives 0.85 and counts; (0.8, 0.7) gives 1.13 and starts again from 0.
  m_StillSteps = dx * dx + dy * dy < 1.0f && bSettled ? m_StillSteps + 1 : 0;
  // 6 - 11.
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  // Heights grow upwards here, so lying under the water level means a smaller y. The hazard is
  // noted before the test ends, so the result tells why.
  if (pTurn != nullptr && R.m_Y < pTurn->GetWaterLevel(false)) {
    R.m_HazardFlags = 1;
    return true;
  }
  const int32_t iState = pZarn->GetStateOrPending();
  if (iState == ZarnState_Sliding) return true;
  if (R.m_Vehicle == -1 && iState == ZarnState_Prawning) R.m_HazardFlags = 4;
  if (IsOutsideWorld(R.m_X, R.m_Y)) return true;
  // Once flag 4 is set, nothing below is looked at: the test runs on until the step count passes
  // 300 and then ends without success, unless water, sliding, the time limit or the world's edge
  // ends it sooner.
  if ((R.m_HazardFlags & 4) != 0) return m_StepCount > 300;
  // Stays null both on foot and in a vehicle that can't drive, so the code below must look at
  // m_Vehicle to tell those two apart.
  MobileVehicle* pMobile = pVehicle != nullptr && pVehicle->GetClass()->IsKindOf(&MobileVehicle::c_class)
                              ? static_cast<MobileVehicle*>(pVehicle)
                              : nullptr;
  // At a static gun nothing but leaving it moves the creature.
  if (R.m_Vehicle != -1 && pMobile == nullptr && m_Kind != AINodeMan::kExitVehicle) return true;
  if (pVehicle != nullptr) R.m_VehicleAngle = pVehicle->GetTiltAngle();
  // 12. A driven vehicle jumps while it is about to or a part does; it is
  // grounded while it has landed, or while it drives along with no part
  // falling or jumping (a hover part rides above the ground).
  const bool bJumping = pMobile != nullptr ? pMobile->IsJumpUnderway()
                                           : iState == ZarnState_PreJump || iState == ZarnState_Jumping;
  const bool bGrounded =
      pMobile != nullptr ? pMobile->IsLanded() || (pMobile->GetFlag(BaseVehicle::kFlag_Moving) && !bJumping &&
                                                   !pMobile->GetFlag(BaseVehicle::kFlag_PartFalling))
                         : pZarn->IsUnitOnGround();
  const bool bAirControl = iState == ZarnState_Jumping;
  // Read before the leave time is set, so the step that leaves the ground isn't airborne yet; that
  // begins at least one step of 1/60 s later. The leave time is set once and kept, so a second hop
  // in the same test is airborne straight away.
  const bool bWasOff = R.m_LeaveGroundTime != -1.0f;
  if (R.m_LeaveGroundTime == -1.0f && !bGrounded) R.m_LeaveGroundTime = R.m_Time;
  const bool bAirborne = bWasOff && !bGrounded && R.m_Time - R.m_LeaveGroundTime >= kStep;
  // 13.
  {
    uint32_t uFlags = 0;
    int32_t iZarn = -1;
    pNodes->ScanProximity(R.m_X, R.m_Y, 0.0f, false, uFlags, iZarn, iSimID);
    if ((uFlags & AINodeMan::kProx_Mine) != 0) return true;
  }
  // 14.
  if (bJumping && R.m_HeldEquip == EquipEnum::kEquip_MechSlam && TurnState() != AIShotMan::kRetreat)
    CheckSlamTargets(pZarn);
  // 15.
  bool bArrived = false;
  // Each case either ends the test with true, sets bArrived to have the place judged below, or
  // leaves it false to go on stepping.
  switch (m_Kind) {
    case AINodeMan::kWalkLeft:
    case AINodeMan::kWalkRight: {
      const uint32_t uLimit =
          R.m_Vehicle == -1 ? AINodeMan::kTestWalkStepLimit : AINodeMan::kTestCruiseStepLimit;
      if (m_StepCount > uLimit) return true;
      // Steps in the air don't count as settling, even when the creature hardly moves, as at the
      // top of an arc.
      if (!bGrounded) m_StillSteps = 0;
      if (!bNearStart || !bGrounded) AIZarnMan::ReleaseTestInputs(iSimID, R);
      if (!bNearStart && m_StillSteps > AINodeMan::kWalkSettleSteps) bArrived = true;
      break;
    }
    case AINodeMan::kCruiseLeft:
    case AINodeMan::kCruiseRight: {
      // Out of the start square only a driven vehicle cruises; it has
      // arrived once its primary part runs at its drive speed.
      if (!bNearStart && pMobile == nullptr) return true;
      // On foot, or in a vehicle without a first part, there is no drive speed to reach, so the
      // move can end only by the exits around this check.
      VehiclePart* pPrimary = pMobile != nullptr ? pMobile->GetPart(0) : nullptr;
      if (!bNearStart && pPrimary != nullptr && pPrimary->IsAtFullSpeed()) {
        bArrived = true;
        AIZarnMan::ReleaseTestInputs(iSimID, R);
      }
      if (m_StepCount > (R.m_Vehicle == -1 ? AINodeMan::kTestWalkStepLimit : AINodeMan::kTestCruiseStepLimit))
        return true;
      break;
    }
    case AINodeMan::kJumpLeft:
    case AINodeMan::kJumpRight:
    case AINodeMan::kJumpLeft_MinTouch:
    case AINodeMan::kJumpLeft_MaxTouch:
    case AINodeMan::kJumpRight_MinTouch:
    case AINodeMan::kJumpRight_MaxTouch:
    case AINodeMan::kFlipLeft:
    case AINodeMan::kFlipRight:
    case AINodeMan::kGlideFwdLeft:
    case AINodeMan::kGlideFwdRight:
      if (StepJumpKinds(pZarn, pMobile, bNearStart, bAirborne, bJumping || bAirControl, bArrived)) return true;
      break;
    case AINodeMan::kExitVehicle:
      // Settling while still at the start node ends the test without success, because the exit
      // then led nowhere new.
      bArrived = m_StillSteps > AINodeMan::kJumpSettleSteps;
      AIZarnMan::ReleaseTestInputs(iSimID, R);
      if (m_StepCount > 300 || (bArrived && bNearStart)) return true;
      break;
    case AINodeMan::kFlyStart:
    case AINodeMan::kFlyUp:
    case AINodeMan::kFlyUpBack:
    case AINodeMan::kFlyUpOn:
    case AINodeMan::kFlyBack:
    case AINodeMan::kFlyOn:
    case AINodeMan::kFlyDown:
    case AINodeMan::kFlyLand:
      if (StepFlightKinds(pZarn, bNearStart, bArrived)) return true;
      break;
    default:
      // Kinds without a case have nothing to wait for, so their place is judged in the first step
      // that gets here.
      bArrived = true;
      break;
  }
  // 16. A parachute that opened on the way.
  if (m_WatcherFlags[0] != 0) {
    // Cleared first, so one opening is handled once.
    m_WatcherFlags[0] = 0;
    if (pZarn->GetCurrentEquip() == EquipEnum::kEquip_Parachute) {
      R.m_ParachuteOpened = 1;
      const TeamLogic* pTeams = TeamLogic::GetInstance();
      const int32_t iTeam = pZarn->GetTeamIndex();
      const uint32_t uAmmo = pTeams != nullptr && iTeam >= 0
                                 ? pTeams->GetAmmo(static_cast<uint32_t>(iTeam), EquipEnum::kEquip_Parachute)
                                 : 0u;
      // The parachutes already used on the way to the node count against the ammo: with 2 in stock
      // and 2 used the move can't be paid for, with 1 used it goes on. Without team data the stock
      // counts as 0 and the test ends.
      if (uAmmo <= pNodes->GetParachutesUsed(m_Node)) return true;
    }
  }
  // 17.
  if (!bArrived) return false;
  // A distance of 0 has no direction and is treated here as a plain move. A real glide is accepted
  // only once its input has ended, so a jump that landed without gliding isn't stored as a glide.
  const bool bGlide = R.m_GlideDistance != FLT_MAX && R.m_GlideDistance != 0.0f;
  // A creature flying on its jet pack rests in its flight: it holds where
  // it has arrived while the pack burns.
  const bool bAtRest = AINodeMan::IsFlightKind(m_Kind) && R.m_Vehicle == -1
                           ? AINodeSearchJobLocal::IsJetPackFlying(GetSimulationID(), pZarn)
                           : pZarn->IsAtRest();
  if (!pNodes->IsNodeCovered(R.m_X, R.m_Y, R.m_Vehicle, m_Kind) && bAtRest &&
      (!bGlide || R.m_InputEndTime != -1.0f) && (m_Kind != AINodeMan::kExitVehicle || R.m_Vehicle == -1)) {
    // Reached only for a place no node covers yet, with the creature at rest. The result is marked
    // unconsumed so that it can still be picked up.
    R.m_Success = 1;
    R.m_Consumed = 0;
    if (pSims->IsUsingPhantoms() && pZarn->GetClass()->IsKindOf(&AIPhantomZarn::c_class))
      R.m_CollectedFlags |= static_cast<AIPhantomZarn*>(pZarn)->GetEvents();
    // Asked only on foot, so a creature that arrives in a vehicle keeps the -1 from the reset.
    if (R.m_Vehicle == -1) R.m_EnterableVehicle = pZarn->GetEnterableVehicleIndex(false);
    const CollisionVec2 v = pZarn->GetWorldVelocity();
    R.m_EndVelocity[0] = v.x;
    R.m_EndVelocity[1] = v.y;
    R.m_Facing = pZarn->GetFacing() > 0 ? 1 : 0;
    if (R.m_HeldEquip == EquipEnum::kEquip_HelicopterGun && TurnState() != AIShotMan::kRetreat)
      R.m_HeliGunClear =
          AINodeMan::IsFlightKind(m_Kind) && m_Kind != AINodeMan::kFlyStart && IsHeliGunBoxClear(R.m_X, R.m_Y) ? 1
                                                                                                             : 0;
  }
  // Arriving ends the test even when the place was refused, as more steps wouldn't lead to another
  // one.
  return true;
}

// Returns the first slot hit in this step, or -1, and gives the last one in iLast. An empty slot
// or one hit earlier ends the scan, so the slots behind it aren't looked at in that call.
int32_t AINodeSearchJob::MarkSlamHits(AINodeSlamTarget (&targets)[4], const float (&afTargetX)[4],
                                      const float (&afTargetY)[4], const float (&afTargetWidth)[4], float fPrevX,
                                      float fX, float fY, float fExtentX, float fTime, int32_t& iLast) {
  int32_t iFirst = -1;
  iLast = -1;
  for (int32_t i = 0; i < 4; ++i) {
    AINodeSlamTarget& t = targets[i];
    if (t.m_TargetId == -1 || t.m_HitTime != -1.0f) break;
    const float tx = afTargetX[i];
    const float fPadded = afTargetWidth[i] * 0.5f + fExtentX * 0.5f + 5.0f;
    // The edge lies on the side the strike comes from, half of both widths plus 5 away. For a
    // target at 500, 40 wide, and a body 20 wide, the padding is 35, so side 0 has its edge at 535
    // and side 1 at 465. A step from 530 to 538 changes sides of 535, the product is -15, and the
    // target is hit.
    const float fEdge = t.m_Side == 0 ? tx + fPadded : (t.m_Side == 1 ? tx - fPadded : tx);
    // Crossed (or touched) the edge in this step, not from below the target.
    if ((fPrevX - fEdge) * (fX - fEdge) > 0.0f || afTargetY[i] > fY) continue;
    t.m_HitTime = fTime;
    if (iFirst == -1) iFirst = i;
    iLast = i;
  }
  return iFirst;
}

// Land anywhere on a row makes the box not clear, shown by a distance of 0 or more.
bool AINodeSearchJob::IsHeliGunBoxClear(float x, float y) {
  // The box is swept row by row, ten units apart, both edges included.
  const float ex = AIShotMan::kHeliSpreadX, ey = AIShotMan::kHeliSpreadY;
  constexpr float kRow = 10.0f;
  for (float dy = -ey;; dy += kRow) {
    // The last row is pulled back onto the upper edge, which also ends the loop. With ey at 12 the
    // rows lie at -12, -2, 8 and 12 instead of running past to 18.
    if (dy > ey) dy = ey;
    const CollisionVec2 from{x - ex, y + dy}, to{x + ex, y + dy};
    if (LandscapeCollisionMask::GetDistanceToLand(from, to) >= 0.0f) return false;
    if (dy >= ey) return true;
  }
}

// Works out the slam for targets whose edge was crossed in this step. StepNodeTest calls it after
// the new place and time are stored, as both are used here.
void AINodeSearchJob::CheckSlamTargets(Zarn* pZarn) {
  AINodeTestResult& R = m_Result;
  const AINodeMan* pNodes = AINodeMan::GetInstance();
  const AIShotMan* pShots = AIShotMan::GetInstance();
  if (pNodes == nullptr || pShots == nullptr) return;
  BaseVehicle* pVehicle = pZarn->GetVehicle();
  const CollisionVec2 extent = pVehicle != nullptr && pVehicle->GetClass()->IsKindOf(&MobileVehicle::c_class)
                                   ? pVehicle->GetCollisionSize()
                                   : pZarn->GetCollisionSize();
  const float fReach = pNodes->GetMechSlamMaxDist();
  float afX[4] = {}, afY[4] = {}, afW[4] = {};
  // Slots are filled from the front, so the first one without a valid target ends the loop.
  for (int32_t i = 0; i < 4; ++i) {
    const AINodeSlamTarget& t = R.m_SlamTargets[i];
    if (t.m_TargetId < 0 || static_cast<uint32_t>(t.m_TargetId) >= pShots->GetNumTargets()) break;
    pShots->GetTargetPosition(static_cast<uint32_t>(t.m_TargetId), afX[i], afY[i]);
    afW[i] = pShots->GetTargetWidth(static_cast<uint32_t>(t.m_TargetId));
  }
  int32_t iLast = -1;
  const int32_t iFirst = MarkSlamHits(R.m_SlamTargets, afX, afY, afW, R.m_PrevX, R.m_X, R.m_Y, extent.x, R.m_Time, iLast);
  if (iFirst == -1) return;
  float w = 0.0f, h = 0.0f;
  AIShotMan::GetStrikeSize(R.m_HeldEquip, w, h);
  const LandscapeMan* pLand = LandscapeMan::GetInstance();
  const float fGround = pLand != nullptr ? pLand->FindSurfaceY({R.m_X, R.m_Y}, fReach) : R.m_Y;
  // The height the body's middle has when it comes down: with the ground at 100 and a body 30 high
  // it is 100 + 8 + 15 = 123. Without a landscape the current height stands in for the ground.
  const float y = fGround + 8.0f + extent.y * 0.5f;
  const AINodeSlamTarget& hit = R.m_SlamTargets[iFirst];
  float sx = 0.0f, sy = 0.0f;
  AIShotMan::GetStrikePoint(R.m_HeldEquip, R.m_X, y, hit.m_Side, sx, sy);
  // Judged once, with the side and height of the first target hit, and shared by the whole group
  // below.
  const uint8_t uValid = std::fabs(R.m_X - sx) <= w && std::fabs(afY[iFirst] - y) <= h ? 1 : 0;
  for (int32_t i = iFirst; i <= iLast; ++i) {
    AINodeSlamTarget& t = R.m_SlamTargets[i];
    // The slam drops straight down, so start and end have the same x and the distance is only the
    // fall: from 180 to 123 gives 57.
    t.m_StartX = R.m_X;
    t.m_StartY = R.m_Y;
    t.m_EndX = R.m_X;
    t.m_EndY = y;
    t.m_Distance = std::fabs(y - R.m_Y);
    t.m_Valid = uValid;
    t.m_Equip = R.m_HeldEquip;
  }
}

// Steers a jump, flip or glide through the air and then waits for it to settle. True ends the test
// as failed; arrival is reported through bArrived and judged by StepNodeTest.
bool AINodeSearchJob::StepJumpKinds(Zarn* pZarn, MobileVehicle* pMobile, bool bNearStart, bool bAirborne,
                                    bool bAirControl, bool& bArrived) {
  AINodeTestResult& R = m_Result;
  const int32_t iSimID = GetSimulationID();
  bool bPress = false;
  const bool bGlide = R.m_GlideDistance != FLT_MAX;
  if (bGlide && bAirborne && R.m_InputEndTime == -1.0f) {
    // The glide is pressed from the top of the jump, where the vehicle (or
    // the creature) no longer rises; the first such step only marks where.
    const float vy = pMobile != nullptr ? pMobile->GetWorldVelocity().y : pZarn->GetVelocity().y;
    if (vy <= 0.0f) {
      bPress = true;
      if (R.m_GlideStartX == FLT_MAX) {
        // The glide distance is measured from here. A mech that began at 300 with a distance of
        // -150 holds the glide while its x is above 150. On foot and in other vehicles the press
        // has no such end.
        R.m_GlideStartX = R.m_X;
        return false;
      }
    }
  }
  // A vehicle that glides holds the glide only until it has come the drawn
  // distance from where the glide began.
  if (bPress && pMobile != nullptr && pMobile->GetClass()->IsKindOf(&MechVehicle::c_class))
    bPress = R.m_GlideDistance >= 0.0f ? R.m_X < R.m_GlideStartX + R.m_GlideDistance
                                       : R.m_X > R.m_GlideStartX + R.m_GlideDistance;
  bArrived = m_StillSteps > AINodeMan::kJumpSettleSteps;
  // The first 20 steps may pass at the start, since a jump needs time to get away from it. Being
  // there later means the jump went nowhere, so steering stops and the inputs are released.
  const bool bSteeringOver = m_StepCount > 600 || (m_StepCount > 20 && bNearStart);
  if (!bArrived && !bSteeringOver && bAirborne && bAirControl && R.m_InputEndTime == -1.0f) {
    // False means there is no more input to give. The code then falls through to the block below,
    // which closes the input time if one was opened.
    if (AIZarnMan::ApplyAirInput(iSimID, R, m_Kind, bPress)) {
      if (R.m_InputStartTime == -1.0f) R.m_InputStartTime = R.m_Time;
      return false;
    }
  } else {
    AIZarnMan::ReleaseTestInputs(iSimID, R);
  }
  if (R.m_InputStartTime != -1.0f && R.m_InputEndTime == -1.0f) {
    R.m_InputEndTime = R.m_Time;
    // A glide held for one step or less hardly differs from the plain jump, so it isn't kept.
    if (bGlide && R.m_InputEndTime - R.m_InputStartTime <= AINodeSearchJobLocal::kStep) return true;
    // The count starts over when steering ends, so a hazard wait in StepNodeTest gets its 300
    // steps from here.
    m_StepCount = 0;
  }
  return false;
}

// Follows one leg of a flight by comparing its velocity with that of the step before. True ends
// the test without success.
bool AINodeSearchJob::StepFlightKinds(Zarn* pZarn, bool bNearStart, bool& bArrived) {
  AINodeTestResult& R = m_Result;
  const AINodeMan* pNodes = AINodeMan::GetInstance();
  if (!pNodes->IsFlightAllowed(R.m_Vehicle, m_Node)) return true;
  // In a flying vehicle its own motion and landed state count.
  BaseVehicle* pVehicle = pZarn->GetVehicle();
  const bool bLanded = pVehicle != nullptr ? pVehicle->IsLanded() : pZarn->IsUnitOnGround();
  // The flight is measured in the world's frame (y up), as the steering is.
  const CollisionVec2 fv = pVehicle != nullptr ? pVehicle->GetWorldVelocity() : pZarn->GetWorldVelocity();
  // A vehicle flies while it hasn't landed; on foot only a burning jet pack counts, so a plain
  // fall isn't taken for flight.
  const bool bFlightActive =
      pVehicle != nullptr ? !bLanded : AINodeSearchJobLocal::IsJetPackFlying(GetSimulationID(), pZarn);
  R.m_EndVelocity[0] = fv.x;
  R.m_EndVelocity[1] = fv.y;
  R.m_Facing = pZarn->GetFacing() > 0 ? 1 : 0;
  bool bLanding = false;
  if (m_Kind == AINodeMan::kFlyLand) {
    if (bLanded && m_StillSteps > AINodeMan::kWalkSettleSteps)
      bArrived = true;
    else if (m_StepCount > 200)
      return true;
  } else {
    if (!bLanded || m_Kind != AINodeMan::kFlyDown) {
      const float sx = R.m_SteeringDirection[0], sy = R.m_SteeringDirection[1];
      if (sx != 0.0f || sy != 0.0f) {
        // Only the speed along the steering direction matters. Steering (0, 1), a velocity of (3,
        // 4) gives 4; if the step before had (1, 5), it was 5, so the flight is losing way. That
        // ends the test, except for kFlyDown, where it starts the landing.
        const float fNow = sx * fv.x + sy * fv.y;
        const float fBefore = sx * R.m_PrevFlightVector[0] + sy * R.m_PrevFlightVector[1];
        if (fNow < fBefore) {
          if (m_Kind != AINodeMan::kFlyDown) return true;
          bLanding = true;
        }
      } else if (fv.x * fv.x + fv.y * fv.y > R.m_PrevFlightVector[0] * R.m_PrevFlightVector[0] +
                                                 R.m_PrevFlightVector[1] * R.m_PrevFlightVector[1]) {
        // Without a steering direction the flight may not gain speed: going from (3, 0) to (3, 1)
        // raises the square from 9 to 10 and ends the test.
        return true;
      }
      // A flight leg has arrived as soon as it leaves the start square under power; it doesn't
      // have to stop first.
      if (!bLanding && m_Kind != AINodeMan::kFlyDown && !bNearStart && bFlightActive) {
        bArrived = true;
        AIZarnMan::ReleaseTestInputs(GetSimulationID(), R);
      }
    } else {
      bLanding = true;
    }
    if (bLanding) {
      // The test goes on as a landing, so the following steps, and the node checks in
      // StepNodeTest, use kFlyLand. The count restarts to give the landing 200 steps of its own.
      m_Kind = AINodeMan::kFlyLand;
      AIZarnMan::SteeringOfKind(AINodeMan::kFlyLand, fv.x, fv.y, R.m_SteeringDirection[0],
                                R.m_SteeringDirection[1]);
      m_StepCount = 0;
    }
    if (!bArrived && m_StepCount > 200) return true;
  }
  // Stored last, after the comparisons above have used the old values.
  R.m_PrevFlightVector[0] = fv.x;
  R.m_PrevFlightVector[1] = fv.y;
  return false;
}
