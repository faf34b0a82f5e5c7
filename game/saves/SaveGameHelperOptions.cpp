// The option and setting accessors of SaveGameHelper: volumes, controls,
// switches and dialogs at the top of a gamer's main data, the options of a
// sibling record, the streaming settings and the system specs.
#include <cmath>
#include <type_traits>
#include <cstring>

#include "game/saves/SaveGameHelper.h"
#include "game/saves/SaveGameHelperEdit.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/StandardWrappers.h"

using SaveGameHelperEdit::LiveMainData;
using SaveGameHelperEdit::MainDataEdit;
using SaveGameHelperEdit::Report;
using SaveGameHelperEdit::SiblingEdit;

namespace {

using SaveGameHelperEdit::BareKey;

// A volume as the sound resources may take it: 0 to 1, 0 for no number.
float SaveOptionClampVolume(float fVolume) {
  // NaN is caught before the range limits, so a damaged or computed non-number gives silence
  // instead of depending on how the two limits treat it.
  if (std::isnan(fVolume)) return 0.0f;
  // The lower limit is applied first, then the upper: -0.5 becomes 0, 1.7 becomes 1 and 0.3 passes
  // unchanged. Infinities end at the nearer limit.
  return std::fmin(std::fmax(fVolume, 0.0f), 1.0f);
}

// The read protocol: the value at the key of the live main data under the
// key's prefix, or the default (preset) when the gamer has none or the read
// fails.
template <class T>
T SaveOptionGet(uint64_t uGamerCode, const char* pszKey, T defaultValue) {
  // The counted reference stays in a local until the value is converted, so the tree being read
  // cannot go away in the middle of the read.
  const QebPtr<QebScript::Datum> pMain = LiveMainData(uGamerCode);
  T value = defaultValue;
  if (!pMain) return value;
  if constexpr (std::is_same_v<T, bool>) {
    // The default is put back after a failed conversion, so the result does not depend on what the
    // conversion left in its output. The type of the default passed by the caller picks the
    // branch: true reads a bool, 4u or 1.0f reads a number.
    if (QebScript::ToBool(pMain.Get(), pszKey, value) < 0) value = defaultValue;
  } else {
    if (QebScript::ToNumber(pMain.Get(), pszKey, value) < 0) value = defaultValue;
  }
  return value;
}

// The edit protocol: the key written in the copy under its prefix, the copy
// written back when that succeeded.
template <class T>
HRESULT SaveOptionSet(uint64_t uGamerCode, const char* pszKey, T value) {
  // The edit lives until the function returns, so its destructor gives up the save lock on every
  // path below, the early returns included.
  MainDataEdit edit(uGamerCode);
  if (!edit) return E_FAIL;
  const HRESULT hr = SaveGameHelperEdit::WriteValue(edit.Get(), pszKey, value);
  // Only a successful write is committed. After a failed one outside a batch the changed copy is
  // simply dropped and the live data stays as it was. A write that succeeds but cannot be stored
  // back is turned into E_FAIL, so a success code means both steps worked.
  if (hr >= 0 && !edit.Commit()) return E_FAIL;
  return hr;
}

// The key written, or appended without its prefix when the write fails.
template <class T>
HRESULT SaveOptionSetOrAppend(MainDataEdit& edit, const char* pszKey, T value) {
  // The edit is used without a test, so the caller must already have checked that it holds a copy.
  if (SaveGameHelperEdit::WriteValue(edit.Get(), pszKey, value) >= 0) return edit.Commit() ? S_OK : E_FAIL;
  // The prefix belongs to the access, not to the stored name: "?SubtitlesOn" is appended as
  // "SubtitlesOn", the name that later lookups through BareKey search for.
  if (SaveGameHelperEdit::AppendValue(edit.Get(), BareKey(pszKey), value) == nullptr) return E_FAIL;
  return edit.Commit() ? S_OK : E_FAIL;
}

// The key looked up first: appended when absent (no message), else written.
template <class T>
HRESULT SaveOptionCreateOrSet(uint64_t uGamerCode, const char* pszKey, T value) {
  MainDataEdit edit(uGamerCode);
  if (!edit) return E_FAIL;
  // Looking for the bare name first is what sets this apart from SaveOptionSetOrAppend, which
  // tries the write and takes its failure as the sign of a missing key. Here a failed write to a
  // key that exists is returned to the caller and no second entry is appended.
  if (edit->Find(BareKey(pszKey)) == nullptr) {
    if (SaveGameHelperEdit::AppendValue(edit.Get(), BareKey(pszKey), value) == nullptr) return E_FAIL;
    return edit.Commit() ? S_OK : E_FAIL;
  }
  const HRESULT hr = SaveGameHelperEdit::WriteValue(edit.Get(), pszKey, value);
  if (hr >= 0 && !edit.Commit()) return E_FAIL;
  return hr;
}

// A key that gives no message when absent: E_FAIL (output untouched), else
// the output preset to 0 and read.
HRESULT SaveOptionGetIfPresent(const QebScript::Datum* pMain, const char* pszKey, uint32_t& uOut) {
  // Null is accepted, so callers can pass the Get() of a pointer or edit that turned out empty and
  // need no test of their own.
  if (pMain == nullptr || pMain->Find(pszKey) == nullptr) return E_FAIL;
  // The preset comes after the presence test. An absent key therefore leaves the caller's value
  // alone, while a key that is present but does not convert gives 0 together with a failure code.
  uOut = 0;
  return QebScript::ToNumber(pMain, pszKey, uOut);
}

// A flag with a "?" key and a default; without main data "pSaveData != NULL".
bool SaveOptionGetFlag(uint64_t uGamerCode, const char* pszKey, bool bDefault) {
  // Unlike SaveOptionGet, missing main data is reported here before the default is returned.
  const QebPtr<QebScript::Datum> pMain = LiveMainData(uGamerCode);
  if (!pMain) {
    Report(__LINE__, "pSaveData != NULL");
    return bDefault;
  }
  bool bValue = bDefault;
  if (QebScript::ToBool(pMain.Get(), pszKey, bValue) < 0) bValue = bDefault;
  return bValue;
}

// A flag the save does not hold yet is created by the append step, so this also works the first
// time a flag is set. Missing main data is reported and nothing is written.
void SaveOptionSetFlag(uint64_t uGamerCode, const char* pszKey, bool bValue) {
  MainDataEdit edit(uGamerCode);
  if (!edit) return Report(__LINE__, "pSaveData != NULL");
  SaveOptionSetOrAppend(edit, pszKey, bValue);
}

// Intro flags are kept as numbers, not bools. A missing gamer, a missing key or an unreadable
// value is reported and reads as false because the preset 0 remains; a value other than 0, for
// example 2, reads as true.
bool SaveOptionGetIntroFlag(uint64_t uGamerCode, const char* pszKey) {
  const QebPtr<QebScript::Datum> pMain = LiveMainData(uGamerCode);
  uint32_t uValue = 0;
  if (!pMain || QebScript::ToNumber(pMain.Get(), pszKey, uValue) < 0) Report(__LINE__, "XSUCCEEDED(Result)");
  return uValue != 0;
}

void SaveOptionSetIntroFlag(uint64_t uGamerCode, const char* pszKey, bool bValue) {
  // The conversion to uint32_t matters: passing the bool itself would pick the bool form of
  // SaveOptionSet, while the getter reads a number.
  if (SaveOptionSet(uGamerCode, pszKey, static_cast<uint32_t>(bValue ? 1 : 0)) < 0)
    Report(__LINE__, "XSUCCEEDED(Result)");
}

// A sibling switch stored as the text "true" or "false"; true when missing.
bool SaveOptionGetSiblingSwitch(const Sibling& rSibling, const char* pszKey) {
  const QebScript::Datum* pRecord = SaveGameHelper::GetSiblingData(rSibling);
  const char* pszText = nullptr;
  // Each way of not finding a text gives true, so these switches count as on until "false" has
  // been stored.
  if (pRecord == nullptr || QebScript::AsText(pRecord, pszKey, pszText) < 0 || pszText == nullptr) return true;
  // Only a match with "false" switches off. Any other text, such as "0" or "no", reads as on.
  return QebStricmp(pszText, "false") != 0;
}

void SaveOptionSetSiblingSwitch(const Sibling& rSibling, const char* pszKey, bool bValue) {
  // The lock is held from here to the end of the function, across reading the record, changing it
  // and writing it back.
  SiblingEdit edit(rSibling);
  if (!edit) return;
  const char* pszText = bValue ? "true" : "false";
  // The write is tried under the prefixed key, and only if it fails is an entry inserted under the
  // bare name. When both fail the function leaves without a commit, so the stored record is not
  // replaced.
  if (QebScript::SetText(edit.Get(), pszKey, pszText) < 0 &&
      QebScript::InsertText(edit.Get(), BareKey(pszKey), pszText) == nullptr)
    return;
  edit.Commit();
}

// The streaming section of a copy of the main data (the lock held while
// the edit lives); null when the gamer or the section is missing.
QebScript::Datum* SaveOptionTwitch(const MainDataEdit& edit) {
  // The edit is tested before it is dereferenced. The pointer returned points into the edit's
  // copy, so it must not be kept after the edit has ended.
  return edit ? edit->FindChild("TwitchUserData") : nullptr;
}

HRESULT SaveOptionGetTwitchNumber(uint64_t uGamerCode, const char* pszKey, uint32_t& uOut) {
  // This read works on a copy taken under the lock, not on the live data. Nothing is committed, so
  // outside a batch the copy is discarded at the end. Without the section the output keeps the
  // caller's value.
  MainDataEdit edit(uGamerCode);
  const QebScript::Datum* pTwitch = SaveOptionTwitch(edit);
  return pTwitch != nullptr ? QebScript::ToNumber(pTwitch, pszKey, uOut) : E_FAIL;
}

HRESULT SaveOptionSetTwitchNumber(uint64_t uGamerCode, const char* pszKey, uint32_t uValue) {
  MainDataEdit edit(uGamerCode);
  QebScript::Datum* pTwitch = SaveOptionTwitch(edit);
  // The section is not created here: a gamer whose main data lacks it gets E_FAIL and nothing is
  // stored.
  if (pTwitch == nullptr) return E_FAIL;
  const HRESULT hr = QebScript::SetNumber(pTwitch, pszKey, uValue);
  if (hr >= 0) edit.Commit();
  return hr;
}

// Reads from the template main data, which belongs to no gamer, so no gamer code is needed. The
// default covers both a missing template and a key that cannot be read.
float SaveOptionTemplateFloat(const char* pszKey, float fDefault) {
  const QebScript::Datum* pTemplate = SaveGame::GetTemplateMainData();
  float fValue = fDefault;
  if (pTemplate == nullptr || QebScript::ToNumber(pTemplate, pszKey, fValue) < 0) fValue = fDefault;
  return fValue;
}

// The fallback for saved and template volumes alike. It is the top of the range that
// SaveOptionClampVolume allows, so a missing setting plays at full volume.
constexpr float kSaveOptionDefaultVolume = 1.0f;

// A saved volume: 1 when the gamer or the key is missing (the failure
// reported by the key's prefix), 0 when the value is no number, else the
// value within 0..1.
float SaveOptionGetVolume(uint64_t uGamerCode, const char* pszKey) {
  const QebPtr<QebScript::Datum> pMain = LiveMainData(uGamerCode);
  if (!pMain) return kSaveOptionDefaultVolume;
  // The node is looked up separately so that a missing key and an unreadable value can give
  // different results: no key gives 1, a value that is no number gives 0, and a stored 1.4 gives
  // 1.
  const QebScript::Datum* pNode = pMain->Find(BareKey(pszKey));
  float fValue = kSaveOptionDefaultVolume;
  if (pNode == nullptr) {
    QebScript::ToNumber(pMain.Get(), pszKey, fValue);  // reports the missing key
    return kSaveOptionDefaultVolume;
  }
  // This form converts the node already found, so no key is searched for a second time.
  if (QebScript::ToNumber(pNode, fValue) < 0) return 0.0f;
  return SaveOptionClampVolume(fValue);
}

}  // namespace

// -- Volumes -------------------------------------------------------------------

float SaveGameHelper::ClampVolume(float fVolume) { return SaveOptionClampVolume(fVolume); }
// The three getters differ only in the key. Since values are clamped on reading too, a value out
// of range in an existing save does not reach the caller.
float SaveGameHelper::GetMusicVolume(uint64_t uGamerCode) { return SaveOptionGetVolume(uGamerCode, "+MusicVolume"); }
float SaveGameHelper::GetSoundVolume(uint64_t uGamerCode) { return SaveOptionGetVolume(uGamerCode, "+SoundVolume"); }
float SaveGameHelper::GetNarrationVolume(uint64_t uGamerCode) {
  return SaveOptionGetVolume(uGamerCode, "+NarrationVolume");
}
void SaveGameHelper::SetMusicVolume(uint64_t uGamerCode, float fVolume) {
  // Clamped before it is stored, so 1.5 is written as 1 and NaN as 0. SaveOptionSet has no append
  // step: if the write to the key fails, nothing is stored and no result comes back from this
  // setter.
  SaveOptionSet(uGamerCode, "+MusicVolume", SaveOptionClampVolume(fVolume));
}
void SaveGameHelper::SetSoundVolume(uint64_t uGamerCode, float fVolume) {
  SaveOptionSet(uGamerCode, "+SoundVolume", SaveOptionClampVolume(fVolume));
}
void SaveGameHelper::SetNarrationVolume(uint64_t uGamerCode, float fVolume) {
  SaveOptionSet(uGamerCode, "+NarrationVolume", SaveOptionClampVolume(fVolume));
}

float SaveGameHelper::GetDefaultMusicVolume() {
  // The template value passes through the same clamp as a saved one, so defaults and saved volumes
  // share the range 0 to 1.
  return SaveOptionClampVolume(SaveOptionTemplateFloat("+MusicVolume", kSaveOptionDefaultVolume));
}
float SaveGameHelper::GetDefaultSoundVolume() {
  return SaveOptionClampVolume(SaveOptionTemplateFloat("+SoundVolume", kSaveOptionDefaultVolume));
}
float SaveGameHelper::GetDefaultNarrationVolume() {
  return SaveOptionClampVolume(SaveOptionTemplateFloat("+NarrationVolume", kSaveOptionDefaultVolume));
}
uint32_t SaveGameHelper::GetDefaultPadCameraSensitivity() {
  const QebScript::Datum* pTemplate = SaveGame::GetTemplateMainData();
  // The same 4 is the fallback in GetPadCameraSensitivity, so both agree when neither the template
  // nor the save has a value. The key's spelling is shared by the template, the getter, the setter
  // and ResetOptionsToDefaults; changing it in one place would separate them.
  uint32_t uValue = 4;
  if (pTemplate == nullptr || QebScript::ToNumber(pTemplate, "+PadCameraSensitvity", uValue) < 0) uValue = 4;
  return uValue;
}
bool SaveGameHelper::GetDefaultRumbleOnOff() {
  const QebScript::Datum* pTemplate = SaveGame::GetTemplateMainData();
  bool bValue = true;
  // Rumble counts as on when the template or its key is missing.
  if (pTemplate == nullptr || QebScript::ToBool(pTemplate, "+RumbleOnOff", bValue) < 0) bValue = true;
  return bValue;
}

// -- Controls ------------------------------------------------------------------

uint32_t SaveGameHelper::GetPadCameraSensitivity(uint64_t uGamerCode) {
  // The suffix in 4u makes the value type uint32_t, which must match the type the setter writes.
  return SaveOptionGet(uGamerCode, "?PadCameraSensitvity", 4u);
}
void SaveGameHelper::SetPadCameraSensitivity(uint64_t uGamerCode, uint32_t uValue) {
  SaveOptionSet(uGamerCode, "?PadCameraSensitvity", uValue);
}

HRESULT SaveGameHelper::GetRumbleOnOff(uint64_t uGamerCode, bool& bOut) {
  const QebPtr<QebScript::Datum> pMain = LiveMainData(uGamerCode);
  // The status goes to the caller and no default is filled in. Without main data bOut is
  // untouched, so the caller should preset it.
  return pMain ? QebScript::ToBool(pMain.Get(), "RumbleOnOff", bOut) : E_FAIL;
}
HRESULT SaveGameHelper::SetRumbleOnOff(uint64_t uGamerCode, bool bValue) {
  return SaveOptionSet(uGamerCode, "RumbleOnOff", bValue);
}

uint32_t SaveGameHelper::GetCursorSensitivity(uint64_t uGamerCode) {
  return SaveOptionGet(uGamerCode, "CursorSensitivity", 4u);
}
void SaveGameHelper::SetCursorSensitivity(uint64_t uGamerCode, uint32_t uValue) {
  // The key is created on first use, and until then the getter answers 4.
  SaveOptionCreateOrSet(uGamerCode, "CursorSensitivity", uValue);
}

float SaveGameHelper::GetMouseSensitivity(uint64_t uGamerCode) {
  return SaveOptionGet(uGamerCode, "+MouseSensitivity", 1.0f);
}
void SaveGameHelper::SetMouseSensitivity(uint64_t uGamerCode, float fValue) {
  SaveOptionSet(uGamerCode, "+MouseSensitivity", fValue);
}

uint32_t SaveGameHelper::GetMouseCameraScroll(uint64_t uGamerCode) {
  return SaveOptionGet(uGamerCode, "?MouseCameraScroll", 1u);
}
void SaveGameHelper::SetMouseCameraScroll(uint64_t uGamerCode, uint32_t uValue) {
  SaveOptionSet(uGamerCode, "+MouseCameraScroll", uValue);
}

bool SaveGameHelper::GetSubtitlesOn(const Sibling& rSibling) {
  // Although the call takes a sibling, the setting is stored at the top of the gamer's main data.
  // All siblings with the same gamer code share it.
  return SaveOptionGet(rSibling.GetGamerCode(), "?SubtitlesOn", true);
}
void SaveGameHelper::SetSubtitlesOn(const Sibling& rSibling, bool bValue) {
  MainDataEdit edit(rSibling.GetGamerCode());
  // Without main data this does nothing and reports nothing, unlike the flag setters that go
  // through SaveOptionSetFlag.
  if (edit) SaveOptionSetOrAppend(edit, "?SubtitlesOn", bValue);
}

uint32_t SaveGameHelper::GetMicMode(uint64_t uGamerCode) { return SaveOptionGet(uGamerCode, "+MicMode", 0u); }
void SaveGameHelper::SetMicMode(uint64_t uGamerCode, uint32_t uValue) { SaveOptionSet(uGamerCode, "+MicMode", uValue); }

HRESULT SaveGameHelper::GetUserPadLayout(uint64_t uGamerCode, uint32_t& uOut) {
  const QebPtr<QebScript::Datum> pMain = LiveMainData(uGamerCode);
  // E_FAIL lets the caller tell a layout that was never stored from a stored layout 0. pMain must
  // stay a named local so that the data outlives the call.
  return SaveOptionGetIfPresent(pMain.Get(), "UserPadLayout", uOut);
}
HRESULT SaveGameHelper::SetUserPadLayout(uint64_t uGamerCode, uint32_t uValue) {
  return SaveOptionCreateOrSet(uGamerCode, "UserPadLayout", uValue);
}

uint32_t SaveGameHelper::GetNumReconfigControls(uint64_t uGamerCode) {
  const QebPtr<QebScript::Datum> pMain = LiveMainData(uGamerCode);
  uint32_t uValue = 0;
  // Here absence is folded into 0: no main data, no key and an unreadable value all mean that no
  // controls were changed.
  if (SaveOptionGetIfPresent(pMain.Get(), "NumReconfigControls", uValue) < 0) uValue = 0;
  return uValue;
}
void SaveGameHelper::SetNumReconfigControls(uint64_t uGamerCode, uint32_t uValue) {
  MainDataEdit edit(uGamerCode);
  if (!edit) return;
  // A missing entry is inserted first, so that the number write below has a key to write to.
  if (edit->FindChild("NumReconfigControls") == nullptr) edit->Insert("NumReconfigControls", "");
  // The commit depends on the number write, so outside a batch an entry that was inserted but
  // never got its number is not stored.
  if (QebScript::SetNumber(edit.Get(), "NumReconfigControls", uValue) >= 0) edit.Commit();
}

// -- Switches and dialogs ------------------------------------------------------

bool SaveGameHelper::GetPreOrderVehicles(uint64_t uGamerCode) {
  // Missing flags read as true for the pre-order items and as false for the dialogs below, so a
  // dialog counts as unseen until its setter has run.
  return SaveOptionGetFlag(uGamerCode, "?PreOrderVehicles", true);
}
void SaveGameHelper::SetPreOrderVehicles(uint64_t uGamerCode, bool bValue) {
  SaveOptionSetFlag(uGamerCode, "?PreOrderVehicles", bValue);
}
bool SaveGameHelper::GetPreOrderWeapons(uint64_t uGamerCode) {
  return SaveOptionGetFlag(uGamerCode, "?PreOrderWeapons", true);
}
void SaveGameHelper::SetPreOrderWeapons(uint64_t uGamerCode, bool bValue) {
  SaveOptionSetFlag(uGamerCode, "?PreOrderWeapons", bValue);
}
bool SaveGameHelper::GetSeenControlLayoutDialog(uint64_t uGamerCode) {
  return SaveOptionGetFlag(uGamerCode, "?SeenControlLayoutDialog", false);
}
void SaveGameHelper::SetSeenControlLayoutDialog(uint64_t uGamerCode) {
  // The setter takes no value because the flag only moves from unseen to seen.
  SaveOptionSetFlag(uGamerCode, "?SeenControlLayoutDialog", true);
}
bool SaveGameHelper::GetSeenWelcomeDialog(uint64_t uGamerCode) {
  return SaveOptionGetFlag(uGamerCode, "?SeenWelcomeDialog", false);
}
void SaveGameHelper::SetSeenWelcomeDialog(uint64_t uGamerCode) {
  SaveOptionSetFlag(uGamerCode, "?SeenWelcomeDialog", true);
}

bool SaveGameHelper::GetIntroCompleted(uint64_t uGamerCode) {
  return SaveOptionGetIntroFlag(uGamerCode, "+IntroCompleted");
}
void SaveGameHelper::SetIntroCompleted(uint64_t uGamerCode, bool bValue) {
  SaveOptionSetIntroFlag(uGamerCode, "+IntroCompleted", bValue);
}
bool SaveGameHelper::GetConfirmedIntro(uint64_t uGamerCode) {
  return SaveOptionGetIntroFlag(uGamerCode, "+ConfirmedIntro");
}
void SaveGameHelper::SetConfirmedIntro(uint64_t uGamerCode, bool bValue) {
  SaveOptionSetIntroFlag(uGamerCode, "+ConfirmedIntro", bValue);
}

HRESULT SaveGameHelper::GetTotalStartCount(uint64_t uGamerCode, uint32_t& uOut) {
  // The count is read from a copy taken under the lock, and without a commit the copy is dropped
  // afterwards. An absent key gives E_FAIL and leaves uOut unchanged.
  MainDataEdit edit(uGamerCode);
  return SaveOptionGetIfPresent(edit.Get(), "TotalStartCount", uOut);
}
HRESULT SaveGameHelper::SetTotalStartCount(uint64_t uGamerCode, uint32_t uValue) {
  return SaveOptionCreateOrSet(uGamerCode, "TotalStartCount", uValue);
}

uint32_t SaveGameHelper::GetHighestDLCAdvertIndex(uint64_t uGamerCode) {
  return SaveOptionGet(uGamerCode, "+HighestDLCAdvertIndex", 0u);
}
void SaveGameHelper::SetHighestDLCAdvertIndex(uint64_t uGamerCode, uint32_t uValue) {
  SaveOptionSet(uGamerCode, "+HighestDLCAdvertIndex", uValue);
}

// -- Sibling options -------------------------------------------------------------

bool SaveGameHelper::GetSteamDownloadOn(const Sibling& rSibling) {
  // The key keeps its "?" here; the shared setter removes it only when it has to insert the entry.
  return SaveOptionGetSiblingSwitch(rSibling, "?SteamDownloadOn");
}
void SaveGameHelper::SetSteamDownloadOn(const Sibling& rSibling, bool bValue) {
  SaveOptionSetSiblingSwitch(rSibling, "?SteamDownloadOn", bValue);
}
bool SaveGameHelper::GetTutorialBoxesOn(const Sibling& rSibling) {
  return SaveOptionGetSiblingSwitch(rSibling, "?TutorialBoxesOn");
}
void SaveGameHelper::SetTutorialBoxesOn(const Sibling& rSibling, bool bValue) {
  SaveOptionSetSiblingSwitch(rSibling, "?TutorialBoxesOn", bValue);
}

HRESULT SaveGameHelper::GetBinder(QebPtr<QebScript::Datum>& rOut, const Sibling& rSibling) {
  // Cleared before anything can fail, so a caller that ignores the result never sees a binder left
  // from an earlier call.
  rOut = nullptr;
  const QebScript::Datum* pRecord = GetSiblingData(rSibling);
  const QebScript::Datum* pBinder = pRecord != nullptr ? pRecord->FindChild("Binder") : nullptr;
  // A binder without children is treated like a missing one, so success means there is at least
  // one child.
  if (pBinder == nullptr || pBinder->GetChildCount() == 0) return E_FAIL;
  // The caller receives a clone. Changes made to it do not reach the sibling's record until they
  // are handed to SetBinder.
  rOut = pBinder->Clone(true);
  return rOut ? S_OK : E_FAIL;
}

void SaveGameHelper::SetBinder(const Sibling& rSibling, const QebScript::Datum* pBinder) {
  // Null is turned away before the lock is taken and leaves the stored binder as it is; it does
  // not clear it.
  if (pBinder == nullptr) return;
  SiblingEdit edit(rSibling);
  if (!edit) return;
  QebPtr<QebScript::Datum> pCopy = pBinder->Clone(true);
  // The clone is renamed and the caller's node keeps its own name. The name must be "Binder"
  // because GetBinder and the lookup below find the entry by it.
  pCopy->SetName("Binder");
  // An existing binder is replaced in its place. Adding without this test would leave a second
  // "Binder" child beside the old one.
  if (QebScript::Datum* pOld = edit.Get()->FindChild("Binder"))
    edit.Get()->ReplaceChild(pOld, pCopy.Get());
  else
    edit.Get()->AddChild(pCopy.Get());
  edit.Commit();
}

// -- Streaming -------------------------------------------------------------------

HRESULT SaveGameHelper::GetTwitchActivated(uint64_t uGamerCode, uint32_t& uOut) {
  return SaveOptionGetTwitchNumber(uGamerCode, "TwitchActivated", uOut);
}
HRESULT SaveGameHelper::SetTwitchActivated(uint64_t uGamerCode, uint32_t uValue) {
  return SaveOptionSetTwitchNumber(uGamerCode, "TwitchActivated", uValue);
}

HRESULT SaveGameHelper::GetTwitchCredentials(uint64_t uGamerCode, XString& rUserName, XString& rPassword) {
  // The password is never kept: whatever a file holds is not handed out.
  rPassword = XString();
  // The user name is read from the live data without an edit. When the gamer or the section is
  // missing, rUserName keeps the caller's value.
  const QebPtr<QebScript::Datum> pMain = LiveMainData(uGamerCode);
  const QebScript::Datum* pTwitch = pMain ? pMain->FindChild("TwitchUserData") : nullptr;
  return pTwitch != nullptr ? QebScript::ToString(pTwitch, "UserName", rUserName) : E_FAIL;
}

// The password argument has no name because it is ignored: callers may pass one, but it is not
// stored.
HRESULT SaveGameHelper::SetTwitchCredentials(uint64_t uGamerCode, const char* pszUserName, const char*) {
  MainDataEdit edit(uGamerCode);
  QebScript::Datum* pTwitch = SaveOptionTwitch(edit);
  if (pTwitch == nullptr) return E_FAIL;
  // A null user name is stored as empty text, so null can be used to clear the name.
  const HRESULT hr = QebScript::SetText(pTwitch, "UserName", pszUserName != nullptr ? pszUserName : "");
  // A password an older file held goes; the key stays, empty.
  if (QebScript::Datum* pPassword = pTwitch->FindChild("Password"); pPassword && *pPassword->GetValueText() != '\0')
    QebScript::SetText(pTwitch, "Password", "");
  // The user name and the emptied password go back in this one commit, which depends on the user
  // name write.
  if (hr >= 0) edit.Commit();
  return hr;
}

HRESULT SaveGameHelper::GetTwitchStreamSettings(uint64_t uGamerCode, uint32_t& uFramerate, uint32_t& uQuality,
                                                uint32_t& uCompression, uint32_t& uBandwidth) {
  MainDataEdit edit(uGamerCode);
  const QebScript::Datum* pTwitch = SaveOptionTwitch(edit);
  if (pTwitch == nullptr) return E_FAIL;
  // Each output is filled on its own, so a value that cannot be read leaves that output as the
  // caller set it. The returned code is that of the Bandwidth read alone, which makes presets
  // worthwhile for the other three.
  QebScript::ToNumber(pTwitch, "Framerate", uFramerate);
  QebScript::ToNumber(pTwitch, "Quality", uQuality);
  QebScript::ToNumber(pTwitch, "Compression", uCompression);
  return QebScript::ToNumber(pTwitch, "Bandwidth", uBandwidth);
}

HRESULT SaveGameHelper::SetTwitchStreamSettings(uint64_t uGamerCode, uint32_t uFramerate, uint32_t uQuality,
                                                uint32_t uCompression, uint32_t uBandwidth) {
  // One edit covers all four values, so they are stored by a single write-back under one hold of
  // the lock. Four separate setters would let another edit come between them.
  MainDataEdit edit(uGamerCode);
  QebScript::Datum* pTwitch = SaveOptionTwitch(edit);
  if (pTwitch == nullptr) return E_FAIL;
  QebScript::SetNumber(pTwitch, "Framerate", uFramerate);
  QebScript::SetNumber(pTwitch, "Quality", uQuality);
  QebScript::SetNumber(pTwitch, "Compression", uCompression);
  const HRESULT hr = QebScript::SetNumber(pTwitch, "Bandwidth", uBandwidth);
  edit.Commit();
  return hr;
}

HRESULT SaveGameHelper::GetTwitchCapability(uint64_t uGamerCode, uint32_t& uOut) {
  return SaveOptionGetTwitchNumber(uGamerCode, "Capability", uOut);
}
HRESULT SaveGameHelper::SetTwitchCapability(uint64_t uGamerCode, uint32_t uValue) {
  return SaveOptionSetTwitchNumber(uGamerCode, "Capability", uValue);
}

HRESULT SaveGameHelper::GetTwitchWebcamDeviceId(uint64_t uGamerCode, XString& rOut) {
  // The edit is used only for its locked copy. The text is put into the caller's string before the
  // lock is released at the end of the function.
  MainDataEdit edit(uGamerCode);
  const QebScript::Datum* pTwitch = SaveOptionTwitch(edit);
  return pTwitch != nullptr ? QebScript::ToString(pTwitch, "WebcamDeviceId", rOut) : E_FAIL;
}
HRESULT SaveGameHelper::SetTwitchWebcamDeviceId(uint64_t uGamerCode, const char* pszId) {
  MainDataEdit edit(uGamerCode);
  QebScript::Datum* pTwitch = SaveOptionTwitch(edit);
  if (pTwitch == nullptr) return E_FAIL;
  // Null is stored as empty text, as with the user name.
  const HRESULT hr = QebScript::SetText(pTwitch, "WebcamDeviceId", pszId != nullptr ? pszId : "");
  if (hr >= 0) edit.Commit();
  return hr;
}

HRESULT SaveGameHelper::GetTwitchFlipWebcam(uint64_t uGamerCode, uint32_t& uOut) {
  return SaveOptionGetTwitchNumber(uGamerCode, "FlipWebcam", uOut);
}
HRESULT SaveGameHelper::SetTwitchFlipWebcam(uint64_t uGamerCode, uint32_t uValue) {
  return SaveOptionSetTwitchNumber(uGamerCode, "FlipWebcam", uValue);
}

// -- System specs ------------------------------------------------------------------

void SaveGameHelper::GetSystemSpec(XString& rOut, uint64_t uGamerCode, const char* pszName) {
  // There is no status code: an empty string stands for no main data, no section, no such entry or
  // a null name. Clearing first makes sure of that whatever the caller passed in.
  rOut = XString();
  const QebPtr<QebScript::Datum> pMain = LiveMainData(uGamerCode);
  const QebScript::Datum* pSpecs = pMain ? pMain->FindChild("SystemSpecs") : nullptr;
  const QebScript::Datum* pEntry = pSpecs != nullptr && pszName != nullptr ? pSpecs->FindChild(pszName) : nullptr;
  if (pEntry != nullptr) rOut = pEntry->GetValueText();
}

void SaveGameHelper::SetSystemSpec(uint64_t uGamerCode, const char* pszName, const char* pszText) {
  // Unusable names are turned away before the edit, so they cost neither the lock nor a copy of
  // the main data.
  if (pszName == nullptr || *pszName == '\0') return;
  MainDataEdit edit(uGamerCode);
  if (!edit) return;
  QebScript::Datum* pSpecs = edit->FindChild("SystemSpecs");
  // Unlike the streaming section, this one is created when it is missing.
  if (pSpecs == nullptr) pSpecs = edit->Insert("SystemSpecs", "");
  if (pSpecs == nullptr) return;
  // An entry is written once. If "A" was stored under a name, a later call with "B" under the same
  // name leaves "A" in place.
  if (pSpecs->FindChild(pszName) == nullptr) QebScript::InsertText(pSpecs, pszName, pszText != nullptr ? pszText : "");
  edit.Commit();
}

// -- Defaults and the introduction ---------------------------------------------------

void SaveGameHelper::ResetOptionsToDefaults(uint64_t uGamerCode) {
  MainDataEdit edit(uGamerCode);
  if (!edit) return Report(__LINE__, "pSaveData != NULL");
  const QebScript::Datum* pTemplate = SaveGame::GetTemplateMainData();
  // Without a template nothing is committed; the edit's destructor still lets the lock go.
  if (pTemplate == nullptr) return;
  // A key the template lacks keeps the gamer's current value. The template's number is written as
  // it stands, since the volume getters clamp when they read.
  for (const char* pszKey : {"+MusicVolume", "+SoundVolume", "+NarrationVolume"}) {
    float fValue = 0.0f;
    if (QebScript::ToNumber(pTemplate, pszKey, fValue) >= 0) QebScript::SetNumber(edit.Get(), pszKey, fValue);
  }
  uint32_t uCamera = 0;
  if (QebScript::ToNumber(pTemplate, "+PadCameraSensitvity", uCamera) >= 0)
    QebScript::SetNumber(edit.Get(), "?PadCameraSensitvity", uCamera);
  // Each row pairs the key read from the template with the key written to the save; the names
  // match and only the prefix differs. Another bool option joins the reset by adding a row.
  // Options not handled in this function, such as mouse and cursor sensitivity, keep their values.
  static const struct {
    const char* pszFrom;
    const char* pszTo;
  } kFlags[] = {{"+RumbleOnOff", "?RumbleOnOff"},
                {"+SubtitlesOn", "?SubtitlesOn"},
                {"+PreOrderWeapons", "?PreOrderWeapons"},
                {"+PreOrderVehicles", "?PreOrderVehicles"}};
  for (const auto& flag : kFlags) {
    bool bValue = false;
    if (QebScript::ToBool(pTemplate, flag.pszFrom, bValue) >= 0) QebScript::SetBool(edit.Get(), flag.pszTo, bValue);
  }
  // A single commit at the very end stores all the defaults together. It has to come last, because
  // the copy itself becomes the main data and must not be changed afterwards.
  edit.Commit();
}

void SaveGameHelper::SkipIntro(const Sibling& rSibling) {
  const uint64_t uGamerCode = rSibling.GetGamerCode();
  // Music is set to a tenth of full volume. This and the two flag calls below are three separate
  // edits, each taking and releasing the lock itself, so outside a batch one can succeed while
  // another fails.
  SaveOptionSet(uGamerCode, "+MusicVolume", 0.1f);
  SetIntroCompleted(uGamerCode, true);
  SetConfirmedIntro(uGamerCode, true);
}
