/*
 * Implements the actions a level script can run on a match, from explosions and messages to
 * clocks, inventory, world nodes and event sequences. The constructors here bind script argument
 * names to member fields through AddArg; Execute later reads those fields and passes them to the
 * manager concerned. Register ties a creator for each class to a number within the actor family.
 * Most actions answer true even when a manager is absent or an id is unusable, and the helpers at
 * the top do the shared lookups and reports.
 */
#include "game/levelscript/ES_AvatarsActors.h"

#include <cstdio>
#include <memory>
#include <string>

#include "common/eventsystem/ES_AvatarRegistrySystem.h"
#include "common/eventsystem/ES_EntityManager.h"
#include "common/eventsystem/ES_EventBase.h"
#include "common/eventsystem/ES_EventSequence.h"
#include "common/eventsystem/ES_System.h"
#include "common/worldsystem/WS_RSGNodeQEBObject.h"
#include "common/worldsystem/WS_RSGNodeTrigger.h"
#include "game/app/GuiTextLib.h"
#include "game/audio/CommentaryMan.h"
#include "game/audio/SoundMan.h"
#include "game/creatures/Zarn.h"
#include "game/effects/EffectsMan.h"
#include "game/equipment/EquipEnum.h"
#include "game/equipment/ExplosionDesc.h"
#include "game/equipment/ExplosionMan.h"
#include "game/equipment/InGameHelper.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/UserMan.h"
#include "game/levelscript/ES_GameEntities.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseRoundEnder.h"
#include "game/match/BaseRoundStats.h"
#include "game/match/BaseTurnEnder.h"
#include "game/match/BaseTurnStats.h"
#include "game/progression/ProgressTracking.h"
#include "game/tasktree/TaskMan.h"
#include "game/teams/TeamLogic.h"
#include "game/vehicles/VehicleMan.h"
#include "qeb/xapp/IXApplication.h"
#include "qeb/xbase/QebAssert.h"

namespace ES_AvatarsActorsLocal {

constexpr const char* kSourceFile = "ES_AvatarsActors";

// Instantiated once per class, so that Register can pass a plain function pointer. The caller owns
// the new object.
template <class T>
std::unique_ptr<ES_BaseFunction> Create() {
  return std::make_unique<T>();
}

// The world node of an id, with the actors' report when nothing is
// registered under it.
WS_RSGNodeTrigger* NodeOrReport(XID id) {
  // Only an id with nothing registered is reported. A null from FindNode is passed on silently, so
  // callers still have to test the result.
  if (ES_GameEntities::Find(id) == nullptr) {
    QebAssertFailed(kSourceFile, __LINE__, "entity");
    return nullptr;
  }
  return ES_GameEntities::FindNode(id);
}

// The node types Respawn Node and Set Visibility act on (Set Visibility
// also takes text nodes).
bool IsRespawnableType(uint16_t uType) {
  return uType == ES_Types::WS_TYPE_NODE_QEB_OBJECT || uType == ES_Types::WS_TYPE_NODE_TRIGGER ||
         uType == ES_Types::WS_TYPE_NODE_PARTICLE || uType == ES_Types::WS_TYPE_NODE_SOUND;
}

// Stops the world object's current animation (the animation's weight goes
// to 0 and the object has no current animation).
void StopAnimation(XID id) {
  WS_RSGNodeTrigger* pNode = NodeOrReport(id);
  // The lookup comes first, so an unknown id is reported whatever its type, while a known node of
  // another type is ignored without a report.
  if (pNode == nullptr || id.GetType() != ES_Types::WS_TYPE_NODE_QEB_OBJECT) return;
  // An object without an instance is left alone, as it has nothing to animate.
  if (auto* pObject = dynamic_cast<WS_RSGNodeQEBObject*>(pNode); pObject != nullptr && pObject->GetInstance())
    pObject->StopCurrentAnimation();
}

// The sequence at the position, with the actors' reports.
ES_EventSequence* SequenceAt(uint32_t uPosition) {
  ES_System* pSystem = ES_System::PeekInstance();
  // A missing system and an unknown position both end as null and share the one report below.
  ES_EventSequence* pSequence = pSystem != nullptr ? pSystem->GetSequence(uPosition) : nullptr;
  if (pSequence == nullptr) QebAssertFailed(kSourceFile, __LINE__, "pEventSequence != NULL");
  return pSequence;
}

// Times and scales from a level's file: below 0 (or not a number) they
// mean nothing and count as 0.
float NotNegative(float f) { return f > 0.0f ? f : 0.0f; }

float LogicalTime() {
  // Without a task manager the time is 0.
  const TaskMan* pTasks = TaskMan::GetInstance();
  return pTasks != nullptr ? pTasks->GetLogicalTime() : 0.0f;
}

}  // namespace ES_AvatarsActorsLocal

namespace ES_AL = ES_AvatarsActorsLocal;

// --- "Explosion" -------------------------------------------------------------------

ES_TriggerExplosion::ES_TriggerExplosion() {
  m_Name = "Explosion";
  // Type name and size describe the field whose address is passed, so the three must be changed
  // together. The vectors are float arrays and go without an ampersand: two floats make 8 bytes.
  AddArg("ExplosionCoordinates", "XVector2f", m_ExplosionCoordinates, false, 8);
  AddArg("ShockRange", "XVector2f", m_ShockRange, false, 8);
  AddArg("EpicentreOffset", "XVector2f", m_EpicentreOffset, false, 8);
  AddArg("Radius", "float32", &m_Radius, false, 4);
  AddArg("ShockDamage", "XVector2f", m_ShockDamage, false, 8);
  AddArg("PushRange", "XVector2f", m_PushRange, false, 8);
  AddArg("PushForce", "XVector2f", m_PushForce, false, 8);
  AddArg("PushYOffset", "float32", &m_PushYOffset, false, 4);
  AddArg("ParticleName", "XString", &m_ParticleName, false, 4);
  AddArg("SoundName", "XString", &m_SoundName, false, 4);
}

// The epicentre offset is added to x as it stands, and to y after the flip. Coordinates (100, 50)
// with an offset of (3, 10) give x = 103 and y = -(50 - 10) = -40.
void ES_TriggerExplosion::FillDesc(ExplosionDesc& desc) const {
  // The explosion's y axis points the other way from the scripts'.
  desc.SetPosition(m_ExplosionCoordinates[0] + m_EpicentreOffset[0],
                   -(m_ExplosionCoordinates[1] - m_EpicentreOffset[1]));
  desc.m_PushYOffset = m_PushYOffset;
  // The Radius argument sets the gouge in the land and nothing else; shock and push have ranges of
  // their own.
  desc.m_LandGougeRadius = m_Radius;
  // In each pair element 0 is the minimum and element 1 the maximum. They are copied as given,
  // without being put in order.
  desc.m_ShockRangeMin = m_ShockRange[0];
  desc.m_ShockRangeMax = m_ShockRange[1];
  desc.m_ShockDamageMin = m_ShockDamage[0];
  desc.m_ShockDamageMax = m_ShockDamage[1];
  desc.m_PushRangeMin = m_PushRange[0];
  desc.m_PushRangeMax = m_PushRange[1];
  desc.m_PushForceMin = m_PushForce[0];
  desc.m_PushForceMax = m_PushForce[1];
  desc.SetParticleName(m_ParticleName.c_str());
  // Works on a copy, so the argument keeps its full name for a later run.
  std::string strSound = m_SoundName.c_str();
  if (strSound.size() > kMaxSoundName) {
    // The explosion refuses a longer name whole; it plays the name cut.
    QebAssertFailed(ES_AL::kSourceFile, __LINE__, "SoundName.GetLength() <= 62");
    strSound.resize(kMaxSoundName);
  }
  desc.SetSoundName(strSound.c_str());
}

bool ES_TriggerExplosion::Execute() {
  ExplosionDesc desc;
  FillDesc(desc);
  desc.SetSimulationID(-1);
  // Takes no arguments, so whatever it works from has to be in desc already; keep it after
  // FillDesc and ahead of AddExplosion.
  desc.CalculateRange();
  if (ExplosionMan* pExplosions = ExplosionMan::GetInstance()) pExplosions->AddExplosion(desc);
  // Written even when there is no explosion manager. The position is the one in desc, with y
  // already flipped, while the damage and ranges come from the script's fields.
  MatchFlowLog("Explosion: at (%.0f, %.0f), shock %.0f to %.0f within %.0f to %.0f, the land gouged by %.0f",
               static_cast<double>(desc.m_X), static_cast<double>(desc.m_Y), static_cast<double>(m_ShockDamage[0]),
               static_cast<double>(m_ShockDamage[1]), static_cast<double>(m_ShockRange[0]),
               static_cast<double>(m_ShockRange[1]), static_cast<double>(m_Radius));
  return true;
}

// --- "End Mission" -----------------------------------------------------------------

ES_EndMission::ES_EndMission() {
  m_Name = "End Mission";
  AddArg("FailMission", "bool", &m_FailMission, false, 1);
  AddArg("FailReason", "XString", &m_FailReason, false, 4);
}

bool ES_EndMission::Execute() {
  if (m_FailMission)
    if (NUI_Cache* pCache = NUI_Cache::GetInstance()) {
      // The outcome is stored before the turn and round are signalled, so that code reacting to
      // the end can already read it. An empty reason leaves the cache's present one untouched.
      pCache->SetMissionFailed(true);
      if (!m_FailReason.IsEmpty()) pCache->SetFailReason(m_FailReason.c_str());
    }
  // Each manager is tested by itself, so a missing one does not keep the others from being told.
  // Turn and round receive the same signal, the turn first.
  if (BaseTurnEnder* pTurn = BaseTurnEnder::GetInstance()) pTurn->Signal(BaseFlowEnder::kEnd_Ended);
  if (BaseRoundEnder* pRound = BaseRoundEnder::GetInstance()) pRound->Signal(BaseFlowEnder::kEnd_Ended);
  if (VehicleMan* pVehicles = VehicleMan::GetInstance()) pVehicles->ReleaseAllVehicles();
  MatchFlowLog("End Mission: the round ends%s%s", m_FailMission ? ", the mission failed: " : "",
               m_FailMission ? m_FailReason.c_str() : "");
  return true;
}

// --- "Display Commentary Message" --------------------------------------------------

ES_DisplayCommentaryMessage::ES_DisplayCommentaryMessage() {
  m_Name = "Display Commentary Message";
  AddArg("Message", "XString", &m_Message, false, 4);
  AddArg("Delay", "float32", &m_Delay, false, 4);
  AddArg("LocaliseMessage", "bool", &m_LocaliseMessage, false, 1);
  AddArg("FlushQueue", "bool", &m_FlushQueue, false, 1);
  AddArg("IsAPrirorityMessage", "bool", &m_IsAPrirorityMessage, false, 1);
}

bool ES_DisplayCommentaryMessage::Execute() {
  // The localised text replaces the key for good.
  if (m_LocaliseMessage) m_Message = GuiTextLib::GetText(m_Message.c_str());
  MatchFlowLog("Display Commentary Message: \"%s\" for %.1f s%s", m_Message.c_str(), static_cast<double>(m_Delay),
               m_IsAPrirorityMessage ? " (priority)" : "");
  CommentaryMan* pCommentary = CommentaryMan::GetInstance();
  if (pCommentary == nullptr) return true;
  // Only the time handed on is limited: a delay of -1 is logged as -1.0 but shown with 0.
  const float fDelay = ES_AL::NotNegative(m_Delay);
  // FlushQueue counts for ordinary messages alone; a priority message ignores it.
  if (m_IsAPrirorityMessage)
    pCommentary->ShowPriorityMessage(m_Message, fDelay);
  else
    pCommentary->AddTimedMessage(m_Message, fDelay, m_FlushQueue);
  return true;
}

// --- clocks, wind, time and pause ---------------------------------------------------

bool ES_SuddenDeath::Execute() {
  // Acts through the round clock only: the time becomes 5, whether more or less was left.
  if (BaseRoundStats* pStats = BaseRoundStats::GetInstance()) pStats->SetRoundTime(5.0f);
  return true;
}

ES_SetTimeScale::ES_SetTimeScale() {
  m_Name = "Set Time Scale";
  AddArg("Amount", "float32", &m_Amount, false, 4);
}

bool ES_SetTimeScale::Execute() {
  // A negative amount arrives as 0, so a script cannot ask for time to run backwards.
  if (IXApplication* pApp = QebGetApplication()) pApp->SetTimeScale(ES_AL::NotNegative(m_Amount));
  return true;
}

bool ES_PauseGame::Execute() {
  // The state is asked first, so SetPaused is called only for a real change and a repeated pause
  // does nothing. Unpausing mirrors this.
  if (!InGameHelper::IsPaused()) InGameHelper::SetPaused(true);
  return true;
}

bool ES_UnpauseGame::Execute() {
  if (InGameHelper::IsPaused()) InGameHelper::SetPaused(false);
  return true;
}

ES_SetRoundTime::ES_SetRoundTime() {
  m_Name = "Set Round Timer";
  AddArg("Time", "float32", &m_Time, false, 4);
}

bool ES_SetRoundTime::Execute() {
  // A time of -10 sets the clock to 0. The turn timer below follows the same rule.
  if (BaseRoundStats* pStats = BaseRoundStats::GetInstance()) pStats->SetRoundTime(ES_AL::NotNegative(m_Time));
  return true;
}

ES_SetTurnTime::ES_SetTurnTime() {
  m_Name = "Set Turn Timer";
  AddArg("Time", "float32", &m_Time, false, 4);
}

bool ES_SetTurnTime::Execute() {
  if (BaseTurnStats* pStats = BaseTurnStats::GetInstance()) pStats->SetTurnTime(ES_AL::NotNegative(m_Time));
  return true;
}

ES_AlterWind::ES_AlterWind() {
  m_Name = "Alter Wind";
  // The enumerated arguments in this file pass true as the fourth value; numbers, flags, vectors,
  // strings and ids pass false.
  AddArg("Speed", "eWindPower", &m_Speed, true, 4);
  AddArg("Direction", "eWindDirection", &m_Direction, true, 4);
}

// RandomiseWind takes the direction first, the reverse of the order in which the two arguments are
// bound.
bool ES_AlterWind::Execute() {
  // A random strength or direction is drawn from the logical stream.
  if (BaseTurnStats* pStats = BaseTurnStats::GetInstance()) pStats->RandomiseWind(m_Direction, m_Speed);
  return true;
}

// --- effects and sound -------------------------------------------------------------

ES_TransientParticle::ES_TransientParticle() {
  m_Name = "Spawn Transient Particle";
  AddArg("Location", "XVector2f", m_Location, false, 8);
  AddArg("ParticleName", "XString", &m_ParticleName, false, 4);
  AddArg("Colour", "XVector4f", m_Colour, false, 16);
}

bool ES_TransientParticle::Execute() {
  EffectsMan* pEffects = EffectsMan::GetInstance();
  // This action can answer false, unlike the others here: both for a missing effects manager and
  // for a spawn that fails.
  if (pEffects == nullptr) return false;
  // A negative result from the spawn means failure; 0 already counts as success.
  return pEffects->SpawnTransientParticle(m_ParticleName.c_str(), kLayer, m_Location, m_Colour) >= 0;
}

ES_PlaySound::ES_PlaySound() {
  m_Name = "Play Sound";
  AddArg("SoundName", "XString", &m_SoundName, false, 4);
}

bool ES_PlaySound::Execute() {
  SoundMan::PlaySound(m_SoundName.c_str());
  return true;
}

void ES_PlaySound::Reset() {
  ES_Actor::Reset();
  // The sound is named, not held by a handle: Execute keeps nothing of what it started, so the
  // event is muted by the same name.
  SoundMan::MuteSoundEvent(m_SoundName.c_str());
}

// --- "Edit Inventory" --------------------------------------------------------------

ES_AlterInventory::ES_AlterInventory() {
  m_Name = "Edit Inventory";
  AddArg("Equip", "EquipEnum", &m_Equip, true, 4);
  AddArg("TeamID", "XID", &m_TeamID, false, 4);
  AddArg("Operation", "InventoryOperation", &m_Operation, true, 4);
  AddArg("Ammo", "int32", &m_Ammo, false, 4);
  AddArg("Delay", "int32", &m_Delay, false, 4);
}

bool ES_AlterInventory::Execute() {
  const uint16_t uType = m_TeamID.GetType();
  // Only a team or a creature can lead to an inventory; anything else is reported and changes
  // nothing.
  if (uType != ES_Types::GAME_TEAM && uType != ES_Types::GAME_ZARN) {
    QebAssertFailed(ES_AL::kSourceFile, __LINE__, "0 && \"Alter inventory requires a TEAM or ZARN XID!\"");
    return true;
  }
  // The script's equip values start one higher than the equip numbers, so 5 in the script means
  // equip 4 here.
  const int32_t iEquip = m_Equip - 1;
  if (!EquipEnum::IsWeapon(iEquip) && !EquipEnum::IsUtility(iEquip)) {
    QebAssertFailed(ES_AL::kSourceFile, __LINE__, "0 && \"Cannot give ammo to this equip!!\"");
    return true;
  }
  // Team ids count from 1: index 1 is team 0, and index 0 becomes -1, which the range test below
  // turns away. For a creature's id this value is replaced.
  int32_t iTeam = static_cast<int32_t>(m_TeamID.GetIndex()) - 1;
  if (uType == ES_Types::GAME_ZARN) {
    // A creature's id names the creature: its team is edited.
    Zarn* pZarn = ES_GameEntities::FindZarn(m_TeamID);
    // A creature that cannot be found gives -1 and so ends in the same report as a bad team.
    iTeam = pZarn != nullptr ? pZarn->GetTeamIndex() : -1;
  }
  TeamLogic* pTeams = TeamLogic::GetInstance();
  // Has to come before the cast to unsigned, which would turn -1 into a huge index. It also runs
  // ahead of the null test, so a bad id is reported even without a TeamLogic.
  if (iTeam < 0 || iTeam >= TeamLogic::kMaxTeams) {
    QebAssertFailed(ES_AL::kSourceFile, __LINE__, "(0 <= nIndex) && (nIndex < size)");
    return true;
  }
  if (pTeams == nullptr) return true;
  const uint32_t uTeam = static_cast<uint32_t>(iTeam);
  int32_t iAmmo = pTeams->GetAmmo(uTeam, iEquip);
  int32_t iDelay = pTeams->GetEquipDelay(uTeam, iEquip);
  // The same operation is applied to ammo and delay: 0 sets, 1 adds, 2 subtracts, 3 multiplies and
  // 4 divides. An unknown operation keeps both at the values just read.
  switch (m_Operation) {
    case 0:
      iAmmo = m_Ammo;
      iDelay = m_Delay;
      break;
    case 1:
      iAmmo += m_Ammo;
      iDelay += m_Delay;
      break;
    case 2:
      iAmmo -= m_Ammo;
      iDelay -= m_Delay;
      break;
    case 3:
      iAmmo *= m_Ammo;
      iDelay *= m_Delay;
      break;
    case 4:
      // A zero divisor leaves the value as it is instead of dividing. The division drops the
      // remainder, so 7 divided by 2 gives 3.
      if (iAmmo != 0 && m_Ammo != 0) iAmmo /= m_Ammo;
      if (iDelay != 0 && m_Delay != 0) iDelay /= m_Delay;
      break;
    default:
      break;
  }
  // Subtraction can go below zero: 3 less 5 gives -2, which is stored as 0. This must precede the
  // casts to uint8_t.
  if (iAmmo < 0) iAmmo = 0;
  if (iDelay < 0) iDelay = 0;
  // An argument of -1 means "leave this one alone", whatever the operation. It is therefore no
  // operand: to take one away, a script subtracts 1 instead of adding -1.
  if (m_Ammo != -1) pTeams->SetAmmo(uTeam, iEquip, static_cast<uint8_t>(iAmmo & 0xFF));
  // The delay has to fit one byte and stops at 255, so 100 multiplied by 3 is stored as 255.
  if (m_Delay != -1) pTeams->SetEquipDelay(uTeam, iEquip, static_cast<uint8_t>(iDelay > 255 ? 255 : iDelay));
  return true;
}

// --- world nodes -------------------------------------------------------------------

ES_RespawnNode::ES_RespawnNode() {
  m_Name = "Respawn Node";
  AddArg("ID", "XID", &m_ID, false, 4);
  AddArg("Position", "XVector2f", m_Position, false, 8);
}

bool ES_RespawnNode::Execute() {
  WS_RSGNodeTrigger* pNode = ES_AL::NodeOrReport(m_ID);
  // An unknown id has been reported by the lookup; a node of an unsuitable type is skipped without
  // a word.
  if (pNode == nullptr || !ES_AL::IsRespawnableType(m_ID.GetType())) return true;
  // A node that fired for good answers events again.
  pNode->SetDestroyed(false);
  // The position is set in any case, so the action also moves a node that was never destroyed.
  pNode->SetPosition2D(m_Position[0], m_Position[1]);
  return true;
}

ES_SetVisibility::ES_SetVisibility() {
  m_Name = "Set Visibility";
  AddArg("ID", "XID", &m_ID, false, 4);
  AddArg("IsVisible", "bool", &m_IsVisible, false, 1);
  m_bChainNext = true;
}

bool ES_SetVisibility::Execute() {
  WS_RSGNodeTrigger* pNode = ES_AL::NodeOrReport(m_ID);
  const uint16_t uType = m_ID.GetType();
  if (pNode == nullptr || !(ES_AL::IsRespawnableType(uType) || uType == ES_Types::WS_TYPE_NODE_TEXT)) return true;
  // The node's own type decides here, not that of the script's id. Triggers, particles and sounds
  // have no switch of their own and are governed by the destroyed mark alone.
  const uint16_t uOwnType = pNode->GetID().GetType();
  if (uOwnType == ES_Types::WS_TYPE_NODE_TEXT) {
    pNode->SetInvisible(!m_IsVisible);
  } else if (uOwnType == ES_Types::WS_TYPE_NODE_QEB_OBJECT) {
    if (auto* pObject = dynamic_cast<WS_RSGNodeQEBObject*>(pNode)) pObject->SetVisible(m_IsVisible);
  }
  // Hiding also marks the node destroyed, and showing takes the mark away. Respawn Node clears the
  // same mark but does not touch the visibility set above.
  pNode->SetDestroyed(!m_IsVisible);
  return true;
}

ES_PlayQEBAnimation::ES_PlayQEBAnimation() {
  m_Name = "Play QEB Animation";
  AddArg("ID", "XID", &m_ID, false, 4);
  AddArg("AnimName", "XString", &m_AnimName, false, 4);
  AddArg("Looping", "bool", &m_Looping, false, 1);
  m_bRunsEveryUpdate = true;
}

bool ES_PlayQEBAnimation::Execute() {
  WS_RSGNodeTrigger* pNode = ES_AL::NodeOrReport(m_ID);
  if (pNode == nullptr || m_ID.GetType() != ES_Types::WS_TYPE_NODE_QEB_OBJECT) return true;
  if (auto* pObject = dynamic_cast<WS_RSGNodeQEBObject*>(pNode)) {
    // Shown first, so that the animation can be seen on an object a script had hidden. The
    // destroyed mark is not changed by this.
    pObject->SetVisible(true);
    pObject->PlayNamedAnimation(m_AnimName.c_str(), m_Looping);
  }
  return true;
}

void ES_PlayQEBAnimation::Reset() {
  ES_Actor::Reset();
  // Nothing is remembered from Execute; the object is looked up again by its id, so an id no
  // longer registered is reported here too.
  ES_AL::StopAnimation(m_ID);
}

ES_StopQEBAnimation::ES_StopQEBAnimation() {
  m_Name = "Stop QEB Animation";
  AddArg("ID", "XID", &m_ID, false, 4);
  m_bRunsEveryUpdate = true;
}

bool ES_StopQEBAnimation::Execute() {
  // The same helper serves the reset of Play QEB Animation, so both ways of stopping behave alike.
  ES_AL::StopAnimation(m_ID);
  return true;
}

// --- progress ----------------------------------------------------------------------

ES_UnlockMission::ES_UnlockMission() {
  m_Name = "Unlock Mission";
  AddArg("MissionType", "MissionTypes", &m_MissionType, true, 4);
  AddArg("MissionID", "int32", &m_MissionID, false, 4);
}

// Builds the name under which progress tracking knows the mission. The number is padded to two
// digits: type 0 with id 7 gives "CampaignMission07", type 2 with id 12 gives
// "Challenge12Unlocked".
XString ES_UnlockMission::CriterionName(int32_t iMissionType, int32_t iMissionID) {
  static const char* const s_Formats[3] = {"CampaignMission%02i", "TrainingMission%02i", "Challenge%02iUnlocked"};
  // Guards the table of three formats; a new mission type needs a format and a higher bound here.
  if (iMissionType < 0 || iMissionType > 2) return XString();
  // Ample for any id: the longest case is "Challenge" and "Unlocked" around an 11-character
  // number, 28 characters and the terminator.
  char szName[48];
  std::snprintf(szName, sizeof(szName), s_Formats[iMissionType], iMissionID);
  return XString(szName);
}

bool ES_UnlockMission::Execute() {
  const XString strName = CriterionName(m_MissionType, m_MissionID);
  // A type that names no mission completes nothing (not a criterion "").
  if (strName.IsEmpty()) return true;
  // The unlock is credited to the primary player's gamer, whoever set off the event.
  const Sibling sibling = UserMan::GetPeepSibling(UserMan::GetPrimaryPeep());
  ProgressTracking::CompleteObjective(sibling.GetGamer(), ProgressTracking::GetCriteriaIndex(strName));
  return true;
}

// --- sequences ---------------------------------------------------------------------

ES_PauseSequence::ES_PauseSequence() {
  m_Name = "Pause Sequence";
  AddArg("EventSequence", "uint32", &m_EventSequence, false, 4);
  AddArg("Pause", "bool", &m_Pause, false, 1);
}

bool ES_PauseSequence::Execute() {
  // The one action both pauses and resumes, depending on the Pause argument.
  if (ES_EventSequence* pSequence = ES_AL::SequenceAt(m_EventSequence)) pSequence->SetPaused(m_Pause);
  return true;
}

ES_SetSequencePosition::ES_SetSequencePosition() {
  m_Name = "Set Sequence Position";
  AddArg("EventSequence", "uint32", &m_EventSequence, false, 4);
  AddArg("EventPosition", "uint32", &m_EventPosition, false, 4);
}

bool ES_SetSequencePosition::Execute() {
  ES_EventSequence* pSequence = ES_AL::SequenceAt(m_EventSequence);
  if (pSequence == nullptr) return true;
  // The function of the event being left is ended before the jump; otherwise it would stay active
  // after the sequence had moved on. The position must be read here, while it still names that
  // event.
  if (ES_EventBase* pCurrent = pSequence->GetEvent(pSequence->GetPosition()))
    if (ES_BaseFunction* pFunction = pCurrent->GetFunction(); pFunction != nullptr && pFunction->IsActive())
      pFunction->Deactivate();
  // The move is stamped with the current logical time, the clock of the task tree, not with real
  // time.
  pSequence->SetPosition(ES_AL::LogicalTime(), m_EventPosition);
  return true;
}

// --- the family --------------------------------------------------------------------

namespace ES_AvatarsActors {
// The numbers are written out, not taken from the order of the lines, so lines may move freely,
// but changing a number changes which action an id creates. A new action takes a number not yet
// used in this family.
void Register(ES_AvatarRegistrySystem& r) {
  using ES_AL::Create;
  constexpr uint16_t kFamily = ES_Types::ES_TYPE_FUNC_ACTOR;
  r.RegisterFunction(kFamily, 1, "Explosion", &Create<ES_TriggerExplosion>);
  r.RegisterFunction(kFamily, 2, "End Mission", &Create<ES_EndMission>);
  // The name registered here need not equal the m_Name the object gives itself: this one calls
  // itself "Display Commentary Message".
  r.RegisterFunction(kFamily, 3, "Display Message", &Create<ES_DisplayCommentaryMessage>);
  r.RegisterFunction(kFamily, 4, "Trigger Sudden Death", &Create<ES_SuddenDeath>);
  r.RegisterFunction(kFamily, 5, "Spawn Transient Particle", &Create<ES_TransientParticle>);
  r.RegisterFunction(kFamily, 6, "Edit Inventory", &Create<ES_AlterInventory>);
  r.RegisterFunction(kFamily, 7, "Set Time Scale", &Create<ES_SetTimeScale>);
  r.RegisterFunction(kFamily, 8, "Pause The Game", &Create<ES_PauseGame>);
  r.RegisterFunction(kFamily, 9, "Unpause The Game", &Create<ES_UnpauseGame>);
  r.RegisterFunction(kFamily, 10, "Set Round Timer", &Create<ES_SetRoundTime>);
  r.RegisterFunction(kFamily, 11, "Set Turn Timer", &Create<ES_SetTurnTime>);
  r.RegisterFunction(kFamily, 12, "Alter Wind", &Create<ES_AlterWind>);
  r.RegisterFunction(kFamily, 13, "Play Sound", &Create<ES_PlaySound>);
  r.RegisterFunction(kFamily, 14, "Respawn Node", &Create<ES_RespawnNode>);
  r.RegisterFunction(kFamily, 15, "Set Visibility", &Create<ES_SetVisibility>);
  r.RegisterFunction(kFamily, 16, "Play QEB Animation", &Create<ES_PlayQEBAnimation>);
  r.RegisterFunction(kFamily, 17, "Stop QEB Animation", &Create<ES_StopQEBAnimation>);
  r.RegisterFunction(kFamily, 18, "Unlock Mission", &Create<ES_UnlockMission>);
  r.RegisterFunction(kFamily, 19, "Pause Sequence", &Create<ES_PauseSequence>);
  r.RegisterFunction(kFamily, 20, "Set Sequence Position", &Create<ES_SetSequencePosition>);
}
}  // namespace ES_AvatarsActors
