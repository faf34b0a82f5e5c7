// Drawing the damage queue into the damage target with the damage programs
// ("Root.System.WSDamageV.Vert", "Root.System.WSDamageF.Frag"): each entry
// goes to the programs as its exact whole-number XDamageShape, and the
// programs decide coverage with the same integer test the CPU's damage
// target uses, so the two agree byte for byte.
//
// Red marks carved land, alpha land a girder added; green scorches a band
// round blasts and stamps (never counted as damage). Blasts and stamps
// blend by maximum in colour and take alpha away; girders take red away and
// set alpha. A laser strike first draws its occluders into the occluder
// canvas (cleared for each strike), which its stamp then reads.
//
// The draw handler of the damage geometry and the world system's own
// damage pass both draw through here: only where the targets come from
// differs.
#pragma once

#include <cstdint>

class XDamageGeomSet;
struct XDamageShape;

class XOglDamageDraw {
 public:
  // The programs' inputs; kPosition is the vertex attribute, the rest are
  // uniforms.
  enum Name {
    kPosition,
    kMode,
    kBox,
    kCircle,
    kCornerCount,
    kCorners,
    kCutOut,
    kCentroid,
    kOccluder,
    kRimWidth,
    kThemeTextures,
    kRim,
    kLaserScorch,
    kCount
  };
  static const char* const kNames[kCount];

  // Texture units: the occluder canvas, the rim picture, the laser's scorch.
  static constexpr uint32_t kOccluderUnit = 1;
  static constexpr uint32_t kRimUnit = 2;
  static constexpr uint32_t kLaserScorchUnit = 3;
  // The scorched band round a stamp, in quarter pixels.
  static constexpr int32_t kStampRim = 24;

  // The unit quad as two triangles, stretched over each entry's box (three
  // floats a corner, for the position attribute).
  static const float kUnitQuad[18];

  // Where the occluders of a laser strike go: the occluder canvas while
  // bOccluders, the damage target otherwise. False when the occluder
  // canvas cannot be drawn into (the damage target stays bound).
  class Targets {
   public:
    virtual bool Select(bool bOccluders) = 0;

   protected:
    ~Targets() = default;
  };

  // The width of the scorched band round a blast of the squared radius, in
  // quarter pixels.
  static int32_t BlastRimWidth(int32_t iRadius2);

  // Binds the occluder canvas, rim picture and laser scorch (0: none) to
  // their units and names them to the programs; the program is in use.
  static void BindTextures(const int32_t* L, uint32_t uOccluderCanvas, uint32_t uRim, uint32_t uLaserScorch);
  // Unbinds what BindTextures bound; unit 0 is left active.
  static void UnbindTextures();

  // Hands the shape to the programs and draws its box, widened by the
  // scorched band (iRim quarter pixels) within the target; nothing for an
  // empty shape. The unit quad is bound to the position attribute.
  static void DrawShape(const int32_t* L, const XDamageShape& shape, int32_t iRim);

  // Draws every queued entry once, in submission order, into the current
  // target (the damage target), with blending set for each kind; leaves
  // blending off and the clear colour as it found it. The queues are left
  // as they are. Returns the entries drawn (blasts, stamps and girders).
  static uint32_t DrawQueue(const int32_t* L, const XDamageGeomSet& geometry, Targets& targets);
};
