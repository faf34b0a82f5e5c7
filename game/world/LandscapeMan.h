// The landscape manager, in its least form: the world's rectangle, whether
// the landscape is a cavern (never, in this build), and the search for a
// free place to put an object (crates dropped by the turn, vehicles
// carried in crates).
//
// The search draws columns across the world with the logical random
// numbers, finds the land's surface in each from the top down through the
// land state, and takes the first column whose spot above the surface is
// above the water and, for an entity, touches none of the avoided kinds of
// physics entity. It does not look for overhangs or ledges below the first
// surface, and it does not honour the request's radii beyond the object's
// own size.
#pragma once

#include <cstdint>

#include "game/tasktree/BaseManager.h"
#include "game/world/CollisionMask.h"
#include "qeb/xapp/XEntityClass.h"

class PhysicsEntity;

inline constexpr GUID CLSID_LandscapeMan = {
    0x7ED012A5, 0x97E8, 0x4EFA, {0xA1, 0x09, 0x57, 0xB7, 0xE4, 0x54, 0x7E, 0x17}};

class LandscapeMan : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(LandscapeMan, XEntityClass)

 public:
  struct PlacementParams {
    PhysicsEntity* m_pEntity = nullptr;
    float m_Width = 1.0f;
    float m_Height = 1.0f;
    int32_t m_TaskType = 0;
    int32_t m_CollideMask = 0;
    bool m_ClearAreaAbove = true;
    float m_Factor = 0.5f;
    uint32_t m_AvoidMask = 0;  // bit n = physics task type n
    float m_Radius[3] = {-1.0f, -1.0f, -1.0f};
    int32_t m_Attempts = 100;
    bool m_Flag0 = false;
    bool m_Flag1 = false;
    float m_Limit = 150.0f;
  };

  static constexpr const char* kLeastFormLine =
      "LandscapeMan: least form, no caverns, no giblets and no ray or surface queries; placement takes the first "
      "surface of random columns, without overhangs or the request's radii";

  LandscapeMan();
  ~LandscapeMan() override;
  // The manager of the round, or null outside a round.
  static LandscapeMan* GetInstance() { return c_pTheInstance; }

  void Initialize() override;

  bool IsCavern() const { return false; }
  // Left, top, right, bottom in world coordinates (y up).
  void GetWorldBounds(float (&afOut)[4]) const;
  // Walks the ray from a world point to another one unit at a time; at the
  // first solid land point the end moves there and the answer is true.
  static bool ClipRayToLand(const CollisionVec2& from, CollisionVec2& to);
  void SetWorldBounds(float fLeft, float fTop, float fRight, float fBottom);
  // A world position for the request (the object's centre resting on the
  // land), and whether nothing solid lies above it; false when no attempt
  // found one.
  bool FindPlacementPosition(const PlacementParams& params, CollisionVec2& positionOut, bool& bAreaAboveClearOut,
                             const char* pszDebugName);

 private:
  float m_Bounds[4];
  static inline LandscapeMan* c_pTheInstance = nullptr;
};
