/*
 * Holds the save data in memory as one script tree and converts its parts to and from file bytes.
 * Below the root sits the version node with GameData and GamerList, and a B+ tree maps a gamer's
 * code to their node in that list and to the hashes of their last marked state. Initialise has to
 * run first, because without a root the getters return null and gamers cannot be added. Reading a
 * file parses it, upgrades its sections through the registered patches, checks that they can be
 * written back, installs copies and stores a fresh hash; the change queries later compare against
 * that hash.
 */
#include "game/saves/SaveData.h"

#include <cstring>
#include <string>
#include <utility>

#include "game/input/Sibling.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/qebscript/Token.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xbase/XTigerHash.h"
#include "qeb/xctr/XBptree.h"

namespace {

// One gamer's entry in the B+ tree. The hashes are digest texts, and a state marked as unsaved
// carries the suffix "not".
struct SaveDataGamerInfo {
  uint64_t uCode = 0;
  QebPtr<QebScript::Datum> gamer;  // the gamer's "Gamer" node under "GamerList"
  std::string strClipHash;         // empty: none stored
  // Covers MainData and SlotList together. It stays empty until the first SetSaved, and IsChanged
  // takes empty as changed.
  std::string strMainHash;
};

// One upgrade step between two versions. Upgrade chains these steps, and RegisterPatch keeps the
// sources unique, ignoring case.
struct SaveDataPatch {
  std::string strSource;
  std::string strTarget;
  SaveData::PatchFn pfnPatch = nullptr;
};

using SaveDataGamerTree = XBptree<uint64_t, SaveDataGamerInfo, 4>;

struct SaveDataState {
  // The version that Upgrade works towards and that is written into the files.
  std::string strVersion;
  bool bInitialised = false;
  QebPtr<QebScript::Datum> root;
  SaveDataGamerTree tree;
  std::vector<SaveDataPatch> patches;
  // The counterpart of the gamers' hashes for GameData; empty means that no state has been stored
  // since Initialise.
  std::string strGameHash;
};

// A local static is built on the first call, so use from another file's static initialiser does
// not depend on the order of initialisation.
SaveDataState& SaveDataGlobal() {
  static SaveDataState s_State;
  return s_State;
}

// The reported line is the one of this function, so the text has to tell which check failed.
void SaveDataReport(const char* pszText) { QebAssertFailed("SaveData.cpp", __LINE__, pszText); }

// Null equals only null, and QebStricmp is not called with it.
bool SaveDataSameNoCase(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return QebStricmp(a, b) == 0;
}

// Relies on Initialise inserting the version node as the root's first child.
QebScript::Datum* SaveDataVersionNode() {
  SaveDataState& s = SaveDataGlobal();
  return s.root ? s.root->GetChild(0u) : nullptr;
}

QebScript::Datum* SaveDataGamerList() {
  QebScript::Datum* pVersion = SaveDataVersionNode();
  return pVersion ? pVersion->FindChild("GamerList") : nullptr;
}

// The result points into the B+ tree, so it must not be used after SaveDataStore, AddGamer or
// RemoveGamer has changed the tree.
const SaveDataGamerInfo* SaveDataFind(uint64_t uCode) { return SaveDataGlobal().tree.Lookup(uCode); }

// An update of a tree entry: the value is replaced whole.
void SaveDataStore(const SaveDataGamerInfo& info) {
  SaveDataGamerTree& tree = SaveDataGlobal().tree;
  SaveDataGamerInfo old;
  // The result is not checked, so a code that has no entry yet is simply inserted.
  tree.Remove(info.uCode, old);
  tree.Insert(info.uCode, info);
}

// Null covers an unknown gamer, an entry without a node and a section that does not exist.
QebScript::Datum* SaveDataSection(uint64_t uCode, const char* pszName) {
  const SaveDataGamerInfo* pInfo = SaveDataFind(uCode);
  return pInfo && pInfo->gamer ? pInfo->gamer->FindChild(pszName) : nullptr;
}

// A name the reader takes back as the same identifier.
bool SaveDataIsWritableName(const char* psz) {
  if (psz == nullptr || psz[0] == 0) return false;
  const auto c0 = static_cast<unsigned char>(psz[0]);
  // The first character may be a letter, an underscore or an opening bracket, but not a digit. The
  // closing bracket is accepted only after it, so "Slot1" and "[a]" pass while "1st", "a b" and
  // "a[0]" do not.
  if (!((c0 >= 'A' && c0 <= 'Z') || (c0 >= 'a' && c0 <= 'z') || c0 == '_' || c0 == '[')) return false;
  for (const char* p = psz + 1; *p != 0; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == ']'))
      return false;
  }
  return true;
}

// The bytes a quoted value may hold, looked up: every write-back checks
// every value of the tree.
struct SaveDataValueBytes {
  bool bAllowed[256];
  constexpr SaveDataValueBytes() : bAllowed() {
    // Refuses control characters, the double quote and both braces. A space passes but a tab does
    // not, and bytes from 0x80 up pass, so UTF-8 text can be stored.
    for (int c = 0; c < 256; ++c) bAllowed[c] = !(c < 0x20 || c == 0x7F || c == '"' || c == '{' || c == '}');
  }
};
constexpr SaveDataValueBytes kSaveDataValueBytes;

// Goes by the token's length instead of stopping at a zero, so a zero byte inside the value is
// seen and refused.
bool SaveDataIsWritableValue(const QebScript::Token& value) {
  const auto* p = reinterpret_cast<const unsigned char*>(value.GetText());
  const auto* pEnd = p + value.GetLength();
  for (; p != pEnd; ++p)
    if (!kSaveDataValueBytes.bAllowed[*p]) return false;
  return true;
}

// Both trees go into one digest in the order given, and a null one adds nothing. Stored and fresh
// hashes are comparable only when the sections are passed in the same order.
std::string SaveDataHash(const QebScript::Datum* pFirst, const QebScript::Datum* pSecond) {
  XTigerHash hash;
  if (pFirst) pFirst->AddToDigest(hash);
  if (pSecond) pSecond->AddToDigest(hash);
  hash.Finalise();
  XString text;
  hash.ToString(text);
  return std::string(text.c_str());
}

// The main hash covers the main data and the slots.
std::string SaveDataMainHash(uint64_t uCode) {
  return SaveDataHash(SaveDataSection(uCode, "MainData"), SaveDataSection(uCode, "SlotList"));
}

// Puts a renamed copy of the node in place of the gamer's section.
// The section replaced by a copy of the node, or by the node itself when it
// is adopted.
bool SaveDataReplace(QebScript::Datum* pParent, const char* pszSection, const QebScript::Datum* pNode,
                     QebScript::Datum* pAdopted = nullptr) {
  if (pParent == nullptr || pNode == nullptr) return false;
  // Checked before the parent is touched, so a refused node leaves the old section in place.
  if (!SaveData::IsWritable(pNode)) {
    SaveDataReport("save data holds text a save file cannot carry (a quote, a brace, a control character or a "
                   "name that is not an identifier): not stored");
    return false;
  }
  // When adopting, pNode and pAdopted are the same node, so the renaming below changes the
  // caller's own node instead of a copy.
  QebPtr<QebScript::Datum> copy = pAdopted != nullptr ? QebPtr<QebScript::Datum>(pAdopted) : pNode->Clone(true);
  copy->SetName(pszSection);
  QebScript::Datum* pOld = pParent->FindChild(pszSection);
  if (pOld != nullptr)
    pParent->ReplaceChild(pOld, copy.Get());
  else
    pParent->AddChild(copy.Get());
  return true;
}

// The tree of a file as text bytes, without a terminating zero.
void SaveDataWriteFile(const char* pszRoot, const QebScript::Datum* pFirst, const QebScript::Datum* pSecond,
                       std::vector<uint8_t>& bytes) {
  // Builds a temporary tree with the version first and the sections after it, which is the layout
  // SaveDataParseFile and the readers look for.
  QebPtr<QebScript::Datum> file(new QebScript::Datum());
  file->SetName(pszRoot);
  file->Insert("VersionName", SaveDataGlobal().strVersion.c_str());
  // Shared, not copied: the file tree only lends them a parent for writing.
  if (pFirst) file->AddChild(const_cast<QebScript::Datum*>(pFirst));
  if (pSecond) file->AddChild(const_cast<QebScript::Datum*>(pSecond));
  const XString text = file->ToText();
  bytes.assign(text.c_str(), text.c_str() + text.GetLength());
  // Let the sections go before the file tree dies, so it never owns them.
  file->RemoveAllChildren();
}

// The parsed file and its version, or null for a failure.
QebPtr<QebScript::Datum> SaveDataParseFile(const char* pszRoot, const uint8_t* pBytes, uint32_t uSize,
                                           std::string& strVersion) {
  // Missing or empty input counts as a failure and does not reach the parser.
  if (pBytes == nullptr || uSize == 0) return QebPtr<QebScript::Datum>();
  const char* pBegin = reinterpret_cast<const char*>(pBytes);
  QebPtr<QebScript::Datum> file = QebScript::Datum::Parse("SaveData", pBegin, pBegin + uSize);
  // Comparing the root's name keeps one kind of file from being read as another, such as a
  // "ClipFile" passed to ReadMainFile.
  if (!file || !SaveDataSameNoCase(file->GetNameText(), pszRoot)) return QebPtr<QebScript::Datum>();
  QebScript::Datum* pVersion = file->FindChild("VersionName");
  // A file without a version node gives an empty version. Upgrade accepts that only if the current
  // version is empty too or a patch starts from the empty name.
  strVersion = pVersion ? pVersion->GetValueText() : "";
  return file;
}

QebScript::Datum* SaveDataRoot() { return SaveDataGlobal().root.Get(); }

}  // namespace

// Starts from nothing each time: a second call drops the gamers, the patches and the stored hash.
// Patches therefore have to be registered after it, which also gives RegisterPatch the current
// version to compare with.
void SaveData::Initialise(const char* pszVersionName) {
  QebScript::Datum::InitSystem();
  SaveDataState& s = SaveDataGlobal();
  s.tree.Clear();
  s.patches.clear();
  s.strGameHash.clear();
  s.strVersion = pszVersionName ? pszVersionName : "";
  s.root = QebPtr<QebScript::Datum>(new QebScript::Datum());
  s.root->SetName("Root");
  // The version name is the value of this node, and the rest of the data hangs below it. It has to
  // stay the first child of the root, where SaveDataVersionNode looks for it.
  QebScript::Datum* pVersion = s.root->Insert("VersionName", s.strVersion.c_str());
  pVersion->Insert("GameData", "");
  pVersion->Insert("GamerList", "");
  s.bInitialised = true;
}

// With the root gone the getters return null and AddGamer does nothing, until Initialise runs
// again.
void SaveData::Shutdown() {
  SaveDataState& s = SaveDataGlobal();
  s.tree.Clear();
  s.patches.clear();
  s.strGameHash.clear();
  s.root.Release();
  s.strVersion.clear();
  s.bInitialised = false;
}

bool SaveData::IsInitialised() { return SaveDataGlobal().bInitialised; }
const char* SaveData::GetVersion() { return SaveDataGlobal().strVersion.c_str(); }

// Null arguments are ignored silently; the other refusals are reported. A step onto itself would
// make no progress, a second step from one source would make the route ambiguous, and a step from
// the current version would not be used, since Upgrade stops there.
void SaveData::RegisterPatch(const char* pszSourceVersion, const char* pszTargetVersion, PatchFn pfnPatch) {
  SaveDataState& s = SaveDataGlobal();
  if (pszSourceVersion == nullptr || pszTargetVersion == nullptr || pfnPatch == nullptr) return;
  if (SaveDataSameNoCase(pszSourceVersion, pszTargetVersion)) {
    SaveDataReport("QebStricmp(SourceVersion, TargetVersion) != 0");
    return;
  }
  for (const SaveDataPatch& patch : s.patches)
    if (SaveDataSameNoCase(patch.strSource.c_str(), pszSourceVersion)) {
      SaveDataReport("QebStricmp(Iter->m_SourceVersion, SourceVersion) != 0");
      return;
    }
  if (SaveDataSameNoCase(pszSourceVersion, s.strVersion.c_str())) {
    SaveDataReport("QebStricmp(SourceVersion, g_Version) != 0");
    return;
  }
  s.patches.push_back({pszSourceVersion, pszTargetVersion, pfnPatch});
}

uint32_t SaveData::GetPatchCount() { return static_cast<uint32_t>(SaveDataGlobal().patches.size()); }

// Finds the whole route first and runs the patches afterwards, so a missing step is noticed before
// the section is touched. With current version "3" and the steps 1 to 2 and 2 to 3, a section from
// "1" gets both patches in that order, and one from "2" only the last.
HRESULT SaveData::Upgrade(const char* pszSourceVersion, SectionKind eKind, QebScript::Datum* pSection) {
  SaveDataState& s = SaveDataGlobal();
  if (SaveDataSameNoCase(pszSourceVersion, s.strVersion.c_str())) return S_OK;
  // Holds pointers into the patch table, so a patch function must not register another patch:
  // growing the vector would leave them dangling.
  std::vector<const SaveDataPatch*> chain;
  std::string strCurrent = pszSourceVersion ? pszSourceVersion : "";
  // Each step is taken at most once: registration refuses a second step
  // from one source, so a cycle cannot be longer than the table.
  while (chain.size() <= s.patches.size()) {
    const SaveDataPatch* pNext = nullptr;
    for (const SaveDataPatch& patch : s.patches)
      if (SaveDataSameNoCase(patch.strSource.c_str(), strCurrent.c_str())) {
        pNext = &patch;
        break;
      }
    // No step leads on from this version, so the route ends short and the test after the loop
    // refuses it.
    if (pNext == nullptr) break;
    chain.push_back(pNext);
    strCurrent = pNext->strTarget;
    if (SaveDataSameNoCase(strCurrent.c_str(), s.strVersion.c_str())) break;
  }
  // Fails when no step was found or when the last one does not end at the current version.
  if (chain.empty() || !SaveDataSameNoCase(chain.back()->strTarget.c_str(), s.strVersion.c_str())) return E_FAIL;
  HRESULT hr = S_OK;
  for (const SaveDataPatch* pPatch : chain) {
    hr = pPatch->pfnPatch(eKind, pSection);
    // A patch that fails midway leaves the section partly changed. The readers here therefore
    // upgrade the parsed file's nodes, not the installed ones.
    if (hr < 0) return hr;
  }
  return hr;
}

// Needs Initialise to have run, otherwise it returns silently. A code that is already present is
// reported and its data left alone.
void SaveData::AddGamer(uint64_t uCode) {
  QebScript::Datum* pList = SaveDataGamerList();
  if (pList == nullptr) return;
  if (SaveDataFind(uCode) != nullptr) {
    SaveDataReport("Gamer already in SaveData tree");
    return;
  }
  QebScript::Datum* pGamer = pList->Insert("Gamer", "");
  pGamer->Insert("ClipData", "");
  pGamer->Insert("MainData", "");
  pGamer->Insert("SlotList", "");
  SaveDataGamerInfo info;
  info.uCode = uCode;
  // The entry and GamerList refer to the same node, so a change made through the section getters
  // also shows in WriteRoot. The hashes stay empty, so a new gamer counts as changed.
  info.gamer = QebPtr<QebScript::Datum>(pGamer);
  SaveDataGlobal().tree.Insert(uCode, info);
}

void SaveData::RemoveGamer(uint64_t uCode) {
  SaveDataGamerInfo info;
  // An unknown code ends here without a report. Otherwise info now holds the removed entry and
  // keeps the node alive while it is taken out of the list.
  if (SaveDataGlobal().tree.Remove(uCode, info) != SaveDataGamerTree::kResult_Success) return;
  if (QebScript::Datum* pList = SaveDataGamerList(); pList && info.gamer) pList->RemoveChild(info.gamer.Get());
}

bool SaveData::HasGamer(uint64_t uCode) { return SaveDataFind(uCode) != nullptr; }

// Counts the nodes in the list, not the entries of the B+ tree; AddGamer and RemoveGamer keep the
// two in step.
uint32_t SaveData::GetGamerCount() {
  const QebScript::Datum* pList = SaveDataGamerList();
  return pList ? pList->GetChildCount() : 0;
}

// Skips the first uFirst gamers in the tree's order and returns how many codes were stored, not
// how many gamers exist. With three gamers and uFirst 1 the result is 2.
uint32_t SaveData::GetGamerCodes(uint32_t uFirst, std::vector<uint64_t>& codes) {
  codes.clear();
  uint32_t uAt = 0;
  SaveDataGlobal().tree.ForEach([&](uint64_t uCode, const SaveDataGamerInfo&) {
    if (uAt++ >= uFirst) codes.push_back(uCode);
  });
  return static_cast<uint32_t>(codes.size());
}

QebScript::Datum* SaveData::GetMainData(uint64_t uCode) { return SaveDataSection(uCode, "MainData"); }
QebScript::Datum* SaveData::GetClipData(uint64_t uCode) { return SaveDataSection(uCode, "ClipData"); }
QebScript::Datum* SaveData::GetSlotList(uint64_t uCode) { return SaveDataSection(uCode, "SlotList"); }

QebScript::Datum* SaveData::GetGameData() {
  QebScript::Datum* pVersion = SaveDataVersionNode();
  return pVersion ? pVersion->FindChild("GameData") : nullptr;
}

uint32_t SaveData::GetSlotCount(uint64_t uCode) {
  const QebScript::Datum* pSlots = GetSlotList(uCode);
  return pSlots ? pSlots->GetChildCount() : 0;
}

QebScript::Datum* SaveData::GetSlot(uint64_t uCode, uint32_t uIndex) {
  QebScript::Datum* pSlots = GetSlotList(uCode);
  return pSlots && uIndex < pSlots->GetChildCount() ? pSlots->GetChild(uIndex) : nullptr;
}

// Returns one page of names: with five slots, uFirst 3 and uCount 10, it gives slots 3 and 4 and
// returns 2. A slot's name is the value of its "Slot" node.
uint32_t SaveData::GetSlotNames(uint64_t uCode, uint32_t uFirst, uint32_t uCount, std::vector<XString>& names) {
  names.clear();
  for (uint32_t i = uFirst; i < GetSlotCount(uCode) && names.size() < uCount; ++i)
    names.emplace_back(GetSlot(uCode, i)->GetValueText());
  return static_cast<uint32_t>(names.size());
}

// Returns the index of the new slot, or ~0u when the gamer has no slot list or the name cannot be
// written. Duplicate names are accepted, as slots are addressed by index.
uint32_t SaveData::AddSlot(uint64_t uCode, const char* pszName) {
  QebScript::Datum* pSlots = GetSlotList(uCode);
  if (pSlots == nullptr) return ~0u;
  // A throwaway node puts the name through the same IsWritable test as whole trees, before the
  // list is changed.
  QebScript::Datum probe;
  probe.SetName("Slot");
  probe.SetValueText(pszName ? pszName : "");
  if (!IsWritable(&probe)) {
    SaveDataReport("a slot name a save file cannot carry: not stored");
    return ~0u;
  }
  pSlots->Insert("Slot", pszName ? pszName : "");
  return pSlots->GetChildCount() - 1;
}

// An unknown slot is ignored silently; a name that cannot be written is reported and the old one
// stays.
void SaveData::SetSlotName(uint64_t uCode, uint32_t uIndex, const char* pszName) {
  QebScript::Datum* pSlot = GetSlot(uCode, uIndex);
  if (pSlot == nullptr) return;
  QebScript::Datum probe;
  probe.SetName("Slot");
  probe.SetValueText(pszName ? pszName : "");
  if (!IsWritable(&probe)) {
    SaveDataReport("a slot name a save file cannot carry: not stored");
    return;
  }
  pSlot->SetValueText(pszName ? pszName : "");
}

// Tests the names and values of the whole tree below the node. Null passes, since there is nothing
// to write.
bool SaveData::IsWritable(const QebScript::Datum* pNode) {
  if (pNode == nullptr) return true;
  return pNode->AllNodes([](const QebScript::Token& name, const QebScript::Token& value) {
    return SaveDataIsWritableName(name.GetText()) && SaveDataIsWritableValue(value);
  });
}

// Stores a copy, so the caller's node stays independent of the save data. False means an unknown
// gamer, a null node or text that cannot be written.
bool SaveData::SetMainData(uint64_t uCode, const QebScript::Datum* pNode) {
  const SaveDataGamerInfo* pInfo = SaveDataFind(uCode);
  return pInfo && SaveDataReplace(pInfo->gamer.Get(), "MainData", pNode);
}

// Installs the caller's node itself and saves the copy. Later edits through pNode then change the
// save data directly, without another IsWritable check.
bool SaveData::AdoptMainData(uint64_t uCode, QebScript::Datum* pNode) {
  const SaveDataGamerInfo* pInfo = SaveDataFind(uCode);
  return pInfo && SaveDataReplace(pInfo->gamer.Get(), "MainData", pNode, pNode);
}

bool SaveData::SetClipData(uint64_t uCode, const QebScript::Datum* pNode) {
  const SaveDataGamerInfo* pInfo = SaveDataFind(uCode);
  return pInfo && SaveDataReplace(pInfo->gamer.Get(), "ClipData", pNode);
}

bool SaveData::SetGameData(const QebScript::Datum* pNode) {
  return SaveDataReplace(SaveDataVersionNode(), "GameData", pNode);
}

// An index equal to the count appends. With two slots, 0 and 1 replace, 2 adds a third and 3 is
// refused.
bool SaveData::SetSlot(uint64_t uCode, uint32_t uIndex, const QebScript::Datum* pNode) {
  QebScript::Datum* pSlots = GetSlotList(uCode);
  if (pSlots == nullptr || pNode == nullptr || uIndex > pSlots->GetChildCount()) return false;
  if (!IsWritable(pNode)) {
    SaveDataReport("save data holds text a save file cannot carry: not stored");
    return false;
  }
  // The clone keeps the value of pNode, so the slot takes over its name along with its contents.
  QebPtr<QebScript::Datum> copy = pNode->Clone(true);
  copy->SetName("Slot");
  if (uIndex == pSlots->GetChildCount())
    pSlots->AddChild(copy.Get());
  else
    pSlots->SetChild(static_cast<int>(uIndex), copy.Get());
  return true;
}

Sibling SaveData::GetDefaultSibling(const QebPlatform::Gamer& gamer) {
  const QebScript::Datum* pMain = GetMainData(gamer.GetCode());
  const QebScript::Datum* pDefault = pMain ? pMain->FindChild("DefaultSibling") : nullptr;
  uint32_t uIndex = 0;
  // A missing entry and one that is not a number both give index -1 for this gamer.
  if (pDefault == nullptr || pDefault->GetValue().ToNumber(uIndex) < 0) return Sibling(gamer, -1);
  return Sibling(gamer, static_cast<int32_t>(uIndex));
}

uint32_t SaveData::GetSiblingCount(uint64_t uCode) {
  const QebScript::Datum* pMain = GetMainData(uCode);
  const QebScript::Datum* pList = pMain ? pMain->FindChild("SiblingList") : nullptr;
  // A gamer fresh from AddGamer has an empty MainData and so takes this path: it is reported and
  // counted as 0.
  if (pList == nullptr) {
    SaveDataReport("trying to get sibling count from save with no siblings");
    return 0;
  }
  return pList->GetChildCount();
}

// uIndex is the position in SiblingList, while the result is built from the SiblingCode stored
// there. If any part of the path is missing the result is a default Sibling without the gamer,
// unlike GetDefaultSibling, which keeps the gamer.
Sibling SaveData::GetSibling(const QebPlatform::Gamer& gamer, uint32_t uIndex) {
  const QebScript::Datum* pMain = GetMainData(gamer.GetCode());
  const QebScript::Datum* pList = pMain ? pMain->FindChild("SiblingList") : nullptr;
  const QebScript::Datum* pEntry = pList && uIndex < pList->GetChildCount() ? pList->GetChild(uIndex) : nullptr;
  const QebScript::Datum* pCode = pEntry ? pEntry->FindChild("SiblingCode") : nullptr;
  uint32_t uCode = 0;
  if (pCode == nullptr || pCode->GetValue().ToNumber(uCode) < 0) return Sibling();
  return Sibling(gamer, static_cast<int32_t>(uCode));
}

// Producing the bytes does not mark the data as saved; the caller does that with SetSaved.
HRESULT SaveData::WriteMainFile(uint64_t uCode, std::vector<uint8_t>& bytes) {
  if (SaveDataFind(uCode) == nullptr) return E_FAIL;
  SaveDataWriteFile("MainFile", GetMainData(uCode), GetSlotList(uCode), bytes);
  return S_OK;
}

// Replaces the gamer's main data and slots with those of the file. The gamer has to be added
// beforehand.
HRESULT SaveData::ReadMainFile(uint64_t uCode, const uint8_t* pBytes, uint32_t uSize, XString* pVersion) {
  if (SaveDataFind(uCode) == nullptr) return E_FAIL;
  std::string strVersion;
  QebPtr<QebScript::Datum> file = SaveDataParseFile("MainFile", pBytes, uSize, strVersion);
  if (!file) return E_FAIL;
  QebScript::Datum* pMain = file->FindChild("MainData");
  QebScript::Datum* pSlots = file->FindChild("SlotList");
  // Only the main data is required. A file without a slot list is accepted and leaves the gamer
  // with no slots.
  if (pMain == nullptr) return E_FAIL;
  // Every section is brought up to date before anything is installed, so a
  // failing step leaves the gamer's data as it was.
  HRESULT hr = Upgrade(strVersion.c_str(), kSection_MainData, pMain);
  if (hr < 0) return hr;
  for (uint32_t i = 0; pSlots && i < pSlots->GetChildCount(); ++i) {
    hr = Upgrade(strVersion.c_str(), kSection_Slot, pSlots->GetChild(i));
    if (hr < 0) return hr;
  }
  // Slots are checked before anything is installed; the main data by its
  // setter.
  if (pSlots && !IsWritable(pSlots)) return E_FAIL;
  if (!SetMainData(uCode, pMain)) return E_FAIL;
  // The old slots go only after the main data has been accepted; no failure is returned from here
  // on.
  if (QebScript::Datum* pOwn = GetSlotList(uCode)) pOwn->RemoveAllChildren();
  for (uint32_t i = 0; pSlots && i < pSlots->GetChildCount(); ++i) {
    QebScript::Datum* pSlot = pSlots->GetChild(i);
    // AddSlot makes a slot with the right name and gives its index, and SetSlot then replaces it
    // with the full copy.
    const uint32_t uIndex = AddSlot(uCode, pSlot->GetValueText());
    if (uIndex != ~0u) SetSlot(uCode, uIndex, pSlot);
  }
  // Has to follow the slots, because the hash covers them too; taken earlier, it would make
  // IsChanged report a change straight after loading.
  SetSaved(uCode, true);
  // Gives the version found in the file, before any upgrade, and is set only on success.
  if (pVersion != nullptr) *pVersion = XString(strVersion.c_str());
  return S_OK;
}

HRESULT SaveData::WriteClipFile(uint64_t uCode, std::vector<uint8_t>& bytes) {
  if (SaveDataFind(uCode) == nullptr) return E_FAIL;
  SaveDataWriteFile("ClipFile", GetClipData(uCode), nullptr, bytes);
  return S_OK;
}

// Follows the order of ReadMainFile: the upgrade works on the parsed file, and the installed clip
// data changes only once SetClipData accepts the result.
HRESULT SaveData::ReadClipFile(uint64_t uCode, const uint8_t* pBytes, uint32_t uSize) {
  if (SaveDataFind(uCode) == nullptr) return E_FAIL;
  std::string strVersion;
  QebPtr<QebScript::Datum> file = SaveDataParseFile("ClipFile", pBytes, uSize, strVersion);
  QebScript::Datum* pClip = file ? file->FindChild("ClipData") : nullptr;
  if (pClip == nullptr) return E_FAIL;
  const HRESULT hr = Upgrade(strVersion.c_str(), kSection_ClipData, pClip);
  if (hr < 0) return hr;
  if (!SetClipData(uCode, pClip)) return E_FAIL;
  SetClipSaved(uCode, true);
  return S_OK;
}

HRESULT SaveData::WriteGameFile(std::vector<uint8_t>& bytes) {
  if (GetGameData() == nullptr) return E_FAIL;
  SaveDataWriteFile("GameFile", GetGameData(), nullptr, bytes);
  return S_OK;
}

// Belongs to no gamer, so the only precondition is that Initialise has created GameData.
HRESULT SaveData::ReadGameFile(const uint8_t* pBytes, uint32_t uSize) {
  if (GetGameData() == nullptr) return E_FAIL;
  std::string strVersion;
  QebPtr<QebScript::Datum> file = SaveDataParseFile("GameFile", pBytes, uSize, strVersion);
  QebScript::Datum* pGame = file ? file->FindChild("GameData") : nullptr;
  if (pGame == nullptr) return E_FAIL;
  const HRESULT hr = Upgrade(strVersion.c_str(), kSection_GameData, pGame);
  if (hr < 0) return hr;
  if (!SetGameData(pGame)) return E_FAIL;
  SetGameSaved(true);
  return S_OK;
}

// Hashes the main data and the slots afresh on each call for a gamer with a stored hash, so its
// cost grows with the save. An unknown gamer counts as unchanged, a gamer without a stored hash as
// changed.
bool SaveData::IsChanged(uint64_t uCode) {
  const SaveDataGamerInfo* pInfo = SaveDataFind(uCode);
  if (pInfo == nullptr) return false;
  if (pInfo->strMainHash.empty()) return true;
  return pInfo->strMainHash != SaveDataMainHash(uCode);
}

void SaveData::SetSaved(uint64_t uCode, bool bSaved) {
  const SaveDataGamerInfo* pInfo = SaveDataFind(uCode);
  if (pInfo == nullptr) return;
  // Works on a copy because SaveDataStore removes the entry that pInfo points to before inserting
  // the new one.
  SaveDataGamerInfo info = *pInfo;
  // The suffix makes the stored text differ from any fresh digest: "AB12not" does not equal
  // "AB12", so IsChanged stays true until SetSaved is called with true.
  info.strMainHash = SaveDataMainHash(uCode) + (bSaved ? "" : "not");
  SaveDataStore(info);
}

// Clip data has its own hash, so saving the main file does not affect this answer, nor the other
// way round.
bool SaveData::IsClipChanged(uint64_t uCode) {
  const SaveDataGamerInfo* pInfo = SaveDataFind(uCode);
  if (pInfo == nullptr) return false;
  if (pInfo->strClipHash.empty()) return true;
  return pInfo->strClipHash != SaveDataHash(GetClipData(uCode), nullptr);
}

void SaveData::SetClipSaved(uint64_t uCode, bool bSaved) {
  const SaveDataGamerInfo* pInfo = SaveDataFind(uCode);
  if (pInfo == nullptr) return;
  SaveDataGamerInfo info = *pInfo;
  info.strClipHash = SaveDataHash(GetClipData(uCode), nullptr) + (bSaved ? "" : "not");
  SaveDataStore(info);
}

bool SaveData::IsGameChanged() {
  const std::string& strHash = SaveDataGlobal().strGameHash;
  return strHash.empty() || strHash != SaveDataHash(GetGameData(), nullptr);
}

// Uses the same "not" suffix as the gamers' hashes, but keeps the result in the shared state
// because game data has no entry in the B+ tree.
void SaveData::SetGameSaved(bool bSaved) {
  SaveDataGlobal().strGameHash = SaveDataHash(GetGameData(), nullptr) + (bSaved ? "" : "not");
}

// Gives the text of the section alone, without the file root and version that WriteMainFile adds,
// so ReadMainFile does not accept it.
XString SaveData::WriteMainData(uint64_t uCode) {
  const QebScript::Datum* p = GetMainData(uCode);
  return p ? p->ToText() : XString();
}

XString SaveData::WriteClipData(uint64_t uCode) {
  const QebScript::Datum* p = GetClipData(uCode);
  return p ? p->ToText() : XString();
}

// Covers the three sections of the gamer. The code is not part of the text, since it is kept only
// in the B+ tree.
XString SaveData::WriteGamer(uint64_t uCode) {
  const SaveDataGamerInfo* pInfo = SaveDataFind(uCode);
  return pInfo && pInfo->gamer ? pInfo->gamer->ToText() : XString();
}

XString SaveData::WriteSlot(uint64_t uCode, uint32_t uIndex) {
  const QebScript::Datum* p = GetSlot(uCode, uIndex);
  return p ? p->ToText() : XString();
}

// Gives the whole tree with the version, the game data and the gamers' sections, or an empty
// string before Initialise.
XString SaveData::WriteRoot() {
  const QebScript::Datum* p = SaveDataRoot();
  return p ? p->ToText() : XString();
}
