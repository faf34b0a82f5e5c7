// The rope graphics manager: draws the one rope that can be out at a time
// from the shared rope drawing table, g_RopePoints, which the rope code
// writes while a rope is out (up to kMaxRopePoints points with their count).
//
// The round logic creates it by class id. It has graphical updates only:
// each frame turns the table's points into the rope's ribbon (RopeRibbon)
// in the current kind's geometry, places the kind's grapple at the anchor
// and empties the table, so a frame in which the rope code wrote nothing
// shows no rope. The gadget that fires a rope picks the kind by name.
//
// Each kind has its own rope mesh (an empty root, "NinjaRopeCreate", that
// takes the ribbon's shape: the programs "Root.UI.UI_Trans_Emis.*" over the
// kind's rope texture, blended, no culling) and its grapple mesh, both on
// the game's middle layer; they are made at the first frame with a running
// resource manager and scene, and dropped by ReleaseGraphics. Without one
// (no display) the polyline is still taken and nothing is drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/render/RopePoints.h"
#include "game/render/RopeRibbon.h"
#include "game/tasktree/BaseManager.h"
#include "qeb/xapp/XEntityClass.h"
#include "qeb/xbase/QebPtr.h"

class IXUnknown;
class XMeshInstance;
class XPsGeoSet;
class XPsShape;
class XPsVertexDataSet;

inline constexpr GUID CLSID_NinjaRopeGraphicsMan = {
    0x3E4F8132, 0x9346, 0x4749, {0xAA, 0x8B, 0x3E, 0x64, 0x4B, 0xAB, 0x51, 0x56}};


// The rope's look; the gadget or payload that fires a rope picks it by name.
enum RopeGraphicsKind : int32_t {
  kRopeGraphics_NinjaRope = 0,
  kRopeGraphics_NinjaRopePro = 1,
  kRopeGraphics_EasyModeRope = 2,
  kRopeGraphics_GoatTongue = 3,
  kRopeGraphics_RopeMax = 4,
};

// The resources of a kind, by name.
struct RopeKindNames {
  const char* pszGrappleMesh;
  const char* pszRopeMesh;
  const char* pszRopeShape;
  const char* pszRopeTexture;
};

class NinjaRopeGraphicsMan : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(NinjaRopeGraphicsMan, XEntityClass)

 public:
  NinjaRopeGraphicsMan();
  ~NinjaRopeGraphicsMan() override;
  static NinjaRopeGraphicsMan* GetInstance() { return c_pTheInstance; }

  // The kind whose name matches the text ignoring case; the ninja rope when
  // none does (or for null).
  static int32_t KindFromName(const char* pszName);
  // The kind's name, or "[unknown graphics]" (asserted) outside the kinds.
  static const char* KindName(int32_t iKind);
  void SetCurrentKind(int32_t iKind) { m_CurrentKind = iKind; }
  int32_t GetCurrentKind() const { return m_CurrentKind; }
  // The kind drawn last.
  int32_t GetShownKind() const { return m_ShownKind; }

  static const RopeKindNames& KindResources(int32_t iKind);
  static constexpr const char* kRopeLayer = "FWDP_Transparent:WS_RenderGeometry_GameMID";
  // The rope meshes' creation callback "NinjaRopeCreate": the mesh's graph
  // set gets an empty interior root node (kept when it has one) for the
  // ribbon's shape. E_FAIL without a graph set.
  static HRESULT CreateRopeMesh(IXUnknown* pGraphSet);

  // Shown and current kind back to the ninja rope, nothing drawn.
  void Initialize() override;

  uint32_t GetUpdateFlags() override { return kUpdateGraphical; }
  // Nothing to do in the logic tick.
  float LogicUpdate(float fTime) override;
  // Takes the table's points as the polyline, draws it in the current kind
  // and empties the table; with fewer than two points (or no quad drawn)
  // the current kind's rope and grapple are hidden. 1 when the drawing
  // resources could not be made ("Problem Initialising the Rope Graphics").
  float GraphicalUpdate(float fTime) override;
  // Drops what was drawn; the next frame draws again.
  void ReleaseGraphics() override;

  // The polyline of the last graphical update: x, y pairs.
  const std::vector<float>& GetPolyline() const { return m_Polyline; }
  // The current kind's rope is showing.
  bool IsRopeVisible() const { return m_bVisible; }
  bool IsInitialised() const { return m_bInitialised; }
  // The ribbon of the last frame drawn.
  const RopeRibbon& GetRibbon() const { return *m_pRibbon; }
  // A kind's drawing resources (null before they are made).
  XMeshInstance* GetRopeMesh(int32_t iKind) const;
  XMeshInstance* GetGrappleMesh(int32_t iKind) const;
  XPsShape* GetRopeShape(int32_t iKind) const;
  XPsGeoSet* GetRopeGeometry(int32_t iKind) const;

 private:
  struct KindDrawing {
    QebPtr<XMeshInstance> pRope;
    QebPtr<XPsShape> pShape;
    QebPtr<XPsVertexDataSet> pPositions;
    QebPtr<XPsVertexDataSet> pTexCoords;
    QebPtr<XPsGeoSet> pGeometry;
    QebPtr<XMeshInstance> pGrapple;
  };
  // Builds every kind's resources; false (reported) when one fails.
  bool BuildResources();
  bool BuildKind(int32_t iKind, KindDrawing& kind);
  void ReleaseResources();
  void ShowKind(int32_t iKind, bool bVisible);
  // Copies the ribbon into the current kind's geometry and places its
  // grapple.
  void DrawRibbon();

  static inline NinjaRopeGraphicsMan* c_pTheInstance = nullptr;
  std::vector<float> m_Polyline;
  std::unique_ptr<RopeRibbon> m_pRibbon = std::make_unique<RopeRibbon>();
  KindDrawing m_Kinds[kRopeGraphics_RopeMax];
  bool m_bInitialised = false;
  bool m_bBadPointTold = false;
  int32_t m_ShownKind = kRopeGraphics_NinjaRope;
  int32_t m_CurrentKind = kRopeGraphics_NinjaRope;
  bool m_bVisible = false;
};
