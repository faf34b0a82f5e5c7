// The whole landscape as one collision mask (8192 x 4096, focus (4096,
// 2048)). Whether a pixel is solid comes from the world system's land
// state, installed as a query; without one no pixel is solid (the least
// form, named once at start-up).
#pragma once

#include "game/world/CollisionMask.h"

class LandscapeCollisionMask : public CollisionMask {
 public:
  // The world system's land state, in world coordinates (y up).
  struct LandState {
    bool (*pfnIsSolid)(float fWorldX, float fWorldY) = nullptr;
    // Any solid land inside the world rectangle.
    bool (*pfnAnySolidIn)(const CollisionRect& rect) = nullptr;
  };
  static void SetLandState(const LandState& state);
  static bool HasLandState();
  // The program's land state: the world system's collision manager, which
  // holds the loaded baked world's land (none while no world is loaded).
  static void InstallWorldSystemLandState();
  // Whether the world point (y up) is land; false without a land state.
  static bool IsSolidAtWorld(float fWorldX, float fWorldY);
  // The world system's line walks over the installed land state (world
  // points): the distance from the start to the first land (free) pixel of
  // the segment, 0 for a single point that is land (free), -1 for none.
  static float GetDistanceToLand(const CollisionVec2& from, const CollisionVec2& to);
  static float GetDistanceToAir(const CollisionVec2& from, const CollisionVec2& to);

  LandscapeCollisionMask();
  int32_t GetWidth() const override { return 8192; }
  int32_t GetHeight() const override { return 4096; }
  bool TestOverlap(int32_t x1, int32_t y1, const CollisionMask& other, int32_t x2, int32_t y2,
                   const CollisionVec2& velA, const CollisionVec2& velB) const override;
  bool TestRawMask(int32_t dx, int32_t dy, const uint8_t* pBytes, int32_t iWidth, int32_t iHeight, int32_t iFocusX,
                   int32_t iFocusY) const override;
  const uint8_t* GetRawData() const override;
  bool IsSolidAt(int32_t x, int32_t y) const override;
  // Any solid land in a world rectangle (the bounds pretest of other masks).
  static bool AnySolidIn(const CollisionRect& rect);
};
