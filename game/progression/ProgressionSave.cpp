/*
 * Reads and edits the nodes that progression keeps in a gamer's main data tree. Setters hand a
 * lambda to EditMainData, which runs it on the open Batch's copy when the gamer matches, or else
 * on a fresh clone that it stores and unlocks itself. The single open batch lives in s_Batch: the
 * Batch constructor fills it and the destructor of that same object stores and empties it. Names
 * passed in are checked before the tree is touched, and a missing level ends a lookup rather than
 * being an error.
 */
#include "game/progression/ProgressionSave.h"

#include <cstring>

#include "game/saves/SaveGame.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"

namespace ProgressionSave {
bool IsValidNodeName(const char* pszName);
}

namespace ProgressionSaveDetail {

// The open batch: its gamer and its copy of the main data (the save lock is
// held while it is open). Logic-thread only, like every caller.
struct OpenBatch {
  uint64_t uCode = 0;
  QebPtr<QebScript::Datum> Copy;
  bool bChanged = false;
};
OpenBatch s_Batch;

bool CheckName(const char* pszName) {
  if (ProgressionSave::IsValidNodeName(pszName)) return true;
  QebAssertFailed("ProgressionSave", __LINE__, "IsValidNodeName(pszName) && \"Save node name refused\"");
  return false;
}

// With bCreate the calls can be chained, as in Child(Child(main, section, true), owner, true),
// because a missing level is inserted without a value. Without it the result may be null, and a
// null parent is not accepted.
QebScript::Datum* Child(QebScript::Datum* pParent, const char* pszName, bool bCreate) {
  QebScript::Datum* pChild = pParent->FindChild(pszName);
  if (pChild == nullptr && bCreate) pChild = pParent->Insert(pszName, nullptr);
  return pChild;
}

// Runs an edit on the open batch's copy, or on a copy of its own.
template <typename Edit>
bool EditMainData(uint64_t uGamerCode, Edit&& edit) {
  if (s_Batch.Copy && s_Batch.uCode == uGamerCode) {
    const bool bDone = edit(s_Batch.Copy.Get());
    // Any one successful edit marks the copy for storing, and a later failed edit does not clear
    // the mark.
    s_Batch.bChanged |= bDone;
    return bDone;
  }
  // The clone comes back with the save lock held, so each path past the null test has to reach
  // Unlock. A null clone returns without unlocking.
  QebPtr<QebScript::Datum> pCopy = SaveGame::CloneMainData(uGamerCode);
  if (!pCopy) return false;
  const bool bDone = edit(pCopy.Get());
  // When the edit fails, the clone is dropped and the live tree stays as it was.
  if (bDone) SaveGame::AdoptMainData(uGamerCode, pCopy.Get());
  SaveGame::Unlock();
  return bDone;
}

}  // namespace ProgressionSaveDetail

namespace ProgressionSave {

using ProgressionSaveDetail::CheckName;
using ProgressionSaveDetail::Child;
using ProgressionSaveDetail::EditMainData;
using ProgressionSaveDetail::s_Batch;

// The length test uses the index of the current character, so a 64-character name passes and the
// 65th character refuses it. Null and empty names fail too, as does a dot.
bool IsValidNodeName(const char* pszName) {
  if (pszName == nullptr) return false;
  uint32_t uLength = 0;
  for (const char* p = pszName; *p != '\0'; ++p, ++uLength) {
    const char c = *p;
    const bool bOk = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!bOk || uLength >= kMaxNodeName) return false;
  }
  return uLength != 0;
}

// The result points into the tree and is no copy. Inside a batch of the same gamer it comes from
// the open copy, so nodes written earlier in that batch are found.
const QebScript::Datum* GetNestedDatum(uint64_t uGamerCode, const char* pszSection, const char* pszOwner,
                                       const char* pszName) {
  if (!CheckName(pszSection) || !CheckName(pszOwner) || !CheckName(pszName)) return nullptr;
  QebScript::Datum* pMain =
      s_Batch.Copy && s_Batch.uCode == uGamerCode ? s_Batch.Copy.Get() : SaveGame::GetMainData(uGamerCode);
  if (pMain == nullptr) return nullptr;
  QebScript::Datum* pSection = pMain->FindChild(pszSection);
  QebScript::Datum* pOwner = pSection != nullptr ? pSection->FindChild(pszOwner) : nullptr;
  return pOwner != nullptr ? pOwner->FindChild(pszName) : nullptr;
}

// The node's own name becomes a key in the tree, so it is checked like the section and the owner.
bool SetNestedDatum(uint64_t uGamerCode, const char* pszSection, const char* pszOwner, const QebScript::Datum* pNode) {
  if (pNode == nullptr || !CheckName(pszSection) || !CheckName(pszOwner) || !CheckName(pNode->GetNameText()))
    return false;
  return EditMainData(uGamerCode, [&](QebScript::Datum* pMain) {
    QebScript::Datum* pOwner = Child(Child(pMain, pszSection, true), pszOwner, true);
    // The tree receives a clone, which leaves the caller's node out of the save. Replacing a child
    // of the same name keeps one entry per name.
    QebPtr<QebScript::Datum> pCopy = pNode->Clone(true);
    if (QebScript::Datum* pOld = pOwner->FindChild(pNode->GetNameText()))
      pOwner->ReplaceChild(pOld, pCopy.Get());
    else
      pOwner->AddChild(pCopy.Get());
    return true;
  });
}

bool GetMilestoneProgress(uint64_t uGamerCode, const char* pszMilestone, float& fOut) {
  if (!CheckName(pszMilestone)) return false;
  QebScript::Datum* pMain = SaveGame::GetMainData(uGamerCode);
  if (pMain == nullptr) return false;
  const QebScript::Datum* pSection = pMain->FindChild("Milestones");
  const QebScript::Datum* pOwner = pSection != nullptr ? pSection->FindChild(pszMilestone) : nullptr;
  return pOwner != nullptr && QebScript::ToNumber(pOwner, "?Progress", fOut) >= 0;
}

bool SetMilestoneProgress(uint64_t uGamerCode, const char* pszMilestone, float fProgress) {
  if (!CheckName(pszMilestone)) return false;
  return EditMainData(uGamerCode, [&](QebScript::Datum* pMain) {
    QebScript::Datum* pOwner = Child(Child(pMain, "Milestones", true), pszMilestone, true);
    // The child is made first so that SetNumber finds a Progress node to write to.
    Child(pOwner, "Progress", true);
    return QebScript::SetNumber(pOwner, "Progress", fProgress) >= 0;
  });
}

bool IsAchievementUnlocked(uint64_t uGamerCode, const char* pszName) {
  if (!CheckName(pszName)) return false;
  QebScript::Datum* pMain = SaveGame::GetMainData(uGamerCode);
  const QebScript::Datum* pList = pMain != nullptr ? pMain->FindChild("Achievements") : nullptr;
  const QebScript::Datum* pEntry = pList != nullptr ? pList->FindChild(pszName) : nullptr;
  // An entry with no value or with other text counts as locked. The null test has to come first
  // because strcmp needs two valid strings.
  return pEntry != nullptr && pEntry->GetValueText() != nullptr && std::strcmp(pEntry->GetValueText(), "Unlocked") == 0;
}

bool SetAchievementUnlocked(uint64_t uGamerCode, const char* pszName) {
  if (!CheckName(pszName)) return false;
  return EditMainData(uGamerCode, [&](QebScript::Datum* pMain) {
    Child(Child(pMain, "Achievements", true), pszName, true)->SetValueText("Unlocked");
    return true;
  });
}

Batch::Batch(uint64_t uGamerCode) : m_uCode(uGamerCode) {
  if (s_Batch.Copy) return;  // nested, or another gamer's batch: edits go their own way
  // A null clone leaves m_bOwner false, so no batch is open and each edit then tries a copy of its
  // own.
  s_Batch.Copy = SaveGame::CloneMainData(uGamerCode);
  if (!s_Batch.Copy) return;
  s_Batch.uCode = uGamerCode;
  s_Batch.bChanged = false;
  m_bOwner = true;
}

// The copy is stored before the lock is let go, and only if an edit succeeded. A batch that does
// not own the open copy leaves it to the one that does.
Batch::~Batch() {
  if (!m_bOwner) return;
  if (s_Batch.bChanged) SaveGame::AdoptMainData(m_uCode, s_Batch.Copy.Get());
  s_Batch.Copy = nullptr;
  s_Batch.uCode = 0;
  SaveGame::Unlock();
}

}  // namespace ProgressionSave
