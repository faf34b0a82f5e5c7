// The save manager, as the scheme manager and the match set-up use it: one
// save-data tree per gamer (by 64-bit gamer code), whether it is idle, and
// the request to save every gamer's data.
#pragma once

#include <cstdint>
#include <map>

#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"

class SaveGameMan {
 public:
  static SaveGameMan* GetInstance();

  bool IsIdle() const { return !m_bBusy; }
  // Starts saving all gamers' data (asserts idle). Saving completes at once
  // here; the count of saves tells callers and tests that it ran.
  void SaveAll();
  uint32_t GetSaveCount() const { return m_uSaves; }

  // The save-data tree of a gamer, made on first use (named "SaveData").
  QebScript::Datum* GetGamerData(uint64_t uGamerCode);
  // Null when the gamer has none yet.
  QebScript::Datum* FindGamerData(uint64_t uGamerCode) const;

  void SetBusy(bool bBusy) { m_bBusy = bBusy; }
  void Clear();

 private:
  bool m_bBusy = false;
  uint32_t m_uSaves = 0;
  std::map<uint64_t, QebPtr<QebScript::Datum>> m_Data;
};
