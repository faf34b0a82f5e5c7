// The base of every node of the world's scene graphs, edit-time and runtime
// alike: the node's id, its place in the tree (parent, children, siblings)
// and in one of its graph's 21 render-priority lists, its local transform
// and the world matrix the update pass computes, the editor flags, the
// world resource it shows and its JSON form. Node kinds derive from it and
// override its virtual operations.
//
// Coordinates: y grows upward, so a rectangle's Top is above its Bottom.
#pragma once

#include <cstdint>
#include <vector>

#include "common/eventsystem/XIDBase.h"
#include "common/worldsystem/WSRM_String.h"
#include "qeb/xmath/XMatrix4f.h"
#include "qeb/xmath/XVector3.h"

class WS_SceneGraph;

// A rectangle by its four edges (y upward).
struct WS_Rect {
  float Left = 0.0f;
  float Top = 0.0f;
  float Right = 0.0f;
  float Bottom = 0.0f;
};

// A rectangle by its corner and size: (x, y) is the corner the operation
// names, w and h the extents.
struct WS_RectXYWH {
  float x = 0.0f;
  float y = 0.0f;
  float w = 0.0f;
  float h = 0.0f;
};

struct WS_Colour {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;
};

// Change flags of a node (m_uFlags).
enum WS_SGNodeFlags : uint32_t {
  WS_SGFLAG_POSITION = 0x01,    // position or origin changed
  WS_SGFLAG_SCALE = 0x02,       // scale changed
  WS_SGFLAG_ANGLE = 0x04,       // angle changed
  WS_SGFLAG_PARENT = 0x08,      // changed by a parent (propagates WS_SGFLAG_REDRAW)
  WS_SGFLAG_REDRAW = 0x10,      // needs redraw
  WS_SGFLAG_RESET = 0x20,       // set with the others by a reset
  WS_SGFLAG_FORCED = 0x40,      // update even while the parent is inactive
  WS_SGFLAG_TRANSFORM = 0x0F,   // the transform is out of date
  WS_SGFLAG_ALL = 0x3F,
};

// Landscape tiers (also the baked layers' numbers).
enum WS_Tier : int32_t { WS_TIER_NONE = 0, WS_TIER_BG = 1, WS_TIER_MID = 2, WS_TIER_FG = 3 };

class WS_SGNodeBase : public XIDBase {
 public:
  static constexpr int32_t kNumRenderPriorities = 21;
  static constexpr int32_t kDefaultRenderPriority = 10;

  WS_SGNodeBase();
  ~WS_SGNodeBase() override;
  WS_SGNodeBase(const WS_SGNodeBase&) = delete;
  WS_SGNodeBase& operator=(const WS_SGNodeBase&) = delete;

  // XIDBase.
  XIDBase* Clone() const override;
  using XIDBase::operator=;
  const char* GetName() const override { return m_Name.c_str(); }
  void SetName(const char* pszName) override { m_Name = pszName; }
  bool IsSelected() const override { return m_bSelected; }
  void SetSelected(bool bSelected) override { m_bSelected = bSelected; }
  bool SerialiserIn(const Json::Value& value) override;
  bool SerialiserOut(Json::Value& value) const override;

  // Copies the source's base part (nothing when copying itself); the
  // children are cloned in reverse order.
  virtual void CopyFrom(const WS_SGNodeBase& source);
  virtual void ResetToDefaults();
  // Runtime kinds clear their fired state.
  virtual void ResetRuntime() {}
  // The edit-time update pass: ORs the parent's flags in, rebuilds the world
  // matrix when the transform is dirty and recurses into the children.
  virtual void Update(const uint32_t* pParentFlags, bool bParentActive, const XMatrix4f& parentMatrix,
                      float fParentAngle);
  virtual bool UpdateRuntime(const uint32_t* pParentFlags, bool bParentActive, const XMatrix4f& parentMatrix,
                             float fParentAngle);
  // Acquires a mouse-selection id when the node has none; kinds draw.
  virtual bool Render();
  virtual bool IsAvailable() const { return true; }
  virtual bool RenderWithColour(const WS_Colour& /*colour*/, bool /*bToOverlayLayer*/, bool /*bRecurse*/) {
    return true;
  }
  virtual int32_t GetRenderPriority() const { return m_RenderPriority; }
  virtual void SetRenderPriority(int32_t iPriority, bool bForce);
  virtual WS_Rect GetWorldRect() const;
  virtual void SetRect(float fLeft, float fTop, float fRight, float fBottom);
  virtual void SetBounds(const WS_Rect& rect);
  // (x + Left, y + Top, Right - Left, Top - Bottom) with (x, y) the translation.
  virtual WS_RectXYWH GetRect() const;
  virtual float GetX() const { return m_Translation.x; }
  virtual float GetY() const { return m_Translation.y; }
  virtual XVector3f GetPosition2D() const { return m_Translation; }
  virtual XVector3f GetPosition3D() const { return m_Translation; }
  virtual void SetPosition2D(const XVector3f& point) { SetPosition2D(point.x, point.y); }
  virtual void SetPosition2D(float x, float y);
  virtual void SetPosition3D(const XVector3f& position);
  virtual XVector3f GetFinalPosition() const { return m_FinalPos; }
  virtual float GetZ() const { return m_Translation.z; }
  virtual void SetZ(float z);
  virtual float GetSortKey() const { return m_fSortKey; }
  virtual void SetSortKey(float fKey) { m_fSortKey = fKey; }
  virtual XVector3f GetOrigin() const { return m_Origin; }
  virtual void SetOrigin(float x, float y, float z);
  // (wx - w/2, wy + h/2, w, h): w and h the scaled bounds, (wx, wy) the
  // world matrix's translation.
  virtual WS_RectXYWH GetScaledBounds() const;
  virtual int32_t GetTier() const { return m_Tier; }
  virtual void SetTier(int32_t iTier) { m_Tier = iTier; }
  virtual WS_RectXYWH GetLocalBounds() const { return GetScaledBounds(); }
  virtual bool IsInvisible() const { return m_bInvisible; }
  virtual void SetInvisible(bool bInvisible) { m_bInvisible = bInvisible; }
  virtual bool IsEditable() const { return m_bEditable; }
  virtual void SetEditable(bool bEditable) { m_bEditable = bEditable; }
  virtual bool IsBakeable() const { return m_bBakeable; }
  virtual void SetBakeable(bool bBakeable) { m_bBakeable = bBakeable; }
  virtual bool GetAllowVehicleSpawns() const { return m_bAllowVehicleSpawns; }
  virtual void SetAllowVehicleSpawns(bool bAllow) { m_bAllowVehicleSpawns = bAllow; }
  virtual bool IsClickable() const { return m_bClickable; }
  virtual void SetClickable(bool bClickable) { m_bClickable = bClickable; }
  // Draws the bounds' outline while the node is selected.
  virtual void DrawBounds();
  // A kind that loads a texture of its own (the texture node) lets it go;
  // the other kinds hold none.
  virtual void ReleaseLoadedTexture() {}
  // The event id of a runtime kind (null for every other kind): such nodes
  // leave the event system's entity map when they are deleted.
  virtual XID GetEventID() const { return XID(); }

  // The editor's name of a tier: "NONE", "Background", "Landscape",
  // "Foreground", else "Unknown".
  static const char* GetTierName(int32_t iTier);

  // Tree.
  void AddChild(WS_SGNodeBase* pChild);
  void RemoveChild(WS_SGNodeBase* pChild);
  // Takes the node out of its sibling list.
  void Unlink();
  void InsertAfter(WS_SGNodeBase* pNode);
  void InsertBefore(WS_SGNodeBase* pNode);
  void DeleteChildren();
  void CountSubtree(uint32_t& uCount) const;
  void SetSceneGraph(WS_SceneGraph* pGraph);
  WS_SceneGraph* GetSceneGraph() const { return m_pSceneGraph; }
  void SetParent(WS_SGNodeBase* pNewParent, bool bKeepLocal);
  WS_SGNodeBase* GetParent() const { return m_pParent; }
  XID GetParentID() const { return m_ParentID; }
  void SetParentID(XID id) { m_ParentID = id; }
  WS_SGNodeBase* GetFirstChild() const { return m_pFirstChild; }
  WS_SGNodeBase* GetLastChild() const { return m_pLastChild; }
  WS_SGNodeBase* GetNextSibling() const { return m_pNextSibling; }
  WS_SGNodeBase* GetPrevSibling() const { return m_pPrevSibling; }
  uint32_t CountChildren() const;

  // State.
  bool IsActive() const { return m_bActive; }
  void SetActive(bool bActive);
  bool IsParentActive() const { return m_bParentActive; }
  void SetFlags(uint32_t uMask);
  void ClearFlags(uint32_t uMask) { m_uFlags &= ~uMask; }
  uint32_t GetFlags() const { return m_uFlags; }
  bool IsRenderDirty() const { return (m_uFlags & WS_SGFLAG_REDRAW) != 0; }
  bool IsTransformDirty() const { return (m_uFlags & WS_SGFLAG_TRANSFORM) != 0; }
  bool IsForced() const { return (m_uFlags & WS_SGFLAG_FORCED) != 0; }

  // Transform.
  float GetAngle() const { return m_Angle; }
  void SetAngle(float fAngle);
  void SetScale(float x, float y, float z);
  void SetScale(const XVector3f& scale) { SetScale(scale.x, scale.y, scale.z); }
  XVector3f GetScale() const { return m_Scale; }
  // The scale times every ancestor's scale, component by component.
  XVector3f GetWorldScale() const;
  float GetWidth() const { return m_Bounds.Right - m_Bounds.Left; }
  float GetHeight() const { return m_Bounds.Top - m_Bounds.Bottom; }
  static float GetCentreX(const WS_Rect& r) { return r.Left + (r.Right - r.Left) / 2.0f; }
  static float GetCentreY(const WS_Rect& r) { return r.Top - (r.Top - r.Bottom) / 2.0f; }
  const WS_Rect& GetBounds() const { return m_Bounds; }
  const XMatrix4f& GetWorldMatrix() const { return m_WorldMatrix; }
  float GetWorldAngle() const { return m_fWorldAngle; }
  const WS_Colour& GetColour() const { return m_Colour; }
  void SetColour(const WS_Colour& colour) { m_Colour = colour; }
  float GetZPos() const { return m_ZPos; }
  XID GetResID() const { return m_ResID; }
  void SetResID(XID id) { m_ResID = id; }
  // Takes the node and each descendant out of its render list and puts it
  // at the head of the list of its own priority.
  void LinkRenderListRecursive();
  // The local matrix: translate by -origin, turn by the angle about z, then
  // translate by the translation. Scale is not part of it.
  XMatrix4f BuildLocalMatrix() const;
  // The four corners (Left, Top), (Right, Top), (Right, Bottom), (Left,
  // Bottom) of the bounds through the world matrix, at depth m_ZPos.
  void GetBoundsCorners(XVector3f aCorners[4]) const;

  // Loading.
  void SetLoadContext(XID* pLoadSceneID, std::vector<XID>* pMissingResIDs) {
    m_pLoadSceneID = pLoadSceneID;
    m_pMissingResIDs = pMissingResIDs;
  }
  XID* GetLoadSceneID() const { return m_pLoadSceneID; }
  std::vector<XID>* GetMissingResIDs() const { return m_pMissingResIDs; }

  uint32_t GetSelectionUID() const { return m_uSelectionUID; }
  // Takes a selection id from the world system's pool when the node has
  // none (and the world system exists).
  void AcquireSelectionUID();
  // Stores the bounds as they are, without moving the node.
  void SetLocalRect(const WS_Rect& bounds) { m_Bounds = bounds; }

  // Render-list links (the owning graph keeps its lists through them).
  WS_SGNodeBase* m_pPrevInList = nullptr;
  WS_SGNodeBase* m_pNextInList = nullptr;

 protected:
  // Marks the owning graph dirty.
  void MarkGraphDirty();
  // Runs the shared update pass; bRuntime chooses which operation recurses.
  void UpdatePass(const uint32_t* pParentFlags, bool bParentActive, const XMatrix4f& parentMatrix,
                  float fParentAngle, bool bRuntime);

  XID* m_pLoadSceneID = nullptr;
  std::vector<XID>* m_pMissingResIDs = nullptr;
  XVector3f m_FinalPos;
  uint32_t m_uFlags = 0;
  bool m_bActive = true;
  bool m_bParentActive = true;
  bool m_bInvisible = false;
  bool m_bSelected = false;
  bool m_bEditable = true;
  bool m_bClickable = true;
  bool m_bBakeable = false;
  bool m_bAllowVehicleSpawns = false;
  int32_t m_RenderPriority = kDefaultRenderPriority;
  int32_t m_Tier = WS_TIER_MID;
  WS_SGNodeBase* m_pNextSibling = nullptr;
  WS_SGNodeBase* m_pPrevSibling = nullptr;
  WS_SGNodeBase* m_pParent = nullptr;
  XID m_ParentID;
  WS_SGNodeBase* m_pFirstChild = nullptr;
  WS_SGNodeBase* m_pLastChild = nullptr;
  WS_SceneGraph* m_pSceneGraph = nullptr;
  uint32_t m_uSelectionUID = 0;
  WSRM_String m_Name;
  float m_ZPos = 0.0f;
  float m_Angle = 0.0f;
  float m_fWorldAngle = 0.0f;
  XVector3f m_Scale{1.0f, 1.0f, 1.0f};
  XMatrix4f m_WorldMatrix;
  WS_Colour m_Colour;
  WS_Rect m_Bounds{0.0f, 0.0f, 1.0f, 1.0f};
  XVector3f m_Translation;
  XVector3f m_Origin;
  float m_fSortKey = 0.0f;
  XID m_ResID;
};
