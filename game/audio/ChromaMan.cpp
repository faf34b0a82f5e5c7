#include "game/audio/ChromaMan.h"

namespace {
ChromaMan* g_pChromaMan = nullptr;
}  // namespace

ChromaMan* ChromaMan::Create() {
  if (g_pChromaMan == nullptr) g_pChromaMan = new ChromaMan();
  return g_pChromaMan;
}

void ChromaMan::Destroy() {
  delete g_pChromaMan;
  g_pChromaMan = nullptr;
}

ChromaMan* ChromaMan::GetInstance() { return g_pChromaMan; }

void ChromaMan::AddEffect(const ChromaColorFlashData& flash, const ChromaTarget& target) {
  if (m_Queue.size() >= kMaxQueued) m_Queue.pop_front();
  m_Queue.push_back({flash, target});
  ++m_uAdded;
}
