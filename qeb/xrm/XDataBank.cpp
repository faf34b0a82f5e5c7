/*
 * Sorts resource details into one array per value type and reads them back by kind. ArrayOffset
 * and ArrayClass map each kind to its member and to the details class it accepts. AddDetails tries
 * the kinds in turn with Fits and appends to the first match, while GetArray, GetCount and
 * GetEntry go through the same offsets to read. String tables share their details class with plain
 * containers, so the value held decides between those two.
 */
#include "qeb/xrm/XDataBank.h"

#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/XResourceDetails.h"
#include "qeb/xrm/XrmUnit.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSClassFamily.h"
#include "qeb/xs/XStringTable.h"

// All eight arrays are declared with the same element type, XResourceDetails. The narrower class
// of each one is known only to ArrayClass and is checked in Fits.
XS_FIELDS(XDataBank, XS_PRIM(XDataBank, m_Section, "Section", Uint8),
          XS_REF_ARRAY(XDataBank, m_IntResources, "IntResources", "XResourceDetails"),
          XS_REF_ARRAY(XDataBank, m_UintResources, "UintResources", "XResourceDetails"),
          XS_REF_ARRAY(XDataBank, m_StringResources, "StringResources", "XResourceDetails"),
          XS_REF_ARRAY(XDataBank, m_FloatResources, "FloatResources", "XResourceDetails"),
          XS_REF_ARRAY(XDataBank, m_VectorResources, "VectorResources", "XResourceDetails"),
          XS_REF_ARRAY(XDataBank, m_ContainerResources, "ContainerResources", "XResourceDetails"),
          XS_REF_ARRAY(XDataBank, m_StringTableResources, "StringTableResources", "XResourceDetails"),
          XS_REF_ARRAY(XDataBank, m_ColorResources, "ColorResources", "XResourceDetails"))
static const QebClassInfo s_XDataBank_Info = {"XDataBank", 0, sizeof(XDataBank), &CLSID_XDataBank, &g_XrmUnit, 0, 0, 0,
                                              nullptr,     nullptr};
XContainerClass XDataBank::c_class(&s_XDataBank_Info, &XContainer::c_class, &XContainerCreate<XDataBank>,
                                   kCategoryContainer, &XDataBank_RegisterFields);

namespace {

// 0 means no such array, which GetArray tests for. AddDetails passes the offset on untested, so a
// kind that ArrayClass knows needs a case here as well.
uint32_t ArrayOffset(XDataBank::Array eArray) {
  switch (eArray) {
    case XDataBank::kContainer: return QEB_FIELD_OFFSET(XDataBank, m_ContainerResources);
    case XDataBank::kFloat: return QEB_FIELD_OFFSET(XDataBank, m_FloatResources);
    case XDataBank::kInt: return QEB_FIELD_OFFSET(XDataBank, m_IntResources);
    case XDataBank::kString: return QEB_FIELD_OFFSET(XDataBank, m_StringResources);
    case XDataBank::kStringTable: return QEB_FIELD_OFFSET(XDataBank, m_StringTableResources);
    case XDataBank::kUint: return QEB_FIELD_OFFSET(XDataBank, m_UintResources);
    case XDataBank::kVector: return QEB_FIELD_OFFSET(XDataBank, m_VectorResources);
    case XDataBank::kColor: return QEB_FIELD_OFFSET(XDataBank, m_ColorResources);
    default: return 0;
  }
}

const QebClass* ArrayClass(XDataBank::Array eArray) {
  switch (eArray) {
    case XDataBank::kContainer:
    case XDataBank::kStringTable: return &XContainerResourceDetails::c_class;
    case XDataBank::kFloat: return &XFloatResourceDetails::c_class;
    case XDataBank::kInt: return &XIntResourceDetails::c_class;
    case XDataBank::kString: return &XStringResourceDetails::c_class;
    case XDataBank::kUint: return &XUintResourceDetails::c_class;
    case XDataBank::kVector: return &XVectorResourceDetails::c_class;
    case XDataBank::kColor: return &XColorResourceDetails::c_class;
    default: return nullptr;
  }
}

// False for details of another class and for container details whose value is null, so an empty
// container entry is treated as a plain container.
bool HoldsStringTable(const XContainer* pObject) {
  auto* pDetails = XDetailsCast<XContainerResourceDetails>(const_cast<XContainer*>(pObject));
  return pDetails != nullptr && pDetails->m_Value != nullptr &&
         pDetails->m_Value->GetClass()->IsKindOf(&XStringTable::c_class);
}

}  // namespace

// A kind without a class, like a null object, fits nowhere. Details holding a string table fit
// both kContainer and kStringTable here; AddDetails settles which one gets them.
bool XDataBank::Fits(Array eArray, const XContainer* pObject) {
  const QebClass* pClass = ArrayClass(eArray);
  if (pObject == nullptr || pClass == nullptr) return false;
  if (!const_cast<XContainer*>(pObject)->GetClass()->IsKindOf(pClass)) return false;
  if (eArray == kStringTable) return HoldsStringTable(pObject);
  return true;
}

bool XDataBank::AddDetails(XResourceDetails* pDetails) {
  if (pDetails == nullptr) return false;
  for (uint32_t i = 0; i < kArrayCount; ++i) {
    const Array eArray = static_cast<Array>(i);
    // Keeps the result independent of the order of the kinds. Container details with an
    // XStringTable value would pass Fits for kContainer, so they are skipped here and land in
    // m_StringTableResources; with any other value, or none, they go to m_ContainerResources.
    if (eArray == kContainer && HoldsStringTable(pDetails)) continue;
    if (!Fits(eArray, pDetails)) continue;
    XMFImpl::AppendInterface(this, ArrayOffset(eArray), static_cast<IXSerializable*>(pDetails));
    return true;
  }
  // Reached when no kind accepts the class of the details; the bank is then unchanged.
  return false;
}

QebArray* XDataBank::GetArray(Array eArray) const {
  const uint32_t uOffset = ArrayOffset(eArray);
  // The const is cast away only to suit the accessor, and an unknown kind gives null instead of
  // reading at offset 0.
  return uOffset != 0 ? XMFImpl::Member(const_cast<XDataBank*>(this), uOffset) : nullptr;
}

uint32_t XDataBank::GetCount(Array eArray) const { return XSListCount(GetArray(eArray)); }

XContainer* XDataBank::GetEntry(Array eArray, uint32_t i) const { return XSListEntry(GetArray(eArray), i); }
