/*
 * Clones pieces from one template, keeps them packed at the front of a fixed array and registers
 * each in the current scene graph. The count doubles as the next free slot: Acquire appends there,
 * and Release closes the gap it makes with the last piece. Release and Clear take a piece out of
 * the graph before deleting it, since the graph would otherwise keep a pointer to freed memory.
 */
#include "common/worldsystem/WS_RandomResourceDatabase.h"

#include "common/worldsystem/WS_SGNodePrefabRandom.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/xbase/QebAssert.h"

namespace {

// Takes the piece out of the current scene graph when its index is still
// in use there, and clears the index.
void LeaveCurrentGraph(WS_SGNodeBase* pPiece) {
  // The node found under the index must be this very piece: if the current graph has changed or
  // reused the index, another node there must not be removed.
  WS_SceneGraph* pGraph = WS_System::GetInstance()->GetCurrentSceneGraph();
  const uint16_t uIndex = pPiece->GetID().Index;
  if (pGraph && uIndex != 0 && pGraph->IsIndexUsed(uIndex) && pGraph->FindNode(uIndex) == pPiece)
    pGraph->RemoveNode(uIndex);
  XID id = pPiece->GetID();
  id.Index = 0;
  pPiece->SetID(id);
}

void UnloadNode(WS_SGNodePrefabRandom* pNode) {
  if (!pNode) return;
  pNode->ReleaseLocalTextures();
  pNode->ReleaseLocalEngineObjects();
}

}  // namespace

WS_RandomResourceDatabase::WS_RandomResourceDatabase(WS_SGNodePrefabRandom* pTemplate) : m_pTemplate(pTemplate) {}

WS_SGNodePrefabRandom* WS_RandomResourceDatabase::Acquire() {
  QEB_ASSERT(m_iCurrentElement >= 0 && "currentElement >= 0");
  if (m_iCurrentElement < 0 || m_iCurrentElement >= kMaxPieces || !m_pTemplate) return nullptr;
  auto* pPiece = static_cast<WS_SGNodePrefabRandom*>(m_pTemplate->Clone());
  if (!pPiece) return nullptr;
  XID id = pPiece->GetID();
  id.Type = m_pTemplate->GetID().Type;
  id.Index = 0;
  pPiece->SetID(id);
  // Index 0 means unregistered. Without a graph or a free index the piece is still stored and
  // returned, only with index 0 and in no render list.
  if (WS_SceneGraph* pGraph = WS_System::GetInstance()->GetCurrentSceneGraph()) {
    const uint32_t uIndex = pGraph->GetFreeIndex();
    if (uIndex != 0 && pGraph->AddNode(pPiece, XID(id.Type, static_cast<uint16_t>(uIndex)), false))
      pGraph->LinkRenderList(pPiece, pPiece->GetRenderPriority());
  }
  m_Pieces[m_iCurrentElement] = pPiece;
  ++m_iCurrentElement;
  return pPiece;
}

void WS_RandomResourceDatabase::Release(WS_SGNodeBase* pPiece) {
  if (!pPiece) return;
  bool bFound = false;
  for (int32_t i = 0; i < kMaxPieces; ++i) {
    if (m_Pieces[i] != pPiece) continue;
    bFound = true;
    // Keeps the slots packed. With A, B, C out, releasing A gives C, B, null and the count drops
    // to 2; releasing C copies it onto itself and then clears the slot.
    if (m_iCurrentElement > 0) {
      m_Pieces[i] = m_Pieces[m_iCurrentElement - 1];
      m_Pieces[m_iCurrentElement - 1] = nullptr;
    }
    break;
  }
  QEB_ASSERT(bFound && "found");
  // Only a piece of this record is deleted: a stranger belongs elsewhere.
  if (!bFound) return;
  LeaveCurrentGraph(pPiece);
  delete pPiece;
  --m_iCurrentElement;
  QEB_ASSERT(m_iCurrentElement >= 0 && "currentElement >= 0");
  if (m_iCurrentElement < 0) m_iCurrentElement = 0;
}

void WS_RandomResourceDatabase::Clear() {
  for (int32_t i = 0; i < kMaxPieces; ++i) {
    if (!m_Pieces[i]) continue;
    LeaveCurrentGraph(m_Pieces[i]);
    delete m_Pieces[i];
    m_Pieces[i] = nullptr;
    --m_iCurrentElement;
  }
  QEB_ASSERT(m_iCurrentElement == 0 && "currentElement == 0");
  if (m_iCurrentElement < 0) m_iCurrentElement = 0;
}

void WS_RandomResourceDatabase::UnloadResources() {
  UnloadNode(m_pTemplate);
  // Empty slots are passed as null, which UnloadNode skips.
  for (int32_t i = 0; i < kMaxPieces; ++i) UnloadNode(static_cast<WS_SGNodePrefabRandom*>(m_Pieces[i]));
}
