// A crate-contents pop-up: the icon of what a collected crate held rises,
// swings and fades out with its count beside it. The manager keeps a pool
// of 12; a cog crate's items start one after another. Runs on logic time
// and is not logical data (a restore resets it).
#pragma once

#include <cstdint>
#include <string>

#include "game/tasktree/BaseEntity.h"
#include "qeb/xapp/XEntityClass.h"

inline constexpr GUID CLSID_ZarnHUDCrateContents = {
    0x606B0206, 0x750F, 0x47B5, {0x93, 0x42, 0xD8, 0x9B, 0x9D, 0xF7, 0x03, 0xEE}};

class ZarnHUDCrateContents : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(ZarnHUDCrateContents, XEntityClass)

 public:
  static constexpr uint32_t kInfiniteCount = 255;
  // The four crafting ingredients have pictures of their own.
  static constexpr int32_t kFirstIngredient = 37;
  static constexpr int32_t kLastIngredient = 40;

  ZarnHUDCrateContents();
  // Reads the tuning options.
  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  // The swinging icon and its count over the crate's place.
  float GraphicalUpdate(float fGraphicalTime) override;
  void PostRestoreSnapshot() override;
  // The icon's side in pixels (the equipment icon art's size).
  static constexpr float kIconSide = 48.0f;

  // Codes -1 and 45 (and codes with no picture) do nothing; a delay other
  // than 0 makes it wait that many seconds of logic time. Answers whether it
  // started.
  bool Start(int32_t iCode, float fX, float fY, uint32_t uCount, float fDelaySeconds);
  bool IsActive() const { return m_bActive; }
  bool IsWaiting() const { return m_bWaiting; }

  // The picture: the equipment's icon resource id, or the ingredient's file.
  uint16_t GetIconResourceID() const { return m_IconResource; }
  const char* GetTextureName() const { return m_pszTexture; }
  float GetX() const { return m_X; }
  float GetY() const { return m_Y; }
  float GetAngle() const { return m_Angle; }
  float GetAlpha() const { return m_Alpha; }
  float GetStartTime() const { return m_StartTime; }
  float GetEndTime() const { return m_EndTime; }
  float GetDelayedStart() const { return m_DelayedStart; }
  uint32_t GetCount() const { return m_Count; }
  // "x %u", or "x " and the given infinite text for count 255.
  std::string GetCountText(const char* pszInfinite) const;

  float GetRotationSpeed() const { return m_RotationSpeed; }
  float GetFadeOutSpeed() const { return m_FadeOutSpeed; }
  float GetAliveTime() const { return m_AliveTime; }
  float GetMoveStep() const { return m_MoveStep; }

 private:
  void Reset();
  static float Now();

  uint16_t m_IconResource = 0;
  const char* m_pszTexture = nullptr;
  float m_X = 0.0f, m_Y = 0.0f;
  float m_Angle = 25.0f;
  float m_Alpha = 1.0f;
  float m_StartTime = 0.0f;
  float m_EndTime = 0.0f;
  float m_DelayedStart = 0.0f;
  uint32_t m_Count = 1;
  bool m_bActive = false;
  bool m_bWaiting = false;
  float m_RotationSpeed = 0.666f;
  float m_FadeOutSpeed = 0.03f;
  float m_AliveTime = 1.25f;
  float m_MoveStep = 2.43f;
};
