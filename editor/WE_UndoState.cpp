#include "editor/WE_UndoState.h"

#include <json/value.h>

#include <utility>

#include "qeb/xbase/QebAssert.h"

QList<WE_UndoState*> WE_UndoState::s_savedUndoStates;
int WE_UndoState::s_curUndoIndex = 0;

WE_UndoState::WE_UndoState(bool bEditingPrefab, bool bHasRandomNodes, std::shared_ptr<Json::Value> pWorldRoot,
                           XIDFull curPrefabID, std::shared_ptr<Json::Value> pCurPrefabRoot)
    : m_bEditingPrefab(bEditingPrefab),
      m_bHasRandomNodes(bHasRandomNodes),
      m_pWorldRoot(std::move(pWorldRoot)),
      m_curPrefabID(curPrefabID),
      m_pCurPrefabRoot(std::move(pCurPrefabRoot)) {
  QEB_ASSERT(m_pWorldRoot != nullptr);
  QEB_ASSERT(!m_curPrefabID.IsValid() || m_pCurPrefabRoot != nullptr);
  QEB_ASSERT(!m_bEditingPrefab || m_curPrefabID.IsValid());
}

WE_UndoState::~WE_UndoState() = default;
