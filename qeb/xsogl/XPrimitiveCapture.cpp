/*
 * Packs rectangles into the colour surface of a scene pass by means of a binary tree, and sets up
 * the pass, layers and cameras that draw into it. XPrimitiveCapture::Initialise looks up the pass
 * and both layers, sizes the tree from the surface, attaches the cameras and ends in Reset. The
 * tree owns its nodes; callers only borrow pointers, which die on a merge or a reset. Nodes to be
 * given back can be queued under a mutex and collected later, since the tree itself takes no lock.
 */
#include "qeb/xsogl/XPrimitiveCapture.h"

#include "qeb/xbase/QebAssert.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xsogl/XPrimitiveSystem.h"
#include "qeb/xrm/ScenePass.h"
#include "qeb/xrm/SceneScript.h"

namespace {

// Children go before their parent, because the links to them are read from the parent.
void DestroyNodes(CXPrimitiveCaptureNode* pNode) {
  if (!pNode) return;
  DestroyNodes(pNode->m_pLeftChild);
  DestroyNodes(pNode->m_pRightChild);
  delete pNode;
}

// Returns a free leaf of exactly the requested size, splitting a larger one if needed, or null
// when nothing fits.
CXPrimitiveCaptureNode* InsertInto(CXPrimitiveCaptureNode* pNode, float fW, float fH) {
  // Depth is bounded: every split makes a side strictly smaller, and a
  // node smaller than the request fails at once.
  if (fW <= 0.0f || fH <= 0.0f) return nullptr;
  // Children are created and deleted in pairs, so a node with both is a split one and only its
  // descendants can be handed out. The right side is tried only after the left fails.
  if (pNode->m_pLeftChild && pNode->m_pRightChild) {
    if (CXPrimitiveCaptureNode* p = InsertInto(pNode->m_pLeftChild, fW, fH)) return p;
    return InsertInto(pNode->m_pRightChild, fW, fH);
  }
  if (pNode->m_bInUse || pNode->m_fW < fW || pNode->m_fH < fH) return nullptr;
  if (pNode->m_fW == fW && pNode->m_fH == fH) {
    pNode->m_bInUse = true;
    pNode->m_b3D = false;
    return pNode;
  }
  // The copies inherit the position, size and free state of the parent, so only the links and the
  // cut dimension need changing below.
  auto* pLeft = new CXPrimitiveCaptureNode(*pNode);
  auto* pRight = new CXPrimitiveCaptureNode(*pNode);
  pLeft->m_pParent = pRight->m_pParent = pNode;
  pLeft->m_pLeftChild = pLeft->m_pRightChild = pRight->m_pLeftChild = pRight->m_pRightChild = nullptr;
  // Cuts across the axis with more room to spare. For 64x32 in an empty 256x256 node the spare is
  // 192 by 224, so a 256x32 strip is cut first; the recursion then finds 192 by 0 to spare and
  // cuts the strip to 64x32.
  if (pNode->m_fW - fW > pNode->m_fH - fH) {
    pLeft->m_fW = fW;
    pRight->m_fX += fW;
    pRight->m_fW -= fW;
  } else {
    pLeft->m_fH = fH;
    pRight->m_fY += fH;
    pRight->m_fH -= fH;
  }
  pNode->m_pLeftChild = pLeft;
  pNode->m_pRightChild = pRight;
  // The left side was given the requested value itself, so the exact float comparison succeeds
  // after at most two cuts.
  return InsertInto(pLeft, fW, fH);
}

// Compares addresses only and never reads through pNode.
bool FindNode(const CXPrimitiveCaptureNode* pAt, const CXPrimitiveCaptureNode* pNode) {
  if (!pAt) return false;
  return pAt == pNode || FindNode(pAt->m_pLeftChild, pNode) || FindNode(pAt->m_pRightChild, pNode);
}

}  // namespace

CXPrimitiveCaptureTree::~CXPrimitiveCaptureTree() { DestroyNodes(m_pRoot); }

bool CXPrimitiveCaptureTree::Initialise(float fWidth, float fHeight) {
  // Written as negated >= so that NaN is refused too; exactly 256 is accepted. A refusal leaves
  // the existing tree untouched.
  if (!(fWidth >= 256.0f) || !(fHeight >= 256.0f)) {
    QEB_ASSERT(0 && "You need to define a Capture surface > 256 in size");
    return false;
  }
  // Every node pointer handed out earlier becomes invalid here.
  DestroyNodes(m_pRoot);
  m_fWidth = fWidth;
  m_fHeight = fHeight;
  m_pRoot = new CXPrimitiveCaptureNode;
  m_pRoot->m_fW = fWidth;
  m_pRoot->m_fH = fHeight;
  return true;
}

CXPrimitiveCaptureNode* CXPrimitiveCaptureTree::Insert(float fWidth, float fHeight) {
  QEB_ASSERT(m_pRoot && "m_pRoot");
  if (!m_pRoot) return nullptr;
  return InsertInto(m_pRoot, fWidth, fHeight);
}

bool CXPrimitiveCaptureTree::Holds(const CXPrimitiveCaptureNode* pNode) const {
  return pNode && FindNode(m_pRoot, pNode);
}

// Frees the node and joins empty siblings back into their parent, so that larger requests fit
// again. The node may be deleted on the way, so the caller must drop its pointer.
void CXPrimitiveCaptureTree::Release(CXPrimitiveCaptureNode* pNode) {
  if (!Holds(pNode)) return;
  pNode->m_bInUse = false;
  for (CXPrimitiveCaptureNode* p = pNode->m_pParent; p; p = p->m_pParent) {
    CXPrimitiveCaptureNode* pL = p->m_pLeftChild;
    CXPrimitiveCaptureNode* pR = p->m_pRightChild;
    // Merging needs both children to be free leaves, and stops at the first ancestor where they
    // are not. Releasing the only 64x32 node of a 256x256 tree first restores the 256x32 strip,
    // then the whole root.
    if (p->m_bInUse || !pL || !pR || !pL->IsLeaf() || !pR->IsLeaf() || pL->m_bInUse || pR->m_bInUse) break;
    delete pL;
    delete pR;
    p->m_pLeftChild = p->m_pRightChild = nullptr;
  }
}

bool CXPrimitiveCaptureTree::Reset() {
  if (m_fWidth <= 0.0f) return false;
  return Initialise(m_fWidth, m_fHeight);
}

bool XPrimitiveCapture::Initialise(SceneScript* pScript, const char* pszPass, const char* pszLayer2D,
                                   const char* pszLayer3D) {
  // Once set up, further calls succeed without looking at their arguments. A failed call leaves
  // the flag unset, so it can be repeated.
  if (m_bInitialised) return true;
  m_strPass = pszPass ? pszPass : "";
  m_strLayer2D = pszLayer2D ? pszLayer2D : "";
  m_strLayer3D = pszLayer3D ? pszLayer3D : "";
  if (!pScript) {
    QEB_ASSERT(0 && "You are initialising the XPrimitiveCapture System too early - No Scene Script");
    return false;
  }
  m_pPass = pScript->FindPass(m_strPass.c_str());
  if (!m_pPass) {
    QEB_ASSERT(0 && "You are initialising the XPrimitiveCapture System without Named Pass in SceneScript");
    return false;
  }
  m_pLayer2D = pScript->FindLayer(m_strLayer2D.c_str());
  if (!m_pLayer2D) {
    QEB_ASSERT(0 && "You are initialising the XPrimitiveCapture System without Named Layer in SceneScript");
    return false;
  }
  m_pLayer3D = pScript->FindLayer(m_strLayer3D.c_str());
  if (!m_pLayer3D) {
    QEB_ASSERT(0 && "You are initialising the XPrimitiveCapture System without Named 3D Layer in SceneScript");
    return false;
  }
  // The surface is the colour surface of the pass's canvas; a pass drawn
  // to the display has none, and the tree cannot be sized.
  float fW = 0.0f, fH = 0.0f;
  if (const SceneCanvas* pCanvas = m_pPass->GetCanvas() >= 0
                                       ? pScript->GetCanvas(static_cast<uint32_t>(m_pPass->GetCanvas()))
                                       : nullptr)
    if (const SceneSurface* pSurface =
            pCanvas->iColour >= 0 ? pScript->GetSurface(static_cast<uint32_t>(pCanvas->iColour)) : nullptr) {
      fW = pSurface->iWidth;
      fH = pSurface->iHeight;
    }
  // A missing canvas or colour surface leaves both sizes at zero and is caught here.
  if (fW < 256.0f || fH < 256.0f || !m_Tree.Initialise(fW, fH)) {
    QEB_ASSERT(0 && "Problem initialising the capture Tree for the primitive system --> Bailing out");
    return false;
  }
  m_iLayer2D = m_pLayer2D->GetIndex();
  m_iLayer3D = m_pLayer3D->GetIndex();
  // The scratch cameras, both at the origin looking along +z: the surface
  // in pixels, centred, for the 2-D layer; a perspective of the 3-D field
  // of view with the surface's aspect for the 3-D layer.
  for (XCamera** ppCamera : {&m_pScratchCamera, &m_pScratchCamera3D}) {
    // A camera left from an earlier failed attempt is kept, so its reference is not lost.
    if (*ppCamera) continue;
    IXUnknown* pObject = XCamera::c_class.CreateInstance();
    // This reference belongs to the capture object and is given back in its destructor.
    if (pObject) pObject->AddRef();
    *ppCamera = pObject ? static_cast<XCamera*>(static_cast<IXCamera*>(pObject)) : nullptr;
  }
  QEB_ASSERT(m_pScratchCamera && "m_pScratchCamera");
  QEB_ASSERT(m_pScratchCamera3D && "m_pScratchCamera3D");
  if (!m_pScratchCamera || !m_pScratchCamera3D) return false;
  XPrimitiveSystem::SetCentredOrthoCamera(m_pScratchCamera, fW, fH);
  // A 1024x512 surface gives r = 2, so the vertical extents are half the horizontal ones.
  const float a = GetHalfAngle3D(), r = (fW / 2.0f) / (fH / 2.0f);
  m_pScratchCamera3D->SetFrustum(-a, a, -a / r, a / r, 1.0f, 10000.0f, false);
  m_pScratchCamera3D->SetPosition(XVector3f{0.0f, 0.0f, 0.0f});
  m_pScratchCamera3D->SetLookAt(XVector3f{0.0f, 0.0f, 1.0f});
  m_pLayer2D->SetAttachment(static_cast<IXCamera*>(m_pScratchCamera));
  m_pLayer3D->SetAttachment(static_cast<IXCamera*>(m_pScratchCamera3D));
  Reset();
  m_bInitialised = true;
  return true;
}

XPrimitiveCapture::~XPrimitiveCapture() {
  for (XCamera* pCamera : {m_pScratchCamera, m_pScratchCamera3D})
    if (pCamera) pCamera->Release();
}

// Empties the tree and makes the pass clear to zero again. Nodes held by callers are invalid
// afterwards.
void XPrimitiveCapture::Reset() {
  {
    // The queued nodes go with the tree they belonged to.
    const std::lock_guard<std::mutex> lock(m_QueueLock);
    m_QueuedReleases.clear();
  }
  // There is no root until the tree has been initialised, and then there is nothing to rebuild.
  if (m_Tree.GetRoot()) {
    const bool bResult = m_Tree.Reset();
    QEB_ASSERT(bResult == true);
  }
  m_pCurrentNode = nullptr;
  if (m_pPass) {
    const float afClear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    m_pPass->SetClearColour(afClear);
    m_pPass->SetClearsColour(true);
  }
  m_bPassRan = false;
}

// The first call after a Reset only sets the flag, leaving the clear on; from the second call on
// the clear is off, so what was captured stays on the surface.
void XPrimitiveCapture::Tick() {
  if (!m_bInitialised || !m_pPass) return;
  if (!m_bPassRan)
    m_bPassRan = true;
  else
    m_pPass->SetClearsColour(false);
}

void XPrimitiveCapture::SetCurrentRect(float fX, float fY, float fW, float fH) {
  m_afRect[0] = fX;
  m_afRect[1] = fY;
  m_afRect[2] = fW;
  m_afRect[3] = fH;
}

// Only records the pointer: the node stays in use in the tree until it is passed to the tree's
// Release. Null is ignored, and a node queued twice is listed twice.
void XPrimitiveCapture::QueueRelease(CXPrimitiveCaptureNode* pNode) {
  if (!pNode) return;
  const std::lock_guard<std::mutex> lock(m_QueueLock);
  m_QueuedReleases.push_back(pNode);
}

// The swap empties the queue in one short step, so the caller can work through the nodes without
// holding the lock.
std::vector<CXPrimitiveCaptureNode*> XPrimitiveCapture::TakeQueuedReleases() {
  std::vector<CXPrimitiveCaptureNode*> nodes;
  const std::lock_guard<std::mutex> lock(m_QueueLock);
  nodes.swap(m_QueuedReleases);
  return nodes;
}

// The count may already be out of date on return if another thread uses the queue.
size_t XPrimitiveCapture::GetQueuedReleaseCount() const {
  const std::lock_guard<std::mutex> lock(m_QueueLock);
  return m_QueuedReleases.size();
}
