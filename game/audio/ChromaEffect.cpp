/*
 * Gives effects value semantics over two owned polymorphic parts, so copies never share a
 * description or target.
 */
#include "game/audio/ChromaEffect.h"

ChromaEffect::ChromaEffect(const ChromaEffectData& description, const ChromaHardwareData& target)
    : m_pDescription(description.Clone()), m_pTarget(target.Clone()), m_State(1) {}

ChromaEffect::ChromaEffect(const ChromaEffect& other) { CopyFrom(other); }

ChromaEffect& ChromaEffect::operator=(const ChromaEffect& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}

void ChromaEffect::CopyFrom(const ChromaEffect& other) {
  if (this == &other) return;
  // Clone keeps the derived type through the base pointer, and an empty slot copies as empty.
  m_pDescription = other.m_pDescription ? other.m_pDescription->Clone() : nullptr;
  m_pTarget = other.m_pTarget ? other.m_pTarget->Clone() : nullptr;
  m_Id = other.m_Id;
  m_State = other.m_State;
}

void ChromaEffect::Clear() {
  m_pDescription.reset();
  m_pTarget.reset();
  m_Id = -1;
  m_State = 0;
}
