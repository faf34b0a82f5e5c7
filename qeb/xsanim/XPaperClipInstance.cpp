/*
 * Plays the clips of a paper clip library by rewriting one triangle mesh on the CPU. Initialise
 * makes the shape with vertex arrays large enough for the library's nodes together, builds a first
 * pose and appends the shape to the caller's graph. Play selects a clip, Update turns the clip
 * time into a frame, and BuildFrame writes positions, texture coordinates and colours for it.
 * BuildFrame and GetNodeTransform share NodePlacement, which decodes the packed frame data.
 * Modifiers set per node are laid over the clip's own placement when a frame is built.
 */
#include "qeb/xsanim/XPaperClipInstance.h"

#include <cmath>
#include <cstring>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xmath/XMatrix43f.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xs/XUpdateTransparencyAction.h"
#include "qeb/xs/XVertexDataSet.h"
#include "qeb/xsanim/XSAnimContainers.h"
#include "qeb/xsanim/XSAnimUnit.h"

static const QebClassInfo s_XPaperClipInstanceInfo = {"XPaperClipInstance",
                                                      0,
                                                      sizeof(XPaperClipInstance),
                                                      &CLSID_XPaperClipInstance,
                                                      &g_XSAnimUnit,
                                                      0,
                                                      0,
                                                      0,
                                                      nullptr,
                                                      nullptr};
QebClass XPaperClipInstance::c_class(&s_XPaperClipInstanceInfo, &XPaperClipInstance::c_class,
                                     &QebCreateTracked<XPaperClipInstance>, kCategoryObject, nullptr);

namespace XPaperClipInstanceImpl {

uint32_t Count(const QebArray* p) { return p ? p->GetElementCount() : 0u; }

template <class T>
const T* Items(const QebArray* p) {
  return p ? reinterpret_cast<const T*>(p->GetElements()) : nullptr;
}

// Null past the end or for an empty slot. The cast to T is unchecked, so a caller that needs a
// certain class has to test for it.
template <class T>
T* ItemAt(const QebArray* p, uint32_t i) {
  if (i >= Count(p)) return nullptr;
  IXUnknown* pItem = reinterpret_cast<IXUnknown* const*>(p->GetElements())[i];
  return pItem ? static_cast<T*>(XContainerFromUnknown(pItem)) : nullptr;
}

// AddRef precedes Release, so storing the object that is already in the slot cannot free it.
// Passing null empties the slot.
template <class T>
void HoldCtr(T*& rSlot, T* p) {
  if (p) p->AddRef();
  T* pOld = rSlot;
  rSlot = p;
  if (pOld) pOld->Release();
}

// A value of the frame data, 0 past its end (a short clip is reported when
// its frame is built).
int16_t FrameValue(const XPaperClip* pClip, uint32_t uIndex, bool& rShort) {
  if (uIndex >= Count(pClip->m_FrameData)) {
    rShort = true;
    return 0;
  }
  return Items<int16_t>(pClip->m_FrameData)[uIndex];
}

}  // namespace XPaperClipInstanceImpl

using namespace XPaperClipInstanceImpl;

XPaperClipInstance::~XPaperClipInstance() { ReleaseAll(); }

// The shape and the triangle set hold references of their own, taken with HoldCtr in Initialise,
// so a shape still held elsewhere keeps its geometry.
void XPaperClipInstance::ReleaseAll() {
  HoldCtr(m_pColourSet, static_cast<XColor4ubSet*>(nullptr));
  HoldCtr(m_pTexCoordSet, static_cast<XTexCoord2fSet*>(nullptr));
  HoldCtr(m_pCoordSet, static_cast<XCoord3fSet*>(nullptr));
  HoldCtr(m_pTriangleSet, static_cast<XTriangleSet*>(nullptr));
  HoldCtr(m_pLibrary, static_cast<XPaperClipLibrary*>(nullptr));
  HoldCtr(m_pShape, static_cast<XShape*>(nullptr));
}

uint32_t XPaperClipInstance::GetClipCount() const {
  return m_pLibrary ? Count(m_pLibrary->m_PaperClips) : 0u;
}

// The modifiers are cleared even when the arguments are refused. The shape is appended to the
// graph as the last step, so the failures before it leave the graph unchanged.
HRESULT XPaperClipInstance::Initialise(XPaperClipLibrary* pLibrary, XInteriorNode* pGraph) {
  for (Modifier& m : m_Modifiers) m = Modifier{};
  for (Modifier*& p : m_NodeModifiers) p = nullptr;
  QEB_ASSERT(pLibrary && "Invalid Paper Clip library");
  QEB_ASSERT(pGraph && "Invalid Graph");
  if (!pLibrary || !pGraph) return E_FAIL;
  ReleaseAll();
  HoldCtr(m_pLibrary, pLibrary);
  m_pShape = XSNewContainer<XShape>();
  if (!m_pShape) return E_FAIL;
  HoldCtr(m_pShape->m_pShader, pLibrary->m_Shader);
  TakeShaderClass();
  m_iCurrentClip = 0;
  m_iCurrentFrame = 0;
  m_fLastTime = 0.0f;
  m_fClipTime = 0.0f;
  m_fSpeed = 1.0f;

  // Sized for the nodes together, since one frame can draw them all. Three nodes of 6 positions
  // each give 18 vertices and so 6 triangles.
  uint32_t uVertices = 0;
  const uint32_t uNodes = Count(pLibrary->m_PaperNodes);
  for (uint32_t n = 0; n < uNodes; ++n)
    if (const XPaperNode* pNode = ItemAt<XPaperNode>(pLibrary->m_PaperNodes, n))
      uVertices += Count(pNode->m_Positions);
  m_uVertexCount = uVertices;
  m_pTriangleSet = XSNewContainer<XTriangleSet>();
  m_pCoordSet = XSNewContainer<XCoord3fSet>();
  m_pTexCoordSet = XSNewContainer<XTexCoord2fSet>();
  m_pColourSet = XSNewContainer<XColor4ubSet>();
  if (!m_pTriangleSet || !m_pCoordSet || !m_pTexCoordSet || !m_pColourSet) return E_FAIL;
  if (!XMFImpl::Resize(&m_pCoordSet->m_Coord, uVertices, sizeof(XCoord3f), XMFImpl::kDiscard) ||
      !XMFImpl::Resize(&m_pTexCoordSet->m_TexCoord, uVertices, sizeof(XCoord2f), XMFImpl::kDiscard) ||
      !XMFImpl::Resize(&m_pColourSet->m_Color, uVertices, sizeof(uint32_t), XMFImpl::kDiscard))
    return E_FAIL;
  HoldCtr(m_pTriangleSet->m_pColorSet, static_cast<XColorSet*>(m_pColourSet));
  HoldCtr(m_pTriangleSet->m_pCoordSet, static_cast<XCoordSet*>(m_pCoordSet));
  HoldCtr(m_pTriangleSet->m_pTexCoordSet, static_cast<XTexCoordSet*>(m_pTexCoordSet));
  m_pTriangleSet->m_PrimitiveCount = uVertices / 3u;
  HoldCtr(m_pShape->m_pGeometry, static_cast<XContainer*>(m_pTriangleSet));
  // Never culled for its bounds.
  m_pShape->m_Bounds.Set(XVector3f{0.0f, 0.0f, 0.0f}, 50000.0f);
  m_pShape->m_BoundMode = kUpdateModeStatic;
  // Clip 0 is current here, so the arrays receive its first frame before the shape joins the
  // graph.
  BuildFrame(0);
  XMFImpl::AppendInterface(pGraph, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                           static_cast<IXSerializable*>(static_cast<XContainer*>(m_pShape)));
  return 0;
}

// Shows the frame for the clip time gathered so far and adds this call's step afterwards, so the
// step counts from the next call on. With a frame length of 0.1, a clip time of 0.25 gives frame
// 2. fStep is computed first because m_fLastTime is overwritten below.
HRESULT XPaperClipInstance::Update(float fTime) {
  const float fStep = (fTime - m_fLastTime) * m_fSpeed;
  if (m_bPlaying) {
    const XPaperClip* pClip =
        m_pLibrary ? ItemAt<XPaperClip>(m_pLibrary->m_PaperClips, m_iCurrentClip) : nullptr;
    const float fFrameTime = m_pLibrary ? m_pLibrary->m_FrameTimeLength : 0.0f;
    if (!pClip) {
      QebAssertFailed(__FILE__, __LINE__, "(m_CurrentClip<NumClips) && \"Invalid clip index\"");
      m_bPlaying = false;
    } else if (fFrameTime > 0.0f && pClip->m_NumFrames > 0) {
      // Converting a float outside the range of uint32_t is undefined, hence the explicit bounds
      // below; a NaN fails both tests and takes the same path as a negative time.
      const float fFrames = m_fClipTime / fFrameTime;
      // Negative or huge times land outside the clip and wrap or end there.
      uint32_t uFrame =
          (fFrames >= 0.0f && fFrames < 4294967040.0f) ? static_cast<uint32_t>(fFrames) : 0xFFFFFFFFu;
      const uint32_t n = pClip->m_NumFrames;
      if (uFrame >= n) {
        if (m_bLooping) {
          m_fClipTime = 0.0f;
          uFrame -= n;
          if (uFrame >= n) uFrame = 0;  // a step longer than the whole clip
        } else {
          // Stop sets the current frame to 0, but the last frame is built and recorded below, so
          // GetNodeTransform still agrees with the pose in the mesh.
          Stop();
          uFrame = n - 1;
        }
      }
      BuildFrame(static_cast<int32_t>(uFrame));
      m_iCurrentFrame = static_cast<int32_t>(uFrame);
    }
  }
  // Recorded while nothing plays too, so the next step covers just the time since this call.
  m_fLastTime = fTime;
  if (m_bAdvancing) m_fClipTime += fStep;
  return 0;
}

// Returns the first exact match, or -1. The index is the one that SetNodeModifier and
// GetNodeTransform take.
int32_t XPaperClipInstance::FindNode(const char* pszName) {
  if (!m_pLibrary || !pszName) return -1;
  const uint32_t uNodes = Count(m_pLibrary->m_PaperNodes);
  for (uint32_t n = 0; n < uNodes; ++n) {
    const XPaperNode* pNode = ItemAt<XPaperNode>(m_pLibrary->m_PaperNodes, n);
    if (pNode && std::strcmp(pNode->m_Name.c_str(), pszName) == 0) return static_cast<int32_t>(n);
  }
  return -1;
}

// NodePlacement indexes the flag and offset tables by node without a check, and BuildFrame walks
// the order table the same way, so both depend on this test having passed.
bool XPaperClipInstance::ClipTablesMatch(const XPaperClip* pClip, uint32_t uNodes) const {
  if (Count(pClip->m_ActiveNodeElements) != uNodes) {
    QebAssertFailed(
        __FILE__, __LINE__,
        "(Dummy==NumNodes) && \"Number of active node flags should be the same as the number of nodes\"");
    return false;
  }
  if (Count(pClip->m_NodeOffsets) != uNodes) {
    QebAssertFailed(
        __FILE__, __LINE__,
        "(Dummy==NumNodes) && \"Number of node sizes should be the same as the number of nodes\"");
    return false;
  }
  if (Count(pClip->m_NodeOrder) != uNodes) {
    QebAssertFailed(
        __FILE__, __LINE__,
        "(Dummy==NumNodes) && \"Number of node Order should be the same as the number of nodes\"");
    return false;
  }
  return true;
}

// The frame data starts with 8 values per node: 4 for the matrix, 3 for the move and 1 for the
// texture frame. That is frame 0. Later frames store just what a node's flags name (2 matrix, 1
// move, 4 texture frame), packed in that order, and the rest comes from the node's first 8 values.
// Matrix and move are fixed-point numbers scaled by kFixedScale; the texture frame is a plain
// index. ClipTablesMatch must have passed.
void XPaperClipInstance::NodePlacement(const XPaperClip* pClip, uint32_t uNode, int32_t iFrame,
                                       float* pMatrix, float* pMove, int32_t* piTexFrame) const {
  bool bShort = false;
  const uint32_t uNodes = Count(pClip->m_ActiveNodeElements);
  const uint16_t uFlags = iFrame > 0 ? Items<uint16_t>(pClip->m_ActiveNodeElements)[uNode] : uint16_t{0};
  const uint32_t uBase = uNode * 8u;
  // With 3 nodes, a frame size of 10 and a node offset of 4, frame 2 starts at 3 x 8 + 10 x 1 + 4
  // = 38. If that is node 1 with flags 3, its matrix is at 38 to 41, its move at 42 to 44, and its
  // texture frame comes from 1 x 8 + 7 = 15.
  uint32_t uAt = iFrame > 0
                     ? uNodes * 8u +
                           static_cast<uint32_t>(pClip->m_FrameNodeSize) * static_cast<uint32_t>(iFrame - 1) +
                           Items<uint16_t>(pClip->m_NodeOffsets)[uNode]
                     : 0u;
  for (uint32_t i = 0; i < 4; ++i)
    pMatrix[i] = static_cast<float>((uFlags & 2u) ? FrameValue(pClip, uAt + i, bShort)
                                                  : FrameValue(pClip, uBase + i, bShort)) *
                 kFixedScale;
  // The position moves on only past values that are present, since absent ones take no room in the
  // frame.
  if (uFlags & 2u) uAt += 4;
  for (uint32_t i = 0; i < 3; ++i)
    pMove[i] = static_cast<float>((uFlags & 1u) ? FrameValue(pClip, uAt + i, bShort)
                                                : FrameValue(pClip, uBase + 4 + i, bShort)) *
               kFixedScale;
  if (uFlags & 1u) uAt += 3;
  *piTexFrame = (uFlags & 4u) ? FrameValue(pClip, uAt, bShort) : FrameValue(pClip, uBase + 7, bShort);
  if (bShort) QebAssertFailed(__FILE__, __LINE__, "frame data holds every value the clip's tables name");
}

// Poses the mesh for one frame of the current clip. Nodes are written in m_NodeOrder order, so
// that table decides which triangles come first in the arrays. A node that cannot be used is
// reported and takes up no vertices.
void XPaperClipInstance::BuildFrame(int32_t iFrame) {
  QEB_ASSERT(m_pCoordSet && "Need to setup the CoordSet first in the initialise function");
  QEB_ASSERT(m_pTexCoordSet && "Need to setup the TexCoordSet first in the initialise function");
  QEB_ASSERT(m_pLibrary && "Need to setup the PaperClipLibrary first in the initialise function");
  if (!m_pCoordSet || !m_pTexCoordSet || !m_pColourSet || !m_pLibrary) return;
  const XPaperClip* pClip = ItemAt<XPaperClip>(m_pLibrary->m_PaperClips, m_iCurrentClip);
  const uint32_t uNodes = Count(m_pLibrary->m_PaperNodes);
  if (!pClip || !ClipTablesMatch(pClip, uNodes)) return;
  auto* pPositions = XMFImpl::Resize(&m_pCoordSet->m_Coord, m_uVertexCount, sizeof(XCoord3f), 0);
  auto* pUVs = XMFImpl::Resize(&m_pTexCoordSet->m_TexCoord, m_uVertexCount, sizeof(XCoord2f), 0);
  auto* pColours = XMFImpl::Resize(&m_pColourSet->m_Color, m_uVertexCount, sizeof(uint32_t), 0);
  if (m_uVertexCount != 0 && (!pPositions || !pUVs || !pColours)) return;
  auto* pOutPos = reinterpret_cast<XCoord3f*>(pPositions);
  auto* pOutUV = reinterpret_cast<XCoord2f*>(pUVs);
  auto* pOutColour = reinterpret_cast<uint32_t*>(pColours);
  const XCoord4f* pFrameUVs = Items<XCoord4f>(m_pLibrary->m_FrameUVs);
  const uint32_t uFrameUVs = Count(m_pLibrary->m_FrameUVs);
  const uint8_t* pOrder = Items<uint8_t>(pClip->m_NodeOrder);
  uint32_t v = 0;
  for (uint32_t i = 0; i < uNodes; ++i) {
    const uint32_t n = pOrder[i];
    const XPaperNode* pNode = n < uNodes ? ItemAt<XPaperNode>(m_pLibrary->m_PaperNodes, n) : nullptr;
    if (!pNode) {
      QebAssertFailed(__FILE__, __LINE__, "NodeOrder names a node of the library");
      continue;
    }
    const uint32_t k = Count(pNode->m_UVs);
    if (k == 0) continue;
    // Positions and texture coordinates come in pairs; a node whose counts
    // differ, or more vertices than were counted, would write past the arrays.
    if (Count(pNode->m_Positions) != k || v + k > m_uVertexCount) {
      QebAssertFailed(__FILE__, __LINE__, "a paper node has one texture coordinate per position");
      continue;
    }
    float m[4];
    float t[3];
    int32_t iTexFrame = 0;
    NodePlacement(pClip, n, iFrame, m, t, &iTexFrame);
    const Modifier* pMod = n < kMaxNodes ? m_NodeModifiers[n] : nullptr;
    // A bad index is reported but the node is still written; the zero rectangle puts its texture
    // coordinates at 0, 0.
    if (iTexFrame < 0 || static_cast<uint32_t>(iTexFrame) >= uFrameUVs) {
      QebAssertFailed(__FILE__, __LINE__, "(uint)Frame<NumFrameUVs && \"Invalid Texture frame index\"");
      iTexFrame = -1;
    }
    const XCoord4f frame = iTexFrame >= 0 ? pFrameUVs[iTexFrame] : XCoord4f{0.0f, 0.0f, 0.0f, 0.0f};
    const uint32_t uColour = pMod ? pMod->uColour : 0xFFFFFFFFu;
    const XCoord3f* pSource = Items<XCoord3f>(pNode->m_Positions);
    const XCoord2f* pSourceUV = Items<XCoord2f>(pNode->m_UVs);
    for (uint32_t j = 0; j < k; ++j) {
      const XCoord3f& s = pSource[j];
      XCoord3f o;
      // The 2 x 2 matrix acts on y and z for kPaperAxis_X and on x and y otherwise; the third
      // coordinate passes through unchanged.
      if (m_pLibrary->m_Axis == kPaperAxis_X)
        o = XCoord3f{s.x, m[0] * s.y + m[1] * s.z, m[2] * s.y + m[3] * s.z};
      else
        o = XCoord3f{m[0] * s.x + m[1] * s.y, m[2] * s.x + m[3] * s.y, s.z};
      // The modifier's rotation comes before the node's move is added, so the node turns about its
      // own origin and not the mesh's. With fCos 0 and fSin 1, the pair (1, 0) becomes (0, -1).
      // The temporaries are needed because both results read both old values.
      if (pMod) {
        if (m_pLibrary->m_Axis == kPaperAxis_X) {
          const float y = pMod->fCos * o.y + pMod->fSin * o.z;
          const float z = pMod->fCos * o.z - pMod->fSin * o.y;
          o.y = y;
          o.z = z;
        } else {
          const float x = pMod->fCos * o.x + pMod->fSin * o.y;
          const float y = pMod->fCos * o.y - pMod->fSin * o.x;
          o.x = x;
          o.y = y;
        }
      }
      o.x += t[0];
      o.y += t[1];
      o.z += t[2];
      if (pMod) {
        o.x += pMod->fX;
        o.y += pMod->fY;
      }
      pOutColour[v + j] = uColour;
      // The frame rectangle holds an offset in x and y and a scale in z and w. With x = 0.25 and z
      // = 0.5, a node coordinate of 1 becomes 1 x 0.5 + 0.25 = 0.75.
      pOutUV[v + j] = XCoord2f{pSourceUV[j].x * frame.z + frame.x, pSourceUV[j].y * frame.w + frame.y};
      pOutPos[v + j] = o;
    }
    v += k;
  }
  m_pCoordSet->SetChanged();
  m_pTexCoordSet->SetChanged();
  m_pColourSet->SetChanged();
}

// Gives the clip's own placement of a node, without the modifier that BuildFrame adds. The frame
// is the one Update last recorded, or 0 after Initialise or Stop.
HRESULT XPaperClipInstance::GetNodeTransform(int32_t iNode, XMatrix43f* pOut) {
  QEB_ASSERT((iNode >= 0) && "Invalid node ID");
  const uint32_t uNodes = m_pLibrary ? Count(m_pLibrary->m_PaperNodes) : 0u;
  if (iNode < 0 || static_cast<uint32_t>(iNode) >= uNodes) {
    QebAssertFailed(__FILE__, __LINE__, "(uNodeID < NumNodes) && \"Invalid Node ID\"");
    return E_FAIL;
  }
  const XPaperClip* pClip = ItemAt<XPaperClip>(m_pLibrary->m_PaperClips, m_iCurrentClip);
  if (!pOut || !pClip || !ClipTablesMatch(pClip, uNodes)) return E_FAIL;
  float m[4];
  float t[3];
  int32_t iTexFrame = 0;
  NodePlacement(pClip, static_cast<uint32_t>(iNode), m_iCurrentFrame, m, t, &iTexFrame);
  *pOut = XMatrix43f{};
  // The translation sits in the fourth row, so points multiply as row vectors and the 2 x 2 values
  // go in transposed. With m[1] in m21, x becomes m[0] x + m[1] y + t[0], the same sum as in
  // BuildFrame.
  if (m_pLibrary->m_Axis == kPaperAxis_Z) {
    pOut->m11 = m[0];
    pOut->m21 = m[1];
    pOut->m12 = m[2];
    pOut->m22 = m[3];
  } else {
    pOut->m22 = m[0];
    pOut->m32 = m[1];
    pOut->m23 = m[2];
    pOut->m33 = m[3];
  }
  pOut->m41 = t[0];
  pOut->m42 = t[1];
  pOut->m43 = t[2];
  return 0;
}

// The index is not tested here: for one past the library's clips, the next Update reports it and
// stops playing.
HRESULT XPaperClipInstance::Play(uint32_t uClip, bool bLoop) {
  m_iCurrentClip = static_cast<int32_t>(uClip);
  m_bLooping = bLoop;
  m_bPlaying = true;
  m_bAdvancing = true;
  return 0;
}

// Nothing is rebuilt here, so the mesh keeps the pose it was last given.
HRESULT XPaperClipInstance::Stop() {
  m_bPlaying = false;
  m_iCurrentFrame = 0;
  return 0;
}

XContainer* XPaperClipInstance::GetShader() { return m_pShape ? m_pShape->m_pShader : nullptr; }

// Fails before Initialise has made the shape. The transparency class is taken again because the
// shape's flags have to follow the new shader.
HRESULT XPaperClipInstance::SetShader(XContainer* pShader) {
  if (!m_pShape) return E_FAIL;
  HoldCtr(m_pShape->m_pShader, pShader);
  TakeShaderClass();
  return 0;
}

void XPaperClipInstance::TakeShaderClass() {
  // The shape is made here, after the load-time preparation that gives the
  // loaded shapes their classes, so it takes its shader's: a blended one
  // draws among the blended shapes (the passes that draw only those).
  XContainer* pShader = m_pShape->m_pShader;
  // Without a shader, or with one not derived from XShader, the class is 0. The callers make sure
  // that m_pShape exists.
  const uint32_t uClass = pShader != nullptr && pShader->GetClass()->IsKindOf(&XShader::c_class)
                              ? XSTransparencyOf(static_cast<const XShader*>(pShader)->m_Flags)
                              : 0u;
  m_pShape->m_Flags = XSWithTransparency(m_pShape->m_Flags, uClass);
}

// Changes the first texture stage inside the shader itself. Initialise gives the shape the
// library's shader object and not a copy, so other users of that shader get the new texture too,
// unless SetShader has given this shape a different one.
HRESULT XPaperClipInstance::SetTexture(XImage* pImage) {
  XContainer* pShader = GetShader();
  if (!pShader || !pShader->GetClass()->IsKindOf(&XSimpleShader::c_class)) return E_FAIL;
  XTextureStage* pStage = ItemAt<XTextureStage>(static_cast<XSimpleShader*>(pShader)->m_TextureStages, 0);
  if (!pStage || !pStage->GetClass()->IsKindOf(&XTextureMap::c_class)) return E_FAIL;
  HoldCtr(static_cast<XTextureMap*>(pStage)->m_Texture, pImage);
  return 0;
}

// Null can mean an empty texture slot as well as a shader or first stage of another class. The
// pointer is returned without adding a reference.
XImage* XPaperClipInstance::GetTexture() {
  XContainer* pShader = GetShader();
  if (!pShader || !pShader->GetClass()->IsKindOf(&XSimpleShader::c_class)) return nullptr;
  XTextureStage* pStage = ItemAt<XTextureStage>(static_cast<XSimpleShader*>(pShader)->m_TextureStages, 0);
  if (!pStage || !pStage->GetClass()->IsKindOf(&XTextureMap::c_class)) return nullptr;
  return static_cast<XTextureMap*>(pStage)->m_Texture;
}

// The node is pointed at a slot of m_Modifiers, so nodes assigned the same uModifier share its
// values, and a call for one changes the others as well. The result shows when the next frame is
// built.
HRESULT XPaperClipInstance::SetNodeModifier(int32_t iNode, uint32_t uModifier, float fX, float fY,
                                            float fAngle, uint32_t uColour) {
  if (uModifier >= kMaxModifiers) {
    QebAssertFailed(__FILE__, __LINE__,
                    "ModifierID<kMaxModifiers && \"Invalid Modifier ID, set the number of modifiers for this "
                    "mesh first\"");
    return E_FAIL;
  }
  // The index is tested against the modifier table's limit and not against the library's nodes; a
  // modifier on an index that no node has is stored without effect.
  if (iNode < 0 || static_cast<uint32_t>(iNode) >= kMaxNodes) {
    QebAssertFailed(__FILE__, __LINE__, "NodeID < 64");
    return E_FAIL;
  }
  Modifier& m = m_Modifiers[uModifier];
  m = Modifier{1.0f, 0.0f, fX, fY, uColour};
  if (std::fabs(fAngle) > 1e-9f) {
    m.fCos = std::cos(fAngle);
    m.fSin = std::sin(fAngle);
  }
  m_NodeModifiers[iNode] = &m;
  ++m_iModifierAssignments;
  return 0;
}

// The counter rises with each assignment, even a repeated one for the same node, and serves to
// skip the loop when there is nothing to clear. The slots keep their values, but nodes no longer
// point at them.
HRESULT XPaperClipInstance::ClearNodeModifiers() {
  if (m_iModifierAssignments != 0)
    for (Modifier*& p : m_NodeModifiers) p = nullptr;
  m_iModifierAssignments = 0;
  return 0;
}
