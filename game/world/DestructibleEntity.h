// The base of every world object with a position, health and death:
// creatures, payloads, crates, vehicles and every physics entity.
//
// Damage is never applied at once: it is collected as pending damage (two
// types: 0 ordinary, ignored while health is the unlimited 1000; 1
// unconditional) and applied when the turn flow chooses. Death is scheduled
// a number of logic ticks ahead; an entity far below the world is killed
// and leaves play. Its 40-byte block is logical data in front of the task
// object's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/tasktree/BaseEntity.h"
#include "game/world/CollisionMask.h"

struct ActivityOwner;
struct ExplosionDesc;
class PhysicsMan;

class DestructibleEntity : public BaseEntity {
 public:
  static constexpr uint8_t kFlag_SetUpCalled = 0x01;
  static constexpr uint8_t kFlag_InPlay = 0x02;
  static constexpr uint8_t kFlag_Removing = 0x04;
  static constexpr int32_t kMaxDamageTypes = 2;
  static constexpr int32_t kUnlimitedHealth = 1000;
  static constexpr int32_t kInvalidActivityHandle = -1;
  static constexpr uint32_t kNoDeath = 0xFFFFFFFFu;

  struct Data {
    uint8_t m_Flags;
    uint8_t m_Pad[3];
    float m_PosX, m_PosY;
    int32_t m_Health;
    int32_t m_MaxHealth;
    int32_t m_PendingDamage[kMaxDamageTypes];
    int32_t m_ActivityHandle;
    int32_t m_ActivityInterest;
    uint32_t m_DeathTick;
  };
  static constexpr uint32_t kOwnDataSize = 40;

  // The world's bounds (left, top, right, bottom, world coordinates) that
  // decide when an entity has fallen out: the landscape manager's, set when
  // the round's world is read (job threads only read them). A query set by
  // a test wins; with neither, the landscape mask's rectangle stands.
  using WorldBoundsQuery = bool (*)(CollisionRect& out);
  static void SetWorldBoundsQuery(WorldBoundsQuery pfnQuery);
  // The tag of a trackable query ("Pos2"...), first character lowest.
  static constexpr uint32_t FourCC(const char (&s)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) | (static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(s[3])) << 24);
  }
  static CollisionRect GetWorldBounds();

  DestructibleEntity();
  ~DestructibleEntity() override;

  float LogicUpdate(float fLogicalTime) override;
  float GraphicalUpdate(float fGraphicalTime) override;
  int32_t GetSimulationID() override { return m_SimulationID; }
  void Peek(uint32_t uFourCC, TrackableQuery& query, uint32_t uArgument) override;
  void Poke(uint32_t uFourCC, TrackableQuery& query, uint32_t uArgument) override;
  void RegisterLogicalRanges() override;
  TASK_DECLARE_LOGICAL_DATA()

  virtual void SetUp();
  virtual PhysicsMan* GetPhysicsMan();
  virtual void AddToPlay();
  virtual void RemoveFromPlay();
  virtual bool CanLeavePlay() { return true; }
  virtual void SetActivityInterest(int32_t iInterest);
  virtual int32_t GetActivityInterest() { return m_Ld.m_ActivityInterest; }
  virtual void SetPositionXY(float x, float y);
  virtual CollisionVec2 GetPosition() { return {m_Ld.m_PosX, m_Ld.m_PosY}; }
  // Legacy positions (y down) of one and two ticks ago.
  virtual CollisionVec2 GetLastTickPosition();
  virtual CollisionVec2 GetTwoTicksAgoPosition();
  void SetPosition(const CollisionVec2& v) { SetPositionXY(v.x, v.y); }
  virtual void SetWorldVelocity(const CollisionVec2&) {}
  virtual float GetDistanceSqTo(const CollisionVec2&) { return 3.4028235e38f; }
  virtual float GetDistanceSqBetween(const CollisionVec2&, const CollisionVec2&) { return 3.4028235e38f; }
  virtual CollisionVec2 GetCollisionSize() { return {}; }
  virtual CollisionVec2 GetCollisionOffset() { return {}; }
  virtual uint32_t GetTrackableBit() { return 0; }
  virtual bool OwnsCollisionID(int32_t) { return false; }
  virtual CollisionVec2 GetWorldVelocity() { return {}; }
  virtual int32_t GetUnitIndex() { return -1; }
  virtual int32_t GetTeamIndex() { return -1; }
  virtual int32_t GetAlliance();
  virtual std::string GetName() { return std::string(); }
  virtual std::string GetDebugDescription();
  virtual void ClearPendingDamage();
  virtual bool TakeDamage(int32_t iDamage, int32_t iType, int32_t iSimulationID);
  virtual void AddPendingDamage(int32_t iDamage, int32_t iType);
  virtual void ApplyPendingDamage();
  virtual bool CanScheduleDeath();
  virtual bool ScheduleDeath();
  virtual float GetDeathDelay() { return 0.0f; }
  virtual void Explode(const CollisionVec2& point);
  virtual bool GetExplosionDesc(ExplosionDesc&, const CollisionVec2&) { return false; }
  virtual bool IsOutOfPlay() { return !IsInPlay(false, false); }
  virtual bool IsDeathScheduled() { return m_Ld.m_DeathTick != kNoDeath; }
  virtual bool IsDrowning() { return false; }
  virtual bool IsBelowWorld(float fDepth);
  virtual bool IsSimulatable() { return false; }
  virtual void OnRemovedFromPlay() { m_Ld.m_DeathTick = kNoDeath; }

  // (Inline: the range walks ask it of every listed entity.)
  bool IsInPlay(bool bIncludeRemoving, bool bCheckTaskFlag) {
    if (bCheckTaskFlag && (m_Flags & kSuspended) && !IsSimulationCopy()) return false;
    if (bIncludeRemoving) return (m_Ld.m_Flags & kFlag_InPlay) != 0;
    return (m_Ld.m_Flags & kFlag_InPlay) != 0 && (m_Ld.m_Flags & kFlag_Removing) == 0;
  }
  bool IsSetUp() const { return (m_Ld.m_Flags & kFlag_SetUpCalled) != 0; }
  int32_t GetHealth() const { return m_Ld.m_Health; }
  void SetHealth(int32_t iHealth);
  int32_t GetMaxHealth() const { return m_Ld.m_MaxHealth; }
  void SetMaxHealth(int32_t iMaxHealth);
  float GetHealthFraction() const;
  int32_t GetPendingDamage(int32_t iType) const;
  int32_t GetTotalPendingDamage() const { return m_Ld.m_PendingDamage[0] + m_Ld.m_PendingDamage[1]; }
  bool HasPendingDamage() const { return GetTotalPendingDamage() != 0; }
  int32_t GetLastDamage() const { return m_LastDamage; }
  uint32_t GetDeathTick() const { return m_Ld.m_DeathTick; }
  bool IsSimulationCopy() { return IsSimulatable() && m_SimulationID != -1; }
  void SetSimulationID(int32_t iSimulationID) { m_SimulationID = iSimulationID; }
  bool HasActivity() { return m_Ld.m_ActivityHandle != kInvalidActivityHandle && !IsSimulationCopy(); }
  void AddActivity();
  // Who the entity's activity names as its owner: a logical reference each
  // kind of entity gives (its trackable handle only for kinds without one).
  virtual ActivityOwner GetActivityOwner();
  void RemoveActivity();
  void SetActivityFlag(bool bFlag);
  bool GetActivityFlag();
  bool IsVisible() const { return m_bVisible != 0; }
  void SetVisible(bool bVisible);
  const Data& GetDestructibleData() const { return m_Ld; }

 protected:
  // Reports a check made before the entity was set up.
  bool CheckSetUp(int iLine);
  static uint32_t CurrentFrame();

  Data m_Ld;
  uint8_t m_bVisible;
  int32_t m_LastDamage;
  int32_t m_SimulationID;
};

static_assert(sizeof(DestructibleEntity::Data) == DestructibleEntity::kOwnDataSize);
static_assert(offsetof(DestructibleEntity::Data, m_PosX) == 4);
static_assert(offsetof(DestructibleEntity::Data, m_Health) == 12);
static_assert(offsetof(DestructibleEntity::Data, m_PendingDamage) == 20);
static_assert(offsetof(DestructibleEntity::Data, m_DeathTick) == 36);
