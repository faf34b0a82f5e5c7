// Visitors of the record description (MatchSpecRecord.h) shared by the
// MatchSpec's units. Internal to the subsystem.
#pragma once

#include <cstdint>

#include "game/matchspec/MatchSpecDebug.h"
#include "game/matchspec/MatchSpecRecord.h"
#include "qeb/xbase/QebAssert.h"

namespace MatchSpecWalkers {

// Counting of the obsolete slots passed by walks (the binary reader's mark
// count depends on it).
void AddObsoletePass();
void ResetCounters();
void SetCounters(uint32_t uAbsent, uint32_t uObsolete);
uint32_t GetCountIncrement();
void SetState(uint32_t uState);
void RunLayoutUpgrade();

// Registers or unregisters every leaf and count of a record with the mark map.
struct RegisterWalker {
  template <class T>
  void Leaf(const MsFieldInfo&, T& v) {
    MatchSpecDebug::Register(&v);
  }
  template <class S, class F>
  void Struct(const MsFieldInfo&, S& s, F inner) {
    inner(*this, s);
  }
  template <class E, uint32_t N, class F>
  void Array(const MsFieldInfo&, const MsFieldInfo&, MsArray<E, N>& a, F element) {
    MatchSpecDebug::Register(&a.Count);
    for (uint32_t i = 0; i < N; ++i) element(*this, a.Elements[i]);
  }
  template <class T>
  void ElementLeaf(const MsFieldInfo&, T& v) {
    MatchSpecDebug::Register(&v);
  }
  void Zoom(const MsFieldInfo&, XString& slot, const MsFieldInfo&, eCameraZoomType& v) {
    MatchSpecDebug::Register(&slot);
    MatchSpecDebug::Register(&v);
  }
};

// Drives MatchSpecDebug's walk protocol (Push, PushIndex, Visit, Pop) in its
// current mode. In the reading mode the camera zoom fields of data older
// than version 102 are read as text into the obsolete slots.
struct DebugWalker {
  uint32_t uVersion = kMatchSpecCurrentVersion;

  template <class T>
  void Leaf(const MsFieldInfo& f, T& v) {
    MatchSpecDebug::Push(f.pszType, f.uSize, f.pszName, f.pszDefault);
    MatchSpecDebug::Visit(&v);
    MatchSpecDebug::Pop();
  }
  template <class S, class F>
  void Struct(const MsFieldInfo& f, S& s, F inner) {
    MatchSpecDebug::Push(f.pszType, f.uSize, f.pszName, nullptr);
    // Reading a tree that lacks this part: nothing below it can be read.
    if (!MatchSpecDebug::IsReadingAbsentNode()) inner(*this, s);
    MatchSpecDebug::Pop();
  }
  template <class E, uint32_t N, class F>
  void Array(const MsFieldInfo& f, const MsFieldInfo& count, MsArray<E, N>& a, F element) {
    MatchSpecDebug::Push(f.pszType, f.uSize, f.pszName, f.pszDefault);
    if (MatchSpecDebug::IsReadingAbsentNode()) {
      MatchSpecDebug::Pop();
      return;
    }
    Leaf(count, a.Count);
    if (a.Count > N) {
      // A count read from a tree never exceeds the capacity.
      const uint32_t Count = a.Count;
      const uint32_t size = N;
      QEB_ASSERT(Count <= size);
      a.Count = N;
    }
    for (uint32_t i = 0; i < N; ++i) {
      MatchSpecDebug::PushIndex(static_cast<int32_t>(i));
      if (!MatchSpecDebug::IsReadingAbsentNode()) element(*this, a.Elements[i]);
    }
    MatchSpecDebug::PushIndex(-1);
    MatchSpecDebug::Pop();
  }
  template <class T>
  void ElementLeaf(const MsFieldInfo&, T& v) {
    MatchSpecDebug::Visit(&v);
  }
  void Zoom(const MsFieldInfo& slotInfo, XString& slot, const MsFieldInfo& field, eCameraZoomType& v) {
    if (MatchSpecDebug::GetMode() == MatchSpecDebug::kMode_ReadTree && uVersion <= 101) {
      Leaf(slotInfo, slot);
      MatchSpecDebug::MarkExtra(&slot, MatchSpecDebug::kMark_Obsolete);
      AddObsoletePass();
      return;
    }
    MatchSpecDebug::MarkExtra(&slot, MatchSpecDebug::kMark_Obsolete);
    AddObsoletePass();
    Leaf(field, v);
  }
};

// Walks single array elements from outside their array (count setters).
template <class E, class F>
void WalkElementsInMode(E* pElements, uint32_t uCount, uint32_t uMode, F element) {
  const uint32_t uOldMode = MatchSpecDebug::GetMode();
  MatchSpecDebug::SetMode(uMode);
  DebugWalker w;
  for (uint32_t i = 0; i < uCount; ++i) {
    MatchSpecDebug::Push("[unknown]", sizeof(E), "m_Array[i]", nullptr);
    element(w, pElements[i]);
    MatchSpecDebug::Pop();
  }
  MatchSpecDebug::SetMode(uOldMode);
}

}  // namespace MatchSpecWalkers
