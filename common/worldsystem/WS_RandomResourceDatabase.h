// The pieces of one random group of one theme: the loaded random-group
// prefab is the template, and every piece the random generator places is a
// clone of it, handed out from here and later given back. While a piece is
// out it lives in the world system's current scene graph: registered under
// a new index, without a parent, at the head of its priority's render list.
//
// Invariant: slots 0 .. m_iCurrentElement - 1 hold live pieces, the others
// are null. The record owns its pieces; the template is the manager's.
#pragma once

#include <cstdint>

class WS_SGNodeBase;
class WS_SGNodePrefabRandom;

struct WS_RandomResourceDatabase {
  // Slots of the record; only the first kMaxPieces are ever handed out.
  static constexpr int32_t kSlots = 90;
  static constexpr int32_t kMaxPieces = 75;

  explicit WS_RandomResourceDatabase(WS_SGNodePrefabRandom* pTemplate = nullptr);

  // A new clone of the template in the next slot, registered in the current
  // scene graph; null when 75 pieces are out (or the count went wrong,
  // reported "currentElement >= 0").
  WS_SGNodePrefabRandom* Acquire();
  // Gives a handed-out piece back: the last piece out takes its slot, the
  // piece leaves the current scene graph and is deleted. A piece that is
  // not in the slots is reported ("found"); the count and slots stay.
  void Release(WS_SGNodeBase* pPiece);
  // Takes every handed-out piece out of the current scene graph and
  // deletes it; the count ends at 0.
  void Clear();
  // The template and every piece let go of their loaded textures (runtime
  // mode only) and engine instances; no node is deleted.
  void UnloadResources();

  int32_t m_iCurrentElement = 0;
  WS_SGNodePrefabRandom* m_pTemplate = nullptr;
  WS_SGNodeBase* m_Pieces[kSlots] = {};
};
