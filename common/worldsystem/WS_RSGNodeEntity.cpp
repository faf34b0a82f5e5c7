/*
 * Keeps one mesh instance in step with a node that stands for a set-up entity. SerialiserIn or
 * PrepareRuntime leads to BuildInstance, which makes the instance in the pass of the node's tier;
 * Update then carries the node's transform over to it through ApplyTransform. SetPosition2D
 * reports moves to the delegate, and the destructor reports the removal. The outcome of the last
 * build is held in m_bValidState, which Render turns into a cross over the icon. The node holds
 * one reference to its instance, given back in ReleaseInstance, but does not own the delegate.
 */
#include "common/worldsystem/WS_RSGNodeEntity.h"

#include <json/json.h>

#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WS_Json.h"
#include "common/worldsystem/WS_NodeIcon.h"
#include "common/worldsystem/WS_RSGNodeQEBObject.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/XResourceInstance.h"

WS_RSGNodeEntity::WS_RSGNodeEntity() { WS_RSGNodeEntity::ResetToDefaults(); }

WS_RSGNodeEntity::WS_RSGNodeEntity(const WS_RSGNodeEntity& /*other*/) : WS_SGNodeBase() {
  QEB_ASSERT(0 && "Error : you shouldn't be cloning an entity node");
  WS_RSGNodeEntity::ResetToDefaults();
}

WS_RSGNodeEntity::~WS_RSGNodeEntity() {
  if (m_pDelegate) m_pDelegate->OnEntityRemoved();
  m_pDelegate = nullptr;
  ReleaseInstance();
}

XIDBase* WS_RSGNodeEntity::Clone() const {
  QEB_ASSERT(0 && "Error : you shouldn't be Cloning an entity node");
  return nullptr;
}

void WS_RSGNodeEntity::Assign(const WS_RSGNodeEntity& /*other*/) {
  QEB_ASSERT(0 && "Error : you shouldn't be Assigning an entity node");
}

void WS_RSGNodeEntity::ResetToDefaults() {
  // The delegate is dropped before anything else, so nothing done during the reset can reach it.
  m_pDelegate = nullptr;
  WS_SGNodeBase::ResetToDefaults();
  ReleaseInstance();
  m_StringIdentifier.clear();
  m_Filename.clear();
  m_pIconResource = nullptr;
  m_QEBObjectScale = {1.0f, 1.0f, 1.0f};
  m_bValidState = true;
  m_bInstanceBuilt = false;
  m_Colour = {0.15686275f, 0.5882353f, 0.5882353f, 0.5f};
}

void WS_RSGNodeEntity::Update(const uint32_t* pParentFlags, bool bParentActive, const XMatrix4f& parentMatrix,
                              float fParentAngle) {
  // The base pass comes first because ApplyTransform reads m_WorldMatrix.
  WS_SGNodeBase::Update(pParentFlags, bParentActive, parentMatrix, fParentAngle);
  ApplyTransform();
  SetRenderPriority(20, false);
}

void WS_RSGNodeEntity::SetPosition2D(float x, float y) {
  const float fOldX = m_Translation.x;
  const float fOldY = m_Translation.y;
  WS_SGNodeBase::SetPosition2D(x, y);
  // The old place is compared after the base call. If the delegate answers by setting the same
  // coordinates again, that second call finds no change and the exchange ends.
  if (m_pDelegate && (m_Translation.x != fOldX || m_Translation.y != fOldY)) m_pDelegate->OnEntityMoved(x, y);
}

void WS_RSGNodeEntity::SetPosition3D(const XVector3f& position) { SetPosition2D(position.x, position.y); }

void WS_RSGNodeEntity::SetTier(int32_t iTier) {
  WS_SGNodeBase::SetTier(iTier);
  // Without an instance only the tier changes, and a later PrepareRuntime picks the pass from it.
  // With one, a rebuild is needed because the pass is given when an instance is created.
  if (!m_pInstance) return;
  m_bValidState = BuildInstance();
  QEB_ASSERT(m_bValidState && "m_bValidState");
}

bool WS_RSGNodeEntity::UpdateRuntime(const uint32_t* /*pParentFlags*/, bool /*bParentActive*/,
                                     const XMatrix4f& /*parentMatrix*/, float /*fParentAngle*/) {
  return true;
}

const char* WS_RSGNodeEntity::GetRuntimePassName(int32_t iTier) {
  switch (iTier) {
    case WS_TIER_BG:
      return "FWDP_Transparent:WS_LandscapeBG";
    case WS_TIER_MID:
      return "FWDP_Transparent:WS_LandscapeMID";
    case WS_TIER_FG:
      return "FWDP_Transparent:WS_LandscapeFG";
    default:
      return "FWDP_Transparent:WS_RenderGeometry_GameFG";
  }
}

bool WS_RSGNodeEntity::BuildInstance() {
  // The editing modes draw in the tier's scene layer, the game in the
  // landscape pass of the tier.
  const WS_System* pWorld = WS_System::PeekInstance();
  const SceneLayer* pLayer = pWorld && pWorld->IsEditorMode() ? pWorld->GetSceneLayerForTier(m_Tier) : nullptr;
  const std::string strPass = pLayer ? pLayer->GetName() : GetRuntimePassName(m_Tier);
  XResourceInstance* pInstance = WS_RSGNodeQEBObject::CreateMeshInstance(m_Filename, strPass.c_str());
  // The new instance is made before the old one is released, so after a failure the node still
  // holds the instance it had, while the callers record the invalid state.
  if (!pInstance) return false;
  ReleaseInstance();
  m_pInstance = pInstance;
  ApplyTransform();
  pInstance->SetScale(m_QEBObjectScale, false);
  return true;
}

void WS_RSGNodeEntity::ApplyTransform() {
  if (!m_pInstance) return;
  // m_Angle is in degrees and the instance is given radians: 90 becomes about 1.5708.
  m_pInstance->SetRotation(XVector3f{0.0f, 0.0f, m_Angle * 3.1415927f / 180.0f}, false);
  m_pInstance->SetPosition(m_WorldMatrix.GetTranslation(), false);
}

void WS_RSGNodeEntity::PrepareRuntime() {
  // Only the world's own graph shows its entities: a prefab's or a
  // temporary graph's keep no instance.
  WS_System* pWorld = WS_System::PeekInstance();
  // Leaving here does not touch m_bValidState, so a node of another graph is not marked with a
  // cross merely for having no instance.
  if (!pWorld || m_pSceneGraph != &pWorld->GetLevelSceneGraph()) return;
  m_bValidState = BuildInstance();
  if (m_bValidState && m_pInstance) {
    m_pInstance->SetScale(m_QEBObjectScale, false);
    m_bInstanceBuilt = true;
  }
}

void WS_RSGNodeEntity::ReleaseInstance() {
  // Clearing the pointer after the release lets the reset and the destructor call this again
  // without giving back a second reference.
  if (m_pInstance) m_pInstance->Release();
  m_pInstance = nullptr;
}

bool WS_RSGNodeEntity::SerialiserIn(const Json::Value& value) {
  if (!WS_SGNodeBase::SerialiserIn(value)) return false;
  const Json::Value& entity = WS_Json::Member(value, "WS_RSGNodeEntity");
  m_Filename = WS_Json::GetString(entity, "m_Filename", "");
  const Json::Value& scale = WS_Json::Member(entity, "m_QEBObjectScale");
  m_QEBObjectScale = {WS_Json::GetFloat(scale, "x", 1.0f), WS_Json::GetFloat(scale, "y", 1.0f),
                      WS_Json::GetFloat(scale, "z", 1.0f)};
  m_StringIdentifier = WS_Json::GetString(entity, "m_StringIdentifier", "");
  const WS_System* pWorld = WS_System::PeekInstance();
  // This must stay after the reads above: BuildInstance uses the file name and the scale.
  if (pWorld && pWorld->IsEditorMode()) PrepareRuntime();
  return true;
}

bool WS_RSGNodeEntity::SerialiserOut(Json::Value& value) const {
  if (!WS_SGNodeBase::SerialiserOut(value)) {
    WSRM_InternalWarn("Problem Saving out [%s][%d]", GetName(), static_cast<int>(GetID().Index));
    return false;
  }
  Json::Value& entity = value["WS_RSGNodeEntity"];
  entity["m_Filename"] = m_Filename;
  Json::Value& scale = entity["m_QEBObjectScale"];
  scale["x"] = static_cast<double>(m_QEBObjectScale.x);
  scale["y"] = static_cast<double>(m_QEBObjectScale.y);
  scale["z"] = static_cast<double>(m_QEBObjectScale.z);
  entity["m_StringIdentifier"] = m_StringIdentifier;
  return true;
}

bool WS_RSGNodeEntity::Render() {
  // When the icon reports that it was not drawn, the cross is left out as well.
  if (!WS_NodeIcon::Render(*this, m_pIconResource, WS_NodeIcon::kDefaultIcon, false)) return false;
  if (m_bValidState) return true;
  // The object could not be built: a red cross over the node.
  WS_NodeIcon::AddInvalidCross(*this, "pLayer");
  return true;
}

bool WS_RSGNodeEntity::RenderWithColour(const WS_Colour& colour, bool bToOverlayLayer, bool bRecurse) {
  return WS_NodeIcon::RenderWithColour(*this, m_pIconResource, colour, bToOverlayLayer, bRecurse);
}
