/*
 * Answers questions about an id that need the type registry: its names, its domain, the object
 * behind it and whether it is a prefab. Each query fetches the registry instance, which sets it up
 * on first use, and looks up by the Type half. The buffer and string forms are built on the
 * pointer forms, so all of them give the same text.
 */
#include "common/eventsystem/XID.h"

#include <cstdio>

#include "common/eventsystem/XID_TypeIDSystem.h"
#include "qeb/xbase/XString.h"

namespace XIDOps {

// The record of the id's type; an empty one when the registry could not be
// set up.
const XID_TypeRecord& RecordOf(uint16_t uType) {
  // Static, so the reference and the name pointers taken from it stay valid after the call.
  static const XID_TypeRecord s_Empty = {};
  const XID_TypeIDSystem* pSystem = XID_TypeIDSystem::GetInstance();
  return pSystem ? pSystem->GetTypeRecord(uType) : s_Empty;
}

void CopyText(char* pszOut, uint32_t uSize, const char* pszText) {
  if (!pszOut || uSize == 0) return;
  // Text too long for the buffer is cut and still terminated: "GAME_ZARN" into 5 bytes gives
  // "GAME".
  std::snprintf(pszOut, uSize, "%s", pszText);
}

}  // namespace XIDOps

void* XID::Resolve(uint16_t uTypeOverride) const {
  const XID_TypeIDSystem* pSystem = XID_TypeIDSystem::GetInstance();
  return pSystem ? pSystem->Resolve(*this, uTypeOverride) : nullptr;
}

void* XID::ResolveSecondary(uint16_t uTypeOverride) const {
  const XID_TypeIDSystem* pSystem = XID_TypeIDSystem::GetInstance();
  return pSystem ? pSystem->ResolveSecondary(*this, uTypeOverride) : nullptr;
}

uint32_t XID::GetTypeDomain() const { return XIDOps::RecordOf(Type).uDomain; }

const char* XID::GetTypeName() const { return XIDOps::RecordOf(Type).szEnumName; }

void XID::GetTypeName(char* pszOut, uint32_t uSize) const { XIDOps::CopyText(pszOut, uSize, GetTypeName()); }

void XID::GetTypeName(XString& strOut) const { strOut.Format("%s", GetTypeName()); }

const char* XID::GetTypeDescription() const { return XIDOps::RecordOf(Type).szDisplayName; }

void XID::GetTypeDescription(char* pszOut, uint32_t uSize) const {
  XIDOps::CopyText(pszOut, uSize, GetTypeDescription());
}

void XID::GetTypeDescription(XString& strOut) const { strOut.Format("%s", GetTypeDescription()); }

void XID::IndexToText(char* pszOut, uint32_t uSize) const {
  if (!pszOut || uSize == 0) return;
  std::snprintf(pszOut, uSize, "%d", static_cast<int32_t>(Index));
}

void XID::IndexToText(XString& strOut) const { strOut.Format("%d", static_cast<int32_t>(Index)); }

bool XID::IsPrefabResource() const {
  // Fetched before the table is used, so that the type numbers are registered by the time they are
  // compared.
  if (!XID_TypeIDSystem::GetInstance()) return false;
  static constexpr XID_TypeEntry kPrefabs[] = {
      XID_TypeEntry::RM_TYPE_PREFAB_WORLD,       XID_TypeEntry::RM_TYPE_PREFAB_LAND,
      XID_TypeEntry::RM_TYPE_PREFAB_SUBLAND,     XID_TypeEntry::RM_TYPE_PREFAB_DRESSING,
      XID_TypeEntry::RM_TYPE_PREFAB_DECAL,       XID_TypeEntry::RM_TYPE_PREFAB_WORLDSEED,
      XID_TypeEntry::RM_TYPE_PREFAB_LAYER,       XID_TypeEntry::RM_TYPE_PREFAB,
      XID_TypeEntry::RM_TYPE_PREFAB_BUILDING,    XID_TypeEntry::RM_TYPE_PREFAB_RANDOM_GROUP,
      XID_TypeEntry::RM_TYPE_PREFAB_CONGLOMERATE,
  };
  for (XID_TypeEntry eEntry : kPrefabs)
    if (Type != 0 && Type == XID_Types.Get(eEntry)) return true;
  return false;
}
