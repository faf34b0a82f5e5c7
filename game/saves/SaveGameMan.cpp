#include "game/saves/SaveGameMan.h"

#include <utility>

#include "qeb/qebplatform/QebPlatformRealm.h"
#include "qeb/xbase/QebAssert.h"

// This unit's trace realm, registered at start-up.
QEB_PLATFORM_UNIT_REALM(g_SaveGameManRealm, "SaveGameMan", 1);

SaveGameMan* SaveGameMan::GetInstance() {
  static SaveGameMan s_Instance;
  return &s_Instance;
}

void SaveGameMan::SaveAll() {
  QEB_ASSERT(IsIdle());
  if (!IsIdle()) return;
  ++m_uSaves;
  m_LastWritten = std::move(m_Marked);
  m_Marked.clear();
}

size_t SaveGameMan::MarkAllForWriting() {
  for (const auto& [uGamerCode, pData] : m_Data) m_Marked.insert(uGamerCode);
  return m_Data.size();
}

QebScript::Datum* SaveGameMan::GetGamerData(uint64_t uGamerCode) {
  QebPtr<QebScript::Datum>& p = m_Data[uGamerCode];
  if (!p) {
    p = QebPtr<QebScript::Datum>(new QebScript::Datum());
    p->SetName("SaveData");
  }
  return p.Get();
}

QebScript::Datum* SaveGameMan::FindGamerData(uint64_t uGamerCode) const {
  auto it = m_Data.find(uGamerCode);
  return it == m_Data.end() ? nullptr : it->second.Get();
}

void SaveGameMan::Clear() {
  m_Data.clear();
  m_bBusy = false;
  m_uSaves = 0;
  m_Marked.clear();
  m_LastWritten.clear();
}
