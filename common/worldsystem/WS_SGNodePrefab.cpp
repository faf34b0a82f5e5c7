#include "common/worldsystem/WS_SGNodePrefab.h"

#include <json/json.h>

#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WS_Json.h"
#include "common/worldsystem/WS_SGNodeRoot.h"
#include "common/worldsystem/WS_System.h"

namespace {
// Every change flag: the node and its graph are redone on the next pass.
constexpr uint32_t kAllChangeFlags = 0x3F;
}  // namespace

const char* WS_SGNodePrefab::GetLeastFormNote() {
  return "WS_SGNodePrefab: least form, a prefab node reads, copies and walks its own scene graph, but the graph is "
         "not updated, drawn or baked as one piece around the node, and LoadLocal and the release of its textures "
         "and engine instances are not built";
}

WS_SGNodePrefab::WS_SGNodePrefab() { WS_SGNodePrefab::ResetToDefaults(); }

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
  if (m_ResID.IsValid()) {
    // A prefab that places itself would load without end.
    if (m_pLoadSceneID && m_ResID == *m_pLoadSceneID) {
      if (m_pMissingResIDs) m_pMissingResIDs->push_back(m_ResID);
      return false;
    }
    WS_System* pWorld = WS_System::PeekInstance();
    WS_System::PrefabHeader header;
    if (!pWorld || !pWorld->LoadPrefab(m_ResID, header, m_pLoadSceneID, m_pMissingResIDs, &m_LocalSceneGraph)) {
      WSRM_InternalWarn("WS_SGNodePrefab: Problem Loading the Local Scenegraph for Node [%s][%d]", GetName(),
                        static_cast<int>(GetID().Index));
      return false;
    }
    m_Title = header.strTitle.c_str();
    m_Description = header.strDescription.c_str();
    m_uThemeID = static_cast<int32_t>(header.uThemeID);
    m_uPrefabType = header.uType;
    m_fVersion = header.fVersion;
  }
  if (!WS_StructuralJson::HasKindObject(value, "WS_SGNodePrefab")) return false;
  m_bUnique = WS_Json::GetBool(WS_Json::Member(value, "WS_SGNodePrefab"), "m_bUnique", false);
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
