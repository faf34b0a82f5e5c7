// The movement tests of the node search: the phantom creature of one AI
// simulation is placed at a node and driven with a move's input directly
// (its own inputs and the simulation gadget manager's), never through the
// live "AI" source.
#include "game/ai/AIEquipPriorityList.h"
#include "game/ai/AINodeMan.h"
#include "game/ai/AINodeSearchJob.h"
#include "game/ai/AIPhantomZarn.h"
#include "game/ai/AISimulationManager.h"
#include "game/ai/AISimulationState.h"
#include "game/ai/AIZarnMan.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/creatures/ZarnState.h"
#include "game/equipment/EquipEnum.h"
#include "game/gadgets/GadgetMan.h"
#include "game/tasktree/TaskMan.h"
#include "game/teams/TeamLogic.h"
#include "game/vehicles/MobileVehicle.h"
#include "game/vehicles/VehicleMan.h"
#include "qeb/xbase/QebAssert.h"

namespace AIZarnManInputTestLocal {

constexpr float kStep = 1.0f / 60.0f;
constexpr float kEps = 1e-9f;
// The simulation gadget manager's direction inputs.
constexpr int32_t kGadgetLeft = 2, kGadgetRight = 3, kGadgetUp = 4, kGadgetDown = 5;

AISimulationManager* Sims() { return AISimulationManager::GetInstance(); }

Zarn* Phantom(int32_t iSimID) {
  AISimulationManager* p = Sims();
  return p != nullptr ? p->GetCurrentZarn(iSimID) : nullptr;
}

GadgetMan* SimGadgets(int32_t iSimID) {
  AISimulationManager* p = Sims();
  return p != nullptr ? p->GetSimGadgetMan(iSimID) : nullptr;
}

void Press(Zarn* p, int32_t iSlot, bool bOn) {
  if (p == nullptr) return;
  if (bOn)
    p->SetInput(iSlot, 1.0f);
  else
    p->ClearInput(iSlot);
}

void PressGadget(GadgetMan* p, int32_t iInput, bool bOn) {
  if (p == nullptr) return;
  if (bOn)
    p->SetGadgetInput(iInput, 1.0f);
  else
    p->ClearGadgetInput(iInput);
}

// The simulation's phantom of the vehicle whose controls the test drives,
// or null.
MobileVehicle* InputVehicle(int32_t iSimID, const AINodeTestResult& result) {
  if (result.m_InputVehicle < 0 || result.m_InputVehicle >= VehicleMan::kMaxVehiclesCreated) return nullptr;
  AISimulationManager* p = Sims();
  BaseVehicle* pVehicle = p != nullptr ? p->GetSimulationVehicle(iSimID, result.m_InputVehicle) : nullptr;
  if (pVehicle == nullptr || !pVehicle->IsSimulationCopy() || !pVehicle->GetClass()->IsKindOf(&MobileVehicle::c_class))
    return nullptr;
  return static_cast<MobileVehicle*>(pVehicle);
}

void PressVehicle(MobileVehicle* p, int32_t iInput, bool bOn) {
  if (p == nullptr) return;
  if (bOn)
    p->SetInputValue(iInput, 1.0f);
  else
    p->ClearInputValue(iInput);
}

}  // namespace AIZarnManInputTestLocal

void AIZarnMan::SteeringOfKind(int32_t iKind, float fX, float fY, float& fOutX, float& fOutY) {
  fOutX = fOutY = 0.0f;
  switch (iKind) {
    case AINodeMan::kFlyStart:
    case AINodeMan::kFlyUp:
      fOutY = fY;
      break;
    case AINodeMan::kFlyUpBack:
      fOutX = -fX;
      fOutY = fY;
      break;
    case AINodeMan::kFlyUpOn:
      fOutX = fX;
      fOutY = fY;
      break;
    case AINodeMan::kFlyBack:
    case AINodeMan::kCruiseLeft:
      fOutX = -fX;
      break;
    case AINodeMan::kFlyOn:
    case AINodeMan::kCruiseRight:
      fOutX = fX;
      break;
    case AINodeMan::kFlyDown:
    case AINodeMan::kFlyLand:
      fOutY = -fY;
      break;
    default:
      break;
  }
}

void AIZarnMan::StepInputTest(int32_t iSimID, AINodeTestResult& result) {
  if (AISimulationManager* p = AIZarnManInputTestLocal::Sims(); p != nullptr) {
    p->SimulatePhysics(iSimID);
    p->UpdateSimulation(iSimID, result.m_Time);
  }
  result.m_Time += AIZarnManInputTestLocal::kStep;
}

void AIZarnMan::ReleaseTestInputs(int32_t iSimID, AINodeTestResult& result) {
  using namespace AIZarnManInputTestLocal;
  Zarn* p = Phantom(iSimID);
  if (p != nullptr) p->ClearInputEdges();
  for (int32_t iSlot :
       {Zarn::kInput_Left, Zarn::kInput_Right, Zarn::kInput_Up, Zarn::kInput_Down, Zarn::kInput_EnterExit})
    Press(p, iSlot, false);
  GadgetMan* pGadgets = SimGadgets(iSimID);
  for (int32_t i : {kGadgetLeft, kGadgetRight, kGadgetUp, kGadgetDown}) PressGadget(pGadgets, i, false);
  if (MobileVehicle* pVehicle = InputVehicle(iSimID, result); pVehicle != nullptr) {
    pVehicle->ClearInputEdges();
    for (int32_t i : {MobileVehicle::kInput_Left, MobileVehicle::kInput_Right, MobileVehicle::kInput_Up,
                      MobileVehicle::kInput_Down, MobileVehicle::kInput_JumpPrimary, MobileVehicle::kInput_JumpSecondary})
      pVehicle->ClearInputValue(i);
  }
}

bool AIZarnMan::ApplyAirInput(int32_t iSimID, AINodeTestResult& result, int32_t iKind, bool bPress) {
  using namespace AIZarnManInputTestLocal;
  ReleaseTestInputs(iSimID, result);
  int32_t iSide = 2;
  switch (iKind) {
    case AINodeMan::kJumpLeft_MinTouch:
    case AINodeMan::kJumpRight_MaxTouch:
      iSide = 1;
      break;
    case AINodeMan::kJumpLeft_MaxTouch:
    case AINodeMan::kJumpRight_MinTouch:
      iSide = 0;
      break;
    case AINodeMan::kFlipLeft:
    case AINodeMan::kGlideFwdLeft:
    case AINodeMan::kFlipRight:
    case AINodeMan::kGlideFwdRight:
    case AINodeMan::kJumpLeft:
    case AINodeMan::kJumpRight:
      if (!bPress) {
        ReleaseTestInputs(iSimID, result);
        return false;
      }
      iSide = iKind == AINodeMan::kFlipLeft || iKind == AINodeMan::kGlideFwdLeft     ? 0
              : iKind == AINodeMan::kFlipRight || iKind == AINodeMan::kGlideFwdRight ? 1
                                                                                     : 2;
      break;
    default:
      return false;
  }
  Zarn* p = Phantom(iSimID);
  GadgetMan* pGadgets = SimGadgets(iSimID);
  if (MobileVehicle* pVehicle = InputVehicle(iSimID, result); pVehicle != nullptr) {
    // A driven vehicle steers in the air with its own direction inputs.
    pVehicle->ClearInputEdges();
    PressVehicle(pVehicle, MobileVehicle::kInput_JumpPrimary, false);
    PressVehicle(pVehicle, MobileVehicle::kInput_JumpSecondary, false);
    if (iSide == 0) {
      PressVehicle(pVehicle, MobileVehicle::kInput_Right, false);
      PressVehicle(pVehicle, MobileVehicle::kInput_Left, true);
    } else if (iSide == 1) {
      PressVehicle(pVehicle, MobileVehicle::kInput_Left, false);
      PressVehicle(pVehicle, MobileVehicle::kInput_Right, true);
    }
    PressVehicle(pVehicle, MobileVehicle::kInput_Up, bPress);
    PressVehicle(pVehicle, MobileVehicle::kInput_Down, false);
  }
  Press(p, Zarn::kInput_Up, false);
  Press(p, Zarn::kInput_Down, false);
  if (iSide == 0) {
    Press(p, Zarn::kInput_Right, false);
    PressGadget(pGadgets, kGadgetRight, false);
    Press(p, Zarn::kInput_Left, true);
    PressGadget(pGadgets, kGadgetLeft, true);
  } else if (iSide == 1) {
    Press(p, Zarn::kInput_Left, false);
    PressGadget(pGadgets, kGadgetLeft, false);
    Press(p, Zarn::kInput_Right, true);
    PressGadget(pGadgets, kGadgetRight, true);
  }
  PressGadget(pGadgets, kGadgetUp, bPress);
  PressGadget(pGadgets, kGadgetDown, false);
  return true;
}

bool AIZarnMan::StartInputTest(int32_t iSimID, int32_t iNode, int32_t iKind, AINodeTestResult& result) {
  using namespace AIZarnManInputTestLocal;
  AISimulationManager* pSims = Sims();
  const AINodeMan* pNodes = AINodeMan::GetInstance();
  Zarn* p = Phantom(iSimID);
  if (pSims == nullptr || pNodes == nullptr || p == nullptr) return true;
  GadgetMan* pGadgets = SimGadgets(iSimID);
  const AINode* pNode = pNodes->GetNode(iNode);
  if (pNode == nullptr) return true;
  // 1. Placement: at rest from a ground node, else with the node's end
  // velocity and facing.
  float vx = 0.0f, vy = 0.0f;
  int32_t iFacing = 2;
  int32_t iPlaceKind = AINodeMan::kKind_None;
  if (!AINodeMan::IsGroundKind(pNode->m_Kind)) {
    vx = pNode->m_VelocityX;
    vy = pNode->m_VelocityY;
    iFacing = pNode->m_Facing;
    iPlaceKind = pNode->m_Kind;
  }
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  Zarn* pReal = pZarns != nullptr ? pZarns->GetCurrentZarnEntity(-1) : nullptr;
  result.m_InputVehicle = -1;
  if (result.m_StartVehicle != -1) {
    // 2. In a vehicle: the phantom starts from the live creature's state and
    // takes its seat in the simulation's phantom of the start vehicle, which
    // is placed at the start (the live vehicle is another world's and stays
    // as it is).
    if (pReal != nullptr) AISimulationState::CopyState(p, pReal);
    if (!p->SimEnterVehicle({result.m_StartX, result.m_StartY}, {vx, vy}, iPlaceKind, iFacing,
                            result.m_StartVehicle))
      return true;
    BaseVehicle* pVehicle = pSims->GetSimulationVehicle(iSimID, result.m_StartVehicle);
    if (pVehicle == nullptr || !pVehicle->IsSimulationCopy()) return true;
    result.m_HeldEquip = EquipEnum::kEquip_Nothing;
    if (p->IsSimulationCopy() && pVehicle->GetClass()->IsKindOf(&MobileVehicle::c_class)) {
      result.m_InputVehicle = result.m_StartVehicle;
      const int32_t iWeapon = pVehicle->GetVehicleWeapon();
      const AIEquipPriorityList* pList = AIEquipPriorityList::GetInstance();
      if (pList == nullptr || pList->IsEquipAllowed(iWeapon)) result.m_HeldEquip = iWeapon;
    }
  } else {
    // 3. On foot: the phantom starts from the live creature's state, at the
    // start position; a creature seated in a vehicle is put out of it first
    // (the phantom leaves only its own seat). It keeps the equipment the
    // test gave it (the parachute of a jump).
    const int32_t iHeld = p->GetCurrentEquip();
    if (pReal != nullptr) AISimulationState::CopyState(p, pReal);
    p->SetCurrentEquip(iHeld);
    if (p->GetVehicleIndex() != -1 &&
        !p->SimPlaceUnit({result.m_StartX, result.m_StartY}, {vx, vy}, 0, iFacing, -1, {}, 2))
      return true;
    if (p->GetVehicleIndex() != -1) return true;
    p->SetPositionXY(result.m_StartX, result.m_StartY);
    p->SetVelocityXY(vx, vy);
    if (iFacing == 0 || iFacing == 1) p->SetFacing(iFacing == 1 ? 1 : -1);
    // A state change the live creature still had pending is taken now, so
    // that the move's own state is not overwritten by it.
    if (p->GetPendingState() != ZarnState_MAX) {
      if (p->GetPendingState() != p->GetState()) p->SetState(p->GetPendingState());
      p->SetPendingState(ZarnState_MAX);
    }
    if (vx == 0.0f && vy == 0.0f && p->GetState() != ZarnState_Standing) p->SetState(ZarnState_Standing);
    p->Wake();
    result.m_HeldEquip = p->GetCurrentEquip();
  }
  MobileVehicle* pInputVehicle = InputVehicle(iSimID, result);
  // 4, 5.
  const int32_t iDir = AINodeMan::DirectionOfKind(iKind);
  const bool bFlight = AINodeMan::IsFlightKind(iKind) || iKind == AINodeMan::kFlyLand;
  ReleaseTestInputs(iSimID, result);
  result.m_Time = 0.0f;
  if (!bFlight) StepInputTest(iSimID, result);
  if (pInputVehicle != nullptr) pInputVehicle->ClearInputEdges();
  // 6.
  switch (iKind) {
    case AINodeMan::kWalkLeft:
    case AINodeMan::kCruiseLeft:
      PressGadget(pGadgets, kGadgetLeft, true);
      if (pInputVehicle != nullptr)
        PressVehicle(pInputVehicle, MobileVehicle::kInput_Left, true);
      else
        Press(p, Zarn::kInput_Left, true);
      break;
    case AINodeMan::kWalkRight:
    case AINodeMan::kCruiseRight:
      PressGadget(pGadgets, kGadgetRight, true);
      if (pInputVehicle != nullptr)
        PressVehicle(pInputVehicle, MobileVehicle::kInput_Right, true);
      else
        Press(p, Zarn::kInput_Right, true);
      break;
    case AINodeMan::kJumpLeft:
    case AINodeMan::kJumpRight:
    case AINodeMan::kJumpLeft_MinTouch:
    case AINodeMan::kJumpLeft_MaxTouch:
    case AINodeMan::kJumpRight_MinTouch:
    case AINodeMan::kJumpRight_MaxTouch:
    case AINodeMan::kGlideFwdLeft:
    case AINodeMan::kGlideFwdRight: {
      if (pInputVehicle != nullptr) {
        pInputVehicle->SetFacing(iDir == 1 ? BaseVehicle::kFacing_Right : BaseVehicle::kFacing_Left);
        PressVehicle(pInputVehicle, MobileVehicle::kInput_JumpPrimary, true);
        break;
      }
      p->SetFacing(iDir == 1 ? 1 : -1);
      const TaskMan* pTasks = TaskMan::GetInstance();
      p->JumpPrimary(pTasks != nullptr ? pTasks->GetLogicalTime() : 0.0f);
      break;
    }
    case AINodeMan::kFlipLeft:
    case AINodeMan::kFlipRight: {
      if (pInputVehicle != nullptr) {
        pInputVehicle->SetFacing(iDir == 1 ? BaseVehicle::kFacing_Right : BaseVehicle::kFacing_Left);
        PressVehicle(pInputVehicle, MobileVehicle::kInput_JumpSecondary, true);
        break;
      }
      // A back flip leaves backwards: the creature faces away from the move.
      p->SetFacing(iDir == 1 ? -1 : 1);
      const TaskMan* pTasks = TaskMan::GetInstance();
      p->JumpSecondary(pTasks != nullptr ? pTasks->GetLogicalTime() : 0.0f);
      break;
    }
    case AINodeMan::kExitVehicle:
      // Only a node in a vehicle is left; the creature steps out through
      // the parts of the vehicle it left.
      if (pNode->m_VehicleIndex == -1) return true;
      if (p->GetClass()->IsKindOf(&AIPhantomZarn::c_class))
        static_cast<AIPhantomZarn*>(p)->SetPassVehicleIndex(pNode->m_VehicleIndex);
      break;
    case AINodeMan::kFlyStart:
    case AINodeMan::kFlyUp:
    case AINodeMan::kFlyUpBack:
    case AINodeMan::kFlyUpOn:
    case AINodeMan::kFlyBack:
    case AINodeMan::kFlyOn:
    case AINodeMan::kFlyDown: {
      if (pInputVehicle != nullptr) {
        // A flying vehicle (the helicopter) steers with its own direction
        // inputs, a unit steering of the kind.
        SteeringOfKind(iKind, 1.0f, 1.0f, result.m_SteeringDirection[0], result.m_SteeringDirection[1]);
        if (iDir != 2) pInputVehicle->SetFacing(iDir == 1 ? BaseVehicle::kFacing_Right : BaseVehicle::kFacing_Left);
        const float sx = result.m_SteeringDirection[0], sy = result.m_SteeringDirection[1];
        if (sx > kEps) PressVehicle(pInputVehicle, MobileVehicle::kInput_Right, true);
        if (sx < -kEps) PressVehicle(pInputVehicle, MobileVehicle::kInput_Left, true);
        if (sy > kEps) PressVehicle(pInputVehicle, MobileVehicle::kInput_Up, true);
        if (sy < -kEps) PressVehicle(pInputVehicle, MobileVehicle::kInput_Down, true);
        const CollisionVec2 v = pInputVehicle->GetWorldVelocity();
        result.m_PrevFlightVector[0] = v.x;
        result.m_PrevFlightVector[1] = v.y;
        break;
      }
      if (result.m_StartVehicle != -1) return true;
      const TeamLogic* pTeams = TeamLogic::GetInstance();
      const int32_t iTeam = p->GetTeamIndex();
      if (pTeams == nullptr || iTeam < 0 ||
          !pTeams->IsEquipAvailable(static_cast<uint32_t>(iTeam), EquipEnum::kEquip_JetPack))
        return true;
      if (p->GetCurrentEquip() != EquipEnum::kEquip_JetPack &&
          !p->RequestAndServeEquip(EquipEnum::kEquip_JetPack))
        return true;
      if (p->GetCurrentEquip() != EquipEnum::kEquip_JetPack) return true;
      // The jet pack's thrust, a unit each way, as the played move presses
      // it: the creature at rest on its node has no motion to steer by.
      SteeringOfKind(iKind, 1.0f, 1.0f, result.m_SteeringDirection[0], result.m_SteeringDirection[1]);
      const CollisionVec2 steer = p->GetWorldVelocity();
      if (iDir != 2) p->SetFacing(iDir == 1 ? 1 : -1);
      const float sx = result.m_SteeringDirection[0], sy = result.m_SteeringDirection[1];
      if (sx > kEps) PressGadget(pGadgets, kGadgetRight, true);
      if (sx < -kEps) PressGadget(pGadgets, kGadgetLeft, true);
      if (sy > kEps) PressGadget(pGadgets, kGadgetUp, true);
      if (sy < -kEps) PressGadget(pGadgets, kGadgetDown, true);
      result.m_PrevFlightVector[0] = steer.x;
      result.m_PrevFlightVector[1] = steer.y;
      break;
    }
    default:
      QebAssertFailed("AIZarnMan", __LINE__, "false && \"[StartInputTest] Invalid AI input type.\"");
      return true;
  }
  // 7. A mech that slams at the end of its jump or flight looks for what
  // it may hit.
  const bool bAirKind = (iKind >= AINodeMan::kJumpLeft && iKind <= AINodeMan::kFlipRight) ||
                        iKind == AINodeMan::kGlideFwdLeft || iKind == AINodeMan::kGlideFwdRight ||
                        AINodeMan::IsFlightKind(iKind);
  if (bAirKind && EquipEnum::GetGadgetType(result.m_HeldEquip) == static_cast<uint32_t>(GadgetMan::kGadget_MechSlam))
    FindSlamTargets(iSimID, result, iDir);
  // 8.
  if (!bFlight) StepInputTest(iSimID, result);
  return false;
}
