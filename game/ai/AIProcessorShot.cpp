// The shot commands: the chosen shot turned into the command sequence of
// its equipment group (walk to the launch node, select, turn, aim, set the
// fuse, place the target, fire, wait for the gadget, then retreat or plan
// the next shot), and the steps of those sequences, through the "AI" input
// source or, where no input is cheap enough, the gadget manager's setters.
#include <cfloat>

#include "game/ai/AICommands.h"
#include "game/ai/AIDebug.h"
#include "game/ai/AINodeMan.h"
#include "game/ai/AIProcessor.h"
#include "game/ai/AIShotMan.h"
#include "game/ai/AIZarnMan.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/equipment/EquipData.h"
#include "game/equipment/EquipEnum.h"
#include "game/frontend/UISettings.h"
#include "game/gadgets/AimAngleHelper.h"
#include "game/gadgets/FuseTimeHelper.h"
#include "game/gadgets/GadgetMan.h"
#include "game/gadgets/ZarnSelectHelper.h"
#include "game/match/BaseTurnStats.h"
#include "game/vehicles/BaseVehicle.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssert.h"

namespace AIProcessorShotLocal {

using namespace EquipEnum;

// One value for each distinct command sequence or variant of one. GroupOf picks the value and
// TakeShot switches on it. Some groups share a case there and differ by a step or two, such as
// Punch and Bat or Homing and Donkey.
enum ShotGroup : int32_t {
  kGroup_Unsupported,
  kGroup_Thrown,
  kGroup_Shotgun,
  kGroup_TripleShotgun,
  kGroup_AutoGun,
  kGroup_Sniper,
  kGroup_HeliGun,
  kGroup_JetPack,
  kGroup_Rope,
  kGroup_Sentry,
  kGroup_Punch,
  kGroup_Bat,
  kGroup_Magnet,
  kGroup_Dropped,
  kGroup_Sheep,
  kGroup_SuperSheep,
  kGroup_OldLady,
  kGroup_AirRaid,
  kGroup_BunkerBuster,
  kGroup_BigStrike,
  kGroup_Homing,
  kGroup_Donkey,
  kGroup_TurnEnder,
  kGroup_BlowTorch,
  kGroup_Teleport,
  kGroup_ZarnSelect,
};

// Equipment that has no case here falls to kGroup_Unsupported, for which TakeShot queues nothing
// and plans again. A new item needs a case before the AI can fire it.
ShotGroup GroupOf(int32_t iEquip) {
  switch (iEquip) {
    case kEquip_Bazooka:
    case kEquip_Grenade:
    case kEquip_ClusterBomb:
    case kEquip_BananaBomb:
    case kEquip_HolyHandGrenade:
    case kEquip_DodgyPhoneBattery:
    case kEquip_UnwantedPresent:
    case kEquip_BazookaPie:
    case kEquip_GasGrenade:
    case kEquip_ClusterBombMk2:
    case kEquip_ChargedDodgyPhoneBattery:
    case kEquip_SuperBananaBomb:
    case kEquip_HolyMineGrenade:
    case kEquip_ReallyUnwantedPresent:
    case kEquip_StickyGrenade:
    case kEquip_DelayedClusterBomb:
    case kEquip_TankGun:
    // The static guns are spread over the thrown, automatic and sniper groups by the way they
    // fire. Their extra wait depends on EquipIsStaticGun, not on the group.
    case kEquip_StaticMortarGun:
    case kEquip_StaticFlameThrower:
      return kGroup_Thrown;
    case kEquip_Shotgun:
    case kEquip_LaserSightedShotgun:
      return kGroup_Shotgun;
    case kEquip_TripleBarrelShotgun:
      return kGroup_TripleShotgun;
    case kEquip_Uzi:
    case kEquip_Minigun:
    case kEquip_LaserUzi:
    case kEquip_StaticMachineGun:
    case kEquip_StaticDubstepGun:
      return kGroup_AutoGun;
    case kEquip_StaticSniperGun:
      return kGroup_Sniper;
    case kEquip_HelicopterGun:
      return kGroup_HeliGun;
    case kEquip_JetPack:
    case kEquip_JetPackDropTank:
      return kGroup_JetPack;
    case kEquip_NinjaRope:
    case kEquip_NinjaRopePro:
    case kEquip_EasyMode:
      return kGroup_Rope;
    case kEquip_SentryGun:
    case kEquip_KX7SentryGun:
      return kGroup_Sentry;
    case kEquip_FirePunch:
    case kEquip_Prod:
    case kEquip_FuriousProd:
    case kEquip_MegaPunch:
    case kEquip_MechSlam:
    case kEquip_BrumballCarFlip:
      return kGroup_Punch;
    case kEquip_BaseballBat:
    case kEquip_AlloyBaseballBat:
    case kEquip_FlamingBaseballBat:
      return kGroup_Bat;
    case kEquip_Electromagnet:
    case kEquip_IndustrialElectromagnet:
      return kGroup_Magnet;
    case kEquip_Dynamite:
    case kEquip_Mine:
    case kEquip_PoisonedDynamite:
    case kEquip_TankMine:
    case kEquip_MingVase:
      return kGroup_Dropped;
    case kEquip_Sheep:
    case kEquip_BarbecuedSheep:
    case kEquip_ElectricSheep:
      return kGroup_Sheep;
    case kEquip_SuperSheep:
    case kEquip_SuperFlatulenceSheep:
      return kGroup_SuperSheep;
    case kEquip_OldLady:
    case kEquip_AgileOldLady:
      return kGroup_OldLady;
    case kEquip_AirStrike:
    case kEquip_CarpetBomb:
    case kEquip_DemonStrike:
    case kEquip_StinkingCarpetBomb:
    case kEquip_MineStrike:
      return kGroup_AirRaid;
    case kEquip_BunkerBuster:
    case kEquip_TripleBunkerBuster:
    case kEquip_MegaBunkerBuster:
      return kGroup_BunkerBuster;
    case kEquip_VEVEvivud:
    case kEquip_DADOVADidadu:
      return kGroup_BigStrike;
    case kEquip_HomingMissile:
    case kEquip_HomingClustile:
      return kGroup_Homing;
    case kEquip_Donkey:
    case kEquip_AngryDonkey:
      return kGroup_Donkey;
    case kEquip_Ragnavor:
    case kEquip_SkipGo:
    case kEquip_Rozeveradur:
      return kGroup_TurnEnder;
    case kEquip_BlowTorch:
    case kEquip_FullBlowTorch:
      return kGroup_BlowTorch;
    case kEquip_Teleport:
    case kEquip_SafeTeleport:
      return kGroup_Teleport;
    case kEquip_ZarnSelect:
    case kEquip_ZarnSelectAdv:
      return kGroup_ZarnSelect;
    default:
      return kGroup_Unsupported;
  }
}

// A command sequence in run order; pushed last first.
class Sequence {
 public:
  // Adds the command uTimes times and returns the sequence so that calls chain. Once kMax commands
  // are held the rest are dropped silently, so a longer sequence needs a larger kMax or it loses
  // its last steps.
  Sequence& Add(int32_t iCommand, uint32_t uTimes = 1) {
    for (uint32_t i = 0; i < uTimes && m_uCount < kMax; ++i) m_aCommands[m_uCount++] = iCommand;
    return *this;
  }
  void PushOnto(AIProcessor& processor) const {
    // The index is tested before it is lowered, so an empty sequence pushes nothing and the
    // unsigned index never wraps inside the body. For the steps A, B, C the pushes are C, B, A,
    // which leaves A on top to run first.
    for (uint32_t i = m_uCount; i-- > 0;) processor.PushCommand(m_aCommands[i], "kAICommand_Shot");
  }
  uint32_t Count() const { return m_uCount; }

 private:
  static constexpr uint32_t kMax = 32;
  // Left uninitialised: only the entries below m_uCount have been written and may be read.
  int32_t m_aCommands[kMax];
  uint32_t m_uCount = 0;
};

// True once the turn state has moved on to a follow-up shot. The face and aim steps use it when no
// shot is selected: a follow-up is skipped, while a first shot leads to a new plan.
bool IsLaterShot(const AIShotMan& shots) {
  return shots.GetTurnState() == AIShotMan::kNextShot || shots.GetTurnState() == AIShotMan::kFinalShot;
}

// The steps from the walk to the aim that every later shotgun shot shares.
void AddLaterShotgunShot(Sequence& seq) {
  // The search comes first because the turn and the aim after it read the selected shot. There is
  // no select step, as the sequence of the first shot already selected the gun.
  seq.Add(kAICommand_Think_FindNextShot)
      .Add(kAICommand_Move_ShotWalk)
      .Add(kAICommand_Shot_FaceShotDirection)
      .Add(kAICommand_Shot_Aim)
      .Add(kAICommand_Wait_OneSecond)
      .Add(kAICommand_Pad_PressFireBtn)
      .Add(kAICommand_Wait_OneUpdate)
      .Add(kAICommand_Pad_ReleaseFireBtn);
}

// Target marker, two seconds, then a target-select press.
void AddTargetAndSelect(Sequence& seq) {
  // The button is still held when this part ends. Each caller adds its own wait and then
  // Pad_ReleaseTargetSelect, and must keep doing so or the press is never let go by the sequence.
  seq.Add(kAICommand_Shot_Target).Add(kAICommand_Wait_OneSecond, 2).Add(kAICommand_Pad_PressTargetSelect);
}

// The plan of a movement tool's turn after its flight or swing.
void AddReplanAfterTool(Sequence& seq) {
  // The tool does not end the turn. The last step is Shot_TakeShot, so TakeShot is entered again
  // with the shot chosen after the flight or swing and builds a second sequence for it.
  seq.Add(kAICommand_Wait_ZarnIdle)
      .Add(kAICommand_Think_Start)
      .Add(kAICommand_Think_Reset)
      .Add(kAICommand_Think_NoSearch)
      .Add(kAICommand_Think_ForbidUtilities)
      .Add(kAICommand_Think_PickEquip)
      .Add(kAICommand_Think_TestZarnSelect)
      .Add(kAICommand_Think_TestSkipGo)
      .Add(kAICommand_Think_ChooseShot)
      .Add(kAICommand_Shot_TakeShot);
}

// Walk to the launch node, select the equipment, turn to the shot.
void AddWalkSelectFace(Sequence& seq) {
  // Homing and donkey shots turn before they select, so they spell out their steps instead of
  // using this helper.
  seq.Add(kAICommand_Move_ShotWalk).Add(kAICommand_Shot_SelectEquip).Add(kAICommand_Shot_FaceShotDirection);
}

// Adds a pause of two seconds and one update between the turn and the aim for static guns. For
// other equipment it adds nothing, so callers need no test of their own.
void AddStaticGunPause(Sequence& seq, int32_t iEquip) {
  if (EquipIsStaticGun(iEquip))
    seq.Add(kAICommand_Wait_OneSecond).Add(kAICommand_Wait_OneUpdate).Add(kAICommand_Wait_OneSecond);
}

}  // namespace AIProcessorShotLocal

// Gives null for a missing shot, for one whose ID is -1 and for an empty one, so callers have a
// single test for "nothing to fire". The pointer refers to the shot manager's own record, and
// changes made through it, as in Shot_AdjustAim, stay there.
AIShot* AIProcessor::SelectedShot() const {
  AIShot* p = m_pShotMan->GetSelectedShot();
  return p != nullptr && p->uShotID != -1 && !p->IsEmpty() ? p : nullptr;
}

// Picks the fuse setting nearest to the planned time and leaves the choice in m_pFuseTimeHelper.
// Nothing reaches the gadget yet: Shot_SetFuseTime reads the index back later, so the helper must
// not be pointed at other equipment in between.
void AIProcessor::ChooseFuse(int32_t iEquip, float fFuseTime) {
  const QebScript::Datum* pDatum = EquipData::GetDatum(iEquip);
  const QebScript::Datum* pGadget = pDatum != nullptr ? pDatum->FindChild("Gadget") : nullptr;
  m_pFuseTimeHelper->Select(pGadget, 0);
  m_pFuseTimeHelper->SelectNearestFuseTime(fFuseTime);
}

// Replaces the running take-shot command with the steps for the shot's equipment. It only queues:
// the steps run one after another from later calls of RunShotCommand and the other command
// handlers. All three take-shot commands end up here, and the shotgun case alone tells them apart.
void AIProcessor::TakeShot() {
  using namespace AIProcessorShotLocal;
  const int32_t iTaken = m_CurrentCommand;
  // Popped before anything is pushed; a later pop would remove the first step of the new sequence
  // instead of this command.
  m_Stack.Pop(1);
  const AIShot* pSelected = SelectedShot();
  // With no valid selection the last chosen shot stands in, so a follow-up shotgun command still
  // knows its equipment and can queue the search for its next target.
  const AIShot& s = pSelected != nullptr ? *pSelected : m_pShotMan->GetLastChosenShot();
  Zarn* pZarn = AIProcessor::CurrentZarn();
  if (pZarn != nullptr) pZarn->ClearIndicatorFlags();
  m_ShotCommitted = true;
  const int32_t iEquip = s.EquipID;
  Sequence seq;
  switch (GroupOf(iEquip)) {
    case kGroup_Thrown:
      // Has to happen before the queued Shot_SetFuseTime runs, since that step takes the fuse from
      // the helper and not from the shot.
      ChooseFuse(iEquip, s.fFuseTime);
      seq.Add(kAICommand_Move_ShotWalk)
          .Add(kAICommand_Shot_SelectEquip)
          .Add(kAICommand_Shot_SetFuseTime)
          .Add(kAICommand_Shot_FaceShotDirection);
      AddStaticGunPause(seq, iEquip);
      seq.Add(kAICommand_Shot_Aim);
      // With variable power, Shot_PowerUp does both the press and the release, timed by the power
      // reached. With fixed power a tap is enough, held for one update.
      if (s.bVariablePower != 0)
        seq.Add(kAICommand_Shot_PowerUp);
      else
        seq.Add(kAICommand_Pad_PressFireBtn)
            .Add(kAICommand_Wait_OneUpdate)
            .Add(kAICommand_Pad_ReleaseFireBtn);
      seq.Add(kAICommand_Wait_EquipDeployed)
          .Add(kAICommand_Wait_OneUpdate)
          .Add(kAICommand_Think_RetreatQuick);
      break;
    case kGroup_Shotgun:
    case kGroup_TripleShotgun: {
      const bool bTriple = GroupOf(iEquip) == kGroup_TripleShotgun;
      // Each command fires one shot and queues the command for the next. A plain shotgun goes
      // TakeShot, TakeNextShot and stops after two; a triple barrel goes TakeShot, TakeNextShot,
      // TakeFinalShot and stops after three. Only the last one retreats.
      if (iTaken == kAICommand_Shot_TakeShot) {
        m_ShotTestDeadline = 0.0f;
        AddWalkSelectFace(seq);
        seq.Add(kAICommand_Shot_Aim)
            .Add(kAICommand_Wait_OneSecond)
            .Add(kAICommand_Pad_PressFireBtn)
            .Add(kAICommand_Wait_OneUpdate)
            .Add(kAICommand_Pad_ReleaseFireBtn)
            .Add(kAICommand_Wait_EquipDeployed)
            .Add(kAICommand_Wait_OneSecond)
            .Add(kAICommand_Wait_ZarnIdle)
            .Add(kAICommand_Wait_InTurn)
            .Add(kAICommand_Shot_TakeNextShot);
      } else if (bTriple && iTaken == kAICommand_Shot_TakeNextShot) {
        // The state is set before the steps run, because the face and aim steps read it through
        // IsLaterShot if the search finds no target.
        m_pShotMan->SetTurnState(AIShotMan::kNextShot);
        AddLaterShotgunShot(seq);
        seq.Add(kAICommand_Wait_ZarnIdle).Add(kAICommand_Wait_InTurn).Add(kAICommand_Shot_TakeFinalShot);
      } else if (bTriple || iTaken == kAICommand_Shot_TakeNextShot) {
        m_pShotMan->SetTurnState(AIShotMan::kFinalShot);
        AddLaterShotgunShot(seq);
        seq.Add(kAICommand_Wait_EquipDeployed).Add(kAICommand_Think_RetreatFull);
      }
      break;
    }
    case kGroup_AutoGun:
      AddWalkSelectFace(seq);
      AddStaticGunPause(seq, iEquip);
      // Fire is held until the gadget responds, not for a fixed time. Shot_AdjustAim then stays on
      // the stack and keeps following the target for as long as the gadget is in use.
      seq.Add(kAICommand_Shot_Aim)
          .Add(kAICommand_Pad_PressFireBtn)
          .Add(kAICommand_Wait_GadgetResponded)
          .Add(kAICommand_Pad_ReleaseFireBtn)
          .Add(kAICommand_Shot_AdjustAim)
          .Add(kAICommand_Wait_OneUpdate)
          .Add(kAICommand_Wait_OneSecond)
          .Add(kAICommand_Wait_EquipDeployed)
          .Add(kAICommand_Think_RetreatFull);
      break;
    case kGroup_Sniper:
      AddWalkSelectFace(seq);
      AddStaticGunPause(seq, iEquip);
      seq.Add(kAICommand_Shot_Aim)
          .Add(kAICommand_Wait_OneSecond)
          .Add(kAICommand_Pad_PressFireBtn)
          .Add(kAICommand_Wait_OneUpdate)
          .Add(kAICommand_Pad_ReleaseFireBtn)
          .Add(kAICommand_Wait_EquipDeployed)
          .Add(kAICommand_Think_RetreatFull);
      break;
    case kGroup_HeliGun:
      seq.Add(kAICommand_Move_ShotWalk).Add(kAICommand_Think_RetreatFull);
      break;
    case kGroup_JetPack:
      m_ShotTestDeadline = 10.0f;
      // There is no walk to a launch node here. Fire is tapped once before the flight and once
      // after it, and only then does the new plan start.
      seq.Add(kAICommand_Shot_SelectEquip)
          .Add(kAICommand_Pad_PressFireBtn)
          .Add(kAICommand_Pad_ReleaseFireBtn)
          .Add(kAICommand_Move_JetPack)
          .Add(kAICommand_Pad_PressFireBtn)
          .Add(kAICommand_Pad_ReleaseFireBtn);
      AddReplanAfterTool(seq);
      break;
    case kGroup_Rope:
      m_ShotTestDeadline = 10.0f;
      seq.Add(kAICommand_Shot_FaceShotDirection).Add(kAICommand_Move_Rope);
      AddReplanAfterTool(seq);
      break;
    case kGroup_Sentry:
      AddWalkSelectFace(seq);
      seq.Add(kAICommand_Pad_PressFireBtn)
          .Add(kAICommand_Pad_ReleaseFireBtn)
          .Add(kAICommand_Wait_EquipDeployed)
          .Add(kAICommand_Wait_OneSecond)
          .Add(kAICommand_Think_RetreatFull);
      break;
    case kGroup_Punch:
    case kGroup_Bat:
      AddWalkSelectFace(seq);
      // A punch goes without the aim step and just lets one update pass before the press; a bat
      // has an angle to set first.
      if (GroupOf(iEquip) == kGroup_Punch)
        seq.Add(kAICommand_Wait_OneUpdate);
      else
        seq.Add(kAICommand_Shot_Aim);
      seq.Add(kAICommand_Pad_PressFireBtn)
          .Add(kAICommand_Wait_OneUpdate)
          .Add(kAICommand_Pad_ReleaseFireBtn)
          .Add(kAICommand_Wait_EquipDeployed)
          .Add(kAICommand_Wait_ZarnIdle)
          .Add(kAICommand_Think_RetreatFull);
      break;
    case kGroup_Magnet:
      AddWalkSelectFace(seq);
      // The mode step may push a button press of its own, and those steps run before the fire
      // press that follows here.
      seq.Add(kAICommand_Shot_SetElectromagnetMode)
          .Add(kAICommand_Pad_PressFireBtn)
          .Add(kAICommand_Pad_ReleaseFireBtn)
          .Add(kAICommand_Wait_EquipDeployed)
          .Add(kAICommand_Think_RetreatFull);
      break;
    case kGroup_Dropped:
      AddWalkSelectFace(seq);
      // Fire is held over three updates here. The way out is a walk scored by
      // Think_ScoreDynamiteWalk, in place of the retreat planning used by most of the other
      // weapons.
      seq.Add(kAICommand_Think_Dynamite)
          .Add(kAICommand_Pad_PressFireBtn)
          .Add(kAICommand_Wait_OneUpdate, 3)
          .Add(kAICommand_Pad_ReleaseFireBtn)
          .Add(kAICommand_Wait_EquipDeployed)
          .Add(kAICommand_Think_ScoreDynamiteWalk)
          .Add(kAICommand_Move_RetreatWalk);
      break;
    case kGroup_Sheep:
      AddWalkSelectFace(seq);
      // Fire is tapped twice, with Wait_DetonationTime between the taps, and the retreat is
      // planned only after the second.
      seq.Add(kAICommand_Pad_PressFireBtn)
          .Add(kAICommand_Pad_ReleaseFireBtn)
          .Add(kAICommand_Wait_DetonationTime)
          .Add(kAICommand_Pad_PressFireBtn)
          .Add(kAICommand_Pad_ReleaseFireBtn)
          .Add(kAICommand_Think_RetreatFull);
      break;
    case kGroup_SuperSheep:
      AddWalkSelectFace(seq);
      seq.Add(kAICommand_Shot_Target).Add(kAICommand_Pad_PressFireBtn).Add(kAICommand_Pad_ReleaseFireBtn);
      break;
    case kGroup_OldLady:
      AddWalkSelectFace(seq);
      seq.Add(kAICommand_Pad_PressFireBtn)
          .Add(kAICommand_Pad_ReleaseFireBtn)
          .Add(kAICommand_Wait_EquipDeployed)
          .Add(kAICommand_Think_RetreatFull);
      break;
    case kGroup_AirRaid:
    case kGroup_BunkerBuster:
    case kGroup_BigStrike: {
      const ShotGroup g = GroupOf(iEquip);
      seq.Add(kAICommand_Move_ShotWalk).Add(kAICommand_Shot_SelectEquip);
      // The big strikes wait for the gadget to respond before their direction is set. Bunker
      // busters take no direction, so for them the target follows straight after the select step.
      if (g == kGroup_BigStrike) seq.Add(kAICommand_Wait_GadgetResponded);
      if (g != kGroup_BunkerBuster) seq.Add(kAICommand_Shot_SetAirRaidDirection);
      AddTargetAndSelect(seq);
      seq.Add(kAICommand_Wait_OneUpdate, 3)
          .Add(kAICommand_Pad_ReleaseTargetSelect)
          .Add(kAICommand_Wait_EquipDeployed)
          .Add(kAICommand_Think_RetreatQuick);
      break;
    }
    case kGroup_Homing:
    case kGroup_Donkey:
      seq.Add(kAICommand_Move_ShotWalk)
          .Add(kAICommand_Shot_FaceShotDirection)
          .Add(kAICommand_Shot_SelectEquip);
      AddTargetAndSelect(seq);
      seq.Add(kAICommand_Wait_GadgetResponded).Add(kAICommand_Pad_ReleaseTargetSelect);
      // The homing weapons need one more tap of fire after the target is placed, before the aim
      // and the held press of Shot_PowerUp. The donkeys go straight on to the aim.
      if (GroupOf(iEquip) == kGroup_Homing)
        seq.Add(kAICommand_Pad_PressFireBtn).Add(kAICommand_Pad_ReleaseFireBtn);
      seq.Add(kAICommand_Shot_Aim).Add(kAICommand_Shot_PowerUp).Add(kAICommand_Wait_EquipDeployed);
      if (GroupOf(iEquip) == kGroup_Homing) seq.Add(kAICommand_Wait_OneUpdate, 2);
      seq.Add(kAICommand_Think_RetreatQuick);
      break;
    case kGroup_TurnEnder:
      seq.Add(kAICommand_Move_ShotWalk).Add(kAICommand_Shot_SelectEquip);
      // The fire press is queued only when the launch node belongs to no vehicle, which GetVehicle
      // reports as -1.
      if (m_pNodeMan->GetVehicle(s.uLaunchStartNode) == -1)
        seq.Add(kAICommand_Wait_OneSecond)
            .Add(kAICommand_Pad_PressFireBtn)
            .Add(kAICommand_Wait_OneUpdate, 3)
            .Add(kAICommand_Pad_ReleaseFireBtn);
      break;
    case kGroup_BlowTorch:
      AddWalkSelectFace(seq);
      seq.Add(kAICommand_Shot_Aim)
          .Add(kAICommand_Pad_PressFireBtn)
          .Add(kAICommand_Wait_GadgetResponded)
          .Add(kAICommand_Pad_ReleaseFireBtn)
          .Add(kAICommand_Move_Dig)
          .Add(kAICommand_Wait_EquipDeployed)
          .Add(kAICommand_Think_RetreatQuick);
      break;
    case kGroup_Teleport:
      // No walk and no turn: the selected shot's target position is all that this sequence needs.
      seq.Add(kAICommand_Shot_SelectEquip);
      AddTargetAndSelect(seq);
      seq.Add(kAICommand_Wait_GadgetResponded).Add(kAICommand_Pad_ReleaseTargetSelect);
      break;
    case kGroup_ZarnSelect:
      m_ZarnSwitched = true;
      // Recorded now, while the current Zarn is still the one being switched away from. After the
      // queued steps have run it may be another.
      if (pZarn != nullptr) m_pNodeMan->RecordSelection(pZarn->GetZarnIndex());
      m_SkipNextSearch = false;
      // Once the switch is made the rest of the list is a complete new plan, from Think_Reset to
      // Shot_TakeShot, because the old one was made for the Zarn that was current before.
      seq.Add(kAICommand_Shot_SelectEquip)
          .Add(kAICommand_Wait_OneSecond)
          .Add(kAICommand_Shot_ZarnSelectTarget)
          .Add(kAICommand_Wait_OneSecond)
          .Add(kAICommand_Pad_PressZarnSelectSelect)
          .Add(kAICommand_Wait_GadgetResponded)
          .Add(kAICommand_Pad_ReleaseZarnSelectSelect)
          .Add(kAICommand_Wait_OneSecond)
          .Add(kAICommand_Think_Reset)
          .Add(kAICommand_Think_AssessSituation)
          .Add(kAICommand_Think_CrateSearch)
          .Add(kAICommand_Think_FindBestShot)
          .Add(kAICommand_Pad_CancelHotseat)
          .Add(kAICommand_Shot_TakeShot);
      break;
    case kGroup_Unsupported:
    default:
      AIDebug::Trace("AI tried to use an UNSUPPORTED equip! -- %s[%d]", EquipEnum::GetEquipName(iEquip),
                     iEquip);
      // Returns before the push and the count, so that no steps are put on top of whatever
      // RedoPlan sets up.
      RedoPlan();
      return;
  }
  seq.PushOnto(*this);
  // Counts queued sequences, not hits or weapons: a triple barrel adds three in one turn, and jet
  // packs, ropes and Zarn switches add one each.
  ++m_ShotsTaken;
}

// Runs over several updates and stays on the stack until finish() pops it. The first pass presses
// up or down, later passes watch the angle and let go once it reaches or passes the target, and
// the last one sets the exact angle.
void AIProcessor::ShotAim() {
  if (Hesitate(true)) return;
  AIShot* s = SelectedShot();
  if (s == nullptr) {
    m_Stack.Pop(1);
    // An earlier shot of this turn has already been fired, so the step is dropped and the sequence
    // goes on. Before the first shot there is still time to plan again.
    if (AIProcessorShotLocal::IsLaterShot(*m_pShotMan))
      AIDebug::Print("[kAICommand_Shot_Aim] Skipping because we couldn't find a good second shot.");
    else
      RedoPlan();
    return;
  }
  m_pShotMan->ApplyShotErrors(*s);
  Zarn* pZarn = AIProcessor::CurrentZarn();
  GadgetMan* pGadgets = GadgetMan::GetInstance();
  const int32_t iFacing = AIProcessor::UnitFacing(pZarn);
  // Without a gadget manager the current angle is taken to be the target angle. The difference is
  // then 0, no button is pressed and the step ends through finish().
  const float fCur = pGadgets != nullptr ? pGadgets->GetAimVector(iFacing, nullptr) : s->fAimAngle;
  // The sign is mirrored with the facing, so that negative always means "hold up" and positive
  // "hold down". For a target of 40 and a current angle of 55, facing 1 gives -15 and holds up,
  // while facing 0 gives 15 and holds down. Other facings give 0.
  const float fDelta = iFacing == 1 ? s->fAimAngle - fCur : (iFacing == 0 ? fCur - s->fAimAngle : 0.0f);
  // Shared by the normal end and the stuck case. It releases both buttons first, so that they do
  // not move the aim away again after the angle is set.
  auto finish = [&] {
    SetInput(AIZarnMan::kInput_MoveOrAimUp, 0.0f);
    SetInput(AIZarnMan::kInput_MoveOrAimDown, 0.0f);
    // The buttons brought the aim close; the exact angle is set.
    if (pGadgets != nullptr) {
      const AimAngleHelper* pAim = pGadgets->GetAimAngleHelper();
      const float fBase = pAim != nullptr ? pAim->GetData().m_AngleOffset : 0.0f;
      // The helper's offset is taken off before the angle is passed on: a planned 40 with an
      // offset of 5 is set as 35.
      pGadgets->SetAimAngle(iFacing, s->fAimAngle - fBase);
    }
    m_Stack.Pop(1);
  };
  if (m_PressReady) {
    m_PressReady = false;
    if (BaseVehicle* pVehicle = pZarn != nullptr ? pZarn->GetVehicle() : nullptr;
        pVehicle != nullptr && pVehicle->GetTiltAngle() != s->fVehicleAngle) {
      AIDebug::Trace("[kAICommand_Shot_Aim] WARNING: vehicle angle [%.2f] didn't match shot offset [%.2f] - forcing it!",
                     static_cast<double>(pVehicle->GetTiltAngle()), static_cast<double>(s->fVehicleAngle));
      // The pass that corrects the tilt presses no aim button. The current angle is read again on
      // a later pass, with the new tilt in place.
      pVehicle->SetTiltAngle(s->fVehicleAngle);
      return;
    }
    // No real angle equals FLT_MAX, so the stuck test below cannot trigger on the first pass that
    // compares against it.
    m_LastAimAngle = FLT_MAX;
    if (fDelta < -1e-9f) {
      SetInput(AIZarnMan::kInput_MoveOrAimUp, 1.0f);
      SetInput(AIZarnMan::kInput_MoveOrAimDown, 0.0f);
    } else if (fDelta > 1e-9f) {
      SetInput(AIZarnMan::kInput_MoveOrAimDown, 1.0f);
      SetInput(AIZarnMan::kInput_MoveOrAimUp, 0.0f);
    }
    return;
  }
  // The held buttons are the only record of which way the aim is moving. Without a Zarn manager
  // both read as not held, and the step finishes at once.
  const bool bUp = m_pZarnMan != nullptr && m_pZarnMan->GetInputValue(AIZarnMan::kInput_MoveOrAimUp) != 0.0f;
  const bool bDown =
      m_pZarnMan != nullptr && m_pZarnMan->GetInputValue(AIZarnMan::kInput_MoveOrAimDown) != 0.0f;
  // Either the aim was already right and no button was pressed, or an earlier pass let go at the
  // target. Both cases only need the exact angle.
  if (!bUp && !bDown) {
    finish();
    return;
  }
  // Up was pressed for a negative difference, so zero or more means that the target is reached or
  // passed. With target 40 and facing 1, angle 41 gives -1 and keeps holding; 39 gives 1 and lets
  // go, and the next pass sets 40.
  if (bUp && fDelta >= -1e-9f) SetInput(AIZarnMan::kInput_MoveOrAimUp, 0.0f);
  if (!bUp && bDown && fDelta <= 1e-9f) SetInput(AIZarnMan::kInput_MoveOrAimDown, 0.0f);
  // An angle that did not change since the last pass means that the button no longer moves the
  // aim, so the step gives up and forces the angle. The test is off while Shot_AdjustAim is
  // running.
  if (m_AdjustingAim || fCur != m_LastAimAngle) {
    m_LastAimAngle = fCur;
    return;
  }
  AIDebug::Trace("AI failed to aim properly! Stuck at angle: %.2f - target angle: %.2f (offset %.2f)",
                 static_cast<double>(fCur), static_cast<double>(s->fAimAngle), static_cast<double>(fDelta));
  finish();
}

// Holds fire until the wanted power is reached, over as many updates as that takes. The first pass
// presses, later ones return while the power is too low, and the last one releases and pops the
// command.
void AIProcessor::ShotPowerUp() {
  Zarn* pZarn = AIProcessor::CurrentZarn();
  BaseVehicle* pVehicle = pZarn != nullptr ? pZarn->GetVehicle() : nullptr;
  const bool bInVehicle = pVehicle != nullptr;
  // A vehicle's weapon powers up while fire is held, as the creature's own
  // does: its power is read from the vehicle (taking full power at once
  // would let go of fire on the press and launch at none).
  const float fPower = pZarn == nullptr ? 1.0f : (bInVehicle ? pVehicle->GetPower() : pZarn->GetFirePower());
  if (Hesitate(false)) return;
  AIShot* s = SelectedShot();
  if (s == nullptr) {
    m_Stack.Pop(1);
    return;
  }
  // A power error may push the wanted power past full: full power is as
  // far as holding fire goes.
  const float fWanted = s->fPower < 1.0f ? s->fPower : 1.0f;
  if (m_PressReady) {
    m_PressReady = false;
    SetInput(AIZarnMan::kInput_FireWeapon, 1.0f);
    // The input is pushed right after each change of the fire button, both for this press and for
    // the release below.
    if (m_pZarnMan != nullptr) m_pZarnMan->PushInput();
    return;
  }
  const bool bHeld = m_pZarnMan != nullptr && m_pZarnMan->GetInputValue(AIZarnMan::kInput_FireWeapon) != 0.0f;
  // With 0.6 wanted, readings of 0.2 and 0.4 keep holding and 0.62 releases. If the button is not
  // held at all, neither branch applies and the step ends below.
  if (bHeld && fPower >= fWanted) {
    SetInput(AIZarnMan::kInput_FireWeapon, 0.0f);
    if (m_pZarnMan != nullptr) m_pZarnMan->PushInput();
  } else if (bHeld) {
    return;
  }
  // Power is only read once per update and may overshoot, so a Zarn's own weapon gets the planned
  // value: released at 0.62, it is set to 0.6. The value passed is not capped at 1 as fWanted is.
  // A vehicle keeps the power it reached.
  if (!bInVehicle && pZarn != nullptr) pZarn->SetGadgetPower(s->fPower);
  m_Stack.Pop(1);
}

// Runs the one command that is current. Most steps pop themselves first and then push any steps of
// their own, which therefore run before the rest of the sequence. The aim, adjust and power-up
// steps stay on the stack until their work is done. The selected shot may be null, and each case
// deals with that itself.
void AIProcessor::RunShotCommand() {
  using namespace AIProcessorShotLocal;
  GadgetMan* pGadgets = GadgetMan::GetInstance();
  Zarn* pZarn = AIProcessor::CurrentZarn();
  AIShot* s = SelectedShot();
  switch (m_CurrentCommand) {
    case kAICommand_Shot_TakeShot:
    case kAICommand_Shot_TakeNextShot:
    case kAICommand_Shot_TakeFinalShot:
      TakeShot();
      return;
    case kAICommand_Shot_SelectEquip: {
      if (s == nullptr) {
        QebAssertFailed("AIProcessor", __LINE__, "AI attempting to select equip with no selected shot!");
        m_Stack.Pop(1);
        return;
      }
      if (pZarn != nullptr && pZarn->IsJetPackActive()) {
        // This command is not popped, so once the jet pack is off it runs again from the start and
        // makes the selection.
        Push(kAICommand_Move_DeactivateJetPack);
        return;
      }
      m_Stack.Pop(1);
      // Runs before EquipID is read, so whatever equipment it leaves in the shot is what gets
      // requested and recorded below.
      m_pShotMan->CraftSelectedShotVariant();
      const int32_t iEquip = s->EquipID;
      const bool bTurnControl = iEquip == EquipEnum::kEquip_SkipGo ||
                                iEquip == EquipEnum::kEquip_ZarnSelect ||
                                iEquip == EquipEnum::kEquip_ZarnSelectAdv;
      // At a launch node that belongs to a vehicle the Zarn's own equipment is not requested,
      // except for skipping the turn or switching Zarns. SetEquipInHand is told of the choice in
      // either case.
      if (pZarn != nullptr && (m_pNodeMan->GetVehicle(s->uLaunchStartNode) == -1 || bTurnControl))
        pZarn->RequestCurrentEquip(iEquip, false);
      m_pShotMan->SetEquipInHand(iEquip);
      Push(kAICommand_Wait_AttachGadgetWatcher);
      return;
    }
    case kAICommand_Shot_SetFuseTime:
      m_Stack.Pop(1);
      if (s == nullptr) QebAssertFailed("AIProcessor", __LINE__, "pBestShot != 0");
      // The index comes from the choice ChooseFuse made when the sequence was built. The shot is
      // only checked, and a missing one does not stop the fuse from being set.
      if (pGadgets != nullptr) pGadgets->SetFuseTime(m_pFuseTimeHelper->GetFuseIndex());
      return;
    case kAICommand_Shot_FaceShotDirection: {
      m_Stack.Pop(1);
      if (s == nullptr) {
        if (IsLaterShot(*m_pShotMan)) {
          AIDebug::Print(
              "[kAICommand_Shot_FaceShotDirection] Skipping because we couldn't find a good second shot.");
          m_ShotCommitted = true;
        } else {
          RedoPlan();
        }
        return;
      }
      m_ShotCommitted = true;
      if (AIProcessor::UnitFacing(pZarn) == s->uFacing) return;
      // Pushed in reverse: the press runs first, then the wait for the new facing, then the wait
      // until the Zarn is idle. A Zarn that already faces the right way returned above and adds
      // nothing.
      Push(kAICommand_Wait_ZarnIdle);
      if (s->uFacing == 1) {
        Push(kAICommand_Wait_FacingRight);
        Push(kAICommand_Pad_PressRight);
      } else {
        Push(kAICommand_Wait_FacingLeft);
        Push(kAICommand_Pad_PressLeft);
      }
      return;
    }
    case kAICommand_Shot_Aim:
      ShotAim();
      return;
    case kAICommand_Shot_AdjustAim: {
      // This is the way out of the loop: the command pushes Shot_Aim on top of itself and runs
      // again when that is done, until the gadget is no longer in use. Each exit clears
      // m_AdjustingAim, or the stuck test in ShotAim would stay off for later shots.
      if (pGadgets == nullptr || !pGadgets->IsCurrentGadgetInUse()) {
        m_AdjustingAim = false;
        m_Stack.Pop(1);
        return;
      }
      if (s == nullptr) {
        QebAssertFailed("AIProcessor", __LINE__, "[kAICommand_Shot_AdjustAim] No pBestShot!");
        m_AdjustingAim = false;
        m_Stack.Pop(1);
        return;
      }
      const int32_t iKind = static_cast<int32_t>(EquipEnum::GetGadgetType(s->EquipID));
      if (iKind != GadgetMan::kGadget_DirectFire && iKind != GadgetMan::kGadget_TimedDirectFire &&
          s->EquipID != EquipEnum::kEquip_LaserUzi)
        QebAssertFailed(
            "AIProcessor", __LINE__,
            "gadgetID == kGadget_DirectFire || gadgetID == kGadget_TimedDirectFire || pBestShot->EquipID == "
            "kEquip_LaserUzi");
      // Shooter and target may both have moved since the plan was made, so each round writes their
      // present positions into the shot before the gun is aimed again.
      if (pZarn != nullptr) {
        const CollisionVec2 at = pZarn->GetPosition();
        s->fLaunchPos[0] = at.x;
        s->fLaunchPos[1] = at.y;
      }
      if (s->pTarget == nullptr) {
        QebAssertFailed("AIProcessor", __LINE__, "pBestShot->pTarget != 0");
      } else {
        const CollisionVec2 target = s->pTarget->GetPosition();
        s->fTargetPos[0] = target.x;
        // Aims 3 units above the target's position: a target at y 20 is aimed at as 23. Without a
        // target the position from before is kept.
        s->fTargetPos[1] = target.y + 3.0f;
      }
      m_pShotMan->AimGunAtTarget(*s, -1);
      m_NoHesitation = m_AdjustingAim = true;
      Push(kAICommand_Shot_Aim);
      return;
    }
    case kAICommand_Shot_PowerUp:
      ShotPowerUp();
      return;
    case kAICommand_Shot_Target:
      m_Stack.Pop(1);
      if (s == nullptr) {
        QebAssertFailed("AIProcessor", __LINE__, "pBestShot != 0");
        return;
      }
      // Places the marker through the gadget manager directly, with no cursor input. The sequences
      // wait and press select afterwards.
      if (pGadgets != nullptr) pGadgets->SetTargetPosition(s->fTargetPos[0], s->fTargetPos[1]);
      return;
    case kAICommand_Shot_SetAirRaidDirection:
      m_Stack.Pop(1);
      if (s != nullptr && pGadgets != nullptr)
        pGadgets->SetStrikeDirection(static_cast<int32_t>(s->uStrikeDirection));
      return;
    case kAICommand_Shot_SetElectromagnetMode: {
      m_Stack.Pop(1);
      const UISettings* pSettings = UISettings::GetInstance();
      // Mode 1 is assumed when there are no settings. If the shot wants another mode, one press of
      // fuse-next is queued, held for one update and released; if the modes match, nothing is
      // pressed.
      const uint32_t uMode = pSettings != nullptr ? pSettings->GetMagnetMode() : 1u;
      if (s != nullptr && uMode != s->uMagnetPolarity) {
        Push(kAICommand_Pad_ReleaseFuseNext);
        Push(kAICommand_Wait_OneUpdate);
        Push(kAICommand_Pad_PressFuseNext);
      }
      return;
    }
    case kAICommand_Shot_ZarnSelectTarget:
      m_Stack.Pop(1);
      if (s != nullptr && s->pTarget != nullptr && pGadgets != nullptr)
        if (ZarnSelectHelper* pHelper = pGadgets->GetZarnSelectHelper(); pHelper != nullptr)
          pHelper->SelectUnit(s->pTarget->GetIndexInTeam());
      return;
    default:
      // A command with no case here is dropped, since left on the stack it would come up again and
      // hold back the steps beneath it.
      m_Stack.Pop(1);
      return;
  }
}
