#include "game/creatures/ZarnPoserCore.h"

#include <cstring>

#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xsanim/XAnimClipLibrary.h"

static const QebClassInfo s_ZarnPoserCoreInfo = {"ZarnPoserCore", 0, sizeof(ZarnPoserCore), &CLSID_ZarnPoserCore,
                                                 &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass ZarnPoserCore::c_class(&s_ZarnPoserCoreInfo, &BaseEntity::c_class, &QebCreateTracked<ZarnPoserCore>,
                                    kCategoryEntity, nullptr);

ZarnPoserCore::ZarnPoserCore() = default;
ZarnPoserCore::~ZarnPoserCore() = default;

void ZarnPoserCore::Reset() {
  m_bVital = 0;
  ResetAnimationState();
}

XAnimClipLibrary* ZarnPoserCore::FindMeshClipLibrary(const char* pszResource) {
  // The manager that holds the loaded bundles; without one (no bundle was
  // loaded) there is no mesh, and none is made here.
  XGraphicalResourceManager* pGrm = XGraphicalResourceManager::c_pTheInstance;
  XBaseResourceDescriptor* pDesc =
      (pGrm != nullptr && pGrm->IsInitialised()) ? pGrm->FindDescriptor(pszResource) : nullptr;
  if (pDesc == nullptr || !pDesc->GetClass()->IsKindOf(&XMeshDescriptor::c_class)) return nullptr;
  return static_cast<XMeshDescriptor*>(pDesc)->FindGraphObject();
}

void ZarnPoserCore::LoadClipLibrary() { m_pAnimClipLibrary = FindMeshClipLibrary("Zarn"); }

namespace ZarnPoserCoreLocal {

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
  const XAnimClipInfo* pInfo = pLibrary->GetClipInfo(static_cast<uint32_t>(iClip));
  return pInfo != nullptr ? pInfo->fLength : 0.0f;
}

int32_t ZarnPoserCore::FindClip(const char* pszName) const {
  QEB_ASSERT(m_pAnimClipLibrary != nullptr && "clip library not loaded");
  return ZarnPoserCoreLocal::FindIn(m_pAnimClipLibrary, pszName);
}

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
  return kOwnDataSize + BaseEntity::RestoreData(pIn + kOwnDataSize);
}

std::string ZarnPoserCore::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize) return "ZarnPoserCore";
  return BaseEntity::GetDataMemberName(uOffset - kOwnDataSize);
}

void ZarnPoserCore::GetChecksumText(std::string& strOut) { strOut = FlowData::ChecksumText(&m_bVital, kOwnDataSize); }
