// Every signed-in gamer's save data in memory: one tree of script data per
// gamer (by 64-bit gamer code) and one game-wide tree, their text files, the
// chain of upgrades from older versions, and change detection.
//
// The root:
//   Root
//     VersionName = <current version>
//       GameData
//       GamerList
//         Gamer: ClipData, MainData, SlotList (Slot = <name> { ... } ...)
//
// A file body is the text form of one tree (CR LF lines, four spaces a
// level): "MainFile" with VersionName, MainData and SlotList; "ClipFile"
// with VersionName and ClipData; "GameFile" with VersionName and GameData.
// Values are written as they stand, without escapes, so text that would
// break the file (a double quote, a control character, a brace; in a name
// also blanks, "=" and ";") is refused by every setter, with a report, and
// the data stays as it was.
//
// A file read that fails (no parse, another root, a version with no chain
// to the current one, an upgrade step failing) leaves the gamer's data
// untouched. Logic thread only; the save document's lock guards the readers
// and writers of a gamer's MainData.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebDefs.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XString.h"

class Sibling;
namespace QebPlatform {
class Gamer;
}

class SaveData {
 public:
  enum SectionKind : int32_t {
    kSection_GameData = 0,
    kSection_ClipData = 1,
    kSection_MainData = 2,
    kSection_Slot = 3,
  };
  using PatchFn = HRESULT (*)(SectionKind eKind, QebScript::Datum* pSection);

  // Sets the current version, empties the patch table and builds a fresh
  // root (gamers and game data dropped).
  static void Initialise(const char* pszVersionName);
  // Drops the root, the gamers, the patch table and the game hash.
  static void Shutdown();
  static bool IsInitialised();
  static const char* GetVersion();

  // Refused (reported) when the names are equal, when a step from that
  // source exists, or when the source is the current version (all ignoring
  // case).
  static void RegisterPatch(const char* pszSourceVersion, const char* pszTargetVersion, PatchFn pfnPatch);
  static uint32_t GetPatchCount();
  // Brings the section from the version to the current one; E_FAIL, with no
  // step called, when there is no chain.
  static HRESULT Upgrade(const char* pszSourceVersion, SectionKind eKind, QebScript::Datum* pSection);

  static void AddGamer(uint64_t uCode);
  static void RemoveGamer(uint64_t uCode);
  static bool HasGamer(uint64_t uCode);
  static uint32_t GetGamerCount();
  // The codes from position uFirst on, in key order; how many were copied.
  static uint32_t GetGamerCodes(uint32_t uFirst, std::vector<uint64_t>& codes);

  static QebScript::Datum* GetMainData(uint64_t uCode);
  static QebScript::Datum* GetClipData(uint64_t uCode);
  static QebScript::Datum* GetGameData();
  static QebScript::Datum* GetSlotList(uint64_t uCode);
  static uint32_t GetSlotCount(uint64_t uCode);
  static QebScript::Datum* GetSlot(uint64_t uCode, uint32_t uIndex);
  static uint32_t GetSlotNames(uint64_t uCode, uint32_t uFirst, uint32_t uCount, std::vector<XString>& names);
  // The index of the new slot; ~0u when refused.
  static uint32_t AddSlot(uint64_t uCode, const char* pszName);
  static void SetSlotName(uint64_t uCode, uint32_t uIndex, const char* pszName);

  // Copies of the node, renamed, in place of the section; false (reported,
  // nothing changed) when the node holds text the file cannot carry.
  static bool SetMainData(uint64_t uCode, const QebScript::Datum* pNode);
  // As SetMainData, but the node itself becomes the main data (no copy):
  // for a tree nobody else holds, such as an edit's own copy.
  static bool AdoptMainData(uint64_t uCode, QebScript::Datum* pNode);
  static bool SetClipData(uint64_t uCode, const QebScript::Datum* pNode);
  static bool SetGameData(const QebScript::Datum* pNode);
  static bool SetSlot(uint64_t uCode, uint32_t uIndex, const QebScript::Datum* pNode);
  // Whether every name and value of the tree can be written and read back.
  static bool IsWritable(const QebScript::Datum* pNode);

  static Sibling GetDefaultSibling(const QebPlatform::Gamer& gamer);
  static uint32_t GetSiblingCount(uint64_t uCode);
  static Sibling GetSibling(const QebPlatform::Gamer& gamer, uint32_t uIndex);

  // File bodies; negative results are failures.
  static HRESULT WriteMainFile(uint64_t uCode, std::vector<uint8_t>& bytes);
  // The file's version name goes to pVersion when given.
  static HRESULT ReadMainFile(uint64_t uCode, const uint8_t* pBytes, uint32_t uSize, XString* pVersion = nullptr);
  static HRESULT WriteClipFile(uint64_t uCode, std::vector<uint8_t>& bytes);
  static HRESULT ReadClipFile(uint64_t uCode, const uint8_t* pBytes, uint32_t uSize);
  static HRESULT WriteGameFile(std::vector<uint8_t>& bytes);
  static HRESULT ReadGameFile(const uint8_t* pBytes, uint32_t uSize);

  // Whether the data differs from what was last saved or loaded; a gamer
  // never saved counts as changed. SetSaved(false) keeps it changed until
  // the next SetSaved(true).
  static bool IsChanged(uint64_t uCode);
  static void SetSaved(uint64_t uCode, bool bSaved);
  static bool IsClipChanged(uint64_t uCode);
  static void SetClipSaved(uint64_t uCode, bool bSaved);
  static bool IsGameChanged();
  static void SetGameSaved(bool bSaved);

  // The text form of one part, for diagnostics.
  static XString WriteMainData(uint64_t uCode);
  static XString WriteClipData(uint64_t uCode);
  static XString WriteGamer(uint64_t uCode);
  static XString WriteSlot(uint64_t uCode, uint32_t uIndex);
  static XString WriteRoot();
};
