/*
 * Timeline commands that change an item's live state, clickability, place in the item tree, or
 * text and picture. Each Execute resolves its target first, from a held index or the owning item,
 * and leaves items alone when that target is missing or unsuitable. Activate, ActivatePos,
 * GlobalClickable, SetParent and SetChild call JumpToEnd once they have acted, while Click,
 * SetText and SetBMP do not, so these three write their values again whenever they are executed.
 * Every field a command adds passes through Clone, Reset, SaveJSON and LoadJSON, and all four must
 * stay in step. The held item indices also go through the three reference methods, which log,
 * remap and replace them.
 */
#include "common/ui/cVI2_2DAni_State.h"

#include <json/json.h>

#include "common/ui/cRM_System.h"
#include "common/ui/cRM_Texture.h"
#include "common/ui/cVI2_2DEventSys.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_2DTex.h"
#include "common/ui/cVI2_JsonRead.h"

namespace cVI2_2DAni_StateDetail {
using cVI2_JsonRead::Float;
using cVI2_JsonRead::Int;
using cVI2_JsonRead::Member;
using cVI2_JsonRead::UInt;

constexpr int32_t kOnActivate = 6;  // the "ON ACTIVATE" event

// The caller supplies the key table because the two commands with a position spell their keys
// differently. Widening float to double is exact, so no precision is lost on the way out.
void SavePosition(Json::Value& value, const char* const* apszKeys, const float* pPosition) {
  for (int32_t i = 0; i < 3; ++i) value[apszKeys[i]] = static_cast<double>(pPosition[i]);
}
// All three components are overwritten even when a key is absent; that component then takes
// whatever Float returns for the missing member.
void LoadPosition(const Json::Value& value, const char* const* apszKeys, float* pPosition) {
  for (int32_t i = 0; i < 3; ++i) pPosition[i] = Float(Member(value, apszKeys[i]));
}
// These spellings are part of the saved format. ActivatePos uses this set and SetChild the next,
// so merging them would leave one command's saved positions unread.
const char* const kActivatePositionKeys[3] = {"m_positionx", "m_positiony", "m_positionz"};
const char* const kChildPositionKeys[3] = {"m_posx", "m_posy", "m_posz"};

// Whether moving pItem under pParent keeps the item tree a tree.
bool CanHangUnder(const cVI2_2DP* pItem, const cVI2_2DP* pParent) {
  // The null tests come first because the last test calls through pParent. With A holding B and B
  // holding C, hanging A under C is refused since C descends from A, while hanging C directly
  // under A is allowed.
  return pItem && pParent && pItem != pParent && !pParent->IsDescendantOf(pItem);
}
}  // namespace cVI2_2DAni_StateDetail

using namespace cVI2_2DAni_StateDetail;

// --- Activate and ActivatePos
void cVI2_2DAni_Activate::RunActivation(cVI2_2DP& target) { target.RunEventOnSubtree(kOnActivate); }

// The constructor has already reset the new object, so a field left out here would silently hold
// its default in the copy. The caller receives a plain heap pointer.
cVI2_2DAni* cVI2_2DAni_Activate::Clone() const {
  auto* pClone = new cVI2_2DAni_Activate();
  pClone->AssignBase(*this);
  pClone->m_iReceiver = m_iReceiver;
  pClone->m_iState = m_iState;
  return pClone;
}

void cVI2_2DAni_Activate::Reset() {
  cVI2_2DAni::Reset();
  m_iReceiver = 0;
  m_iState = 0;
}

// Shared by Activate and ActivatePos, which differ only in bAlwaysRun and in their override of
// Place. The flags are set before the activation runs, because the timelines play on live items
// and have to see the new state.
int32_t cVI2_2DAni_Activate::Activate(bool bAlwaysRun) {
  cVI2_2DP* pOwner = GetItem();
  cVI2_2DP* pTarget = ReceiverOrOwner(m_iReceiver);
  int32_t iResult = VI2ANI_RESULT_CONTINUE;
  if (pTarget) {
    const bool bOn = m_iState != 0;
    // The item's own setters, which pass the change on to its children.
    pTarget->SetActive(bOn);
    pTarget->PropagateParentActive(bOn);
    // Does nothing for a plain Activate. For ActivatePos it moves the target before its timelines
    // start, so they begin from the new place.
    Place(*pTarget);
    // With m_iState 0, Activate only switches the target off, while ActivatePos switches it off
    // and still makes this call.
    if (bOn || bAlwaysRun) RunActivation(*pTarget);
    // Activating its own item by index ends the owning event.
    if (m_iReceiver != 0 && pTarget == pOwner) iResult = VI2ANI_RESULT_STOP_EVENT;
  }
  // Reached even when no target was found, so a missing receiver is not tried again within this
  // window, unlike a missing parent in SetParent.
  JumpToEnd();
  return iResult;
}

int32_t cVI2_2DAni_Activate::Execute(float, float) { return Activate(false); }

bool cVI2_2DAni_Activate::SaveJSON(Json::Value& value) const {
  cVI2_2DAni::SaveJSON(value);
  value["m_receiver"] = m_iReceiver;
  value["m_state"] = m_iState;
  return true;
}

bool cVI2_2DAni_Activate::LoadJSON(const Json::Value& value) {
  cVI2_2DAni::LoadJSON(value);
  m_iReceiver = Int(Member(value, "m_receiver"));
  m_iState = Int(Member(value, "m_state"));
  return true;
}

// Label is virtual, so ActivatePos inherits all three reference methods and still logs under its
// own name.
void cVI2_2DAni_Activate::LogReference(XID id) const { LogHeldIndex(id, m_iReceiver, Label()); }
void cVI2_2DAni_Activate::RemapReferences() { RemapHeldIndex(m_iReceiver); }
void cVI2_2DAni_Activate::ReplaceReference(XID oldID, XID newID) { ReplaceHeldIndex(m_iReceiver, oldID, newID); }

// Copies the inherited receiver and state itself, since the base Clone would build a plain
// Activate without the position.
cVI2_2DAni* cVI2_2DAni_ActivatePos::Clone() const {
  auto* pClone = new cVI2_2DAni_ActivatePos();
  pClone->AssignBase(*this);
  pClone->m_iReceiver = m_iReceiver;
  pClone->m_iState = m_iState;
  for (int32_t i = 0; i < 3; ++i) pClone->m_afPosition[i] = m_afPosition[i];
  return pClone;
}

void cVI2_2DAni_ActivatePos::Reset() {
  cVI2_2DAni_Activate::Reset();
  m_afPosition[0] = m_afPosition[1] = m_afPosition[2] = 0.0f;
}

int32_t cVI2_2DAni_ActivatePos::Execute(float, float) { return Activate(true); }

// Only the first two components are used; the third is just loaded, saved and copied.
void cVI2_2DAni_ActivatePos::Place(cVI2_2DP& target) { target.SetPositionCentred(m_afPosition[0], m_afPosition[1]); }

bool cVI2_2DAni_ActivatePos::SaveJSON(Json::Value& value) const {
  cVI2_2DAni_Activate::SaveJSON(value);
  SavePosition(value, kActivatePositionKeys, m_afPosition);
  return true;
}

bool cVI2_2DAni_ActivatePos::LoadJSON(const Json::Value& value) {
  cVI2_2DAni_Activate::LoadJSON(value);
  LoadPosition(value, kActivatePositionKeys, m_afPosition);
  return true;
}

// --- Click
cVI2_2DAni* cVI2_2DAni_Click::Clone() const {
  auto* pClone = new cVI2_2DAni_Click();
  pClone->AssignBase(*this);
  pClone->m_iReceiver = m_iReceiver;
  pClone->m_iState = m_iState;
  return pClone;
}

void cVI2_2DAni_Click::Reset() {
  cVI2_2DAni::Reset();
  m_iReceiver = 0;
  m_iState = 0;
}

int32_t cVI2_2DAni_Click::Execute(float, float) {
  // Any non-zero state counts as on, so 2 acts like 1. Only the target's own flag is written here.
  if (cVI2_2DP* pTarget = ReceiverOrOwner(m_iReceiver)) pTarget->WriteFlag(cVI2_2DP::kFlagClickable, m_iState != 0);
  return VI2ANI_RESULT_CONTINUE;
}

bool cVI2_2DAni_Click::SaveJSON(Json::Value& value) const {
  cVI2_2DAni::SaveJSON(value);
  value["m_receiver"] = m_iReceiver;
  value["m_state"] = m_iState;
  return true;
}

bool cVI2_2DAni_Click::LoadJSON(const Json::Value& value) {
  cVI2_2DAni::LoadJSON(value);
  m_iReceiver = Int(Member(value, "m_receiver"));
  m_iState = Int(Member(value, "m_state"));
  return true;
}

void cVI2_2DAni_Click::LogReference(XID id) const { LogHeldIndex(id, m_iReceiver, "Click"); }
void cVI2_2DAni_Click::RemapReferences() { RemapHeldIndex(m_iReceiver); }
void cVI2_2DAni_Click::ReplaceReference(XID oldID, XID newID) { ReplaceHeldIndex(m_iReceiver, oldID, newID); }

// --- GlobalClickable
cVI2_2DAni* cVI2_2DAni_GlobalClickable::Clone() const {
  auto* pClone = new cVI2_2DAni_GlobalClickable();
  pClone->AssignBase(*this);
  pClone->m_iState = m_iState;
  return pClone;
}

void cVI2_2DAni_GlobalClickable::Reset() {
  cVI2_2DAni::Reset();
  m_iState = 0;
}

int32_t cVI2_2DAni_GlobalClickable::Execute(float, float) {
  // Returning before JumpToEnd leaves the window open, so the command can still take effect on a
  // later pass once the flow runs.
  if (!FlowIsRunning()) return VI2ANI_RESULT_CONTINUE;
  cVI2_2DSystem::PeekInstance()->GetNavigation().m_bInputEnabled = m_iState != 0;
  JumpToEnd();
  return VI2ANI_RESULT_CONTINUE;
}

bool cVI2_2DAni_GlobalClickable::SaveJSON(Json::Value& value) const {
  cVI2_2DAni::SaveJSON(value);
  value["m_state"] = m_iState;
  return true;
}

bool cVI2_2DAni_GlobalClickable::LoadJSON(const Json::Value& value) {
  cVI2_2DAni::LoadJSON(value);
  m_iState = Int(Member(value, "m_state"));
  return true;
}

// --- SetParent
cVI2_2DAni* cVI2_2DAni_SetParent::Clone() const {
  auto* pClone = new cVI2_2DAni_SetParent();
  pClone->AssignBase(*this);
  pClone->m_uParentIndex = m_uParentIndex;
  return pClone;
}

void cVI2_2DAni_SetParent::Reset() {
  cVI2_2DAni::Reset();
  m_uParentIndex = 0;
}

int32_t cVI2_2DAni_SetParent::Execute(float, float) {
  cVI2_2DP* pOwner = GetItem();
  cVI2_2DP* pParent = SceneItem(m_uParentIndex);
  // A parent that is the item or hangs below it would close a loop in the
  // tree: it counts as missing.
  if (!CanHangUnder(pOwner, pParent)) return VI2ANI_RESULT_CONTINUE;
  pOwner->Reparent(pParent);
  // Only a successful move ends the window. A refused one returned earlier and may succeed on a
  // later pass, for instance once the parent exists.
  JumpToEnd();
  return VI2ANI_RESULT_CONTINUE;
}

bool cVI2_2DAni_SetParent::SaveJSON(Json::Value& value) const {
  cVI2_2DAni::SaveJSON(value);
  value["m_parent_index"] = m_uParentIndex;
  return true;
}

bool cVI2_2DAni_SetParent::LoadJSON(const Json::Value& value) {
  cVI2_2DAni::LoadJSON(value);
  m_uParentIndex = UInt(Member(value, "m_parent_index"));
  return true;
}

void cVI2_2DAni_SetParent::LogReference(XID id) const { LogHeldIndex(id, m_uParentIndex, "Set Parent"); }
void cVI2_2DAni_SetParent::RemapReferences() { RemapHeldIndex(m_uParentIndex); }
void cVI2_2DAni_SetParent::ReplaceReference(XID oldID, XID newID) { ReplaceHeldIndex(m_uParentIndex, oldID, newID); }

// --- SetChild
cVI2_2DAni* cVI2_2DAni_SetChild::Clone() const {
  auto* pClone = new cVI2_2DAni_SetChild();
  pClone->AssignBase(*this);
  pClone->m_uChildIndex = m_uChildIndex;
  for (int32_t i = 0; i < 3; ++i) pClone->m_afPosition[i] = m_afPosition[i];
  return pClone;
}

void cVI2_2DAni_SetChild::Reset() {
  cVI2_2DAni::Reset();
  m_uChildIndex = 0;
  m_afPosition[0] = m_afPosition[1] = m_afPosition[2] = 0.0f;
}

int32_t cVI2_2DAni_SetChild::Execute(float, float) {
  cVI2_2DP* pOwner = GetItem();
  cVI2_2DP* pChild = SceneItem(m_uChildIndex);
  // The roles are the reverse of SetParent: the indexed item is the one that moves and the owner
  // is the parent, so the loop test asks whether the owner hangs below the child.
  if (!CanHangUnder(pChild, pOwner)) return VI2ANI_RESULT_CONTINUE;
  pChild->Reparent(pOwner);
  // Has to follow Reparent, which keeps the item's place on screen and would otherwise disturb a
  // position set before it.
  pChild->SetPosition(m_afPosition[0], m_afPosition[1]);
  JumpToEnd();
  return VI2ANI_RESULT_CONTINUE;
}

bool cVI2_2DAni_SetChild::SaveJSON(Json::Value& value) const {
  cVI2_2DAni::SaveJSON(value);
  value["m_child_index"] = m_uChildIndex;
  SavePosition(value, kChildPositionKeys, m_afPosition);
  return true;
}

bool cVI2_2DAni_SetChild::LoadJSON(const Json::Value& value) {
  cVI2_2DAni::LoadJSON(value);
  m_uChildIndex = UInt(Member(value, "m_child_index"));
  LoadPosition(value, kChildPositionKeys, m_afPosition);
  return true;
}

void cVI2_2DAni_SetChild::LogReference(XID id) const { LogHeldIndex(id, m_uChildIndex, "Set Child"); }
void cVI2_2DAni_SetChild::RemapReferences() { RemapHeldIndex(m_uChildIndex); }
void cVI2_2DAni_SetChild::ReplaceReference(XID oldID, XID newID) { ReplaceHeldIndex(m_uChildIndex, oldID, newID); }

// --- SetText
cVI2_2DAni* cVI2_2DAni_SetText::Clone() const {
  auto* pClone = new cVI2_2DAni_SetText();
  pClone->AssignBase(*this);
  pClone->m_iReceiver = m_iReceiver;
  pClone->m_string = m_string;
  pClone->m_LocaliseToken = m_LocaliseToken;
  return pClone;
}

void cVI2_2DAni_SetText::Reset() {
  cVI2_2DAni::Reset();
  m_iReceiver = 0;
  m_string = cVUZ_String();
  m_LocaliseToken = cVUZ_String();
}

int32_t cVI2_2DAni_SetText::Execute(float, float) {
  // A command without an owning item does nothing, even if its receiver index would lead to an
  // item.
  cVI2_2DP* pTarget = GetItem() ? ReceiverOrOwner(m_iReceiver) : nullptr;
  if (!pTarget || pTarget->GetType() != VI2UI_TYPE_TEXT) return VI2ANI_RESULT_CONTINUE;
  pTarget->SetItemText(m_string.c_str(), 0);
  pTarget->SetLocaliseToken(m_LocaliseToken.c_str());
  // The token is to be looked up again.
  pTarget->WriteFlag(cVI2_2DP::kFlagTokenResolved, false);
  return VI2ANI_RESULT_CONTINUE;
}

bool cVI2_2DAni_SetText::SaveJSON(Json::Value& value) const {
  cVI2_2DAni::SaveJSON(value);
  value["m_receiver"] = m_iReceiver;
  // Empty strings are left out of the file. LoadJSON matches this by leaving a field untouched
  // when its key is missing, so a new command keeps the empty string from Reset.
  if (m_string.IsNotEmpty()) value["m_string"] = m_string.c_str();
  if (m_LocaliseToken.IsNotEmpty()) value["m_LocaliseToken"] = m_LocaliseToken.c_str();
  return true;
}

bool cVI2_2DAni_SetText::LoadJSON(const Json::Value& value) {
  cVI2_2DAni::LoadJSON(value);
  m_iReceiver = Int(Member(value, "m_receiver"));
  const Json::Value& text = Member(value, "m_string");
  // The type test is needed because asCString accepts only string values.
  if (text.isString()) m_string = text.asCString();
  const Json::Value& token = Member(value, "m_LocaliseToken");
  if (token.isString()) m_LocaliseToken = token.asCString();
  return true;
}

void cVI2_2DAni_SetText::LogReference(XID id) const { LogHeldIndex(id, m_iReceiver, "Set Text"); }
void cVI2_2DAni_SetText::RemapReferences() { RemapHeldIndex(m_iReceiver); }
void cVI2_2DAni_SetText::ReplaceReference(XID oldID, XID newID) { ReplaceHeldIndex(m_iReceiver, oldID, newID); }

// --- SetBMP
cVI2_2DAni* cVI2_2DAni_SetBMP::Clone() const {
  auto* pClone = new cVI2_2DAni_SetBMP();
  pClone->AssignBase(*this);
  pClone->m_uResID = m_uResID;
  pClone->m_iReceiver = m_iReceiver;
  return pClone;
}

void cVI2_2DAni_SetBMP::Reset() {
  cVI2_2DAni::Reset();
  m_uResID = 0;
  m_iReceiver = 0;
}

int32_t cVI2_2DAni_SetBMP::Execute(float, float) {
  cVI2_2DP* pTarget = GetItem() ? ReceiverOrOwner(m_iReceiver) : nullptr;
  if (!pTarget) return VI2ANI_RESULT_CONTINUE;
  cRM_System* pResources = cRM_System::GetInstance();
  cRM_Resource* pResource = pResources ? pResources->GetResource(XID::FromU32(m_uResID)) : nullptr;
  // Stays null unless a usable texture is found, and that null is still handed to the picture
  // below. An m_uResID that matches no resource therefore clears the picture but leaves the
  // target's stored resource ID as it was.
  cRM_Texture* pTexture = nullptr;
  if (pResource) {
    // The ID is stored for any kind of resource and target, before the texture test. That test
    // also guards the static_cast, which does no checking of its own.
    pTarget->SetResID(pResource->GetID().ToU32());
    // A resource that cannot be made says so and shows no picture.
    if (pResource->GetID().GetType() == cRM_System::kTypeTexture && pResource->GetAsset())
      pTexture = static_cast<cRM_Texture*>(pResource);
  }
  // A target that is not a picture item fails the cast and keeps only the new resource ID.
  if (auto* pPicture = dynamic_cast<cVI2_2DTex*>(pTarget)) pPicture->SetTextureResource(pTexture);
  return VI2ANI_RESULT_CONTINUE;
}

bool cVI2_2DAni_SetBMP::SaveJSON(Json::Value& value) const {
  cVI2_2DAni::SaveJSON(value);
  value["m_resid"] = m_uResID;
  value["m_receiver"] = m_iReceiver;
  return true;
}

bool cVI2_2DAni_SetBMP::LoadJSON(const Json::Value& value) {
  cVI2_2DAni::LoadJSON(value);
  m_uResID = UInt(Member(value, "m_resid"));
  m_iReceiver = Int(Member(value, "m_receiver"));
  return true;
}

// Only the receiver goes through the reference methods; m_uResID names a resource, not a scene
// item.
void cVI2_2DAni_SetBMP::LogReference(XID id) const { LogHeldIndex(id, m_iReceiver, "Set Bitmap"); }
void cVI2_2DAni_SetBMP::RemapReferences() { RemapHeldIndex(m_iReceiver); }
void cVI2_2DAni_SetBMP::ReplaceReference(XID oldID, XID newID) { ReplaceHeldIndex(m_iReceiver, oldID, newID); }
