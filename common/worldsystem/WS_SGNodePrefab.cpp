/*
 * Shows the content of a prefab document as one node, holding that content in a nested scene
 * graph. It arrives through SerialiserIn when the node itself is read, or through LoadLocal, which
 * reads a document and passes it to LoadLocalFromDocument; both ways end by keeping the document's
 * header on the node. Update measures the nested graph and then places it centred on the node.
 * Drawing and priority changes are passed on to the nested nodes.
 */
#include "common/worldsystem/WS_SGNodePrefab.h"

#include <json/json.h>

#include <cmath>
#include <cstdio>

#include "common/eventsystem/XID_TypeIDSystem.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WS_Json.h"
#include "common/worldsystem/WS_NodeIcon.h"
#include "common/worldsystem/WS_RSGNodeQEBObject.h"
#include "common/worldsystem/WS_SGNodeRoot.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

namespace {
// Every change flag: the node and its graph are redone on the next pass.
constexpr uint32_t kAllChangeFlags = 0x3F;
}  // namespace

namespace WS_SGNodePrefabImpl {
// The prefab document's header, kept by the node.
void TakeHeader(WS_SGNodePrefab& node, const WS_System::PrefabHeader& header) {
  node.SetTitle(header.strTitle.c_str());
  node.SetDescription(header.strDescription.c_str());
  node.SetThemeID(static_cast<int32_t>(header.uThemeID));
  node.SetPrefabType(header.uType);
  node.SetVersion(header.fVersion);
}
}  // namespace WS_SGNodePrefabImpl

WS_SGNodePrefab::WS_SGNodePrefab() { WS_SGNodePrefab::ResetToDefaults(); }

// The delegated constructor has already reset the node when the owner is set, so the reset cannot
// undo it.
WS_SGNodePrefab::WS_SGNodePrefab(WS_SceneGraph* pOwner) : WS_SGNodePrefab() { SetSceneGraph(pOwner); }

XIDBase* WS_SGNodePrefab::Clone() const {
  auto* pNode = new WS_SGNodePrefab();
  pNode->CopyFrom(*this);
  pNode->CopyPrefabState(*this);
  return pNode;
}

void WS_SGNodePrefab::Assign(const WS_SGNodePrefab& other) {
  if (&other == this) return;
  CopyFrom(other);
  CopyPrefabState(other);
}

// Copies what CopyFrom is not relied on for: the nested graph, the header values and the results
// of the last pivot pass. Clone and Assign both call it after CopyFrom, so a new prefab field has
// to be added here.
void WS_SGNodePrefab::CopyPrefabState(const WS_SGNodePrefab& other) {
  m_LocalSceneGraph.CopyFrom(other.m_LocalSceneGraph);
  m_Title = other.m_Title;
  m_Description = other.m_Description;
  m_fVersion = other.m_fVersion;
  m_uPrefabType = other.m_uPrefabType;
  m_uThemeID = other.m_uThemeID;
  m_LocalBounds = other.m_LocalBounds;
  m_PivotMatrix = other.m_PivotMatrix;
  m_bUnique = other.m_bUnique;
}

void WS_SGNodePrefab::ResetToDefaults() {
  WS_SGNodeBase::ResetToDefaults();
  m_Colour = {0.8f, 0.44705883f, 0.078431375f, 1.0f};
  m_LocalSceneGraph.Clear();
  m_fVersion = 0.0f;
  m_Title.Clear();
  m_bUnique = false;
  m_PivotMatrix = XMatrix4f::c_Identity;
}

bool WS_SGNodePrefab::SerialiserIn(const Json::Value& value) {
  // The world system's load notice runs in the base read.
  if (!WS_SGNodeBase::SerialiserIn(value)) {
    WSRM_InternalWarn("WS_SGNodePrefab: Problem Loading Base Node Information [%s][%d]", GetName(),
                      static_cast<int>(GetID().Index));
    return false;
  }
  // A node without a valid resource loads no content, yet still reads its own flag below.
  if (m_ResID.IsValid()) {
    // A prefab that places itself would load without end.
    if (m_pLoadSceneID && m_ResID == *m_pLoadSceneID) {
      // The refused ID goes into the caller's list, if there is one, so that the caller can tell
      // which resource was not loaded.
      if (m_pMissingResIDs) m_pMissingResIDs->push_back(m_ResID);
      return false;
    }
    // Prefabs that place each other in a ring would load without end too:
    // a nesting deeper than any prefab needs is refused.
    static thread_local uint32_t t_uNesting = 0;
    // The count is shared by all prefab nodes read on this thread and equals the number of prefab
    // loads now in progress around this one.
    if (t_uNesting >= kMaxNesting) {
      WSRM_InternalWarn("WS_SGNodePrefab: Prefabs nested deeper than %u levels [%s][%d]",
                        static_cast<unsigned>(kMaxNesting), GetName(), static_cast<int>(GetID().Index));
      return false;
    }
    // A refused nesting does not end the read of the prefab that holds it,
    // so prefabs placing each other several times over would still load a
    // number of copies growing with the power of the depth: the prefabs
    // loaded inside one outermost prefab are counted, and past the bound
    // refused.
    static thread_local uint32_t t_uNestedLoads = 0;
    // The outermost prefab starts the count afresh and is not counted itself. If it places two
    // prefabs that each place two more, the count ends at 2 + 4 = 6, however shallow the nesting
    // is.
    if (t_uNesting == 0) t_uNestedLoads = 0;
    if (t_uNesting > 0 && ++t_uNestedLoads > kMaxNestedLoads) {
      WSRM_InternalWarn("WS_SGNodePrefab: More than %u prefabs placed inside one prefab [%s][%d]",
                        static_cast<unsigned>(kMaxNestedLoads), GetName(), static_cast<int>(GetID().Index));
      return false;
    }
    WS_System* pWorld = WS_System::PeekInstance();
    WS_System::PrefabHeader header;
    // Prefab nodes inside the document come back into SerialiserIn during LoadPrefab and must see
    // the raised count. Keep the two steps paired: a return between them would leave the count too
    // high for the thread's later loads.
    ++t_uNesting;
    const bool bLoaded =
        pWorld && pWorld->LoadPrefab(m_ResID, header, m_pLoadSceneID, m_pMissingResIDs, &m_LocalSceneGraph);
    --t_uNesting;
    if (!bLoaded) {
      WSRM_InternalWarn("WS_SGNodePrefab: Problem Loading the Local Scenegraph for Node [%s][%d]", GetName(),
                        static_cast<int>(GetID().Index));
      return false;
    }
    // The header is taken over after a successful load, so a failed one leaves the node's title,
    // type and version alone.
    WS_SGNodePrefabImpl::TakeHeader(*this, header);
  }
  // The nested graph may already be filled when this fails; false does not mean that the node is
  // empty.
  if (!WS_StructuralJson::HasKindObject(value, "WS_SGNodePrefab")) return false;
  m_bUnique = WS_Json::GetBool(WS_Json::Member(value, "WS_SGNodePrefab"), "m_bUnique", false);
  // The content is new, so the next Update must see a transform change, or it would return before
  // measuring and placing it.
  SetFlags(kAllChangeFlags);
  return true;
}

bool WS_SGNodePrefab::SerialiserOut(Json::Value& value) const {
  if (!WS_SGNodeBase::SerialiserOut(value)) {
    WSRM_InternalWarn("Problem Saving out [%s][%d]", GetName(), static_cast<int>(GetID().Index));
    return false;
  }
  value["WS_SGNodePrefab"]["m_bUnique"] = m_bUnique;
  return true;
}

// --- pivot pass ----------------------------------------------------------------

void WS_SGNodePrefab::Update(const uint32_t* pParentFlags, bool bParentActive, const XMatrix4f& parentMatrix,
                             float fParentAngle) {
  // The base pass clears the node's transform flags: take them first.
  const uint32_t uFlags = m_uFlags | (pParentFlags ? *pParentFlags : 0u);
  WS_SGNodeBase::Update(pParentFlags, bParentActive, parentMatrix, fParentAngle);
  // With no transform change on the node or its parent, the nested graph gets no update here and
  // stays where the last pass put it.
  if (!(uFlags & WS_SGFLAG_TRANSFORM)) return;
  // First the content around the node's world position, to measure it.
  XMatrix4f atNode = XMatrix4f::c_Identity;
  // Just the position is taken over, with an angle of 0, so the node's own turn and scale do not
  // distort the measured size.
  atNode.m41 = m_WorldMatrix.m41;
  atNode.m42 = m_WorldMatrix.m42;
  atNode.m43 = m_WorldMatrix.m43;
  m_LocalSceneGraph.UpdateAll(&uFlags, m_bActive, atNode, 0.0f);
  const WS_Rect content = m_LocalSceneGraph.GetBounds();
  m_LocalBounds = content;
  // Content from left 100 to right 300 and top 80 to bottom 40 has half sizes 100 and 20, so the
  // node's bounds become -100, 20, 100, -20 around its own origin.
  const float fHalfW = (content.Right - content.Left) / 2.0f;
  const float fHalfH = (content.Top - content.Bottom) / 2.0f;
  m_Bounds = {-fHalfW, fHalfH, fHalfW, -fHalfH};
  // Then through the pivot that puts the content's centre on the node.
  const XVector3f final = GetFinalPosition();
  m_PivotMatrix = XMatrix4f::c_Identity;
  // The shift is the target minus the measured centre: with final.x at 150 and a centre at 200,
  // m41 is -50.
  m_PivotMatrix.m41 = final.x - GetCentreX(content);
  m_PivotMatrix.m42 = final.y - GetCentreY(content);
  m_PivotMatrix.m43 = final.z;
  XMatrix4f placed;
  // Keep the operand order: a shift and a turn give different results when swapped.
  placed.SetProduct(m_PivotMatrix, m_WorldMatrix);
  // The second pass gets the same saved flags as the first. They include the transform flag, so
  // the nodes are moved again from the measuring place to the final one.
  m_LocalSceneGraph.UpdateAll(&uFlags, m_bActive, placed, m_fWorldAngle);
}

// --- drawing --------------------------------------------------------------------

bool WS_SGNodePrefab::Render() {
  AcquireSelectionUID();
  // The nested graph's result is not looked at: this method reports true and clears the redraw
  // flags in any case.
  m_LocalSceneGraph.Render();
  ClearFlags(WS_SGFLAG_REDRAW | WS_SGFLAG_FORCED);
  return true;
}

bool WS_SGNodePrefab::RenderWithColour(const WS_Colour& colour, bool bToOverlayLayer, bool bRecurse) {
  if (!m_bActive || m_bInvisible) return false;
  const uint32_t uBound = m_LocalSceneGraph.GetHighestIndex();
  // Indices start at 1 and include the highest one; gaps give null and are skipped. With a highest
  // index of 5, nodes 1 to 5 are tried.
  for (uint32_t i = 1; i <= uBound && i < WS_SceneGraph::kMaxNodes; ++i) {
    WS_SGNodeBase* pRoot = m_LocalSceneGraph.FindNode(i);
    // Nodes with a parent are left to their root, which gets bRecurse; drawing them here as well
    // could tint them twice.
    if (pRoot && !pRoot->GetParent() && pRoot->IsActive() && !pRoot->IsInvisible())
      pRoot->RenderWithColour(colour, bToOverlayLayer, bRecurse);
  }
  // These are the children attached to this node in the outer graph, which the loop over the
  // nested graph does not reach.
  for (WS_SGNodeBase* pChild = m_pFirstChild; pChild; pChild = pChild->GetNextSibling())
    pChild->RenderWithColour(colour, bToOverlayLayer, bRecurse);
  return true;
}

void WS_SGNodePrefab::SetRenderPriority(int32_t iPriority, bool bForce) {
  WS_SGNodeBase::SetRenderPriority(iPriority, bForce);
  // Every nested node gets the value, not just the roots, so the content sorts as one with the
  // prefab node.
  const uint32_t uBound = m_LocalSceneGraph.GetHighestIndex();
  for (uint32_t i = 1; i <= uBound && i < WS_SceneGraph::kMaxNodes; ++i)
    if (WS_SGNodeBase* pNode = m_LocalSceneGraph.FindNode(i)) pNode->SetRenderPriority(iPriority, bForce);
}

WS_RectXYWH WS_SGNodePrefab::GetLocalBounds() const {
  // Gives the measured content as left, top, width and height. Left 100, right 300, top 80 and
  // bottom 40 become 100, 80, 200, 40; the absolute value keeps the height positive whichever edge
  // is larger.
  return {m_LocalBounds.Left, m_LocalBounds.Top, m_LocalBounds.Right - m_LocalBounds.Left,
          std::fabs(m_LocalBounds.Bottom - m_LocalBounds.Top)};
}

void WS_SGNodePrefab::DrawBounds() {
  WS_SGNodeBase::DrawBounds();
  // The tint goes to the overlay layer and covers the nested content and the node's children.
  RenderWithColour({1.0f, 0.5f, 0.5f, 0.25f}, true, true);
  // The marker: a square on the overlay layer, centred on the node.
  WS_System* pWorld = WS_System::PeekInstance();
  const SceneLayer* pOverlay = pWorld ? pWorld->GetSceneLayer(2) : nullptr;
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  // Without a world, an enabled overlay layer or a render manager the marker is left out; the
  // bounds and the tint have been requested by then.
  if (!pOverlay || !pOverlay->IsEnabled() || !pRenderManager) return;
  XPrimitive* pMarker = pRenderManager->GetPrimitiveSystem().AddPrimitive(pOverlay->GetIndex());
  if (!pMarker) return;
  const XVector3f position = GetPosition2D();
  pMarker->uKind = 2;
  // The corner is half of 32 to the left and above: a node at 100, 50 gives 84, 66.
  pMarker->fX = position.x - 16.0f;
  pMarker->fY = position.y + 16.0f;
  pMarker->fWidth = 32.0f;
  pMarker->fHeight = 32.0f;
  pMarker->fDepth = static_cast<float>(m_RenderPriority);
  // The priority sorts; it is not the vertex depth.
  pMarker->uFlags = 0;
  static constexpr float kMarker[4] = {1.0f, 1.0f, 0.0f, 1.0f};
  pMarker->SetAllColours(kMarker);
}

// --- loading --------------------------------------------------------------------

bool WS_SGNodePrefab::LoadLocal(XID resourceID) {
  if (!resourceID.IsValid()) {
    WSRM_InternalWarn("Problem Loading Local SceneGraph from Resource --> ResourceID is not valid");
    return false;
  }
  // The self-reference test is made just for callers that collect missing resources, and it needs
  // a valid scene ID to compare with.
  if (m_pMissingResIDs) {
    if (!m_pLoadSceneID || !m_pLoadSceneID->IsValid()) {
      WSRM_InternalWarn("Problem Finding Descendant in Local SceneGraph --> Parent Scene ResourceID is not valid");
      return false;
    }
    if (resourceID == *m_pLoadSceneID) {
      WSRM_InternalWarn("Problem Loading Local SceneGraph from Resource --> Direct self-reference");
      m_pMissingResIDs->push_back(resourceID);
      return false;
    }
  }
  // The checks above come first so that a refused ID leaves the present content in place. From
  // here on the old content is given up, and a failed read still leaves the new resource ID on the
  // node.
  m_LocalSceneGraph.Initialise();
  m_ResID = resourceID;
  WS_System* pWorld = WS_System::PeekInstance();
  Json::Value document;
  std::string strFileName;
  // A missing world is handled like a missing resource, so one switch covers every outcome.
  const WS_System::PrefabDocumentResult eRead =
      pWorld ? pWorld->ReadPrefabDocument(resourceID, document, strFileName) : WS_System::kPrefabNoResource;
  switch (eRead) {
    case WS_System::kPrefabRead:
      return LoadLocalFromDocument(resourceID, document);
    case WS_System::kPrefabNoResource: {
      const char* pszType = resourceID.GetTypeName();
      WSRM_InternalWarn("Problem Loading Local SceneGraph from Resource[%s][%d]", pszType ? pszType : "",
                        static_cast<int>(resourceID.Index));
      return false;
    }
    case WS_System::kPrefabNoFileName:
    case WS_System::kPrefabUnreadable:
      WSRM_InternalWarn("Problem Loading Local SceneGraph from Resource[%s]", strFileName.c_str());
      return false;
    // Leaves the switch for the parse warning below it.
    case WS_System::kPrefabUnparsed:
      break;
  }
  WSRM_InternalWarn("WS_SGNodePrefab::LoadLocal --> Problem Parsing World JSON File [%s]", strFileName.c_str());
  return false;
}

bool WS_SGNodePrefab::LoadLocalFromDocument(XID resourceID, const Json::Value& document) {
  // Set here too, so that a caller that already has the document need not go through LoadLocal.
  m_ResID = resourceID;
  // The node is named after the kind of prefab it shows and its own index.
  const XID_TypeIDSystem* pTypes = XID_TypeIDSystem::GetInstance();
  const char* pszKind = pTypes ? pTypes->GetTypeRecord(resourceID.Type).szDisplayName : "";
  char szName[160];
  // A kind shown as Door with node index 12 gives Door[12]. A longer name is cut to fit the buffer
  // and stays terminated.
  std::snprintf(szName, sizeof(szName), "%s[%d]", pszKind, static_cast<int>(GetID().Index));
  SetName(szName);
  WS_System::PrefabHeader header;
  // On failure the name and resource ID have already changed, but the header values have not, and
  // no change flags are set.
  if (!WS_System::SerialiseInPrefab(resourceID, header, m_pLoadSceneID, m_pMissingResIDs, &m_LocalSceneGraph,
                                    document))
    return false;
  WS_SGNodePrefabImpl::TakeHeader(*this, header);
  SetFlags(kAllChangeFlags);
  return true;
}



void WS_SGNodePrefab::ReleaseLocalTextures() {
  const WS_System* pWorld = WS_System::PeekInstance();
  // Outside runtime mode the textures are kept, and the same holds when there is no world to ask.
  if (!pWorld || pWorld->GetRunMode() != WS_System::WS_MODE_RUNTIME) return;
  WS_VisitNodesOfType(WS_TYPE_NODE_TEXTURE, &m_LocalSceneGraph,
                      [](WS_SGNodeBase* pNode) { pNode->ReleaseLoadedTexture(); });
}

void WS_SGNodePrefab::ReleaseLocalEngineObjects() {
  // Unlike the textures, engine objects are released in every run mode. The cast passes over a
  // node that is not of the expected class.
  WS_VisitNodesOfType(WS_TYPE_NODE_QEB_OBJECT, &m_LocalSceneGraph, [](WS_SGNodeBase* pNode) {
    if (auto* pObject = dynamic_cast<WS_RSGNodeQEBObject*>(pNode)) pObject->ReleaseInstance();
  });
}
