// The read and edit forms shared by the save-data accessors: a counted
// reference on the live main data for reads; a copy of the main data taken
// under the save lock for edits, released exactly once however the edit
// ends; a sibling record edit that holds the lock from the record copy to
// its write-back.
#pragma once

#include <cstdint>
#include <type_traits>

#include "game/input/Sibling.h"
#include "game/saves/SaveGame.h"
#include "game/saves/SaveGameHelper.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebPtr.h"

namespace SaveGameHelperEdit {

inline void Report(int32_t iLine, const char* pszText) { QebAssertFailed("SaveGameHelper", iLine, pszText); }

// The live main data, held for the time of a read; empty when the gamer has
// none.
// The open batch (SaveGameHelper::MainDataBatch): its gamer and its copy of
// the main data, the save lock held while it is open. Logic thread only.
struct OpenBatch {
  uint64_t uCode = 0;
  QebPtr<QebScript::Datum> Copy;
  bool bChanged = false;
};
inline OpenBatch g_OpenBatch;

inline QebScript::Datum* BatchCopy(uint64_t uGamerCode) {
  return g_OpenBatch.Copy && g_OpenBatch.uCode == uGamerCode ? g_OpenBatch.Copy.Get() : nullptr;
}

// The gamer's main data as the accessors read it: an open batch's copy,
// which holds the batch's edits so far, else the live data.
inline QebPtr<QebScript::Datum> LiveMainData(uint64_t uGamerCode) {
  if (QebScript::Datum* pBatch = BatchCopy(uGamerCode)) return QebPtr<QebScript::Datum>(pBatch);
  return QebPtr<QebScript::Datum>(SaveGame::GetMainData(uGamerCode));
}

// A copy of the gamer's main data with the save lock held; the lock is let
// go once when the edit ends (CloneMainData has already let it go when the
// gamer has no main data). While a batch of the gamer is open the edit
// works on the batch's copy, which the batch stores back at its end.
class MainDataEdit {
 public:
  explicit MainDataEdit(uint64_t uGamerCode) : m_uCode(uGamerCode), m_bBatched(BatchCopy(uGamerCode) != nullptr) {
    m_Copy = m_bBatched ? QebPtr<QebScript::Datum>(BatchCopy(uGamerCode)) : SaveGame::CloneMainData(uGamerCode);
  }
  ~MainDataEdit() {
    if (m_Copy && !m_bBatched) SaveGame::Unlock();
  }
  MainDataEdit(const MainDataEdit&) = delete;
  MainDataEdit& operator=(const MainDataEdit&) = delete;

  explicit operator bool() const { return static_cast<bool>(m_Copy); }
  QebScript::Datum* Get() const { return m_Copy.Get(); }
  QebScript::Datum* operator->() const { return m_Copy.Get(); }
  // Writes the copy back as the gamer's main data (the lock still held).
  // The copy itself becomes the main data: the edit makes no change after
  // this. In a batch the batch writes it back once, at its end.
  bool Commit() {
    if (!m_Copy || m_bCommitted) return false;
    if (m_bBatched) {
      g_OpenBatch.bChanged = true;
      m_bCommitted = true;
    } else {
      m_bCommitted = SaveGame::AdoptMainData(m_uCode, m_Copy.Get());
    }
    return m_bCommitted;
  }

 private:
  uint64_t m_uCode;
  bool m_bBatched;
  QebPtr<QebScript::Datum> m_Copy;
  bool m_bCommitted = false;
};

// A copy of a sibling's record; the save lock is held from the copy until
// the edit ends, so the write-back cannot lose another edit made between.
class SiblingEdit {
 public:
  explicit SiblingEdit(const Sibling& rSibling) : m_Sibling(rSibling) {
    SaveGame::Lock();
    SaveGameHelper::GetSiblingData(m_Record, rSibling);
  }
  ~SiblingEdit() { SaveGame::Unlock(); }
  SiblingEdit(const SiblingEdit&) = delete;
  SiblingEdit& operator=(const SiblingEdit&) = delete;

  explicit operator bool() const { return static_cast<bool>(m_Record); }
  QebScript::Datum* Get() const { return m_Record.Get(); }
  void Commit() const {
    if (m_Record) SaveGameHelper::SetSiblingData(m_Sibling, m_Record.Get());
  }

 private:
  Sibling m_Sibling;
  QebPtr<QebScript::Datum> m_Record;
};

// The stored name of a key: its "?" or "+" prefix taken off.
inline const char* BareKey(const char* pszKey) {
  return *pszKey == '?' || *pszKey == '+' ? pszKey + 1 : pszKey;
}

// A typed write at the key (under its prefix), and a typed child appended.
template <class T>
HRESULT WriteValue(QebScript::Datum* pNode, const char* pszKey, T value) {
  if constexpr (std::is_same_v<T, bool>)
    return QebScript::SetBool(pNode, pszKey, value);
  else
    return QebScript::SetNumber(pNode, pszKey, value);
}

template <class T>
QebScript::Datum* AppendValue(QebScript::Datum* pNode, const char* pszName, T value) {
  if constexpr (std::is_same_v<T, bool>)
    return QebScript::InsertBool(pNode, pszName, value);
  else if constexpr (std::is_same_v<T, float>)
    return QebScript::InsertFloat(pNode, pszName, value);
  else
    return QebScript::InsertNumber(pNode, pszName, value);
}

// A typed read at the key (under its prefix); the output is untouched when
// it fails.
template <class T>
HRESULT ReadValue(const QebScript::Datum* pNode, const char* pszKey, T& out) {
  if constexpr (std::is_same_v<T, bool>)
    return QebScript::ToBool(pNode, pszKey, out);
  else
    return QebScript::ToNumber(pNode, pszKey, out);
}

// The record of "SiblingList" whose "SiblingCode" (-1 when missing) is the
// index; null when none.
inline QebScript::Datum* FindSiblingRecord(const QebScript::Datum* pList, int32_t iIndex) {
  if (pList == nullptr) return nullptr;
  for (uint32_t i = 0; i < pList->GetChildCount(); ++i) {
    QebScript::Datum* pChild = pList->GetChild(i);
    const QebScript::Datum* pCode = pChild != nullptr ? pChild->FindChild("SiblingCode") : nullptr;
    uint32_t uCode = static_cast<uint32_t>(-1);
    if (pCode != nullptr && pCode->GetValue().ToNumber(uCode) < 0) uCode = static_cast<uint32_t>(-1);
    if (uCode == static_cast<uint32_t>(iIndex)) return pChild;
  }
  return nullptr;
}

// Whether a name may enter the tree; a refused one is reported.
bool CheckName(const char* pszName, const char* pszWhat);
// Whether a name may become a key of the tree (the file writes key names as
// they stand): 1 to 127 letters, digits and '_', not led by a digit; a refused one is reported.
bool CheckKeyName(const char* pszName, const char* pszWhat);

}  // namespace SaveGameHelperEdit
