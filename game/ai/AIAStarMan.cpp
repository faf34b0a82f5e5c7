/*
 * Shares one node array, open list and goal between searching and path building. SetGraph installs
 * them, Step takes one node off the open list per call, and BuildPath follows parent links back
 * from the goal. The goal is pushed first, so the chain's first node ends on top of the path
 * stack.
 */
#include "game/ai/AIAStarMan.h"

#include <cstdlib>

#include "qeb/xbase/QebAssert.h"

AIAStarMan::AIAStarMan() { c_pTheInstance = this; }

AIAStarMan::~AIAStarMan() {
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
  std::free(m_pNodes);
}

void AIAStarMan::SetGraph(Node* pNodes, int32_t nCount, int32_t iGoal) {
  std::free(m_pNodes);
  m_pNodes = pNodes;
  m_NodeCount = pNodes != nullptr ? nCount : 0;
  m_Goal = iGoal;
}

bool AIAStarMan::Plan(int32_t, int32_t, int32_t, int32_t) {
  QebAssertFailed("AIAStarMan", __LINE__, "0");
  return false;
}

bool AIAStarMan::Step(bool& bFound) {
  QebAssertFailed("AIAStarMan", __LINE__, "0");
  bFound = false;
  if (m_OpenList.IsEmpty()) return true;
  const int32_t n = m_OpenList.Pop();
  if (n == m_Goal) {
    bFound = true;
    return true;
  }
  if (n >= 0 && n < m_NodeCount) m_pNodes[n].m_State = kClosed;
  return false;
}

bool AIAStarMan::BuildPath() {
  if (m_Goal < 0 || m_Goal >= m_NodeCount) return false;
  // Count the chain first; a chain longer than the node count is a loop.
  int32_t n = 0;
  // With 10 nodes, a looping chain is refused at the 11th step. The old path is cleared only after
  // every check, so a refusal leaves it as it was.
  for (int32_t i = m_Goal; i >= 0 && i < m_NodeCount; i = m_pNodes[i].m_Parent) {
    if (++n > m_NodeCount || n > AICommandStack::kCapacity) return false;
  }
  if (n < kMinPathNodes || n > kMaxPathNodes) return false;
  m_Path.Clear();
  for (int32_t i = m_Goal; i >= 0 && i < m_NodeCount; i = m_pNodes[i].m_Parent) m_Path.Push(i, "ChunkId");
  return true;
}
