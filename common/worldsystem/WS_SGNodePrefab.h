// A prefab placed in a scene graph: the node names a prefab resource
// (m_ResID) and holds that prefab's nodes in a scene graph of its own. The
// graph walks follow a prefab node into its local graph before its children.
//
// Least form: the local graph is read, copied and walked, but it is not yet
// updated, drawn or baked as one piece around the node (no pivot pass), and
// LoadLocal and the release of the local textures and engine instances are
// not built. GetLeastFormNote says so in the start-up log.
#pragma once

#include <cstdint>

#include "common/worldsystem/WSRM_String.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "qeb/xmath/XMatrix4f.h"

class WS_SGNodePrefab : public WS_SGNodeBase {
 public:
  WS_SGNodePrefab();
  // Also makes the owner the graph of the node and its descendants.
  explicit WS_SGNodePrefab(WS_SceneGraph* pOwner);

  XIDBase* Clone() const override;
  // The base entry, then the prefab resource's document into the local
  // graph (through the world system), then "WS_SGNodePrefab"/"m_bUnique".
  // A prefab that names the scene being loaded is refused and its id is
  // added to the load's missing ids.
  bool SerialiserIn(const Json::Value& value) override;
  // The base entry and "m_bUnique": the local graph comes from the
  // resource and is not written.
  bool SerialiserOut(Json::Value& value) const override;
  void ResetToDefaults() override;
  bool IsAvailable() const override { return true; }
  // Copies the base part and the prefab's own state, the local graph
  // included (nothing when copying itself).
  void Assign(const WS_SGNodePrefab& other);

  WS_SceneGraph& GetLocalSceneGraph() { return m_LocalSceneGraph; }
  const WS_SceneGraph& GetLocalSceneGraph() const { return m_LocalSceneGraph; }
  bool IsUnique() const { return m_bUnique; }
  void SetUnique(bool bUnique) { m_bUnique = bUnique; }
  uint16_t GetPrefabType() const { return m_uPrefabType; }
  void SetPrefabType(uint16_t uType) { m_uPrefabType = uType; }
  void SetThemeID(int32_t iThemeID) { m_uThemeID = iThemeID; }
  int32_t GetThemeID() const { return m_uThemeID; }
  const WSRM_String& GetTitle() const { return m_Title; }
  void SetTitle(const char* pszTitle) { m_Title = pszTitle; }
  const WSRM_String& GetDescription() const { return m_Description; }
  void SetDescription(const char* pszDescription) { m_Description = pszDescription; }
  float GetVersion() const { return m_fVersion; }
  void SetVersion(float fVersion) { m_fVersion = fVersion; }
  const WS_Rect& GetLocalGraphBounds() const { return m_LocalBounds; }
  const XMatrix4f& GetPivotMatrix() const { return m_PivotMatrix; }

  static const char* GetLeastFormNote();

 private:
  void CopyPrefabState(const WS_SGNodePrefab& other);

  WS_SceneGraph m_LocalSceneGraph;
  WSRM_String m_Title;
  float m_fVersion = 0.0f;
  WSRM_String m_Description;
  uint16_t m_uPrefabType = 0;
  int32_t m_uThemeID = 0;
  WS_Rect m_LocalBounds{0.0f, 0.0f, 1.0f, 1.0f};
  XMatrix4f m_PivotMatrix;
  bool m_bUnique = false;
};
