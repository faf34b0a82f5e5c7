// One undo step of the world editor: a complete JSON serialisation of the
// world (and of the prefab being edited, if any), taken after a change.
// The steps form one list with a cursor, kept in static storage: empty at
// start-up and owning its steps. The editor window enables
// its undo and redo actions from the list's length and the cursor.
//
// Recording, undoing and restoring read and write the world system, which
// this build does not have yet; the step and the list are here so that
// those operations can be added to this class as they are.
#pragma once

#include <QList>
#include <memory>

#include "common/eventsystem/XID.h"

namespace Json {
class Value;
}

class WE_UndoState {
 public:
  // The most steps kept.
  static constexpr int s_maxUndoStates = 256;

  // A step. Asserts its invariants: the world is set; a valid prefab id
  // comes with a prefab; editing a prefab means a valid prefab id.
  WE_UndoState(bool bEditingPrefab, bool bHasRandomNodes, std::shared_ptr<Json::Value> pWorldRoot,
               XIDFull curPrefabID, std::shared_ptr<Json::Value> pCurPrefabRoot);
  ~WE_UndoState();
  WE_UndoState(const WE_UndoState&) = delete;
  WE_UndoState& operator=(const WE_UndoState&) = delete;

  bool IsEditingPrefab() const { return m_bEditingPrefab; }
  bool HasRandomNodes() const { return m_bHasRandomNodes; }
  const std::shared_ptr<Json::Value>& GetWorldRoot() const { return m_pWorldRoot; }
  XIDFull GetCurPrefabID() const { return m_curPrefabID; }
  const std::shared_ptr<Json::Value>& GetCurPrefabRoot() const { return m_pCurPrefabRoot; }

  // The list, oldest first, and the position of the step that matches the
  // current world (0 while the list is empty).
  static const QList<WE_UndoState*>& GetSavedStates() { return s_savedUndoStates; }
  static int GetCurrentIndex() { return s_curUndoIndex; }
  // Whether an undo (a step before the cursor) or a redo (a step after it)
  // is possible.
  static bool CanUndo() { return s_curUndoIndex > 0; }
  static bool CanRedo() { return s_curUndoIndex + 1 < s_savedUndoStates.size(); }

 private:
  bool m_bEditingPrefab;
  bool m_bHasRandomNodes;
  std::shared_ptr<Json::Value> m_pWorldRoot;  // never null
  XIDFull m_curPrefabID;                       // invalid while the world is edited
  std::shared_ptr<Json::Value> m_pCurPrefabRoot;

  static QList<WE_UndoState*> s_savedUndoStates;  // owns the steps
  static int s_curUndoIndex;
};
