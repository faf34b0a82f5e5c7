// The creature speech manager: which creature says which speech bucket when
// something happens in a turn, with its throttles (a proximity remark at
// most every 300 s per creature, "FirstBlood" once, the no-damage remark
// once per turn, "WeaponSwap" from the third swap since a deployment).
//
// The throttles and flags are logical data, so a restored snapshot goes on
// with the same remarks. What is said goes to the sound manager as a speech
// request from the speech bank of the speaker's team (SoundMan paces it and
// keeps one speech per creature). The manager also keeps a log of the lines
// it asked for, for the HUD and for inspection (TakeLine): the kMaxQueued
// most recent ones when nobody takes them; it is not logical state. A speech
// manager in an AI simulation says nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/tasktree/BaseManager.h"
#include "qeb/xapp/XEntityClass.h"

class ZarnSpeechMan : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(ZarnSpeechMan, XEntityClass)

 public:
  static constexpr uint32_t kMaxQueued = 16;
  static constexpr uint32_t kMaxZarns = 48;
  static constexpr float kProximityPause = 300.0f;
  // Squared distance within which a creature counts as near (100 units).
  static constexpr float kNearSquared = 10000.0f;

  struct Line {
    int32_t m_Zarn;      // creature index
    std::string m_Kind;  // the bucket's name, e.g. "ShortOnTime"
    std::string m_Bank;  // the speech bank of the creature's team
    bool m_bQueued;      // to wait for the creature's own speech to end
  };

  struct Data {
    float m_ProximityTimes[kMaxZarns];
    int32_t m_DeploymentBucket;
    int32_t m_NoDamageBucket;
    uint8_t m_FirstBloodSaid;
    uint8_t m_DamageThisTurn;
    uint8_t m_AttackResultSaid;
    uint8_t m_Pad0;
    uint32_t m_WeaponSwaps;
    uint8_t m_Active;
    uint8_t m_Pad1[3];
    int32_t m_LastNearbyEnemy;
    int32_t m_LastNearbyFriend;
    uint8_t m_ThrownFlags[kMaxZarns];
  };
  static constexpr uint32_t kOwnDataSize = 268;

  ZarnSpeechMan();
  ~ZarnSpeechMan() override;
  static ZarnSpeechMan* GetInstance() { return c_pTheInstance; }

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  uint32_t GetUpdateFlags() override { return 1; }
  int32_t GetSimulationID() override { return m_iSimID; }
  // Every write of the block is one of this class's functions, and each
  // marks it: a quiet manager keeps its per-tick checksum hash.
  bool MarksLogicalWrites() const override { return true; }
  TASK_DECLARE_LOGICAL_DATA()

  void SetSimulationID(int32_t iSimID) { m_iSimID = iSimID; }

  // Core.
  void SpeakText(int32_t iZarn, const char* pszText, bool bQueued);
  void Say(int32_t iZarn, int32_t iBucket, bool bQueued);
  void SayQueued(int32_t iZarn, int32_t iBucket, bool bQueued) { Say(iZarn, iBucket, bQueued); }
  void SayUnqueued(int32_t iZarn, int32_t iBucket) { Say(iZarn, iBucket, false); }
  // A null name leaves its bucket as it is; an unknown or empty one clears it.
  void SetPayloadSpeech(const char* pszDeployment, const char* pszNoDamage);

  // Events of the turn.
  void OnTurnStart();
  void OnTurnEnd();
  void OnTurnStartSpeech(int32_t iHealth);
  void OnWeaponAvailable();
  void OnFiveSecondsLeft();
  void OnShortOnTime();
  void OnNoAction();
  void OnWeaponSwap();
  void OnGadgetDeployed();
  void OnPayloadDropped();
  void OnPayloadLanded(float x, float y, float fRadius, const char* pszBucket);
  void OnAttackResolved();

  // Events of a creature.
  void OnDamaged(int32_t iZarn, int32_t iDamage);
  void OnBeHit(int32_t iZarn);
  void OnFireDamage(int32_t iZarn);
  void OnVehicleDamaged();
  void OnDeath(int32_t iZarn);
  void OnBounce(int32_t iZarn);
  void OnRevengeHit(int32_t iZarn);
  void OnJump(int32_t iZarn);
  void OnThrownIntoAir(int32_t iZarn);
  void OnWaterDeath(int32_t iZarn);
  void OnCrateCollected(int32_t iZarn, int32_t iCrateType);
  void OnCrateSpawned(int32_t iCrateType);
  void OnCraftingInitiated(int32_t iTeam);
  void OnCraftingCompleted(int32_t iTeam);
  void OnCraftedWeaponFired();
  void OnHomingWeapon(int32_t iZarn);
  void OnSkip(int32_t iZarn);
  void OnEnterVehicle(int32_t iZarn, bool bCommandeer);
  void OnEnterStaticGun(int32_t iZarn, bool bCommandeer);
  void OnVehicleWeaponHit(int32_t iZarn);
  void OnVehicleKill(int32_t iZarn);
  void OnStaticGunHit(int32_t iZarn);
  void OnStaticGunKill(int32_t iZarn);
  void OnOccupiedVehicleDestroyed(int32_t iZarn);
  void OnOccupiedStaticGunDestroyed(int32_t iZarn);
  // The first creature of another alliance recorded in the building says
  // "ZarnEntersOccupiedBuilding"; with none the entering creature says
  // "ZarnEntersBuilding".
  void OnEnterBuilding(int32_t iZarn, uint32_t uBuildingKey);

  const Data& GetSpeechData() const { return m_Ld; }
  uint32_t GetQueuedCount() const { return m_uCount; }
  // Takes the oldest spoken line; false when none is waiting.
  bool TakeLine(Line& out);
  // Lines spoken this turn (cleared at the turn's start).
  uint32_t GetLinesThisTurn() const { return m_uLinesThisTurn; }

 private:
  int32_t CurrentZarn() const;
  int32_t CurrentTeam() const;
  int32_t TeamOf(int32_t iZarn) const;
  int32_t HealthOf(int32_t iZarn) const;
  bool IsDrowning(int32_t iZarn) const;
  bool CanSpeak(int32_t iZarn) const;
  int32_t NearestEnemy(int32_t iZarn) const;
  int32_t NearestFriend(int32_t iZarn) const;
  bool IsNear(int32_t iZarn, int32_t iOther) const;
  float Now() const;
  void SayIfOtherTeam(int32_t iZarn, int32_t iBucket);
  void Crafting(int32_t iTeam, int32_t iBucket);

  Data m_Ld;
  Line m_Queue[kMaxQueued];
  uint32_t m_uHead = 0;
  uint32_t m_uCount = 0;
  uint32_t m_uLinesThisTurn = 0;
  int32_t m_iSimID = -1;
  static inline ZarnSpeechMan* c_pTheInstance = nullptr;
};

static_assert(sizeof(ZarnSpeechMan::Data) == ZarnSpeechMan::kOwnDataSize);
static_assert(offsetof(ZarnSpeechMan::Data, m_DeploymentBucket) == 192);
static_assert(offsetof(ZarnSpeechMan::Data, m_WeaponSwaps) == 204);
static_assert(offsetof(ZarnSpeechMan::Data, m_ThrownFlags) == 220);
