// The legacy landscape: converts between legacy coordinates (y down) and
// world coordinates (y up). A legacy pixel is a world unit and legacy y = 0
// is world y = 0, so the conversion negates y. One instance, a child of the
// task tree's root, serves every round. (The debug view of the landscape
// picture is not kept: nothing provides the picture.)
#pragma once

#include "game/tasktree/BaseEntity.h"
#include "game/world/CollisionMask.h"

inline constexpr GUID CLSID_LegacyLandscape = {
    0xD1923547, 0xAA33, 0x4001, {0x9A, 0xC4, 0xC3, 0x7A, 0x28, 0x56, 0x22, 0x34}};

class LegacyLandscape : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(LegacyLandscape, XEntityClass)

 public:
  LegacyLandscape();
  ~LegacyLandscape() override;
  static LegacyLandscape* GetInstance();
  static LegacyLandscape* PeekInstance() { return c_pTheInstance; }

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;

  static CollisionVec2 LegacyToWorld(float x, float y) { return {x, -y}; }
  static CollisionVec2 WorldToLegacy(float x, float y) { return {x, -y}; }
  float GetScaleX() const { return m_fScaleX; }
  float GetScaleY() const { return m_fScaleY; }

 private:
  [[maybe_unused]] float m_fReserved0 = 0.0f;
  [[maybe_unused]] float m_fReserved1 = 0.0f;
  float m_fScaleX = 0.0f;
  float m_fScaleY = 0.0f;
  static inline LegacyLandscape* c_pTheInstance = nullptr;
};

// Advances a legacy sprite animation's phase (in whole cycles) at the
// legacy frame rate.
struct LegacyAnimTimer {
  uint32_t m_Animation;
  float m_Phase;
  float m_Rate;
  int32_t m_nNumFrames;

  void Clear();
  void Start(uint32_t uAnimation, float fPhase = 0.0f);
  void Advance(float fSeconds);
  void SetPhase(float fPhase);
};
static_assert(sizeof(LegacyAnimTimer) == 16);
