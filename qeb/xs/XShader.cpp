/*
 * Implements replacing and finding shader attributes by class, and describes the stored fields of
 * the shader family. The static SetAttribute methods of XShader and XSimpleShader differ only in
 * how they find the list: the first looks up a field by name, the second uses a fixed member
 * offset. Both end in XSListSetByClass, which searches with XSListIndexOfClass and then replaces
 * or appends. The field lists in the second half are therefore more than storage data, since the
 * name lookup depends on them.
 */
#include "qeb/xs/XShader.h"

#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XSClassFamily.h"
#include "qeb/xs/XTextureStage.h"

namespace XShaderDetail {

// True when the object's class is pClass or derives from it.
bool IsKindOf(IXUnknown* pObject, const QebClass* pClass) {
  // An empty slot matches no class, so searches pass over it.
  if (pObject == nullptr) return false;
  for (const QebClass* p = XContainerFromUnknown(pObject)->GetClass(); p != nullptr; p = p->GetBaseClass()) {
    if (p == pClass) return true;
    // Without this stop the loop would never end for a class that is not found, because the root's
    // base is the root again.
    if (p->GetBaseClass() == p) break;  // the root names itself
  }
  return false;
}

}  // namespace XShaderDetail

int32_t XSListIndexOfClass(XContainer* pOwner, uint32_t uOffset, const QebClass* pClass) {
  QEB_ASSERT(pOwner != 0);
  if (pOwner == nullptr || pClass == nullptr) return -1;
  QebArray* pList = XMFImpl::Member(pOwner, uOffset);
  // The offset must belong to a reference list, as the array is read as interface pointers with no
  // check of its element type.
  const auto* pItems = static_cast<const QebInterfaceArray*>(pList)->GetItems();
  // The first match wins. With the elements XSlVertProg, XSlFragProg, a search for XSlFragProg
  // gives 1, one for their base XSlProg gives 0, and one for XSlGeomProg gives -1.
  for (uint32_t i = 0; i < pList->GetElementCount(); ++i)
    if (XShaderDetail::IsKindOf(pItems[i], pClass)) return static_cast<int32_t>(i);
  return -1;
}

bool XSListSetByClass(XContainer* pOwner, uint32_t uOffset, XContainer* pObject) {
  QEB_ASSERT(pOwner != 0);
  if (pOwner == nullptr || pObject == nullptr) return false;
  // Raised only after the null checks, so a refused call leaves the counter alone.
  XMFImpl::Member(pOwner, uOffset)->IncrementChangeCounter();
  // The match works in one direction. An XSlProg object would replace an XSlVertProg element,
  // since that class derives from XSlProg. An XSlVertProg object would not replace a plain XSlProg
  // element, because the walk from XSlProg towards the root never meets XSlVertProg, and it is
  // appended instead.
  const int32_t iIndex = XSListIndexOfClass(pOwner, uOffset, pObject->GetClass());
  if (iIndex >= 0) {
    // The list holds interface pointers, hence the cast on the way in; IsKindOf turns them back
    // into containers with XContainerFromUnknown.
    XMFImpl::SetInterface(pOwner, uOffset, static_cast<IXSerializable*>(pObject), static_cast<uint32_t>(iIndex));
    return true;
  }
  XMFImpl::AppendInterface(pOwner, uOffset, static_cast<IXSerializable*>(pObject));
  return false;
}

void XSListSetAt(XContainer* pOwner, uint32_t uOffset, XContainer* pObject, uint32_t uIndex) {
  // Null is allowed as the object and is passed on as null.
  XMFImpl::SetInterface(pOwner, uOffset, pObject != nullptr ? static_cast<IXSerializable*>(pObject) : nullptr,
                        uIndex);
}

bool XShader::SetAttribute(XContainer* pShaderInstance, XAttribute* pAttribute) {
  QEB_ASSERT(pShaderInstance != 0);
  if (pShaderInstance == nullptr || pAttribute == nullptr) return false;
  // Both shader-instance kinds keep the list under this name.
  const XFieldDescriptor* pList = pShaderInstance->GetContainerClass()->FindField("ShaderAttributes");
  QEB_ASSERT(pList != 0 && pList->IsMField());
  // False is also the answer for an attribute that was appended, so a caller cannot tell from the
  // result alone whether anything was stored.
  if (pList == nullptr || !pList->IsMField()) return false;
  return XSListSetByClass(pShaderInstance, pList->GetOffset(), pAttribute);
}

bool XSimpleShader::SetAttribute(XSimpleShader* pShader, XAttribute* pAttribute) {
  QEB_ASSERT(pShader != 0);
  if (pShader == nullptr || pAttribute == nullptr) return false;
  // The offset is fixed at compile time, so pShader must really be an XSimpleShader or derive from
  // it.
  return XSListSetByClass(pShader, QEB_FIELD_OFFSET(XSimpleShader, m_Attributes), pAttribute);
}

int32_t XSimpleShader::IndexOfClass(XSimpleShader* pShader, const QebClass* pClass) {
  return XSListIndexOfClass(pShader, QEB_FIELD_OFFSET(XSimpleShader, m_Attributes), pClass);
}

void XSimpleShader::SetAt(XSimpleShader* pShader, XAttribute* pAttribute, uint32_t uIndex) {
  // Test the answer of IndexOfClass before using it here: its -1 for "none" becomes 4294967295 as
  // a uint32_t.
  XSListSetAt(pShader, QEB_FIELD_OFFSET(XSimpleShader, m_Attributes), pAttribute, uIndex);
}

// Uses the same marking setter that the ShaderProg field is given below, so a write through the
// field and a write from code have the same effect. Assigning m_ShaderProg directly would skip the
// marking.
void XSlProg::SetShaderProg(const XString& text) { XS_MARKING(XSlProg, XString, m_ShaderProg)(this, &text); }

// The number closing each definition equals the highest version named in that class's fields,
// where there is one: 5 for XSlProg, from CgProfile, and 3 for XSlShader, from ApiHandle. Keep the
// two in step when adding a versioned field. Obsolete entries keep a name and a type but have no
// member behind them. Renaming "ShaderAttributes" would make XShader::SetAttribute refuse every
// XSlShaderInstance.
XS_FIELDS(XShader, XS_PRIM(XShader, m_Flags, "Flags", Uint32), XS_PRIM(XShader, m_Name, "Name", String),
          XSFromVersion(XS_BOOL(XShader, m_IsDeferredShader, "IsDeferredShader"), 2))
XS_DEFINE_CONTAINER(XShader, XContainer, kCategoryContainer, 2)

XS_FIELDS(XSimpleShader, XS_REF_ARRAY(XSimpleShader, m_TextureStages, "TextureStages", "XTextureStage"),
          XS_REF_ARRAY(XSimpleShader, m_Attributes, "Attributes", "XAttribute"))
XS_DEFINE_CONTAINER(XSimpleShader, XShader, kCategoryContainer, 0)

XS_FIELDS(XLightmapShader, XS_REF_ARRAY(XLightmapShader, m_Attributes, "Attributes", "XAttribute"),
          XS_REF(XLightmapShader, m_Diffuse, "Diffuse", "XTextureStage"),
          XS_REF(XLightmapShader, m_Lightmap, "Lightmap", "XTextureStage"))
XS_DEFINE_CONTAINER(XLightmapShader, XShader, kCategoryContainer, 0)

XS_FIELDS(XMultiShader, XS_REF_ARRAY(XMultiShader, m_Shaders, "Shaders", "XSimpleShader"))
XS_DEFINE_CONTAINER(XMultiShader, XShader, kCategoryContainer, 0)

XS_FIELDS(XMultiTexShader, XS_REF_ARRAY(XMultiTexShader, m_Attributes, "Attributes", "XAttribute"),
          XS_REF(XMultiTexShader, m_Layer1, "Layer1", "XTextureStage"),
          XS_REF(XMultiTexShader, m_Layer2, "Layer2", "XTextureStage"))
XS_DEFINE_CONTAINER(XMultiTexShader, XShader, kCategoryContainer, 0)

XS_FIELDS(XSlShader, XS_OBSOLETE("ApiHandle", XSFUint32Descriptor, XBase::Uint32TypeInfo, 3),
          XS_REF_ARRAY(XSlShader, m_SlPrograms, "SlPrograms", "XSlProg"),
          XS_OBSOLETE("Dirty", XSFBoolDescriptor, XBase::BooleanTypeInfo, 2))
XS_DEFINE_CONTAINER(XSlShader, XContainer, kCategoryContainer, 3)

XS_FIELDS(XSlShaderInstance,
          XS_REF_ARRAY(XSlShaderInstance, m_ShaderAttributes, "ShaderAttributes", "XAttribute"),
          XS_REF(XSlShaderInstance, m_SlShader, "SlShader", "XSlShader"),
          XS_REF_ARRAY(XSlShaderInstance, m_TextureStages, "TextureStages", "XSlTextureMap"),
          XS_REF_ARRAY(XSlShaderInstance, m_Attributes, "Attributes", "XNamedAttribute"),
          XS_REF(XSlShaderInstance, m_ShadowPassShader, "ShadowPassShader", "XSlShaderInstance"),
          XS_REF(XSlShaderInstance, m_FallbackShader, "FallbackShader", "XShader"),
          XSFromVersion(XS_PRIM(XSlShaderInstance, m_LibraryName, "LibraryName", String), 2))
XS_DEFINE_CONTAINER(XSlShaderInstance, XShader, kCategoryContainer, 2)

XS_FIELDS(XSlProg,
          XSWithSetter(XS_PRIM(XSlProg, m_ShaderProg, "ShaderProg", String), XS_MARKING(XSlProg, XString, m_ShaderProg)),
          XS_OBSOLETE("Dirty", XSFBoolDescriptor, XBase::BooleanTypeInfo, 2),
          XS_OBSOLETE("ApiHandle", XSFUint32Descriptor, XBase::Uint32TypeInfo, 3),
          XSFromVersion(XS_TRANSIENT(XSlProg, m_uApiHandle, "uApiHandle", Uint32), 3),
          XS_OBSOLETE("CgProfile", XSFUint32Descriptor, XBase::Uint32TypeInfo, 5),
          XSFromVersion(XSFieldSpec{"Compiled", QEB_FIELD_OFFSET(XSlProg, m_Compiled), 0x0C,
                                    &XBase::BooleanTypeInfo::c_Instance, &XSCreateField<XSFBoolDescriptor>},
                        4))
XS_DEFINE_CONTAINER(XSlProg, XContainer, kCategoryContainer, 5)

XS_NO_FIELDS(XSlVertProg)
XS_DEFINE_CONTAINER(XSlVertProg, XSlProg, kCategoryContainer, 0)
XS_NO_FIELDS(XSlFragProg)
XS_DEFINE_CONTAINER(XSlFragProg, XSlProg, kCategoryContainer, 0)
XS_NO_FIELDS(XSlGeomProg)
XS_DEFINE_CONTAINER(XSlGeomProg, XSlProg, kCategoryContainer, 0)

XS_FIELDS(XSlSkinnedVertProg, XS_PRIM(XSlSkinnedVertProg, m_BoneCount, "BoneCount", Uint16))
XS_DEFINE_CONTAINER(XSlSkinnedVertProg, XSlProg, kCategoryContainer, 0)

XS_FIELDS(XSlCgProg, XS_PRIM(XSlCgProg, m_CgVertexProfile, "CgVertexProfile", Uint32),
          XS_PRIM(XSlCgProg, m_CgFragmentProfile, "CgFragmentProfile", Uint32),
          XS_PRIM(XSlCgProg, m_CgVertexProgram, "CgVertexProgram", Uint32),
          XS_PRIM(XSlCgProg, m_CgFragmentProgram, "CgFragmentProgram", Uint32))
XS_DEFINE_CONTAINER(XSlCgProg, XSlProg, kCategoryContainer, 0)

