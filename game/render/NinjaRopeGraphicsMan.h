// The rope graphics manager: draws the one rope that can be out at a time
// from the shared rope drawing table, g_RopePoints, which the rope code
// writes while a rope is out (up to kMaxRopePoints points with their count).
//
// The round logic creates it by class id. It has graphical updates only:
// each frame takes the table's points as the rope's polyline in the current
// kind and empties the table, so a frame in which the rope code wrote
// nothing shows no rope. The gadget that fires a rope picks the kind by name.
#pragma once

#include <cstdint>
#include <vector>

#include "game/tasktree/BaseManager.h"
#include "qeb/xapp/XEntityClass.h"

inline constexpr GUID CLSID_NinjaRopeGraphicsMan = {
    0x3E4F8132, 0x9346, 0x4749, {0xAA, 0x8B, 0x3E, 0x64, 0x4B, 0xAB, 0x51, 0x56}};

// The shared rope drawing table.
struct RopePoints {
  static constexpr uint32_t kMaxRopePoints = 129;
  uint32_t m_Count = 0;
  float m_Points[kMaxRopePoints][2] = {};
  // Appends a point; false (and nothing stored) when the table is full.
  bool Add(float fX, float fY);
  void Clear() { m_Count = 0; }
};
extern RopePoints g_RopePoints;

// The rope's look; the gadget or payload that fires a rope picks it by name.
enum RopeGraphicsKind : int32_t {
  kRopeGraphics_NinjaRope = 0,
  kRopeGraphics_NinjaRopePro = 1,
  kRopeGraphics_EasyModeRope = 2,
  kRopeGraphics_GoatTongue = 3,
  kRopeGraphics_RopeMax = 4,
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

  // Shown and current kind back to the ninja rope, nothing drawn.
  void Initialize() override;

  uint32_t GetUpdateFlags() override { return kUpdateGraphical; }
  // Nothing to do in the logic tick.
  float LogicUpdate(float fTime) override;
  // Takes the table's points as the polyline to draw and empties the table;
  // with fewer than two points the current kind's rope is hidden.
  float GraphicalUpdate(float fTime) override;
  // Drops what was drawn; the next frame draws again.
  void ReleaseGraphics() override;

  // The polyline of the last graphical update: x, y pairs.
  const std::vector<float>& GetPolyline() const { return m_Polyline; }
  // The current kind's rope is showing.
  bool IsRopeVisible() const { return m_bVisible; }

 private:
  static inline NinjaRopeGraphicsMan* c_pTheInstance = nullptr;
  std::vector<float> m_Polyline;
  int32_t m_ShownKind = kRopeGraphics_NinjaRope;
  int32_t m_CurrentKind = kRopeGraphics_NinjaRope;
  bool m_bVisible = false;
};
