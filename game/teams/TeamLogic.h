// The per-team state of a round: each team's units (alive, taking turns,
// selection-locked), whose turn comes next over alliances, teams and units,
// each team's ammunition and delays of the 126 kinds of equipment, its
// crafting ingredients and five upgraded-weapon slots, and which teams are
// out of play. The whole is one 4,252-byte logical block, snapshotted,
// checksummed and compared between machines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/tasktree/BaseEntity.h"
#include "qeb/xapp/XEntityClass.h"
#include "qeb/xbase/XString.h"

class DestructibleEntity;

class TeamLogic : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(TeamLogic, XEntityClass)

 public:
  static constexpr int32_t kMaxTeams = 6;
  static constexpr uint32_t kMaxTeamsPerRound = 6;
  static constexpr uint32_t kMaxZarnsPerRound = 48;
  static constexpr int32_t kEquip_Max = 126;
  static constexpr int32_t kEquip_Nothing = 35;
  static constexpr uint32_t kIngredientTypes = 4;
  static constexpr uint32_t kMaxUpgradedWeaponTypes = 5;
  static constexpr uint8_t kAmmo_Unlimited = 255;
  static constexpr uint8_t kDelay_Never = 255;

  struct UpgradeSlot {
    int32_t m_Equip;
    uint8_t m_Ready;
    uint8_t m_Pad[3];
  };
  struct TeamRecord {
    int32_t m_TeamIndex;
    uint32_t m_UnitCount;
    int32_t m_ZarnIndex[kMaxZarnsPerRound];
    uint8_t m_Alive[kMaxZarnsPerRound];
    uint8_t m_TakesTurns[kMaxZarnsPerRound];
    uint8_t m_SelectLocked[kMaxZarnsPerRound];
    int32_t m_Reserved;
    uint8_t m_Out;
    uint8_t m_Ammo[kEquip_Max];
    uint8_t m_Delay[kEquip_Max];
    uint8_t m_Pad601[3];
    uint32_t m_Ingredients[kIngredientTypes];
    UpgradeSlot m_Slots[kMaxUpgradedWeaponTypes];
    uint8_t m_RewardBazooka;
    uint8_t m_RewardGrenade;
    uint8_t m_Pad662[2];
  };
  struct TeamData {
    int32_t m_CurrentAlliance;
    int32_t m_AllianceTeamPos[kMaxTeams];
    int32_t m_CurrentUnit[kMaxTeams];
    TeamRecord m_Teams[kMaxTeams];
    int32_t m_ZarnTeam[kMaxZarnsPerRound];
    int32_t m_AllianceOrder[kMaxTeams];
  };
  static constexpr uint32_t kOwnDataSize = sizeof(TeamData);

  TeamLogic();
  ~TeamLogic() override;
  static TeamLogic* GetInstance() { return c_pTheInstance; }

  void Initialize() override;
  // Each tick: a surrender a peer sent, crafted weapons used up, and the
  // team-health lighting on lit mice and mouse mats.
  float LogicUpdate(float fLogicalTime) override;
  // Removes the lighting effects.
  void OnRemoved() override;

  // The four lighting effects (local team's mouse strip and mouse-mat strip,
  // then the current team's), -1 without lighting. Local to this machine.
  static constexpr uint32_t kLightingEffects = 4;
  int32_t GetLightingEffectId(uint32_t uIndex) const {
    return uIndex < kLightingEffects ? m_LightingIds[uIndex] : -1;
  }

  // --- turn order ---
  bool FindNextTurn(int32_t& iAlliance, int32_t& iTeam, int32_t& iZarn, int32_t& iUnit) const;
  void AdvanceTurn();
  void OnTurnStart();
  void OnTurnOver() {}
  void OnRoundEnd() {}
  void SetCurrentUnit(uint32_t uTeam, uint32_t uUnit);
  void SetCurrentAlliance(int32_t iAlliance);
  int32_t GetNextTurnZarn(uint32_t uTeam) const;

  // --- units ---
  int32_t GetZarnIndex(int32_t iTeam, int32_t iUnit) const;
  int32_t GetTeamOfZarn(int32_t iZarn) const;
  int32_t GetUnitOfZarn(int32_t iZarn) const;
  void SetUnitAlive(uint32_t uTeam, uint32_t uUnit, bool bAlive);
  // The unit's flag, and (until the creature manager keeps the flags) the
  // creature's own state when the creature manager exists.
  bool IsUnitAlive(uint32_t uTeam, uint32_t uUnit) const;
  void SetUnitTakesTurns(uint32_t uTeam, uint32_t uUnit, bool bTakes);
  bool GetUnitTakesTurns(uint32_t uTeam, uint32_t uUnit) const;
  void SetUnitSelectLocked(bool bLocked, uint32_t uTeam, uint32_t uUnit);
  bool IsUnitSelectLocked(uint32_t uTeam, uint32_t uUnit) const;
  bool IsUnitTurnable(uint32_t uTeam, uint32_t uUnit) const;
  bool CanSelectUnit(uint32_t uTeam, uint32_t uUnit) const;
  // CanSelectUnit for the creature's team and unit; false for none.
  bool CanSelectZarn(DestructibleEntity* pZarn) const;

  // --- teams and alliances ---
  bool IsTeamOut(uint32_t uTeam) const;
  int32_t CountLivingUnits(uint32_t uTeam) const;
  int32_t CountDeadUnits(uint32_t uTeam) const;
  int32_t CountTurnableUnits(uint32_t uTeam) const;
  int32_t CountNonTurnableUnits(uint32_t uTeam) const;
  bool IsTeamInPlay(uint32_t uTeam) const;
  bool IsTeamPlayable(uint32_t uTeam) const;
  bool IsAllianceInPlay(uint32_t uAlliance) const;
  bool AllianceHasTurnableUnits(uint32_t uAlliance) const;
  uint32_t CountAlliancesInPlay() const;
  uint32_t CountAlliancesOutOfPlay() const;
  uint32_t CountAlliancesWithTurnableUnits() const;
  uint32_t CountAlliancesWithoutTurnableUnits() const;
  // Over the match's teams, whether out of play or not.
  uint32_t CountTeamsWithLivingUnits() const;
  uint32_t CountTeamsWithoutLivingUnits() const;
  uint32_t CountTeamsWithTurnableUnits() const;
  uint32_t CountTeamsWithoutTurnableUnits() const;
  int32_t FindEnemyTeam(uint32_t uTeam) const;
  int32_t FindEnemyZarn(int32_t iZarn) const;
  // Takes the team out of play (once), sets the turn timer running, clears
  // equipment in use and ends the current turn through the turn ender. The
  // reason goes to the log only.
  void Surrender(uint32_t uTeam, const char* pszReason);
  // A peer's surrender: an index outside the match's teams is ignored.
  void ApplyNetworkSurrender(uint32_t uTeam);
  const std::string& GetLastKnockOutReason() const { return m_strLastReason; }


  // --- ammunition and delays ---
  uint8_t GetAmmo(uint32_t uTeam, int32_t iEquip) const;
  uint8_t GetEquipDelay(uint32_t uTeam, int32_t iEquip) const;
  // The same for the team whose turn it is; 0 without turn statistics or
  // while no team plays.
  uint8_t GetCurrentTeamAmmo(int32_t iEquip) const;
  uint8_t GetCurrentTeamEquipDelay(int32_t iEquip) const;
  void AddAmmo(uint32_t uTeam, int32_t iEquip, uint8_t uCount);
  // A collected quantity: 255 or more is unlimited.
  void AddEquipment(uint32_t uTeam, int32_t iEquip, uint32_t uQuantity) {
    AddAmmo(uTeam, iEquip, uQuantity >= kAmmo_Unlimited ? kAmmo_Unlimited : static_cast<uint8_t>(uQuantity));
  }
  void SetAmmo(uint32_t uTeam, int32_t iEquip, uint8_t uCount);
  void SubtractAmmo(uint32_t uTeam, int32_t iEquip, uint8_t uCount);
  void SetEquipDelay(uint32_t uTeam, int32_t iEquip, uint8_t uDelay);
  // The same for the team whose turn it is; nothing while no team plays.
  void AddCurrentTeamAmmo(int32_t iEquip, uint8_t uCount);
  void SetCurrentTeamAmmo(int32_t iEquip, uint8_t uCount);
  void SubtractCurrentTeamAmmo(int32_t iEquip, uint8_t uCount);
  void SetCurrentTeamEquipDelay(int32_t iEquip, uint8_t uDelay);
  bool IsEquipAvailable(uint32_t uTeam, int32_t iEquip) const;
  // Counts the team's delays down one turn; answers the lowest equipment id
  // this made available (the one announced), or -1.
  // A freed equipment is announced by the commentary ("Com.DelayOver.").
  int32_t ReleaseDelays(uint32_t uTeam);
  // The name the commentary gives the team.
  static XString GetTeamDisplayName(uint32_t uTeam);
  bool IsEquipNew(uint32_t uTeam, int32_t iEquip) const;
  void SetEquipNew(uint32_t uTeam, int32_t iEquip);
  void ClearEquipNew(uint32_t uTeam, int32_t iEquip);

  // --- crafting ---
  void GetCraftingIngredients(uint32_t uTeam, uint32_t (&aCounts)[kIngredientTypes]) const;
  void AddIngredients(uint32_t uTeam, const uint32_t (&aCounts)[kIngredientTypes]);
  void SubtractIngredients(uint32_t uTeam, const uint32_t (&aCounts)[kIngredientTypes]);
  bool IsIngredientNew(uint32_t uTeam, uint32_t uType) const;
  void SetIngredientNew(uint32_t uTeam, uint32_t uType);
  void ClearIngredientNew(uint32_t uTeam, uint32_t uType);
  void AddUpgradedWeapon(uint32_t uTeam, int32_t iEquip);
  void CancelUpgradedWeapon(uint32_t uTeam, int32_t iEquip);
  void CompleteUpgradedWeapon(uint32_t uTeam, int32_t iEquip);
  void RemoveUpgradedWeapon(uint32_t uTeam, int32_t iEquip);
  bool HasUpgradedWeapon(uint32_t uTeam, int32_t iEquip) const;
  bool HasFreeUpgradeSlot(uint32_t uTeam) const { return GetFreeUpgradeSlot(uTeam) >= 0; }
  int32_t GetFreeUpgradeSlot(uint32_t uTeam) const;
  int32_t GetUpgradeSlotEquip(uint32_t uTeam, uint32_t uSlot) const;
  bool IsUpgradeSlotReady(uint32_t uTeam, uint32_t uSlot) const;
  void SetPendingCraft(uint32_t uTeam, int32_t iEquip, uint32_t uSlot);
  void ClearPendingCraft();
  bool HasPendingCraft() const { return m_iPendingSlot != -1; }
  // The equipment a team crafted last (for its speech when it is fired);
  // not part of the logical block. Nothing (35) for a bad team.
  void SetLastCraftedEquip(uint32_t uTeam, int32_t iEquip);
  int32_t GetLastCraftedEquip(uint32_t uTeam) const;
  // The weapon the team's weapons panel is to mark the next time it stands
  // open (kEquip_Nothing for none): a crafted weapon, once it is ready.
  // What the HUD reads, not the round's logical data.
  int32_t GetPendingFocusEquip(uint32_t uTeam) const;
  void SetPendingFocusEquip(uint32_t uTeam, int32_t iEquip);

  // Whether a block from outside (a snapshot, a peer's repair) holds only
  // counts and indices within their ranges.
  static bool IsValidBlock(const TeamData& rData);
  const TeamData& GetData() const { return m_Ld; }

  // Every write of the block is one of this class's functions, and each
  // marks it: a quiet manager keeps its per-tick checksum hash.
  bool MarksLogicalWrites() const override { return true; }
  TASK_DECLARE_LOGICAL_DATA()

 private:
  bool TeamOk(uint32_t uTeam, int32_t iLine) const;
  bool EquipOk(uint32_t uTeam, int32_t iEquip, int32_t iLine) const;
  bool IngredientOk(uint32_t uTeam, uint32_t uType, int32_t iLine) const;
  uint32_t NumAlliances() const;
  const UpgradeSlot* FindSlot(uint32_t uTeam, uint32_t uSlot, bool* pPending) const;
  // The records from the match specification, in alliance order.
  void BuildTeams();
  void ShuffleAlliances();
  void RegisterTeams();
  void UnregisterTeams();
  void AnnounceDelayOver(uint32_t uTeam);
  void AddLightingEffects();
  void RemoveLightingEffects();
  void UpdateLighting();

  TeamData m_Ld;
  std::string m_strLastReason;
  uint8_t m_EquipNew[kMaxTeams][kEquip_Max] = {};
  uint8_t m_IngredientNew[kMaxTeams][kIngredientTypes] = {};
  int32_t m_iPendingEquip = kEquip_Nothing;
  int32_t m_iPendingSlot = -1;
  int32_t m_iPendingTeam = -1;
  int32_t m_LastCrafted[kMaxTeams] = {kEquip_Nothing, kEquip_Nothing, kEquip_Nothing,
                                      kEquip_Nothing, kEquip_Nothing, kEquip_Nothing};
  int32_t m_PendingFocus[kMaxTeams] = {kEquip_Nothing, kEquip_Nothing, kEquip_Nothing,
                                       kEquip_Nothing, kEquip_Nothing, kEquip_Nothing};
  int32_t m_LightingIds[kLightingEffects] = {-1, -1, -1, -1};
  // What the event system finds under each team's id: the team's index.
  int32_t m_TeamIndices[kMaxTeams] = {};
  uint32_t m_RegisteredTeamIds[kMaxTeams] = {};
  static inline TeamLogic* c_pTheInstance = nullptr;
};

static_assert(sizeof(TeamLogic::TeamRecord) == 664);
static_assert(offsetof(TeamLogic::TeamRecord, m_Alive) == 200);
static_assert(offsetof(TeamLogic::TeamRecord, m_Reserved) == 344);
static_assert(offsetof(TeamLogic::TeamRecord, m_Out) == 348);
static_assert(offsetof(TeamLogic::TeamRecord, m_Ammo) == 349);
static_assert(offsetof(TeamLogic::TeamRecord, m_Delay) == 475);
static_assert(offsetof(TeamLogic::TeamRecord, m_Pad601) == 601);
static_assert(offsetof(TeamLogic::TeamRecord, m_Ingredients) == 604);
static_assert(offsetof(TeamLogic::TeamRecord, m_Slots) == 620);
static_assert(offsetof(TeamLogic::TeamRecord, m_RewardBazooka) == 660);
static_assert(offsetof(TeamLogic::TeamRecord, m_Pad662) == 662);
static_assert(sizeof(TeamLogic::TeamData) == 4252);
static_assert(offsetof(TeamLogic::TeamData, m_Teams) == 52);
static_assert(offsetof(TeamLogic::TeamData, m_ZarnTeam) == 4036);
static_assert(offsetof(TeamLogic::TeamData, m_AllianceOrder) == 4228);
