// The streaks of fast bullets: each shot of a hit-scan weapon becomes one
// short bright segment (or a fan of them with buck fire) that runs from the
// muzzle towards the hit point at a fixed speed and retires there.
//
// A plain member of its owner (no task, no snapshot): the owner loads the
// settings from its tweak data, resets the set, adds a shot for each bullet
// and updates it once per frame. AddShot and Update draw graphical random
// numbers, so they run in graphical updates; an owner that fires in the
// logic tick queues its shots (QueueShot), and the next Update adds them.
// Nothing happens while the AI simulates. Sixty-four records, no
// allocation per shot or frame.
//
// Each segment is drawn as a line record of the render manager's primitive
// system in the game's middle layer (WorldLines: nothing headless); the
// segments of the last update are kept (ends, thickness, colour) as well.
#pragma once

#include <cstdint>

#include "qeb/xmath/XColor.h"
#include "qeb/xmath/XVector2.h"

namespace QebScript {
class Datum;
}

class BulletTracers {
 public:
  static constexpr int32_t kMaxTracers = 64;
  static constexpr float kDrawDepth = 20.0f;
  static constexpr const char* kLayer = "FWDP_Transparent:WS_RenderGeometry_GameMID";

  struct TracerRecord {
    uint8_t m_Active;
    float m_StartX, m_StartY;
    float m_DirX, m_DirY;
    float m_PathLength;
    float m_TracerLength;
    float m_Speed;
    uint32_t m_Steps;
  };
  // A segment of the frame, in world coordinates at depth kDrawDepth.
  struct Segment {
    float m_X1, m_Y1, m_X2, m_Y2;
    float m_Thickness;
    XColor4f m_Colour;
  };

  BulletTracers() { Reset(); }

  // The tracer keys of the tweak datum; a missing key is reported by the
  // script reader and leaves its member as it was.
  void LoadSettings(const QebScript::Datum* pDatum);
  void Reset();
  void AddShot(const XVector2f& origin, const XVector2f& target);
  // From the logic tick: the shot is added by the next Update (at most
  // kMaxTracers wait; more are dropped with the full set's report).
  void QueueShot(const XVector2f& origin, const XVector2f& target);
  // Adds the queued shots, then advances and draws every live tracer.
  void Update();

  const TracerRecord& GetRecord(int32_t i) const { return m_Records[i >= 0 && i < kMaxTracers ? i : 0]; }
  int32_t CountActive() const;
  // The segments of the last update.
  int32_t GetSegmentCount() const { return m_iSegments; }
  int32_t GetQueuedCount() const { return m_iQueued; }
  // A queued shot's origin ([0]) and target ([1]).
  const XVector2f* GetQueuedShot(int32_t i) const { return m_Queued[i >= 0 && i < kMaxTracers ? i : 0]; }
  const Segment& GetSegment(int32_t i) const { return m_Segments[i >= 0 && i < kMaxTracers ? i : 0]; }
  bool IsBuckFire() const { return m_bBuckFire != 0; }

 private:
  float Vary(float fBase, float fVariation) const;
  void Add(const XVector2f& origin, const XVector2f& dir, float fPathLength);
  void DrawSegment(float x1, float y1, float x2, float y2);

  TracerRecord m_Records[kMaxTracers];
  uint8_t m_bBuckFire = 0;
  XColor4f m_Colour{1.0f, 1.0f, 1.0f, 1.0f};
  XColor4f m_ColourVariation{0.0f, 0.0f, 0.0f, 0.0f};
  float m_fThickness = 1.0f;
  float m_fThicknessVariation = 0.0f;
  float m_fSpeed = 0.0f;
  float m_fSpeedVariation = 0.0f;
  float m_fLength = 0.0f;
  float m_fLengthVariation = 0.0f;
  float m_fSpread = 0.0f;
  uint32_t m_uBuckNo = 0;
  Segment m_Segments[kMaxTracers];
  int32_t m_iSegments = 0;
  XVector2f m_Queued[kMaxTracers][2];
  int32_t m_iQueued = 0;
};
