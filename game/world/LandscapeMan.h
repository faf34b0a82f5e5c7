// The landscape manager: answers questions about the destructible land of
// the round's world (is a point land, where is the surface above or below
// it, how far does a ray go before it meets land or leaves it, is the level
// a cavern) and searches for a place where a new object (a creature, a
// crate, a mine, a vehicle, a static gun) stands on the ground, above the
// water, unburied and apart from the other objects. It also names the
// theme's giblet set and hands giblet requests to the giblet manager.
//
// The land is read in world coordinates (y up) through the game's land
// state (LandscapeCollisionMask, the world system's grid in the program),
// and in legacy coordinates (y down) for the mask queries. Every ray query
// takes a length of 0 or less as the unlimited length, 10000 units, and
// answers -1 when nothing is met. The placement search draws two logical
// random numbers per candidate, so it runs inside logical updates only.
#pragma once

#include <cstdint>
#include <string>

#include "game/tasktree/BaseManager.h"
#include "game/world/CollisionMask.h"
#include "qeb/xapp/XEntityClass.h"

class PhysicsEntity;
class PhysicsMan;

inline constexpr GUID CLSID_LandscapeMan = {
    0x7ED012A5, 0x97E8, 0x4EFA, {0xA1, 0x09, 0x57, 0xB7, 0xE4, 0x54, 0x7E, 0x17}};

class LandscapeMan : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(LandscapeMan, XEntityClass)

 public:
  // The request of a placement search. With an entity, the search takes the
  // entity's task type, collision type mask, mask size and whether its mask
  // is round, and moves the entity while it tries candidates.
  struct PlacementParams {
    PhysicsEntity* pEntity = nullptr;
    float width = 1.0f;
    float height = 1.0f;
    int32_t taskType = 0;
    uint32_t collisionMask = 0;  // bit n = physics task type n, not to overlap
    bool centred = true;         // the position is the box's centre
    float pivot = 0.5f;          // else: the fraction of the height below the position
    uint32_t avoidMask = 0;      // task types to keep avoidRadius away from
    float avoidRadius = -1.0f;
    float spacingRadius = -1.0f;       // from objects of the own task type; shrinks while searching
    float minSpacingRadius = -1.0f;    // the smallest spacing the search falls back to
    uint32_t attemptsPerRadius = 100;  // failed candidates allowed per radius, minus one
    bool checkBuildingSpawn = false;   // not inside buildings that refuse vehicle spawns
    bool checkStaticGunRays = false;   // a static gun's line of fire towards the middle
    bool avoidElectromagnets = false;  // out of the reach of placed electromagnets
    bool requireOpenSide = false;      // free to the left, the right or above
    float openSideLength = 150.0f;
  };

  // The logical block: two words that stay 0, the cavern flag and three
  // bytes of the task objects' fill.
  struct Data {
    uint32_t m_Reserved[2];
    uint8_t m_bIsCavern;
    uint8_t m_Padding[3];
  };
  static_assert(sizeof(Data) == 12, "the landscape manager's block is 12 bytes");
  static constexpr uint32_t kOwnDataSize = sizeof(Data);

  static constexpr float kUnlimitedLength = 10000.0f;
  // Physics task types the search names.
  static constexpr int32_t kTaskType_Land = 1;
  static constexpr int32_t kTaskType_Zarn = 2;
  static constexpr int32_t kTaskType_Crate = 10;
  static constexpr int32_t kTaskType_Vehicle = 20;
  static constexpr int32_t kTaskType_StaticGun = 21;

  LandscapeMan();
  ~LandscapeMan() override;
  // The manager of the round, or null outside a round.
  static LandscapeMan* GetInstance() { return c_pTheInstance; }

  void Initialize() override;
  uint32_t GetUpdateFlags() override { return kUpdateLogical | kUpdateGraphical; }
  float LogicUpdate(float fLogicalTime) override;
  float GraphicalUpdate(float) override { return 0.0f; }
  TASK_DECLARE_LOGICAL_DATA()
  // Its block (whether the level is a cavern) is written by DetectCavern
  // alone, which marks it.
  bool MarksLogicalWrites() const override { return true; }

  bool IsCavern() const { return m_Ld.m_bIsCavern != 0; }
  const Data& GetData() const { return m_Ld; }
  const std::string& GetGibletSetName() const { return m_GibletSetName; }
  // Left, top, right, bottom in world coordinates (y up).
  void GetWorldBounds(float (&afOut)[4]) const;
  void SetWorldBounds(float fLeft, float fTop, float fRight, float fBottom);

  // --- land queries (world coordinates unless named legacy) ---
  bool IsLandAt(const CollisionVec2& point) const;
  // The surface at the point's column: from land the first free point
  // above, from air the first land below; the world's bottom when none
  // lies within the range.
  float FindSurfaceY(const CollisionVec2& point, float fRange) const;
  // Free height above the surface up to an overhang within the range; -1
  // when the surface is at or below the water or no overhang is in range.
  float GetHeadroom(const CollisionVec2& point, float fRange) const;
  // The thickness of land crossed going up from the point over the
  // distance (negative: up to the world's top); out: y after the last land.
  float MeasureLandAbove(const CollisionVec2& point, float fDistance, float& fYOut) const;
  // Whether land lies on the segment; the end moves to the hit.
  static bool ClipRayToLand(const CollisionVec2& start, CollisionVec2& end);
  float GetRayDistanceToLand(const CollisionVec2& start, const CollisionVec2& direction, float fLength) const;
  float GetRayDistanceToAir(const CollisionVec2& start, const CollisionVec2& direction, float fLength) const;
  // Legacy: the distance to the first land point along the stepped line
  // within the squared distance, or -1 (a zero step answers -1 at once).
  float GetMaskLineDistance(float x0, float y0, float dx, float dy, float fMaxDistSq) const;
  static bool IsLegacyLandAt(int32_t x, int32_t y);
  // Legacy: the first of steps 0..count that lies on land, or -1.
  int32_t FindMaskStepIndex(float x, float y, float dx, float dy, int32_t iCount) const;

  // --- placement ---
  // A position for the request (world), and whether nothing lies above it;
  // false, the outputs unwritten, when every candidate failed. The request
  // keeps the fields refilled from its entity and a creature bit dropped
  // from avoidMask at spacing 0. An entity without a collision mask (its
  // game data did not load) is refused at once, with a report and no draw:
  // nothing could test where it fits.
  bool FindPlacementPosition(PlacementParams& params, CollisionVec2& positionOut, bool& bAreaAboveClearOut,
                             const char* pszLabel);
  // The candidates the last search tried (diagnostics and tests).
  uint32_t GetLastSearchCandidates() const { return m_uLastCandidates; }

  // Settles the entity on the land from the world point: a free entity
  // sinks one unit at a time until the next step down is blocked, a blocked
  // one rises to the first free point. False when that leaves the world's
  // height (the entity keeps the last position tried).
  bool SettleEntity(PhysicsEntity& entity, float x, float y) const;

  // A burst of the theme's debris giblets from a legacy point, thrown
  // against the world direction, its count multiplied by the scale.
  void SpawnGiblets(const CollisionVec2& position, const CollisionVec2& direction, float fScale);

 private:
  struct Search;
  bool TryCandidate(Search& s, PlacementParams& params, float& x, float& y) const;
  bool SettleBox(const PlacementParams& params, float x, float& y) const;
  bool IsBoxClear(const PlacementParams& params, float x, float y, float fPivot) const;
  void DetectCavern();
  float GetWaterLevel() const;

  Data m_Ld;
  float m_Bounds[4];
  std::string m_GibletSetName;
  uint32_t m_uLastCandidates = 0;
  static inline LandscapeMan* c_pTheInstance = nullptr;
};
