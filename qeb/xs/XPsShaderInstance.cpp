/*
 * Finds the textures and uniforms of a shader instance by index or name, clears cached parameter
 * handles, and builds an instance from two program names. The indexed list reads share one
 * bounds-checked helper that turns a stored interface pointer into its container, so the searches
 * step over null entries. Name searches run in list order and stop at the first match. The field
 * table ties members to their field names, and its TextureSet entry goes through SetTextureSet, so
 * field writes and direct calls count references alike.
 */
#include "qeb/xs/XPsShaderInstance.h"

#include <cstring>

#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XConstantBuffer.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XSClassFamily.h"
#include "qeb/xs/XUniform.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsProg.h"

namespace XPsShaderInstanceDetail {

// T is not checked against the element's real class, so the caller must name the class the list
// holds. An index equal to the count is already outside: with 3 elements, index 2 is the last and
// 3 gives null.
template <class T>
T* At(QebArray* pList, uint32_t uIndex) {
  if (pList == nullptr || uIndex >= pList->GetElementCount()) return nullptr;
  // The array holds IXUnknown pointers, which must go through XContainerFromUnknown before the
  // cast to T.
  IXUnknown* p = static_cast<QebInterfaceArray*>(pList)->GetItems()[uIndex];
  return p ? static_cast<T*>(XContainerFromUnknown(p)) : nullptr;
}

// The first bound uniform instance whose uniform has the name (of known
// length, not null).
XUniformInstance* FindBound(QebArray* pUniforms, const char* pszName, uint32_t uLength) {
  // The list itself must not be null; a null entry, or an instance without a uniform, is passed
  // over.
  for (uint32_t i = 0; i < pUniforms->GetElementCount(); ++i) {
    XUniformInstance* pInstance = At<XUniformInstance>(pUniforms, i);
    const XUniform* pUniform = pInstance ? pInstance->m_Contents : nullptr;
    // Comparing lengths first keeps memcmp inside both names and rules out prefix matches: "Tint"
    // (4) against "TintColor" (9) fails before any byte is read.
    if (pUniform != nullptr && pUniform->m_Name.GetLength() == uLength &&
        std::memcmp(pUniform->m_Name.c_str(), pszName, uLength) == 0)
      return pInstance;
  }
  return nullptr;
}

// A null name is a caller error, reported by the name comparison.
void ReportNullName() { XString().Compare(nullptr); }

}  // namespace XPsShaderInstanceDetail

XPsTextureReference* XPsShaderInstance::GetTexture(uint32_t uIndex) const {
  return XPsShaderInstanceDetail::At<XPsTextureReference>(m_Textures, uIndex);
}

XPsTextureReference* XPsShaderInstance::FindTexture(const char* pszName, uint32_t* puIndex) const {
  for (uint32_t i = 0; i < m_Textures->GetElementCount(); ++i) {
    XPsTextureReference* pRef = XPsShaderInstanceDetail::At<XPsTextureReference>(m_Textures, i);
    // A null name matches nothing here and is not reported, unlike in FindUniformInstance.
    if (pRef == nullptr || pszName == nullptr || pRef->m_PsParameterName.Compare(pszName) != 0) continue;
    if (puIndex != nullptr) *puIndex = i;
    return pRef;
  }
  return nullptr;
}

XUniformInstance* XPsShaderInstance::GetUniformInstance(uint32_t uIndex) const {
  return XPsShaderInstanceDetail::At<XUniformInstance>(m_Uniforms, uIndex);
}

XUniformInstance* XPsShaderInstance::FindUniformInstance(const char* pszName) const {
  // This test has to come before strlen, which cannot take a null pointer.
  if (pszName == nullptr) {
    XPsShaderInstanceDetail::ReportNullName();
    return nullptr;
  }
  return XPsShaderInstanceDetail::FindBound(m_Uniforms, pszName, static_cast<uint32_t>(std::strlen(pszName)));
}

void XPsShaderInstance::ResetUniformHandles() {
  for (uint32_t i = 0; i < m_Uniforms->GetElementCount(); ++i) {
    XUniformInstance* pInstance = XPsShaderInstanceDetail::At<XUniformInstance>(m_Uniforms, i);
    if (pInstance == nullptr) continue;
    // Cleared before the uniform is looked at, so an instance with no uniform is reset too.
    pInstance->m_uParameterHandle = 0;
    XUniform* pUniform = pInstance->m_Contents;
    // Light-data uniforms keep a list of handles besides the one on the instance, and that list
    // needs its own reset.
    if (pUniform == nullptr || !pUniform->GetClass()->IsKindOf(&XUniformLightData::c_class)) continue;
    auto* pLight = static_cast<XUniformLightData*>(pUniform);
    QebArray* pHandles = pLight->m_uLightDataHandles;
    // The handles become empty; the valid flag is the back-end's to clear.
    // An unshared empty array only records the change.
    if (pHandles->GetElementCount() == 0 && pHandles->GetRefCount() == 1) {
      pHandles->IncrementChangeCounter();
    } else {
      // Also taken by an empty array that is shared, for example count 0 with two references.
      // Resize gets the member's address and can put another array there, so pHandles must not be
      // used afterwards.
      XMFImpl::Resize(&pLight->m_uLightDataHandles, 0, sizeof(uint32_t), XMFImpl::kDiscard);
    }
  }
}

void XPsShaderInstance::SetTextureSet(XPsTextureReferenceSet* pSet) {
  // The new set is referenced before the old one is released. If both are the same set and this
  // instance holds its last reference, the opposite order would destroy it before it is stored
  // again. A null set just clears the member.
  if (pSet != nullptr) pSet->AddRef();
  if (m_TextureSet != nullptr) m_TextureSet->Release();
  m_TextureSet = pSet;
  SetChanged();
}

XUniform* QebFindShaderUniform(XPsShaderInstance* pShader, const char* pszName) {
  const XPsShaderInstance* pCtr = pShader;
  QEB_ASSERT(pCtr != 0);
  // Still needed where the assertion does not stop execution.
  if (pCtr == nullptr) return nullptr;
  if (pszName == nullptr) {
    XPsShaderInstanceDetail::ReportNullName();
    return nullptr;
  }
  const auto uLength = static_cast<uint32_t>(std::strlen(pszName));
  // A name found in a constant buffer returns at once, so it hides a bound uniform of the same
  // name.
  for (uint32_t i = 0; i < pCtr->m_ConstantBuffers->GetElementCount(); ++i) {
    XConstantBuffer* pBuffer = XPsShaderInstanceDetail::At<XConstantBuffer>(pCtr->m_ConstantBuffers, i);
    XUniform* pFound = pBuffer ? pBuffer->FindUniform(pszName, uLength) : nullptr;
    if (pFound != nullptr) return pFound;
  }
  XUniformInstance* pInstance = XPsShaderInstanceDetail::FindBound(pCtr->m_Uniforms, pszName, uLength);
  return pInstance ? pInstance->m_Contents : nullptr;
}

// The setter registered for "TextureSet": the same reference handling.
static void XPsShaderInstance_SetTextureSetField(XContainer* pObject, const void* pValue) {
  // pValue is the address of a set pointer, not the set. A null address is reported and changes
  // nothing, while an address holding a null pointer clears the texture set.
  if (pValue == nullptr) {
    XSReportNullValue();
    return;
  }
  static_cast<XPsShaderInstance*>(pObject)->SetTextureSet(*static_cast<XPsTextureReferenceSet* const*>(pValue));
}

// The highest field version, 5 for TextureSet, equals the class version given below the table. The
// Version default of 0.99f repeats the member's initialiser in the header, so the two must change
// together.
XS_FIELDS(XPsShaderInstance,
          XS_REF_ARRAY(XPsShaderInstance, m_ShaderAttributes, "ShaderAttributes", "XAttribute"),
          XS_REF(XPsShaderInstance, m_Prototype, "Prototype", "XPsShaderPrototype"),
          XS_REF_ARRAY(XPsShaderInstance, m_Textures, "Textures", "XPsTextureReference"),
          XSFromVersion(XSWithSetter(XS_REF(XPsShaderInstance, m_TextureSet, "TextureSet", "XPsTextureReferenceSet"),
                                     &XPsShaderInstance_SetTextureSetField),
                        5),
          XS_REF_ARRAY(XPsShaderInstance, m_Uniforms, "Uniforms", "XUniformInstance"),
          XSFromVersion(XS_REF_ARRAY(XPsShaderInstance, m_ConstantBuffers, "ConstantBuffers", "XConstantBuffer"), 3),
          XS_PRIM(XPsShaderInstance, m_LibraryName, "LibraryName", String),
          XSFromVersion(XSWithDefault(XS_PRIM(XPsShaderInstance, m_Version, "Version", Float32), XS_FLOAT_BITS(0.99f)),
                        2))
XS_DEFINE_CONTAINER(XPsShaderInstance, XShader, kCategoryContainer, 5)

XPsShaderInstance* QebNewProgramPairShader(const char* pszVertexProgram, const char* pszFragmentProgram) {
  if (!pszVertexProgram || !pszFragmentProgram) return nullptr;
  auto* pInstance = XSNewContainer<XPsShaderInstance>();
  auto* pPrototype = XSNewContainer<XPsShaderPrototype>();
  // Either allocation may have failed alone, so only the object that exists is released.
  if (!pInstance || !pPrototype) {
    if (pInstance) pInstance->Release();
    if (pPrototype) pPrototype->Release();
    return nullptr;
  }
  pPrototype->m_Type = kPsShaderPrototypeType_Vert_Frag;
  const char* apNames[2] = {pszVertexProgram, pszFragmentProgram};
  for (int i = 0; i < 2; ++i) {
    auto* pReference = XSNewContainer<XPsProgReference>();
    if (!pReference) {
      // The prototype is not attached to the instance until the end, so each must be released
      // separately here.
      pPrototype->Release();
      pInstance->Release();
      return nullptr;
    }
    pReference->m_Name = apNames[i];
    pReference->m_Type = i == 0 ? kPsProgType_Vert : kPsProgType_Frag;
    XMFImpl::AppendInterface(pPrototype, QEB_FIELD_OFFSET(XPsShaderPrototype, m_Programs),
                             static_cast<IXSerializable*>(pReference));
    // The list keeps the program reference from here on, so the creation reference is given up.
    pReference->Release();
  }
  pInstance->m_Prototype = pPrototype;  // the instance takes the reference
  return pInstance;
}
