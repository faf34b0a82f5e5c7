/*
 * Replaces the shader instances of shapes by copies of same-named instances from the added shader
 * libraries, keeping the model's own values. For each shape ReplaceShapeShader asks the libraries
 * in turn; ReplaceFromLibrary finds the entry, clones its instance, gives the clone separate
 * uniforms, moves the model's data across and has SelectPrograms pick the vertex and fragment
 * programs. m_ReplacementMap lets shapes that shared an instance share its replacement. Libraries
 * must be added beforehand, and Start must have made the clone action before a shape is visited.
 * Misses end up as warnings or errors and do not stop the traversal.
 */
#include "qeb/xsaux/XReplacePsShaderAction.h"

#include <algorithm>
#include <cstring>

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XCloneAction.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XPsProg.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XShaderLibrary.h"
#include "qeb/xs/XSkin.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xs/XUniform.h"
#include "qeb/xsaux/XSAuxHold.h"
#include "qeb/xsaux/XSAuxUnit.h"

static const QebClassInfo s_XReplacePsShaderActionInfo = {"XReplacePsShaderAction",
                                                          0,
                                                          sizeof(XReplacePsShaderAction),
                                                          &CLSID_XReplacePsShaderAction,
                                                          &g_XSAuxUnit,
                                                          0,
                                                          0,
                                                          0,
                                                          nullptr,
                                                          nullptr};
XActionClass XReplacePsShaderAction::c_class(&s_XReplacePsShaderActionInfo, &XAction::c_class,
                                             &XActionCreate<XReplacePsShaderAction>, kCategoryAction,
                                             &XActionClass::RegisterActionClass);

namespace {

// A checked cast that accepts null and answers null when the object is of another class, so
// lookups can be chained without tests between them.
template <class T>
T* ReplaceAs(XContainer* p) {
  return p != nullptr && p->GetClass()->IsKindOf(&T::c_class) ? static_cast<T*>(p) : nullptr;
}

// Texture maps, images, programs and uniforms stay shared with the library;
// everything else of the instance is copied.
uint32_t ReplaceCloneFilter(XContainer* pObject, void*) {
  // As the uniforms come back shared, ReplaceFromLibrary has to clone them before the model's
  // values are written, or those values would land in the library.
  const QebClass* pClass = pObject->GetClass();
  if (pClass->IsKindOf(&XTextureMap::c_class) || pClass->IsKindOf(&XImage::c_class) ||
      pClass->IsKindOf(&XPsProg::c_class) || pClass->IsKindOf(&XUniform::c_class))
    return 0;
  return 1;
}

// The program a program entry stands for: references are followed to the
// program they hold (a chain that loops ends after a bounded number of steps).
XContainer* ReplaceProgramOf(XContainer* p) {
  // The references may be of two kinds and may be nested. A reference that holds nothing ends the
  // loop with null, as does a chain of 64 or more.
  for (uint32_t uSteps = 0; p != nullptr && uSteps < 64; ++uSteps) {
    if (auto* pRef = ReplaceAs<XPsProgReference>(p))
      p = pRef->m_Prog;
    else if (auto* pLib = ReplaceAs<XShaderProgLibraryReference>(p))
      p = pLib->m_Prog;
    else
      return p;
  }
  return nullptr;
}

// One object is passed by reference through the whole recursion, so the node count limits the
// search as a whole and not each branch.
struct ReplaceSearch {
  const char* pszWanted;
  uint32_t uNodes = 0;
};

// Searches depth first for a path made of folder names and a final shader name joined by "|". The
// root's own name is part of it: folder "Lib", folder "Metal" and shader "Gold" give
// "Lib|Metal|Gold". Depth and node limits also end the search when folders contain each other.
XContainer* ReplaceFind(XContainer* pNode, const std::string& strPathSoFar, ReplaceSearch& rSearch, uint32_t uDepth) {
  if (pNode == nullptr || uDepth >= XReplacePsShaderAction::kMaxSearchDepth ||
      ++rSearch.uNodes > XReplacePsShaderAction::kMaxSearchNodes)
    return nullptr;
  auto* pFolder = ReplaceAs<XShaderLibraryFolder>(pNode);
  if (pFolder == nullptr) return nullptr;
  const std::string strPath =
      strPathSoFar.empty() ? std::string(pFolder->m_Name.c_str()) : strPathSoFar + "|" + pFolder->m_Name.c_str();
  // A folder can match as well. The caller then finds neither a redirect nor a shader in it and
  // treats the library as having no answer.
  if (strPath == rSearch.pszWanted) return pNode;
  for (uint32_t i = 0; i < XSListCount(pFolder->m_Nodes); ++i) {
    XContainer* pChild = XSListEntry(pFolder->m_Nodes, i);
    if (pChild == nullptr) continue;
    const XString* pLeafName = nullptr;
    if (auto* pShader = ReplaceAs<XShaderLibraryShader>(pChild))
      pLeafName = pShader->GetShaderName();
    else if (auto* pPsShader = ReplaceAs<XPsShaderLibraryShader>(pChild))
      pLeafName = pPsShader->GetShaderName();
    else if (auto* pRedirect = ReplaceAs<XShaderLibraryRedirect>(pChild))
      pLeafName = &pRedirect->m_Name;
    else if (auto* pPsRedirect = ReplaceAs<XPsShaderLibraryRedirect>(pChild))
      pLeafName = &pPsRedirect->m_Name;
    // A named shader or redirect is compared and never descended into. Whatever has no leaf name
    // goes to the recursive call, which rejects it unless it is a folder.
    if (pLeafName != nullptr) {
      if (strPath + "|" + pLeafName->c_str() == rSearch.pszWanted) return pChild;
      continue;
    }
    if (XContainer* pFound = ReplaceFind(pChild, strPath, rSearch, uDepth + 1)) return pFound;
    // Once the node limit is passed, each level returns at once instead of trying its remaining
    // children.
    if (rSearch.uNodes > XReplacePsShaderAction::kMaxSearchNodes) return nullptr;
  }
  return nullptr;
}

XReplacePsShaderAction* ReplaceOf(XActionBase* a) {
  return static_cast<XReplacePsShaderAction*>(XAction::FromBase(a));
}

// A bone count of 0 makes SelectPrograms look for an unskinned vertex program.
HRESULT ReplaceShapeMethod(XActionBase* a, XContainer* p) {
  return ReplaceOf(a)->ReplaceShapeShader(static_cast<XPsShape*>(p), 0, true);
}

// The number of bones steers the choice of the vertex program. A name found in no library gives no
// warning here, while the warning about having no libraries at all still appears.
HRESULT ReplaceSkinShapeMethod(XActionBase* a, XContainer* p) {
  auto* pShape = static_cast<XPsSkinShape*>(p);
  return ReplaceOf(a)->ReplaceShapeShader(pShape, XSListCount(pShape->m_Bones), false);
}

// Several skins can refer to one skeleton, so it is visited for the first of them only. The skin's
// own children are then handled by the method for interior nodes.
HRESULT ReplaceSkinMethod(XActionBase* a, XContainer* p) {
  auto* pSkin = static_cast<XSkin*>(p);
  if (pSkin->m_Skeleton != nullptr && ReplaceOf(a)->FirstVisitOf(pSkin->m_Skeleton)) {
    const HRESULT hr = QebActionVisit(a, pSkin->m_Skeleton);
    if (hr < 0) return hr;
  }
  return QebActionCallClassMethod(a, p, &XInteriorNode::c_class);
}

const XActionMethodBinding kXReplacePsShaderActionMethods[] = {
    {&CLSID_XPsShape, &ReplaceShapeMethod, 1, 0},
    {&CLSID_XPsSkinShape, &ReplaceSkinShapeMethod, 1, 0},
    {&CLSID_XSkin, &ReplaceSkinMethod, 1, 0},
    {nullptr, nullptr, 0, 0},
};

ComponentRegistryNode g_XReplacePsShaderActionMethodsNode = {
    nullptr, XActionClass::kMethodTable, nullptr, &CLSID_XReplacePsShaderAction, "XReplacePsShaderAction_Methods",
    nullptr, kXReplacePsShaderActionMethods, 0};

// Both flags vouch for parameter handles obtained for the previous shader. This has to follow each
// change of the shape's shader, or the old handles would be used with the new one.
void ReplaceInvalidateHandles(XPsShape* pShape) {
  pShape->m_GeometryParameterHandlesValid = 0;
  pShape->m_TextureParameterHandlesValid = 0;
}

}  // namespace

void XSAux_RegisterReplacePsShaderMethods() {
  static bool s_bRegistered = false;
  if (s_bRegistered) return;
  s_bRegistered = true;
  ComponentRegistry::Register(&g_XReplacePsShaderActionMethodsNode);
}

// Finish gives back the references held by the replacement map, in case entries are left from an
// application that did not end normally.
XReplacePsShaderAction::~XReplacePsShaderAction() {
  Finish(nullptr);
  ClearShaderLibraries();
  XSAuxHold(m_pCloneAction, static_cast<XConservativeCloneAction*>(nullptr));
}

HRESULT XReplacePsShaderAction::Apply(XContainer* pCtr) {
  // The messages describe the latest application only, and indices or text pointers obtained
  // before this call no longer hold.
  m_WarningsMsgs.clear();
  m_errorMsgs.clear();
  return XAction::Apply(pCtr);
}

HRESULT XReplacePsShaderAction::Start(XContainer*) {
  IXUnknown* pObject = XConservativeCloneAction::c_class.CreateInstance();
  auto* pClone = pObject != nullptr ? static_cast<XConservativeCloneAction*>(static_cast<IXAction*>(pObject)) : nullptr;
  XSAuxHold(m_pCloneAction, pClone);
  // If no clone action could be made, the traversal still runs, but ReplaceFromLibrary answers
  // false where it would need to clone.
  if (m_pCloneAction != nullptr) {
    m_pCloneAction->SetMode(2);
    m_pCloneAction->SetCloneCallback(&ReplaceCloneFilter, this);
  }
  // Each skeleton is visited once per application.
  m_VisitedSkeletons.clear();
  return S_OK;
}

HRESULT XReplacePsShaderAction::Finish(XContainer*) {
  // Releases the references that Remember took on both the key and the value. The map is emptied
  // straight after, so a second call finds nothing to release.
  for (auto& [pKey, pValue] : m_ReplacementMap) {
    pKey->Release();
    pValue->Release();
  }
  m_ReplacementMap.clear();
  m_VisitedSkeletons.clear();
  return S_OK;
}

// Holds a reference until ClearShaderLibraries. The libraries are asked in the order they were
// added, and the first that yields a replacement wins.
HRESULT XReplacePsShaderAction::AddShaderLibrary(XContainer* pLibraryRoot) {
  if (pLibraryRoot == nullptr) return E_POINTER;
  pLibraryRoot->AddRef();
  m_ShaderLibraries.push_back(pLibraryRoot);
  return S_OK;
}

HRESULT XReplacePsShaderAction::ClearShaderLibraries() {
  for (XContainer* p : m_ShaderLibraries) p->Release();
  m_ShaderLibraries.clear();
  return S_OK;
}

// An index out of range asserts and answers an empty string, not null.
const char* XReplacePsShaderAction::GetWarning(uint32_t uIndex) const {
  QEB_ASSERT(uIndex < m_WarningsMsgs.size() && "uWarningIndex < m_WarningsMsgs.size()");
  return uIndex < m_WarningsMsgs.size() ? m_WarningsMsgs[uIndex].c_str() : "";
}

const char* XReplacePsShaderAction::GetError(uint32_t uIndex) const {
  QEB_ASSERT(uIndex < m_errorMsgs.size() && "uErrorIndex < m_errorMsgs.size()");
  return uIndex < m_errorMsgs.size() ? m_errorMsgs[uIndex].c_str() : "";
}

XContainer* XReplacePsShaderAction::FindInLibrary(XContainer* pRoot, const char* pszWanted) {
  if (pRoot == nullptr || pszWanted == nullptr) return nullptr;
  ReplaceSearch search{pszWanted};
  return ReplaceFind(pRoot, std::string(), search, 0);
}

// Compares by pointer and records the skeleton in the same step, so asking is what marks it as
// visited: a second question about the same one answers false.
bool XReplacePsShaderAction::FirstVisitOf(XContainer* pSkeleton) {
  if (std::find(m_VisitedSkeletons.begin(), m_VisitedSkeletons.end(), pSkeleton) != m_VisitedSkeletons.end())
    return false;
  m_VisitedSkeletons.push_back(pSkeleton);
  return true;
}

// The first value stored for a key stays. Holding the key matters as much as holding the value: if
// a replaced instance were freed during the traversal, a new object could get its address and be
// taken for one already replaced.
void XReplacePsShaderAction::Remember(XContainer* pKey, XContainer* pValue) {
  if (pKey == nullptr || pValue == nullptr || m_ReplacementMap.count(pKey) != 0) return;
  pKey->AddRef();
  pValue->AddRef();
  m_ReplacementMap.emplace(pKey, pValue);
}

XContainer* XReplacePsShaderAction::Recall(XContainer* pKey) const {
  const auto it = m_ReplacementMap.find(pKey);
  return it != m_ReplacementMap.end() ? it->second : nullptr;
}

HRESULT XReplacePsShaderAction::ReplaceShapeShader(XPsShape* pShape, uint32_t uBoneCount, bool bWarnNotFound) {
  auto* pOld = ReplaceAs<XPsShaderInstance>(pShape->m_pShader);
  // Shapes with another kind of shader, or with an instance that names no library shader, are left
  // as they are and count as success.
  if (pOld == nullptr || pOld->m_LibraryName.GetLength() == 0) return S_OK;
  // Handed to SelectPrograms through the member, since ReplaceFromLibrary does not take it as a
  // parameter.
  m_uBoneCount = uBoneCount;
  // The shape keeps the old instance alive while it is replaced.
  pOld->AddRef();
  bool bDone = false;
  for (size_t i = 0; i < m_ShaderLibraries.size() && !bDone; ++i)
    bDone = ReplaceFromLibrary(pShape, pOld, m_ShaderLibraries[i]);
  if (!bDone) {
    // The library name is data: it is joined as text, never a format.
    const std::string strName = pOld->m_LibraryName.c_str();
    if (m_ShaderLibraries.empty())
      m_WarningsMsgs.emplace_back(("### WARNING ### : ShaderLibrary not loaded could not find shader [" + strName + "]").c_str());
    else if (bWarnNotFound)
      m_WarningsMsgs.emplace_back(("### WARNING ### : Can't find Shader [" + strName + "] in any ShaderLibrary").c_str());
  }
  pOld->Release();
  // A shader that was not found is a message and no failure, so the remaining shapes are still
  // visited.
  return S_OK;
}

bool XReplacePsShaderAction::ReplaceFromLibrary(XPsShape* pShape, XPsShaderInstance* pOld, XContainer* pLibrary) {
  // The name may lead to a redirect, which points at the instance to use, or to a shader that
  // holds one. With neither, false sends the caller on to the next library.
  XContainer* pFound = FindInLibrary(pLibrary, pOld->m_LibraryName.c_str());
  XPsShaderInstance* pTarget = nullptr;
  if (auto* pRedirect = ReplaceAs<XPsShaderLibraryRedirect>(pFound))
    pTarget = pRedirect->m_RedirectToPsShader;
  else if (auto* pLeaf = ReplaceAs<XPsShaderLibraryShader>(pFound))
    pTarget = pLeaf->m_ShaderInstance;
  if (pTarget == nullptr) return false;

  // Another shape had the same instance and it is already replaced: this shape gets the same copy,
  // so the sharing in the model is preserved and nothing is cloned or transferred twice.
  if (XContainer* pDone = Recall(pOld)) {
    XSAuxHold(pShape->m_pShader, pDone);
    ReplaceInvalidateHandles(pShape);
    return true;
  }
  if (m_pCloneAction == nullptr || FAILED(m_pCloneAction->Apply(pTarget))) return false;
  auto* pNew = ReplaceAs<XPsShaderInstance>(m_pCloneAction->GetResult());
  if (pNew == nullptr) return false;
  // This reference keeps the copy alive for the rest of the function, independently of the clone
  // action and the shape. It is given back at the end.
  pNew->AddRef();
  XSAuxHold(pShape->m_pShader, pNew);
  ReplaceInvalidateHandles(pShape);
  Remember(pOld, pNew);

  // Uniforms: each copy gets a uniform of its own, unless the model shared
  // its uniforms, in which case the copies share theirs too.
  const uint32_t uNewCount = XSListCount(pNew->m_Uniforms);
  const uint32_t uLibCount = XSListCount(pTarget->m_Uniforms);
  QEB_ASSERT(uNewCount == uLibCount && "uNewCount == uLibCount");
  // The first uniform speaks for the whole instance: more than one reference on its contents means
  // the model shares its uniforms.
  XUniformInstance* pFirstOld = pOld->GetUniformInstance(0);
  const bool bShared = pFirstOld != nullptr && pFirstOld->m_Contents != nullptr &&
                       pFirstOld->m_Contents->GetRefCount() > 1;
  for (uint32_t i = 0; i < uNewCount; ++i) {
    XUniformInstance* pInstance = pNew->GetUniformInstance(i);
    if (pInstance == nullptr || pInstance->m_Contents == nullptr) continue;
    XContainer* pLibraryUniform = pInstance->m_Contents;
    // With sharing, a library uniform U is cloned once per application, and each replacement made
    // from it in that mode receives the same clone. Without sharing, two replacements get two
    // separate clones of U.
    XContainer* pCopy = bShared ? Recall(pLibraryUniform) : nullptr;
    if (pCopy == nullptr) {
      pCopy = pLibraryUniform->Clone();
      if (pCopy == nullptr) continue;
      // Holds the clone while it is handed over; after the release below, the instance and, with
      // sharing, the map are what keep it.
      pCopy->AddRef();
      if (bShared) Remember(pLibraryUniform, pCopy);
      XSAuxHold(pInstance->m_Contents, static_cast<XUniform*>(pCopy));
      pCopy->Release();
    } else {
      XSAuxHold(pInstance->m_Contents, static_cast<XUniform*>(pCopy));
    }
  }

  // The copy carries the model's name and render state.
  pNew->m_Name = pOld->m_Name;
  const uint32_t uAttributes = QEB_FIELD_OFFSET(XPsShaderInstance, m_ShaderAttributes);
  // The attributes cloned from the library are dropped first, otherwise the model's would be added
  // behind them. The model's attribute objects are then passed on as they are, not copied.
  XMFImpl::RemoveInterfaces(pNew, uAttributes, 0, XSListCount(pNew->m_ShaderAttributes));
  for (uint32_t i = 0; i < XSListCount(pOld->m_ShaderAttributes); ++i)
    XMFImpl::AppendInterfaceOrNull(pNew, uAttributes,
                                   static_cast<IXSerializable*>(XSListEntry(pOld->m_ShaderAttributes, i)));

  // Runs only now, when the uniforms are no longer the library's, since it writes into them.
  TransferModelData(pNew, pOld);

  // The model's uniform instance for the skin matrices is taken over as an object, because it
  // belongs to this model and the transfer above copies no matrix arrays. Only the first one of
  // that name is added.
  for (uint32_t i = 0; i < XSListCount(pOld->m_Uniforms); ++i) {
    XUniformInstance* pInstance = pOld->GetUniformInstance(i);
    if (pInstance != nullptr && pInstance->m_Contents != nullptr &&
        std::strcmp(pInstance->m_Contents->m_Name.c_str(), "skinMatrixs") == 0) {
      XMFImpl::AppendInterface(pNew, QEB_FIELD_OFFSET(XPsShaderInstance, m_Uniforms),
                               static_cast<IXSerializable*>(static_cast<XContainer*>(pInstance)));
      pNew->SetChanged();
      break;
    }
  }
  // The answer is not needed: when no fitting vertex program exists, the copy keeps the programs
  // it was cloned with.
  SelectPrograms(pTarget->m_Prototype, pNew->m_Prototype, m_uBoneCount);
  pNew->Release();
  return true;
}

// Matches uniforms and textures by name and lets the model's data overwrite what the library
// supplied. Whatever has no counterpart in the model keeps the library's value.
void XReplacePsShaderAction::TransferModelData(XPsShaderInstance* pNew, XPsShaderInstance* pOld) {
  for (uint32_t i = 0; i < XSListCount(pNew->m_Uniforms); ++i) {
    XUniformInstance* pInstance = pNew->GetUniformInstance(i);
    XUniform* pTo = pInstance != nullptr ? pInstance->m_Contents : nullptr;
    if (pTo == nullptr) continue;
    XUniform* pFrom = QebFindShaderUniform(pOld, pTo->m_Name.c_str());
    // The classes must be identical, not merely related, which is what makes the casts of pFrom
    // below valid.
    if (pFrom == nullptr || pFrom->GetClass() != pTo->GetClass()) continue;
    const QebClass* pClass = pTo->GetClass();
    if (pClass->IsKindOf(&XUniformTextureSize::c_class)) {
      auto* pSize = static_cast<XUniformTextureSize*>(pTo);
      pSize->m_Value = static_cast<XUniformTextureSize*>(pFrom)->m_Value;
      pSize->SetRenderCanvasBufferName(static_cast<XUniformTextureSize*>(pFrom)->m_RenderCanvasBufferName);
    } else if (pClass->IsKindOf(&XUniformFloat::c_class)) {
      static_cast<XUniformFloat*>(pTo)->m_Value = static_cast<XUniformFloat*>(pFrom)->m_Value;
    } else if (pClass->IsKindOf(&XUniformVector2f::c_class)) {
      static_cast<XUniformVector2f*>(pTo)->m_Value = static_cast<XUniformVector2f*>(pFrom)->m_Value;
    } else if (pClass->IsKindOf(&XUniformVector4f::c_class)) {
      static_cast<XUniformVector4f*>(pTo)->m_Value = static_cast<XUniformVector4f*>(pFrom)->m_Value;
    } else if (pClass->IsKindOf(&XUniformMatrix4f::c_class)) {
      static_cast<XUniformMatrix4f*>(pTo)->m_Value = static_cast<XUniformMatrix4f*>(pFrom)->m_Value;
    } else if (pClass->IsKindOf(&XUniformLightData::c_class)) {
      auto* pLight = static_cast<XUniformLightData*>(pTo);
      pLight->m_LightIndex = static_cast<XUniformLightData*>(pFrom)->m_LightIndex;
      pLight->m_LightName = static_cast<XUniformLightData*>(pFrom)->m_LightName;
      // The handles belong to the light named before, so they are marked stale when the index and
      // name change.
      pLight->m_bLightDataHandlesValid = 0;
      pLight->SetChanged();
    } else if (pClass->IsKindOf(&XUniformMatrixArray::c_class) || pClass->IsKindOf(&XUniformProxy::c_class)) {
      // Kinds that hold a value without a copy rule: reported and skipped.
      QEB_ASSERT(!"unimplemented uniform type");
    }
    // The rest (time, view and world matrices, markers) hold no value.
  }

  std::vector<XString> notes;
  uint32_t uFound = 0;
  for (uint32_t i = 0; i < XSListCount(pNew->m_Textures); ++i) {
    XPsTextureReference* pTo = pNew->GetTexture(i);
    if (pTo == nullptr) continue;
    const char* pszName = pTo->m_PsParameterName.c_str();
    uint32_t uIndex = 0;
    XPsTextureReference* pFrom = pOld->FindTexture(pszName, &uIndex);
    // A library parameter called "Texture0" also accepts the model's "Texture", so a model that
    // uses the unnumbered name keeps its image.
    if (pFrom == nullptr && std::strcmp(pszName, "Texture0") == 0) pFrom = pOld->FindTexture("Texture", &uIndex);
    if (pFrom == nullptr) {
      notes.emplace_back((std::string("Replace Shader Problem with Shader [") + pOld->m_LibraryName.c_str() +
                          "]   Texture [" + pszName + "] not in model shader ")
                             .c_str());
      continue;
    }
    // Counts a match by name even when the maps are not exchanged below. If either map is missing
    // or their classes differ, the library's map stays.
    ++uFound;
    if (pTo->m_TextureMap != nullptr && pFrom->m_TextureMap != nullptr &&
        pTo->m_TextureMap->GetClass() == pFrom->m_TextureMap->GetClass())
      XSAuxHold(pTo->m_TextureMap, pFrom->m_TextureMap);
  }
  // A texture missing from the model is an error only if the number of matches differs from the
  // number of textures the model has. A model with 2 textures that both match a shader with 3
  // stays silent; with 3 textures and 2 matches the notes are kept.
  if (!notes.empty() && uFound != XSListCount(pOld->m_Textures))
    m_errorMsgs.insert(m_errorMsgs.end(), notes.begin(), notes.end());
}

// Fills pNew with one vertex entry and, if there is one, one fragment entry from the library's
// prototype. S_FALSE means no vertex program fits, and pNew is then unchanged.
HRESULT XReplacePsShaderAction::SelectPrograms(XPsShaderPrototype* pLibrary, XPsShaderPrototype* pNew,
                                               uint32_t uBoneCount) {
  if (pLibrary == nullptr || pNew == nullptr) return E_POINTER;
  const uint32_t uOffset = QEB_FIELD_OFFSET(XPsShaderPrototype, m_Programs);
  // In this mode the bone count must match exactly, so a missing variant is made from the last
  // skinned program. With variants for 20 and 30 bones and a shape of 24, the one for 30 is
  // cloned, set to 24 and added to the library, where later shapes of 24 bones find it.
  if (m_uSkinningMode == 2 && uBoneCount != 0 && XSListCount(pLibrary->m_Programs) != 0) {
    bool bHave = false;
    XPsSkinnedVertProg* pLast = nullptr;
    for (uint32_t i = 0; i < XSListCount(pLibrary->m_Programs) && !bHave; ++i) {
      auto* pSkinned = ReplaceAs<XPsSkinnedVertProg>(ReplaceProgramOf(XSListEntry(pLibrary->m_Programs, i)));
      if (pSkinned == nullptr) continue;
      pLast = pSkinned;
      bHave = pSkinned->m_BoneCount == uBoneCount;
    }
    if (!bHave && pLast != nullptr) {
      XContainer* pCopy = pLast->Clone();
      if (pCopy != nullptr) {
        pCopy->AddRef();
        static_cast<XPsSkinnedVertProg*>(pCopy)->m_BoneCount = static_cast<uint16_t>(uBoneCount);
        pCopy->SetChanged();
        XMFImpl::AppendInterface(pLibrary, uOffset, static_cast<IXSerializable*>(pCopy));
        pCopy->Release();
      }
    }
  }
  // The vertex stage, then the first fragment program after it (round the
  // list once). One pass only: without a vertex stage nothing changes.
  const uint32_t uCount = XSListCount(pLibrary->m_Programs);
  // uCount stands for "not found" here and for the fragment index below, as it is one past the
  // last valid index.
  uint32_t uVertex = uCount;
  for (uint32_t i = 0; i < uCount && uVertex == uCount; ++i) {
    XContainer* pProgram = ReplaceProgramOf(XSListEntry(pLibrary->m_Programs, i));
    if (uBoneCount == 0) {
      if (ReplaceAs<XPsVertProg>(pProgram) != nullptr) uVertex = i;
    } else if (auto* pSkinned = ReplaceAs<XPsSkinnedVertProg>(pProgram)) {
      // In the other skinning modes the first skinned program is taken whatever its bone count.
      if (m_uSkinningMode != 2 || pSkinned->m_BoneCount == uBoneCount) uVertex = i;
    }
  }
  if (uVertex == uCount) return S_FALSE;
  uint32_t uFragment = uCount;
  for (uint32_t k = 1; k < uCount && uFragment == uCount; ++k) {
    // Wrapping round is needed for a variant appended above: in a list of four with the vertex
    // program at index 3, the search goes on at (3 + 1) % 4 = 0 and still finds a fragment
    // program.
    const uint32_t i = (uVertex + k) % uCount;
    if (ReplaceAs<XPsFragProg>(ReplaceProgramOf(XSListEntry(pLibrary->m_Programs, i))) != nullptr) uFragment = i;
  }
  // The entries themselves are handed over, so a reference stays a reference and is not replaced
  // by the program it leads to.
  XContainer* pVertexEntry = XSListEntry(pLibrary->m_Programs, uVertex);
  XContainer* pFragmentEntry = uFragment < uCount ? XSListEntry(pLibrary->m_Programs, uFragment) : nullptr;
  // Hold the entries while the list they may also be in is emptied.
  pVertexEntry->AddRef();
  if (pFragmentEntry != nullptr) pFragmentEntry->AddRef();
  XMFImpl::RemoveInterfaces(pNew, uOffset, 0, XSListCount(pNew->m_Programs));
  XMFImpl::AppendInterface(pNew, uOffset, static_cast<IXSerializable*>(pVertexEntry));
  if (pFragmentEntry != nullptr) XMFImpl::AppendInterface(pNew, uOffset, static_cast<IXSerializable*>(pFragmentEntry));
  // Follows the bone count alone and is the same whether or not a fragment program was found.
  pNew->m_Type = uBoneCount == 0 ? kPsShaderPrototypeType_Vert_Frag : kPsShaderPrototypeType_SkinnedVert_Frag;
  pNew->SetChanged();
  pVertexEntry->Release();
  if (pFragmentEntry != nullptr) pFragmentEntry->Release();
  return S_OK;
}
