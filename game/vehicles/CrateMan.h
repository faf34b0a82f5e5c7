// The crate manager: the pool of crates (20 of each of the five kinds) and
// the turn's crate drop.
//
// At each turn's crate-drop phase the turn logic enters the drop mode,
// drops the turn's crates and waits until every dropped crate has landed.
// A drop picks a kind by the match's crate chances with the logical random
// numbers (the kinds without contents have no chance; the rest of 100 is the
// chance that nothing drops), takes the kind's first free crate and asks the
// landscape for a place to drop it (the placement hook). This build has no
// landscape and no crate data file yet: no kind has contents until
// SetKindWeight gives it some, and without a placement hook no place is
// found, so nothing is dropped, but the random draws are made as the drop
// makes them. A dropped crate falls until the manager's next update, then it
// has landed. The crates' states are logical.
#pragma once

#include <cstdint>

#include "game/tasktree/BaseManager.h"
#include "qeb/xapp/XEntityClass.h"

class CrateMan : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(CrateMan, XEntityClass)

 public:
  enum Kind : int32_t {
    kKind_None = 0,
    kKind_Weapon = 1,
    kKind_Utility = 2,
    kKind_Health = 3,
    kKind_Cog = 4,
    kKind_Vehicle = 5,
    kNumKinds = 6
  };
  enum CrateState : uint8_t { kState_Free = 0, kState_Falling = 1, kState_Landed = 6 };
  static constexpr int32_t kPerKind = 20;
  static constexpr int32_t kMaxCrates = 5 * kPerKind;
  static constexpr int32_t kMaxAlliances = 6;
  static constexpr uint32_t kDefaultCrateLimit = 20;

  struct CrateRecord {
    uint8_t m_State;
    uint8_t m_Vital;    // its loss counts against its alliance
    int8_t m_Alliance;  // -1 for none
    uint8_t m_Pad;
    float m_X;
    float m_Y;
  };
  static_assert(sizeof(CrateRecord) == 12);
  struct CrateData {
    uint8_t m_InDropMode;
    uint8_t m_VitalLost[kMaxAlliances];
    uint8_t m_Pad;
    uint32_t m_Dropped;  // crates dropped this round
    CrateRecord m_Crates[kMaxCrates];
    uint8_t m_VitalPlaced[kMaxAlliances];
    uint8_t m_Pad2[2];
  };
  static_assert(sizeof(CrateData) == 12 + 100 * 12 + 8);
  static constexpr uint32_t kOwnDataSize = sizeof(CrateData);

  // Finds a place to drop a crate of that size; false when there is none.
  using PlacementHook = bool (*)(float fWidth, float fHeight, float& fX, float& fY);
  static void SetPlacementHook(PlacementHook pfnPlace);

  CrateMan();
  ~CrateMan() override;
  static CrateMan* GetInstance() { return c_pTheInstance; }

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;

  void EnterCrateDrop();
  void LeaveCrateDrop();
  bool IsInDropMode() const { return m_Ld.m_InDropMode != 0; }
  // Drops the turn's crates (NumCratesPerTurn, up to "MaxCratesOnLandscape"
  // live crates); answers how many dropped.
  uint32_t DropCrates();
  // One random drop: the kind dropped, or kKind_None.
  int32_t DropRandomCrate();
  // True when every dropped crate has landed.
  bool IsCrateDropDone() const;
  uint32_t CountLiveCrates() const;
  uint32_t GetDroppedCount() const { return m_Ld.m_Dropped; }
  const CrateRecord* GetCrate(int32_t iIndex) const;

  // The total content weight of a kind (the crate data's "Weightings").
  void SetKindWeight(int32_t iKind, uint32_t uWeight);
  uint32_t GetKindWeight(int32_t iKind) const;
  // The crate limit ("MaxCratesOnLandscape" of the crate data; until that
  // data is read, one kind's pool).
  void SetCrateLimit(uint32_t uLimit) { m_uCrateLimit = uLimit; }

  // Places a crate of a kind at a point (a mission's crate; without a
  // landscape it stays where it is put): the kind's first free crate, or -1
  // when the crate limit is reached, the kind has no free crate or the kind
  // is not a crate kind. A vital crate needs an alliance (0..5): without one
  // it is reported and placed as an ordinary crate.
  int32_t PlaceCrate(int32_t iKind, float fX, float fY, bool bVital, int32_t iAlliance);
  // A crate the match lists (world position): the crate record as
  // PlaceCrate makes it; the contents, quantity and flags are kept for the
  // crate entity, which this build does not create yet. -1 when none.
  int32_t CreateCrate(int32_t iKind, float fX, float fY, bool bPlaceOnGround, int32_t iContent, int32_t iQuantity,
                      bool bVital, bool bQuiet, bool bParachute, bool bIndestructible, bool bUseHeightOffset,
                      float fHeightOffset, int32_t iAlliance, uint32_t uEventId);
  // A creature collected the crate, or it was destroyed: it goes back to
  // its pool. A destroyed vital crate is lost to its alliance.
  void CollectCrate(int32_t iIndex);
  void DestroyCrate(int32_t iIndex);

  // The crate objective of an alliance (0..5; others are reported): it has
  // one once a vital crate was placed for it; its crates are collected when
  // none was lost and none of its vital crates is still in play; it failed
  // once one was lost.
  bool HasCrateObjective(uint32_t uAlliance) const;
  bool AreObjectiveCratesCollected(uint32_t uAlliance) const;
  bool HasCrateObjectiveFailed(uint32_t uAlliance) const;
  void SetVitalCrateLost(uint32_t uAlliance);

  TASK_DECLARE_LOGICAL_DATA()

 private:
  bool AllianceOk(uint32_t uAlliance) const;

  CrateData m_Ld;
  uint32_t m_KindWeights[kNumKinds] = {};
  uint32_t m_uCrateLimit = kDefaultCrateLimit;
  static inline CrateMan* c_pTheInstance = nullptr;
  static inline PlacementHook c_pfnPlace = nullptr;
};
