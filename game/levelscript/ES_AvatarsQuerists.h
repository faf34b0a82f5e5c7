// The querists: the conditions of level scripts. An event whose function is
// a querist holds its sequence until the condition holds. Each querist takes
// a value from the game (a turn count, a health, a position, a yes/no answer
// as 1 or 0) and a value to compare it with, and compares them with the
// operator chosen for its event ("Greater Than" unless the file says
// otherwise). Yes/no querists compare with 1: "Equal To" completes on yes,
// "Less Than" and "Different Than" on no, "Greater Than" never.
#pragma once

#include <cstdint>

#include "common/eventsystem/ES_BaseFunction.h"
#include "common/eventsystem/ES_QueriestOperator.h"
#include "common/eventsystem/XID.h"
#include "common/worldsystem/WS_RSGNodeTrigger.h"
#include "qeb/xbase/XString.h"

class ES_AvatarRegistrySystem;

namespace ES_QueriestOperators {
// The operator of the index in this unit's table (0 "Greater Than", 1
// "Equal To", 2 "Less Than", 3 "Different Than"); null outside 0..3.
const ES_QueriestOperator* Get(int32_t iIndex);
}  // namespace ES_QueriestOperators

class ES_QueristFunction : public ES_BaseFunction {
 public:
  // Writes the arguments, then "ES_QueristFunction"/"operatorFunctionIndex"
  // (unsigned); reads it back signed, 0 when missing.
  using ES_BaseFunction::SerialiserIn;
  bool SerialiserIn(const ES_JsonDocument::Node& v) override;
  bool SerialiserOut(Json::Value& v) const override;
  // Compares GetValue with GetCompareValue (in that order) by the event's
  // operator. An operator index outside the table never completes (reported
  // once).
  bool Execute() override;
  void AcquireIDs() override {}

  virtual float GetValue() = 0;
  virtual float GetCompareValue() = 0;

  int32_t GetOperatorIndex() const { return operatorFunctionIndex; }
  void SetOperatorIndex(int32_t iIndex) { operatorFunctionIndex = iIndex; }

 protected:
  int32_t operatorFunctionIndex = 0;

 private:
  bool m_bReportedOperator = false;
};

// "Check Turn": the round's turn count against Turn.
class ES_TurnQuerist : public ES_QueristFunction {
 public:
  ES_TurnQuerist();
  float GetValue() override;
  float GetCompareValue() override { return static_cast<float>(m_Turn); }

 private:
  uint32_t m_Turn = 0;
};

// "Check Health": the object's health against Health (no object: 1 when
// Health is 0, else 0).
class ES_HealthQuerist : public ES_QueristFunction {
 public:
  ES_HealthQuerist();
  float GetValue() override;
  float GetCompareValue() override { return m_Health; }

 private:
  XID m_ID;
  float m_Health = 0.0f;
};

// "Compare Health": IDA's health against IDB's (vehicles count 0).
class ES_HealthCompare : public ES_QueristFunction {
 public:
  ES_HealthCompare();
  float GetValue() override;
  float GetCompareValue() override;

 private:
  XID m_IDA;
  XID m_IDB;
};

// "Check Collected": 1 when the crate is no longer in play.
class ES_CollectedQuerist : public ES_QueristFunction {
 public:
  ES_CollectedQuerist();
  float GetValue() override;
  float GetCompareValue() override { return 1.0f; }

 private:
  XID m_ID;
};

// "Delay": the logical time since Activate against DelayTime (0 becomes -1,
// which has passed at once). Chains the next event in the same step.
class ES_DelayQuerist : public ES_QueristFunction {
 public:
  ES_DelayQuerist();
  void Activate() override;
  float GetValue() override;
  float GetCompareValue() override;
  float GetDelayTime() const { return m_DelayTime; }

 private:
  float m_DelayTime = 0.0f;
  float m_fStartTime = 0.0f;
};

// The yes/no querists about one object id compare with 1.
class ES_IdYesNoQuerist : public ES_QueristFunction {
 public:
  float GetCompareValue() override { return 1.0f; }

 protected:
  ES_IdYesNoQuerist() { AddArg("ID", "XID", &m_ID, false, 4); }
  XID m_ID;
};

// "Is Dead".
class ES_IsDeadQuerist : public ES_IdYesNoQuerist {
 public:
  ES_IsDeadQuerist() { m_Name = "Is Dead"; }
  float GetValue() override;
};

// "Is in Vehicle".
class ES_InVehicleQuerist : public ES_IdYesNoQuerist {
 public:
  ES_InVehicleQuerist() { m_Name = "Is in Vehicle"; }
  float GetValue() override;
};

// "Is in Static Gun".
class ES_InStaticGunQuerist : public ES_IdYesNoQuerist {
 public:
  ES_InStaticGunQuerist() { m_Name = "Is in Static Gun"; }
  float GetValue() override;
};

// "Has Round Ended".
class ES_RoundEndedQuerist : public ES_QueristFunction {
 public:
  ES_RoundEndedQuerist() { m_Name = "Has Round Ended"; }
  float GetValue() override;
  float GetCompareValue() override { return 1.0f; }
};

// "Check Trigger Event": 1 when the trigger node sent the chosen message
// since the last read (reading clears it). Listens on the node from Activate
// until Deactivate.
class ES_EventQuerist : public ES_QueristFunction, public WS_TriggeredDelegate {
 public:
  ES_EventQuerist();
  ~ES_EventQuerist() override;
  void Activate() override;
  void Deactivate() override;
  void Reset() override;
  float GetValue() override;
  float GetCompareValue() override { return 1.0f; }
  void OnTriggered(const RT_Message& message) override;

  int32_t GetDelegateSlot() const { return m_iDelegateSlot; }

 private:
  void RemoveListener();

  XID m_Trigger;
  uint32_t m_MessageID = 0xFFFFFFFFu;
  bool m_bTriggered = false;
  uint32_t m_uExpectedHash = RT_Message::INVALID_HASH;
  int32_t m_iDelegateSlot = -1;
};

// "Is Going To Die": the pending damage reaches the health.
class ES_IsGoingToDieQuerist : public ES_IdYesNoQuerist {
 public:
  ES_IsGoingToDieQuerist() { m_Name = "Is Going To Die"; }
  float GetValue() override;
};

// "Check Equipped Weapon".
class ES_HasEquipped : public ES_IdYesNoQuerist {
 public:
  ES_HasEquipped();
  float GetValue() override;

 private:
  int32_t m_Equip = 35;
};

// "Has Animation Finished".
class ES_HasAnimFinished : public ES_IdYesNoQuerist {
 public:
  ES_HasAnimFinished();
  float GetValue() override;

 private:
  XString m_AnimName;
};

// "Is Crafting".
class ES_IsCraftingQueriest : public ES_IdYesNoQuerist {
 public:
  ES_IsCraftingQueriest();
  float GetValue() override;

 private:
  int32_t m_WeaponID = 35;
  bool m_CheckCrafting = true;
  bool m_CheckDismantling = false;
};

// "Is Dismantling".
class ES_IsDismantlingQueriest : public ES_IdYesNoQuerist {
 public:
  ES_IsDismantlingQueriest();
  float GetValue() override;

 private:
  int32_t m_WeaponID = 35;
};

// "Is Teams Turn": the team id's index is the current team's index + 1.
class ES_IsTeamsTurn : public ES_IdYesNoQuerist {
 public:
  ES_IsTeamsTurn() { m_Name = "Is Teams Turn"; }
  float GetValue() override;
};

// "CheckX Position" / "CheckY Position": the object's position on one axis
// against the argument (no object: 1).
class ES_CheckPositionQueriest : public ES_QueristFunction {
 public:
  float GetValue() override;
  float GetCompareValue() override { return m_Position; }

 protected:
  ES_CheckPositionQueriest(const char* pszName, const char* pszArg, int32_t iAxis);

 private:
  XID m_ID;
  float m_Position = 0.0f;
  int32_t m_iAxis;
};

class ES_CheckXPositionQueriest : public ES_CheckPositionQueriest {
 public:
  ES_CheckXPositionQueriest() : ES_CheckPositionQueriest("CheckX Position", "XPosition", 0) {}
};

class ES_CheckYPositionQueriest : public ES_CheckPositionQueriest {
 public:
  ES_CheckYPositionQueriest() : ES_CheckPositionQueriest("CheckY Position", "YPosition", 1) {}
};

// "Is Valid Entity": an object is registered under the id.
class ES_IsValidEntity : public ES_IdYesNoQuerist {
 public:
  ES_IsValidEntity() { m_Name = "Is Valid Entity"; }
  float GetValue() override;
};

// "Is Equip In Use": the current equipment (of Equip's gadget kind, or any
// for 36) is in use.
class ES_IsEquipInUse : public ES_QueristFunction {
 public:
  ES_IsEquipInUse();
  float GetValue() override;
  float GetCompareValue() override { return 1.0f; }

 private:
  int32_t m_Equip = 35;
};

namespace ES_AvatarsQuerists {
// The 20 querists under ES_TYPE_FUNC_QUERIST, indices 1 to 20.
void Register(ES_AvatarRegistrySystem& rRegistry);
}  // namespace ES_AvatarsQuerists
