// The particle-effect manager of a round: up to kMaxEffects effect handles
// that gameplay creates, starts, moves, stops and releases.
//
// The round logic creates it by class id once the creatures are placed and
// moves it to the end of its children, so that it is updated after every
// other object of the round. This build has no particle library to draw
// with: the manager keeps each handle's state (effect name, flags, colour,
// position, followed object, parameters, visibility, started or not) and
// releases discarded handles after kDiscardDelay seconds of logic time;
// one-shot effects are counted. Its state is presentation and stays out of
// the snapshots.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/tasktree/BaseEntity.h"
#include "qeb/xapp/XEntityClass.h"

inline constexpr GUID CLSID_EffectsMan = {
    0x170EF64B, 0x9203, 0x4A6F, {0xAC, 0xDA, 0xDB, 0x2D, 0x79, 0x35, 0x11, 0x46}};

class EffectsMan : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(EffectsMan, XEntityClass)

 public:
  static constexpr int32_t kMaxEffects = 256;
  static constexpr float kDiscardDelay = 5.0f;

  struct Effect {
    bool m_bInUse = false;
    bool m_bStarted = false;
    bool m_bVisible = true;
    bool m_bDiscarded = false;
    std::string m_Name;
    uint32_t m_Flags = 0;
    uint32_t m_Colour = 0;
    float m_Position[2] = {0.0f, 0.0f};
    uint32_t m_FollowHandle = 0;  // trackable handle, 0 for none
    uint32_t m_FollowWord = 0;
    float m_Params[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_DiscardLeft = 0.0f;
    uint32_t m_Starts = 0;
  };

  EffectsMan();
  ~EffectsMan() override;
  static EffectsMan* GetInstance() { return c_pTheInstance; }

  // Releases discarded handles whose delay has run out.
  float LogicUpdate(float fLogicalTime) override;

  // A free handle initialised with the effect, or -1 when none is free.
  int32_t CreateParticleEffect(const char* pszName, uint32_t uFlags, uint32_t uColour);
  void StartParticleEffectAt(int32_t iHandle, float fX, float fY, bool bFlag);
  void StartParticleEffect(int32_t iHandle) { StartParticleEffectAt(iHandle, 0.0f, 0.0f, false); }
  // -1 is ignored.
  void StopParticleEffect(int32_t iHandle, bool bFlag);
  // Stopped now, released kDiscardDelay seconds later.
  void DiscardParticleEffect(int32_t iHandle);
  // Stopped, reset and freed at once.
  void DestroyParticleEffect(int32_t iHandle);
  void FollowTrackable(int32_t iHandle, uint32_t uTrackable, uint32_t uWord, bool bFlag);
  void SetEffectParams(int32_t iHandle, const float afParams[4]);
  void SetVisible(int32_t iHandle, bool bVisible);
  bool IsVisible(int32_t iHandle) const;
  // A one-shot effect: nothing to keep but the count.
  void SpawnTransientParticle(const char* pszName, uint32_t uFlags, float fX, float fY, uint32_t uColour);
  uint32_t GetTransientCount() const { return m_uTransients; }

  // The round's resources on the render side are released: every handle
  // is freed.
  void ReleaseRoundResources();

  // The handle's state, or null for a handle out of range (reported).
  const Effect* GetEffect(int32_t iHandle) const;
  int32_t CountInUse() const;

 private:
  Effect* Slot(int32_t iHandle);

  static inline EffectsMan* c_pTheInstance = nullptr;

  std::array<Effect, kMaxEffects> m_Effects;
  uint32_t m_uTransients = 0;
};
