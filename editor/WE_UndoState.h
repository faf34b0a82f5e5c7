// The world editor's undo and redo, by snapshots: each step is a complete
// JSON serialisation of the world (and of the prefab being edited, if any),
// taken after a change. The steps form one list with a cursor, kept in
// static storage: empty at start-up and owning its steps. The editor
// window records a step whenever it marks the world changed and when it
// switches between world and prefab editing, resets the list when a world
// is created or opened, and undoes and redoes from its Edit menu.
//
// Two neighbouring steps share one JSON object when the trees are equal, so
// a prefab edited for many steps keeps one copy of the unchanged world.
// Only the current step keeps its trees as JSON objects: the others keep
// them packed (WE_PackedTree), a small fraction of the size, and read them
// back when they are restored or asked for. A recorded tree is never
// changed. GUI thread only: the statics are not locked.
#pragma once

#include <QByteArray>
#include <QList>
#include <initializer_list>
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
  // The step's trees, read back from their packed form when the step
  // keeps them packed (null only when the packed bytes do not read). A
  // tree shared with a neighbouring step comes back as the one object.
  const std::shared_ptr<Json::Value>& GetWorldRoot() const;
  XIDFull GetCurPrefabID() const { return m_curPrefabID; }
  const std::shared_ptr<Json::Value>& GetCurPrefabRoot() const;
  // Whether the step keeps its trees packed now.
  bool IsPacked() const { return !m_pWorldRoot; }

  // Records the current world (and open prefab) as the step after the
  // cursor, discarding the redo branch and the oldest steps beyond the
  // limit. False, nothing recorded, without a world system or resource
  // manager, in the restricted user editor, when the world or prefab does
  // not serialise, and when the world and prefab equal the current step
  // (an edit that reports itself twice is one step).
  static bool AddStep();
  // Forgets the newest step when the cursor is on it and a step is before
  // it (the world is left as it is; the step before becomes current), so
  // that an edit made of several changes records one step. False otherwise.
  static bool DropLastStep();
  // Empties the list (cursor 0); with bAddInitialStep the current world is
  // then the first step. A generator holding generated pieces is asked for
  // a generation of the current graph. Always true.
  static bool Reset(bool bAddInitialStep);
  // Empties the list without a first step and without asking the
  // generator anything.
  static bool Clear();
  // Restores the step before (Undo) or after (Redo) the cursor and moves
  // the cursor on success; false at either end or when the restore fails
  // (the cursor stays).
  static bool Undo();
  static bool Redo();
  // Puts the world system back into this step's state: the world, then the
  // prefab reopened when one was edited; world editing otherwise.
  bool Restore() const;

  // The list, oldest first, and the position of the step that matches the
  // current world (0 while the list is empty).
  static const QList<WE_UndoState*>& GetSavedStates() { return s_savedUndoStates; }
  static int GetCurrentIndex() { return s_curUndoIndex; }
  // Whether an undo (a step before the cursor) or a redo (a step after it)
  // is possible.
  static bool CanUndo() { return s_curUndoIndex > 0; }
  static bool CanRedo() { return s_curUndoIndex + 1 < s_savedUndoStates.size(); }

 private:
  // A tree's packed form, and the object it was packed from while that
  // lives (so that neighbours sharing the object share the bytes, and a
  // tree read back while the object lives is that object).
  struct Packed {
    QByteArray bytes;
    std::weak_ptr<Json::Value> wFrom;
  };

  static bool RandomGeneratorHasNodes();
  static void RequestGeneration();
  static void PackTree(std::shared_ptr<Json::Value>& pTree, Packed& packed,
                       std::initializer_list<const Packed*> neighbours);
  static bool ExpandTree(std::shared_ptr<Json::Value>& pTree, Packed& packed);
  // Packs the trees of every step but the current one.
  static void PackAwayFromCursor();
  // Packs this step's trees, sharing the bytes of a neighbour packed from
  // the same object.
  void Pack(const WE_UndoState* pBefore, const WE_UndoState* pAfter);
  // Reads this step's trees back; false when a packed tree does not read.
  bool Expand() const;

  bool m_bEditingPrefab;
  bool m_bHasRandomNodes;
  mutable std::shared_ptr<Json::Value> m_pWorldRoot;  // null only while packed
  XIDFull m_curPrefabID;                               // invalid while the world is edited
  mutable std::shared_ptr<Json::Value> m_pCurPrefabRoot;
  mutable Packed m_PackedWorld;
  mutable Packed m_PackedPrefab;

  static QList<WE_UndoState*> s_savedUndoStates;  // owns the steps
  static int s_curUndoIndex;
};
