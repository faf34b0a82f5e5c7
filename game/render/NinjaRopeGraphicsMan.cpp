/*
 * Turns a shared table of rope points into a textured strip of quads once per frame, using one set
 * of scene objects per rope kind. GraphicalUpdate drives it: it builds the sets through
 * BuildResources when none exist, lets the RopeRibbon walk the table, switches visibility with
 * ShowKind, has DrawRibbon copy the result into preallocated buffers, and clears the table. All
 * kinds share the one ribbon, so its contents belong to the current kind only. m_bInitialised
 * tells whether the sets exist; ReleaseResources clears both together, so the next graphical
 * update can build again.
 */
#include "game/render/NinjaRopeGraphicsMan.h"

#include <algorithm>
#include <cmath>

#include "game/app/GameApp.h"
#include "game/render/ShaderUniform.h"
#include "game/tasktree/GameUnit.h"
#include "qeb/qebhelp/CRm.h"
#include "qeb/xapp/BaseTask.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XResourceLog.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/XBitmapDescriptor.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xrm/XMeshInstance.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XGraphSet.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xs/XUniform.h"
#include "qeb/xs/XVertexDataSet.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "qeb/xsogl/XGLDefs.h"
#include "sys/base/SysPath.h"

static const QebClassInfo s_NinjaRopeGraphicsManInfo = {"NinjaRopeGraphicsMan",
                                                        0,
                                                        sizeof(NinjaRopeGraphicsMan),
                                                        &CLSID_NinjaRopeGraphicsMan,
                                                        &g_GameUnit,
                                                        0,
                                                        0,
                                                        0,
                                                        nullptr,
                                                        nullptr};
XEntityClass NinjaRopeGraphicsMan::c_class(&s_NinjaRopeGraphicsManInfo, &BaseManager::c_class,
                                           &QebCreateTracked<NinjaRopeGraphicsMan>, kCategoryEntity, nullptr);

NinjaRopeGraphicsMan::NinjaRopeGraphicsMan() {
  // A second instance is reported, and the pointer then moves to it, so GetInstance answers the
  // newest manager.
  if (c_pTheInstance != nullptr) QebAssertFailed("NinjaRopeGraphicsMan", __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
}

NinjaRopeGraphicsMan::~NinjaRopeGraphicsMan() {
  // Only the registered instance clears the pointer; an older one that goes later must not wipe
  // out its successor's registration.
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

namespace NinjaRopeGraphicsManDetail {
// Indexed by kind, with one entry more than there are real kinds: KindName accepts
// kRopeGraphics_RopeMax itself, while KindFromName stops before it and so never answers that
// value.
const char* const kKindNames[kRopeGraphics_RopeMax + 1] = {
    "kRopeGraphics_NinjaRope", "kRopeGraphics_NinjaRopePro", "kRopeGraphics_EasyModeRope",
    "kRopeGraphics_GoatTongue", "kRopeGraphics_RopeMax"};
// The rows must stay in the order of RopeGraphicsKind, since the kind is the index: kind 3, the
// goat tongue, reads the "GoatRope" row. The columns are the grapple mesh, rope mesh, shape name
// and texture.
const RopeKindNames kKindResources[kRopeGraphics_RopeMax] = {
    {"NinjaropeGrapple", "NinjaRope", "NinjaRopeShape", "WE_NinjaRope_01"},
    {"NinjaropeGrapple_002", "NinjaRope_002", "NinjaRopeShape_002", "WE_NinjaRope_03"},
    {"NinjaropeGrapple_003", "NinjaRope_003", "NinjaRopeShape_003", "WE_NinjaRope_05"},
    {"WE_GoatToungueTip_01", "GoatRope", "GoatRopeShape", "WE_GoatTongueRope_01"},
};

// The list named by the field offset takes a reference of its own, so callers can let their local
// pointers go out of scope after the append.
void AppendTo(XContainer* pOwner, uint32_t uOffset, XContainer* pItem) {
  XMFImpl::AppendInterface(pOwner, uOffset, static_cast<IXSerializable*>(pItem));
}

// A vertex data set of the ribbon: every vertex of the rope's quads.
QebPtr<XPsVertexDataSet> NewVertexData(const char* pszName, int32_t iDimensions, const float* pInitial) {
  // Attach takes over the count the new object was made with. Each failure answers an empty
  // pointer, which BuildKind tests for both sets at once. pInitial must hold kMaxVertices times
  // iDimensions floats, because the whole buffer is filled from it.
  QebPtr<XPsVertexDataSet> pData;
  pData.Attach(XSNewContainer<XPsVertexDataSet>());
  if (!pData) return pData;
  pData->m_PsParameterName = pszName;
  pData->m_Format = static_cast<int32_t>(XGL_FLOAT);
  pData->m_Dimensions = iDimensions;
  pData->m_ElementCount = static_cast<int32_t>(RopeRibbon::kMaxVertices);
  pData->m_Dynamic = 1;
  pData->m_Modifiable = 1;
  const uint32_t uFloats = RopeRibbon::kMaxVertices * static_cast<uint32_t>(iDimensions);
  // The element size passed here is 1, so the length is in bytes: for n vertices of 3 floats that
  // is 12n. The buffer has its full size from the start, which lets DrawRibbon overwrite it each
  // frame without resizing.
  auto* pOut =
      reinterpret_cast<float*>(XMFImpl::Resize(&pData->m_Data, uFloats * sizeof(float), 1, XMFImpl::kDiscard));
  if (pOut == nullptr) return QebPtr<XPsVertexDataSet>();
  std::copy(pInitial, pInitial + uFloats, pOut);
  return pData;
}

// A mesh instance of the resource on the rope's layer (E_FAIL for another
// kind of resource).
HRESULT CreateMesh(const char* pszName, QebPtr<XMeshInstance>& rpOut) {
  XResourceInstance* pMade = nullptr;
  HRESULT hRes = Rm::CreateInstance(pszName, pMade, NinjaRopeGraphicsMan::kRopeLayer, true);
  // A call that reports success but hands back nothing still counts as a failure, so S_OK from
  // here means that a mesh was stored.
  if (pMade == nullptr) return FAILED(hRes) ? hRes : E_FAIL;
  if (pMade->GetResourceType() == kRDT_Mesh) {
    rpOut = static_cast<XMeshInstance*>(pMade);
  } else {
    hRes = E_FAIL;
  }
  // rpOut holds its own reference by now, so the one from the creation is given back. For another
  // resource type this is the only reference taken here, and the instance is dropped with it.
  pMade->Release();
  return hRes;
}

// Null for a missing data set or one without a buffer, which lets DrawRibbon skip the copy instead
// of testing both itself.
float* VertexFloats(XPsVertexDataSet* pData) {
  return pData != nullptr && pData->m_Data != nullptr ? reinterpret_cast<float*>(pData->m_Data->GetElements())
                                                       : nullptr;
}
}  // namespace NinjaRopeGraphicsManDetail

// An index outside the table falls back to row 0, so the reference is valid for any input: -1 and
// 4 both answer the ninja rope's names.
const RopeKindNames& NinjaRopeGraphicsMan::KindResources(int32_t iKind) {
  return NinjaRopeGraphicsManDetail::kKindResources[iKind >= 0 && iKind < kRopeGraphics_RopeMax ? iKind : 0];
}

HRESULT NinjaRopeGraphicsMan::CreateRopeMesh(IXUnknown* pGraphSet) {
  IXGraphSet* pSet = nullptr;
  if (pGraphSet == nullptr ||
      FAILED(pGraphSet->QueryInterface(IID_IXGraphSet, reinterpret_cast<void**>(&pSet))) || pSet == nullptr)
    return E_FAIL;
  IXUnknown* pRootObject = nullptr;
  // A root that is already there is kept, but it must be an interior node, as the ribbon's shape
  // is added to its child list. The class is tested before the root's reference is given back.
  HRESULT hr = pSet->GetGraphOfType(&GUID_MeshRootNode, 0, &pRootObject);
  if (SUCCEEDED(hr) && pRootObject != nullptr) {
    XContainer* pRoot = XContainerFromUnknown(pRootObject);
    const bool bInterior = pRoot != nullptr && pRoot->GetClass()->IsKindOf(&XInteriorNode::c_class);
    pRootObject->Release();
    pSet->Release();
    return bInterior ? S_OK : E_FAIL;
  }
  // No root yet: an empty one, which the rope's shape is hung below.
  QebPtr<XInteriorNode> pNode;
  pNode.Attach(XSNewContainer<XInteriorNode>());
  hr = pNode ? pSet->AddGraph(&GUID_MeshRootNode, static_cast<IXSerializable*>(pNode.Get()), "NinjaRope")
             : E_OUTOFMEMORY;
  pSet->Release();
  return hr;
}

// Like the three getters below, answers null both for an index outside the kinds and for a kind
// not built yet. The pointer is not counted for the caller and can go stale after ReleaseGraphics
// or Initialize.
XMeshInstance* NinjaRopeGraphicsMan::GetRopeMesh(int32_t iKind) const {
  return iKind >= 0 && iKind < kRopeGraphics_RopeMax ? m_Kinds[iKind].pRope.Get() : nullptr;
}
XMeshInstance* NinjaRopeGraphicsMan::GetGrappleMesh(int32_t iKind) const {
  return iKind >= 0 && iKind < kRopeGraphics_RopeMax ? m_Kinds[iKind].pGrapple.Get() : nullptr;
}
XPsShape* NinjaRopeGraphicsMan::GetRopeShape(int32_t iKind) const {
  return iKind >= 0 && iKind < kRopeGraphics_RopeMax ? m_Kinds[iKind].pShape.Get() : nullptr;
}
XPsGeoSet* NinjaRopeGraphicsMan::GetRopeGeometry(int32_t iKind) const {
  return iKind >= 0 && iKind < kRopeGraphics_RopeMax ? m_Kinds[iKind].pGeometry.Get() : nullptr;
}

// Fills the kind step by step and returns false at the first failure, leaving what was already
// made in place; BuildResources then drops every kind, so no half-built one is kept.
bool NinjaRopeGraphicsMan::BuildKind(int32_t iKind, KindDrawing& kind) {
  using namespace NinjaRopeGraphicsManDetail;
  const RopeKindNames& names = KindResources(iKind);
  HRESULT hRes = CreateMesh(names.pszGrappleMesh, kind.pGrapple);
  if (FAILED(hRes) || !kind.pGrapple) {
    QebAssertFailed("NinjaRopeGraphicsMan", __LINE__, "((HRESULT)(hRes) >= 0)");
    return false;
  }
  hRes = CreateMesh(names.pszRopeMesh, kind.pRope);
  if (FAILED(hRes) || !kind.pRope) {
    QebAssertFailed("NinjaRopeGraphicsMan", __LINE__, "XSUCCEEDED(hRes)");
    return false;
  }
  for (XMeshInstance* pMesh : {kind.pGrapple.Get(), kind.pRope.Get()}) {
    // Both meshes start at the origin and hidden. DrawRibbon later moves only the grapple: the
    // rope's mesh stays put, and the ribbon's vertices carry the rope's position themselves.
    pMesh->SetPosition(XVector3f{0.0f, 0.0f, 0.0f}, true);
    pMesh->SetRotation(XVector3f{0.0f, 0.0f, 0.0f}, true);
    pMesh->SetVisible(false);
  }
  // The rope's texture, repeating along the rope.
  XBaseResourceDescriptor* pTextureResource = Rm::FindDescriptor(names.pszRopeTexture);
  // The type is tested before the cast, so a resource of that name that is not a bitmap is
  // reported just like a missing one.
  XOglTextureMap* pMap = pTextureResource != nullptr && pTextureResource->GetType() == kRDT_Bitmap
                             ? static_cast<XBitmapDescriptor*>(pTextureResource)->GetImage()
                             : nullptr;
  if (pMap == nullptr) {
    QebAssertFailed("NinjaRopeGraphicsMan", __LINE__, "Could not find rope texture resource");
    return false;
  }
  pMap->m_AddressModeS = kAddressModeRepeat;
  pMap->m_AddressModeT = kAddressModeRepeat;
  pMap->SetChanged();

  QebPtr<XPsShaderInstance> pShader;
  pShader.Attach(QebNewProgramPairShader("Root.UI.UI_Trans_Emis.Vert", "Root.UI.UI_Trans_Emis.Frag"));
  if (!pShader) return false;
  pShader->m_Name = names.pszRopeShape;
  // Drawn among the transparent shapes of its layer.
  pShader->m_Flags = (pShader->m_Flags & ~6u) | 2u;
  QebPtr<XUniformWorldViewMatrix> pWorldView;
  QebPtr<XUniformWorldViewProjectionMatrix> pWorldViewProjection;
  AddShaderUniform(pShader.Get(), "xWorldView", pWorldView);
  AddShaderUniform(pShader.Get(), "xWorldViewProjection", pWorldViewProjection);
  QebPtr<XPsTextureReference> pTexture;
  pTexture.Attach(XSNewContainer<XPsTextureReference>());
  QebPtr<XCullFace> pCull;
  QebPtr<XDepthTest> pDepth;
  QebPtr<XBlendModeGL> pBlend;
  pCull.Attach(XSNewContainer<XCullFace>());
  pDepth.Attach(XSNewContainer<XDepthTest>());
  pBlend.Attach(XSNewContainer<XBlendModeGL>());
  // All the allocations are tested together here, before the first of them is dereferenced below.
  if (!pWorldView || !pWorldViewProjection || !pTexture || !pCull || !pDepth || !pBlend) return false;
  pTexture->m_PsParameterName = "Emissive1";
  pMap->AddRef();
  pTexture->m_TextureMap = pMap;  // the reference takes that count
  AppendTo(pShader.Get(), QEB_FIELD_OFFSET(XPsShaderInstance, m_Textures), pTexture.Get());
  pCull->m_CullMode = kCullModeOff;
  // The test is on but passes for every depth, so the rope is not cut away by geometry nearer to
  // the camera.
  pDepth->m_CompareFunction = kCompareFunctionAlways;
  pDepth->m_Enable = 1;
  // Ordinary alpha blending: at alpha 0.25 a pixel becomes a quarter rope and three quarters what
  // was there before.
  pBlend->m_SourceFactor = kBlendFactorSrcAlpha;
  pBlend->m_DestFactor = kBlendFactorOneMinusSrcAlpha;
  for (XContainer* pState : {static_cast<XContainer*>(pCull.Get()), static_cast<XContainer*>(pDepth.Get()),
                             static_cast<XContainer*>(pBlend.Get())}) {
    pState->SetChanged();
    AppendTo(pShader.Get(), QEB_FIELD_OFFSET(XPsShaderInstance, m_ShaderAttributes), pState);
  }

  // The geometry: every quad's vertices, the index list of them all, the
  // first frame drawing every quad.
  m_pRibbon->ResetTexCoords();
  // Positions take three floats a vertex and texture coordinates two, and DrawRibbon relies on the
  // same layout. Both sets stay in the kind because their buffers are rewritten for each rope
  // drawn.
  kind.pPositions = NewVertexData("INvert.Position", 3, &m_pRibbon->m_Positions[0][0]);
  kind.pTexCoords = NewVertexData("INvert.TexCoord1", 2, &m_pRibbon->m_TexCoords[0][0]);
  QebPtr<XIndexSet> pIndices;
  pIndices.Attach(XSNewContainer<XIndexSet>());
  kind.pGeometry.Attach(XSNewContainer<XPsGeoSet>());
  if (!kind.pPositions || !kind.pTexCoords || !pIndices || !kind.pGeometry) return false;
  // Here the length counts 16-bit indices, not bytes. Indices of that width reach vertex 65535 at
  // most, which bounds how far RopeRibbon::kMaxVertices can grow. The list is written once;
  // shorter ropes lower the primitive count instead.
  auto* pIndexOut = reinterpret_cast<uint16_t*>(
      XMFImpl::Resize(&pIndices->m_Index, RopeRibbon::kMaxIndices, sizeof(uint16_t), XMFImpl::kDiscard));
  if (pIndexOut == nullptr) return false;
  RopeRibbon::FillIndices(pIndexOut);
  kind.pGeometry->m_Type = kPsGeoType_IndexedTriangles;
  kind.pGeometry->m_PrimitiveCount = 2 * RopeRibbon::kMaxQuads;
  AppendTo(kind.pGeometry.Get(), QEB_FIELD_OFFSET(XPsGeoSet, m_VertexData), kind.pPositions.Get());
  AppendTo(kind.pGeometry.Get(), QEB_FIELD_OFFSET(XPsGeoSet, m_VertexData), kind.pTexCoords.Get());
  kind.pGeometry->m_IndexSet = pIndices.Detach();  // the set takes the reference

  kind.pShape.Attach(XSNewContainer<XPsShape>());
  if (!kind.pShape) return false;
  kind.pShape->m_Name = names.pszRopeShape;
  kind.pShape->m_pShader = pShader.Detach();  // the shape takes both references
  // Unlike the shader, the geometry is also kept in the kind, because DrawRibbon changes its
  // primitive count. The shape therefore needs a count of its own rather than a detached pointer.
  kind.pGeometry->AddRef();
  kind.pShape->m_pGeometry = kind.pGeometry.Get();
  XGroup* pNode = kind.pRope->GetRootGroup();
  if (pNode == nullptr) {
    QEB_ASSERT(pNode);
    return false;
  }
  AppendTo(pNode, QEB_FIELD_OFFSET(XInteriorNode, m_Children), kind.pShape.Get());
  // The rope's mesh is the ribbon's frame: shapeless in its bundle, it has
  // its shape now, under the instance.
  XResourceLog::NoteShapedAtRunTime("grm", names.pszRopeMesh);
  return true;
}

bool NinjaRopeGraphicsMan::BuildResources() {
  bool bOk = true;
  // BuildKind stands before bOk in the condition, so the remaining kinds are still tried after a
  // failure and each reports its own problem. One failed kind is enough to release them all.
  for (int32_t i = 0; i < kRopeGraphics_RopeMax; ++i) bOk = BuildKind(i, m_Kinds[i]) && bOk;
  if (!bOk) {
    QebAssertFailed("NinjaRopeGraphicsMan", __LINE__, "Problem Initialising the Rope Graphics");
    ReleaseResources();
  }
  return bOk;
}

void NinjaRopeGraphicsMan::ReleaseResources() {
  // Assigning an empty KindDrawing drops the references the kind held.
  for (KindDrawing& kind : m_Kinds) kind = KindDrawing();
  m_bInitialised = false;
}

void NinjaRopeGraphicsMan::ShowKind(int32_t iKind, bool bVisible) {
  if (iKind < 0 || iKind >= kRopeGraphics_RopeMax) return;
  // Meshes not built yet are skipped, so this may be called without a display. SetVisible is
  // called only on a real change, although GraphicalUpdate comes here every frame.
  for (XMeshInstance* pMesh : {m_Kinds[iKind].pRope.Get(), m_Kinds[iKind].pGrapple.Get()})
    if (pMesh != nullptr && pMesh->IsVisible() != bVisible) pMesh->SetVisible(bVisible);
}

void NinjaRopeGraphicsMan::DrawRibbon() {
  // The kind indexes the array unchecked; GraphicalUpdate has put it in range before calling.
  KindDrawing& kind = m_Kinds[m_CurrentKind];
  const RopeRibbon& ribbon = *m_pRibbon;
  // Four vertices a quad: 3 quads make 12 vertices, so 36 position floats and 24 texture floats
  // are copied. What a longer rope left further on in the buffers stays there.
  const uint32_t uVertices = 4 * ribbon.m_QuadCount;
  if (float* pOut = NinjaRopeGraphicsManDetail::VertexFloats(kind.pPositions.Get()))
    std::copy(&ribbon.m_Positions[0][0], &ribbon.m_Positions[0][0] + 3 * uVertices, pOut);
  if (float* pOut = NinjaRopeGraphicsManDetail::VertexFloats(kind.pTexCoords.Get()))
    std::copy(&ribbon.m_TexCoords[0][0], &ribbon.m_TexCoords[0][0] + 2 * uVertices, pOut);
  for (XContainer* pChanged : {static_cast<XContainer*>(kind.pPositions.Get()),
                               static_cast<XContainer*>(kind.pTexCoords.Get()),
                               static_cast<XContainer*>(kind.pGeometry.Get())})
    if (pChanged != nullptr) pChanged->SetChanged();
  // Limits the draw to this frame's triangles, leaving out older vertices beyond them.
  if (kind.pGeometry) kind.pGeometry->m_PrimitiveCount = ribbon.GetTriangleCount();
  if (kind.pGrapple) {
    kind.pGrapple->SetPosition(XVector3f{ribbon.m_Grapple[0], ribbon.m_Grapple[1], ribbon.m_Grapple[2]}, false);
    kind.pGrapple->SetRotation(XVector3f{0.0f, 0.0f, ribbon.m_GrappleAngle}, false);
  }
}

int32_t NinjaRopeGraphicsMan::KindFromName(const char* pszName) {
  if (pszName == nullptr) return kRopeGraphics_NinjaRope;
  for (int32_t i = 0; i < kRopeGraphics_RopeMax; ++i)
    if (sys::EqualsNoCase(pszName, NinjaRopeGraphicsManDetail::kKindNames[i])) return i;
  return kRopeGraphics_NinjaRope;
}

const char* NinjaRopeGraphicsMan::KindName(int32_t iKind) {
  if (iKind >= 0 && iKind <= kRopeGraphics_RopeMax) return NinjaRopeGraphicsManDetail::kKindNames[iKind];
  // The negated string literal is false, so this asserts each time it is reached and puts the text
  // into the report.
  QEB_ASSERT(!"[unknown graphics]");
  return "[unknown graphics]";
}

void NinjaRopeGraphicsMan::Initialize() {
  m_ShownKind = m_CurrentKind = kRopeGraphics_NinjaRope;
  m_Polyline.clear();
  m_bVisible = false;
  // Also clears m_bInitialised, so the drawing sets are made again at the next graphical update
  // that finds a scene.
  ReleaseResources();
}

float NinjaRopeGraphicsMan::LogicUpdate(float) { return BaseTask::kLogicUpdateDelay; }

float NinjaRopeGraphicsMan::GraphicalUpdate(float) {
  // SetCurrentKind stores any number, so it is checked here before it indexes m_Kinds: a kind of 7
  // becomes 0.
  if (m_CurrentKind < 0 || m_CurrentKind >= kRopeGraphics_RopeMax) m_CurrentKind = kRopeGraphics_NinjaRope;
  // The drawing resources, once there are resources and a scene to draw
  // them in.
  XGraphicalResourceManager* pResources = XGraphicalResourceManager::c_pTheInstance;
  // Tested on each update until the build succeeds, so a manager created before the scene script
  // exists picks the resources up later.
  if (!m_bInitialised && pResources != nullptr && pResources->IsInitialised() &&
      pResources->GetSceneScript() != nullptr) {
    // m_bInitialised stays false, so the next update tries again. The table is emptied on this
    // path too, or old points could be taken for a new rope.
    if (!BuildResources()) {
      g_RopePoints.Clear();
      return 1.0f;
    }
    m_bInitialised = true;
  }
  // The count is capped at the table's size because it sets how many floats are read into the
  // polyline below.
  const uint32_t uCount =
      g_RopePoints.m_Count < RopePoints::kMaxRopePoints ? g_RopePoints.m_Count : RopePoints::kMaxRopePoints;
  // Fewer than two points make no segment, and Walk is then not called: the ribbon keeps the
  // contents of its last walk.
  const bool bDrawn = uCount >= 2 && m_pRibbon->Walk(g_RopePoints);
  // Logged once in the manager's life, since a bad point would otherwise fill the log every frame;
  // Initialize does not reset the flag.
  if (m_pRibbon->m_bStoppedAtBadPoint && !m_bBadPointTold) {
    m_bBadPointTold = true;
    GameApp::Log(30, "NinjaRopeGraphicsMan", "a rope point is not a finite number: the rope is drawn up to it");
  }
  if (!bDrawn) {
    // No rope this frame: the current kind's rope goes.
    m_bVisible = false;
    m_Polyline.clear();
    ShowKind(m_CurrentKind, false);
    g_RopePoints.Clear();
    return BaseTask::kUpdateNextFrame;
  }
  if (m_CurrentKind != m_ShownKind) {
    // The kind was switched while a rope may be showing, so all the others are hidden, whichever
    // was drawn before.
    for (int32_t i = 0; i < kRopeGraphics_RopeMax; ++i)
      if (i != m_CurrentKind) ShowKind(i, false);
    m_ShownKind = m_CurrentKind;
  }
  ShowKind(m_CurrentKind, true);
  // The rope is drawn by the scene's passes, not by the primitive layers;
  // a frame drawn without a render manager is a fault worth a report. (Its
  // primitive system is part of the render manager, so it is there when
  // the manager is.)
  if (QebGetOpenGLRenderManager() == nullptr) QebAssertFailed("NinjaRopeGraphicsMan", __LINE__, "pRenderManager");
  m_bVisible = true;
  // Two floats a point, so 5 points give 10. All the counted points are taken, even when the
  // ribbon stopped early at a bad one.
  m_Polyline.assign(&g_RopePoints.m_Points[0][0], &g_RopePoints.m_Points[0][0] + 2 * uCount);
  // Without resources the steps above still run, so the polyline and the visible flag are kept up
  // even with no display.
  if (m_bInitialised) DrawRibbon();
  // Drawn: the rope code writes the table again while the rope is out.
  g_RopePoints.Clear();
  return BaseTask::kUpdateNextFrame;
}

void NinjaRopeGraphicsMan::ReleaseGraphics() {
  m_Polyline.clear();
  m_bVisible = false;
  // The manager's own references go before the base class releases its graphics.
  ReleaseResources();
  BaseManager::ReleaseGraphics();
}
