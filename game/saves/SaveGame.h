// The save document: the current save version ("dystopia") and the chain of
// older versions with the edits that bring their data up to date, the
// template every new gamer starts from (bootScripts:/InitSave.txt), the save
// lock, and the section getters and setters over the save-data tree.
//
// Edit pattern of a gamer's main data: CloneMainData, change the copy,
// SetMainData, Unlock; every copy returned is paired with one Unlock.
#pragma once

#include <cstdint>

#include "game/saves/SaveData.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"

class SaveGame {
 public:
  static constexpr const char* kVersion = "dystopia";
  static constexpr const char* kTemplatePath = "bootScripts:/InitSave.txt";

  // The save lock, SaveData at the current version, the four upgrade steps.
  static void Initialise();
  // Releases the tree, the patch table and the game hash; the template stays.
  static void Shutdown();

  // A gamer from the template (loaded on first use).
  static void AddGamer(uint64_t uCode);
  static void RemoveGamer(uint64_t uCode);
  // Null (reported) before the template is loaded.
  static QebScript::Datum* GetTemplateMainData();
  // Uses the tree as the template instead of the file (a copy is kept).
  static void SetTemplate(const QebScript::Datum* pTemplate);

  static QebScript::Datum* GetMainData(uint64_t uCode);
  // The node at the dotted path inside the gamer's main data.
  static QebScript::Datum* GetUserDatum(uint64_t uCode, const char* pszPath);
  // A copy, with the lock held (left when the gamer has none: null).
  static QebPtr<QebScript::Datum> CloneMainData(uint64_t uCode);
  static bool SetMainData(uint64_t uCode, const QebScript::Datum* pNode);
  // The node itself becomes the main data (see SaveData::AdoptMainData).
  static bool AdoptMainData(uint64_t uCode, QebScript::Datum* pNode);
  static void Unlock();
  // Takes the save lock (re-entrant: one Unlock for each Lock).
  static void Lock();
  // How often the calling thread holds the save lock now.
  static int32_t GetLockDepth();
  static QebPtr<QebScript::Datum> CloneClipData(uint64_t uCode);
  static QebPtr<QebScript::Datum> CloneGameData();
  static QebPtr<QebScript::Datum> CloneSlot(uint64_t uCode, uint32_t uIndex);
  static QebScript::Datum* FindGameDatum(const char* pszPath);
  static QebScript::Datum* GetSlotDatum(uint64_t uCode, uint32_t uIndex, const char* pszPath);
  static bool SetClipData(uint64_t uCode, const QebScript::Datum* pNode);
  static bool SetGameData(const QebScript::Datum* pNode);
  static bool SetSlot(uint64_t uCode, uint32_t uIndex, const QebScript::Datum* pNode);

  // The upgrade steps, oldest first (exposed for their tests).
  static HRESULT PatchStepA(SaveData::SectionKind eKind, QebScript::Datum* pSection);
  static HRESULT PatchStepB(SaveData::SectionKind eKind, QebScript::Datum* pSection);
  static HRESULT PatchStepC(SaveData::SectionKind eKind, QebScript::Datum* pSection);
  static HRESULT PatchStepD(SaveData::SectionKind eKind, QebScript::Datum* pSection);
};
