/*
 * Finds the creature's animation clips by name and keeps its mesh, with whatever hangs in the
 * attachment slots, in step with what the creature should wear. UpdatePendingRestart creates the
 * mesh while it is missing, and attachments can only be hung once that has succeeded. A slot is
 * described by three parallel arrays (mesh, name, locator), and the name decides whether a later
 * call has anything to do. Names may be group ids or one of two markers, for a held hat and the
 * vital hat, which compete with an ordinary attachment for the head slot. Clip lookups use a
 * separate library pointer and work without a mesh instance.
 */
#include "game/creatures/ZarnPoserCore.h"

#include <cstring>

#include "game/match/BaseFlowLogic.h"
#include "game/saves/ResourceGroupControllers.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xrm/XMeshInstance.h"
#include "qeb/xsanim/XAnimClipLibrary.h"

static const QebClassInfo s_ZarnPoserCoreInfo = {"ZarnPoserCore", 0, sizeof(ZarnPoserCore), &CLSID_ZarnPoserCore,
                                                 &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass ZarnPoserCore::c_class(&s_ZarnPoserCoreInfo, &BaseEntity::c_class, &QebCreateTracked<ZarnPoserCore>,
                                    kCategoryEntity, nullptr);

// The order matters: FindControlAnimations stores the index found for entry i in
// m_auControlAnims[i], and GetControlAnimation(i) hands it out by the same number. With fewer than
// kNumControlAnims names the rest would be null pointers passed on to FindAnimation, so change the
// list and the constant together.
const char* const ZarnPoserCore::kControlAnimNames[kNumControlAnims] = {
    "HeadRotX", "HeadRotY", "EyesUD", "EyesLR", "LeftArmRotY", "LeftArmRotX", "RightArmRotY", "RightArmRotX",
    "PoseBlend", "EmoteBlend", "Base", "Teeth", "Abductee", "A", "Cons", "EI", "FV", "L", "MBP", "O", "QUW",
    "NoEyebrows"};

namespace ZarnPoserCoreLocal {

void Report(int iLine, const char* pszText) { QebAssertFailed("ZarnPoserCore", iLine, pszText); }

// Gives null both when there is no manager and when it exists but is not initialised, so callers
// need only one check.
XGraphicalResourceManager* Manager() {
  XGraphicalResourceManager* pGrm = XGraphicalResourceManager::c_pTheInstance;
  return (pGrm != nullptr && pGrm->IsInitialised()) ? pGrm : nullptr;
}

// The caller's pointer is cleared before the reference is given up, so nothing that runs during
// the release can reach the instance through it.
void Release(XResourceInstance*& rp) {
  if (rp == nullptr) return;
  XResourceInstance* p = rp;
  rp = nullptr;
  p->Release();
}

bool SlotInRange(int32_t iSlot, const char* pszText) {
  if (iSlot >= 0 && iSlot < ZarnPoserCore::kZarnAttachment_Num) return true;
  Report(__LINE__, pszText);
  return false;
}

// The record returned belongs to the controller's entry and is not a copy. An unknown group id
// gives null without a report; only a missing controller is reported.
const ZarnAttachmentsStructDEF* FindAttachment(const char* pszGroupId) {
  RGZarnAttachment* pController = RGZarnAttachment::GetController();
  if (pController == nullptr) {
    Report(__LINE__, "pRGController != NULL");
    return nullptr;
  }
  auto* pEntry = pController->FindEntry(pszGroupId);
  return pEntry != nullptr ? &pEntry->record : nullptr;
}

bool NonEmpty(const XString& str) { return str.c_str() != nullptr && str.c_str()[0] != '\0'; }

// A resource to be loaded from a mapped path is there once a loaded bundle
// holds it: bundles are mounted whole, so loading is finding.
bool LoadMapped(const XString& strResource) {
  XGraphicalResourceManager* pGrm = Manager();
  return pGrm != nullptr && pGrm->FindDescriptor(strResource.c_str()) != nullptr;
}

}  // namespace ZarnPoserCoreLocal

// A virtual call made from a constructor runs this class's own version, so a derived poser that
// overrides ResetAnimationState must reset its own part itself.
ZarnPoserCore::ZarnPoserCore() { ResetAnimationState(); }

// By now the derived part is gone, so this is ZarnPoserCore's own ReleaseGraphics. It goes over
// the slots again, which does no harm because DropSlotMesh ignores an empty one.
ZarnPoserCore::~ZarnPoserCore() {
  for (int32_t i = kZarnAttachment_Num - 1; i >= 0; --i) DropSlotMesh(i);
  ReleaseGraphics();
}

void ZarnPoserCore::Reset() {
  m_bVital = 0;
  ResetAnimationState();
}

// Everything is zeroed first, then the two values that must not be zero are set: the direction
// becomes (0, 0, 1) instead of a vector without length, and the rotation's w becomes 1.
void ZarnPoserCore::ResetAnimationState() {
  m_Look = LookState{};
  m_Look.m_Direction[2] = 1.0f;
  m_Look.m_RotationW = 1.0f;
}

// The resource type is checked before the downcast, so an instance of some other kind gives null
// just as a missing mesh does.
XMeshInstance* ZarnPoserCore::GetMeshInstance() const {
  return (m_pMesh != nullptr && m_pMesh->GetResourceType() == kRDT_Mesh) ? static_cast<XMeshInstance*>(m_pMesh)
                                                                          : nullptr;
}

void ZarnPoserCore::FindControlAnimations() {
  XMeshInstance* pMesh = GetMeshInstance();
  QEB_ASSERT(pMesh != nullptr && "The Mesh should have been created");
  // The index counts only when the search succeeds. A missing name therefore yields 0, which
  // callers cannot tell from a real animation at index 0.
  const auto Find = [pMesh](const char* pszName) {
    uint32_t uIndex = 0;
    return (pMesh != nullptr && pMesh->FindAnimation(pszName, &uIndex) >= 0) ? uIndex : 0u;
  };
  for (int32_t i = 0; i < kNumControlAnims; ++i) m_auControlAnims[i] = Find(kControlAnimNames[i]);
  m_uHopLeft = Find("HopLeft");
  m_uHopRight = Find("HopRight");
}

HRESULT ZarnPoserCore::CreateMeshInstance(const char* pszClassId, const char* pszLayer) {
  if (pszClassId == nullptr || pszClassId[0] == '\0') {
    ZarnPoserCoreLocal::Report(__LINE__, "pszClassId && *pszClassId");
    return E_FAIL;
  }
  // Stored even when the mesh already exists. A non-empty class id is also what makes
  // SetAttachment and UnloadAttachment check mapped resources.
  m_strClassId = pszClassId;
  if (m_pMesh != nullptr) return S_OK;
  XGraphicalResourceManager* pGrm = ZarnPoserCoreLocal::Manager();
  XResourceInstance* p = nullptr;
  if (pGrm == nullptr || pGrm->CreateInstance(kZarnMeshResource, p, pszLayer, false) < 0 || p == nullptr) {
    // A failed call may still have handed back an instance, and its reference has to be given up
    // here.
    if (p != nullptr) p->Release();
    // Once: a bundle without the creature's mesh leaves every creature
    // undrawn, and the next frames try again quietly.
    if (!m_bCreateFailureSaid) ZarnPoserCoreLocal::Report(__LINE__, "SUCCEEDED(hRes) && \"no 'Zarn' mesh instance\"");
    m_bCreateFailureSaid = true;
    return E_FAIL;
  }
  // The member must be set before FindControlAnimations and GetMeshInstance run below, since both
  // read m_pMesh.
  m_pMesh = p;
  m_pMesh->SetVisible(false);
  m_pMesh->SetRotation(XVector3f{0.0f, 0.0f, 0.0f}, false);
  FindControlAnimations();
  if (XMeshInstance* pMesh = GetMeshInstance()) m_BodyTint.Attach(pMesh->GetRootNode(), kBodyTintMaterial, kBodyTintChannel);
  // The outcome is remembered so that ReleaseGraphics unregisters only a mesh that was really
  // registered.
  m_bRegisteredForUpdate = pGrm->RegisterForUpdate(m_pMesh) >= 0;
  return S_OK;
}

void ZarnPoserCore::CreateMesh() {
  if (CreateMeshInstance(kZarnMeshResource, kZarnLayer) < 0) return;
  // In the update pass already: its first clip must not register it again.
  if (XMeshInstance* pMesh = GetMeshInstance(); pMesh != nullptr && m_bRegisteredForUpdate)
    pMesh->SetUpdatable(false);
}

// Cheap to call on every update: it does nothing once the mesh exists, and after a failed creation
// it simply tries again.
void ZarnPoserCore::UpdatePendingRestart() {
  if (m_pMesh == nullptr) CreateMesh();
}

// The order matters: the mesh leaves the update pass while it is still alive, then the attachments
// are detached from it, then the tint lets go, and only then is the mesh's reference released. The
// names are cleared too, because SetAttachment returns early when the slot already bears the
// requested name and would hang nothing on the next mesh.
void ZarnPoserCore::ReleaseGraphics() {
  if (m_pMesh != nullptr && m_bRegisteredForUpdate) {
    if (XGraphicalResourceManager* pGrm = ZarnPoserCoreLocal::Manager()) pGrm->UnregisterForUpdate(m_pMesh);
  }
  m_bRegisteredForUpdate = false;
  // The attachments hang on the mesh: they go with it, and the next mesh
  // hangs them again (the head attachment a held hat replaced stays saved).
  for (int32_t i = 0; i < kZarnAttachment_Num; ++i) {
    DropSlotMesh(i);
    m_astrAttachName[i].clear();
    m_astrAttachLocator[i].clear();
  }
  m_BodyTint.Release();
  ZarnPoserCoreLocal::Release(m_pMesh);
  BaseEntity::ReleaseGraphics();
}

// ---- attachment slots ----

XResourceInstance* ZarnPoserCore::GetAttachmentMesh(int32_t iSlot) const {
  if (!ZarnPoserCoreLocal::SlotInRange(iSlot, "Attachment does not exist")) return nullptr;
  return m_apAttachment[iSlot];
}

std::string ZarnPoserCore::GetAttachmentName(int32_t iSlot) const {
  if (!ZarnPoserCoreLocal::SlotInRange(iSlot, "No such attachment")) return std::string();
  return m_astrAttachName[iSlot];
}

std::string ZarnPoserCore::GetAttachmentLocator(int32_t iSlot) const {
  if (!ZarnPoserCoreLocal::SlotInRange(iSlot, "No such attachment")) return std::string();
  return m_astrAttachLocator[iSlot];
}

// Touches only the mesh; name and locator stay for the caller to deal with. The index is not
// checked here, so callers must pass one in range. The child is detached from its owner before the
// slot's own reference is released.
void ZarnPoserCore::DropSlotMesh(int32_t iSlot) {
  XResourceInstance*& rp = m_apAttachment[iSlot];
  if (rp == nullptr) return;
  if (XResourceInstance* pOwner = rp->GetOwner()) pOwner->DetachChild(rp);
  ZarnPoserCoreLocal::Release(rp);
}

// On success the caller receives a counted reference and must keep it in a slot, where
// DropSlotMesh will release it. If there is no creature mesh, or the attach fails, the new
// instance is released here and null is returned.
XResourceInstance* ZarnPoserCore::HangAt(const char* pszResource, const char* pszLocator) {
  XGraphicalResourceManager* pGrm = ZarnPoserCoreLocal::Manager();
  XResourceInstance* p = nullptr;
  if (pGrm == nullptr || pGrm->CreateInstance(pszResource, p, kZarnLayer, false) < 0 || p == nullptr) {
    if (p != nullptr) p->Release();
    ZarnPoserCoreLocal::Report(__LINE__, "SUCCEEDED(hRes) && \"attachment creation failed\"");
    return nullptr;
  }
  if (m_pMesh == nullptr || m_pMesh->AttachChild(p, pszLocator) < 0) {
    ZarnPoserCoreLocal::Report(__LINE__, "SUCCEEDED(hRes) && \"attachment attach failed\"");
    p->Release();
    return nullptr;
  }
  // Shown as the creature is.
  p->SetVisible(m_pMesh->IsVisible());
  return p;
}

HRESULT ZarnPoserCore::SetAttachment(const char* pszGroupId) {
  if (pszGroupId == nullptr || pszGroupId[0] == '\0') return E_FAIL;
  const ZarnAttachmentsStructDEF* pRecord = ZarnPoserCoreLocal::FindAttachment(pszGroupId);
  if (pRecord == nullptr) return E_FAIL;
  int32_t iSlot = -1;
  // The first match wins, so a record covering both head and mouth goes in the head slot and
  // leaves the mouth slot free for another attachment. The fourth slot is never chosen here.
  if (pRecord->CoversHead)
    iSlot = kSlot_Head;
  else if (pRecord->CoversEyes)
    iSlot = kSlot_Eyes;
  else if (pRecord->CoversMouth)
    iSlot = kSlot_Mouth;
  if (iSlot < 0) {
    // Attachment data must say what it covers; a record that covers nothing
    // has no slot to go in.
    ZarnPoserCoreLocal::Report(__LINE__, "attachment covers none of head, eyes and mouth");
    return E_FAIL;
  }
  // Asking again for the attachment already named in the slot costs nothing and does not rebuild
  // its mesh.
  if (m_astrAttachName[iSlot] == pszGroupId) return S_OK;
  if (m_apAttachment[iSlot] != nullptr) {
    // The mesh goes first and the name second: UnloadAttachment looks up the old record by the
    // name still in the slot, so the new name may only be written afterwards.
    DropSlotMesh(iSlot);
    UnloadAttachment(iSlot);
  }
  m_astrAttachName[iSlot] = pszGroupId;
  m_astrAttachLocator[iSlot] = pRecord->Locator.c_str() != nullptr ? pRecord->Locator.c_str() : "";
  if (!ZarnPoserCoreLocal::NonEmpty(pRecord->Resource) || !ZarnPoserCoreLocal::NonEmpty(pRecord->Locator))
    return E_FAIL;
  if (!m_strClassId.empty() && ZarnPoserCoreLocal::NonEmpty(pRecord->MappedPath) &&
      !ZarnPoserCoreLocal::LoadMapped(pRecord->Resource))
    ZarnPoserCoreLocal::Report(__LINE__, "SUCCEEDED(hRes) && \"attachment resource not loaded\"");
  m_apAttachment[iSlot] = HangAt(pRecord->Resource.c_str(), m_astrAttachLocator[iSlot].c_str());
  return S_OK;
}

// Clears mesh and locator but leaves the name, which UnloadAttachment needs to find the record. To
// empty a slot completely, call this first and UnloadAttachment second.
void ZarnPoserCore::RemoveAttachmentMesh(int32_t iSlot) {
  if (!ZarnPoserCoreLocal::SlotInRange(iSlot, "Attachment does not exist")) return;
  if (m_apAttachment[iSlot] == nullptr) return;
  DropSlotMesh(iSlot);
  m_astrAttachLocator[iSlot].clear();
}

void ZarnPoserCore::UnloadAttachment(int32_t iSlot) {
  if (!ZarnPoserCoreLocal::SlotInRange(iSlot, "Attachment does not exist")) return;
  std::string& rName = m_astrAttachName[iSlot];
  if (rName.empty()) return;
  // The two markers are not group ids, so no record is looked up for them; their names are just
  // cleared.
  if (!m_strClassId.empty() && rName != kPersistentGadget && rName != kVitalZarn) {
    // Bundles stay mounted: unloading a mapped resource leaves it for the
    // next creature that wears it.
    if (const ZarnAttachmentsStructDEF* pRecord = ZarnPoserCoreLocal::FindAttachment(rName.c_str());
        pRecord != nullptr && ZarnPoserCoreLocal::NonEmpty(pRecord->MappedPath) &&
        !ZarnPoserCoreLocal::LoadMapped(pRecord->Resource))
      ZarnPoserCoreLocal::Report(__LINE__, "SUCCEEDED(hRes) && \"attachment resource not loaded\"");
  }
  rName.clear();
}

void ZarnPoserCore::RemoveAllAttachmentMeshes() {
  for (int32_t i = 0; i < kZarnAttachment_Num; ++i) RemoveAttachmentMesh(i);
}

void ZarnPoserCore::UnloadAllAttachments() {
  for (int32_t i = 0; i < kZarnAttachment_Num; ++i) UnloadAttachment(i);
}

// While a held hat is in the slot a further call changes nothing, not even for another resource,
// so ReleasePersistentGadgetMesh must come before a swap. With an empty resource the slot is still
// marked as held, and that keeps RefreshHeadAttachment from putting anything else there.
void ZarnPoserCore::SetPersistentGadgetMesh(const char* pszResource) {
  if (m_astrAttachName[kSlot_Head] == kPersistentGadget) return;
  DropSlotMesh(kSlot_Head);
  // The vital hat is no head attachment of the creature's own: it comes
  // back through the vital flag.
  if (m_astrAttachName[kSlot_Head] != kVitalZarn) m_strSavedHead = m_astrAttachName[kSlot_Head];
  m_astrAttachName[kSlot_Head] = kPersistentGadget;
  m_astrAttachLocator[kSlot_Head] = kHeadsLocator;
  if (pszResource != nullptr && pszResource[0] != '\0')
    m_apAttachment[kSlot_Head] = HangAt(pszResource, kHeadsLocator);
}

// Only empties the slot. RefreshHeadAttachment has to follow for the vital hat or the saved
// attachment to return.
void ZarnPoserCore::ReleasePersistentGadgetMesh() {
  if (m_astrAttachName[kSlot_Head] != kPersistentGadget) return;
  DropSlotMesh(kSlot_Head);
  m_astrAttachName[kSlot_Head].clear();
  m_astrAttachLocator[kSlot_Head].clear();
}

void ZarnPoserCore::ShowVitalHat() {
  if (m_astrAttachName[kSlot_Head] == kVitalZarn) return;
  DropSlotMesh(kSlot_Head);
  m_astrAttachName[kSlot_Head] = kVitalZarn;
  m_astrAttachLocator[kSlot_Head] = kHeadsLocator;
  m_apAttachment[kSlot_Head] = HangAt(kVitalHatResource, kHeadsLocator);
}

// Precedence is held hat, vital hat, saved attachment, then nothing. For example, when the vital
// flag has been cleared and no id is saved, the slot still bears the VitalZarn name; the last
// branch drops the hat's mesh and then clears that name.
void ZarnPoserCore::RefreshHeadAttachment() {
  if (m_astrAttachName[kSlot_Head] == kPersistentGadget) return;
  if (IsVital()) {
    ShowVitalHat();
  } else if (!m_strSavedHead.empty()) {
    SetAttachment(m_strSavedHead.c_str());
  } else {
    RemoveAttachmentMesh(kSlot_Head);
    UnloadAttachment(kSlot_Head);
  }
}

XAnimClipLibrary* ZarnPoserCore::FindMeshClipLibrary(const char* pszResource) {
  // The manager that holds the loaded bundles; without one (no bundle was
  // loaded) there is no mesh, and none is made here.
  XGraphicalResourceManager* pGrm = XGraphicalResourceManager::c_pTheInstance;
  XBaseResourceDescriptor* pDesc =
      (pGrm != nullptr && pGrm->IsInitialised()) ? pGrm->FindDescriptor(pszResource) : nullptr;
  // The class check is what makes the downcast below valid, as the name could belong to a resource
  // of another kind.
  if (pDesc == nullptr || !pDesc->GetClass()->IsKindOf(&XMeshDescriptor::c_class)) return nullptr;
  return static_cast<XMeshDescriptor*>(pDesc)->FindGraphObject();
}

// The result replaces any earlier library, and with null if the resource is not loaded, so this
// can be called again once a bundle is there.
void ZarnPoserCore::LoadClipLibrary() { m_pAnimClipLibrary = FindMeshClipLibrary("Zarn"); }

namespace ZarnPoserCoreLocal {

// A linear, case-sensitive search in which the first match wins. Callers that need a clip often
// should keep the index.
int32_t FindIn(XAnimClipLibrary* pLib, const char* pszName) {
  if (pLib == nullptr || pszName == nullptr) return ZarnPoserCore::kInvalidAnimID;
  const uint32_t uCount = pLib->GetLibraryInfo()->m_nClipCount;
  for (uint32_t u = 0; u < uCount; ++u) {
    const XAnimClipInfo* pInfo = pLib->GetClipInfo(u);
    if (pInfo != nullptr && std::strcmp(pInfo->name.c_str(), pszName) == 0) return static_cast<int32_t>(u);
  }
  return ZarnPoserCore::kInvalidAnimID;
}

}  // namespace ZarnPoserCoreLocal

float ZarnPoserCore::ClipLengthIn(XAnimClipLibrary* pLibrary, const char* pszName) {
  const int32_t iClip = ZarnPoserCoreLocal::FindIn(pLibrary, pszName);
  if (iClip == kInvalidAnimID) return 0.0f;
  // pLibrary cannot be null here, because FindIn gives kInvalidAnimID for a null library.
  const XAnimClipInfo* pInfo = pLibrary->GetClipInfo(static_cast<uint32_t>(iClip));
  return pInfo != nullptr ? pInfo->fLength : 0.0f;
}

int32_t ZarnPoserCore::FindClip(const char* pszName) const {
  QEB_ASSERT(m_pAnimClipLibrary != nullptr && "clip library not loaded");
  return ZarnPoserCoreLocal::FindIn(m_pAnimClipLibrary, pszName);
}

// Asking for kInvalidAnimID is asserted but still answered with 0. The sign is tested before the
// cast to unsigned, where -1 would become a huge index.
float ZarnPoserCore::GetClipLength(int32_t iClip) const {
  QEB_ASSERT(iClip != kInvalidAnimID);
  if (iClip < 0 || m_pAnimClipLibrary == nullptr) return 0.0f;
  if (static_cast<uint32_t>(iClip) >= m_pAnimClipLibrary->GetLibraryInfo()->m_nClipCount) {
    QEB_ASSERT(!"clip does not exist");
    return 0.0f;
  }
  const XAnimClipInfo* pInfo = m_pAnimClipLibrary->GetClipInfo(static_cast<uint32_t>(iClip));
  return pInfo != nullptr ? pInfo->fLength : 0.0f;
}

// A name the library lacks is an ordinary result here: riClip becomes -1 and the length 0, and
// GetClipLength is skipped because it would assert on -1.
float ZarnPoserCore::FindClipAndLength(const char* pszName, int32_t& riClip) const {
  riClip = FindClip(pszName);
  return riClip != kInvalidAnimID ? GetClipLength(riClip) : 0.0f;
}

float ZarnPoserCore::GetClipLengthByName(const char* pszName) const {
  int32_t iClip = kInvalidAnimID;
  return FindClipAndLength(pszName, iClip);
}

std::string ZarnPoserCore::GetClipName(int32_t iClip) const {
  QEB_ASSERT(iClip != kInvalidAnimID);
  if (iClip < 0 || m_pAnimClipLibrary == nullptr ||
      static_cast<uint32_t>(iClip) >= m_pAnimClipLibrary->GetLibraryInfo()->m_nClipCount)
    return "INVALID_ANIM";
  const XAnimClipInfo* pInfo = m_pAnimClipLibrary->GetClipInfo(static_cast<uint32_t>(iClip));
  return pInfo != nullptr ? std::string(pInfo->name.c_str()) : std::string("INVALID_ANIM");
}

// ---- snapshot data: the vital byte, then the task object's ----

FLOW_DATA_DEFINE_CHAIN(ZarnPoserCore, BaseEntity, m_bVital)

uint32_t ZarnPoserCore::RestoreData(const uint8_t* pIn) {
  // A flag from outside is 0 or 1; anything else leaves the flag as it was.
  if (pIn[0] <= 1) FlowData::Restore(this, "ZarnPoserCore", &m_bVital, pIn, kOwnDataSize);
  // The base data is read from the next byte on even when the flag was refused, so the offsets
  // stay aligned.
  return kOwnDataSize + BaseEntity::RestoreData(pIn + kOwnDataSize);
}

std::string ZarnPoserCore::GetDataMemberName(uint32_t uOffset) {
  // Offset 0 is the vital byte; offset 1 is the base entity's offset 0, matching the layout
  // RestoreData reads.
  if (uOffset < kOwnDataSize) return "ZarnPoserCore";
  return BaseEntity::GetDataMemberName(uOffset - kOwnDataSize);
}

void ZarnPoserCore::GetChecksumText(std::string& strOut) { strOut = FlowData::ChecksumText(&m_bVital, kOwnDataSize); }
