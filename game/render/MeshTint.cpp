#include "game/render/MeshTint.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XSkin.h"
#include "qeb/xs/XUniform.h"

namespace {

constexpr const char* kTintUniform = "TintColor";

// Every node of the graph, depth first (shapes and groups alike).
template <class F>
void MeshTintWalk(XNode* pNode, F&& visit) {
  if (pNode == nullptr) return;
  visit(pNode);
  if (!pNode->GetClass()->IsKindOf(&XInteriorNode::c_class)) return;
  QebArray* pChildren = static_cast<XInteriorNode*>(pNode)->m_Children;
  for (uint32_t i = 0; i < XSListCount(pChildren); ++i)
    MeshTintWalk(static_cast<XNode*>(XSListEntry(pChildren, i)), visit);
}

// A simple shader drawing as the source does, with the same stages and
// attributes (shared: they are not changed), its own list to hold them.
XSimpleShader* MeshTintCopy(XSimpleShader* pSource) {
  auto* pCopy = XSNewContainer<XSimpleShader>();
  pCopy->m_Name = pSource->m_Name;
  pCopy->m_Flags = pSource->m_Flags;
  for (uint32_t i = 0; i < XSListCount(pSource->m_TextureStages); ++i)
    if (XContainer* p = XSListEntry(pSource->m_TextureStages, i))
      XMFImpl::AppendInterface(pCopy, QEB_FIELD_OFFSET(XSimpleShader, m_TextureStages),
                               static_cast<IXSerializable*>(p));
  for (uint32_t i = 0; i < XSListCount(pSource->m_Attributes); ++i) {
    XContainer* p = XSListEntry(pSource->m_Attributes, i);
    // A tint of the source's own is left behind: the copy has its own.
    if (p == nullptr || (p->GetClass() == &XUniformVector4f::c_class &&
                         static_cast<XUniform*>(p)->m_Name == kTintUniform))
      continue;
    XMFImpl::AppendInterface(pCopy, QEB_FIELD_OFFSET(XSimpleShader, m_Attributes), static_cast<IXSerializable*>(p));
  }
  return pCopy;
}

}  // namespace

MeshTint::~MeshTint() { Release(); }

bool MeshTint::Attach(XGroup* pInstanceRoot, const char* pszMaterial, const char* pszChannel) {
  Release();
  if (pInstanceRoot == nullptr || pszMaterial == nullptr) return false;
  std::vector<XShape*> shapes;
  XTransform* pChannel = nullptr;
  MeshTintWalk(pInstanceRoot, [&](XNode* p) {
    // Skin shapes only: an instance copies those, and shares plain shapes
    // with every other instance of its mesh.
    if (p->GetClass()->IsKindOf(&XSkinShape::c_class)) {
      XContainer* pShader = static_cast<XShape*>(p)->m_pShader;
      if (pShader != nullptr && pShader->GetClass()->IsKindOf(&XSimpleShader::c_class) &&
          static_cast<XSimpleShader*>(pShader)->m_Name == pszMaterial)
        shapes.push_back(static_cast<XShape*>(p));
    } else if (pszChannel != nullptr && pChannel == nullptr && p->GetClass()->IsKindOf(&XGroup::c_class) &&
               std::strcmp(p->m_Name.c_str(), pszChannel) == 0) {
      XContainer* pCore = static_cast<XGroup*>(p)->m_pCore;
      if (pCore != nullptr && pCore->GetClass()->IsKindOf(&XTransform::c_class))
        pChannel = static_cast<XTransform*>(pCore);
    }
  });
  if (shapes.empty() || (pszChannel != nullptr && pChannel == nullptr)) return false;
  // One copy for every shape of the material: the instance's shapes are
  // its own, the material they shared with other instances is left as it
  // was.
  m_pShader = MeshTintCopy(static_cast<XSimpleShader*>(shapes.front()->m_pShader));
  m_pTint = XSNewContainer<XUniformVector4f>();
  m_pTint->m_Name = kTintUniform;
  const float afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  m_pTint->SetValue(afWhite);
  XMFImpl::AppendInterface(m_pShader, QEB_FIELD_OFFSET(XSimpleShader, m_Attributes),
                           static_cast<IXSerializable*>(static_cast<XContainer*>(m_pTint)));
  m_pTint->Release();  // the copy's reference holds it
  for (XShape* pShape : shapes) {
    XContainer* pOld = pShape->m_pShader;
    static_cast<XContainer*>(m_pShader)->AddRef();
    pShape->m_pShader = m_pShader;
    pOld->Release();
  }
  m_uShapes = static_cast<uint32_t>(shapes.size());
  if (pChannel != nullptr) pChannel->AddRef();
  m_pChannel = pChannel;
  Update();
  return true;
}

void MeshTint::Release() {
  if (m_pShader != nullptr) m_pShader->Release();
  if (m_pChannel != nullptr) m_pChannel->Release();
  m_pShader = nullptr;
  m_pTint = nullptr;
  m_pChannel = nullptr;
  m_uShapes = 0;
}

void MeshTint::Update() {
  if (m_pTint == nullptr || m_pChannel == nullptr) return;
  const XVector3f& s = m_pChannel->m_Scale;
  const float afColour[4] = {std::clamp(s.x, 0.0f, 1.0f), std::clamp(s.y, 0.0f, 1.0f), std::clamp(s.z, 0.0f, 1.0f),
                             1.0f};
  m_pTint->SetValue(afColour);
}

void MeshTint::SetColour(float fRed, float fGreen, float fBlue, float fAlpha) {
  if (m_pTint == nullptr) return;
  const float afColour[4] = {fRed, fGreen, fBlue, fAlpha};
  m_pTint->SetValue(afColour);
}

XVector3f MeshTint::GetColour() const {
  if (m_pTint == nullptr) return XVector3f{1.0f, 1.0f, 1.0f};
  return XVector3f{m_pTint->m_Value.x, m_pTint->m_Value.y, m_pTint->m_Value.z};
}
