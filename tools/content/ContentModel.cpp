/*
 * Turns the text of style, model and texture files into checked Style, Model and TextureEntry
 * values. Each reader parses the text to a Datum tree, walks it with small helpers that look up,
 * convert and range-check one field at a time, and fills a local result. A helper that meets a
 * fault throws ContentFault, which the reader catches and turns into "file:line: reason", so the
 * caller's output changes only when the whole file was accepted. A style must be read before
 * models and textures, since both take their colours from it. Within a model the bones come first,
 * because parts, locators and clips refer to them by index.
 */
#include "tools/content/ContentModel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "qeb/qebscript/Datum.h"
#include "tools/content/ContentTextures.h"

namespace Content {

namespace {

using QebScript::Datum;

// A fault found while reading: the node's line in the file.
struct ContentFault {
  // Stays 0 when the text does not parse, as there is then no node to ask for a line.
  int32_t iLine;
  std::string strReason;
};

// Must run before any Datum is parsed. The function-local static makes the call happen once
// however many files are read, and the comma expression only gives the void-style call a value to
// initialise it with.
void StartData() {
  static const bool s_bStarted = (Datum::InitSystem(), true);
  (void)s_bStarted;
}

// Returns null for an absent child, which the callers use to tell a field left out from one given.
const Datum* ChildOf(const Datum* pNode, const char* pszName) { return pNode->FindChild(pszName); }

// Never returns null. The fault carries the parent's line, since the missing child has none of its
// own.
const Datum* NeedChild(const Datum* pNode, const char* pszName) {
  const Datum* p = ChildOf(pNode, pszName);
  if (p == nullptr) throw ContentFault{pNode->GetLine(), std::string("\"") + pszName + "\" is missing"};
  return p;
}

// A finite number.
float NumberOf(const Datum* pNode) {
  // A name without a value gives a null text, so every use of psz and pEnd below is guarded by
  // that test first.
  const char* psz = pNode->GetValueText();
  char* pEnd = nullptr;
  const float f = psz != nullptr ? std::strtof(psz, &pEnd) : 0.0f;
  // strtof stops at the first character it cannot use, so the end pointer is checked too: "12"
  // passes, "12px" stops at the p and is refused, and an empty text leaves pEnd at psz.
  if (psz == nullptr || pEnd == psz || *pEnd != '\0')
    throw ContentFault{pNode->GetLine(), std::string("\"") + pNode->GetNameText() + "\" is not a number"};
  // strtof accepts "nan" and "inf" and turns an overflow such as "1e99" into infinity. Refusing
  // them here lets the range tests in the readers use plain comparisons.
  if (!std::isfinite(f))
    throw ContentFault{pNode->GetLine(), std::string("\"") + pNode->GetNameText() + "\" is not finite"};
  return f;
}

// The default covers an absent field only. A field that is present but malformed is a fault and
// does not fall back.
float Number(const Datum* pNode, const char* pszName, float fDefault) {
  const Datum* p = ChildOf(pNode, pszName);
  return p != nullptr ? NumberOf(p) : fDefault;
}

float NeedNumber(const Datum* pNode, const char* pszName) { return NumberOf(NeedChild(pNode, pszName)); }

// A whole number in [lo, hi].
int32_t Whole(const Datum* pNode, const char* pszName, int32_t iDefault, int32_t iLow, int32_t iHigh) {
  const Datum* p = ChildOf(pNode, pszName);
  // The default is returned as it is, without the range test, so a caller may pass one outside the
  // range to recognise an absent field, as ReadStyle does with Count.
  if (p == nullptr) return iDefault;
  const float f = NumberOf(p);
  // The tests run on the float, before the cast, because converting a float that does not fit an
  // int32_t is undefined. "5" and "5.0" both pass for 3 to 12, while "5.5" and "13" are refused.
  if (f != std::floor(f) || f < static_cast<float>(iLow) || f > static_cast<float>(iHigh))
    throw ContentFault{p->GetLine(), std::string("\"") + pszName + "\" is not a whole number from " +
                                         std::to_string(iLow) + " to " + std::to_string(iHigh)};
  return static_cast<int32_t>(f);
}

// An absent field gives the default, but a field present without a value gives an empty string, so
// the two can differ for the caller.
std::string Text(const Datum* pNode, const char* pszName, const char* pszDefault) {
  const Datum* p = ChildOf(pNode, pszName);
  if (p == nullptr) return pszDefault;
  const char* psz = p->GetValueText();
  return psz != nullptr ? psz : "";
}

// Demands that the field is there, not that it holds anything: an empty value comes back as "".
// Callers that cannot accept that, such as those reading a bone's name or a texture's path, test
// for it themselves.
std::string NeedText(const Datum* pNode, const char* pszName) {
  NeedChild(pNode, pszName);
  return Text(pNode, pszName, "");
}

// Changes pOut in place, so it must hold the defaults on entry. An absent block leaves all three
// alone, and a block with only y set changes only y.
void Vector(const Datum* pNode, const char* pszName, float* pOut) {
  const Datum* p = ChildOf(pNode, pszName);
  if (p == nullptr) return;
  pOut[0] = Number(p, "x", pOut[0]);
  pOut[1] = Number(p, "y", pOut[1]);
  pOut[2] = Number(p, "z", pOut[2]);
}

// A channel left out counts as 1, so a block giving only r = 0.5 makes 0.5, 1, 1. Values out of
// range are refused and not clamped.
Colour ColourOf(const Datum* pNode) {
  Colour c{Number(pNode, "r", 1.0f), Number(pNode, "g", 1.0f), Number(pNode, "b", 1.0f)};
  for (float f : {c.r, c.g, c.b})
    if (f < 0.0f || f > 1.0f) throw ContentFault{pNode->GetLine(), "a colour lies outside 0 to 1"};
  return c;
}

// The entries of a list block named pszEntry, bounded.
std::vector<const Datum*> Entries(const Datum* pNode, const char* pszList, const char* pszEntry) {
  // The pointers are borrowed from the parsed tree, so the root must stay alive while the list is
  // in use.
  std::vector<const Datum*> out;
  const Datum* pList = ChildOf(pNode, pszList);
  // An absent list is the same as an empty one; callers that need entries check the count
  // themselves.
  if (pList == nullptr) return out;
  for (uint32_t i = 0; i < pList->GetChildCount(); ++i) {
    const Datum* p = pList->GetChild(i);
    // A child of another name is a fault, so a misspelt entry is reported with its line and does
    // not silently drop out of the list.
    if (std::strcmp(p->GetNameText(), pszEntry) != 0)
      throw ContentFault{p->GetLine(), std::string("\"") + pszList + "\" holds \"" + p->GetNameText() +
                                           "\", not \"" + pszEntry + "\""};
    // Tested before the push, so exactly kMaxEntries entries are accepted and the next one is
    // refused at its own line.
    if (out.size() == kMaxEntries)
      throw ContentFault{p->GetLine(), std::string("\"") + pszList + "\" holds over " +
                                           std::to_string(kMaxEntries) + " entries"};
    out.push_back(p);
  }
  return out;
}

// The caller keeps the returned pointer for as long as it reads, since the helpers pass plain
// pointers to nodes of this tree.
QebPtr<Datum> ParseRoot(const std::string& strFile, const std::string& strText, const char* pszRoot) {
  StartData();
  QebPtr<Datum> pRoot = Datum::Parse(strFile.c_str(), strText.data(), strText.data() + strText.size());
  if (!pRoot) throw ContentFault{0, "the text does not parse"};
  // The root's name tells the kinds of file apart, so a model handed to the style reader fails
  // here with a clear reason and not later on a missing field.
  if (std::strcmp(pRoot->GetNameText(), pszRoot) != 0)
    throw ContentFault{pRoot->GetLine(), std::string("the file holds \"") + pRoot->GetNameText() + "\", not \"" +
                                             pszRoot + "\""};
  return pRoot;
}

bool Failed(const std::string& strFile, const ContentFault& fault, std::string& strError) {
  strError = strFile + ":" + std::to_string(fault.iLine) + ": " + fault.strReason;
  return false;
}

// Resolves the bone name against the bones read so far, so ReadBones must have finished. The
// result holds an index, which stays right as long as the bones keep their order.
Target TargetOf(const Datum* pNode, const Model& model) {
  Target t;
  const std::string strBone = NeedText(pNode, "Bone");
  t.iBone = model.FindBone(strBone);
  if (t.iBone < 0) throw ContentFault{pNode->GetLine(), "the bone \"" + strBone + "\" is unknown"};
  // Rotation is the field meant when none is named; the axis has no such default.
  const std::string strField = Text(pNode, "Field", "Rotate");
  if (strField == "Rotate")
    t.eField = Field::kRotate;
  else if (strField == "Translate")
    t.eField = Field::kTranslate;
  else if (strField == "Scale")
    t.eField = Field::kScale;
  else
    throw ContentFault{pNode->GetLine(), "the field \"" + strField + "\" is none of Rotate, Translate, Scale"};
  const std::string strAxis = NeedText(pNode, "Axis");
  if (strAxis != "x" && strAxis != "y" && strAxis != "z")
    throw ContentFault{pNode->GetLine(), "the axis \"" + strAxis + "\" is none of x, y, z"};
  // Only a one-letter x, y or z gets here, so the subtraction gives 0, 1 or 2, an index into
  // three-element arrays such as a bone's afAt.
  t.uAxis = static_cast<uint8_t>(strAxis[0] - 'x');
  return t;
}

std::vector<std::array<float, 3>> PointsOf(const Datum* pNode) {
  std::vector<std::array<float, 3>> points;
  for (const Datum* p : Entries(pNode, "Points", "P")) {
    if (points.size() == kMaxPoints)
      throw ContentFault{p->GetLine(), "over " + std::to_string(kMaxPoints) + " points"};
    // x and y are required, but z may be left out and is then 0, so flat outlines can be written
    // with two coordinates.
    points.push_back({NeedNumber(p, "x"), NeedNumber(p, "y"), Number(p, "z", 0.0f)});
  }
  return points;
}

// Adds bones in file order and keeps two rules: bone 0 is the one root, and every other bone's
// parent has a lower index than the bone itself.
void ReadBones(const Datum* pRoot, Model& model) {
  for (const Datum* p : Entries(pRoot, "Bones", "Bone")) {
    Bone bone;
    bone.strName = NeedText(p, "Name");
    if (bone.strName.empty()) throw ContentFault{p->GetLine(), "a bone has no name"};
    // The bone is not in the model yet, so a match here can only be an earlier one. Unique names
    // matter because everything else finds bones by name.
    if (model.FindBone(bone.strName) >= 0)
      throw ContentFault{p->GetLine(), "the bone \"" + bone.strName + "\" is named twice"};
    const std::string strParent = Text(p, "Parent", "");
    // The two sides must agree: the first bone has no parent, and every later bone has one. A
    // second parentless bone would make a second root.
    if (model.bones.empty() != strParent.empty())
      throw ContentFault{p->GetLine(), model.bones.empty() ? "the first bone, the root, has a parent"
                                                           : "the bone \"" + bone.strName + "\" has no parent"};
    if (!strParent.empty()) {
      bone.iParent = model.FindBone(strParent);
      // Parents come first: a parent named below (or the bone itself) would close a cycle.
      if (bone.iParent < 0)
        throw ContentFault{p->GetLine(), "the parent \"" + strParent + "\" of \"" + bone.strName +
                                             "\" is no bone above it (unknown, or a cycle)"};
    }
    Vector(p, "At", bone.afAt);
    bone.fScale = Number(p, "Scale", 1.0f);
    if (model.bones.size() == kMaxBones)
      throw ContentFault{p->GetLine(), "over " + std::to_string(kMaxBones) + " bones"};
    model.bones.push_back(std::move(bone));
  }
  // With at least one bone guaranteed, index 0 is valid in every model that is accepted.
  if (model.bones.empty()) throw ContentFault{pRoot->GetLine(), "the model has no bone"};
}

// Reads each part and settles its bone, shape and colour to values, so the finished part no longer
// needs the names or the style. Some defaults and checks use fields read just above them, so the
// order of the reads matters.
void ReadParts(const Datum* pRoot, const Style& style, Model& model) {
  static const std::pair<const char*, Shape> kShapes[] = {
      {"Ellipsoid", Shape::kEllipsoid}, {"Capsule", Shape::kCapsule},     {"RoundedBox", Shape::kRoundedBox},
      {"Lathe", Shape::kLathe},         {"Extrusion", Shape::kExtrusion}, {"Sweep", Shape::kSweep},
      {"Plate", Shape::kPlate}};
  for (const Datum* p : Entries(pRoot, "Parts", "Part")) {
    Part part;
    const std::string strBone = NeedText(p, "Bone");
    part.iBone = model.FindBone(strBone);
    if (part.iBone < 0) throw ContentFault{p->GetLine(), "the bone \"" + strBone + "\" is unknown"};
    const std::string strShape = NeedText(p, "Shape");
    const auto it = std::find_if(std::begin(kShapes), std::end(kShapes),
                                 [&](const auto& entry) { return strShape == entry.first; });
    if (it == std::end(kShapes)) throw ContentFault{p->GetLine(), "the shape \"" + strShape + "\" is unknown"};
    part.eShape = it->second;
    const std::string strColour = NeedText(p, "Colour");
    const Colour* pColour = style.Find(strColour);
    // The palette is asked first, so an entry that is itself called "Team1" wins over the team
    // colour. Otherwise exactly five characters ending in 1 to 6 are accepted: "Team3" gives
    // aTeams[2], while "Team7" and "Team10" are refused.
    if (pColour == nullptr && strColour.size() == 5 && strColour.compare(0, 4, "Team") == 0 && strColour[4] >= '1' &&
        strColour[4] <= '6')
      pColour = &style.aTeams[strColour[4] - '1'];
    if (pColour == nullptr) throw ContentFault{p->GetLine(), "the colour \"" + strColour + "\" is not in the palette"};
    // Copied by value, so the part does not depend on the style's lists once it is read.
    part.colour = *pColour;
    Vector(p, "At", part.afAt);
    Vector(p, "Size", part.afSize);
    // The upper limit is deliberately far above kMaxSegments, so that too many segments get their
    // own message below and this call reports only fractions and counts under 3.
    part.uSegments = static_cast<uint32_t>(Whole(p, "Segments", 12, 3, 1 << 30));
    if (part.uSegments > kMaxSegments)
      throw ContentFault{p->GetLine(), "over " + std::to_string(kMaxSegments) + " segments"};
    part.fRadius = Number(p, "Radius", part.fRadius);
    // Defaults to the radius just read, so a part that gives only Radius has both ends alike. This
    // line has to follow the one for Radius.
    part.fEndRadius = Number(p, "EndRadius", part.fRadius);
    part.fDepth = Number(p, "Depth", part.fDepth);
    const std::string strOutline = Text(p, "Outline", "true");
    if (strOutline != "true" && strOutline != "false" && strOutline != "only")
      throw ContentFault{p->GetLine(), "\"Outline\" is \"" + strOutline + "\", not true, false or only"};
    // One text sets two flags: "true" draws fill and outline, "false" the fill alone, "only" the
    // outline alone. At least one of the two is therefore always on.
    part.bOutline = strOutline != "false";
    part.bFill = strOutline != "only";
    const std::string strTinted = Text(p, "Tinted", "false");
    if (strTinted != "true" && strTinted != "false")
      throw ContentFault{p->GetLine(), "\"Tinted\" is \"" + strTinted + "\", not true or false"};
    part.bTinted = strTinted == "true";
    part.fAlpha = Number(p, "Alpha", 1.0f);
    if (!(part.fAlpha >= 0.0f && part.fAlpha <= 1.0f))
      throw ContentFault{p->GetLine(), "\"Alpha\" is outside 0 to 1"};
    const std::string strDarken = Text(p, "Darken", "false");
    if (strDarken != "true" && strDarken != "false")
      throw ContentFault{p->GetLine(), "\"Darken\" is \"" + strDarken + "\", not true or false"};
    part.bDarken = strDarken == "true";
    // After this test a part darkens or has an alpha below 1, never both, so code using it can
    // treat them as separate cases.
    if (part.bDarken && part.fAlpha < 1.0f)
      throw ContentFault{p->GetLine(), "a darkening part has no \"Alpha\": its colour is how much it darkens"};
    // Needs bFill, bDarken and fAlpha, so it follows all three reads. Both effects apply to the
    // fill, and a part made of outline alone has none.
    if ((part.bDarken || part.fAlpha < 1.0f) && !part.bFill)
      throw ContentFault{p->GetLine(), "an outline alone is not see-through"};
    part.fBlend = Number(p, "Blend", 0.0f);
    if (part.fBlend < 0.0f) throw ContentFault{p->GetLine(), "a blend distance below 0"};
    // The ring count follows from the segments: 12 segments give 6 rings, so RingFrom runs 0 to 5
    // and RingTo 1 to 6. With 3 segments the half is 1 and the floor of 3 applies.
    const int32_t iRings = std::max(3, static_cast<int32_t>(part.uSegments / 2));
    part.uRingFrom = static_cast<uint32_t>(Whole(p, "RingFrom", 0, 0, iRings - 1));
    // The default is the full count, so a part that names neither ring keeps the whole shape.
    part.uRingTo = static_cast<uint32_t>(Whole(p, "RingTo", iRings, 1, iRings));
    // The separate ranges still allow pairs such as 4 and 2, or 3 and 3, which would leave no ring
    // at all.
    if (part.uRingTo <= part.uRingFrom)
      throw ContentFault{p->GetLine(), "\"RingTo\" is not above \"RingFrom\""};
    // Writing out the default values is allowed on any shape; only a real cut is refused outside
    // an Ellipsoid.
    if ((part.uRingFrom != 0 || part.uRingTo != static_cast<uint32_t>(iRings)) && part.eShape != Shape::kEllipsoid)
      throw ContentFault{p->GetLine(), "rings are cut from an Ellipsoid only"};
    part.points = PointsOf(p);
    // Extrusion and Plate take a closed outline, which needs 3 points to have an area; Lathe and
    // Sweep follow a line, which needs 2. The other shapes need none.
    const size_t uNeeded = part.eShape == Shape::kExtrusion || part.eShape == Shape::kPlate ? 3 : part.eShape == Shape::kLathe || part.eShape == Shape::kSweep ? 2 : 0;
    if (part.points.size() < uNeeded)
      throw ContentFault{p->GetLine(), "the " + strShape + " needs " + std::to_string(uNeeded) + " points or more"};
    model.parts.push_back(std::move(part));
  }
}

// A locator hangs from a bone, or from an earlier locator whose bone it then shares. Either way it
// ends up with a valid bone index.
void ReadLocators(const Datum* pRoot, Model& model) {
  for (const Datum* p : Entries(pRoot, "Locators", "Locator")) {
    Locator locator;
    locator.strName = NeedText(p, "Name");
    for (const Locator& other : model.locators)
      if (other.strName == locator.strName)
        throw ContentFault{p->GetLine(), "the locator \"" + locator.strName + "\" is named twice"};
    // Bones and locators share one set of names, so a name stands for one or the other.
    if (model.FindBone(locator.strName) >= 0)
      throw ContentFault{p->GetLine(), "the locator \"" + locator.strName + "\" has a bone's name"};
    const std::string strUnder = Text(p, "Under", "");
    if (!strUnder.empty()) {
      // This locator is not in the list yet, so it cannot be found under itself and no cycle can
      // form. Names are unique, so at most one entry matches.
      for (size_t i = 0; i < model.locators.size(); ++i)
        if (model.locators[i].strName == strUnder) locator.iUnder = static_cast<int32_t>(i);
      if (locator.iUnder < 0)
        throw ContentFault{p->GetLine(), "the locator \"" + strUnder + "\" is no locator above it"};
      // The bone comes from the locator above, so a Bone field is not read in this case.
      locator.iBone = model.locators[static_cast<size_t>(locator.iUnder)].iBone;
    } else {
      const std::string strBone = NeedText(p, "Bone");
      locator.iBone = model.FindBone(strBone);
      if (locator.iBone < 0) throw ContentFault{p->GetLine(), "the bone \"" + strBone + "\" is unknown"};
    }
    Vector(p, "At", locator.afAt);
    model.locators.push_back(std::move(locator));
  }
}

// Reads what the clips share first, then the fields of the kind. The length has to come before the
// poses, which are checked against it, and bones must be complete for the targets.
void ReadClips(const Datum* pRoot, const Style& style, Model& model) {
  static const std::pair<const char*, ClipKind> kKinds[] = {{"Cycle", ClipKind::kCycle},
                                                            {"Keyed", ClipKind::kKeyed},
                                                            {"Flip", ClipKind::kFlip},
                                                            {"Control", ClipKind::kControl},
                                                            {"Timing", ClipKind::kTiming}};
  for (const Datum* p : Entries(pRoot, "Clips", "Clip")) {
    Clip clip;
    clip.strName = NeedText(p, "Name");
    for (const Clip& other : model.clips)
      if (other.strName == clip.strName)
        throw ContentFault{p->GetLine(), "the clip \"" + clip.strName + "\" is named twice"};
    clip.fLength = NeedNumber(p, "Length");
    // The limit itself is allowed, while zero is not, so later code may divide by the length.
    if (!(clip.fLength > 0.0f) || clip.fLength > kMaxClipLength)
      throw ContentFault{p->GetLine(), "the clip \"" + clip.strName + "\" lasts " + std::to_string(clip.fLength) +
                                           " s, not over 0 and up to 600"};
    const std::string strKind = NeedText(p, "Kind");
    const auto it = std::find_if(std::begin(kKinds), std::end(kKinds),
                                 [&](const auto& entry) { return strKind == entry.first; });
    if (it == std::end(kKinds)) throw ContentFault{p->GetLine(), "the clip kind \"" + strKind + "\" is unknown"};
    clip.eKind = it->second;
    const std::string strDrive = Text(p, "Drive", "");
    if (!strDrive.empty() && strDrive != "All" && strDrive != "Own")
      throw ContentFault{p->GetLine(), "\"Drive\" is \"" + strDrive + "\", not All or Own"};
    // Set only when the clip names a drive. Left out, iDrive keeps its initial value, which keeps
    // a clip that says nothing apart from one that says All or Own.
    if (!strDrive.empty()) clip.iDrive = strDrive == "All" ? 1 : 0;
    for (const Datum* w : Entries(p, "Waves", "Wave")) {
      Wave wave;
      wave.target = TargetOf(w, model);
      wave.fAmplitude = Number(w, "Amplitude", 0.0f);
      wave.fPhase = Number(w, "Phase", 0.0f);
      wave.fOffset = Number(w, "Offset", 0.0f);
      wave.iCycles = Whole(w, "Cycles", 1, 0, 64);
      clip.waves.push_back(wave);
    }
    for (const Datum* q : Entries(p, "Poses", "Pose")) {
      Pose pose;
      pose.fTime = NeedNumber(q, "Time");
      if (pose.fTime < 0.0f || pose.fTime > clip.fLength)
        throw ContentFault{q->GetLine(), "a pose lies outside its clip"};
      // Strictly rising, so two poses at the same time are refused and the gap between neighbours
      // is never zero. The first pose has nothing to be compared with and may start later than 0.
      if (!clip.poses.empty() && !(pose.fTime > clip.poses.back().fTime))
        throw ContentFault{q->GetLine(), "the poses are not in time order"};
      for (const Datum* s : Entries(q, "Sets", "Set")) {
        // A set takes one of two forms. Without Colour it drives one field on one axis; with
        // Colour it names only a bone and a colour, and Field, Axis and Value are not read.
        if (ChildOf(s, "Colour") == nullptr) {
          pose.sets.emplace_back(TargetOf(s, model), NeedNumber(s, "Value"));
          continue;
        }
        // A colour channel: the bone's scale, red green blue.
        const std::string strBone = NeedText(s, "Bone");
        const int32_t iBone = model.FindBone(strBone);
        if (iBone < 0) throw ContentFault{s->GetLine(), "the bone \"" + strBone + "\" is unknown"};
        const std::string strColour = NeedText(s, "Colour");
        // Only palette and step names are found here; the "Team1" to "Team6" names that parts
        // accept are not.
        const Colour* pColour = style.Find(strColour);
        if (pColour == nullptr)
          throw ContentFault{s->GetLine(), "the colour \"" + strColour + "\" is not in the palette"};
        const float afRgb[3] = {pColour->r, pColour->g, pColour->b};
        // One colour becomes three sets, red on axis 0, green on 1 and blue on 2. A colour of 1,
        // 0.5, 0 gives the bone a scale of x 1, y 0.5, z 0.
        for (uint8_t uAxis = 0; uAxis < 3; ++uAxis)
          pose.sets.emplace_back(Target{iBone, Field::kScale, uAxis}, afRgb[uAxis]);
      }
      clip.poses.push_back(std::move(pose));
    }
    if (clip.eKind == ClipKind::kFlip) {
      clip.iTurns = Whole(p, "Turns", 1, -4, 4);
      clip.fLift = Number(p, "Lift", 0.0f);
    }
    if (clip.eKind == ClipKind::kControl) {
      // The Control block holds a target's fields together with From and To, so TargetOf can read
      // it like a wave or a set.
      clip.control = TargetOf(NeedChild(p, "Control"), model);
      clip.fFrom = NeedNumber(NeedChild(p, "Control"), "From");
      clip.fTo = NeedNumber(NeedChild(p, "Control"), "To");
      // Played over the body's clips and added to them: only a field at
      // rest at 0 adds without moving what the body clips give it.
      const Target& t = clip.control;
      const Bone& bone = model.bones[static_cast<size_t>(t.iBone)];
      // A bone placed At 0, 1.5, 0 may be driven along x or z, where it rests at 0, but not along
      // y. Rotation is let through, and scale is refused on every axis.
      if (t.eField == Field::kScale || (t.eField == Field::kTranslate && bone.afAt[t.uAxis] != 0.0f))
        throw ContentFault{p->GetLine(), "the control clip \"" + clip.strName + "\" drives a field of \"" +
                                             bone.strName + "\" not at rest at 0"};
    }
    // Checked once the poses are in, as a keyed clip has nothing else to take its values from.
    if (clip.eKind == ClipKind::kKeyed && clip.poses.empty())
      throw ContentFault{p->GetLine(), "the keyed clip \"" + clip.strName + "\" has no pose"};
    model.clips.push_back(std::move(clip));
  }
}

}  // namespace

// Searches the palette, then the steps, and returns null for an unknown name. The pointer leads
// into one of those lists, so it must not be kept while a list can still grow.
const Colour* Style::Find(const std::string& strName) const {
  for (const auto* pList : {&palette, &steps})
    for (const auto& [strEntry, colour] : *pList)
      if (strEntry == strName) return &colour;
  return nullptr;
}

// A linear search in file order; -1 means no such bone, and callers must test for it before using
// the result as an index.
int32_t Model::FindBone(const std::string& strName) const {
  for (size_t i = 0; i < bones.size(); ++i)
    if (bones[i].strName == strName) return static_cast<int32_t>(i);
  return -1;
}

bool ReadStyle(const std::string& strFile, const std::string& strText, Style& rStyle, std::string& strError) {
  try {
    QebPtr<Datum> pRoot = ParseRoot(strFile, strText, "Style");
    // Filled apart from rStyle, so a fault halfway through leaves the caller's style as it was.
    Style style;
    if (const Datum* pPalette = ChildOf(pRoot.Get(), "Palette"))
      for (uint32_t i = 0; i < pPalette->GetChildCount(); ++i) {
        const Datum* p = pPalette->GetChild(i);
        if (style.palette.size() == kMaxPalette)
          throw ContentFault{p->GetLine(),
                             "the palette names over " + std::to_string(kMaxPalette) + " colours"};
        // The steps are still empty here, so this compares palette names with each other; clashes
        // between steps and palette are caught when the steps are made.
        if (style.Find(p->GetNameText()) != nullptr)
          throw ContentFault{p->GetLine(),
                             std::string("the palette names \"") + p->GetNameText() + "\" twice"};
        style.palette.emplace_back(p->GetNameText(), ColourOf(p));
      }
    for (const Datum* p : Entries(pRoot.Get(), "Steps", "Step")) {
      const std::string strName = NeedText(p, "Name");
      const int32_t iCount = Whole(p, "Count", 0, 2, kMaxStepColours);
      // Count cannot be 0 when given, as the range starts at 2, so 0 can only be the default of an
      // absent field.
      if (iCount == 0) throw ContentFault{p->GetLine(), "\"Count\" is missing"};
      Colour ends[2];
      const char* const apszEnds[2] = {"From", "To"};
      for (int e = 0; e < 2; ++e) {
        const std::string strEnd = NeedText(p, apszEnds[e]);
        // Searches the palette alone and not through Find, so a step cannot start or end at a
        // colour made by another step, and the order of the steps does not matter.
        auto it = std::find_if(style.palette.begin(), style.palette.end(),
                               [&](const auto& entry) { return entry.first == strEnd; });
        if (it == style.palette.end())
          throw ContentFault{p->GetLine(), "the colour \"" + strEnd + "\" is not in the palette"};
        // Copied by value, so the ends do not point into the style while its lists are being
        // filled.
        ends[e] = it->second;
      }
      for (int32_t i = 0; i < iCount; ++i) {
        // Step names end in their number from 0: a Name of "Sky" with a Count of 3 gives Sky0,
        // Sky1 and Sky2. Each is checked against the palette and the steps made so far.
        const std::string strStep = strName + std::to_string(i);
        if (style.Find(strStep) != nullptr)
          throw ContentFault{p->GetLine(), "the colour \"" + strStep + "\" is named twice"};
        // Runs from 0 to 1 with both ends included: a Count of 5 gives 0, 0.25, 0.5, 0.75 and 1.
        // The lower limit of 2 on Count keeps the divisor from being 0.
        const float f = static_cast<float>(i) / static_cast<float>(iCount - 1);
        style.steps.emplace_back(
            strStep, Colour{ends[0].r + (ends[1].r - ends[0].r) * f, ends[0].g + (ends[1].g - ends[0].g) * f,
                            ends[0].b + (ends[1].b - ends[0].b) * f});
      }
    }
    if (const Datum* pRamp = ChildOf(pRoot.Get(), "Ramp")) {
      style.fLow = Number(pRamp, "Low", style.fLow);
      style.fHigh = Number(pRamp, "High", style.fHigh);
      style.fDark = Number(pRamp, "Dark", style.fDark);
      style.fMid = Number(pRamp, "Mid", style.fMid);
      style.fLight = Number(pRamp, "Light", style.fLight);
      // Compared after both reads, so giving only one of them is still checked against the other's
      // default.
      if (!(style.fLow < style.fHigh)) throw ContentFault{pRamp->GetLine(), "the ramp's Low is not below its High"};
    }
    Vector(pRoot.Get(), "Light", style.afLight);
    const float fLength = std::sqrt(style.afLight[0] * style.afLight[0] + style.afLight[1] * style.afLight[1] +
                                    style.afLight[2] * style.afLight[2]);
    // A zero vector cannot be scaled to length 1, so it is refused before the division below.
    if (!(fLength > 0.0f)) throw ContentFault{pRoot->GetLine(), "the light has no direction"};
    for (float& f : style.afLight) f /= fLength;
    if (const Datum* pOutline = ChildOf(pRoot.Get(), "Outline")) {
      style.fOutlineWidth = Number(pOutline, "Width", style.fOutlineWidth);
      style.fOutlineDepth = Number(pOutline, "Depth", style.fOutlineDepth);
    }
    const std::vector<const Datum*> teams = Entries(pRoot.Get(), "Teams", "Team");
    // Exactly six, since aTeams is filled by position and parts may ask for any of Team1 to Team6.
    if (teams.size() != 6) throw ContentFault{pRoot->GetLine(), "the style gives " + std::to_string(teams.size()) + " team colours, not 6"};
    for (size_t i = 0; i < 6; ++i) style.aTeams[i] = ColourOf(teams[i]);
    rStyle = std::move(style);
    return true;
  } catch (const ContentFault& fault) {
    return Failed(strFile, fault, strError);
  }
}

bool ReadModel(const std::string& strFile, const std::string& strText, const Style& style, Model& rModel,
               std::string& strError) {
  try {
    QebPtr<Datum> pRoot = ParseRoot(strFile, strText, "Model");
    Model model;
    const std::string strDrive = Text(pRoot.Get(), "Drive", "All");
    if (strDrive != "All" && strDrive != "Own")
      throw ContentFault{pRoot->GetLine(), "\"Drive\" is \"" + strDrive + "\", not All or Own"};
    model.bWholeBody = strDrive == "All";
    model.strTintMaterial = Text(pRoot.Get(), "Tint", "");
    // Left out, the name is empty and passes.
    if (model.strTintMaterial.size() > kMaxTintMaterial)
      throw ContentFault{pRoot->GetLine(), "the tint material's name is over " + std::to_string(kMaxTintMaterial) +
                                               " characters"};
    // The bones must come first; the other three look their names up in the finished list.
    ReadBones(pRoot.Get(), model);
    ReadParts(pRoot.Get(), style, model);
    ReadLocators(pRoot.Get(), model);
    ReadClips(pRoot.Get(), style, model);
    rModel = std::move(model);
    return true;
  } catch (const ContentFault& fault) {
    return Failed(strFile, fault, strError);
  }
}

bool ReadTextures(const std::string& strFile, const std::string& strText, const Style& style,
                  std::vector<TextureEntry>& rEntries, std::string& strError) {
  try {
    QebPtr<Datum> pRoot = ParseRoot(strFile, strText, "Textures");
    std::vector<TextureEntry> entries;
    // The entries sit directly under the root and not in a named list block, so the name and count
    // checks of Entries are repeated here.
    for (uint32_t i = 0; i < pRoot->GetChildCount(); ++i) {
      const Datum* p = pRoot->GetChild(i);
      if (std::strcmp(p->GetNameText(), "Texture") != 0)
        throw ContentFault{p->GetLine(),
                           std::string("\"Textures\" holds \"") + p->GetNameText() + "\", not \"Texture\""};
      if (entries.size() == kMaxEntries)
        throw ContentFault{p->GetLine(), "\"Textures\" holds over " + std::to_string(kMaxEntries) + " entries"};
      TextureEntry e;
      e.strPath = NeedText(p, "Path");
      // A test on the text alone: ".." is refused anywhere, even inside a name such as "a..b". The
      // empty test stands first because front() needs at least one character.
      if (e.strPath.empty() || e.strPath.find("..") != std::string::npos || e.strPath.front() == '/' ||
          e.strPath.find('\\') != std::string::npos)
        throw ContentFault{p->GetLine(), "the path \"" + e.strPath + "\" does not lie below the data folder"};
      for (const TextureEntry& other : entries)
        if (other.strPath == e.strPath)
          throw ContentFault{p->GetLine(), "the path \"" + e.strPath + "\" is named twice"};
      const std::string strPaint = NeedText(p, "Paint");
      static constexpr std::pair<const char*, Paint> kPaints[] = {{"Ground", Paint::kGround}, {"Rock", Paint::kRock},
                                                                   {"Bump", Paint::kBump},     {"Normal", Paint::kNormal},
                                                                   {"Ramp", Paint::kRamp},     {"Girder", Paint::kGirder},
                                                                   {"Girth", Paint::kGirth},   {"Shadow", Paint::kShadow},
                                                                   {"Rim", Paint::kRim},       {"Soil", Paint::kSoil},
                                                                   {"Streaks", Paint::kStreaks}};
      bool bKnown = false;
      // A painter's name has to appear in this table, in the field list and in the switch below; a
      // new painter needs all three.
      for (const auto& [pszName, ePaint] : kPaints)
        if (strPaint == pszName) e.ePaint = ePaint, bKnown = true;
      if (!bKnown)
        throw ContentFault{p->GetLine(), "the painter \"" + strPaint +
                                              "\" is none of Ground, Rock, Bump, Normal, Ramp, Girder, Girth, Shadow, "
                                              "Rim, Soil, Streaks"};
      // Asked for by hand because Whole would return its default of 0 for an absent side, which is
      // outside its range.
      if (!ChildOf(p, "Width") || !ChildOf(p, "Height"))
        throw ContentFault{p->GetLine(), "the texture's \"Width\" or \"Height\" is missing"};
      e.iWidth = Whole(p, "Width", 0, 1, kMaxTextureSide);
      e.iHeight = Whole(p, "Height", 0, 1, kMaxTextureSide);
      e.uSeed = static_cast<uint32_t>(Whole(p, "Seed", 1, 0, 1 << 30));
      // Gives a copy of a named colour or throws at the texture's line. Every colour a painter
      // reads is therefore required, while its numbers have defaults.
      const auto colour = [&](const char* pszName) {
        const std::string strColour = NeedText(p, pszName);
        const Colour* pColour = style.Find(strColour);
        if (pColour == nullptr)
          throw ContentFault{p->GetLine(), "the colour \"" + strColour + "\" is not in the palette"};
        return *pColour;
      };
      // Every field is one the painter reads: a misspelt one would be
      // left out without a word.
      static constexpr const char* kCommon[] = {"Path", "Paint", "Width", "Height", "Seed"};
      // These lists must match the reads in the switch: a field read there but not listed here
      // would be refused in every file. The last case serves Bump and Normal.
      const std::vector<const char*> own =
          e.ePaint == Paint::kGround  ? std::vector<const char*>{"Top", "Body", "Stone", "TopDepth"}
          : e.ePaint == Paint::kRock  ? std::vector<const char*>{"Body", "Crack", "Cells"}
          : e.ePaint == Paint::kRamp  ? std::vector<const char*>{"From", "To", "Bands"}
          : e.ePaint == Paint::kGirder ? std::vector<const char*>{"Body", "Rivet", "Flange", "Bays", "Strut"}
          : e.ePaint == Paint::kGirth  ? std::vector<const char*>{"Body", "Rivet", "Flange", "Bays"}
          : e.ePaint == Paint::kShadow ? std::vector<const char*>{"Fill", "Fade"}
          : e.ePaint == Paint::kRim    ? std::vector<const char*>{"Body", "Streaks"}
          : e.ePaint == Paint::kSoil || e.ePaint == Paint::kStreaks ? std::vector<const char*>{"Body"}
                                                                    : std::vector<const char*>{"Waves"};
      for (uint32_t j = 0; j < p->GetChildCount(); ++j) {
        const char* pszField = p->GetChild(j)->GetNameText();
        bool bRead = false;
        for (const char* psz : kCommon) bRead |= std::strcmp(psz, pszField) == 0;
        for (const char* psz : own) bRead |= std::strcmp(psz, pszField) == 0;
        if (!bRead)
          throw ContentFault{p->GetChild(j)->GetLine(),
                             "the " + strPaint + " painter has no field \"" + pszField + "\""};
      }
      // The fields a, b, c, iDepth and iCount are shared by the painters with different contents:
      // iCount holds cells for Rock, bands for Ramp and bays for Girder.
      switch (e.ePaint) {
        case Paint::kGround:
          e.a = colour("Top");
          e.b = colour("Body");
          e.c = colour("Stone");
          e.iDepth = Whole(p, "TopDepth", 24, 4, e.iHeight);
          break;
        case Paint::kRock:
          e.a = colour("Body");
          e.b = colour("Crack");
          e.iCount = Whole(p, "Cells", 12, 1, 256);
          break;
        case Paint::kBump:
        case Paint::kNormal:
          e.iCount = Whole(p, "Waves", 4, 1, 32);
          break;
        case Paint::kRamp:
          e.a = colour("From");
          e.b = colour("To");
          e.iCount = Whole(p, "Bands", 3, 1, 256);
          break;
        case Paint::kGirder:
        case Paint::kGirth:
          e.a = colour("Body");
          e.b = colour("Rivet");
          // Two flanges and the web between them; whole bays across.
          e.iDepth = Whole(p, "Flange", 3, 1, (e.iHeight - 1) / 2);
          e.iCount = Whole(p, "Bays", 4, 1, e.iWidth);
          // Applies to the default of 4 as well: a width of 64 gives bays of 16 texels, while a
          // width of 30 is refused unless Bays is given.
          if (e.iWidth % e.iCount != 0)
            throw ContentFault{p->GetLine(), "the " + std::to_string(e.iCount) + " bays do not divide the width " +
                                                 std::to_string(e.iWidth)};
          // Follows the test above, so the limit is the exact width of one bay: with 64 across and
          // 4 bays, a strut of up to 16.
          if (e.ePaint == Paint::kGirder) e.iStrut = Whole(p, "Strut", 3, 1, e.iWidth / e.iCount);
          break;
        case Paint::kShadow:
          e.a = colour("Fill");
          // At most half the height, so fades from two opposite edges cannot overlap; 0 is
          // allowed.
          e.iDepth = Whole(p, "Fade", 6, 0, e.iHeight / 2);
          break;
        case Paint::kRim:
          e.a = colour("Body");
          e.iCount = Whole(p, "Streaks", 24, 1, 256);
          break;
        case Paint::kSoil:
        case Paint::kStreaks:
          e.a = colour("Body");
          break;
      }
      entries.push_back(std::move(e));
    }
    // Reached only when every entry passed, so one bad texture refuses the whole file and leaves
    // rEntries untouched.
    rEntries = std::move(entries);
    return true;
  } catch (const ContentFault& fault) {
    return Failed(strFile, fault, strError);
  }
}

}  // namespace Content
