/*
 * Turns one captured input into a change of the edited control map, through recursive walks over
 * its mapper tree. OnEnter picks the action, works out a binding kind and the nodes that may be
 * rewritten, and starts a capture with GUI input locked. OnUpdate polls the scanner and hands the
 * result to ApplyCapturedInput, which either settles the kind to done or leaves it unchanged, and
 * then the capture runs again. These steps share one global record, whose raw node pointers point
 * into the action map it holds. OnExit gives back the input lock before it clears the record.
 */
#include "game/uicallbacks/UICB_Scene_ControllerRemap.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_RFlowScene.h"
#include "game/frontend/NUI_Cache.h"
#include "game/gui/GuiCore.h"
#include "game/input/InputBinder.h"
#include "game/input/InputSource.h"
#include "game/input/InputSystem.h"
#include "game/input/UserMan.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "game/uicallbacks/UICB_SharedFlags.h"
#include "game/uicallbacks/UICallbacks_ALL_SCENE.h"
#include "qeb/qebscript/NumberParse.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

UICB_ControllerRemapData gUICB_ControllerRemap_DATA;

namespace UICB_Scene_ControllerRemap {
namespace {

using QebScript::Datum;

// Pad sources are named "GamePad0" to "GamePad9"; the connection check and the scanner's source
// list both count up to this.
constexpr uint32_t kMaxPads = 10;
// A "Map" holds its four range children first, so the mapper it rescales is the fifth child, index
// 4.
constexpr int kMapperChild = 4;

enum class Kind { Get, Map, Xor, Other };

// A null node or an unknown kind text asserts and gives Other, which the tree walks treat as no
// match. The walks test for null first, so that an absent node ends them without the assert.
Kind KindOf(const Datum* pNode) {
  const char* pszKind = pNode != nullptr ? pNode->GetValueText() : nullptr;
  if (pszKind != nullptr) {
    if (std::strcmp(pszKind, "Get") == 0) return Kind::Get;
    if (std::strcmp(pszKind, "Map") == 0) return Kind::Map;
    if (std::strcmp(pszKind, "Xor") == 0) return Kind::Xor;
  }
  QebAssertFailed(__FILE__, __LINE__, "0 && \"Controls screen failure, invalid mapper type\"");
  return Kind::Other;
}

// Returns "" for a missing child or text, never null, so callers can pass the result straight to
// the string functions. The node itself must not be null.
const char* ChildText(const Datum* pNode, const char* pszName) {
  const Datum* pChild = pNode->FindChild(pszName);
  return pChild != nullptr && pChild->GetValueText() != nullptr ? pChild->GetValueText() : "";
}

// Matches a part of the text, so "GamePad" finds "GamePad0" as well as "GamePad3", whichever pad
// the binding names.
bool SourceHasDevice(const Datum* pGet, const char* pszDevice) {
  return pszDevice != nullptr && std::strstr(ChildText(pGet, "Source"), pszDevice) != nullptr;
}

// Null for a "Map" with fewer than five children; the walks accept that null and stop there.
Datum* MapperOf(const Datum* pMap) {
  return pMap->GetChildCount() > static_cast<uint32_t>(kMapperChild) ? pMap->GetChild(kMapperChild) : nullptr;
}

// Numbers are read and written in the C locale whatever the program's
// locale is; a text that is not a number reads as 0.
float Number(const Datum* pNode, const char* pszName) {
  return static_cast<float>(QebScript::StrtodC(ChildText(pNode, pszName), nullptr));
}

void SetRangeNumber(Datum* pNode, const char* pszName, float fValue) {
  char szText[64];
  QebScript::FormatFixedC(szText, sizeof(szText), static_cast<double>(fValue));
  // The tree reports a missing range child ("Child != 0").
  if (Datum* pChild = pNode->GetChild(pszName, nullptr)) pChild->SetValueText(szText);
}

// Only rewrites range children that exist already; a new "Map" needs all four inserted before this
// is called.
void SetRange(Datum* pNode, float fImin, float fImax, float fOmin, float fOmax) {
  SetRangeNumber(pNode, "Imin", fImin);
  SetRangeNumber(pNode, "Imax", fImax);
  SetRangeNumber(pNode, "Omin", fOmin);
  SetRangeNumber(pNode, "Omax", fOmax);
}

// Depth-first search for the first "Map" that pfnMatch accepts, collecting the names on the way. A
// "Map" is tested before the mapper inside it, so the outermost match wins. On success the names
// stay in rNames; on failure each level takes its own name off again.
bool FindPath(std::vector<const char*>& rNames, const Datum* pNode, const char* pszDevice, int32_t nDepth,
              bool (*pfnMatch)(const Datum*, const char*, float, float), float fImin, float fImax) {
  if (pNode == nullptr) return false;
  ++nDepth;
  // The root's name is left out, as the path is later looked up from the action node itself. With
  // nDepth starting at 0, a match in child "MapperA" of an "Xor" root gives just "MapperA", and
  // one level deeper gives "MapperA.Mapper".
  if (nDepth > 1) rNames.push_back(pNode->GetNameText() != nullptr ? pNode->GetNameText() : "");
  switch (KindOf(pNode)) {
    case Kind::Map:
      if (pfnMatch(pNode, pszDevice, fImin, fImax)) return true;
      if (FindPath(rNames, MapperOf(pNode), pszDevice, nDepth, pfnMatch, fImin, fImax)) return true;
      break;
    case Kind::Xor:
      for (uint32_t i = 0; i < pNode->GetChildCount(); ++i)
        if (FindPath(rNames, pNode->GetChild(i), pszDevice, nDepth, pfnMatch, fImin, fImax)) return true;
      break;
    default:
      break;
  }
  if (nDepth > 1) rNames.pop_back();
  return false;
}

// Joins the collected names with dots. A match at the root returns true with an empty path, so the
// result, not the path's length, tells whether something was found.
bool FindPathText(std::string& rPath, const Datum* pNode, const char* pszDevice, int32_t nDepth,
                  bool (*pfnMatch)(const Datum*, const char*, float, float), float fImin, float fImax) {
  std::vector<const char*> names;
  rPath.clear();
  if (!FindPath(names, pNode, pszDevice, nDepth, pfnMatch, fImin, fImax)) return false;
  for (const char* pszName : names) {
    if (!rPath.empty()) rPath += '.';
    rPath += pszName;
  }
  return true;
}

// Compares exactly and ignores the device. An absent "Imin" reads as 0 and therefore matches a
// wanted 0.
bool IsRangeMap(const Datum* pMap, const char*, float fImin, float fImax) {
  return Number(pMap, "Imin") == fImin && Number(pMap, "Imax") == fImax;
}

// Ignores the range, so a map of either stick half or of the whole axis is accepted as long as its
// input is an axis of the device.
bool IsDeviceAxisMap(const Datum* pMap, const char* pszDevice, float, float) {
  return UsesDeviceAxis(MapperOf(pMap), pszDevice);
}

// Takes a path found in one tree and looks it up in the edited action map. The default binder's
// tree only lives during OnEnter, so pointers into it must not be kept; the path carries the
// position across.
Datum* ResolveInActionMap(const std::string& rPath, bool bFound) {
  Datum* pActionMap = gUICB_ControllerRemap_DATA.m_ActionMap.Get();
  return bFound && pActionMap != nullptr ? pActionMap->Find(rPath.c_str()) : nullptr;
}

// Locks the GUI before scanning, so that the key or button being captured does not also operate
// the menus. The flag records that this screen holds the lock.
void StartCapture() {
  UICB_ControllerRemapData& data = gUICB_ControllerRemap_DATA;
  Gui::LockAllInput(true);
  data.m_bInputLocked = true;
  data.m_Scanner.StartScan();
}

// Unlocks only if this screen took the lock, so Close and OnExit can both call it and the second
// call does nothing.
void ReleaseInput() {
  UICB_ControllerRemapData& data = gUICB_ControllerRemap_DATA;
  if (data.m_bInputLocked) Gui::LockAllInput(false);
  data.m_bInputLocked = false;
}

void Close() {
  ReleaseInput();
  const cVI2_2DP* pMaster = gUICB_ControllerRemap_DATA.m_pMaster;
  if (pMaster != nullptr) UICB_SceneSupport::StartEvent(pMaster, UICB_SceneSupport::kEvent_User1);
}

// Whether every node the binding kind writes to was found.
bool HasNodesOfKind() {
  const UICB_ControllerRemapData& data = gUICB_ControllerRemap_DATA;
  Datum* const* p = data.m_pPendingDataToChange;
  switch (data.m_iBindingKind) {
    case kKind_FullAxis:
      return p[2] != nullptr;
    case kKind_HalfAxisOrButton:
      return p[0] != nullptr && p[1] != nullptr;
    case kKind_Button:
      return p[0] != nullptr;
    // Done needs no node, and an action without a device input may have none on purpose, as it
    // then gains a binding.
    default:
      return true;
  }
}

bool AnyPadConnected() {
  for (uint32_t u = 0; u < kMaxPads; ++u) {
    char szName[16];
    std::snprintf(szName, sizeof(szName), "GamePad%u", u);
    const InputSource* pSource = InputSystem::FindSource(szName);
    if (pSource != nullptr && pSource->GetState() == InputSource::kState_Connected) return true;
  }
  return false;
}

// Every other action that uses the input on this controller loses it,
// unless it may share it with the remapped action or may not be remapped.
void MarkOtherActions(const char* pszInput, float fImin, float fImax) {
  UICB_ControllerRemapData& data = gUICB_ControllerRemap_DATA;
  Datum* pControlMap = data.m_ControlMap.Get();
  if (pControlMap == nullptr) return;
  std::vector<const Datum*> groups;
  const char* pszAction = data.m_ActionMap ? data.m_ActionMap->GetNameText() : nullptr;
  // Actions in a group with the remapped one may keep the same input, so they are skipped below.
  UserMan::GetShareableGroups(pszAction, groups);
  const auto eType = static_cast<UserMan::eControllerType>(data.m_iControllerType);
  for (uint32_t i = 0; i < pControlMap->GetChildCount(); ++i) {
    Datum* pOther = pControlMap->GetChild(i);
    const char* pszOther = pOther->GetNameText();
    bool bShared = false;
    for (const Datum* pGroup : groups) bShared = bShared || (pszOther != nullptr && pGroup->FindChild(pszOther));
    if (bShared || !UserMan::IsActionRemappable(pszOther, eType)) continue;
    // Starts false for each action, so an axis found in one action cannot mark a map in the next.
    bool bFound = false;
    MarkDuplicates(pOther, data.m_ControllerName.c_str(), pszInput, fImin, fImax, bFound);
  }
}

bool IsPad() { return std::strcmp(gUICB_ControllerRemap_DATA.m_ControllerName.c_str(), "GamePad") == 0; }

// The pad source the primary user's binder reads ("GamePad%u" of the
// user's pad; a user without one is bound to pad 0, as its defaults are).
std::string PadSourceName() {
  const PeepIndex uPeep = UserMan::GetPrimaryPeep();
  const int32_t iPad = UserMan::IsPeepActive(uPeep) ? UserMan::GetPeepPadIndex(uPeep) : -1;
  char szName[24];
  std::snprintf(szName, sizeof(szName), "GamePad%u", static_cast<uint32_t>(iPad < 0 ? 0 : iPad));
  return szName;
}

// An action with no input of the controller gains one beside the inputs it
// has: the old mapper and the new input under one "Xor" ("MapperA" and
// "MapperB", as the binder writes it), a pad button as the defaults bind one
// (a 0 to 1 map of the user's pad), a key as a plain "Get". An action bound
// to nothing takes the new input alone: an "Xor" with an absent side does
// not load.
void AddDeviceBinding(const char* pszInput) {
  UICB_ControllerRemapData& data = gUICB_ControllerRemap_DATA;
  Datum* pAction = data.m_ActionMap.Get();
  QebPtr<Datum> pGet = new Datum();
  pGet->SetValueText("Get");
  pGet->Insert("Source", IsPad() ? PadSourceName().c_str() : data.m_ControllerName.c_str());
  pGet->Insert("Action", pszInput);
  QebPtr<Datum> pNew = pGet;
  if (IsPad()) {
    pNew = new Datum();
    pNew->SetValueText("Map");
    // The ranges go in before the mapper, which puts the mapper at the index MapperOf reads. They
    // also have to exist before SetRange can write them.
    for (const char* pszRange : {"Imin", "Imax", "Omin", "Omax"}) pNew->Insert(pszRange, "");
    SetRange(pNew.Get(), 0.0f, 1.0f, 0.0f, 1.0f);
    pGet->SetName("Mapper");
    pNew->AddChild(pGet.Get());
  }
  // Unbound means no kind text at all, or a "Get" whose "Source" is empty.
  const bool bUnbound = pAction->GetValueText() == nullptr || *pAction->GetValueText() == '\0' ||
                        (std::strcmp(pAction->GetValueText(), "Get") == 0 && *ChildText(pAction, "Source") == '\0');
  // The old mapper is cloned before the children are cleared, since it lives in them. The action
  // node itself is kept and refilled, so its name and its place in the control map do not change.
  QebPtr<Datum> pOld = bUnbound ? nullptr : pAction->Clone(true);
  pAction->ClearChildren();
  if (!pOld) {
    pAction->SetValueText(pNew->GetValueText());
    // Copies the children, so pNew keeps its own while the loop counts through them.
    for (uint32_t i = 0; i < pNew->GetChildCount(); ++i) pAction->AddChild(pNew->GetChild(i)->Clone(true).Get());
    return;
  }
  pAction->SetValueText("Xor");
  pOld->SetName("MapperA");
  pAction->AddChild(pOld.Get());
  pNew->SetName("MapperB");
  pAction->AddChild(pNew.Get());
}

// Writes the captured input into the chosen node (for an action without
// an input of this controller, a node of its own).
void WriteBinding(int iThing, bool bAxis, const char* pszInput, float fValue) {
  UICB_ControllerRemapData& data = gUICB_ControllerRemap_DATA;
  Datum* pNode = data.m_pPendingDataToChange[iThing];
  const bool bPad = IsPad();
  // ApplyCapturedInput lets a null node through only for an action without a device input. That
  // kind refuses axes, so the range passed here has no effect on the marking.
  if (pNode == nullptr) {
    MarkOtherActions(pszInput, -1.0f, 1.0f);
    AddDeviceBinding(pszInput);
    return;
  }
  float fImin = -1.0f;
  float fImax = 1.0f;
  // The full-axis node keeps its ranges and the span of -1 to 1. A half-axis or button node is
  // narrowed to the half the stick was moved to.
  if (bAxis && iThing != 2) {
    if (fValue > 0.0f) {
      SetRange(pNode, 0.0f, 1.0f, 0.0f, 1.0f);
      fImin = 0.0f;
    } else {
      // The output is turned round for the negative half: full deflection -1 gives 1 and rest
      // gives 0, so the action sees a positive value either way.
      SetRange(pNode, -1.0f, 0.0f, 1.0f, 0.0f);
      fImax = 0.0f;
    }
  }
  // Marking comes before the write. The loop does not skip the remapped action by identity, so
  // marking afterwards could overwrite the input just written.
  MarkOtherActions(pszInput, fImin, fImax);
  if (bAxis || bPad) {
    // A bare "Get" action of a pad (kind 4) has no range to write.
    if (!bAxis && data.m_iBindingKind != kKind_NoDeviceInput) SetRange(pNode, 0.0f, 1.0f, 0.0f, 1.0f);
    // For this kind the pending node is the "Action" leaf that FindDeviceAction returned, so it
    // takes the text directly. For the other pad kinds it is a "Map", and the leaf has to be found
    // beneath it.
    if (data.m_iBindingKind == kKind_NoDeviceInput) {
      pNode->SetValueText(pszInput);
    } else if (Datum* pAction = FindDeviceAction(pNode, data.m_ControllerName.c_str())) {
      pAction->SetValueText(pszInput);
    }
  } else {
    pNode->SetValueText(pszInput);
  }
}

}  // namespace

// Clears the lock flag without unlocking, so ReleaseInput has to run before this. The raw node
// pointers are cleared along with the maps that own their nodes.
void Reset() {
  UICB_ControllerRemapData& data = gUICB_ControllerRemap_DATA;
  data.m_pFlowScene = nullptr;
  data.m_pScene = nullptr;
  data.m_pCaller = nullptr;
  data.m_pMaster = nullptr;
  data.m_iControllerType = UICB_ControllerRemapData::kDefaultControllerType;
  data.m_ControllerName = XString();
  data.m_ControlMap = nullptr;
  data.m_ActionMap = nullptr;
  for (QebScript::Datum*& p : data.m_pPendingDataToChange) p = nullptr;
  data.m_iBindingKind = kKind_Done;
  data.m_bInputLocked = false;
}

// Looks only at the mapper directly inside a "Map". A plain "Get" gives false even when its source
// is the device, and that sends such an action to the kind without a device input, where its
// existing leaf is rewritten.
bool MapperUsesDevice(const Datum* pNode, const char* pszDevice, int32_t nDepth) {
  if (pNode == nullptr) return false;
  switch (KindOf(pNode)) {
    case Kind::Map: {
      const Datum* pMapper = MapperOf(pNode);
      return pMapper != nullptr && SourceHasDevice(pMapper, pszDevice);
    }
    case Kind::Xor:
      for (uint32_t i = 0; i < pNode->GetChildCount(); ++i)
        if (MapperUsesDevice(pNode->GetChild(i), pszDevice, nDepth + 1)) return true;
      return false;
    default:
      return false;
  }
}

// Tests a "Map" by its own range and does not look at the mapper inside it or at the device; only
// an "Xor" is searched further.
const Datum* FindFullAxisMap(const Datum* pNode) {
  if (pNode == nullptr) return nullptr;
  switch (KindOf(pNode)) {
    case Kind::Map:
      return Number(pNode, "Imin") == -1.0f && Number(pNode, "Imax") == 1.0f ? pNode : nullptr;
    case Kind::Xor:
      for (uint32_t i = 0; i < pNode->GetChildCount(); ++i)
        if (const Datum* pFound = FindFullAxisMap(pNode->GetChild(i))) return pFound;
      return nullptr;
    default:
      return nullptr;
  }
}

// Needs both on the same "Get": a source of the device and an axis name as its action. One such
// leaf anywhere in the tree is enough.
bool UsesDeviceAxis(const Datum* pNode, const char* pszDevice) {
  if (pNode == nullptr) return false;
  switch (KindOf(pNode)) {
    case Kind::Get:
      return SourceHasDevice(pNode, pszDevice) && UserMan::IsAxisInputName(ChildText(pNode, "Action"));
    case Kind::Map:
      return UsesDeviceAxis(MapperOf(pNode), pszDevice);
    case Kind::Xor:
      for (uint32_t i = 0; i < pNode->GetChildCount(); ++i)
        if (UsesDeviceAxis(pNode->GetChild(i), pszDevice)) return true;
      return false;
    default:
      return false;
  }
}

// The device is accepted but plays no part: IsRangeMap decides by the range alone.
bool FindMapPath(std::string& rPath, const Datum* pNode, float fImin, const char* pszDevice, float fImax,
                 int32_t nDepth) {
  return FindPathText(rPath, pNode, pszDevice, nDepth, &IsRangeMap, fImin, fImax);
}

bool FindAxisMapPath(std::string& rPath, const Datum* pNode, const char* pszDevice, int32_t nDepth) {
  return FindPathText(rPath, pNode, pszDevice, nDepth, &IsDeviceAxisMap, 0.0f, 0.0f);
}

// Gives the leaf that holds the input's name, so writing its text rebinds it. In an "Xor" the
// first child with an input of the device wins.
Datum* FindDeviceAction(Datum* pNode, const char* pszDevice) {
  if (pNode == nullptr) return nullptr;
  switch (KindOf(pNode)) {
    case Kind::Get:
      return SourceHasDevice(pNode, pszDevice) ? pNode->FindChild("Action") : nullptr;
    case Kind::Map:
      return FindDeviceAction(MapperOf(pNode), pszDevice);
    case Kind::Xor:
      for (uint32_t i = 0; i < pNode->GetChildCount(); ++i)
        if (Datum* pFound = FindDeviceAction(pNode->GetChild(i), pszDevice)) return pFound;
      return nullptr;
    default:
      return nullptr;
  }
}

// Clears the given input wherever this action's tree uses it, comparing the action text but not
// the source. Pad axes take two steps: the "Get" reports a match through rFound, and the "Map"
// around it compares the halves and does the marking.
void MarkDuplicates(Datum* pNode, const char* pszDevice, const char* pszInput, float fImin, float fImax,
                    bool& rFound) {
  if (pNode == nullptr || pszInput == nullptr) return;
  switch (KindOf(pNode)) {
    case Kind::Get: {
      Datum* pAction = pNode->FindChild("Action");
      if (pAction == nullptr || std::strcmp(ChildText(pNode, "Action"), pszInput) != 0) return;
      if (pszDevice == nullptr || std::strcmp(pszDevice, "GamePad") != 0) {
        // Keyboard entries are emptied, while pad entries get the text "DUPLICATE".
        pAction->SetValueText("");
      } else if (UserMan::IsAxisInputName(pszInput)) {
        rFound = true;  // the enclosing map decides which half
      } else {
        pAction->SetValueText("DUPLICATE");
      }
      return;
    }
    case Kind::Map: {
      Datum* pMapper = MapperOf(pNode);
      MarkDuplicates(pMapper, pszDevice, pszInput, fImin, fImax, rFound);
      if (!rFound) return;
      // The match is used up here, so it does not reach a sibling or an outer map.
      rFound = false;
      const float a = Number(pNode, "Imin");
      const float b = Number(pNode, "Imax");
      // True when the two ranges share a half. A capture of 0 to 1 marks maps of 0 to 1 and -1 to
      // 1 but leaves -1 to 0, where b is 0 and a differs from fImin. A full capture of -1 to 1
      // marks both halves.
      if ((a != 0.0f || b == fImax) && (a == fImin || b != 0.0f))
        if (Datum* pAction = pMapper->FindChild("Action")) pAction->SetValueText("DUPLICATE");
      return;
    }
    case Kind::Xor:
      for (uint32_t i = 0; i < pNode->GetChildCount(); ++i)
        MarkDuplicates(pNode->GetChild(i), pszDevice, pszInput, fImin, fImax, rFound);
      return;
    default:
      return;
  }
}

// Paths are searched in pCurrent but resolved in the edited action map, so a slot stays null when
// the two trees differ in shape. Only the slots of the chosen kind are written; the caller has to
// null the others.
void ClassifyBinding(const Datum* pCurrent) {
  UICB_ControllerRemapData& data = gUICB_ControllerRemap_DATA;
  std::string path;
  // The full axis is tested first, as a full stick map also passes UsesDeviceAxis and would
  // otherwise be taken for a half axis.
  if (FindFullAxisMap(pCurrent) != nullptr) {
    data.m_iBindingKind = kKind_FullAxis;
    const bool bFound = FindMapPath(path, pCurrent, -1.0f, "GamePad", 1.0f, 0);
    data.m_pPendingDataToChange[2] = ResolveInActionMap(path, bFound);
  } else if (UsesDeviceAxis(pCurrent, "GamePad")) {
    // Two nodes are kept, and the capture picks one later. An "Xor" of "MapperA" (a button, 0 to
    // 1) and "MapperB" (a stick, -1 to 0) gives "MapperA" for slot 0 and "MapperB" for slot 1.
    data.m_iBindingKind = kKind_HalfAxisOrButton;
    bool bFound = FindMapPath(path, pCurrent, 0.0f, "GamePad", 1.0f, 0);
    data.m_pPendingDataToChange[0] = ResolveInActionMap(path, bFound);
    bFound = FindAxisMapPath(path, pCurrent, "GamePad", 0);
    data.m_pPendingDataToChange[1] = ResolveInActionMap(path, bFound);
  } else {
    data.m_iBindingKind = kKind_Button;
    const bool bFound = FindMapPath(path, pCurrent, 0.0f, "GamePad", 1.0f, 0);
    data.m_pPendingDataToChange[0] = ResolveInActionMap(path, bFound);
  }
}

int32_t ApplyCapturedInput(const char* pszInput, float fValue) {
  UICB_ControllerRemapData& data = gUICB_ControllerRemap_DATA;
  if (pszInput == nullptr) pszInput = "";
  const bool bAxis = UserMan::IsAxisInputName(pszInput);
  // Index into the pending nodes; -1 means the kind refuses this input or has nothing to write.
  int iThing = -1;
  switch (data.m_iBindingKind) {
    case kKind_FullAxis:
      // Only an axis can drive a full-axis action; a button is refused.
      iThing = bAxis ? 2 : -1;
      break;
    case kKind_HalfAxisOrButton:
      iThing = bAxis ? 1 : 0;
      break;
    case kKind_Button:
      iThing = 0;
      break;
    case kKind_NoDeviceInput:
      // An action that is gaining its first input takes buttons and keys only.
      iThing = bAxis ? -1 : 0;
      break;
    default:
      break;
  }
  if (iThing >= 0) {
    // Only an action without an input of this controller has no node to
    // rewrite on purpose: it gains one.
    const bool bAdds = data.m_iBindingKind == kKind_NoDeviceInput && data.m_ActionMap;
    if (data.m_pPendingDataToChange[iThing] == nullptr && !bAdds) {
      QebAssertFailed(__FILE__, __LINE__,
                      "gUICB_ControllerRemap_DATA.m_pPendingDataToChange[uThingToChange] != NULL");
    } else {
      WriteBinding(iThing, bAxis, pszInput, fValue);
      if (NUI_Cache* pCache = NUI_Cache::GetInstance()) pCache->NoteKeyBindingEdited();
    }
    // Set even when the node was missing, so the screen closes instead of capturing again without
    // end. A refused input skips this and leaves the kind as it was.
    data.m_iBindingKind = kKind_Done;
  }
  return data.m_iBindingKind;
}

int OnEnter(cVI2_2DP* pCaller) {
  UICB_ControllerRemapData& data = gUICB_ControllerRemap_DATA;
  // Has to come first: the lookups below read the scene and flow scene, which a reset leaves null.
  UICB_SceneSupport::StoreCaller(data, pCaller);
  data.m_pMaster = UICB_SceneSupport::FindElement(
      data.m_pScene, "MNU_Master",
      "gUICB_ControllerRemap_DATA.m_pMaster && \"Missing MNU_Master from Controller Remap Screen\"");
  g_bRefreshControlsList = true;

  // The context index counts from 1, so index 1 is the control map's child 0; index 0 or no flow
  // scene gives -1 and no action.
  const int32_t iAction = data.m_pFlowScene != nullptr ? data.m_pFlowScene->GetContextID().GetIndex() - 1 : -1;
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  data.m_ControlMap = pCache != nullptr ? pCache->GetRemapControlMap() : nullptr;
  data.m_ActionMap = data.m_ControlMap && iAction >= 0 ? data.m_ControlMap->GetChild(iAction) : nullptr;
  data.m_iControllerType = pCache != nullptr ? static_cast<int32_t>(pCache->GetRemapControllerType())
                                             : UICB_ControllerRemapData::kDefaultControllerType;
  const char* pszName =
      UserMan::GetControllerTypeName(static_cast<UserMan::eControllerType>(data.m_iControllerType));
  data.m_ControllerName = pszName != nullptr ? pszName : "";
  QebPrintf("UICB_Scene_ControllerRemap: remapping '%s' on the %s\n",
            data.m_ActionMap && data.m_ActionMap->GetNameText() != nullptr ? data.m_ActionMap->GetNameText() : "",
            data.m_ControllerName.c_str());

  // Reset() leaves the scanner alone, so it is cleared here before this controller's sources are
  // added.
  data.m_Scanner.Reset();
  if (std::strcmp(data.m_ControllerName.c_str(), "GamePad") == 0) {
    // Every pad is listened to, not just the user's own.
    for (uint32_t u = 0; u < kMaxPads; ++u) {
      char szName[16];
      std::snprintf(szName, sizeof(szName), "GamePad%u", u);
      data.m_Scanner.AddScanSource(szName);
    }
  } else {
    data.m_Scanner.AddScanSource(data.m_ControllerName.c_str());
  }
  for (QebScript::Datum*& p : data.m_pPendingDataToChange) p = nullptr;
  data.m_iBindingKind = kKind_Done;

  // Also taken when there is no action map, since a null tree uses no device. A captured button is
  // then dropped with an assert and the screen closes.
  if (!MapperUsesDevice(data.m_ActionMap.Get(), data.m_ControllerName.c_str(), 0)) {
    data.m_iBindingKind = kKind_NoDeviceInput;
    data.m_pPendingDataToChange[0] = FindDeviceAction(data.m_ActionMap.Get(), data.m_ControllerName.c_str());
    StartCapture();
    return 1;
  }
  // A keyboard action whose input sits under a "Map" starts no capture. The kind stays done, in
  // which ApplyCapturedInput writes nothing.
  if (std::strcmp(data.m_ControllerName.c_str(), "Keyboard") == 0) return 1;

  // The action's binding as the defaults give it tells which kind of
  // input it takes. The peep's own binder is left alone: the screen edits
  // a copy, and leaving without a change keeps the bindings in use.
  QebPtr<Datum> pBinder;
  if (const QebPtr<InputBinder> pDefault = UserMan::CreateDefaultBinder(UserMan::GetPrimaryPeep()))
    pBinder = pDefault->ToDatum();
  const char* pszAction = data.m_ActionMap ? data.m_ActionMap->GetNameText() : nullptr;
  // Without a default binding this gives a button kind with no node, which the check below turns
  // into a second try on the action's own map.
  ClassifyBinding(pBinder && pszAction != nullptr ? pBinder->FindChild(pszAction) : nullptr);
  // An input the person added (the defaults have none of this controller)
  // or a saved map of another shape: its own nodes are the ones to rewrite.
  if (!HasNodesOfKind()) {
    // Cleared first, as the second classification may choose another kind and would leave the
    // first one's nodes behind.
    for (QebScript::Datum*& p : data.m_pPendingDataToChange) p = nullptr;
    ClassifyBinding(data.m_ActionMap.Get());
  }
  StartCapture();
  return 1;
}

int OnUpdate(cVI2_2DP* /*pCaller*/) {
  UICB_ControllerRemapData& data = gUICB_ControllerRemap_DATA;
  // Losing the last pad ends the screen, as no input could arrive any more and the GUI would stay
  // locked.
  if (data.m_iControllerType == UserMan::RCT_GamePad && !AnyPadConnected()) {
    data.m_Scanner.StopScan();
    Close();
    return 1;
  }
  if (data.m_Scanner.IsScanning()) {
    data.m_Scanner.Scan();
    return 1;
  }
  const char* pszInput = data.m_Scanner.GetDetectedAction();
  if (pszInput == nullptr) pszInput = "";
  // Cancels without a change to the map; it is tested before the input is applied, so it cannot be
  // bound here.
  if (std::strcmp(pszInput, "Escape") == 0) {
    data.m_Scanner.StopScan();
    Close();
    return 1;
  }
  // This input cannot be bound either; the scan is restarted and the kind kept.
  if (std::strcmp(pszInput, "Start") == 0) {
    data.m_Scanner.StopScan();
    data.m_Scanner.StartScan();
    return 1;
  }
  ApplyCapturedInput(pszInput, data.m_Scanner.GetDetectedValue());
  data.m_Scanner.StopScan();
  // The input was of the wrong sort, for example a button for a full-axis action, so another one
  // is awaited.
  if (data.m_iBindingKind != kKind_Done) {
    data.m_Scanner.StartScan();
    return 1;
  }
  QebPrintf("UICB_Scene_ControllerRemap: '%s' takes \"%s\" on the %s\n",
            data.m_ActionMap && data.m_ActionMap->GetNameText() != nullptr ? data.m_ActionMap->GetNameText() : "",
            pszInput, data.m_ControllerName.c_str());
  g_bFocusControlsMenu = true;
  Close();
  return 1;
}

int OnExit(cVI2_2DP* /*pCaller*/) {
  UICB_ControllerRemapData& data = gUICB_ControllerRemap_DATA;
  if (data.m_Scanner.IsScanning()) data.m_Scanner.StopScan();
  // Covers leaving the screen by a way that did not go through Close, and must precede Reset,
  // which forgets that the lock is held.
  ReleaseInput();
  Reset();
  return 1;
}

}  // namespace UICB_Scene_ControllerRemap

namespace UICBInterface_ALL_SCENE {
// The exit handler belongs in this table as much as the other two, since the input lock taken on
// entry depends on it when Close has not run.
int UICallback_ControllerRemap(cVI2_2DP* pCaller, VI2_CB_MESSAGE message) {
  static constexpr UICB_SceneSupport::Handlers kHandlers{.pfnEnter = &UICB_Scene_ControllerRemap::OnEnter,
                                                         .pfnUpdate = &UICB_Scene_ControllerRemap::OnUpdate,
                                                         .pfnExit = &UICB_Scene_ControllerRemap::OnExit};
  return UICB_SceneSupport::Route(kHandlers, pCaller, message);
}
}  // namespace UICBInterface_ALL_SCENE
