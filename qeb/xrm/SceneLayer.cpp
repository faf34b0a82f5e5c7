/*
 * Owns a small scene tree for one layer: a root, a group below it and a light scope as the group's
 * core. Around it the class keeps a name with its hash, an attachment and a list of callbacks. The
 * light methods reach the scope through the group, so they depend on the constructor having made
 * both.
 */
#include "qeb/xrm/SceneLayer.h"

#include "qeb/xbase/QebAssert.h"
#include "qeb/xrm/ScenePass.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XLight.h"
#include "qeb/xs/XNode.h"

// Multiplies by 33 and mixes in each byte by exclusive or, wrapping at 32 bits: "A" gives 5381 *
// 33 = 177573, then 177636. Null hashes like "", and different names can share a hash.
uint32_t SceneLayerHash(const char* pszName) {
  uint32_t h = 5381u;
  if (!pszName) return h;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(pszName); *p; ++p) h = (h * 33u) ^ *p;
  return h;
}

namespace SceneLayerDetail {
// Measured from the XContainer part of the node, which need not lie at the node's own address.
// XMFImpl is given this offset to find the array.
uint32_t ChildrenOffset(XInteriorNode* pNode) {
  return static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(&pNode->m_Children) -
                               reinterpret_cast<const uint8_t*>(static_cast<XContainer*>(pNode)));
}

uint32_t LightsOffset(XLightScope* pScope) {
  return static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(&pScope->m_Lights) -
                               reinterpret_cast<const uint8_t*>(static_cast<XContainer*>(pScope)));
}
}  // namespace SceneLayerDetail

// Until SetName is called the hash is that of "UNDEFINED". Each object is checked, so a failed
// creation leaves a null pointer that the other methods test for.
SceneLayer::SceneLayer() : m_uHash(SceneLayerHash("UNDEFINED")) {
  m_pRoot = XSNewContainer<XInteriorNode>();
  m_pGroup = XSNewContainer<XGroup>();
  if (m_pGroup) {
    // The light scope is the group's core: lights added to the layer light
    // everything under the group.
    if (XLightScope* pScope = XSNewContainer<XLightScope>()) {
      m_pGroup->m_pCore = pScope;  // the group keeps the creation reference
      m_pGroup->AddRef();          // and the scope holds one on the group
      pScope->m_GroupNode = m_pGroup;
    }
    if (m_pRoot)
      XMFImpl::AppendInterface(m_pRoot, SceneLayerDetail::ChildrenOffset(m_pRoot),
                               static_cast<IXSerializable*>(m_pGroup));
  }
}

SceneLayer::~SceneLayer() {
  for (SceneCallback& rCallback : m_Callbacks)
    if (rCallback.call.pTarget) rCallback.call.pTarget->Release();
  if (m_pGroup) {
    // The group and its light scope hold each other: break the cycle.
    if (XCore* pCore = m_pGroup->m_pCore) {
      auto* pScope = static_cast<XLightScope*>(pCore);
      // The scope's reference on the group is dropped only if it still points to this group. The
      // layer's own reference keeps the group alive until the Release further down.
      if (pScope->m_GroupNode == m_pGroup) {
        pScope->m_GroupNode = nullptr;
        m_pGroup->Release();
      }
      m_pGroup->m_pCore = nullptr;
      pCore->Release();
    }
    m_pGroup->Release();
  }
  if (m_pRoot) m_pRoot->Release();
  if (m_pAttachment) m_pAttachment->Release();
}

// Keeps name, hash and group name in step. Null becomes the empty name, whose hash is 5381.
void SceneLayer::SetName(const char* pszName) {
  m_strName = pszName ? pszName : "";
  m_uHash = SceneLayerHash(m_strName.c_str());
  if (m_pGroup) m_pGroup->m_Name = m_strName.c_str();
}

// Only the first colon counts: "a:b:c" gives 'b:c', while "hud" gives Shared 'hud' with a space
// after it.
std::string& SceneLayer::GetReferenceText(std::string& rOut) const {
  const size_t uColon = m_strName.find(':');
  if (uColon == std::string::npos)
    rOut = "Shared '" + m_strName + "' ";
  else
    rOut = "'" + m_strName.substr(uColon + 1) + "'";
  return rOut;
}

void SceneLayer::SetAttachment(IXUnknown* pObject) {
  // Adding before releasing keeps the object alive when the same one is set again. Null just
  // clears the attachment.
  if (pObject) pObject->AddRef();
  if (m_pAttachment) m_pAttachment->Release();
  m_pAttachment = pObject;
}

void SceneLayer::AddCallback(SceneFunction_t pfnFunction, const char* pszArgument, const char* pszName) {
  SceneCallback callback;
  callback.strArgument = pszArgument ? pszArgument : "";
  callback.strFunctionName = pszName ? pszName : "";
  callback.call.pfnFunction = pfnFunction;
  callback.call.strArgument = callback.strArgument;
  m_Callbacks.push_back(std::move(callback));
}

void SceneLayer::ClearLights() {
  XCore* pCtr = m_pGroup ? m_pGroup->m_pCore : nullptr;
  QEB_ASSERT(pCtr != 0);
  if (!pCtr) return;
  auto* pScope = static_cast<XLightScope*>(pCtr);
  // m_Lights can be null, which counts as no lights.
  const uint32_t uCount = pScope->m_Lights ? pScope->m_Lights->GetElementCount() : 0u;
  if (uCount) XMFImpl::RemoveInterfaces(pScope, SceneLayerDetail::LightsOffset(pScope), 0, uCount);
}

// A null light is ignored silently, but a missing scope is reported.
void SceneLayer::AddLight(XContainer* pLight) {
  XCore* pCtr = m_pGroup ? m_pGroup->m_pCore : nullptr;
  QEB_ASSERT(pCtr != 0);
  if (!pCtr || !pLight) return;
  auto* pScope = static_cast<XLightScope*>(pCtr);
  XMFImpl::AppendInterface(pScope, SceneLayerDetail::LightsOffset(pScope), static_cast<IXSerializable*>(pLight));
}

void SceneLayer::GetSortOrders(int32_t* pFirst, int32_t* pSecond) const {
  if (pFirst) *pFirst = m_iSort[0];
  if (pSecond) *pSecond = m_iSort[1];
}

// The pointer leads into m_Callbacks, so don't keep it across AddCallback, which may move the
// entries. The two getters below return copies instead, empty for a bad index.
SceneCallRecord* SceneLayer::GetCallback(uint32_t uIndex) {
  if (uIndex >= GetNumCallbacks()) {
    QebAssertFailed(__FILE__, __LINE__, "uIndex<GetNumCallbacks()");
    return nullptr;
  }
  return &m_Callbacks[uIndex].call;
}

std::string SceneLayer::GetCallbackName(uint32_t uIndex) const {
  if (uIndex >= GetNumCallbacks()) {
    QebAssertFailed(__FILE__, __LINE__, "uIndex<GetNumCallbacks()");
    return std::string();
  }
  return m_Callbacks[uIndex].strFunctionName;
}

std::string SceneLayer::GetCallbackArgument(uint32_t uIndex) const {
  if (uIndex >= GetNumCallbacks()) {
    QebAssertFailed(__FILE__, __LINE__, "uIndex<GetNumCallbacks()");
    return std::string();
  }
  return m_Callbacks[uIndex].strArgument;
}

std::string& SceneLayer::GetCodeText(std::string& rOut) const { return ScenePass::CodeText(m_uCode, rOut); }
