/*
 * Keeps one shared option tree and reads or writes its nodes by path, with results as HRESULTs.
 * Getters find a node, convert its value into a local and copy it out only on success; setters
 * turn a value into a typed token and create the tree and the node when needed. Replacing the
 * tree, merging and setting move a change counter, and the camera and interest lookups compare it
 * with their stamp to know when a remembered node pointer is stale. Nothing here locks the tree or
 * the counter.
 */
#include "game/app/GameOptions.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "game/equipment/EquipEnum.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XString.h"

namespace {

// Returns the pointer by reference, so callers can replace the tree as well as read it. The local
// static is constructed on first use, which makes it usable from other static initialisers.
QebPtr<QebScript::Datum>& Options() {
  static QebPtr<QebScript::Datum> s_pOptions;
  return s_pOptions;
}

// Any new code that adds, replaces or removes nodes must move this counter, or a NodeCache may
// keep pointing at a node that is gone.
uint32_t g_ChangeCount = 0;

// Strips one mark at most, and both marks are treated alike: "?DesignerMode" and "DesignerMode"
// reach the same node. Null passes through.
const char* StripMark(const char* pszPath) {
  if (pszPath != nullptr && (*pszPath == '?' || *pszPath == '+')) ++pszPath;
  return pszPath;
}

// The node at the path, or null (with the reason as result).
HRESULT FindNode(const char* pszPath, const QebScript::Datum*& pNode) {
  pNode = nullptr;
  const QebScript::Datum* pRoot = Options().Get();
  // The missing tree is tested first, so even a null path answers S_FALSE then. S_FALSE counts as
  // success for SUCCEEDED(); callers that need a value must compare with S_OK.
  if (pRoot == nullptr) return S_FALSE;
  if (pszPath == nullptr) return E_INVALIDARG;
  pNode = pRoot->Find(StripMark(pszPath));
  return pNode != nullptr ? S_OK : E_FAIL;
}

template <class T>
HRESULT GetNumber(const char* pszPath, T& out) {
  const QebScript::Datum* pNode = nullptr;
  const HRESULT hr = FindNode(pszPath, pNode);
  if (pNode == nullptr) return hr;
  // Converts into a copy, so a failed conversion cannot disturb the caller's default.
  T value = out;
  if (FAILED(pNode->GetValue().ToNumber(value))) return E_FAIL;
  out = value;
  return S_OK;
}

// Stores the value as a token of the type a data file would give it, so that
// the typed getters read it back.
void SetValueText(const char* pszPath, const char* pszText, uint32_t uType = QebScript::kToken_Text) {
  if (!Options()) GameOptions::Create();
  if (pszPath == nullptr) return;
  QebScript::Datum* pNode = Options()->FindOrCreate(StripMark(pszPath));
  if (pNode != nullptr) {
    QebScript::Token value;
    value.Set(uType, pszText);
    pNode->SetValue(value);
  }
  ++g_ChangeCount;
}

}  // namespace

void GameOptions::Create() {
  QebScript::Datum::InitSystem();
  Options() = QebPtr<QebScript::Datum>(new QebScript::Datum);
  ++g_ChangeCount;
}

// Replaces whole top-level entries, not single keys: a file whose "Camera" holds one key drops all
// the other keys the tree had under "Camera". Entries the file does not name stay. The children
// are cloned, so the file's tree is left as it was.
void GameOptions::Merge(const QebScript::Datum* pFile) {
  if (pFile == nullptr) return;
  if (!Options()) Create();
  QebScript::Datum* pRoot = Options().Get();
  for (uint32_t i = 0; i < pFile->GetChildCount(); ++i) {
    const QebScript::Datum* pChild = pFile->GetChild(i);
    pRoot->RemoveChild(pChild->GetNameText());
    QebPtr<QebScript::Datum> pCopy = pChild->Clone(true);
    pRoot->AddChild(pCopy.Get());
  }
  ++g_ChangeCount;
}

bool GameOptions::Load(const char* pszPath) {
  // This local hides the Options() function for the rest of the body; the shared tree is reached
  // through Merge.
  QebPtr<QebScript::Datum> Options = pszPath != nullptr ? QebScript::Datum::Load(pszPath) : nullptr;
  QEB_ASSERT(Options != 0 && "Probably syntax error in options");
  if (!Options) return false;  // the command line's values stay as they are
  Merge(Options.Get());
  return true;
}

// Leaves the counter alone: CachedNode drops its entry when it sees no tree, and Create or
// SetOptions moves the counter when a new one arrives.
void GameOptions::Release() { Options() = nullptr; }

// Takes the given tree itself, not a clone, so later sets and merges change the caller's tree too.
void GameOptions::SetOptions(QebScript::Datum* pOptions) {
  Options() = pOptions;
  ++g_ChangeCount;
}
QebScript::Datum* GameOptions::GetOptions() { return Options().Get(); }
uint32_t GameOptions::GetChangeCount() { return g_ChangeCount; }

HRESULT GameOptions::GetBool(const char* pszPath, bool& bOut) {
  const QebScript::Datum* pNode = nullptr;
  const HRESULT hr = FindNode(pszPath, pNode);
  if (pNode == nullptr) return hr;
  bool b = bOut;
  if (FAILED(pNode->GetValue().ToBool(b))) return E_FAIL;
  bOut = b;
  return S_OK;
}

HRESULT GameOptions::GetInt(const char* pszPath, int32_t& iOut) { return GetNumber(pszPath, iOut); }
HRESULT GameOptions::GetUint(const char* pszPath, uint32_t& uOut) { return GetNumber(pszPath, uOut); }
HRESULT GameOptions::GetFloat(const char* pszPath, float& fOut) { return GetNumber(pszPath, fOut); }

// Looks up the two names as direct children and passes them on unstripped, so a leading mark would
// count as part of the name.
HRESULT GameOptions::GetFloat(const char* pszSection, const char* pszKey, float& fOut) {
  const QebScript::Datum* pRoot = Options().Get();
  if (!pRoot) return S_FALSE;
  if (!pszSection || !pszKey) return E_INVALIDARG;
  const QebScript::Datum* pSection = pRoot->FindChild(pszSection);
  const QebScript::Datum* pNode = pSection ? pSection->FindChild(pszKey) : nullptr;
  if (!pNode) return E_FAIL;
  float f = fOut;
  if (FAILED(pNode->GetValue().ToNumber(f))) return E_FAIL;
  fOut = f;
  return S_OK;
}

HRESULT GameOptions::GetText(const char* pszPath, XString& out) {
  const QebScript::Datum* pNode = nullptr;
  const HRESULT hr = FindNode(pszPath, pNode);
  if (pNode == nullptr) return hr;
  out = pNode->GetValueText();
  return S_OK;
}

HRESULT GameOptions::GetVector2(const char* pszPath, float (&afOut)[2]) {
  const QebScript::Datum* pNode = nullptr;
  const HRESULT hr = FindNode(pszPath, pNode);
  if (pNode == nullptr) return hr;
  const QebScript::Datum* px = pNode->FindChild("x");
  const QebScript::Datum* py = pNode->FindChild("y");
  float x = afOut[0], y = afOut[1];
  // Both components must convert before either is written, so the caller never gets a new x with
  // an old y.
  if (!px || !py || FAILED(px->GetValue().ToNumber(x)) || FAILED(py->GetValue().ToNumber(y))) return E_FAIL;
  afOut[0] = x;
  afOut[1] = y;
  return S_OK;
}

HRESULT GameOptions::GetVector3(const char* pszPath, float (&afOut)[3]) {
  const QebScript::Datum* pNode = nullptr;
  const HRESULT hr = FindNode(pszPath, pNode);
  if (pNode == nullptr) return hr;
  const char* const kNames[3] = {"x", "y", "z"};
  float af[3] = {afOut[0], afOut[1], afOut[2]};
  for (int i = 0; i < 3; ++i) {
    const QebScript::Datum* p = pNode->FindChild(kNames[i]);
    if (!p || FAILED(p->GetValue().ToNumber(af[i]))) return E_FAIL;
  }
  for (int i = 0; i < 3; ++i) afOut[i] = af[i];
  return S_OK;
}

// Drops FindNode's reason: no tree, a null path and a missing key all answer E_FAIL. The result is
// the live node, and changes made through it do not move the change counter.
HRESULT GameOptions::GetDatum(const char* pszPath, QebScript::Datum*& pOut) {
  const QebScript::Datum* pNode = nullptr;
  FindNode(pszPath, pNode);
  if (pNode == nullptr) return E_FAIL;
  pOut = const_cast<QebScript::Datum*>(pNode);
  return S_OK;
}

void GameOptions::SetBool(const char* pszPath, bool bValue) { SetValueText(pszPath, bValue ? "true" : "false", QebScript::kToken_Ident); }

void GameOptions::SetInt(const char* pszPath, int32_t iValue) {
  char sz[16];
  std::snprintf(sz, sizeof(sz), "%d", iValue);
  // The sign picks the token type: -5 is stored as a signed token, 5 as an unsigned one.
  SetValueText(pszPath, sz, iValue < 0 ? QebScript::kToken_Signed : QebScript::kToken_Unsigned);
}

void GameOptions::SetUint(const char* pszPath, uint32_t uValue) {
  char sz[16];
  std::snprintf(sz, sizeof(sz), "%u", uValue);
  SetValueText(pszPath, sz, QebScript::kToken_Unsigned);
}

void GameOptions::SetFloat(const char* pszPath, float fValue) {
  // Large enough for any finite float: the greatest has 39 digits before the point, so with sign,
  // point, six decimals and terminator it takes 48 characters.
  char sz[64];
  std::snprintf(sz, sizeof(sz), "%f", static_cast<double>(fValue));
  SetValueText(pszPath, sz, QebScript::kToken_Real);
}

void GameOptions::SetText(const char* pszPath, const char* pszText) { SetValueText(pszPath, pszText ? pszText : ""); }

void GameOptions::SetDatum(const char* pszPath, QebScript::Datum* pValue) {
  if (!Options()) Create();
  if (pszPath == nullptr || pValue == nullptr) return;
  const char* pszName = StripMark(pszPath);
  QebScript::Datum* pExisting = Options()->Find(pszName);
  // The tree gets a deep copy, so the caller's datum stays separate from it.
  QebPtr<QebScript::Datum> pCopy = pValue->Clone(true);
  if (pExisting != nullptr) {
    pCopy->SetName(pExisting->GetName());
    // Replace within the parent: the last dotted component names the entry.
    const char* pszDot = std::strrchr(pszName, '.');
    // For "Camera.Chase.Zoom" the parent is found at "Camera.Chase"; a name without a dot has the
    // root as its parent.
    QebScript::Datum* pParent =
        pszDot ? Options()->Find(std::string(pszName, static_cast<size_t>(pszDot - pszName)).c_str()) : Options().Get();
    if (pParent != nullptr) pParent->ReplaceChild(pExisting, pCopy.Get());
  } else {
    QebScript::Datum* pNode = Options()->FindOrCreate(pszName);
    if (pNode != nullptr) pCopy->CopyTo(pNode, true);
  }
  ++g_ChangeCount;
}

uint32_t GameOptions::GetRandomSeed(uint32_t uDraw) {
  uint32_t uSeed = 0;
  // Compares with S_OK because S_FALSE, given without a tree, would pass SUCCEEDED() and return
  // the unset 0. The fallback lies in 0 to 32766: a draw of 40000 gives 7233.
  if (GetUint("?RandomSeed", uSeed) == S_OK) return uSeed;
  return uDraw % 0x7FFFu;
}

bool GameOptions::GetAutoBakeWorld() {
  const QebScript::Datum* pNode = nullptr;
  FindNode("?LoadLandscapeOverride", pNode);
  // Only the presence of the key counts; its value is not read, so even "false" turns baking off.
  if (pNode != nullptr) return false;
  bool bAutoBake = true;
  GetBool("AutoBakeWorld", bAutoBake);
  return bAutoBake;
}

bool GameOptions::IsDesignerMode() {
  bool bDesigner = false;
  GetBool("?DesignerMode", bDesigner);
  return bDesigner;
}

// ---------------------------------------------------------------------------
// Camera and interest lookups
// ---------------------------------------------------------------------------

namespace {

// A node of the root with its change-counter stamp.
struct NodeCache {
  const char* pszName;
  uint32_t uStamp = 0;
  // False until the first lookup and again after a lookup without a tree, which forces a fresh
  // search whatever the stamp says.
  bool bValid = false;
  // Null is a remembered result too: a missing node is not searched for again until the counter
  // moves. The pointer may be used only while the stamp matches.
  const QebScript::Datum* pNode = nullptr;
};
NodeCache g_CameraCache{"Camera"};
NodeCache g_InterestCache{"Interest"};
uint32_t g_NodeCacheMisses = 0;

const QebScript::Datum* CachedNode(NodeCache& cache) {
  const QebScript::Datum* pRoot = Options().Get();
  if (pRoot == nullptr) {
    cache.bValid = false;
    return nullptr;
  }
  if (!cache.bValid || cache.uStamp != g_ChangeCount) {
    ++g_NodeCacheMisses;
    cache.pNode = pRoot->FindChild(cache.pszName);
    cache.uStamp = g_ChangeCount;
    cache.bValid = true;
  }
  return cache.pNode;
}

const QebScript::Datum* CameraNode(const char* a, const char* b, const char* c, const char* d) {
  const QebScript::Datum* pNode = CachedNode(g_CameraCache);
  if (pNode == nullptr) return nullptr;
  // Moves on to a's node only when b is found. If b is null or missing, the parent stays the
  // "Camera" node, and c falls back to that, not to a.
  const QebScript::Datum* pParent = pNode;
  if (a != nullptr) {
    pNode = pNode->FindChild(a);
    if (pNode == nullptr) return nullptr;
  }
  if (b != nullptr) {
    if (const QebScript::Datum* pB = pNode->FindChild(b)) {
      pParent = pNode;
      pNode = pB;
    }
  }
  // With a and b found, c is tried under b, then under a; if both lack it, the search goes on from
  // a's node itself, leaving b.
  if (c != nullptr) {
    if (const QebScript::Datum* pC = pNode->FindChild(c))
      pNode = pC;
    else if (const QebScript::Datum* pParentC = pParent->FindChild(c))
      pNode = pParentC;
    else
      pNode = pParent;
  }
  if (d != nullptr) {
    // A missing d is ignored, so the caller reads the value of the node reached so far.
    if (const QebScript::Datum* pD = pNode->FindChild(d)) pNode = pD;
  }
  return pNode;
}

}  // namespace

HRESULT GameOptions::GetCameraBool(const char* a, const char* b, const char* c, const char* d, bool& bOut) {
  const QebScript::Datum* pNode = CameraNode(a, b, c, d);
  if (pNode == nullptr) return E_FAIL;
  bool bValue = bOut;
  if (FAILED(pNode->GetValue().ToBool(bValue))) return E_FAIL;
  bOut = bValue;
  return S_OK;
}

HRESULT GameOptions::GetCameraInt(const char* a, const char* b, const char* c, const char* d, int32_t& iOut) {
  const QebScript::Datum* pNode = CameraNode(a, b, c, d);
  if (pNode == nullptr) return E_FAIL;
  int32_t iValue = iOut;
  if (FAILED(pNode->GetValue().ToNumber(iValue))) return E_FAIL;
  iOut = iValue;
  return S_OK;
}

HRESULT GameOptions::GetCameraFloat(const char* a, const char* b, const char* c, const char* d, float& fOut) {
  const QebScript::Datum* pNode = CameraNode(a, b, c, d);
  if (pNode == nullptr) return E_FAIL;
  float fValue = fOut;
  if (FAILED(pNode->GetValue().ToNumber(fValue))) return E_FAIL;
  fOut = fValue;
  return S_OK;
}

// Unlike the camera lookup there is no fallback: each name given must exist below the one before,
// and null names are skipped, so (a, null, c, null) reads c directly under a.
HRESULT GameOptions::GetInterestText(const char* a, const char* b, const char* c, const char* d, XString& out) {
  const QebScript::Datum* pNode = CachedNode(g_InterestCache);
  QEB_ASSERT(pNode != nullptr && "g_pRoot");
  if (pNode == nullptr) return E_FAIL;
  for (const char* pszName : {a, b, c, d}) {
    if (pszName == nullptr) continue;
    pNode = pNode->FindChild(pszName);
    if (pNode == nullptr) return E_FAIL;
  }
  out = pNode->GetValueText();
  return S_OK;
}

int32_t GameOptions::GetAIDebugWeapon() {
  XString strName;
  if (GetText("?AIDebugWeapon", strName) != S_OK) return EquipEnum::kEquip_Nothing;
  const int32_t iId = EquipEnum::FindEquipID(strName.c_str());
  // Accepts only ids from 0 to kEquip_Max - 1, so callers get a valid id or kEquip_Nothing.
  return (iId >= 0 && iId < EquipEnum::kEquip_Max) ? iId : EquipEnum::kEquip_Nothing;
}

int32_t GameOptions::GetDesignerPower() {
  int32_t iPower = 0;
  const HRESULT Result = GetInt("DesignerPower", iPower);
  // Without a tree the result is S_FALSE, which passes this check, so 0 is returned unreported; a
  // missing or malformed key in an existing tree is reported.
  QEB_ASSERT(SUCCEEDED(Result) && "XSUCCEEDED(Result)");
  return iPower;
}

uint32_t GameOptions::GetNodeCacheMisses() { return g_NodeCacheMisses; }
