/*
 * Loads a marker mesh, places it, colours it through one shader uniform and plays or holds its
 * "Go" animation. Load comes first: it creates the mesh hidden, looks "Go" up and, given a
 * material name, walks the scene graph for that simple shader and finds or adds its tint uniform.
 * The other methods work on what Load stored and do nothing while the mesh, tint or animation they
 * need is absent. Release drops all of it and also clears the failure mark that keeps Load from
 * trying again.
 */
#include "game/frontend/ZarnHUDMarkerMesh.h"

#include <cmath>

#include "qeb/qebhelp/CRm.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xmath/XMatrix43f.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XUniform.h"

namespace {

// The shader's tint, given it when it has none yet (white).
XUniformVector4f* ZarnHUDMarkerTintOf(XSimpleShader* pShader) {
  // The class must match exactly, so an entry of another type with the tint's name is passed over.
  // A second call for the same shader finds the uniform the first one appended.
  for (uint32_t i = 0; i < XSListCount(pShader->m_Attributes); ++i) {
    XContainer* pEntry = XSListEntry(pShader->m_Attributes, i);
    if (pEntry != nullptr && pEntry->GetClass() == &XUniformVector4f::c_class &&
        static_cast<XUniform*>(pEntry)->m_Name == ZarnHUDMarkerMesh::kTintUniform)
      return static_cast<XUniformVector4f*>(pEntry);
  }
  auto* pTint = XSNewContainer<XUniformVector4f>();
  pTint->m_Name = ZarnHUDMarkerMesh::kTintUniform;
  const float afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  pTint->SetValue(afWhite);
  XMFImpl::AppendInterface(pShader, QEB_FIELD_OFFSET(XSimpleShader, m_Attributes),
                           static_cast<IXSerializable*>(static_cast<XContainer*>(pTint)));
  pTint->Release();  // the shader's reference holds it
  return pTint;
}

// The simple shader of that name that a shape of the graph draws with:
// the scene search does not look into simple shaders, so the graph is
// walked here.
XSimpleShader* ZarnHUDMarkerShaderNamed(XNode* pNode, const char* pszName) {
  // Depth first, and the first match wins. A shape ends its branch whether or not its shader
  // matches; null children are tolerated by this check.
  if (pNode == nullptr) return nullptr;
  if (pNode->GetClass()->IsKindOf(&XShape::c_class)) {
    XContainer* pShader = static_cast<XShape*>(pNode)->m_pShader;
    if (pShader != nullptr && pShader->GetClass()->IsKindOf(&XSimpleShader::c_class) &&
        static_cast<XSimpleShader*>(pShader)->m_Name == pszName)
      return static_cast<XSimpleShader*>(pShader);
    return nullptr;
  }
  if (!pNode->GetClass()->IsKindOf(&XInteriorNode::c_class)) return nullptr;
  QebArray* pChildren = static_cast<XInteriorNode*>(pNode)->m_Children;
  for (uint32_t i = 0; i < XSListCount(pChildren); ++i)
    if (XSimpleShader* pFound = ZarnHUDMarkerShaderNamed(static_cast<XNode*>(XSListEntry(pChildren, i)), pszName))
      return pFound;
  return nullptr;
}

}  // namespace

bool ZarnHUDMarkerMesh::Load(const char* pszMesh, const char* pszLayer, const char* pszMaterial) {
  // A mesh that could not be created is not requested again on later calls; they answer false
  // until Release is called.
  if (m_bFailed) return false;
  Release();
  XResourceInstance* pMade = nullptr;
  const HRESULT hRes = Rm::CreateInstance(pszMesh, pMade, pszLayer, false);
  // The type is checked before the cast: a resource that is no mesh leaves m_pMesh null and counts
  // as a failure below, even when hRes reports success.
  if (pMade != nullptr && pMade->GetResourceType() == kRDT_Mesh) m_pMesh = static_cast<XMeshInstance*>(pMade);
  if (pMade != nullptr) pMade->Release();
  if (FAILED(hRes) || !m_pMesh) {
    QebAssertFailed(__FILE__, __LINE__, "XSUCCEEDED(hRes)");
    m_pMesh = nullptr;
    m_bFailed = true;
    return false;
  }
  m_pMesh->SetVisible(false);
  const float afNone[3] = {0.0f, 0.0f, 0.0f}, afOne[3] = {1.0f, 1.0f, 1.0f};
  Place(0.0f, 0.0f, 0.0f, afNone, afOne);
  m_bHasGo = m_pMesh->FindAnimation("Go", &m_uGo) >= 0;
  if (pszMaterial == nullptr) return true;
  XSimpleShader* pFound = ZarnHUDMarkerShaderNamed(m_pMesh->GetRootNode(), pszMaterial);
  // Unlike a failed creation, this leaves the mesh loaded and m_bFailed unset: the marker can
  // still be placed, shown and animated, only SetTint has no effect.
  if (pFound == nullptr) {
    QebAssertFailed(__FILE__, __LINE__, "Failed to find tint uniform!!");
    return false;
  }
  m_pTint = ZarnHUDMarkerTintOf(pFound);
  return true;
}

void ZarnHUDMarkerMesh::Release() {
  if (m_pMesh) m_pMesh->SetVisible(false);
  m_pMesh = nullptr;
  m_pTint = nullptr;
  m_bHasGo = false;
  m_iGoHandle = -1;
  m_bFailed = false;
}

void ZarnHUDMarkerMesh::SetVisible(bool bVisible) {
  if (m_pMesh) m_pMesh->SetVisible(bVisible);
}

void ZarnHUDMarkerMesh::Place(float fX, float fY, float fZ, const float afRotation[3], const float afScale[3]) {
  if (!m_pMesh) return;
  // Rows of p' = p R + t: the scale first, then the turns about x, y, z.
  const float cx = std::cos(afRotation[0]), sx = std::sin(afRotation[0]);
  const float cy = std::cos(afRotation[1]), sy = std::sin(afRotation[1]);
  const float cz = std::cos(afRotation[2]), sz = std::sin(afRotation[2]);
  // Column form M = Rz Ry Rx.
  const float m[3][3] = {{cz * cy, cz * sy * sx - sz * cx, cz * sy * cx + sz * sx},
                         {sz * cy, sz * sy * sx + cz * cx, sz * sy * cx - cz * sx},
                         {-sy, cy * sx, cy * cx}};
  XMatrix43f matrix;
  float* const apRows[3][3] = {{&matrix.m11, &matrix.m12, &matrix.m13},
                               {&matrix.m21, &matrix.m22, &matrix.m23},
                               {&matrix.m31, &matrix.m32, &matrix.m33}};
  // Transposes the column form into rows and scales row iAxis by that axis's factor. A quarter
  // turn about z with scale (2, 1, 1) gives a first row of (0, 2, 0): the mesh's x axis points
  // along y at double length.
  for (int iAxis = 0; iAxis < 3; ++iAxis)
    for (int iRow = 0; iRow < 3; ++iRow) *apRows[iAxis][iRow] = m[iRow][iAxis] * afScale[iAxis];
  matrix.m41 = fX;
  matrix.m42 = fY;
  matrix.m43 = fZ;
  m_pMesh->SetMatrix(matrix);
}

void ZarnHUDMarkerMesh::SetTint(const float afColour[4]) {
  if (m_pTint == nullptr) return;
  const float* pNow = &m_pTint->m_Value.x;
  // An unchanged colour is not set again, so callers may pass the tint every frame.
  if (pNow[0] == afColour[0] && pNow[1] == afColour[1] && pNow[2] == afColour[2] && pNow[3] == afColour[3]) return;
  m_pTint->SetValue(afColour);
}

const float* ZarnHUDMarkerMesh::GetTint() const { return m_pTint != nullptr ? &m_pTint->m_Value.x : nullptr; }

void ZarnHUDMarkerMesh::StartGo(bool bLoop) {
  if (!m_pMesh || !m_bHasGo) return;
  // A run still held by the handle is stopped first, so restarts do not stack. The handle stays -1
  // when scheduling fails.
  if (m_iGoHandle >= 0) m_pMesh->StopAnimation(m_iGoHandle);
  m_iGoHandle = -1;
  if (FAILED(m_pMesh->ScheduleAnimation(m_uGo, &m_iGoHandle, 1.0f, 0.0f, 0.0f, bLoop, false))) m_iGoHandle = -1;
}

void ZarnHUDMarkerMesh::HoldGo(float fShare) {
  if (!m_pMesh || !m_bHasGo) return;
  // Written as a negated comparison so that NaN also becomes 0. A share of 0.25 in an animation of
  // length 2 holds it at 0.5.
  if (!(fShare >= 0.0f)) fShare = 0.0f;
  if (fShare > 1.0f) fShare = 1.0f;
  m_pMesh->PlayAnimation(m_uGo, fShare * m_pMesh->GetAnimationLength(m_uGo), 1.0f);
}
