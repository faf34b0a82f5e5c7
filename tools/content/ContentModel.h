// The sources of our models, read and checked: the shared style
// (data/Content/Style.txt) and one model file each (data/Content/Creature/,
// data/Content/Held/), in the script data format. A model names its bones
// (each under a parent named above it), the parts drawn on them, its
// locators and its clips. Every fault is reported with its file and line,
// and nothing is built from a source that has one.
//
// Style = { Palette = { <name> = { r; g; b; } ... } [Steps = { Step = {
//   Name; From; To; Count; } ... }] Ramp = { Low; High; Dark; Mid; Light; }
//   Light = { x; y; z; } Outline = { Width; Depth; }
//   Teams = { Team = { r; g; b; } x 6 } }
// The palette names at most kMaxPalette colours, each once. A Step names
// Count colours going evenly from one palette colour to another, "<Name>0"
// the first and "<Name><Count - 1>" the last (the power bar's fill, gold to
// red): shades between the palette's own, which add no colour of their own.
// Model = { [Drive = All | Own;] Bones = { Bone = { Name; [Parent]; At = { x; y; z; } [Scale;] } ... }
//   Parts = { Part = { Bone; Shape; Colour; At; Size; [Segments];
//     [Radius; EndRadius; Depth;] [Blend;] [RingFrom; RingTo;] [Outline = true | false | only;]
//     [Tinted = true | false;] [Alpha;] [Darken = true | false;] [Points = { P = { x; y; [z;] } ... }] } ...
//     }
//   Locators = { Locator = { Name; Bone | Under; At; } ... }
//   Clips = { Clip = { Name; Length; Kind; [Drive;] ... } ... } }
// A part's Colour is a palette entry or "Team1" .. "Team6".
// Shapes: "Ellipsoid" (radii Size; RingFrom and RingTo keep only the rings
// between them), "Capsule" (Radius, Size.y long, up
// the bone's y), "RoundedBox" (Size, corner Radius), "Lathe" (Points: a
// profile of radius x at height y, turned about y), "Extrusion" (Points: a
// convex outline in x and y, Depth deep in z), "Sweep" (a tube from Radius
// to EndRadius along Points), "Plate" (Points: a convex outline in x and y,
// one face towards +z and nothing behind it: a see-through pane or cover
// that shows once).
// Clip kinds: "Cycle" (Wave entries: a whole number of Cycles over the
// length, so it ends as it starts), "Keyed" (Pose entries at times, eased
// from one to the next, with Waves over them), "Flip" (Turns whole turns of
// the root about z, Lift up and down, Poses over them), "Control" (one
// value posed by time, From at 0 to To at the length) and "Timing" (a
// length only). A Wave or a Pose's Set names Bone, Field ("Rotate",
// "Translate" or "Scale"; "Rotate" when absent), Axis ("x", "y", "z"); a
// Set that names a Colour (a palette entry) instead poses the bone's scale
// as that colour, x y z for red green blue (a colour channel, such as the
// creature's "Tint" bone, which the game reads back as its body's tint).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Content {

// Limits of a model source.
inline constexpr uint32_t kMaxBones = 32;
inline constexpr uint32_t kMaxVertices = 65535;
inline constexpr uint32_t kMaxSegments = 256;
inline constexpr float kMaxClipLength = 600.0f;
inline constexpr uint32_t kMaxPoints = 256;
inline constexpr uint32_t kMaxEntries = 1024;
// The longest tint material name (the engine finds the shader by it).
inline constexpr size_t kMaxTintMaterial = 64;
// The most colours the palette names, and the most a Step makes.
inline constexpr uint32_t kMaxPalette = 32;
inline constexpr int32_t kMaxStepColours = 16;

struct Colour {
  float r = 1.0f, g = 1.0f, b = 1.0f;
};

struct Style {
  std::vector<std::pair<std::string, Colour>> palette;  // in file order
  std::vector<std::pair<std::string, Colour>> steps;    // made from the palette's
  float fLow = 0.2f, fHigh = 0.65f;                      // band edges of n . light
  float fDark = 0.55f, fMid = 0.8f, fLight = 1.0f;       // band brightness
  float afLight[3] = {-0.5f, 0.7f, 0.5f};                // towards the light, unit
  float fOutlineWidth = 0.35f;
  float fOutlineDepth = 4.0f;  // how far behind its part an outline lies
  Colour aTeams[6];
  // A palette colour or a step between two, by name; null when neither.
  const Colour* Find(const std::string& strName) const;
};

enum class Field : uint8_t { kRotate = 0, kTranslate = 1, kScale = 2 };

struct Target {
  int32_t iBone = 0;
  Field eField = Field::kRotate;
  uint8_t uAxis = 0;
  bool operator==(const Target& o) const { return iBone == o.iBone && eField == o.eField && uAxis == o.uAxis; }
};

struct Bone {
  std::string strName;
  int32_t iParent = -1;  // a bone above it; -1 for the root
  float afAt[3] = {};    // rest offset from the parent
  float fScale = 1.0f;   // rest scale (0: hidden until a clip shows it)
};

enum class Shape : uint8_t { kEllipsoid, kCapsule, kRoundedBox, kLathe, kExtrusion, kSweep, kPlate };

struct Part {
  int32_t iBone = 0;
  Shape eShape = Shape::kEllipsoid;
  Colour colour;
  float afAt[3] = {};
  float afSize[3] = {1.0f, 1.0f, 1.0f};
  uint32_t uSegments = 12;
  float fRadius = 0.5f, fEndRadius = 0.5f, fDepth = 1.0f;
  std::vector<std::array<float, 3>> points;
  bool bOutline = true;
  // False for an outline alone ("Outline = only"): the ink round a place
  // whose fill other parts take turns to show (the team shirts).
  bool bFill = true;
  // How far from its bone's joint the part leans on the parent bone: half
  // at the joint, none from this distance on (0: it follows its bone alone).
  float fBlend = 0.0f;
  // An ellipsoid's latitude rings drawn, from the bottom pole (0) up to its
  // top (the segments' half, at least 3): a piece of a surface that meets
  // the pieces beside it edge to edge, so that neighbouring pieces (a shirt
  // between two halves of a body) never lie one over the other.
  uint32_t uRingFrom = 0;
  uint32_t uRingTo = 0;  // 0: up to the top pole
  // Coloured at run time ("Tinted = true"): drawn in the model's tint
  // material, whose colour the game multiplies it by.
  bool bTinted = false;
  // See-through ("Alpha", from 0 to 1): below 1 the fill is drawn over what
  // lies behind it at that opacity, after the model's opaque shapes and
  // without hiding what is drawn after it.
  float fAlpha = 1.0f;
  // Darkening ("Darken = true"): the fill takes what lies behind it down by
  // its colour times the material's tint, white to black and black not at
  // all; a dimming cover whose tint is its level.
  bool bDarken = false;
};

struct Locator {
  std::string strName;
  int32_t iBone = 0;       // the bone it hangs under
  int32_t iUnder = -1;     // or a locator above it
  float afAt[3] = {};
};

struct Wave {
  Target target;
  float fAmplitude = 0.0f, fPhase = 0.0f, fOffset = 0.0f;
  int32_t iCycles = 1;
};

struct Pose {
  float fTime = 0.0f;
  std::vector<std::pair<Target, float>> sets;
};

enum class ClipKind : uint8_t { kCycle, kKeyed, kFlip, kControl, kTiming };

struct Clip {
  std::string strName;
  float fLength = 1.0f;
  ClipKind eKind = ClipKind::kTiming;
  std::vector<Wave> waves;
  std::vector<Pose> poses;  // by time
  int32_t iTurns = 0;
  float fLift = 0.0f;
  Target control;
  float fFrom = 0.0f, fTo = 0.0f;
  // "Drive" of its own: -1 the model's, 0 "Own", 1 "All".
  int8_t iDrive = -1;
  bool DrivesWholeBody(bool bModelWhole) const { return iDrive < 0 ? bModelWhole : iDrive == 1; }
};

struct Model {
  std::vector<Bone> bones;  // parents first
  std::vector<Part> parts;
  std::vector<Locator> locators;
  std::vector<Clip> clips;  // in file order
  // Whether every body clip drives every field the body clips drive
  // ("Drive = All", for a body one clip at a time poses) or only its own
  // ("Drive = Own", for parts that clips move side by side).
  bool bWholeBody = true;
  // Drawn in opaque passes (a theme's scenery behind the land) rather than
  // the transparent ones the creature and its equipment are drawn in.
  bool bOpaque = false;
  // A material coloured at run time ("Tint = <material name>"): the
  // shapes' shader takes that name, by which the game finds it to give it
  // a tint ("TintColor"; the scene library's shader keeps attributes only,
  // so the tint is not stored with the mesh). Empty: "ContentCel". When
  // some parts are marked "Tinted", only their fill takes the material and
  // the rest is "ContentCel".
  std::string strTintMaterial;
  int32_t FindBone(const std::string& strName) const;
};

// Reads a style; false with "<file>:<line>: <reason>".
bool ReadStyle(const std::string& strFile, const std::string& strText, Style& rStyle, std::string& strError);
// Reads a model drawn in the style.
bool ReadModel(const std::string& strFile, const std::string& strText, const Style& style, Model& rModel,
               std::string& strError);

}  // namespace Content
