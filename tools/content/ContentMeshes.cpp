#include "tools/content/ContentMeshes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "qeb/qebscript/Datum.h"
#include "qeb/xmath/XMath.h"
#include "tools/content/ContentBuilder.h"

namespace Content {

namespace {

using QebScript::Datum;

using XMath::kPi;

struct Parameter {
  const char* pszName;
  float fDefault, fLow, fHigh;
};

// A family's look in the style: its parameters, its three colours' defaults
// and the generator that turns a row into a model.
struct FamilyMaker;
using Generator = void (*)(FamilyMaker& rMake);

struct Family {
  const char* pszName;
  std::vector<Parameter> parameters;
  const char* apszColours[3];  // Body, Trim, Accent
  Generator pfnMake;
};

// What a generator builds with: the row's values by name, its colours, and
// the model's parts and locators added on its bones.
struct FamilyMaker {
  const Family& family;
  const FamilyRow& row;
  const Style& style;
  Model model;

  float operator[](const char* pszName) const {
    for (size_t i = 0; i < family.parameters.size(); ++i)
      if (std::strcmp(family.parameters[i].pszName, pszName) == 0) return row.values[i];
    return 0.0f;
  }
  Colour Named(const char* pszColour) const {
    const Colour* p = style.Find(pszColour);
    return p != nullptr ? *p : Colour{};
  }
  int32_t AddBone(const char* pszName, int32_t iParent, float x, float y, float z) {
    Bone bone;
    bone.strName = pszName;
    bone.iParent = iParent;
    bone.afAt[0] = x;
    bone.afAt[1] = y;
    bone.afAt[2] = z;
    model.bones.push_back(bone);
    return static_cast<int32_t>(model.bones.size() - 1);
  }
  Part& Add(Shape eShape, const Colour& colour, float x, float y, float z, uint32_t uSegments, int32_t iBone = 0) {
    Part part;
    part.iBone = iBone;
    part.eShape = eShape;
    part.colour = colour;
    part.afAt[0] = x;
    part.afAt[1] = y;
    part.afAt[2] = z;
    part.uSegments = uSegments;
    model.parts.push_back(part);
    return model.parts.back();
  }
  Part& Ball(const Colour& c, float x, float y, float z, float rx, float ry, float rz, uint32_t n = 6,
             int32_t iBone = 0) {
    Part& p = Add(Shape::kEllipsoid, c, x, y, z, n, iBone);
    p.afSize[0] = rx;
    p.afSize[1] = ry;
    p.afSize[2] = rz;
    return p;
  }
  Part& Box(const Colour& c, float x, float y, float z, float hx, float hy, float hz, float fRound, int32_t iBone = 0) {
    Part& p = Add(Shape::kRoundedBox, c, x, y, z, 4, iBone);
    p.afSize[0] = hx;
    p.afSize[1] = hy;
    p.afSize[2] = hz;
    p.fRadius = std::min({fRound, hx, hy, hz});
    return p;
  }
  Part& Tube(const Colour& c, std::vector<std::array<float, 3>> points, float r0, float r1, uint32_t n = 6,
             int32_t iBone = 0) {
    Part& p = Add(Shape::kSweep, c, 0, 0, 0, n, iBone);
    p.points = std::move(points);
    p.fRadius = r0;
    p.fEndRadius = r1;
    return p;
  }
  Part& Turned(const Colour& c, float x, float y, float z, std::vector<std::array<float, 3>> profile, uint32_t n = 6,
               int32_t iBone = 0) {
    Part& p = Add(Shape::kLathe, c, x, y, z, n, iBone);
    p.points = std::move(profile);
    return p;
  }
  Part& Plate(const Colour& c, std::vector<std::array<float, 3>> outline, float fDepth, float z = 0.0f,
              int32_t iBone = 0) {
    Part& p = Add(Shape::kExtrusion, c, 0, 0, z, 3, iBone);
    p.points = std::move(outline);
    p.fDepth = fDepth;
    return p;
  }
  void Locate(const char* pszName, float x, float y, float z, int32_t iBone = 0) {
    Locator locator;
    locator.strName = pszName;
    locator.iBone = iBone;
    locator.afAt[0] = x;
    locator.afAt[1] = y;
    locator.afAt[2] = z;
    model.locators.push_back(locator);
  }
};

// A rocket tube over the hand, its muzzle along +x at the tube's height,
// with a grip below and a sight above.
void MakeTubeLauncher(FamilyMaker& m) {
  const float fLength = m["Length"], fBore = m["Bore"];
  const float x0 = -fLength * 0.263f, x1 = fLength + x0, y = 2.0f;
  m.Tube(m.row.body, {{x0, y, 0}, {x1, y, 0}}, fBore, fBore, 8);
  const float fFlare = fBore * m["Flare"];
  m.Tube(m.row.trim, {{x1 - std::min(2.0f, fLength * 0.15f), y, 0}, {x1 + 0.25f, y, 0}}, fFlare, fFlare, 8);
  m.Tube(m.row.trim, {{x0 - 0.25f, y, 0}, {x0 + 1.5f, y, 0}}, fBore * 1.15f, fBore * 1.15f, 8);
  if (m["Grip"] > 0.0f) m.Box(m.row.accent, 0.0f, -0.25f, 0.0f, 0.6f, 1.2f, 0.5f, 0.25f);
  if (m["Sight"] > 0.0f) m.Box(m.Named("Steel"), fLength * 0.21f, y + fBore + 0.45f, 0.0f, 1.2f, 0.5f, 0.4f, 0.2f);
  m.Locate("muzzleLocator", x1, y, 0.0f);
}

// A gun: a body over the hand, its barrels out to the muzzle, a magazine
// below and a stock behind.
void MakeFirearm(FamilyMaker& m) {
  const float fLength = m["Length"], y = 1.0f;
  const int iBarrels = static_cast<int>(m["Barrels"]);
  const float xBody0 = -2.5f, xBody1 = fLength * 0.5f;
  m.Box(m.row.body, (xBody0 + xBody1) * 0.5f, y, 0.0f, (xBody1 - xBody0) * 0.5f, 1.1f, 0.7f, 0.4f);
  const float r = iBarrels > 1 ? 0.45f : 0.55f;
  for (int i = 0; i < iBarrels; ++i) {
    const float dy = (static_cast<float>(i) - 0.5f * static_cast<float>(iBarrels - 1)) * (2.0f * r + 0.1f);
    m.Tube(m.row.trim, {{xBody1 - 1.0f, y + dy, 0}, {fLength, y + dy, 0}}, r, r, 8);
  }
  if (m["Magazine"] > 0.0f)
    m.Box(m.row.accent, fLength * 0.3f, y - 1.1f - m["Magazine"] * 0.5f, 0.0f, 0.6f, m["Magazine"] * 0.5f + 0.3f,
          0.5f, 0.2f);
  m.Box(m.row.accent, -0.3f, -0.6f, 0.0f, 0.55f, 1.2f, 0.45f, 0.25f);
  if (m["Stock"] > 0.0f)
    m.Plate(m.row.body, {{-6.5f, -1.0f, 0}, {xBody0 + 0.5f, y - 0.6f, 0}, {xBody0 + 0.5f, y + 0.9f, 0}, {-6.5f, y + 0.5f, 0}},
            1.0f);
  m.Locate("muzzleLocator", fLength, y, 0.0f);
  m.Locate("cartridgeLocator", m["Breech"], y, 0.0f);
}

// A thrown round turned on a lathe: an egg (or ball, or vase) of Radius and
// Tall times as high, its bands, and a pin and ring on top.
void MakeThrownRound(FamilyMaker& m) {
  const float r = m["Radius"], h = r * m["Tall"];
  std::vector<std::array<float, 3>> profile;
  const float fNeck = m["Neck"];
  const int kSteps = 8;
  for (int i = 0; i <= kSteps; ++i) {
    const float a = kPi * static_cast<float>(i) / kSteps;  // bottom to top
    float fRadius = r * std::sin(a);
    // A neck narrows the upper part towards a lip.
    if (fNeck > 0.0f && i > kSteps / 2) fRadius *= 1.0f - fNeck * static_cast<float>(i - kSteps / 2) / (kSteps / 2);
    if (i == kSteps && fNeck > 0.0f) fRadius = r * 0.35f;
    profile.push_back({std::max(fRadius, 0.0f), -h * std::cos(a), 0.0f});
  }
  if (fNeck > 0.0f) profile.push_back({0.0f, h, 0.0f});
  m.Turned(m.row.body, 0.0f, h, 0.0f, profile, 8);
  const int iBands = static_cast<int>(m["Bands"]);
  for (int i = 0; i < iBands; ++i) {
    const float y = h + h * (static_cast<float>(i + 1) / static_cast<float>(iBands + 1) * 1.2f - 0.6f);
    const float fAt = r * std::sqrt(std::max(0.05f, 1.0f - ((y - h) / h) * ((y - h) / h))) * 1.04f;
    m.Turned(m.row.trim, 0.0f, y - r * 0.12f, 0.0f, {{fAt, 0, 0}, {fAt, r * 0.24f, 0}}, 8).bOutline = false;
  }
  if (m["Pin"] > 0.0f) {
    const float c = r * 0.45f;
    m.Turned(m.Named("Steel"), 0.0f, 2.0f * h - c * 0.3f, 0.0f, {{c, 0, 0}, {c, c * 0.8f, 0}, {c * 0.5f, c * 1.2f, 0}, {0, c * 1.2f, 0}}, 8);
    m.Tube(m.row.accent, {{c * 0.8f, 2.0f * h + c, 0}, {c * 2.0f, 2.0f * h + c * 2.0f, 0}, {c * 2.4f, 2.0f * h + c * 0.8f, 0},
                           {c * 1.4f, 2.0f * h + c * 0.4f, 0}},
           c * 0.2f, c * 0.2f, 6)
        .bOutline = false;
  }
}

// A shell or missile along +x: its body, its nose (0 blunt, 1 round, 2
// sharp), fins at the back and the nozzle.
void MakeShell(FamilyMaker& m) {
  const float l = m["Length"], r = m["Radius"];
  const float x0 = -l * 0.5f, xNose = l * 0.2f, x1 = l * 0.5f;
  m.Tube(m.row.body, {{x0, 0, 0}, {xNose, 0, 0}}, r, r, 8);
  const int iNose = static_cast<int>(m["Nose"]);
  if (iNose == 0)
    m.Tube(m.row.accent, {{xNose, 0, 0}, {x1, 0, 0}}, r * 1.05f, r * 0.9f, 8);
  else
    m.Tube(m.row.accent, {{xNose, 0, 0}, {xNose + (x1 - xNose) * 0.55f, 0, 0}, {x1, 0, 0}}, r * 1.02f,
           iNose == 1 ? r * 0.35f : r * 0.08f, 8);
  m.Tube(m.Named("Black"), {{x0 - r * 0.4f, 0, 0}, {x0 + 0.1f, 0, 0}}, r * 0.6f, r * 0.8f, 8);
  const int iFins = static_cast<int>(m["Fins"]);
  const float fFin = r * 1.4f, fRoot = std::min(l * 0.3f, r * 3.0f);
  if (iFins >= 2) {
    m.Plate(m.row.trim, {{x0, r * 0.5f, 0}, {x0 + fRoot, r * 0.5f, 0}, {x0, r + fFin, 0}}, r * 0.3f);
    m.Plate(m.row.trim, {{x0, -r - fFin, 0}, {x0 + fRoot, -r * 0.5f, 0}, {x0, -r * 0.5f, 0}}, r * 0.3f);
  }
  if (iFins >= 3) m.Box(m.row.trim, x0 + fRoot * 0.35f, 0.0f, 0.0f, fRoot * 0.35f, r * 0.15f, r + fFin * 0.8f, 0.1f);
}

// A device set down on the land: a box or a can of Width by Height, bands
// round it, a light on top and a burning fuse.
void MakePlacedDevice(FamilyMaker& m) {
  const float w = m["Width"], h = m["Height"];
  const bool bCan = m["Can"] > 0.0f;
  if (bCan)
    m.Turned(m.row.body, 0.0f, 0.0f, 0.0f,
             {{0, 0, 0}, {w * 0.5f, 0, 0}, {w * 0.5f, h, 0}, {w * 0.42f, h, 0}, {0, h, 0}}, 8);
  else
    m.Box(m.row.body, 0.0f, h * 0.5f, 0.0f, w * 0.5f, h * 0.5f, w * 0.35f, std::min(w, h) * 0.12f);
  const int iDetails = static_cast<int>(m["Details"]);
  for (int i = 0; i < iDetails; ++i) {
    const float y = h * static_cast<float>(i + 1) / static_cast<float>(iDetails + 1);
    if (bCan)
      m.Turned(m.row.trim, 0.0f, y - h * 0.04f, 0.0f, {{w * 0.53f, 0, 0}, {w * 0.53f, h * 0.08f, 0}}, 8).bOutline = false;
    else
      m.Box(m.row.trim, 0.0f, y, 0.0f, w * 0.52f, h * 0.05f, w * 0.37f, h * 0.02f).bOutline = false;
  }
  if (m["Light"] > 0.0f) m.Ball(m.row.accent, 0.0f, h + w * 0.08f, 0.0f, w * 0.14f, w * 0.14f, w * 0.14f, 6);
  if (m["Fuse"] > 0.0f) {
    m.Tube(m.Named("Black"), {{0, h, 0}, {w * 0.15f, h + w * 0.35f, 0}, {w * 0.4f, h + w * 0.5f, 0}}, 0.2f, 0.2f, 6);
    m.Ball(m.Named("Gold"), w * 0.4f, h + w * 0.5f, 0.0f, 0.6f, 0.6f, 0.6f, 6).bOutline = false;
  }
}

// A creature on legs: its body, head with eyes, legs and tail on bones of
// their own, and a "Walk" cycle that swings the legs in turn.
void MakeAnimal(FamilyMaker& m) {
  const float b = m["Length"], fHead = m["Head"], fTail = m["Tail"];
  const int iLegs = static_cast<int>(m["Legs"]);
  const float fLeg = b * 0.3f;
  const int32_t iRoot = m.AddBone("Root", -1, 0, 0, 0);
  const int32_t iBody = m.AddBone("Body", iRoot, 0, fLeg + b * 0.25f, 0);
  const int32_t iHeadBone = m.AddBone("Head", iBody, b * 0.5f, b * 0.2f, 0);
  m.Ball(m.row.body, 0.0f, 0.0f, 0.0f, b * 0.5f, b * 0.32f, b * 0.3f, 8, iBody);
  m.Ball(m.row.trim, fHead * 0.4f, 0.0f, 0.0f, fHead, fHead * 0.8f, fHead * 0.75f, 6, iHeadBone);
  m.Ball(m.Named("White"), fHead * 0.9f, fHead * 0.25f, fHead * 0.45f, fHead * 0.28f, fHead * 0.28f, fHead * 0.2f, 6,
         iHeadBone);
  m.Ball(m.Named("Outline"), fHead * 1.05f, fHead * 0.25f, fHead * 0.58f, fHead * 0.12f, fHead * 0.12f,
         fHead * 0.08f, 6, iHeadBone)
      .bOutline = false;
  if (fTail > 0.0f) {
    const int32_t iTailBone = m.AddBone("Tail", iBody, -b * 0.48f, b * 0.08f, 0);
    m.Tube(m.row.trim, {{0, 0, 0}, {-fTail * 0.5f, fTail * 0.5f, 0}, {-fTail * 0.7f, fTail, 0}}, b * 0.06f, b * 0.03f, 6,
           iTailBone);
  }
  Clip walk;
  walk.strName = "Walk";
  walk.fLength = 0.8f;
  walk.eKind = ClipKind::kCycle;
  static const char* const kLegs[] = {"Leg1", "Leg2", "Leg3", "Leg4"};
  for (int i = 0; i < iLegs; ++i) {
    const float x = (i % 2 == 0 ? 1.0f : -1.0f) * b * 0.28f;
    const float z = (i < 2 ? 1.0f : -1.0f) * b * 0.15f;
    const int32_t iLeg = m.AddBone(kLegs[i], iBody, x, -b * 0.18f, z);
    Part& leg = m.Add(Shape::kCapsule, m.row.accent, 0.0f, -fLeg, 0.0f, 6, iLeg);
    leg.fRadius = b * 0.07f;
    leg.afSize[1] = fLeg;
    Wave wave;
    wave.target = Target{iLeg, Field::kRotate, 2};
    wave.fAmplitude = 0.45f;
    wave.fPhase = (i == 0 || i == 3) ? 0.0f : 0.5f;
    walk.waves.push_back(wave);
  }
  m.model.clips.push_back(walk);
}

// A weapon swung in the hand: a shaft from the hand to its tip (Head its
// radius there), a grip wrap, prongs at the tip and a glove over the fist.
void MakeMelee(FamilyMaker& m) {
  const float l = m["Shaft"], fHead = m["Head"];
  const float tx = l, ty = l / 6.0f;
  m.Tube(m.row.body, {{-1.0f, -ty / l, 0}, {tx, ty, 0}}, std::min(0.5f, fHead), fHead, 8);
  m.Tube(m.row.trim, {{-1.2f, -ty / l - 0.02f, 0}, {l * 0.2f, ty * 0.2f, 0}}, std::min(0.62f, fHead * 1.1f),
         std::min(0.62f, fHead * 1.1f), 8);
  const int iProngs = static_cast<int>(m["Prongs"]);
  for (int i = 0; i < iProngs; ++i) {
    const float dz = (static_cast<float>(i) - 0.5f * static_cast<float>(iProngs - 1)) * 0.8f;
    m.Tube(m.row.accent, {{tx, ty, dz}, {tx + 2.5f, ty + 0.4f, dz}}, 0.25f, 0.1f, 6);
  }
  if (m["Glove"] > 0.0f) m.Ball(m.row.accent, 0.5f, 0.2f, 0.0f, 2.4f, 2.0f, 2.0f, 8);
  m.Locate("batTipLocator", tx, ty, 0.0f);
}

// A tool: a pack on the back, a canopy above, a hook, a hand device with
// its nozzle out along +x.
void MakeTool(FamilyMaker& m) {
  const float fPack = m["Pack"], fCanopy = m["Canopy"], fHook = m["Hook"], fDevice = m["Device"];
  if (fPack > 0.0f) {
    m.Box(m.row.body, -fPack * 0.3f, fPack * 0.2f, 0.0f, fPack * 0.35f, fPack * 0.5f, fPack * 0.3f, fPack * 0.1f);
    for (float z : {-fPack * 0.2f, fPack * 0.2f}) {
      Part& tank = m.Add(Shape::kCapsule, m.row.trim, -fPack * 0.75f, -fPack * 0.25f, z, 8);
      tank.fRadius = fPack * 0.18f;
      tank.afSize[1] = fPack * 0.8f;
    }
    m.Turned(m.row.accent, -fPack * 0.75f, -fPack * 0.5f, 0.0f, {{fPack * 0.12f, 0, 0}, {0, -fPack * 0.25f, 0}}, 6);
  }
  if (fCanopy > 0.0f) {
    const float yc = fCanopy * 0.9f;
    m.Turned(m.row.accent, 0.0f, yc, 0.0f,
             {{fCanopy, 0, 0}, {fCanopy * 0.85f, fCanopy * 0.25f, 0}, {fCanopy * 0.45f, fCanopy * 0.42f, 0},
              {0, fCanopy * 0.46f, 0}},
             10);
    for (float x : {-fCanopy * 0.95f, fCanopy * 0.95f})
      m.Tube(m.Named("Black"), {{x, yc, 0}, {0, 0, 0}}, 0.12f, 0.12f, 4).bOutline = false;
  }
  if (fHook > 0.0f) {
    const float r = fHook;
    m.Tube(m.Named("Steel"),
           {{0, r * 1.4f, 0}, {0, r * 0.2f, 0}, {r * 0.5f, -r * 0.45f, 0}, {r * 1.0f, -r * 0.2f, 0}, {r * 1.05f, r * 0.3f, 0}},
           r * 0.16f, r * 0.09f, 6);
    m.Turned(m.row.body, 0.0f, r * 1.4f, 0.0f, {{r * 0.3f, 0, 0}, {r * 0.3f, r * 0.5f, 0}, {0, r * 0.5f, 0}}, 6);
  }
  if (fDevice > 0.0f) {
    const float d = fDevice;
    m.Box(m.row.body, d * 0.2f, 0.0f, 0.0f, d * 0.3f, std::max(0.8f, d * 0.12f), std::max(0.6f, d * 0.1f), 0.3f);
    m.Tube(m.row.trim, {{d * 0.45f, 0, 0}, {d, 0, 0}}, std::max(0.35f, d * 0.06f), std::max(0.25f, d * 0.04f), 8);
    m.Box(m.row.accent, 0.0f, -std::max(1.2f, d * 0.16f), 0.0f, 0.5f, std::max(0.6f, d * 0.08f), 0.45f, 0.2f);
    m.Locate("muzzleLocator", d, 0.0f, 0.0f);
  }
}

// A craft that strikes from the sky: a fuselage along +x with its wings
// and tail, a dish for a satellite, a lumpy rock for a falling one.
void MakeStrikeCraft(FamilyMaker& m) {
  const float l = m["Fuselage"], fWings = m["Wings"], fDish = m["Dish"];
  const float r = l * 0.09f;
  if (m["Rock"] > 0.0f) {
    m.Ball(m.row.body, 0.0f, 0.0f, 0.0f, l * 0.5f, l * 0.42f, l * 0.45f, 8);
    m.Ball(m.row.trim, l * 0.2f, l * 0.2f, l * 0.15f, l * 0.22f, l * 0.2f, l * 0.22f, 6);
    m.Ball(m.row.trim, -l * 0.25f, -l * 0.1f, l * 0.2f, l * 0.2f, l * 0.18f, l * 0.2f, 6);
    m.Tube(m.row.accent, {{-l * 0.45f, l * 0.05f, -l * 0.2f}, {-l * 1.1f, l * 0.4f, -l * 0.2f}}, l * 0.35f, 0.2f, 8)
        .bOutline = false;
    return;
  }
  if (fDish > 0.0f) {
    m.Box(m.row.body, 0.0f, 0.0f, 0.0f, l * 0.25f, l * 0.25f, l * 0.25f, l * 0.05f);
    for (float x : {-1.0f, 1.0f})
      m.Box(m.Named("Blue"), x * (l * 0.25f + fWings * 0.25f), 0.0f, 0.0f, fWings * 0.22f, l * 0.15f, 0.3f, 0.1f);
    m.Turned(m.row.trim, 0.0f, -l * 0.25f - fDish * 0.4f, 0.0f,
             {{0, 0, 0}, {fDish * 0.6f, fDish * 0.1f, 0}, {fDish, fDish * 0.4f, 0}, {0, fDish * 0.15f, 0}}, 8);
    m.Ball(m.row.accent, 0.0f, -l * 0.25f - fDish * 0.45f, 0.0f, fDish * 0.15f, fDish * 0.15f, fDish * 0.15f, 6);
    return;
  }
  m.Tube(m.row.body, {{-l * 0.5f, r * 0.4f, 0}, {-l * 0.2f, 0, 0}, {l * 0.3f, 0, 0}, {l * 0.5f, -r * 0.1f, 0}}, r * 0.5f,
         r * 0.55f, 8);
  m.Ball(m.row.body, l * 0.05f, 0.0f, 0.0f, l * 0.35f, r, r, 8);
  m.Ball(m.Named("SeaLight"), l * 0.28f, r * 0.55f, 0.0f, l * 0.1f, r * 0.45f, r * 0.6f, 6);
  if (fWings > 0.0f) m.Box(m.row.trim, 0.0f, -r * 0.2f, 0.0f, l * 0.12f, r * 0.15f, fWings * 0.5f, r * 0.1f);
  m.Plate(m.row.trim, {{-l * 0.5f, r * 0.3f, 0}, {-l * 0.3f, r * 0.3f, 0}, {-l * 0.48f, r * 2.2f, 0}}, r * 0.3f);
  m.Ball(m.row.accent, l * 0.5f, -r * 0.1f, 0.0f, r * 0.2f, r * 0.2f, r * 0.2f, 6);
}

// An electric spark, in the flat of the picture. A bolt runs Length along
// +x from the origin in Jags zigzags (two frames of different jags, drawn
// over each other, and a pale core); a halo rings the origin, Length
// across, with Jags short crackles. Its "Go" cycle twists the frames
// against each other, so the spark flickers while it is shown.
void MakeSpark(FamilyMaker& m) {
  const float l = m["Length"], w = m["Width"];
  const int iJags = static_cast<int>(m["Jags"]);
  const bool bHalo = m["Halo"] > 0.0f;
  const int32_t iRoot = m.AddBone("Root", -1, 0, 0, 0);
  const int32_t aiFrame[2] = {m.AddBone("FrameA", iRoot, 0, 0, 0), m.AddBone("FrameB", iRoot, 0, 0, 0)};
  // The zigzags' offsets across, a fixed pattern (the same row gives the
  // same spark), one per frame.
  static const float kSwing[2][8] = {{0.9f, -0.7f, 1.0f, -0.5f, 0.8f, -1.0f, 0.6f, -0.8f},
                                     {-0.6f, 0.9f, -0.9f, 0.7f, -0.7f, 0.5f, -1.0f, 0.8f}};
  for (int f = 0; f < 2; ++f) {
    const Colour& colour = f == 0 ? m.row.body : m.row.trim;
    if (!bHalo) {
      std::vector<std::array<float, 3>> points;
      for (int i = 0; i <= iJags; ++i) {
        const float x = l * static_cast<float>(i) / static_cast<float>(iJags);
        const float y = (i == 0 || i == iJags) ? 0.0f : kSwing[f][i % 8] * l * 0.06f;
        points.push_back({x, y, 0.0f});
      }
      m.Tube(colour, points, w * (f == 0 ? 1.0f : 0.6f), w * (f == 0 ? 0.6f : 0.4f), 4, aiFrame[f]).bOutline = false;
      continue;
    }
    const float r = l * 0.5f;
    for (int i = 0; i < iJags; ++i) {
      const float a = 2.0f * kPi * (static_cast<float>(i) + 0.5f * static_cast<float>(f)) / static_cast<float>(iJags);
      const float c = std::cos(a), s = std::sin(a);
      const float fOut = r * (0.75f + 0.2f * std::fabs(kSwing[f][i % 8]));
      const float fSide = r * 0.08f * kSwing[f][(i + 3) % 8];
      m.Tube(colour,
             {{c * r * 0.55f, s * r * 0.55f, 0.0f},
              {c * r * 0.7f - s * fSide, s * r * 0.7f + c * fSide, 0.0f},
              {c * fOut, s * fOut, 0.0f}},
             w, w * 0.4f, 4, aiFrame[f])
          .bOutline = false;
    }
  }
  if (!bHalo)
    m.Tube(m.row.accent, {{0, 0, 0.1f}, {l, 0, 0.1f}}, w * 0.3f, w * 0.3f, 4, iRoot).bOutline = false;
  Clip go;
  go.strName = "Go";
  go.fLength = 0.2f;
  go.eKind = ClipKind::kCycle;
  for (int f = 0; f < 2; ++f) {
    Wave wave;
    wave.target = Target{aiFrame[f], Field::kRotate, static_cast<uint8_t>(bHalo ? 2 : 0)};
    wave.fAmplitude = bHalo ? 0.15f : 0.6f;
    wave.fPhase = f == 0 ? 0.0f : 0.5f;
    go.waves.push_back(wave);
  }
  m.model.clips.push_back(go);
}

// A broken piece: a flat, uneven outline of Sides corners, Width by
// Height, Depth thick.
void MakeShard(FamilyMaker& m) {
  const float w = m["Width"], h = m["Height"];
  const int iSides = static_cast<int>(m["Sides"]);
  static const float kUneven[] = {1.0f, 0.86f, 0.95f, 0.82f, 0.97f, 0.88f, 1.0f, 0.84f};
  std::vector<std::array<float, 3>> outline;
  for (int i = 0; i < iSides; ++i) {
    const float a = 2.0f * kPi * (static_cast<float>(i) + 0.3f) / static_cast<float>(iSides);
    outline.push_back({std::cos(a) * w * 0.5f * kUneven[i], std::sin(a) * h * 0.5f * kUneven[i], 0.0f});
  }
  m.Plate(m.row.body, outline, m["Depth"]);
  if (m["Stripe"] > 0.0f)
    m.Box(m.row.trim, 0.0f, 0.0f, m["Depth"] * 0.5f, w * 0.3f, h * 0.08f, 0.05f, 0.02f).bOutline = false;
}

// A theme's hills behind the land, in world units: Peaks rounded peaks
// from Left to Right standing on Base, up to Height tall, in the Body
// colour, and a paler range behind them (Trim) a third taller. The peaks'
// heights and widths vary in a fixed pattern, so the same row gives the
// same hills.
void MakeHills(FamilyMaker& m) {
  const float fLeft = m["Left"], fRight = std::max(m["Right"], m["Left"] + 1.0f), fBase = m["Base"];
  const float fHeight = m["Height"];
  const int iPeaks = static_cast<int>(m["Peaks"]);
  const float fStep = (fRight - fLeft) / static_cast<float>(iPeaks);
  // The background pass draws without depth, far range first: no outline
  // hull (it would lie over its own fill), opaque shapes.
  m.model.bOpaque = true;
  static const float kRise[] = {1.0f, 0.62f, 0.85f, 0.5f, 0.94f, 0.7f, 0.56f, 0.9f};
  for (int iRange = 0; iRange < 2; ++iRange) {
    const bool bFar = iRange == 0;
    const int iCount = bFar ? iPeaks - 1 : iPeaks;
    for (int i = 0; i < iCount; ++i) {
      const float fRise = kRise[(i * 3 + iRange * 5) % 8];
      const float h = fHeight * fRise * (bFar ? 1.3f : 1.0f);
      const float w = fStep * (0.55f + 0.3f * kRise[(i + 2) % 8]);
      const float x = fLeft + fStep * (static_cast<float>(i) + (bFar ? 1.0f : 0.5f));
      m.Ball(bFar ? m.row.trim : m.row.body, x, fBase, bFar ? -m["Depth"] : 0.0f, w, h, w * 0.3f, 12).bOutline = false;
    }
  }
}

// A pose at the time that scales each bone evenly by its value (0 hides
// it and what hangs on it).
Pose ScalesAt(float fTime, const std::vector<std::pair<int32_t, float>>& scales) {
  Pose pose;
  pose.fTime = fTime;
  for (const auto& [iBone, fScale] : scales)
    for (uint8_t uAxis = 0; uAxis < 3; ++uAxis) pose.sets.push_back({Target{iBone, Field::kScale, uAxis}, fScale});
  return pose;
}

// A looping clip that rocks the bone about z by the amplitude.
Clip RockingCycle(const char* pszName, float fLength, int32_t iBone, float fAmplitude) {
  Clip clip;
  clip.strName = pszName;
  clip.eKind = ClipKind::kCycle;
  clip.fLength = fLength;
  Wave rock;
  rock.target = Target{iBone, Field::kRotate, 2};
  rock.fAmplitude = fAmplitude;
  clip.waves.push_back(rock);
  return clip;
}

// A crate of Size across, its front ("Emblem": 0 a bomb, 1 a spanner, 2 a
// cross, 3 a cog, 4 a star) and banded edges, with the parachute it drops
// by above it on a bone of its own, hidden until a clip opens it. Its
// clips are those the crate plays: "Fall" (the canopy open, swaying),
// "Close" (it folds away over the crate's half second), "Land" (a squash
// over half a second) and "Idle" (at rest, the canopy gone). A vital
// crate's marker hangs at "Vital", on the lid.
void MakeCrate(FamilyMaker& m) {
  const float s = m["Size"], r = s * 0.5f;
  const int32_t iRoot = m.AddBone("Root", -1, 0, 0, 0);
  const int32_t iBody = m.AddBone("Body", iRoot, 0, 0, 0);
  m.Box(m.row.body, 0.0f, 0.0f, 0.0f, r, r, r * 0.8f, s * 0.06f, iBody);
  // Where a vital crate's marker hangs: on its lid.
  m.Locate("Vital", 0.0f, r, 0.0f, iBody);
  for (float y : {-r * 0.85f, r * 0.85f})
    m.Box(m.row.trim, 0.0f, y, 0.0f, r * 1.02f, s * 0.07f, r * 0.82f, s * 0.02f, iBody).bOutline = false;
  const float z = r * 0.82f, e = s * 0.28f;
  const Colour& c = m.row.accent;
  switch (static_cast<int>(m["Emblem"])) {
    case 0:  // a bomb with its fuse
      m.Ball(c, 0.0f, -e * 0.1f, z, e * 0.7f, e * 0.7f, 0.3f, 8, iBody).bOutline = false;
      m.Box(c, e * 0.45f, e * 0.55f, z, e * 0.15f, e * 0.3f, 0.3f, 0.05f, iBody).bOutline = false;
      break;
    case 1:  // a spanner across the face
      m.Box(c, 0.0f, 0.0f, z, e * 0.9f, e * 0.16f, 0.3f, 0.05f, iBody).bOutline = false;
      for (float x : {-e * 0.9f, e * 0.9f})
        m.Ball(c, x, 0.0f, z, e * 0.32f, e * 0.32f, 0.3f, 6, iBody).bOutline = false;
      break;
    case 2:  // a cross
      m.Box(c, 0.0f, 0.0f, z, e * 0.85f, e * 0.28f, 0.3f, 0.05f, iBody).bOutline = false;
      m.Box(c, 0.0f, 0.0f, z, e * 0.28f, e * 0.85f, 0.3f, 0.05f, iBody).bOutline = false;
      break;
    case 3:  // a cog: a hub and eight teeth
      m.Ball(c, 0.0f, 0.0f, z, e * 0.55f, e * 0.55f, 0.3f, 8, iBody).bOutline = false;
      for (int i = 0; i < 8; ++i) {
        const float a = kPi * 0.25f * static_cast<float>(i);
        m.Box(c, std::cos(a) * e * 0.7f, std::sin(a) * e * 0.7f, z, e * 0.14f, e * 0.14f, 0.3f, 0.03f, iBody)
            .bOutline = false;
      }
      break;
    default: {  // a five-pointed star
      std::vector<std::array<float, 3>> star;
      for (int i = 0; i < 10; ++i) {
        const float a = kPi * 0.5f + kPi * 0.2f * static_cast<float>(i);
        const float f = i % 2 == 0 ? e : e * 0.42f;
        star.push_back({std::cos(a) * f, std::sin(a) * f, 0.0f});
      }
      m.Plate(c, star, 0.3f, z, iBody).bOutline = false;
      break;
    }
  }
  // The parachute: a canopy on its cords, hidden at rest.
  const int32_t iChute = m.AddBone("Parachute", iRoot, 0, r, 0);
  m.model.bones[iChute].fScale = 0.0f;
  const float fCanopy = s * 1.1f, fRise = s * 1.6f;
  m.Turned(m.Named("White"), 0.0f, fRise, 0.0f,
           {{fCanopy, 0, 0}, {fCanopy * 0.85f, fCanopy * 0.3f, 0}, {fCanopy * 0.45f, fCanopy * 0.5f, 0},
            {0, fCanopy * 0.55f, 0}},
           10, iChute);
  m.Turned(m.row.trim, 0.0f, fRise + fCanopy * 0.3f, 0.0f,
           {{fCanopy * 0.86f, 0, 0}, {fCanopy * 0.86f, fCanopy * 0.06f, 0}}, 10, iChute)
      .bOutline = false;
  for (float x : {-fCanopy * 0.95f, fCanopy * 0.95f})
    m.Tube(m.Named("Black"), {{x, fRise, 0}, {x * 0.4f, 0, 0}}, 0.15f, 0.15f, 4, iChute).bOutline = false;
  Clip fall;
  fall.strName = "Fall";
  fall.eKind = ClipKind::kCycle;
  fall.fLength = 2.0f;
  for (uint8_t a = 0; a < 3; ++a) {
    Wave open;
    open.target = Target{iChute, Field::kScale, a};
    open.fOffset = 1.0f;
    fall.waves.push_back(open);
  }
  Wave sway;
  sway.target = Target{iChute, Field::kRotate, 2};
  sway.fAmplitude = 0.12f;
  fall.waves.push_back(sway);
  Clip close;
  close.strName = "Close";
  close.eKind = ClipKind::kKeyed;
  close.fLength = 0.5f;
  close.poses = {ScalesAt(0.0f, {{iChute, 1.0f}}), ScalesAt(0.5f, {{iChute, 0.0f}})};
  Clip land;
  land.strName = "Land";
  land.eKind = ClipKind::kKeyed;
  land.fLength = 0.5f;
  for (const auto& [fTime, fSquash] : std::vector<std::pair<float, float>>{{0.0f, 1.0f}, {0.15f, 0.82f}, {0.5f, 1.0f}}) {
    Pose pose = ScalesAt(fTime, {{iChute, 0.0f}});
    pose.sets.push_back({Target{iBody, Field::kScale, 1}, fSquash});
    land.poses.push_back(pose);
  }
  m.model.clips = {fall, close, land, RockingCycle("Idle", 2.0f, iBody, 0.015f)};
}

// What every vehicle shares: six team bands on the hull, each on a bone of
// its own shown by its "Team<n>" clip; tint skins over the hull shown by
// the tint clips; an "Impact" that jolts the body, a "Dubstep" that rocks
// it. Every clip but the jolt drives its own bones only.
struct VehicleMarks {
  int32_t aiBand[6] = {};
  int32_t aiTint[3] = {};
};

void AddVehicleClips(FamilyMaker& m, int32_t iBody, const VehicleMarks& marks) {
  for (int i = 0; i < 6; ++i) {
    Clip team;
    team.strName = "Team" + std::to_string(i + 1);
    team.eKind = ClipKind::kKeyed;
    team.iDrive = 0;
    std::vector<std::pair<int32_t, float>> scales;
    for (int k = 0; k < 6; ++k) scales.push_back({marks.aiBand[k], k == i ? 1.0f : 0.0f});
    team.poses = {ScalesAt(0.0f, scales), ScalesAt(team.fLength, scales)};
    m.model.clips.push_back(team);
  }
  // The tints, as the creature's: none, one, or one turning into poison.
  struct Tint {
    const char* pszName;
    int iFrom, iTo;  // tint bones (0 poisoned, 1 electrocuted, 2 burnt; -1 none)
  };
  static const Tint kTints[] = {{"TintNone", -1, -1},           {"TintPoisoned", 0, 0},
                                {"TintElectrocuted", 1, 1},     {"TintBurnt", 2, 2},
                                {"TintElectrocutedToPoisoned", 1, 0}, {"TintBurntToPoisoned", 2, 0}};
  for (const Tint& tint : kTints) {
    Clip clip;
    clip.strName = tint.pszName;
    clip.eKind = ClipKind::kKeyed;
    clip.iDrive = 0;
    clip.fLength = tint.iFrom != tint.iTo ? 2.0f : 1.0f;
    for (int iEnd = 0; iEnd < 2; ++iEnd) {
      const int iShown = iEnd == 0 ? tint.iFrom : tint.iTo;
      std::vector<std::pair<int32_t, float>> scales;
      for (int k = 0; k < 3; ++k) scales.push_back({marks.aiTint[k], k == iShown ? 1.0f : 0.0f});
      clip.poses.push_back(ScalesAt(iEnd == 0 ? 0.0f : clip.fLength, scales));
    }
    m.model.clips.push_back(clip);
  }
  Clip impact;
  impact.strName = "Impact";
  impact.eKind = ClipKind::kKeyed;
  impact.fLength = 0.4f;
  const float fDip = std::max(0.8f, m["Height"] * 0.06f);
  for (const auto& [fTime, fY] : std::vector<std::pair<float, float>>{{0.0f, 0.0f}, {0.12f, -fDip}, {0.4f, 0.0f}}) {
    Pose pose;
    pose.fTime = fTime;
    pose.sets.push_back({Target{iBody, Field::kTranslate, 1}, fY});  // from the rest
    impact.poses.push_back(pose);
  }
  m.model.clips.push_back(impact);
  m.model.clips.push_back(RockingCycle("Dubstep", 0.5f, iBody, 0.08f));
}

// A vehicle along +x, its wheels or feet on the ground at y = 0 (Lift
// raises the whole shape: the tank's game offset puts its tracks where its
// parts run): Kind 0 a tank, 1 a helicopter, 2 a walking mech, 3 a car, 4
// a gun on a mound (Barrels: 0 a mortar, 1 a sniper rifle, 2 a machine
// gun, 3 a flame thrower, 4 a loudspeaker). Damage 1 to 3 scorches it more
// and more and bends its gun; 4 is its burnt-out wreck, gun broken off. It
// has a "Seat" where its driver sits, a "Gun" pivot with the "Muzzle" at
// the gun's end, "Exhaust" and "Smoke" for its effects.
void MakeVehicle(FamilyMaker& m) {
  const int iKind = static_cast<int>(m["Kind"]);
  const int iDamage = static_cast<int>(m["Damage"]);
  const bool bWreck = iDamage >= 4;
  const float l = m["Length"], h = m["Height"], fBarrel = m["Barrel"], fLift = m["Lift"];
  const Colour burnt = m.Named("TintBurnt"), black = m.Named("Black");
  const Colour body = bWreck ? burnt : m.row.body, trim = bWreck ? black : m.row.trim;
  const Colour accent = bWreck ? m.Named("StoneDark") : m.row.accent;
  const int32_t iRoot = m.AddBone("Root", -1, 0, 0, 0);
  const int32_t iBody = m.AddBone("Body", iRoot, 0, fLift + h * 0.5f, 0);
  // Where the gun turns, and how far it leans: a bent barrel droops.
  float gx = 0.0f, gy = h * 0.3f, fAim = 0.0f;
  float fBore = std::max(0.6f, h * 0.06f);
  const float fHalfDepth = std::max(4.0f, l * 0.2f);
  switch (iKind) {
    case 0: {  // tank: hull, tracks and wheels, turret
      m.Box(body, 0.0f, -h * 0.08f, 0.0f, l * 0.5f, h * 0.22f, fHalfDepth, h * 0.08f, iBody);
      m.Box(black, 0.0f, -h * 0.36f, 0.0f, l * 0.52f, h * 0.14f, fHalfDepth * 1.05f, h * 0.13f, iBody);
      for (int i = 0; i < 5; ++i)
        m.Ball(trim, -l * 0.4f + l * 0.2f * static_cast<float>(i), -h * 0.36f, fHalfDepth * 1.05f, h * 0.1f,
               h * 0.1f, h * 0.05f, 6, iBody)
            .bOutline = false;
      m.Ball(body, -l * 0.06f, h * 0.22f, 0.0f, l * 0.22f, h * 0.2f, fHalfDepth * 0.8f, 8, iBody);
      m.Ball(accent, -l * 0.12f, h * 0.4f, 0.0f, l * 0.06f, h * 0.06f, l * 0.06f, 6, iBody);
      gx = l * 0.08f;
      gy = h * 0.24f;
      fBore = std::max(1.0f, h * 0.07f);
      m.Locate("Seat", -l * 0.12f, h * 0.45f, 0.0f, iBody);
      m.Locate("Exhaust", -l * 0.5f, h * 0.05f, 0.0f, iBody);
      break;
    }
    case 1: {  // helicopter: cabin, glass, tail boom and fin, skids, rotor mast and blades
      m.Ball(body, 0.0f, 0.0f, 0.0f, l * 0.3f, h * 0.32f, fHalfDepth * 0.8f, 10, iBody);
      m.Ball(m.Named("SeaLight"), l * 0.17f, h * 0.08f, 0.0f, l * 0.13f, h * 0.2f, fHalfDepth * 0.65f, 8, iBody);
      m.Tube(body, {{-l * 0.2f, h * 0.05f, 0}, {-l * 0.62f, h * 0.12f, 0}}, h * 0.11f, h * 0.05f, 6, iBody);
      m.Plate(trim, {{-l * 0.66f, h * 0.08f, 0}, {-l * 0.56f, h * 0.12f, 0}, {-l * 0.64f, h * 0.42f, 0}}, h * 0.05f,
              0.0f, iBody);
      for (float z : {-fHalfDepth * 0.6f, fHalfDepth * 0.6f})
        m.Tube(black, {{-l * 0.25f, -h * 0.5f, z}, {l * 0.3f, -h * 0.5f, z}, {l * 0.36f, -h * 0.42f, z}}, h * 0.03f,
               h * 0.03f, 4, iBody);
      m.Tube(trim, {{0, h * 0.3f, 0}, {0, h * 0.46f, 0}}, h * 0.04f, h * 0.04f, 6, iBody);
      if (!bWreck) m.Box(trim, 0.0f, h * 0.47f, 0.0f, l * 0.55f, h * 0.015f, h * 0.06f, 0.1f, iBody);
      gx = l * 0.22f;
      gy = -h * 0.3f;
      m.Locate("Seat", l * 0.12f, h * 0.05f, 0.0f, iBody);
      m.Locate("Exhaust", -l * 0.2f, h * 0.25f, 0.0f, iBody);
      break;
    }
    case 2: {  // mech: legs and feet, torso, a dome cockpit, the gun arm
      for (float z : {-fHalfDepth * 0.5f, fHalfDepth * 0.5f}) {
        Part& leg = m.Add(Shape::kCapsule, trim, 0.0f, -h * 0.28f, z, 6, iBody);
        leg.fRadius = l * 0.08f;
        leg.afSize[1] = h * 0.35f;
        m.Box(black, l * 0.06f, -h * 0.48f, z, l * 0.2f, h * 0.04f, l * 0.1f, h * 0.02f, iBody);
      }
      m.Box(body, 0.0f, h * 0.12f, 0.0f, l * 0.34f, h * 0.18f, fHalfDepth * 0.8f, h * 0.06f, iBody);
      m.Ball(m.Named("SeaLight"), l * 0.05f, h * 0.33f, 0.0f, l * 0.18f, h * 0.12f, fHalfDepth * 0.5f, 8, iBody);
      gx = l * 0.3f;
      gy = h * 0.1f;
      m.Locate("Seat", l * 0.05f, h * 0.36f, 0.0f, iBody);
      m.Locate("Exhaust", -l * 0.34f, h * 0.2f, 0.0f, iBody);
      break;
    }
    case 3: {  // car: a round body, cabin, glass, wheels, bumper and lights
      m.Box(body, 0.0f, -h * 0.1f, 0.0f, l * 0.5f, h * 0.2f, fHalfDepth, h * 0.14f, iBody);
      m.Ball(body, -l * 0.05f, h * 0.12f, 0.0f, l * 0.28f, h * 0.22f, fHalfDepth * 0.9f, 8, iBody);
      m.Ball(m.Named("SeaLight"), l * 0.08f, h * 0.16f, 0.0f, l * 0.12f, h * 0.14f, fHalfDepth * 0.8f, 6, iBody);
      for (float x : {-l * 0.32f, l * 0.32f}) {
        m.Ball(black, x, -h * 0.32f, fHalfDepth, h * 0.18f, h * 0.18f, h * 0.08f, 8, iBody);
        m.Ball(m.Named("Steel"), x, -h * 0.32f, fHalfDepth * 1.02f, h * 0.08f, h * 0.08f, h * 0.05f, 6, iBody)
            .bOutline = false;
      }
      m.Box(trim, l * 0.5f, -h * 0.18f, 0.0f, l * 0.03f, h * 0.06f, fHalfDepth, h * 0.02f, iBody);
      m.Ball(m.Named("Gold"), l * 0.48f, -h * 0.02f, fHalfDepth * 0.7f, h * 0.05f, h * 0.05f, h * 0.03f, 6, iBody);
      gx = l * 0.1f;
      gy = h * 0.3f;
      m.Locate("Seat", -l * 0.05f, h * 0.2f, 0.0f, iBody);
      m.Locate("Exhaust", -l * 0.5f, -h * 0.2f, 0.0f, iBody);
      break;
    }
    default: {  // a gun on a mound of sandbags
      m.Turned(m.Named("Stone"), 0.0f, -h * 0.5f, 0.0f,
               {{l * 0.5f, 0, 0}, {l * 0.46f, h * 0.18f, 0}, {l * 0.3f, h * 0.3f, 0}, {0, h * 0.32f, 0}}, 10, iBody);
      m.Turned(m.Named("StoneDark"), 0.0f, -h * 0.5f + h * 0.12f, 0.0f, {{l * 0.49f, 0, 0}, {l * 0.49f, h * 0.04f, 0}},
               10, iBody)
          .bOutline = false;
      m.Box(body, 0.0f, -h * 0.05f, 0.0f, l * 0.16f, h * 0.14f, l * 0.14f, h * 0.04f, iBody);
      gy = h * 0.05f;
      m.Locate("Seat", -l * 0.2f, -h * 0.1f, 0.0f, iBody);
      m.Locate("Exhaust", 0.0f, -h * 0.2f, 0.0f, iBody);
      break;
    }
  }
  // The gun: a mortar points up, the rest ahead; damage bends it down and
  // the wreck keeps a stump.
  const int iGunKind = iKind == 4 ? static_cast<int>(m["Barrels"]) : 1;
  if (iKind == 4 && iGunKind == 0) fAim = 0.9f;
  fAim -= 0.08f * static_cast<float>(std::min(iDamage, 3));
  const int32_t iGun = m.AddBone("Gun", iBody, gx, gy, 0);
  const float fReach = bWreck ? fBarrel * 0.3f : fBarrel;
  const float ca = std::cos(fAim), sa = std::sin(fAim);
  auto along = [&](float d, float up) { return std::array<float, 3>{d * ca - up * sa, d * sa + up * ca, 0.0f}; };
  if (fReach > 0.0f) {
    switch (iKind == 4 ? iGunKind : 1) {
      case 0:  // mortar: a fat short tube
        m.Tube(trim, {along(-fReach * 0.2f, 0), along(fReach, 0)}, fBore * 1.8f, fBore * 1.6f, 8, iGun);
        break;
      case 2:  // machine gun: two barrels and a drum
        for (float up : {-fBore, fBore}) m.Tube(trim, {along(0, up), along(fReach, up)}, fBore * 0.6f, fBore * 0.6f, 6, iGun);
        m.Turned(accent, 0.0f, -fBore * 3.0f, 0.0f, {{fBore * 2.0f, 0, 0}, {fBore * 2.0f, fBore * 1.5f, 0}, {0, fBore * 1.5f, 0}},
                 8, iGun);
        break;
      case 3:  // flame thrower: a nozzle and a fuel tank
        m.Tube(trim, {along(0, 0), along(fReach, 0)}, fBore, fBore * 0.6f, 8, iGun);
        m.Ball(m.Named("Red"), -fBore * 2.0f, fBore * 2.5f, 0.0f, fBore * 2.5f, fBore * 2.0f, fBore * 2.0f, 8, iGun);
        break;
      case 4: {  // loudspeaker: a cone and its horn
        const std::array<float, 3> a0 = along(0, 0), a1 = along(fReach * 0.6f, 0);
        m.Tube(trim, {a0, a1}, fBore * 1.5f, fBore * 4.0f, 10, iGun);
        m.Ball(accent, a1[0], a1[1], 0.0f, fBore * 0.8f, fBore * 3.5f, fBore * 3.5f, 8, iGun).bOutline = false;
        break;
      }
      default:  // a single barrel, with a muzzle brake
        m.Tube(trim, {along(0, 0), along(fReach, 0)}, fBore, fBore * 0.85f, 8, iGun);
        if (!bWreck) m.Tube(black, {along(fReach * 0.9f, 0), along(fReach, 0)}, fBore * 1.3f, fBore * 1.3f, 8, iGun);
        break;
    }
  }
  const std::array<float, 3> muzzle = along(fReach, 0);
  m.Locate("Muzzle", muzzle[0], muzzle[1], 0.0f, iGun);
  // Scorches, more with each level; the wreck's are black all over.
  static const float kScorch[][3] = {{0.3f, 0.1f, 0.5f}, {-0.25f, -0.05f, 0.6f}, {0.05f, 0.2f, 0.4f},
                                     {-0.4f, 0.15f, 0.5f}, {0.4f, -0.15f, 0.45f}, {-0.1f, -0.2f, 0.55f}};
  const int iScorches = bWreck ? 6 : iDamage * 2;
  for (int i = 0; i < iScorches; ++i)
    m.Ball(black, l * kScorch[i][0], h * kScorch[i][1], fHalfDepth * 0.9f, l * 0.06f * kScorch[i][2] + h * 0.05f,
           h * 0.06f, h * 0.03f, 6, iBody)
        .bOutline = false;
  m.Locate("Smoke", 0.0f, h * 0.4f, 0.0f, iBody);
  // The team bands along the hull's side and the tint skins over it, each
  // hidden until its clip shows it.
  VehicleMarks marks;
  for (int i = 0; i < 6; ++i) {
    const std::string strBand = "Band" + std::to_string(i + 1);
    marks.aiBand[i] = m.AddBone(strBand.c_str(), iBody, 0.0f, 0.0f, fHalfDepth * 0.95f);
    m.model.bones[marks.aiBand[i]].fScale = 0.0f;
    m.Box(m.style.aTeams[i], 0.0f, 0.0f, 0.0f, l * 0.3f, std::max(0.5f, h * 0.04f), 0.3f, 0.1f, marks.aiBand[i])
        .bOutline = false;
  }
  static const char* const kTintBones[] = {"Tint_Poisoned", "Tint_Electrocuted", "Tint_Burnt"};
  static const char* const kTintColours[] = {"TintPoisoned", "TintElectrocuted", "TintBurnt"};
  for (int i = 0; i < 3; ++i) {
    marks.aiTint[i] = m.AddBone(kTintBones[i], iBody, 0.0f, 0.0f, 0.0f);
    m.model.bones[marks.aiTint[i]].fScale = 0.0f;
    m.Ball(m.Named(kTintColours[i]), 0.0f, 0.0f, 0.0f, l * 0.55f, h * 0.55f, fHalfDepth * 1.1f, 6, marks.aiTint[i])
        .bOutline = false;
  }
  AddVehicleClips(m, iBody, marks);
}

// A sentry gun set down on the land, its feet Base below its origin (the
// middle of its collision box): two splayed legs and a post on a bone that
// the "FootAngle" control tilts 50 degrees either way over two time units
// (time 1 level), a body with an ammunition box behind it on them, and a
// barrel pivot Height above the feet, its barrels (Details of them)
// reaching Width ahead, so the muzzle stands where the gun's bullets start;
// Launcher 1 adds a rocket pod beside the barrels. A gun set down always
// faces left, so its mesh is drawn mirrored: the "Aim" control turns the
// barrel a full turn over two time units from pointing left, which the
// mirror shows pointing right at time 0 and turning up, and the pod sits
// below the barrels for the mirror to show it above them aiming right. A
// broad band across the body in each team's colour is shown by the
// "Team<n>" clips, and the state clips are an "Activate" that raises the
// body, an "Idle" sway and a "Firing" recoil. Every clip drives its own
// bones only, so the four channels of a mesh pose together.
void MakeSentry(FamilyMaker& m) {
  const float w = m["Width"], h = m["Height"] / 0.74f, fBase = m["Base"];
  const float fHalf = std::max(w * 0.36f, h * 0.2f);  // the body's half width
  const int iBarrels = std::max(1, static_cast<int>(m["Details"]));
  const Colour black = m.Named("Black"), steel = m.Named("Steel");
  const int32_t iRoot = m.AddBone("Root", -1, 0, 0, 0);
  const int32_t iFeet = m.AddBone("Feet", iRoot, 0, -fBase, 0);
  const float fHub = h * 0.2f, fLeg = std::max(0.35f, fHalf * 0.12f), fSpread = fHalf * 1.5f;
  for (float s : {-1.0f, 1.0f}) {
    m.Tube(m.row.trim, {{0.0f, fHub, 0.0f}, {s * fSpread, h * 0.03f, 0.0f}}, fLeg, fLeg * 0.8f, 6, iFeet);
    m.Box(black, s * fSpread, h * 0.025f, 0.0f, fHalf * 0.3f, h * 0.025f, fHalf * 0.3f, h * 0.01f, iFeet);
  }
  m.Tube(m.row.trim, {{0.0f, 0.0f, 0.0f}, {0.0f, h * 0.2f, 0.0f}}, fLeg * 1.3f, fLeg * 1.3f, 6, iFeet);
  const int32_t iBody = m.AddBone("Body", iFeet, 0, h * 0.12f, 0);
  m.Box(m.row.body, 0.0f, h * 0.32f, 0.0f, fHalf, h * 0.24f, fHalf * 0.8f, fHalf * 0.2f, iBody);
  m.Box(m.row.trim, -fHalf * 1.15f, h * 0.22f, 0.0f, fHalf * 0.35f, h * 0.12f, fHalf * 0.55f, fHalf * 0.08f,
        iBody);
  m.Box(steel, -fHalf * 1.15f, h * 0.22f, fHalf * 0.57f, fHalf * 0.18f, h * 0.04f, 0.1f, 0.05f, iBody)
      .bOutline = false;
  const int32_t iPivot = m.AddBone("Barrel", iBody, 0, h * 0.62f, 0);
  const int32_t iRecoil = m.AddBone("Recoil", iPivot, 0, 0, 0);
  m.Ball(m.row.trim, 0.0f, 0.0f, 0.0f, fHalf * 0.55f, fHalf * 0.55f, fHalf * 0.55f, 8, iPivot);
  const float fBore = std::max(0.4f, w * 0.05f);
  for (int i = 0; i < iBarrels; ++i) {
    const float up = (static_cast<float>(i) - 0.5f * static_cast<float>(iBarrels - 1)) * fBore * 2.2f;
    m.Tube(m.row.trim, {{0.0f, up, 0.0f}, {w, up, 0.0f}}, fBore, fBore * 0.85f, 6, iRecoil);
  }
  const float fSpan = fBore * 1.1f * static_cast<float>(iBarrels);
  m.Tube(black, {{w * 0.2f, 0.0f, 0.0f}, {w * 0.45f, 0.0f, 0.0f}}, fSpan + fBore * 0.4f, fSpan + fBore * 0.4f,
         8, iRecoil);
  m.Tube(black, {{w * 0.88f, 0.0f, 0.0f}, {w, 0.0f, 0.0f}}, fSpan + fBore * 0.2f, fSpan + fBore * 0.2f, 8,
         iRecoil);
  m.Locate("Muzzle", w, 0.0f, 0.0f, iRecoil);
  if (m["Launcher"] > 0.0f) {
    const float r = w * 0.13f, up = -(fSpan + fBore * 0.4f + r * 1.1f);
    m.Tube(m.row.accent, {{-w * 0.3f, up, 0.0f}, {w * 0.7f, up, 0.0f}}, r, r, 8, iPivot);
    m.Tube(black, {{w * 0.62f, up, 0.0f}, {w * 0.72f, up, 0.0f}}, r * 1.15f, r * 1.15f, 8, iPivot);
    m.Ball(m.Named("Gold"), w * 0.72f, up, 0.0f, r * 0.1f, r * 0.7f, r * 0.7f, 6, iPivot).bOutline = false;
  }
  int32_t aiBand[6];
  for (int i = 0; i < 6; ++i) {
    const std::string strBand = "Band" + std::to_string(i + 1);
    aiBand[i] = m.AddBone(strBand.c_str(), iBody, 0.0f, h * 0.3f, fHalf * 0.85f);
    m.model.bones[aiBand[i]].fScale = 0.0f;
    m.Box(m.style.aTeams[i], 0.0f, 0.0f, 0.0f, fHalf * 0.95f, h * 0.08f, 0.2f, 0.1f, aiBand[i]).bOutline =
        false;
  }
  for (int i = 0; i < 6; ++i) {
    Clip team;
    team.strName = "Team" + std::to_string(i + 1);
    team.eKind = ClipKind::kKeyed;
    team.iDrive = 0;
    std::vector<std::pair<int32_t, float>> scales;
    for (int k = 0; k < 6; ++k) scales.push_back({aiBand[k], k == i ? 1.0f : 0.0f});
    team.poses = {ScalesAt(0.0f, scales), ScalesAt(team.fLength, scales)};
    m.model.clips.push_back(team);
  }
  Clip aim;
  aim.strName = "Aim";
  aim.eKind = ClipKind::kControl;
  aim.fLength = 2.0f;
  aim.control = Target{iPivot, Field::kRotate, 2};
  aim.fFrom = 3.14159265f;
  aim.fTo = -3.14159265f;
  m.model.clips.push_back(aim);
  Clip foot;
  foot.strName = "FootAngle";
  foot.eKind = ClipKind::kControl;
  foot.fLength = 2.0f;
  foot.control = Target{iFeet, Field::kRotate, 2};
  foot.fFrom = 0.87266463f;
  foot.fTo = -0.87266463f;
  m.model.clips.push_back(foot);
  Clip activate;
  activate.strName = "Activate";
  activate.eKind = ClipKind::kKeyed;
  activate.iDrive = 0;
  activate.fLength = 1.0f;
  activate.poses = {ScalesAt(0.0f, {{iBody, 0.4f}}), ScalesAt(1.0f, {{iBody, 1.0f}})};
  m.model.clips.push_back(activate);
  Clip idle = RockingCycle("Idle", 2.0f, iRecoil, 0.02f);
  idle.iDrive = 0;
  m.model.clips.push_back(idle);
  Clip firing;
  firing.strName = "Firing";
  firing.eKind = ClipKind::kKeyed;
  firing.iDrive = 0;
  firing.fLength = 0.2f;
  for (const auto& [fTime, fX] : std::vector<std::pair<float, float>>{{0.0f, 0.0f}, {0.05f, -w * 0.15f}, {0.2f, 0.0f}}) {
    Pose pose;
    pose.fTime = fTime;
    pose.sets.push_back({Target{iRecoil, Field::kTranslate, 0}, fX});
    firing.poses.push_back(pose);
  }
  m.model.clips.push_back(firing);
}

// An electromagnet set down on the land, its bottom Base below its origin
// (the middle of its collision box): a base plate, a horseshoe of Width by
// Height in the body colour standing on it with its poles up, steel pole
// shoes on them and Details coil windings in the accent colour round each
// arm.
void MakeMagnet(FamilyMaker& m) {
  const float w = m["Width"], h = m["Height"];
  const float fBase = h * 0.15f, r = w * 0.14f, a = w * 0.5f - r, fShoe = h * 0.1f;
  const int32_t iRoot = m.AddBone("Root", -1, 0, 0, 0);
  const int32_t iBody = m.AddBone("Body", iRoot, 0, -m["Base"], 0);
  m.Box(m.row.trim, 0.0f, fBase * 0.5f, 0.0f, w * 0.55f, fBase * 0.5f, w * 0.3f, fBase * 0.2f, iBody);
  const float yc = fBase + r + a, fTop = std::max(yc + r, h - fShoe);
  std::vector<std::array<float, 3>> bar = {{-a, fTop, 0.0f}};
  for (int i = 0; i <= 8; ++i) {
    const float t = 3.14159265f * (1.0f + static_cast<float>(i) / 8.0f);
    bar.push_back({a * std::cos(t), yc + a * std::sin(t), 0.0f});
  }
  bar.push_back({a, fTop, 0.0f});
  m.Tube(m.row.body, bar, r, r, 8, iBody);
  for (float x : {-a, a}) {
    m.Box(m.Named("Steel"), x, fTop + fShoe * 0.5f, 0.0f, r * 1.1f, fShoe * 0.5f, r * 1.1f, fShoe * 0.15f,
          iBody);
    const int iWindings = static_cast<int>(m["Details"]);
    for (int i = 0; i < iWindings; ++i) {
      const float y = yc + (fTop - yc) * (static_cast<float>(i) + 0.5f) / static_cast<float>(iWindings);
      m.Tube(m.row.accent, {{x, y - r * 0.25f, 0.0f}, {x, y + r * 0.25f, 0.0f}}, r * 1.25f, r * 1.25f, 8,
             iBody)
          .bOutline = false;
    }
  }
}

const std::vector<Family>& Families() {
  static const std::vector<Family> s_families = {
      {"TubeLauncher",
       {{"Length", 19, 6, 40}, {"Bore", 1.3f, 0.5f, 4}, {"Grip", 1, 0, 1}, {"Sight", 1, 0, 1}, {"Flare", 1.3f, 1, 3}},
       {"Olive", "OliveDark", "Black"},
       &MakeTubeLauncher},
      {"Firearm",
       {{"Length", 16, 6, 40}, {"Barrels", 1, 1, 4}, {"Magazine", 2, 0, 8}, {"Stock", 1, 0, 1}, {"Breech", 3, -5, 20}},
       {"Steel", "Black", "Wood"},
       &MakeFirearm},
      {"ThrownRound",
       {{"Radius", 3, 0.5f, 10}, {"Tall", 1.2f, 0.5f, 3}, {"Pin", 1, 0, 1}, {"Bands", 0, 0, 4}, {"Neck", 0, 0, 0.8f}},
       {"OliveDark", "Olive", "Steel"},
       &MakeThrownRound},
      {"Shell",
       {{"Length", 9, 3, 40}, {"Radius", 1.4f, 0.3f, 6}, {"Fins", 3, 0, 3}, {"Nose", 1, 0, 2}},
       {"Steel", "Red", "Red"},
       &MakeShell},
      {"PlacedDevice",
       {{"Can", 0, 0, 1}, {"Width", 6, 2, 30}, {"Height", 6, 2, 30}, {"Details", 2, 0, 6}, {"Light", 1, 0, 1},
        {"Fuse", 0, 0, 1}},
       {"Steel", "Black", "Red"},
       &MakePlacedDevice},
      {"Animal",
       {{"Length", 8, 3, 30}, {"Legs", 4, 0, 4}, {"Head", 2.5f, 1, 10}, {"Tail", 1.5f, 0, 10}},
       {"White", "Black", "Black"},
       &MakeAnimal},
      {"Melee",
       {{"Shaft", 18, 4, 40}, {"Head", 1.4f, 0.3f, 6}, {"Glove", 0, 0, 1}, {"Prongs", 0, 0, 3}},
       {"Wood", "Black", "Red"},
       &MakeMelee},
      {"Tool",
       {{"Pack", 0, 0, 12}, {"Canopy", 0, 0, 24}, {"Hook", 0, 0, 10}, {"Device", 0, 0, 30}},
       {"Steel", "Black", "Red"},
       &MakeTool},
      {"StrikeCraft",
       {{"Fuselage", 24, 6, 80}, {"Wings", 20, 0, 80}, {"Dish", 0, 0, 30}, {"Rock", 0, 0, 1}},
       {"Steel", "OliveDark", "Red"},
       &MakeStrikeCraft},
      {"Hills",
       {{"Left", 0, -10000, 10000}, {"Right", 2048, -10000, 10000}, {"Base", -200, -10000, 10000},
        {"Height", 200, 10, 2000}, {"Peaks", 12, 2, 40}, {"Depth", 100, 0, 2000}},
       {"Grass", "Stone", "Stone"},
       &MakeHills},
      {"Sentry",
       {{"Width", 6, 2, 30}, {"Height", 6, 2, 30}, {"Details", 1, 0, 4}, {"Launcher", 0, 0, 1}, {"Base", 0, 0, 30}},
       {"OliveDark", "Black", "Red"},
       &MakeSentry},
      {"Magnet",
       {{"Width", 12, 4, 40}, {"Height", 14, 4, 40}, {"Details", 2, 0, 4}, {"Base", 0, 0, 30}},
       {"Red", "Steel", "Gold"},
       &MakeMagnet},
      {"Crate",
       {{"Size", 12, 4, 40}, {"Emblem", 0, 0, 4}},
       {"Wood", "Gold", "Red"},
       &MakeCrate},
      {"Vehicle",
       {{"Kind", 0, 0, 4}, {"Length", 48, 10, 160}, {"Height", 22, 6, 120}, {"Barrel", 24, 0, 120},
        {"Barrels", 1, 0, 4}, {"Damage", 0, 0, 4}, {"Lift", 0, -60, 60}},
       {"Olive", "OliveDark", "Gold"},
       &MakeVehicle},
      {"Shard",
       {{"Width", 3, 0.5f, 20}, {"Height", 2, 0.5f, 20}, {"Depth", 0.6f, 0.1f, 10}, {"Sides", 5, 3, 8},
        {"Stripe", 0, 0, 1}},
       {"Stone", "StoneDark", "Red"},
       &MakeShard},
      {"Spark",
       {{"Halo", 0, 0, 1}, {"Length", 100, 4, 400}, {"Jags", 6, 2, 16}, {"Width", 1.5f, 0.2f, 10}},
       {"TintElectrocuted", "White", "Gold"},
       &MakeSpark},
  };
  return s_families;
}

struct FamilyFault {
  int32_t iLine;
  std::string strReason;
};

// A whole or fractional number in [lo, hi], or a fault naming the field.
float ValueOf(const Datum* pNode, const Parameter& parameter) {
  const char* psz = pNode->GetValueText();
  char* pEnd = nullptr;
  const float f = psz != nullptr ? std::strtof(psz, &pEnd) : 0.0f;
  if (psz == nullptr || pEnd == psz || *pEnd != '\0' || !std::isfinite(f))
    throw FamilyFault{pNode->GetLine(), std::string("\"") + parameter.pszName + "\" is not a number"};
  if (f < parameter.fLow || f > parameter.fHigh) {
    char szRange[64];
    std::snprintf(szRange, sizeof szRange, "%g to %g", static_cast<double>(parameter.fLow),
                  static_cast<double>(parameter.fHigh));
    throw FamilyFault{pNode->GetLine(),
                      std::string("\"") + parameter.pszName + "\" is " + psz + ", outside " + szRange};
  }
  return f;
}

Colour ColourNamed(const Datum* pNode, const std::string& strName, const Style& style) {
  if (const Colour* p = style.Find(strName)) return *p;
  if (strName.size() == 5 && strName.compare(0, 4, "Team") == 0 && strName[4] >= '1' && strName[4] <= '6')
    return style.aTeams[strName[4] - '1'];
  throw FamilyFault{pNode->GetLine(), "the colour \"" + strName + "\" is not in the palette"};
}

}  // namespace

std::vector<std::string> FamilyNames() {
  std::vector<std::string> names;
  for (const Family& family : Families()) names.emplace_back(family.pszName);
  return names;
}

std::vector<std::string> FamilyParameters(const std::string& strFamily) {
  std::vector<std::string> names;
  for (const Family& family : Families())
    if (strFamily == family.pszName)
      for (const Parameter& parameter : family.parameters) names.emplace_back(parameter.pszName);
  return names;
}

bool ReadFamilies(const std::string& strFile, const std::string& strText, const Style& style,
                  std::vector<FamilyRow>& rRows, std::string& strError) {
  try {
    static const bool s_bStarted = (Datum::InitSystem(), true);
    (void)s_bStarted;
    QebPtr<Datum> pRoot = Datum::Parse(strFile.c_str(), strText.data(), strText.data() + strText.size());
    if (!pRoot) throw FamilyFault{0, "the text does not parse"};
    if (std::strcmp(pRoot->GetNameText(), "Families") != 0)
      throw FamilyFault{pRoot->GetLine(), std::string("the file holds \"") + pRoot->GetNameText() +
                                              "\", not \"Families\""};
    std::vector<FamilyRow> rows;
    for (uint32_t f = 0; f < pRoot->GetChildCount(); ++f) {
      const Datum* pFamily = pRoot->GetChild(f);
      const auto family = std::find_if(Families().begin(), Families().end(), [&](const Family& k) {
        return std::strcmp(k.pszName, pFamily->GetNameText()) == 0;
      });
      if (family == Families().end())
        throw FamilyFault{pFamily->GetLine(), std::string("the family \"") + pFamily->GetNameText() + "\" is unknown"};
      for (uint32_t r = 0; r < pFamily->GetChildCount(); ++r) {
        const Datum* pRow = pFamily->GetChild(r);
        if (std::strcmp(pRow->GetNameText(), "Row") != 0)
          throw FamilyFault{pRow->GetLine(), std::string("a family holds \"") + pRow->GetNameText() + "\", not \"Row\""};
        if (rows.size() == kMaxFamilyRows)
          throw FamilyFault{pRow->GetLine(), "over " + std::to_string(kMaxFamilyRows) + " rows"};
        FamilyRow row;
        row.strFamily = family->pszName;
        row.iLine = pRow->GetLine();
        for (const Parameter& parameter : family->parameters) row.values.push_back(parameter.fDefault);
        row.body = ColourNamed(pRow, family->apszColours[0], style);
        row.trim = ColourNamed(pRow, family->apszColours[1], style);
        row.accent = ColourNamed(pRow, family->apszColours[2], style);
        for (uint32_t i = 0; i < pRow->GetChildCount(); ++i) {
          const Datum* pField = pRow->GetChild(i);
          const std::string strField = pField->GetNameText();
          const char* pszValue = pField->GetValueText();
          const std::string strValue = pszValue != nullptr ? pszValue : "";
          if (strField == "Mesh") {
            if (strValue.empty()) throw FamilyFault{pField->GetLine(), "the mesh has no name"};
            for (const FamilyRow& other : rows)
              if (other.strMesh == strValue)
                throw FamilyFault{pField->GetLine(), "the mesh \"" + strValue + "\" is named twice"};
            row.strMesh = strValue;
          } else if (strField == "Body" || strField == "Trim" || strField == "Accent") {
            Colour& colour = strField == "Body" ? row.body : strField == "Trim" ? row.trim : row.accent;
            colour = ColourNamed(pField, strValue, style);
          } else {
            size_t k = 0;
            while (k < family->parameters.size() && strField != family->parameters[k].pszName) ++k;
            if (k == family->parameters.size())
              throw FamilyFault{pField->GetLine(), "the " + std::string(family->pszName) + " family has no \"" +
                                                       strField + "\""};
            row.values[k] = ValueOf(pField, family->parameters[k]);
          }
        }
        if (row.strMesh.empty()) throw FamilyFault{pRow->GetLine(), "the row names no \"Mesh\""};
        rows.push_back(std::move(row));
      }
    }
    rRows = std::move(rows);
    return true;
  } catch (const FamilyFault& fault) {
    strError = strFile + ":" + std::to_string(fault.iLine) + ": " + fault.strReason;
    return false;
  }
}

Model FamilyModel(const FamilyRow& row, const Style& style) {
  const auto family = std::find_if(Families().begin(), Families().end(),
                                   [&](const Family& k) { return row.strFamily == k.pszName; });
  FamilyMaker maker{family != Families().end() ? *family : Families().front(), row, style, {}};
  if (family == Families().end()) return maker.model;
  family->pfnMake(maker);
  if (maker.model.bones.empty()) {
    // One bone, below every part: the root.
    Bone root;
    root.strName = "Root";
    maker.model.bones.insert(maker.model.bones.begin(), root);
  }
  return maker.model;
}

bool BuildFamilies(const std::string& strTable, const Reader& read, std::vector<Made>& rMade,
                   std::string& strError) {
  std::string strText;
  Style style;
  std::vector<FamilyRow> rows;
  if (!ReadStyleAndSource(strTable, read, style, strText, strError) ||
      !ReadFamilies(strTable, strText, style, rows, strError))
    return false;
  std::vector<Made> made;
  for (const FamilyRow& row : rows) {
    Made one;
    const std::string strAt = strTable + ":" + std::to_string(row.iLine);
    if (!BuildMesh(row.strMesh, strAt, style, FamilyModel(row, style), one, strError)) return false;
    made.push_back(std::move(one));
  }
  rMade = std::move(made);
  return true;
}

}  // namespace Content
