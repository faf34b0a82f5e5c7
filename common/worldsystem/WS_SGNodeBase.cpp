/*
 * Maintains one scene-graph node: its links in an intrusive tree, its local placement, the world
 * matrix derived from that placement, and its JSON form. The position, angle and scale setters
 * store local values and raise bits in m_uFlags, which also marks the owning graph dirty; no
 * matrix is computed there. A later UpdatePass merges the parent's bits, rebuilds the matrix,
 * hands both down to the children and clears the transform bits. World rectangles and corners
 * therefore show the last pass that rebuilt the matrix. A node deletes its children, while its
 * graph pointer is borrowed and may be null.
 */
#include "common/worldsystem/WS_SGNodeBase.h"

#include <json/json.h>

#include <cmath>

#include "common/worldsystem/WS_Json.h"
#include "common/worldsystem/WS_NodeIcon.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

namespace WS_SGNodeBaseImpl {

// fDefault stands in for each absent component on its own: a scale that holds only x = 2, read
// with default 1, gives (2, 1, 1).
XVector3f ReadVector(const Json::Value& object, float fDefault) {
  return {WS_Json::GetFloat(object, "x", fDefault), WS_Json::GetFloat(object, "y", fDefault),
          WS_Json::GetFloat(object, "z", fDefault)};
}

void WriteVector(Json::Value& object, const XVector3f& v) {
  object["x"] = static_cast<double>(v.x);
  object["y"] = static_cast<double>(v.y);
  object["z"] = static_cast<double>(v.z);
}

// Exact comparison without a tolerance, so even a tiny step counts as a change; a NaN component is
// never equal and is reported as a change every time.
bool SameVector(const XVector3f& a, const XVector3f& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

}  // namespace WS_SGNodeBaseImpl


// The call is qualified because a derived part does not exist yet; a derived kind has to set its
// own defaults in its own constructor.
WS_SGNodeBase::WS_SGNodeBase() { WS_SGNodeBase::ResetToDefaults(); }

// Frees only what lies below the node. Whoever deletes a node takes it out of its parent first, as
// DeleteChildren does, or the parent keeps a dangling pointer. With children left, the graph is
// still used here, so it must outlive them.
WS_SGNodeBase::~WS_SGNodeBase() { DeleteChildren(); }

// The caller owns the copy. CopyFrom clones children through this virtual call, so a derived kind
// without an override of its own would come out as a plain base node.
XIDBase* WS_SGNodeBase::Clone() const {
  auto* pNode = new WS_SGNodeBase();
  pNode->CopyFrom(*this);
  return pNode;
}

void WS_SGNodeBase::MarkGraphDirty() {
  if (m_pSceneGraph) m_pSceneGraph->SetDirty();
}

// Bits only accumulate here; UpdatePass and ClearFlags take them away. A zero mask leaves the
// graph unmarked.
void WS_SGNodeBase::SetFlags(uint32_t uMask) {
  m_uFlags |= uMask;
  if (uMask) MarkGraphDirty();
}

// Zero means no id. Without a world system it stays zero, and the next Render tries again.
void WS_SGNodeBase::AcquireSelectionUID() {
  if (m_uSelectionUID != 0) return;
  if (WS_System* pWorld = WS_System::PeekInstance()) m_uSelectionUID = pWorld->AllocateSelectionUID();
}

const char* WS_SGNodeBase::GetTierName(int32_t iTier) {
  switch (iTier) {
    case WS_TIER_NONE:
      return "NONE";
    case WS_TIER_BG:
      return "Background";
    case WS_TIER_MID:
      return "Landscape";
    case WS_TIER_FG:
      return "Foreground";
    default:
      return "Unknown";
  }
}

// --- tree ------------------------------------------------------------------

void WS_SGNodeBase::AddChild(WS_SGNodeBase* pChild) {
  // The child goes in at the head, so the newest child is the first one. Its old sibling links are
  // overwritten without repair, so it must already be out of any other list. m_ParentID is not
  // touched; SetParent keeps that in step.
  QEB_ASSERT(pChild != this);
  if (!pChild || pChild == this) return;
  pChild->m_pPrevSibling = nullptr;
  pChild->m_pNextSibling = m_pFirstChild;
  if (m_pFirstChild) m_pFirstChild->m_pPrevSibling = pChild;
  m_pFirstChild = pChild;
  if (!m_pLastChild) m_pLastChild = pChild;
  pChild->m_pParent = this;
}

void WS_SGNodeBase::RemoveChild(WS_SGNodeBase* pChild) {
  if (!pChild) return;
  QEB_ASSERT(pChild->m_pParent == this);
  if (pChild->m_pParent != this) {
    // Not one of ours: unlinking it here would corrupt our child list.
    return;
  }
  // The end pointers move on before Unlink, which clears the sibling links they are read from. For
  // an only child both become null.
  if (m_pFirstChild == pChild) m_pFirstChild = pChild->m_pNextSibling;
  if (m_pLastChild == pChild) m_pLastChild = pChild->m_pPrevSibling;
  pChild->Unlink();
  pChild->m_pParent = nullptr;
}

// Joins the two neighbours and nothing more: m_pParent and the parent's first and last pointers
// stay as they are, which is why RemoveChild adjusts those itself.
void WS_SGNodeBase::Unlink() {
  if (m_pPrevSibling) m_pPrevSibling->m_pNextSibling = m_pNextSibling;
  if (m_pNextSibling) m_pNextSibling->m_pPrevSibling = m_pPrevSibling;
  m_pPrevSibling = nullptr;
  m_pNextSibling = nullptr;
}

// Places this node right behind pNode, under the same parent. As Unlink leaves a former parent's
// end pointers alone, a node that is first or last elsewhere must go through RemoveChild
// beforehand. m_ParentID is not updated.
void WS_SGNodeBase::InsertAfter(WS_SGNodeBase* pNode) {
  if (!pNode || pNode == this) return;
  Unlink();
  m_pPrevSibling = pNode;
  m_pNextSibling = pNode->m_pNextSibling;
  if (pNode->m_pNextSibling) pNode->m_pNextSibling->m_pPrevSibling = this;
  pNode->m_pNextSibling = this;
  m_pParent = pNode->m_pParent;
  if (m_pParent && m_pParent->m_pLastChild == pNode) m_pParent->m_pLastChild = this;
}

// Mirror of InsertAfter, with the same precondition; here it is the parent's first-child pointer
// that may have to move.
void WS_SGNodeBase::InsertBefore(WS_SGNodeBase* pNode) {
  if (!pNode || pNode == this) return;
  Unlink();
  m_pNextSibling = pNode;
  m_pPrevSibling = pNode->m_pPrevSibling;
  if (pNode->m_pPrevSibling) pNode->m_pPrevSibling->m_pNextSibling = this;
  pNode->m_pPrevSibling = this;
  m_pParent = pNode->m_pParent;
  if (m_pParent && m_pParent->m_pFirstChild == pNode) m_pParent->m_pFirstChild = this;
}

void WS_SGNodeBase::DeleteChildren() {
  WS_SGNodeBase* pChild = m_pFirstChild;
  while (pChild) {
    // The next pointer is read first, because detaching clears the link and the delete frees the
    // node.
    WS_SGNodeBase* pNext = pChild->m_pNextSibling;
    const uint32_t uIndex = pChild->m_ID.Index;
    // The slot is detached only when the graph really files this child under its index. A child
    // that was never filed, or whose index belongs to another node, is just unlinked, so another
    // node's slot is left alone.
    if (m_pSceneGraph && m_pSceneGraph->IsIndexUsed(uIndex) && m_pSceneGraph->FindNode(uIndex) == pChild)
      m_pSceneGraph->DetachSlot(uIndex, true);
    else
      RemoveChild(pChild);
    delete pChild;
    pChild = pNext;
  }
  m_pFirstChild = nullptr;
  m_pLastChild = nullptr;
}

// Adds to the caller's counter, which must start at zero to give a total; the node itself is
// included, so a leaf adds 1.
void WS_SGNodeBase::CountSubtree(uint32_t& uCount) const {
  ++uCount;
  for (const WS_SGNodeBase* p = m_pFirstChild; p; p = p->m_pNextSibling) p->CountSubtree(uCount);
}

uint32_t WS_SGNodeBase::CountChildren() const {
  uint32_t u = 0;
  for (const WS_SGNodeBase* p = m_pFirstChild; p; p = p->m_pNextSibling) ++u;
  return u;
}

// Changes the pointer throughout the subtree but no render list; LinkRenderListRecursive does the
// linking.
void WS_SGNodeBase::SetSceneGraph(WS_SceneGraph* pGraph) {
  m_pSceneGraph = pGraph;
  for (WS_SGNodeBase* p = m_pFirstChild; p; p = p->m_pNextSibling) p->SetSceneGraph(pGraph);
}

XVector3f WS_SGNodeBase::GetWorldScale() const {
  XVector3f scale = m_Scale;
  for (const WS_SGNodeBase* p = m_pParent; p; p = p->m_pParent) {
    scale.x *= p->m_Scale.x;
    scale.y *= p->m_Scale.y;
    scale.z *= p->m_Scale.z;
  }
  return scale;
}

// With bKeepLocal the local numbers stay, so the node moves along with its new parent. Without it
// the world place is kept: under parents of scale 1 and angle 0, a node at x = 10 below a parent
// at 100 has world x 110, and below a new parent at 50 it gets local x 60. Parent positions come
// from their last update pass.
void WS_SGNodeBase::SetParent(WS_SGNodeBase* pNewParent, bool bKeepLocal) {
  XVector3f worldPos = m_Translation;
  XVector3f worldScale = m_Scale;
  // The old parent's position and scale are read now, because RemoveChild below clears m_pParent.
  // From here on m_Scale holds the world scale.
  if (!bKeepLocal && m_pParent) {
    const XVector3f parentPos = m_pParent->m_WorldMatrix.GetTranslation();
    worldPos = {worldPos.x + parentPos.x, worldPos.y + parentPos.y, worldPos.z + parentPos.z};
    const XVector3f parentScale = m_pParent->GetWorldScale();
    m_Scale = {m_Scale.x * parentScale.x, m_Scale.y * parentScale.y, m_Scale.z * parentScale.z};
    worldScale = m_Scale;
  }
  WS_SGNodeBase* pOldParent = m_pParent;
  if (pOldParent) pOldParent->RemoveChild(this);
  if (pNewParent) {
    QEB_ASSERT(pNewParent != this && "pChild != this");
    if (pNewParent == this) {
      // A node cannot be its own parent: it stays where it was.
      if (pOldParent) pOldParent->AddChild(this);
      return;
    }
    pNewParent->AddChild(this);
    m_ParentID = pNewParent->m_ID;
  } else {
    m_ParentID = XID();
  }
  m_pParent = pNewParent;
  if (!bKeepLocal && pNewParent) {
    const XVector3f parentScale = pNewParent->GetWorldScale();
    const XVector3f parentPos = pNewParent->m_FinalPos;
    // A zero parent scale cannot be divided out; the value is then kept undivided instead of
    // becoming infinite or NaN.
    auto div = [](float a, float b) { return b != 0.0f ? a / b : a; };
    const XVector3f localScale{div(worldScale.x, parentScale.x), div(worldScale.y, parentScale.y),
                               div(worldScale.z, parentScale.z)};
    SetPosition3D({div(worldPos.x - parentPos.x, parentScale.x), div(worldPos.y - parentPos.y, parentScale.y),
                   div(worldPos.z - parentPos.z, parentScale.z)});
    // m_Scale is written directly, so the scale bit has to be raised by hand.
    if (!WS_SGNodeBaseImpl::SameVector(localScale, m_Scale)) {
      m_Scale = localScale;
      SetFlags(WS_SGFLAG_SCALE);
    }
  } else if (!bKeepLocal && pOldParent) {
    // A node taken to the top keeps its place: its local placement is now
    // its world placement.
    SetPosition3D(worldPos);
    // m_Scale already became the world scale further up, without a flag; this raises it.
    SetFlags(WS_SGFLAG_SCALE);
  }
}

// --- state -----------------------------------------------------------------

namespace WS_SGNodeBaseImpl {
// Each level receives its direct parent's own active flag. The setter comes in as a callback
// because m_bParentActive is protected: the lambda in SetActive, written inside a member function,
// may reach it.
void PropagateParentActive(WS_SGNodeBase* pNode, bool bActive, void (*pfnSet)(WS_SGNodeBase*, bool)) {
  for (WS_SGNodeBase* p = pNode->GetFirstChild(); p; p = p->GetNextSibling()) {
    pfnSet(p, bActive);
    PropagateParentActive(p, p->IsActive(), pfnSet);
  }
}
}  // namespace WS_SGNodeBaseImpl

void WS_SGNodeBase::SetActive(bool bActive) {
  if (m_bActive == bActive) return;
  m_bActive = bActive;
  WS_SGNodeBaseImpl::PropagateParentActive(this, bActive, [](WS_SGNodeBase* p, bool b) { p->m_bParentActive = b; });
  // Raises every bit except the forced one, so the next pass that gets through rebuilds the
  // transform.
  SetFlags(WS_SGFLAG_ALL);
}

// --- transform ---------------------------------------------------------------

XMatrix4f WS_SGNodeBase::BuildLocalMatrix() const {
  XMatrix4f m;
  m.SetIdentity();
  m.PostTranslate(-m_Origin.x, -m_Origin.y, -m_Origin.z);
  m.PostRotateZ(m_Angle * 3.1415927f / 180.0f);
  m.PostTranslate(m_Translation.x, m_Translation.y, m_Translation.z);
  return m;
}

void WS_SGNodeBase::UpdatePass(const uint32_t* pParentFlags, bool bParentActive, const XMatrix4f& parentMatrix,
                               float fParentAngle, bool bRuntime) {
  // Parent bits are merged before the early return below, so a change made while the branch is
  // inactive is remembered until the node is updated again. A parent's redraw bit alone is not
  // passed on; its parent bit turns into parent plus redraw.
  if (pParentFlags && *pParentFlags) {
    const uint32_t u = *pParentFlags;
    if (u & WS_SGFLAG_POSITION) SetFlags(WS_SGFLAG_POSITION);
    if (u & WS_SGFLAG_ANGLE) SetFlags(WS_SGFLAG_ANGLE);
    if (u & WS_SGFLAG_SCALE) SetFlags(WS_SGFLAG_SCALE);
    if (u & WS_SGFLAG_PARENT) SetFlags(WS_SGFLAG_PARENT | WS_SGFLAG_REDRAW);
  }
  m_bParentActive = bParentActive;
  // It is the parent's state that stops the pass, not the node's own: an inactive node under an
  // active parent still gets its matrix, and its children are told that their parent is inactive.
  // A forced node gets through once, since the forced bit is cleared at the end.
  if (!bParentActive && !(m_uFlags & WS_SGFLAG_FORCED)) return;
  if (m_uFlags & WS_SGFLAG_TRANSFORM) {
    const XMatrix4f local = BuildLocalMatrix();
    m_fWorldAngle = m_Angle + fParentAngle;
    m_WorldMatrix.SetProduct(local, parentMatrix);
    // Taken before the truncation, so m_FinalPos keeps the fraction. At x = 12.75 it stays 12.75
    // while the matrix holds 12; -3.7 becomes -3, as truncation goes toward zero. Children build
    // on the truncated matrix.
    m_FinalPos = m_WorldMatrix.GetTranslation();
    // Whole-number placement keeps textures on pixel centres.
    m_WorldMatrix.m41 = std::trunc(m_WorldMatrix.m41);
    m_WorldMatrix.m42 = std::trunc(m_WorldMatrix.m42);
    m_WorldMatrix.m43 = std::trunc(m_WorldMatrix.m43);
  }
  if (m_uFlags & (WS_SGFLAG_TRANSFORM | WS_SGFLAG_REDRAW)) MarkGraphDirty();
  // A copy of the bits as they stand after the merge; the children need them before this node
  // clears its own.
  const uint32_t uFlags = m_uFlags;
  const bool bChildParentActive = bParentActive ? m_bActive : false;
  for (WS_SGNodeBase* p = m_pFirstChild; p; p = p->m_pNextSibling) {
    if (bRuntime)
      p->UpdateRuntime(&uFlags, bChildParentActive, m_WorldMatrix, m_fWorldAngle);
    else
      p->Update(&uFlags, bChildParentActive, m_WorldMatrix, m_fWorldAngle);
  }
  // Redraw and reset bits survive the pass and stay until ClearFlags removes them. A node that
  // returned early keeps all its bits.
  m_uFlags &= ~(WS_SGFLAG_TRANSFORM | WS_SGFLAG_FORCED);
}

void WS_SGNodeBase::Update(const uint32_t* pParentFlags, bool bParentActive, const XMatrix4f& parentMatrix,
                           float fParentAngle) {
  UpdatePass(pParentFlags, bParentActive, parentMatrix, fParentAngle, false);
}

// The same pass, except that the children are entered through UpdateRuntime, so that runtime kinds
// run their own overrides. The base always reports true.
bool WS_SGNodeBase::UpdateRuntime(const uint32_t* pParentFlags, bool bParentActive, const XMatrix4f& parentMatrix,
                                  float fParentAngle) {
  UpdatePass(pParentFlags, bParentActive, parentMatrix, fParentAngle, true);
  return true;
}

bool WS_SGNodeBase::Render() {
  AcquireSelectionUID();
  return true;
}

// An unchanged priority does nothing unless bForce asks for the node to be linked again. Values
// are clamped, so 25 is stored as 20 and -3 as 0.
void WS_SGNodeBase::SetRenderPriority(int32_t iPriority, bool bForce) {
  if (!bForce && iPriority == m_RenderPriority) return;
  // The graph has 21 lists: a priority outside them would index past them.
  if (iPriority < 0) iPriority = 0;
  if (iPriority >= kNumRenderPriorities) iPriority = kNumRenderPriorities - 1;
  // Unlinked while m_RenderPriority still holds the old number; the new one is stored before
  // linking. Without a graph only the number changes.
  if (m_pSceneGraph) m_pSceneGraph->UnlinkRenderList(this);
  m_RenderPriority = iPriority;
  if (m_pSceneGraph) m_pSceneGraph->LinkRenderList(this, iPriority);
}

void WS_SGNodeBase::LinkRenderListRecursive() {
  if (m_pSceneGraph) {
    // Unlinking first keeps a node that is already in a list from being entered twice.
    m_pSceneGraph->UnlinkRenderList(this);
    m_pSceneGraph->LinkRenderList(this, m_RenderPriority);
  }
  for (WS_SGNodeBase* p = m_pFirstChild; p; p = p->m_pNextSibling) p->LinkRenderListRecursive();
}

// The bounds shifted by m_FinalPos, with neither angle nor scale applied, and at the untruncated
// position.
WS_Rect WS_SGNodeBase::GetWorldRect() const {
  return {m_Bounds.Left + m_FinalPos.x, m_Bounds.Top + m_FinalPos.y, m_Bounds.Right + m_FinalPos.x,
          m_Bounds.Bottom + m_FinalPos.y};
}

void WS_SGNodeBase::SetRect(float fLeft, float fTop, float fRight, float fBottom) {
  SetBounds({fLeft, fTop, fRight, fBottom});
}

// Splits a rectangle into a centre and bounds around it: Left 10, Top 50, Right 30, Bottom 10
// gives translation (20, 30) and bounds from -10 to 10 across and -20 to 20 upward. GetRect then
// returns (10, 50, 20, 40). The depth in m_Translation.z is reset to 0.
void WS_SGNodeBase::SetBounds(const WS_Rect& r) {
  const float fHalfW = (r.Right - r.Left) / 2.0f;
  const float fHalfH = (r.Top - r.Bottom) / 2.0f;
  m_Translation = {r.Left + fHalfW, r.Top - fHalfH, 0.0f};
  m_Bounds = {-fHalfW, fHalfH, fHalfW, -fHalfH};
  SetFlags(WS_SGFLAG_POSITION);
}

WS_RectXYWH WS_SGNodeBase::GetRect() const {
  return {m_Translation.x + m_Bounds.Left, m_Translation.y + m_Bounds.Top, m_Bounds.Right - m_Bounds.Left,
          m_Bounds.Top - m_Bounds.Bottom};
}

// An actual move also sets z to 0; a call with the same x and y returns early and leaves z alone.
// SetPosition3D keeps a depth.
void WS_SGNodeBase::SetPosition2D(float x, float y) {
  if (x == m_Translation.x && y == m_Translation.y) return;
  m_Translation = {x, y, 0.0f};
  SetFlags(WS_SGFLAG_POSITION);
}

void WS_SGNodeBase::SetPosition3D(const XVector3f& position) {
  if (WS_SGNodeBaseImpl::SameVector(position, m_Translation)) return;
  m_Translation = position;
  SetFlags(WS_SGFLAG_POSITION);
}

void WS_SGNodeBase::SetZ(float z) {
  if (z == m_Translation.z) return;
  m_Translation.z = z;
  SetFlags(WS_SGFLAG_POSITION);
}

// Raises the position bit even for an equal value; SerialiserIn relies on that.
void WS_SGNodeBase::SetOrigin(float x, float y, float z) {
  m_Origin = {x, y, z};
  SetFlags(WS_SGFLAG_POSITION);
}

void WS_SGNodeBase::SetAngle(float fAngle) {
  if (fAngle == m_Angle) return;
  m_Angle = fAngle;
  SetFlags(WS_SGFLAG_ANGLE);
}

void WS_SGNodeBase::SetScale(float x, float y, float z) {
  if (WS_SGNodeBaseImpl::SameVector({x, y, z}, m_Scale)) return;
  m_Scale = {x, y, z};
  SetFlags(WS_SGFLAG_SCALE);
}

// Uses the node's own scale, not its ancestors', and takes the matrix translation as the centre.
// Bounds of -32 to 32 at scale 2 around (100, 100) give (36, 164, 128, 128).
WS_RectXYWH WS_SGNodeBase::GetScaledBounds() const {
  const float w = (m_Bounds.Right - m_Bounds.Left) * m_Scale.x;
  const float h = (m_Bounds.Top - m_Bounds.Bottom) * m_Scale.y;
  return {m_WorldMatrix.m41 - w / 2.0f, m_WorldMatrix.m42 + h / 2.0f, w, h};
}

// Multiplies each corner as a row vector by the matrix's 2D part, so rotation is included but
// scale is not, as the matrix carries none.
void WS_SGNodeBase::GetBoundsCorners(XVector3f aCorners[4]) const {
  const float ax[4] = {m_Bounds.Left, m_Bounds.Right, m_Bounds.Right, m_Bounds.Left};
  const float ay[4] = {m_Bounds.Top, m_Bounds.Top, m_Bounds.Bottom, m_Bounds.Bottom};
  for (int i = 0; i < 4; ++i) {
    const XMatrix4f& m = m_WorldMatrix;
    aCorners[i] = {ax[i] * m.m11 + ay[i] * m.m21 + m.m41, ax[i] * m.m12 + ay[i] * m.m22 + m.m42, m_ZPos};
  }
}

void WS_SGNodeBase::DrawBounds() {
  // The outline: the four edges as lines on the world system's overlay
  // layer (scene-layer slot 2).
  const WS_System* pWorld = WS_System::PeekInstance();
  // The selection state is not tested here, so that choice is the caller's. Drawing stops at the
  // first line that cannot be added.
  const SceneLayer* pLayer = pWorld ? pWorld->GetSceneLayer(2) : nullptr;
  XVector3f aCorners[4];
  GetBoundsCorners(aCorners);
  static constexpr WS_Colour kOutline{1.0f, 1.0f, 0.0f, 0.5f};
  // Left, top, right and bottom edge, in that order.
  for (int i = 0; i < 4; ++i)
    if (!WS_NodeIcon::AddLine(pLayer, aCorners[(i + 3) % 4], aCorners[i], 1.0f, kOutline, "sceneLayerIndex")) return;
}

// --- reset and copy ------------------------------------------------------------

void WS_SGNodeBase::ResetToDefaults() {
  // The children go first, while m_pFirstChild and the graph pointer are still valid; both are
  // cleared below.
  DeleteChildren();
  SetFlags(WS_SGFLAG_ALL);
  SetFlags(WS_SGFLAG_FORCED);
  m_bActive = true;
  m_bParentActive = true;
  m_bInvisible = false;
  m_bSelected = false;
  m_bEditable = true;
  m_bClickable = true;
  m_bBakeable = false;
  m_bAllowVehicleSpawns = false;
  m_pNextSibling = m_pPrevSibling = m_pParent = m_pFirstChild = m_pLastChild = nullptr;
  m_pSceneGraph = nullptr;
  // The id is forgotten only when there is a world system to hand it back to; otherwise the node
  // keeps it.
  if (m_uSelectionUID != 0) {
    if (WS_System* pWorld = WS_System::PeekInstance()) {
      pWorld->FreeSelectionUID(m_uSelectionUID);
      m_uSelectionUID = 0;
    }
  }
  m_ZPos = 0.0f;
  m_Scale = {1.0f, 1.0f, 1.0f};
  m_FinalPos = {0.0f, 0.0f, 0.0f};
  m_Angle = 0.0f;
  m_WorldMatrix.SetIdentity();
  m_Colour = WS_Colour();
  // The graph pointer is already null, so this only stores the number and links nothing.
  SetRenderPriority(kDefaultRenderPriority, false);
  m_Origin = {0.0f, 0.0f, 0.0f};
  m_Tier = WS_TIER_MID;
  m_ResID = XID();
  m_fWorldAngle = 0.0f;
  m_Bounds = {-32.0f, 32.0f, 32.0f, -32.0f};
  SetOrigin(0.0f, 0.0f, 0.0f);
  SetPosition3D({0.0f, 0.0f, 0.0f});
  m_fSortKey = 0.0f;
}

void WS_SGNodeBase::CopyFrom(const WS_SGNodeBase& source) {
  if (&source == this) return;
  // Cleared before SetRenderPriority below, so the copy enters no render list. Index 0 in the id
  // goes with this: the type is kept, but the copy has no slot in a graph yet.
  m_pSceneGraph = nullptr;
  m_ID = XID(source.m_ID.Type, 0);
  m_uFlags = source.m_uFlags;
  m_bActive = source.m_bActive;
  m_bClickable = source.m_bClickable;
  m_bEditable = source.m_bEditable;
  m_bParentActive = source.m_bParentActive;
  m_bInvisible = source.m_bInvisible;
  m_Bounds = source.m_Bounds;
  m_Translation = source.m_Translation;
  m_Origin = source.m_Origin;
  m_ZPos = source.m_ZPos;
  m_Angle = source.m_Angle;
  m_FinalPos = source.m_FinalPos;
  m_Scale = source.m_Scale;
  m_WorldMatrix = source.m_WorldMatrix;
  SetRenderPriority(source.m_RenderPriority, false);
  m_Colour = source.m_Colour;
  m_ResID = source.m_ResID;
  m_fWorldAngle = source.m_fWorldAngle;
  // Both load pointers are shared with the source, not duplicated; what they point to must outlive
  // the copy.
  m_pLoadSceneID = source.m_pLoadSceneID;
  m_pMissingResIDs = source.m_pMissingResIDs;
  m_bBakeable = source.m_bBakeable;
  m_bAllowVehicleSpawns = source.m_bAllowVehicleSpawns;
  m_Tier = source.m_Tier;
  // Only the pointer is taken over; the copy is not entered in that parent's child list. For a
  // cloned child, AddChild replaces it with the new parent.
  m_pParent = source.m_pParent;
  m_ParentID = source.m_ParentID;
  m_fSortKey = source.m_fSortKey;
  m_Name = source.m_Name;
  m_bSelected = false;
  m_pPrevInList = m_pNextInList = nullptr;
  m_pNextSibling = m_pPrevSibling = nullptr;
  m_uSelectionUID = 0;
  // Each clone goes in at the head, so children A, B, C become C, B, A, and copying the copy
  // restores the order.
  for (const WS_SGNodeBase* p = source.m_pFirstChild; p; p = p->m_pNextSibling) {
    XIDBase* pClone = p->Clone();
    auto* pChild = dynamic_cast<WS_SGNodeBase*>(pClone);
    // Clone returns the id base class, so the kind is checked; a clone that is not a node is
    // deleted here because nobody else owns it.
    if (!pChild) {
      delete pClone;
      continue;
    }
    AddChild(pChild);
  }
}

// --- JSON ----------------------------------------------------------------------

bool WS_SGNodeBase::SerialiserIn(const Json::Value& value) {
  // The notification comes before any parsing, so it also fires for nodes that then fail to load.
  if (WS_System* pWorld = WS_System::PeekInstance())
    if (WS_System::NodeLoadNotify pfnNotify = pWorld->GetNodeLoadNotify()) pfnNotify();
  if (!XIDBase::SerialiserIn(value)) return false;
  const Json::Value& base = WS_Json::Member(value, "WS_SGNodeBase");
  // On this failure the id part has already been read, while the fields below keep their former
  // values.
  if (!base.isObject()) return false;
  using namespace WS_Json;
  m_ResID = XID::FromU32(GetUInt(base, "m_ResID", 0));
  // Only the parent's id is restored; the tree link itself is not made here.
  m_ParentID = XID::FromU32(GetUInt(base, "ParentID", 0));
  SetName(GetString(base, "m_Name", "NoName"));
  SetRenderPriority(GetInt(base, "m_RenderPriority", kDefaultRenderPriority), false);
  m_bActive = GetBool(base, "m_bActive", true);
  m_bParentActive = GetBool(base, "m_bParentActive", true);
  // The defaults for absent keys are not those of ResetToDefaults: a missing m_bInvisible or
  // m_bBakeable reads as true, and a missing m_Tier as 0.
  m_bInvisible = GetBool(base, "m_bInvisible", true);
  m_bSelected = false;
  m_bEditable = GetBool(base, "m_bEditable", true);
  m_bClickable = GetBool(base, "m_bClickable", true);
  m_bBakeable = GetBool(base, "m_bBakeable", true);
  m_bAllowVehicleSpawns = GetBool(base, "m_bAllowVehicleSpawns", false);
  m_ZPos = GetFloat(base, "m_ZPos", 0.0f);
  m_Angle = GetFloat(base, "m_Angle", 0.0f);
  const Json::Value& bounds = Member(base, "m_Bounds");
  if (bounds.isObject())
    m_Bounds = {GetFloat(bounds, "Left", 0.0f), GetFloat(bounds, "Top", 0.0f), GetFloat(bounds, "Right", 0.0f),
                GetFloat(bounds, "Bottom", 0.0f)};
  const XVector3f origin = WS_SGNodeBaseImpl::ReadVector(Member(base, "m_Origin"), 0.0f);
  // The position bit raised here gets the world matrix rebuilt in the next pass; angle,
  // translation and scale are stored directly in this method and raise nothing themselves.
  SetOrigin(origin.x, origin.y, origin.z);
  const Json::Value& translation = Member(base, "m_Translation");
  if (translation.isObject()) {
    m_Translation = WS_SGNodeBaseImpl::ReadVector(translation, 0.0f);
  } else {
    // Older files keep the rectangle instead of the translation.
    const Json::Value& rect = Member(base, "m_Rect");
    if (rect.isObject())
      SetBounds({GetFloat(rect, "x", 0.0f), GetFloat(rect, "y", 0.0f), GetFloat(rect, "w", 1.0f),
                 GetFloat(rect, "h", 1.0f)});
  }
  const Json::Value& finalPos = Member(base, "m_FinalPos");
  if (finalPos.isObject()) m_FinalPos = WS_SGNodeBaseImpl::ReadVector(finalPos, 0.0f);
  const Json::Value& scale = Member(base, "m_Scale");
  // Absent components default to 1, since a 0 would collapse the node; with no scale object the
  // current scale stays.
  if (scale.isObject()) m_Scale = WS_SGNodeBaseImpl::ReadVector(scale, 1.0f);
  const Json::Value& colour = Member(base, "m_Colour");
  if (colour.isObject())
    m_Colour = {GetFloat(colour, "r", 0.0f), GetFloat(colour, "g", 0.0f), GetFloat(colour, "b", 0.0f),
                GetFloat(colour, "a", 0.0f)};
  m_Tier = GetInt(base, "m_Tier", 0);
  return true;
}

// Writes this node alone: children are not included, and the tree shows only in ParentID. World
// matrix and world angle are left out, as an update pass computes them again.
bool WS_SGNodeBase::SerialiserOut(Json::Value& value) const {
  XIDBase::SerialiserOut(value);
  Json::Value& base = value["WS_SGNodeBase"];
  base["m_ResID"] = Json::UInt(m_ResID.ToU32());
  base["m_RenderPriority"] = m_RenderPriority;
  base["ParentID"] = Json::UInt(m_ParentID.ToU32());
  // An empty name is written as "NONE" and so comes back as that text, while an absent key reads
  // as "NoName".
  base["m_Name"] = m_Name.IsEmpty() ? "NONE" : m_Name.c_str();
  base["m_bActive"] = m_bActive;
  base["m_bParentActive"] = m_bParentActive;
  base["m_bInvisible"] = m_bInvisible;
  // Written, but SerialiserIn ignores it and loads every node as unselected.
  base["m_bSelected"] = m_bSelected;
  base["m_bEditable"] = m_bEditable;
  base["m_bClickable"] = m_bClickable;
  base["m_bBakeable"] = m_bBakeable;
  base["m_bAllowVehicleSpawns"] = m_bAllowVehicleSpawns;
  Json::Value& bounds = base["m_Bounds"];
  bounds["Top"] = static_cast<double>(m_Bounds.Top);
  bounds["Bottom"] = static_cast<double>(m_Bounds.Bottom);
  bounds["Left"] = static_cast<double>(m_Bounds.Left);
  bounds["Right"] = static_cast<double>(m_Bounds.Right);
  WS_SGNodeBaseImpl::WriteVector(base["m_Translation"], m_Translation);
  WS_SGNodeBaseImpl::WriteVector(base["m_Origin"], m_Origin);
  base["m_ZPos"] = static_cast<double>(m_ZPos);
  base["m_Angle"] = static_cast<double>(m_Angle);
  WS_SGNodeBaseImpl::WriteVector(base["m_FinalPos"], m_FinalPos);
  WS_SGNodeBaseImpl::WriteVector(base["m_Scale"], m_Scale);
  Json::Value& colour = base["m_Colour"];
  colour["r"] = static_cast<double>(m_Colour.r);
  colour["g"] = static_cast<double>(m_Colour.g);
  colour["b"] = static_cast<double>(m_Colour.b);
  colour["a"] = static_cast<double>(m_Colour.a);
  base["m_Tier"] = m_Tier;
  return true;
}
