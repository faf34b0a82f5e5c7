// The save manager, as the scheme manager and the match set-up use it: one
// save-data tree per gamer (by 64-bit gamer code), whether it is idle, and
// the request to save every gamer's data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>

#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"

class SaveGameMan {
 public:
  static SaveGameMan* GetInstance();

  bool IsIdle() const { return !m_bBusy; }
  // Starts saving all gamers' data (asserts idle). Saving completes at once
  // here; the count of saves tells callers and tests that it ran, and the
  // gamers marked for writing are written (the marks cleared).
  void SaveAll();
  uint32_t GetSaveCount() const { return m_uSaves; }
  // The gamer's save data is written by the next SaveAll.
  void MarkForWriting(uint64_t uGamerCode) { m_Marked.insert(uGamerCode); }
  bool IsMarkedForWriting(uint64_t uGamerCode) const { return m_Marked.count(uGamerCode) != 0; }
  // Every gamer that has save data is written by the next SaveAll; answers
  // how many that is.
  size_t MarkAllForWriting();
  // The gamers the last SaveAll wrote.
  const std::set<uint64_t>& GetLastWritten() const { return m_LastWritten; }

  // The save-data tree of a gamer, made on first use (named "SaveData").
  QebScript::Datum* GetGamerData(uint64_t uGamerCode);
  // Null when the gamer has none yet.
  QebScript::Datum* FindGamerData(uint64_t uGamerCode) const;

  void SetBusy(bool bBusy) { m_bBusy = bBusy; }
  void Clear();

 private:
  bool m_bBusy = false;
  uint32_t m_uSaves = 0;
  std::set<uint64_t> m_Marked;
  std::set<uint64_t> m_LastWritten;
  std::map<uint64_t, QebPtr<QebScript::Datum>> m_Data;
};
