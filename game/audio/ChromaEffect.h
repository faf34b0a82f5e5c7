// One lighting effect: a description painted on a target. The manager keeps
// copies in fixed slots; an empty slot has state 0.
#pragma once

#include <cstdint>
#include <memory>

#include "game/audio/ChromaEffectData.h"
#include "game/audio/ChromaHardwareData.h"

class ChromaEffect {
 public:
  ChromaEffect() = default;
  // Takes clones of both; id -1 until the manager gives one.
  ChromaEffect(const ChromaEffectData& description, const ChromaHardwareData& target);
  ChromaEffect(const ChromaEffect& other);
  ChromaEffect& operator=(const ChromaEffect& other);
  virtual ~ChromaEffect() = default;

  // This slot takes clones of the other's description and target, its id
  // and its state.
  void CopyFrom(const ChromaEffect& other);
  // Empties the slot.
  void Clear();

  ChromaEffectData* GetDescription() const { return m_pDescription.get(); }
  ChromaHardwareData* GetTarget() const { return m_pTarget.get(); }
  int32_t GetId() const { return m_Id; }
  void SetId(int32_t iId) { m_Id = iId; }
  int32_t GetState() const { return m_State; }
  // Only effects in state 1 are painted and animated.
  void SetState(int32_t iState) { m_State = iState; }

 private:
  std::unique_ptr<ChromaEffectData> m_pDescription;
  std::unique_ptr<ChromaHardwareData> m_pTarget;
  int32_t m_Id = -1;
  int32_t m_State = 0;
};
