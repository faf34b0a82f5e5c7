#include "qeb/xbase/QebExitList.h"

#include <cstdlib>

namespace {

// Valid before any start-up routine runs: constant-initialised, no
// destructor of its own.
constinit QebExitList s_ProgramList;

// One run-time exit entry per added function: each runs the program list's
// last function, so the list's functions interleave with the run time's
// static destructors exactly where they were added.
void RunLastProgramExit() { s_ProgramList.RunLast(); }

}  // namespace

QebExitList& QebExitList::GetProgramList() { return s_ProgramList; }

bool QebExitList::Add(ExitFunc pfnExit, void* pObject) {
  if (pfnExit == nullptr) return false;
  auto* pNode = static_cast<Node*>(std::malloc(sizeof(Node)));
  if (pNode == nullptr) return false;
  if (this == &s_ProgramList && std::atexit(&RunLastProgramExit) != 0) {
    std::free(pNode);
    return false;
  }
  pNode->pNext = m_pLast;
  pNode->pfnExit = pfnExit;
  pNode->pObject = pObject;
  m_pLast = pNode;
  ++m_uCount;
  return true;
}

bool QebExitList::RunLast() {
  Node* pNode = m_pLast;
  if (pNode == nullptr) return false;
  m_pLast = pNode->pNext;
  --m_uCount;
  const ExitFunc pfnExit = pNode->pfnExit;
  void* pObject = pNode->pObject;
  std::free(pNode);
  pfnExit(pObject);
  return true;
}

void QebExitList::Run() {
  while (RunLast()) {
  }
}
