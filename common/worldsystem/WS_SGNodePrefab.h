// A prefab placed in a scene graph: the node names a prefab resource
// (m_ResID) and holds that prefab's nodes in a scene graph of its own. The
// update pass places the local graph as one piece centred on the node (the
// pivot pass), so the local nodes' world matrices carry their placed
// positions; drawing, outlining and render priorities reach the local
// nodes through the node. The graph walks follow a prefab node into its
// local graph before its children.
#pragma once

#include <cstdint>

#include "common/worldsystem/WSRM_String.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "qeb/xmath/XMatrix4f.h"

class WS_SGNodePrefab : public WS_SGNodeBase {
 public:
  // The deepest nesting of prefabs placed in prefabs that a read follows.
  static constexpr uint32_t kMaxNesting = 16;
  // The most prefabs a read loads inside one outermost prefab, at every
  // depth together.
  static constexpr uint32_t kMaxNestedLoads = 4096;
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

  // The base pass; then, when the node or its parent changed the transform,
  // the local graph is updated around the node's world position, its
  // bounds measured, the node's bounds made the content's size centred on
  // it, and the local graph updated again through the pivot matrix that
  // puts the content's centre on the node's final position.
  void Update(const uint32_t* pParentFlags, bool bParentActive, const XMatrix4f& parentMatrix,
              float fParentAngle) override;
  // Draws the local graph; clears the redraw and forced flags.
  bool Render() override;
  // False when the node is inactive or invisible; else the same call on
  // every active, visible root of the local graph, then on every child.
  bool RenderWithColour(const WS_Colour& colour, bool bToOverlayLayer, bool bRecurse) override;
  // As the base, then the same on every node of the local graph.
  void SetRenderPriority(int32_t iPriority, bool bForce) override;
  // (left, top, width, height) of the local graph's bounds after the last
  // update.
  WS_RectXYWH GetLocalBounds() const override;
  // The base outline, the local content tinted on the overlay layer, and a
  // 32 x 32 marker at the node's position while the overlay layer shows.
  void DrawBounds() override;

  // Loads the prefab resource's document into the local graph (the id
  // becomes the node's resource): false, with a warning, for an invalid id,
  // a prefab that places the scene being loaded (its id added to the
  // load's missing ids), a resource that cannot be found or read (outside
  // the editing modes only a document in memory can be had), a document
  // that does not parse, or local nodes that name missing resources.
  bool LoadLocal(XID resourceID);
  // The same from a prefab document already in memory.
  bool LoadLocalFromDocument(XID resourceID, const Json::Value& document);
  // In the runtime mode, every texture node reachable from the local graph
  // (nested prefabs too) lets its loaded texture go; the editing modes keep
  // them.
  void ReleaseLocalTextures();
  // Every engine-object node reachable from the local graph lets its engine
  // instance go.
  void ReleaseLocalEngineObjects();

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
