// The crate manager: the match's pool of crates (20 of each of the five
// kinds), the crate tweak file "scripts:/scripts/crates.txt", the turn's
// random crate drop, crates placed by level scripts and the match, who may
// collect a crate a creature touches, and each alliance's vital crates.
//
// Its 28-byte logical block (the DropCrate input record, the notice timer
// and the per-alliance vital flags) is what snapshots cover; everything
// else is rebuilt from the tweak file and the crates' own blocks. A missing
// or unreadable tweak file is reported; the kinds then have no contents
// and no crate drops.
//
// Every random number comes from the logical stream, in the order the drop
// draws them, so drops are the same on every machine and in replays.
#pragma once

#include <cstdint>

#include "game/input/LogicalGuiInput.h"
#include "game/tasktree/BaseManager.h"
#include "game/vehicles/CrateContentList.h"
#include "game/world/BaseCrate.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xapp/XEntityClass.h"
#include "qeb/xbase/QebPtr.h"

class BaseVehicle;
class DestructibleEntity;
class PhysicsEntity;

class CrateMan : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(CrateMan, XEntityClass)

 public:
  enum CrateType : int32_t {
    kNone = 0,
    kWeaponCrate = 1,
    kUtilityCrate = 2,
    kHealthCrate = 3,
    kCogCrate = 4,
    kVehicleCrate = 5,
    kNumCrateTypes = 6
  };
  static constexpr int32_t kPerKind = 20;
  static constexpr int32_t kMaxTeamsPerRound = 6;
  static constexpr uint32_t kDropMask = 0x00361D3E;
  static constexpr uint32_t kDropAvoidMask = 0x01B9DB7C;
  static constexpr const char* kTweakPath = "scripts:/scripts/crates.txt";

  // The DropCrate input's one-channel record.
  struct InputRecord {
    float m_Value;
    float m_Default;
    uint8_t m_State;
    uint8_t m_Filter;
    uint8_t m_Pad[2];
  };
  struct CrateData {
    InputRecord m_Input;
    float m_NoticeTimer;
    uint8_t m_VitalPlaced[kMaxTeamsPerRound];
    uint8_t m_VitalLost[kMaxTeamsPerRound];
  };
  static_assert(sizeof(InputRecord) == 12);
  static_assert(sizeof(CrateData) == 28);
  static constexpr uint32_t kOwnDataSize = sizeof(CrateData);

  CrateMan();
  ~CrateMan() override;
  static CrateMan* GetInstance() { return c_pTheInstance; }

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  void OnRemoved() override;
  void RegisterLogicalRanges() override;

  // --- the turn's crate drop ---
  void EnterCrateDrop();
  // The turn's drop: up to NumCratesPerTurn random drops while fewer than
  // "MaxCratesOnLandscape" crates are live; answers how many dropped.
  uint32_t DropCratesForTurn();
  // True when every live crate rests.
  bool AreAllCratesSettled() const;
  void LeaveCrateDrop();
  // One random drop: the kind dropped, or kNone.
  int32_t DropRandomCrate();
  // The configured contents filtered for the team on turn and the match.
  void RefreshDropContents();
  // The first kind whose chance is above 0 and whose span t..t+chance (both
  // ends inclusive) holds r; 0 when none does.
  static int32_t PickWeightedIndex(const float* pfChances, int32_t iCount, float r);

  // --- placement by level scripts and the match ---
  // A crate of a kind (1..5) with one content (weight 100) at a world
  // position: null when the kind, alliance or content is out of range, the
  // landscape holds its limit of live crates, or the kind's pool is used up.
  BaseCrate* PlaceCrate(int32_t iType, const CollisionVec2& position, bool bPlaceOnGround, int32_t iContent,
                        uint32_t uAmount, bool bVital, bool bSilent, bool bParachute, bool bIndestructible,
                        bool bOverrideParachuteSpawn, float fParachuteDistance, int32_t iAlliance, uint32_t uEventId);
  // A vehicle of a kind (1..9) carried in by a vehicle crate; null when the
  // kind is out of range, six vehicles of its mobility class are in play,
  // or no crate or vehicle is free.
  BaseVehicle* SpawnVehicleCrate(int32_t iVehicleKind, const CollisionVec2& position, bool bParachute,
                                 int32_t iFacing);

  // --- collection ---
  // Whether the creature may collect the crate (a live pooled crate not
  // reserved for another alliance), collecting it when asked. A crate that
  // is not live reports "collecting". An AI simulation's phantom never
  // gets true.
  bool TryCollectCrate(DestructibleEntity* pCreature, PhysicsEntity* pCrate, bool bCollect);
  // The creature's own per-tick pickup: the first live crate in reach, in
  // pool order, alone is handled.
  void CollectCratesInReach(DestructibleEntity* pCreature);
  void CollectCrate(BaseCrate* pCrate, DestructibleEntity* pCreature);

  // --- vital crates (alliances 0..5; others report
  // "uAllianceIndex < kMaxTeamsPerRound" and answer false) ---
  bool HasVitalCrate(uint32_t uAlliance) const;
  bool HasLostVitalCrate(uint32_t uAlliance) const;
  bool AreVitalCratesCollected(uint32_t uAlliance) const;
  void OnVitalCrateDestroyed(uint32_t uAlliance);

  uint32_t CountLiveCrates() const;
  BaseCrate* GetCrate(int32_t iType, int32_t iSlot) const;
  uint32_t GetCrateLimit() const { return m_uCrateLimit; }
  bool HasTweakData() const { return m_pTweak.Get() != nullptr; }
  const CrateContentList& GetConfiguredContents(int32_t iType) const;
  const CrateContentList& GetEffectiveContents(int32_t iType) const;
  const CrateData& GetData() const { return m_Ld; }
  // The crate kind's description as the tweak file gave it.
  const CrateDesc& GetParams(int32_t iType) const;

  // Reads a crate tweak tree as Initialize does (the contents for the
  // match's CraftValue, the limit, the shared and per-kind crate values);
  // answers false for a null tree.
  bool ApplyTweakData(const QebScript::Datum* pTree);
  static bool IsValidData(const CrateData& data);

  TASK_DECLARE_LOGICAL_DATA()
  // Every function that writes its block watches it: a quiet one keeps its
  // per-tick checksum hash.
  bool MarksLogicalWrites() const override { return true; }

 private:
  static bool HandleInput(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent);
  bool AllianceOk(uint32_t uAlliance) const;
  void ResetInput();
  void LoadContentWeightings(const QebScript::Datum* pTree);
  void BuildParams(const QebScript::Datum* pTree);
  void CreatePool();
  BaseCrate* FirstFreeCrate(int32_t iType) const;
  BaseCrate* FindLiveCrate(const PhysicsEntity* pEntity) const;
  void Announce(int32_t iType) const;

  CrateData m_Ld;
  QebPtr<QebScript::Datum> m_pTweak;
  CrateContentList m_Configured[kNumCrateTypes];
  CrateContentList m_Effective[kNumCrateTypes];
  QebPtr<BaseCrate> m_Pool[kNumCrateTypes][kPerKind];
  CrateDesc m_Params[kNumCrateTypes];
  uint32_t m_uCrateLimit = 0;
  uint32_t m_uAvoidAddOn = 0;
  bool m_bPostProcess = false;
  bool m_bLinkRegistered = false;
  static inline CrateMan* c_pTheInstance = nullptr;
};
