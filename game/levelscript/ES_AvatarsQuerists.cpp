/*
 * Answers the yes/no conditions of level scripts. A querist's GetValue and GetCompareValue each
 * give a float, and the shared Execute hands the pair to the comparison chosen by
 * operatorFunctionIndex; plain questions answer 1 or 0. Most querists look their object up by XID
 * again on every query and hold no pointer to it. The delay and the trigger-event querist do carry
 * state between queries, so Activate has to run before their answers mean anything. Register binds
 * the creators to their indices in the querist family.
 */
#include "game/levelscript/ES_AvatarsQuerists.h"

#include <json/json.h>

#include <memory>

#include "common/eventsystem/ES_AvatarRegistrySystem.h"
#include "common/eventsystem/ES_EntityManager.h"
#include "common/eventsystem/ES_JsonDocument.h"
#include "common/worldsystem/WS_RSGNodeQEBObject.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/equipment/BasePayload.h"
#include "game/equipment/CraftingMan.h"
#include "game/equipment/EquipEnum.h"
#include "game/gadgets/GadgetMan.h"
#include "game/levelscript/ES_GameEntities.h"
#include "game/match/BaseRoundEnder.h"
#include "game/match/BaseRoundStats.h"
#include "game/match/BaseTurnStats.h"
#include "game/tasktree/TaskMan.h"
#include "game/vehicles/BaseVehicle.h"
#include "game/world/BaseCrate.h"
#include "qeb/xbase/QebAssert.h"

namespace ES_AvatarsQueristsLocal {

constexpr const char* kSourceFile = "ES_AvatarsQuerists";
// "EquipEnum" holds an equipment id + 1; this value means any equipment.
constexpr int32_t kAnyEquip = 36;

// Ids of type 0 name nothing a querist can answer for: with an object under
// one, the querist reports it and answers 0.
bool IsTypeless(XID id) {
  // Type 0 gives true with or without an object; only the report depends on the lookup. Callers
  // that have already found an object therefore get a report each time this returns true.
  if (id.GetType() != 0) return false;
  if (ES_GameEntities::Find(id) != nullptr) QebAssertFailed(kSourceFile, __LINE__, "0");
  return true;
}

float YesNo(bool b) { return b ? 1.0f : 0.0f; }

// Health as the querists count it: a creature's own, a crate's times 100, a
// vehicle's (when asked), a team's total from the round statistics.
float HealthOf(XID id, bool bVehicles) {
  // A missing object and an object with no health both come out as 0, as does any type not handled
  // below, so callers that must tell them apart look the id up first.
  const uint16_t uType = id.GetType();
  if (uType == ES_Types::GAME_ZARN) {
    const Zarn* pZarn = ES_GameEntities::FindZarn(id);
    return pZarn != nullptr ? static_cast<float>(pZarn->GetHealth()) : 0.0f;
  }
  // Crate health is scaled to compare with creature health: a crate with 2 left counts as 200.
  if (uType == ES_Types::GAME_CRATE) {
    const BaseCrate* pCrate = ES_GameEntities::FindCrate(id);
    return pCrate != nullptr ? static_cast<float>(pCrate->GetHealth()) * 100.0f : 0.0f;
  }
  if (uType == ES_Types::GAME_VEHICLE) {
    // With bVehicles false a vehicle counts as 0 whatever its health; ES_HealthCompare asks that
    // way, ES_HealthQuerist does not.
    const BaseVehicle* pVehicle = bVehicles ? ES_GameEntities::FindVehicle(id) : nullptr;
    return pVehicle != nullptr ? static_cast<float>(pVehicle->GetHealth()) : 0.0f;
  }
  if (uType == ES_Types::GAME_TEAM) {
    // A negative index means the id matches no team and must not reach GetTeamHealth.
    const int32_t iTeam = ES_GameEntities::FindTeamIndex(id);
    const BaseRoundStats* pStats = BaseRoundStats::GetInstance();
    return iTeam >= 0 && pStats != nullptr ? static_cast<float>(pStats->GetTeamHealth(iTeam)) : 0.0f;
  }
  return 0.0f;
}

// A team object registered under the id (a typeless id with an object is
// reported).
bool IsRegisteredTeam(XID id) {
  // The lookup comes first, so an id with no object under it fails silently and only a typeless id
  // that has one is reported.
  return ES_GameEntities::Find(id) != nullptr && !IsTypeless(id) && id.GetType() == ES_Types::GAME_TEAM;
}

// Teams in the crafting and turn querists are numbered by the id's index - 1.
int32_t TeamOfId(XID id) { return static_cast<int32_t>(id.GetIndex()) - 1; }

// One plain function per querist class, so its address can be passed to RegisterFunction. The
// caller owns the new object.
template <class T>
std::unique_ptr<ES_BaseFunction> Create() {
  return std::make_unique<T>();
}

}  // namespace ES_AvatarsQueristsLocal

namespace ES_QL = ES_AvatarsQueristsLocal;

// --- operators -------------------------------------------------------------------

namespace ES_QueriestOperators {
const ES_QueriestOperator* Get(int32_t iIndex) {
  // Any index outside 0 to kCount - 1 gives null instead of reading past the table; Execute relies
  // on this, as the index is loaded without a range check.
  return iIndex >= 0 && iIndex < kCount ? g_QueriestOperatorTable[iIndex] : nullptr;
}
}  // namespace ES_QueriestOperators

// --- the querist base ------------------------------------------------------------

bool ES_QueristFunction::SerialiserOut(Json::Value& v) const {
  // The base part is written first, then this class's own nested object. SerialiserIn reads the
  // same two keys, so a renamed key has to change in both.
  ES_BaseFunction::SerialiserOut(v);
  v["ES_QueristFunction"]["operatorFunctionIndex"] = static_cast<Json::UInt>(operatorFunctionIndex);
  return true;
}

bool ES_QueristFunction::SerialiserIn(const ES_JsonDocument::Node& v) {
  ES_BaseFunction::SerialiserIn(v);
  operatorFunctionIndex = v.GetMember("ES_QueristFunction").GetMember("operatorFunctionIndex").AsI32(0);
  return true;
}

bool ES_QueristFunction::Execute() {
  // Both values are fetched before the operator is looked up, so their side effects happen even
  // when the index is bad: ES_EventQuerist::GetValue uses up its trigger, and
  // ES_DelayQuerist::GetCompareValue may rewrite its argument.
  const float a = GetValue();
  const float b = GetCompareValue();
  const ES_QueriestOperator* pOperator = ES_QueriestOperators::Get(operatorFunctionIndex);
  if (pOperator == nullptr) {
    // No such comparison: the condition can never hold.
    if (!m_bReportedOperator) QebAssertFailed(ES_QL::kSourceFile, __LINE__, "operatorFunctionIndex < 4");
    // A condition can be evaluated many times while a sequence waits on it, so the flag keeps a
    // bad index to one report per querist.
    m_bReportedOperator = true;
    return false;
  }
  return pOperator->Compare(a, b);
}

// --- the querists ----------------------------------------------------------------

ES_TurnQuerist::ES_TurnQuerist() {
  m_Name = "Check Turn";
  AddArg("Turn", "uint32", &m_Turn, false, 4);
}

float ES_TurnQuerist::GetValue() {
  const BaseRoundStats* pStats = BaseRoundStats::GetInstance();
  // Without round statistics the count is 0, as if no turn had been played.
  return pStats != nullptr ? static_cast<float>(pStats->GetNumTurnsPlayed()) : 0.0f;
}

ES_HealthQuerist::ES_HealthQuerist() {
  m_Name = "Check Health";
  AddArg("ID", "XID", &m_ID, false, 4);
  AddArg("Health", "float32", &m_Health, false, 4);
}

float ES_HealthQuerist::GetValue() {
  if (ES_GameEntities::Find(m_ID) == nullptr) return ES_QL::YesNo(m_Health == 0.0f);
  if (ES_QL::IsTypeless(m_ID)) return 0.0f;
  // Vehicles are counted here, unlike in ES_HealthCompare.
  return ES_QL::HealthOf(m_ID, true);
}

ES_HealthCompare::ES_HealthCompare() {
  m_Name = "Compare Health";
  AddArg("IDA", "XID", &m_IDA, false, 4);
  AddArg("IDB", "XID", &m_IDB, false, 4);
}

// Each side falls back to 0 on its own, so two ids that name nothing compare as equal healths.
float ES_HealthCompare::GetValue() { return ES_QL::IsTypeless(m_IDA) ? 0.0f : ES_QL::HealthOf(m_IDA, false); }
float ES_HealthCompare::GetCompareValue() { return ES_QL::IsTypeless(m_IDB) ? 0.0f : ES_QL::HealthOf(m_IDB, false); }

ES_CollectedQuerist::ES_CollectedQuerist() {
  m_Name = "Check Collected";
  AddArg("ID", "XID", &m_ID, false, 4);
}

float ES_CollectedQuerist::GetValue() {
  // Collected means the crate still exists and has gone inactive. An id that finds no crate
  // answers 0.
  const BaseCrate* pCrate = ES_GameEntities::FindCrate(m_ID);
  return ES_QL::YesNo(pCrate != nullptr && pCrate->GetCrateState() == BaseCrate::kCrateState_Inactive);
}

ES_DelayQuerist::ES_DelayQuerist() {
  m_Name = "Delay";
  AddArg("DelayTime", "float32", &m_DelayTime, false, 4);
  m_bChainNext = true;
}

void ES_DelayQuerist::Activate() {
  // The start time is taken on every call, with no check of m_bActive, so activating a running
  // delay starts the wait again.
  const TaskMan* pTasks = TaskMan::GetInstance();
  m_fStartTime = pTasks != nullptr ? pTasks->GetLogicalTime() : 0.0f;
  m_bActive = true;
}

float ES_DelayQuerist::GetValue() {
  const TaskMan* pTasks = TaskMan::GetInstance();
  // Time elapsed since Activate: started at 12.0 and asked at 14.5, the value is 2.5.
  return (pTasks != nullptr ? pTasks->GetLogicalTime() : 0.0f) - m_fStartTime;
}

// The -1 is stored in the argument itself, so m_DelayTime no longer reads 0 after the first query.
// At an elapsed time of 0 a "greater than" comparison then tests 0 > -1 and holds at once.
float ES_DelayQuerist::GetCompareValue() {
  // No delay at all: any elapsed time, 0 included, has passed it.
  if (m_DelayTime == 0.0f) m_DelayTime = -1.0f;
  return m_DelayTime;
}

float ES_IsDeadQuerist::GetValue() {
  // An object that is no longer registered counts as dead.
  if (ES_GameEntities::Find(m_ID) == nullptr) return 1.0f;
  if (ES_QL::IsTypeless(m_ID)) return 0.0f;
  // The cases use the result of their typed lookup directly. They rest on the Find above having
  // seen an object under this id and on the id's type matching that object.
  switch (m_ID.GetType()) {
    case ES_Types::GAME_ZARN:
      return ES_QL::YesNo(ES_GameEntities::FindZarn(m_ID)->IsOutOfPlay());
    case ES_Types::GAME_CRATE:
    case ES_Types::GAME_VEHICLE:
      return ES_QL::YesNo(ES_GameEntities::FindDestructible(m_ID)->GetHealth() <= 0);
    case ES_Types::GAME_MINE:
    case ES_Types::GAME_BARREL:
      return ES_QL::YesNo(!ES_GameEntities::FindPayload(m_ID)->IsInPlay(false, false));
    case ES_Types::GAME_TEAM:
      // HealthOf also gives 0 when there are no round statistics or the team is unknown, so the
      // team counts as dead then too.
      return ES_QL::YesNo(ES_QL::HealthOf(m_ID, false) == 0.0f);
    case ES_Types::GAME_TARGET: {
      BasePayload* pTarget = ES_GameEntities::FindPayload(m_ID);
      // Either sign is enough: a target can leave play with health left, or be at 0 while still in
      // play.
      return ES_QL::YesNo(pTarget->GetHealth() < 1 || pTarget->IsOutOfPlay());
    }
    default:
      // Any other type counts as alive for as long as it is registered.
      return 0.0f;
  }
}

namespace ES_AvatarsQueristsLocal {
// The creature behind an id of the two vehicle querists, with their reports.
Zarn* ZarnForYesNo(XID id) {
  // Null covers a missing object, a typeless id and an id with no creature behind it, and callers
  // turn it into a 0 answer. The first two are reported. ES_HasEquipped uses this lookup as well.
  if (ES_GameEntities::Find(id) == nullptr) {
    QebAssertFailed(ES_QL::kSourceFile, __LINE__, "entity");
    return nullptr;
  }
  if (ES_QL::IsTypeless(id)) return nullptr;
  return ES_GameEntities::FindZarn(id);
}
}  // namespace ES_AvatarsQueristsLocal

float ES_InVehicleQuerist::GetValue() {
  Zarn* pZarn = ES_QL::ZarnForYesNo(m_ID);
  return ES_QL::YesNo(pZarn != nullptr && pZarn->IsInVehicle());
}

float ES_InStaticGunQuerist::GetValue() {
  Zarn* pZarn = ES_QL::ZarnForYesNo(m_ID);
  return ES_QL::YesNo(pZarn != nullptr && pZarn->IsUsingStaticGun());
}

float ES_RoundEndedQuerist::GetValue() {
  // With no round ender there is nothing to signal the end, so the round counts as still running.
  const BaseRoundEnder* pEnder = BaseRoundEnder::GetInstance();
  return ES_QL::YesNo(pEnder != nullptr && pEnder->IsSignalled(BaseFlowEnder::kEnd_Ended));
}

// --- "Check Trigger Event" ---------------------------------------------------------

ES_EventQuerist::ES_EventQuerist() {
  m_Name = "Check Trigger Event";
  AddArg("Trigger", "XID", &m_Trigger, false, 4);
  AddArg("MessageID", "RTMessageIndex", &m_MessageID, false, 4);
}

// The node holds a pointer to this querist as its delegate, so the slot has to be given up before
// the object goes.
ES_EventQuerist::~ES_EventQuerist() { RemoveListener(); }

void ES_EventQuerist::Activate() {
  // A second call would take another delegate slot and overwrite the number of the first, which
  // could then no longer be released.
  if (m_bActive) return;
  // Set before the node lookup, so a missing node is reported once per activation and not tried
  // again until Deactivate has run.
  m_bActive = true;
  WS_RSGNodeTrigger* pNode = ES_GameEntities::FindNode(m_Trigger);
  if (pNode == nullptr) {
    QebAssertFailed(ES_QL::kSourceFile, __LINE__, "0 && \"CHECK TRIGGER EVENT IS REFERENCING A NULL TRIGGER NODE\"");
    return;
  }
  // A negative slot means the node did not take the delegate. The hash is still worked out, but no
  // message will arrive, and RemoveListener skips the negative slot.
  m_iDelegateSlot = pNode->AddDelegate(this);
  if (m_iDelegateSlot < 0) QebAssertFailed(ES_QL::kSourceFile, __LINE__, "0 && \"FAILED TO ADD EVENT DELEGATE\"");
  // Message ids count from 1: id 3 is message 2. Id 0 wraps to the largest unsigned value and
  // fails the range check below with the ids that are too high.
  const uint32_t uMessage = m_MessageID - 1u;
  if (uMessage >= pNode->GetRTMessageCount()) {
    // No such message on the node: nothing it sends can be the one.
    QebAssertFailed(ES_QL::kSourceFile, __LINE__, "(MessageID - 1) < triggerNode->GetRTMessageCount()");
    // The listener stays attached, but OnTriggered drops messages that carry this hash, so nothing
    // can match it.
    m_uExpectedHash = RT_Message::INVALID_HASH;
    return;
  }
  const RT_Message& rMessage = pNode->GetRTMessageRef(uMessage);
  if (rMessage.m_uNameHash == RT_Message::INVALID_HASH)
    QebAssertFailed(ES_QL::kSourceFile, __LINE__, "m_uNameHash != INVALID_HASH");
  m_uExpectedHash = rMessage.m_uNameHash;
  if (m_uExpectedHash == RT_Message::INVALID_HASH)
    QebAssertFailed(ES_QL::kSourceFile, __LINE__, "RTMessageHash != INVALID_HASH");
}

void ES_EventQuerist::OnTriggered(const RT_Message& message) {
  if (message.m_uNameHash == RT_Message::INVALID_HASH) {
    QebAssertFailed(ES_QL::kSourceFile, __LINE__, "m_uNameHash != INVALID_HASH");
    return;
  }
  // The flag only latches: several matching messages between two queries count as one.
  if (message.m_uNameHash == m_uExpectedHash) m_bTriggered = true;
}

float ES_EventQuerist::GetValue() {
  // Reading clears the flag, so one trigger satisfies one query. A second read in the same step
  // would answer 0.
  const bool bTriggered = m_bTriggered;
  m_bTriggered = false;
  return ES_QL::YesNo(bTriggered);
}

void ES_EventQuerist::RemoveListener() {
  // The node is looked up again by id, not through a stored pointer, so one that has since gone is
  // simply skipped. No lookup is made once the event system has no instance, which matters for the
  // call from the destructor.
  if (m_iDelegateSlot >= 0 && m_iDelegateSlot < static_cast<int32_t>(WS_RSGNodeTrigger::kMaxDelegates))
    if (ES_System::PeekInstance() != nullptr)
      if (WS_RSGNodeTrigger* pNode = ES_GameEntities::FindNode(m_Trigger))
        pNode->RemoveDelegate(static_cast<uint32_t>(m_iDelegateSlot));
  // Forgetting the slot makes a repeated call harmless, as when the destructor follows Deactivate.
  m_iDelegateSlot = -1;
}

void ES_EventQuerist::Deactivate() {
  // Clearing m_bActive lets the next Activate attach again and work out the expected hash afresh.
  m_bActive = false;
  m_bTriggered = false;
  RemoveListener();
}

// Only a trigger not yet read is dropped. The listener stays attached and the querist stays
// active, so later messages still count.
void ES_EventQuerist::Reset() { m_bTriggered = false; }

// --- the rest ---------------------------------------------------------------------

float ES_IsGoingToDieQuerist::GetValue() {
  // As in ES_IsDeadQuerist, an object that is gone has already met its end.
  if (ES_GameEntities::Find(m_ID) == nullptr) return 1.0f;
  if (ES_QL::IsTypeless(m_ID)) return 0.0f;
  switch (m_ID.GetType()) {
    case ES_Types::GAME_ZARN:
    case ES_Types::GAME_CRATE:
    case ES_Types::GAME_VEHICLE: {
      const DestructibleEntity* pEntity = ES_GameEntities::FindDestructible(m_ID);
      // Damage equal to health is enough: 40 pending against 40 health answers 1. An entity
      // already at 0 answers 1 with nothing pending.
      return ES_QL::YesNo(pEntity->GetTotalPendingDamage() >= pEntity->GetHealth());
    }
    // Mines and barrels are not judged by pending damage; being out of play decides, the same test
    // as in ES_IsDeadQuerist.
    case ES_Types::GAME_MINE:
    case ES_Types::GAME_BARREL:
      return ES_QL::YesNo(!ES_GameEntities::FindPayload(m_ID)->IsInPlay(false, false));
    case ES_Types::GAME_TEAM: {
      // Pending damage is summed over the creatures of this team and held against the team's total
      // health: 30 and 50 pending against a total of 80 answers 1. The totals alone are compared,
      // not creature by creature. Without a ZarnMan the sum stays 0.
      const int32_t iTeam = ES_GameEntities::FindTeamIndex(m_ID);
      int32_t iPending = 0;
      if (const ZarnMan* pZarns = ZarnMan::GetInstance())
        for (int32_t i = 0; i < pZarns->GetNumZarns(); ++i)
          if (Zarn* pZarn = pZarns->GetZarnEntity(i); pZarn != nullptr && pZarn->GetTeamIndex() == iTeam)
            iPending += pZarn->GetTotalPendingDamage();
      return ES_QL::YesNo(static_cast<float>(iPending) >= ES_QL::HealthOf(m_ID, false));
    }
    default:
      return 0.0f;
  }
}

ES_HasEquipped::ES_HasEquipped() {
  m_Name = "Check Equipped Weapon";
  AddArg("Equip", "EquipEnum", &m_Equip, true, 4);
}

float ES_HasEquipped::GetValue() {
  const Zarn* pZarn = ES_QL::ZarnForYesNo(m_ID);
  // m_Equip holds the equipment id plus 1, so the creature's id is raised to match: current
  // equipment 4 fits a stored 5.
  return ES_QL::YesNo(pZarn != nullptr && m_Equip == pZarn->GetCurrentEquip() + 1);
}

ES_HasAnimFinished::ES_HasAnimFinished() {
  m_Name = "Has Animation Finished";
  AddArg("AnimName", "XString", &m_AnimName, false, 4);
}

float ES_HasAnimFinished::GetValue() {
  if (ES_GameEntities::Find(m_ID) == nullptr) {
    QebAssertFailed(ES_QL::kSourceFile, __LINE__, "entity");
    return 0.0f;
  }
  // An id of another type answers 0 without a report; only a missing object is reported.
  if (ES_QL::IsTypeless(m_ID) || m_ID.GetType() != ES_Types::WS_TYPE_NODE_QEB_OBJECT) return 0.0f;
  // The cast gives null when the lookup finds no node or one of another class, and the answer is
  // then 0.
  const auto* pObject = dynamic_cast<const WS_RSGNodeQEBObject*>(ES_GameEntities::FindNode(m_ID));
  return ES_QL::YesNo(pObject != nullptr && pObject->IsNamedAnimationFinished(m_AnimName.c_str()));
}

ES_IsCraftingQueriest::ES_IsCraftingQueriest() {
  m_Name = "Is Crafting";
  AddArg("WeaponID", "EquipEnum", &m_WeaponID, true, 4);
  AddArg("CheckCrafting", "bool", &m_CheckCrafting, false, 1);
  AddArg("CheckDismantling", "bool", &m_CheckDismantling, false, 1);
}

float ES_IsCraftingQueriest::GetValue() {
  if (!ES_QL::IsRegisteredTeam(m_ID)) return 0.0f;
  const CraftingMan* pCrafting = CraftingMan::GetInstance();
  if (pCrafting == nullptr) return 0.0f;
  const int32_t iTeam = ES_QL::TeamOfId(m_ID);
  // The "any" value has to be tested before the 1 is taken off, since 36 - 1 would be passed on as
  // an ordinary equipment id. With both check flags off, either branch answers 0.
  if (m_WeaponID != ES_QL::kAnyEquip)
    return ES_QL::YesNo((m_CheckCrafting && pCrafting->IsCraftingEquip(iTeam, m_WeaponID - 1)) ||
                 (m_CheckDismantling && pCrafting->IsDismantlingEquip(iTeam, m_WeaponID - 1)));
  return ES_QL::YesNo((m_CheckCrafting && pCrafting->IsCrafting(iTeam)) ||
               (m_CheckDismantling && pCrafting->IsDismantling(iTeam)));
}

ES_IsDismantlingQueriest::ES_IsDismantlingQueriest() {
  m_Name = "Is Dismantling";
  AddArg("WeaponID", "EquipEnum", &m_WeaponID, true, 4);
}

float ES_IsDismantlingQueriest::GetValue() {
  if (!ES_QL::IsRegisteredTeam(m_ID)) return 0.0f;
  const CraftingMan* pCrafting = CraftingMan::GetInstance();
  if (pCrafting == nullptr) return 0.0f;
  const int32_t iTeam = ES_QL::TeamOfId(m_ID);
  // The same choice as in ES_IsCraftingQueriest, for dismantling alone and without flags.
  return ES_QL::YesNo(m_WeaponID != ES_QL::kAnyEquip ? pCrafting->IsDismantlingEquip(iTeam, m_WeaponID - 1)
                                       : pCrafting->IsDismantling(iTeam));
}

float ES_IsTeamsTurn::GetValue() {
  if (!ES_QL::IsRegisteredTeam(m_ID)) return 0.0f;
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  // Id index 1 is team 0. The turn's team index is cast to signed because an id with index 0 gives
  // -1.
  return ES_QL::YesNo(pTurn != nullptr && ES_QL::TeamOfId(m_ID) == static_cast<int32_t>(pTurn->GetCurrentTeamIndex()));
}

// Serves both axes: iAxis 0 reads x, any other value reads y, and pszArg names the position
// argument for that axis.
ES_CheckPositionQueriest::ES_CheckPositionQueriest(const char* pszName, const char* pszArg, int32_t iAxis)
    : m_iAxis(iAxis) {
  m_Name = pszName;
  AddArg("ID", "XID", &m_ID, false, 4);
  AddArg(pszArg, "float32", &m_Position, false, 4);
}

float ES_CheckPositionQueriest::GetValue() {
  if (ES_GameEntities::Find(m_ID) == nullptr) return 1.0f;
  if (ES_QL::IsTypeless(m_ID)) return 0.0f;
  DestructibleEntity* pEntity = ES_GameEntities::FindDestructible(m_ID);
  // A registered object that is not a destructible entity has no position to read here and gives
  // 0.
  if (pEntity == nullptr) return 0.0f;
  const CollisionVec2 p = pEntity->GetPosition();
  return m_iAxis == 0 ? p.x : p.y;
}

// Only registration counts. A typeless id with an object under it answers 1 here, though most
// other querists turn it away.
float ES_IsValidEntity::GetValue() { return ES_QL::YesNo(ES_GameEntities::Find(m_ID) != nullptr); }

ES_IsEquipInUse::ES_IsEquipInUse() {
  m_Name = "Is Equip In Use";
  AddArg("Equip", "EquipEnum", &m_Equip, true, 4);
}

float ES_IsEquipInUse::GetValue() {
  // A specific equipment has to pass the gadget check first; "any" goes straight to the turn's own
  // state.
  if (m_Equip != ES_QL::kAnyEquip) {
    const GadgetMan* pGadgets = GadgetMan::GetInstance();
    const int32_t iEquip = m_Equip - 1;
    // Keeps ids outside the equipment range away from GetGadgetType: a stored 0 becomes -1 and
    // gets kind -1.
    const bool bKnown = iEquip >= 0 && iEquip < EquipEnum::kEquip_Max;
    const int32_t iKind = bKnown ? static_cast<int32_t>(EquipEnum::GetGadgetType(iEquip)) : -1;
    // The match is on gadget type, not on equipment id, so equipments that share a type cannot be
    // told apart.
    if (pGadgets == nullptr || iKind != pGadgets->GetCurrentGadgetType()) return 0.0f;
  }
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  return ES_QL::YesNo(pTurn != nullptr && pTurn->IsEquipInUse());
}

// --- the family --------------------------------------------------------------------

namespace ES_AvatarsQuerists {
// Indices run from 1 to 20 without a gap, and each has to stay unique within the family. Where a
// constructor above sets m_Name, the name here is the same text.
void Register(ES_AvatarRegistrySystem& r) {
  constexpr uint16_t kFamily = ES_Types::ES_TYPE_FUNC_QUERIST;
  r.RegisterFunction(kFamily, 1, "Check Turn", &ES_QL::Create<ES_TurnQuerist>);
  r.RegisterFunction(kFamily, 2, "Check Health", &ES_QL::Create<ES_HealthQuerist>);
  r.RegisterFunction(kFamily, 3, "Compare Health", &ES_QL::Create<ES_HealthCompare>);
  r.RegisterFunction(kFamily, 4, "Check Collected", &ES_QL::Create<ES_CollectedQuerist>);
  r.RegisterFunction(kFamily, 5, "Delay", &ES_QL::Create<ES_DelayQuerist>);
  r.RegisterFunction(kFamily, 6, "Is Dead", &ES_QL::Create<ES_IsDeadQuerist>);
  r.RegisterFunction(kFamily, 7, "Is in Vehicle", &ES_QL::Create<ES_InVehicleQuerist>);
  r.RegisterFunction(kFamily, 8, "Is in Static Gun", &ES_QL::Create<ES_InStaticGunQuerist>);
  r.RegisterFunction(kFamily, 9, "Has Round Ended", &ES_QL::Create<ES_RoundEndedQuerist>);
  r.RegisterFunction(kFamily, 10, "Check Trigger Event", &ES_QL::Create<ES_EventQuerist>);
  r.RegisterFunction(kFamily, 11, "Is Going To Die", &ES_QL::Create<ES_IsGoingToDieQuerist>);
  r.RegisterFunction(kFamily, 12, "Check Equipped Weapon", &ES_QL::Create<ES_HasEquipped>);
  r.RegisterFunction(kFamily, 13, "Has Animation Finished", &ES_QL::Create<ES_HasAnimFinished>);
  r.RegisterFunction(kFamily, 14, "Is Crafting", &ES_QL::Create<ES_IsCraftingQueriest>);
  r.RegisterFunction(kFamily, 15, "Is Dismantling", &ES_QL::Create<ES_IsDismantlingQueriest>);
  r.RegisterFunction(kFamily, 16, "Is Teams Turn", &ES_QL::Create<ES_IsTeamsTurn>);
  r.RegisterFunction(kFamily, 17, "Check X Position", &ES_QL::Create<ES_CheckXPositionQueriest>);
  r.RegisterFunction(kFamily, 18, "Check Y Position", &ES_QL::Create<ES_CheckYPositionQueriest>);
  r.RegisterFunction(kFamily, 19, "Is Valid Entity", &ES_QL::Create<ES_IsValidEntity>);
  r.RegisterFunction(kFamily, 20, "Is Equip In Use", &ES_QL::Create<ES_IsEquipInUse>);
}
}  // namespace ES_AvatarsQuerists
