// The base of every instance kind that draws through a scene graph of its
// own (mesh, custom, null, sprite set, text). Its root group carries the
// instance's transform in its core and stands in layers of the manager's
// scene script; the kind hangs its graph below it. Child instances attach
// either to the instance itself or under a named node of its graph, which
// they then follow (through a proxy gathered into a scene of their own).
//
// One thread at a time, as every instance; the class-wide gather action is
// used without a lock.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xrm/XResourceInstance.h"

class SceneLayer;
class XGatherSceneAction;
class XGroup;
class XInteriorNode;
class XNode;
class XProxy;
class XScene;
class XSceneCamera;
class XTransform;

class XGraphBasedInstance : public XResourceInstance {
 public:
  XGraphBasedInstance();
  ~XGraphBasedInstance() override;

  // The base's layer list and realtime bit; 0 whatever the base answered
  // (an unknown layer name does not fail a graph-based instance). The kind
  // builds the root group and then calls AttachRecordedLayers.
  HRESULT Initialise(XBaseResourceDescriptor* pDescriptor, const char* pszLayerNames,
                     bool bRealtime) override;
  HRESULT SetPosition(const XVector3f& v, bool bForce) override;
  HRESULT SetRotation(const XVector3f& v, bool bForce) override;
  HRESULT SetScale(const XVector3f& v, bool bForce) override;
  // A non-empty node name hangs the child under that node of this graph
  // (E_FAIL, nothing attached, when there is no such node).
  HRESULT AttachChild(XResourceInstance* pChild, const char* pszNodeName) override;
  HRESULT DetachChild(XResourceInstance* pChild) override;

  // The node of that name in the graph as the class named, or null. No
  // reference is added.
  virtual XSceneCamera* FindCamera(const char* pszName);
  virtual XNode* FindNode(const char* pszName);
  // No reference added.
  virtual XGroup* GetRootNode() const { return m_pRootGroup; }
  // The root transform's matrix (rebuilt first when its components changed).
  virtual HRESULT GetNodeMatrix(XMatrix43f& rOut);
  // Places the root by matrix; the equal-value shortcut of the setters is
  // off until the next Initialise.
  virtual HRESULT SetMatrix(const XMatrix43f& m);
  // Appends the root group to the layer's group; the layer list is not
  // touched. E_FAIL ("uIndex < GetNumLayers()") past the layers.
  virtual HRESULT AttachToLayerIndex(uint32_t uIndex);
  // E_FAIL for an unknown layer; else appends the root and records the
  // layer ("i < kSceneRefsMax" when the list is full: not recorded).
  virtual HRESULT AttachToLayer(const char* pszLayerName);
  // E_FAIL for an unknown layer or a root that is not in it.
  virtual HRESULT DetachFromLayer(const char* pszLayerName);
  // The named layers split at ","; the last call's answer (E_FAIL for null).
  virtual HRESULT SetOrderInLayers(const char* pszLayerNames, uint32_t uOrder);
  // Moves the root to the position among the layer's children. E_FAIL for
  // an unknown layer, a position past its children or a root not in it.
  virtual HRESULT SetOrderInLayer(const char* pszLayerName, uint32_t uOrder);
  // Moves the root last in each named layer: 0 when it moved in at least
  // one, E_FAIL otherwise or at once for an unknown layer.
  virtual HRESULT BringToFrontInLayers(const char* pszLayerNames);

  bool IsTransformInSync() const { return m_bTransformInSync != 0; }
  // The node the child at the index hangs under, or null for the instance.
  XInteriorNode* GetAttachPoint(uint32_t uChildIndex) const;
  static uint32_t GetConstructedCount() { return c_uConstructed; }
  static XGatherSceneAction* GetSharedGatherAction() { return c_pGather; }

 protected:
  HRESULT OnFinalRelease() override;
  HRESULT ApplyPosition(const XVector3f& v) override;
  HRESULT ApplyRotation(const XVector3f& v) override;
  HRESULT ApplyMatrix(const XMatrix43f& m) override;
  HRESULT ApplyScale(const XVector3f& v) override;
  HRESULT OnVisibilityChanged(bool bVisible) override;

  // Recomputes the root transform from the stored placement (and the
  // parent) and hands every child its parent matrix.
  HRESULT UpdateTransform();
  HRESULT UpdateChildTransform(uint32_t uChildIndex);

  // Makes a fresh root group named pszName whose core is a transform (a
  // view-plane aligned one on request) at the reset placement; releases the
  // previous root. False when the scene classes cannot make the nodes.
  bool BuildRootGroup(const char* pszName, bool bViewAligned);
  // Appends a new proxy to the node of this graph and gathers it into a new
  // scene (one reference each for the caller), through the class-wide
  // gather action. The proxy's matrix is then the scene's
  // GetProxyTransform(proxy, root group).
  HRESULT HangProxy(XInteriorNode* pPoint, XScene** ppScene, XProxy** ppProxy);
  // Takes the proxy out of the node's children; E_FAIL when it is not there.
  static HRESULT UnhangProxy(XInteriorNode* pPoint, XProxy* pProxy);
  // AttachToLayerIndex for every recorded layer.
  void AttachRecordedLayers();
  XTransform* GetRootTransform() const;
  // The layer of the manager's scene script, or null.
  static SceneLayer* FindLayer(const char* pszName);
  static SceneLayer* GetLayerAt(int32_t iIndex);

  XGroup* m_pRootGroup = nullptr;              // counted
  std::vector<XScene*> m_AttachScenes;         // counted entries or null
  std::vector<XProxy*> m_AttachProxies;        // counted entries or null
  std::vector<XInteriorNode*> m_AttachPoints;  // counted entries or null
  uint8_t m_bTransformInSync = 1;

 private:
  HRESULT SetTransformValue(XVector3f& rField, const XVector3f& v, bool bForce,
                            HRESULT (XGraphBasedInstance::*pfnApply)(const XVector3f&));
  XMatrix43f ComposeLocal() const;
  // The matrix a child of the instance itself takes, by the inherit flags.
  XMatrix43f ComposeChildMatrix(const XMatrix43f& world) const;
  // The proxy's matrix of the child at the index, by the inherit flags.
  XMatrix43f ProxyMatrix(uint32_t uChildIndex) const;
  void ReleaseAttachEntry(uint32_t uIndex);

  static inline uint32_t c_uConstructed = 0;
  static inline XGatherSceneAction* c_pGather = nullptr;  // counted
};
