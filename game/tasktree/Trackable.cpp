/*
 * Hands out slots in one global array to objects as they are constructed, and carries tagged
 * questions and commands to the object behind a handle. One query record travels with each
 * request: in a peek the object fills it through the setters and the asker reads it with the
 * getters, in a poke the caller fills it and the object reads it. The kComplete flag tells that
 * the object took part. The array, the search position and the generation are plain globals with
 * no lock.
 */
#include "game/tasktree/Trackable.h"

#include <cstddef>

#include "qeb/xbase/QebAssert.h"

namespace {

Trackable* g_Array[Trackable::kMaxTrackables] = {};
uint32_t g_Index = 0;
uint32_t g_Generation = 0;

}  // namespace

Trackable::Trackable() : m_Handle(kInvalidIndex), m_Reserved(0) {
  uint32_t uTried = 0;
  // The search resumes at the slot last taken. After kMaxTrackables steps it has been once round,
  // so a full array ends the loop instead of turning for ever.
  while (g_Array[g_Index] != nullptr && uTried < kMaxTrackables) {
    ++g_Index;
    ++uTried;
    if (g_Index == kMaxTrackables) {
      g_Index = 0;
      ++g_Generation;
    }
  }
  if (g_Array[g_Index] != nullptr) {
    QEB_ASSERT(g_Array[g_Index] == 0);
    return;  // refused: every slot is taken
  }
  g_Array[g_Index] = this;
  // Slot 5 in generation 2 gives 0x00020005. The handle holds only the low 16 bits of the
  // generation, so that part starts again at 0 after 0xFFFF.
  const uint32_t uIndex = g_Index | ((g_Generation & 0xFFFFu) << 16);
  QEB_ASSERT(uIndex != kInvalidIndex);
  m_Handle = uIndex;
}

Trackable::~Trackable() {
  if (m_Handle == kInvalidIndex) return;
  const uint32_t uIndex = m_Handle & 0xFFFFu;
  if (uIndex >= kMaxTrackables) return;
  QEB_ASSERT(g_Array[uIndex] == this);
  if (g_Array[uIndex] == this) g_Array[uIndex] = nullptr;  // never empty another object's slot
}

Trackable* Trackable::GetByIndex(uint32_t uHandle) {
  const uint32_t uIndex = uHandle & 0xFFFFu;
  QEB_ASSERT(uIndex < kMaxTrackables);
  if (uIndex >= kMaxTrackables) return nullptr;
  QEB_ASSERT(g_Array[uIndex] != NULL);
  return g_Array[uIndex];
}

void Trackable::ClearAll() {
  for (Trackable*& pSlot : g_Array) pSlot = nullptr;
  g_Index = 0;
  g_Generation = 0;
}

uint32_t Trackable::GetSearchIndex() { return g_Index; }
uint32_t Trackable::GetGeneration() { return g_Generation; }

bool TrackableQuery::Peek(uint32_t uHandle, uint32_t uArgument, uint32_t uFourCC) {
  // The range is tested first because GetByIndex asserts on a slot past the array, and
  // kInvalidIndex names one (its low half is 65535).
  Trackable* pObject = (uHandle & 0xFFFFu) < Trackable::kMaxTrackables ? Trackable::GetByIndex(uHandle) : nullptr;
  return PeekObject(pObject, uArgument, uFourCC);
}

bool TrackableQuery::PeekObject(Trackable* pObject, uint32_t uArgument, uint32_t uFourCC) {
  // The traces of an earlier use are wiped, so an object that ignores the tag leaves kt_Unset
  // behind for the getters to report.
  m_Flags &= static_cast<uint8_t>(~(kComplete | kNoComment));
  m_Type = kt_Unset;
  m_FourCC = uFourCC;
  if (pObject == nullptr) {
    QEB_ASSERT(!"PeekPokePanic: Attempting to peek an invalid trackablehandle!");
    return false;
  }
  pObject->Peek(uFourCC, *this, uArgument);
  QEB_ASSERT((m_Flags & kComplete) && "PeekPokePanic: Peek failed (Trackable didn't recognise FourCC)");
  if (m_Flags & kNoComment) {
    m_Type = kt_NoComment;
    return false;
  }
  return true;
}

bool TrackableQuery::Poke(uint32_t uHandle, uint32_t uArgument, uint32_t uFourCC) {
  // Unlike in a peek, m_Type and m_Value stay, being the payload the caller has set. Its setter
  // also raised kComplete, which must go so that only the object's own response counts.
  m_Flags &= static_cast<uint8_t>(~(kComplete | kNoComment));
  m_FourCC = uFourCC;
  Trackable* pObject = (uHandle & 0xFFFFu) < Trackable::kMaxTrackables ? Trackable::GetByIndex(uHandle) : nullptr;
  if (pObject == nullptr) {
    QEB_ASSERT(!"PeekPokePanic: Attempting to poke an invalid trackablehandle!");
    return false;
  }
  pObject->Poke(uFourCC, *this, uArgument);
  QEB_ASSERT((m_Flags & kComplete) && "PeekPokePanic: Poke failed (Trackable didn't recognise FourCC)");
  if (m_Flags & kNoComment) {
    m_Type = kt_NoComment;
    return false;
  }
  return true;
}

void TrackableQuery::SetVector2(float x, float y) {
  m_Value[0] = x;
  m_Value[1] = y;
  m_Type = kt_Vector2;
  m_Flags |= kComplete;
}

void TrackableQuery::SetVector3(float x, float y, float z) {
  m_Value[0] = x;
  m_Value[1] = y;
  m_Value[2] = z;
  m_Type = kt_Vector3;
  m_Flags |= kComplete;
}

void TrackableQuery::SetNoComment() { m_Flags |= kComplete | kNoComment; }

void TrackableQuery::GetVector2(float& x, float& y) {
  QEB_ASSERT(m_Type != kt_Unset && "PeekPokePanic: Attempting to read unset data.");
  QEB_ASSERT(m_Type != kt_NoComment && "PeekPokePanic: 'No Comment' response has been ignored.");
  QEB_ASSERT(m_Type == kt_Vector2 && "PeekPokePanic: Attempting to read incorrectly formatted data.");
  // Reading counts as the response: an object that takes a poke's payload completes the poke here.
  m_Flags |= kComplete;
  x = m_Value[0];
  y = m_Value[1];
}

void TrackableQuery::GetVector3(float& x, float& y, float& z) {
  QEB_ASSERT(m_Type != kt_Unset && "PeekPokePanic: Attempting to read unset data.");
  QEB_ASSERT(m_Type != kt_NoComment && "PeekPokePanic: 'No Comment' response has been ignored.");
  QEB_ASSERT(m_Type == kt_Vector3 && "PeekPokePanic: Attempting to read incorrectly formatted data.");
  m_Flags |= kComplete;
  x = m_Value[0];
  y = m_Value[1];
  z = m_Value[2];
}
