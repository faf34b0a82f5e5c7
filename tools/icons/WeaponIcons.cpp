/*
 * Turns a text table of equipment into square icons and packs them onto atlas pages with their
 * listing lines. ReadTable checks the text into a Table; MakePictures takes that Table, finds a
 * model for each row that still needs a picture, has DrawModel render it once and DrawCell dress
 * it in up to three variants; Pack lays the finished pictures on pages. MakePictures leans on
 * ReadTable's checks, since it keeps the first picture painted for an id and drops later ones. No
 * state is kept between calls except the one-time start of the Datum system.
 */
#include "tools/icons/WeaponIcons.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "qeb/qebscript/Datum.h"
#include "tools/content/ContentMeshes.h"
#include "tools/content/ContentShapes.h"

namespace Icons {

using Content::Colour;
using QebScript::Datum;

// Helpers and checks throw a Fault with a line number, and the catch at the end turns it into
// false and strError.
bool ReadTable(const std::string& strFile, const std::string& strText, const Content::Style& style, Table& rTable,
               std::string& strError) {
  try {
    // A local static is initialised once, on the first call, so the Datum system is started before
    // the first Parse and not again; the comma gives the flag its value.
    static const bool s_bStarted = (Datum::InitSystem(), true);
    (void)s_bStarted;
    QebPtr<Datum> pRoot = Datum::Parse(strFile.c_str(), strText.data(), strText.data() + strText.size());
    if (!pRoot) throw Fault{0, "the text does not parse"};
    if (std::strcmp(pRoot->GetNameText(), "WeaponIcons") != 0)
      throw Fault{pRoot->GetLine(), std::string("the file holds \"") + pRoot->GetNameText() +
                                        "\", not \"WeaponIcons\""};
    // Filled locally and moved to rTable only after the last check, so a refused text leaves the
    // caller's table as it was.
    Table table;
    std::set<std::string> equips, files;
    std::set<uint16_t> namedIds;
    for (uint32_t i = 0; i < pRoot->GetChildCount(); ++i) {
      const Datum* pEntry = pRoot->GetChild(i);
      const std::string strEntry = pEntry->GetNameText();
      // Tested before the entry is read, so rows and named pictures together never pass kMaxRows.
      if (table.rows.size() + table.named.size() >= kMaxRows)
        throw Fault{pEntry->GetLine(), "over " + std::to_string(kMaxRows) + " rows"};
      if (strEntry == "Sources") {
        for (uint32_t k = 0; k < pEntry->GetChildCount(); ++k) {
          const Datum* pField = pEntry->GetChild(k);
          const std::string strField = pField->GetNameText(), strValue = TextOf(pField);
          // The empty test must come first, as it guards strValue[0]. Two dots are refused
          // anywhere in the value, not just as a folder of their own.
          if (strValue.empty() || strValue.find("..") != std::string::npos || strValue[0] == '/')
            throw Fault{pField->GetLine(), "\"" + strField + "\" names no path below the data folder"};
          // "Table" may repeat and its order is kept, which matters in MakePictures; a repeated
          // "Models" replaces the one before.
          if (strField == "Table") table.familyTables.push_back(strValue);
          else if (strField == "Models") table.strModels = strValue;
          else throw Fault{pField->GetLine(), "the sources hold \"" + strField + "\", not \"Table\" or \"Models\""};
        }
      } else if (strEntry == "Blank") {
        table.uBlank = IdOf(pEntry, false);
      } else if (strEntry == "Row") {
        Row row;
        row.iLine = pEntry->GetLine();
        // Tracks whether a colour was given, since the colour itself has no value that means
        // unset.
        bool bPlate = false;
        for (uint32_t k = 0; k < pEntry->GetChildCount(); ++k) {
          const Datum* pField = pEntry->GetChild(k);
          const std::string strField = pField->GetNameText();
          if (strField == "Equip") row.strEquip = TextOf(pField);
          else if (strField == "Mesh") row.strMesh = TextOf(pField);
          else if (strField == "Letters") row.strLetters = LettersField(pField);
          else if (strField == "Icon") row.auIds[kNormal] = IdOf(pField, true);
          else if (strField == "Delayed") row.auIds[kDelayed] = IdOf(pField, true);
          else if (strField == "Unavailable") row.auIds[kUnavailable] = IdOf(pField, true);
          else if (strField == "Plate") row.plate = ColourOf(pField, style), bPlate = true;
          else throw Fault{pField->GetLine(), "a row has no field \"" + strField + "\""};
        }
        // The checks and defaults wait until the fields are all read, because these may come in
        // any order.
        if (row.strEquip.empty()) throw Fault{row.iLine, "the row names no \"Equip\""};
        if (!equips.insert(row.strEquip).second)
          throw Fault{row.iLine, "the equipment \"" + row.strEquip + "\" is named twice"};
        if (!bPlate) throw Fault{row.iLine, "the row names no \"Plate\""};
        // A row with just "Equip" and "Plate" is complete: the mesh takes the equipment's name and
        // the letters are made from it.
        if (row.strMesh.empty()) row.strMesh = row.strEquip;
        if (row.strLetters.empty()) row.strLetters = LettersOf(row.strEquip);
        table.rows.push_back(std::move(row));
      } else if (strEntry == "Named") {
        Named named;
        named.iLine = pEntry->GetLine();
        bool bPlate = false;
        for (uint32_t k = 0; k < pEntry->GetChildCount(); ++k) {
          const Datum* pField = pEntry->GetChild(k);
          const std::string strField = pField->GetNameText();
          if (strField == "File") named.strFile = TextOf(pField);
          else if (strField == "Id") named.uId = IdOf(pField, false);
          else if (strField == "Letters") named.strLetters = LettersField(pField);
          else if (strField == "Plate") named.plate = ColourOf(pField, style), bPlate = true;
          else throw Fault{pField->GetLine(), "a named picture has no field \"" + strField + "\""};
        }
        // Pack writes this name into lines whose fields are parted by spaces, so a space in it
        // would shift the fields after it.
        if (named.strFile.empty() || named.strFile.find_first_of("/\\\" ") != std::string::npos)
          throw Fault{named.iLine, "the named picture has no plain \"File\" name"};
        if (named.uId == 0 || named.strLetters.empty() || !bPlate)
          throw Fault{named.iLine, "the named picture lacks its \"Id\", \"Letters\" or \"Plate\""};
        if (!files.insert(named.strFile).second || !namedIds.insert(named.uId).second)
          throw Fault{named.iLine, "the picture \"" + named.strFile + "\" or its id is named twice"};
        table.named.push_back(std::move(named));
      } else {
        throw Fault{pEntry->GetLine(), "the table holds \"" + strEntry + "\", not \"Sources\", \"Blank\", \"Row\" "
                                       "or \"Named\""};
      }
    }
    // Id 0 stands for "none" throughout the table, so it also shows that no "Blank" entry was
    // read.
    if (table.uBlank == 0) throw Fault{pRoot->GetLine(), "the table names no \"Blank\" picture"};
    // Done after the loop because a "Named" or "Blank" entry may follow the rows. Two rows may
    // share an id and so one picture: 7 in both passes, but 7 in a row and in a named picture is
    // refused.
    for (const Row& row : table.rows)
      for (uint16_t uId : row.auIds)
        if (uId != 0 && (uId == table.uBlank || namedIds.count(uId) != 0))
          throw Fault{row.iLine, "the id " + std::to_string(uId) + " is the blank or a named picture's"};
    rTable = std::move(table);
    return true;
  } catch (const Fault& fault) {
    strError = strFile + ":" + std::to_string(fault.iLine) + ": " + fault.strReason;
    return false;
  }
}

// Looks straight along the z axis without perspective, larger z being nearer. The result is iSize
// square and stays clear wherever neither the model nor its outline falls.
Image DrawModel(const Content::Model& model, const Content::Style& style, int32_t iSize) {
  // Drawn at twice the size and halved, for soft edges.
  const int32_t iBig = iSize * 2;
  Image big = Blank(iBig, iBig);
  // The bones at rest: offsets and scales down from the root; a bone of
  // scale 0 is hidden with everything under it.
  const size_t uBones = model.bones.size();
  // Each bone's place and total scale in model space, filled in bone order so that a child can
  // read its parent's finished values.
  std::vector<std::array<float, 3>> at(uBones, std::array<float, 3>{0.0f, 0.0f, 0.0f});
  std::vector<float> scale(uBones, 1.0f);
  for (size_t b = 0; b < uBones; ++b) {
    const Content::Bone& bone = model.bones[b];
    // A parent must stand before its child in the list; a bone with a later or negative parent
    // index is treated as a root. The sign is tested before the cast, which would turn -1 into a
    // huge index.
    const bool bHasParent = bone.iParent >= 0 && static_cast<size_t>(bone.iParent) < b;
    const float fParentScale = bHasParent ? scale[bone.iParent] : 1.0f;
    // The parent's scale stretches the offset, the bone's own does not. With a parent at x 2 of
    // scale 0.5, a bone offset by 4 lands at 2 + 4 * 0.5 = 4.
    for (int k = 0; k < 3; ++k) at[b][k] = (bHasParent ? at[bone.iParent][k] : 0.0f) + bone.afAt[k] * fParentScale;
    scale[b] = fParentScale * bone.fScale;
  }
  // A triangle already placed in model space with one colour for its whole face, so the shading is
  // flat.
  struct Lit {
    std::array<std::array<float, 3>, 3> p;
    Colour colour;
  };
  std::vector<Lit> lits;
  // Bounds in x and y only, as depth plays no part in the fit; the extremes give way to the first
  // corner.
  float afMin[2] = {1e30f, 1e30f}, afMax[2] = {-1e30f, -1e30f};
  for (const Content::Part& part : model.parts) {
    // Hidden parts are left out before the bounds are taken, or they would still pull the fit
    // towards their bone.
    if (part.iBone < 0 || static_cast<size_t>(part.iBone) >= uBones || scale[part.iBone] == 0.0f) continue;
    std::vector<Content::Triangle> triangles;
    Content::MakeShape(part, triangles);
    for (const Content::Triangle& t : triangles) {
      Lit lit;
      // The three corner normals are summed and later divided by the sum's length, which gives the
      // face's mean direction. Bones only shift and scale, so the normals need no turning.
      float afNormal[3] = {0.0f, 0.0f, 0.0f};
      for (int c = 0; c < 3; ++c) {
        for (int k = 0; k < 3; ++k) {
          lit.p[c][k] = at[part.iBone][k] + t[c].p[k] * scale[part.iBone];
          afNormal[k] += t[c].n[k];
        }
        afMin[0] = std::min(afMin[0], lit.p[c][0]);
        afMin[1] = std::min(afMin[1], lit.p[c][1]);
        afMax[0] = std::max(afMax[0], lit.p[c][0]);
        afMax[1] = std::max(afMax[1], lit.p[c][1]);
      }
      const float fLength = std::sqrt(afNormal[0] * afNormal[0] + afNormal[1] * afNormal[1] + afNormal[2] * afNormal[2]);
      // Normals that cancel out count as unlit instead of dividing by zero.
      const float fLight = fLength > 0.0f ? (afNormal[0] * style.afLight[0] + afNormal[1] * style.afLight[1] +
                                             afNormal[2] * style.afLight[2]) / fLength
                                          : 0.0f;
      // Three flat steps of brightness: a light exactly at fLow gets the middle band, one exactly
      // at fHigh the light one.
      const float fBand = fLight < style.fLow ? style.fDark : fLight < style.fHigh ? style.fMid : style.fLight;
      lit.colour = Scaled(part.colour, fBand);
      lits.push_back(lit);
    }
  }
  // Has to come before the fit, since the bounds still hold their starting extremes when nothing
  // was drawn.
  if (lits.empty()) return Blank(iSize, iSize);
  // Fitted into the square less a ring for the outline, centred.
  const int32_t iRing = 4;
  // One span for both axes keeps the model's proportions; the small floor avoids dividing by zero
  // for a model without extent.
  const float fSpan = std::max({afMax[0] - afMin[0], afMax[1] - afMin[1], 1e-3f});
  // For iSize 52 the big picture is 104 wide and the longer side gets 104 - 8 - 2 = 94 pixels,
  // leaving 5 at either end: the ring's 4 and one spare.
  const float fScale = static_cast<float>(iBig - 2 * iRing - 2) / fSpan;
  const float fOffX = iBig * 0.5f - (afMin[0] + afMax[0]) * 0.5f * fScale;
  // The sign is the reverse of fOffX's because y is subtracted below. With y from 0 to 2, scale 47
  // and iBig 104 this is 52 + 47 = 99, so the top lands at 99 - 94 = 5 and the bottom at 99.
  const float fOffY = iBig * 0.5f + (afMin[1] + afMax[1]) * 0.5f * fScale;
  std::vector<float> depth(static_cast<size_t>(iBig) * iBig, -1e30f);
  for (const Lit& lit : lits) {
    float sx[3], sy[3];
    for (int c = 0; c < 3; ++c) {
      sx[c] = fOffX + lit.p[c][0] * fScale;
      sy[c] = fOffY - lit.p[c][1] * fScale;  // y up in the model, down in the picture
    }
    // Twice the signed area. Dividing the weights by it makes them positive inside for either
    // winding, so triangles facing away are drawn too and depth alone hides them. Slivers are
    // skipped, as they would divide by nearly zero.
    const float fArea = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
    if (std::fabs(fArea) < 1e-6f) continue;
    // The triangle's box is clamped to the picture, which keeps the pixel and depth indices below
    // in range.
    const int32_t x0 = std::max(0, static_cast<int32_t>(std::floor(std::min({sx[0], sx[1], sx[2]}))));
    const int32_t x1 = std::min(iBig - 1, static_cast<int32_t>(std::ceil(std::max({sx[0], sx[1], sx[2]}))));
    const int32_t y0 = std::max(0, static_cast<int32_t>(std::floor(std::min({sy[0], sy[1], sy[2]}))));
    const int32_t y1 = std::min(iBig - 1, static_cast<int32_t>(std::ceil(std::max({sy[0], sy[1], sy[2]}))));
    for (int32_t y = y0; y <= y1; ++y)
      for (int32_t x = x0; x <= x1; ++x) {
        const float px = x + 0.5f, py = y + 0.5f;
        const float w0 = ((sx[1] - px) * (sy[2] - py) - (sx[2] - px) * (sy[1] - py)) / fArea;
        const float w1 = ((sx[2] - px) * (sy[0] - py) - (sx[0] - px) * (sy[2] - py)) / fArea;
        const float w2 = 1.0f - w0 - w1;
        // A weight of exactly 0 counts as inside, so two triangles sharing an edge leave no gap
        // along it.
        if (w0 < 0.0f || w1 < 0.0f || w2 < 0.0f) continue;
        // Plain weighting gives the true depth here because there is no perspective.
        const float z = w0 * lit.p[0][2] + w1 * lit.p[1][2] + w2 * lit.p[2][2];
        float& rDepth = depth[static_cast<size_t>(y) * iBig + x];
        // At equal depth the triangle drawn first stays.
        if (z <= rDepth) continue;
        rDepth = z;
        uint8_t* p = big.At(x, y);
        p[0] = ToByte(lit.colour.r);
        p[1] = ToByte(lit.colour.g);
        p[2] = ToByte(lit.colour.b);
        // Full alpha also marks the pixel as drawn for the outline pass.
        p[3] = 255;
      }
  }
  // The outline: every empty pixel within the ring of a drawn one.
  const Colour& ink = OutlineOf(style);
  // The search reads big and the ink goes into this copy; in a single picture, fresh ink would
  // count as drawn and the ring would keep growing.
  Image ringed = big;
  for (int32_t y = 0; y < iBig; ++y)
    for (int32_t x = 0; x < iBig; ++x) {
      if (big.At(x, y)[3] != 0) continue;
      bool bNear = false;
      // The reach is a disc, so corners come out round: (4, 0) gives 16 and counts, (3, 3) gives
      // 18 and does not. The range tests stand before At so that it is not asked for a pixel
      // outside.
      for (int32_t dy = -iRing; dy <= iRing && !bNear; ++dy)
        for (int32_t dx = -iRing; dx <= iRing && !bNear; ++dx)
          bNear = dx * dx + dy * dy <= iRing * iRing && x + dx >= 0 && y + dy >= 0 && x + dx < iBig &&
                  y + dy < iBig && big.At(x + dx, y + dy)[3] != 0;
      if (bNear) {
        uint8_t* p = ringed.At(x, y);
        p[0] = ToByte(ink.r), p[1] = ToByte(ink.g), p[2] = ToByte(ink.b), p[3] = 255;
      }
    }
  // Halved, each pixel the mean of four weighted by their cover.
  Image small = Blank(iSize, iSize);
  for (int32_t y = 0; y < iSize; ++y)
    for (int32_t x = 0; x < iSize; ++x) {
      // Weighting by alpha keeps empty pixels from tinting the edge. Two pixels of red 200 and two
      // empty ones give 200 * 510 / 510 = 200, with alpha 510 / 4 rounded to 128.
      float afSum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
      for (int s = 0; s < 4; ++s) {
        const uint8_t* p = ringed.At(2 * x + (s & 1), 2 * y + (s >> 1));
        for (int c = 0; c < 3; ++c) afSum[c] += p[c] * p[3];
        afSum[3] += p[3];
      }
      uint8_t* q = small.At(x, y);
      for (int c = 0; c < 3; ++c) q[c] = afSum[3] > 0.0f ? static_cast<uint8_t>(afSum[c] / afSum[3] + 0.5f) : 0;
      q[3] = static_cast<uint8_t>(afSum[3] / 4.0f + 0.5f);
    }
  return small;
}

// Paints in layers, each over the last: plate, drawing, variant mark, letters. A null pDrawing
// gives a plate with letters only, and empty letters are skipped.
Image DrawCell(const Image* pDrawing, const std::string& strLetters, const Colour& plate, Variant eVariant,
               const Content::Style& style) {
  const Colour& ink = OutlineOf(style);
  Image cell = Blank(kCell, kCell);
  // The plate: a rounded square with a 2 px ring of ink, lighter at the top
  // (the light's side) than at the bottom.
  FillShape(cell, ink, [](float x, float y) { return InRoundedRect(x, y, 1.0f, 1.0f, 63.0f, 63.0f, 9.0f); });
  for (int32_t y = 3; y < kCell - 3; ++y) {
    // Runs from 0.78 of the plate's colour in the first row to about 0.4 in the last.
    const float fShade = 0.78f - 0.38f * static_cast<float>(y - 3) / (kCell - 6);
    const Colour band = Scaled(plate, fShade);
    for (int32_t x = 3; x < kCell - 3; ++x) {
      // Four samples a pixel smooth the corners: with three inside, the plate is blended at 0.75
      // over the ink.
      int iHits = 0;
      for (int s = 0; s < 4; ++s)
        iHits += InRoundedRect(x + 0.25f + 0.5f * (s & 1), y + 0.25f + 0.5f * (s >> 1), 3.0f, 3.0f, 61.0f, 61.0f, 7.0f);
      if (iHits > 0) Blend(cell, x, y, band, iHits / 4.0f);
    }
  }
  // Centred across but set just below the ring, which leaves room for the letters at the foot.
  if (pDrawing != nullptr) Over(cell, *pDrawing, (kCell - pDrawing->iWidth) / 2, 3);
  if (eVariant == kDelayed) {
    // A clock in the upper right corner: a white face in ink, two hands.
    const float cx = 50.0f, cy = 14.0f;
    FillShape(cell, ink, [&](float x, float y) { return std::hypot(x - cx, y - cy) <= 11.0f; });
    FillShape(cell, Colour{1.0f, 1.0f, 0.98f}, [&](float x, float y) { return std::hypot(x - cx, y - cy) <= 8.5f; });
    // Hands at three o'clock; y grows downwards, so the one to cy - 6.5 points up.
    FillShape(cell, ink, [&](float x, float y) {
      return SegmentDistance(x, y, cx, cy, cx, cy - 6.5f) <= 1.2f || SegmentDistance(x, y, cx, cy, cx + 4.5f, cy) <= 1.2f;
    });
  } else if (eVariant == kUnavailable) {
    // Greyed and darkened, then struck through in red with an ink edge.
    for (int32_t y = 0; y < kCell; ++y)
      for (int32_t x = 0; x < kCell; ++x) {
        uint8_t* p = cell.At(x, y);
        // The weights add up to 1, so white becomes 0.7. Alpha is left alone, which keeps the
        // cell's corners clear, and the strike is painted afterwards so that it stays red.
        const float fGrey = (0.30f * p[0] + 0.59f * p[1] + 0.11f * p[2]) / 255.0f * 0.7f;
        p[0] = p[1] = p[2] = ToByte(fGrey);
      }
    const Colour* pRed = style.Find("Red");
    const Colour red = pRed != nullptr ? *pRed : Colour{0.9f, 0.16f, 0.14f};
    // Two strokes along the same line, 5 and 3 to either side, leave 2 pixels of ink round the
    // red.
    FillShape(cell, ink, [](float x, float y) { return SegmentDistance(x, y, 10.0f, 54.0f, 54.0f, 10.0f) <= 5.0f; });
    FillShape(cell, red, [](float x, float y) { return SegmentDistance(x, y, 10.0f, 54.0f, 54.0f, 10.0f) <= 3.0f; });
  }
  // The letters last, so that no mark hides them.
  if (!strLetters.empty()) DrawLetters(cell, strLetters, 6, kCell - 6 - 14, ink);
  return cell;
}

// rPictures is replaced only at the end, so a failure leaves it untouched while strError says why.
bool MakePictures(const Table& table, const Content::Reader& read, const Content::Style& style,
                  std::vector<Picture>& rPictures, std::string& strError) {
  // Every family row of the sources, by mesh.
  std::map<std::string, Content::FamilyRow> families;
  for (const std::string& strTable : table.familyTables) {
    std::string strText;
    if (!read(strTable, strText)) {
      strError = strTable + ": cannot be read";
      return false;
    }
    std::vector<Content::FamilyRow> rows;
    if (!Content::ReadFamilies(strTable, strText, style, rows, strError)) return false;
    // The first table to name a mesh wins, as emplace keeps an existing entry. The key is copied
    // before the row is moved, since a pair builds its first member first.
    for (Content::FamilyRow& row : rows) families.emplace(row.strMesh, std::move(row));
  }
  // Keyed by id, so an id is painted once and the pictures come out in rising order of id.
  std::map<uint16_t, Picture> byId;
  const int32_t iDrawing = kCell - 12;
  for (const Row& row : table.rows) {
    // A row whose ids are all 0 or already painted needs no model, which saves the reading and
    // rendering; its mesh is then not looked up at all.
    if (std::all_of(std::begin(row.auIds), std::end(row.auIds), [&](uint16_t u) { return u == 0 || byId.count(u); }))
      continue;
    Content::Model model;
    // The family tables come before the model files, so a mesh found in both is built from its
    // family.
    const auto family = families.find(row.strMesh);
    if (family != families.end()) {
      model = Content::FamilyModel(family->second, style);
    } else {
      const std::string strSource = table.strModels + "/" + row.strMesh + ".txt";
      std::string strText;
      // Without a "Models" folder the reader is not called, and the row fails with the same
      // message as for a file that cannot be read.
      if (table.strModels.empty() || !read(strSource, strText)) {
        strError = std::string(kTablePath) + ":" + std::to_string(row.iLine) + ": the equipment \"" + row.strEquip +
                   "\" has no mesh \"" + row.strMesh + "\" in the family tables or the model sources";
        return false;
      }
      if (!Content::ReadModel(strSource, strText, style, model, strError)) return false;
    }
    // Rendered once per row and shared by its variants, which differ only in what DrawCell adds.
    const Image drawing = DrawModel(model, style, iDrawing);
    for (int v = 0; v < 3; ++v) {
      const uint16_t uId = row.auIds[v];
      // Also catches an id repeated within the row: the earlier variant's picture is kept.
      if (uId == 0 || byId.count(uId)) continue;
      Picture picture;
      char szName[40];
      // Id 42 gives "weaponicon_00042.png"; a 16-bit id has at most five digits, so the name fits
      // its buffer.
      std::snprintf(szName, sizeof szName, "weaponicon_%05u.png", static_cast<unsigned>(uId));
      picture.strFile = szName;
      picture.uId = uId;
      picture.image = DrawCell(&drawing, row.strLetters, row.plate, static_cast<Variant>(v), style);
      byId.emplace(uId, std::move(picture));
    }
  }
  Picture blank;
  blank.strFile = "weaponicon_blank.png";
  blank.uId = table.uBlank;
  const Colour* pStone = style.Find("StoneDark");
  blank.image = DrawCell(nullptr, "", pStone != nullptr ? *pStone : Colour{0.4f, 0.38f, 0.4f}, kNormal, style);
  byId.emplace(blank.uId, std::move(blank));
  for (const Named& named : table.named) {
    Picture picture;
    picture.strFile = named.strFile;
    picture.uId = named.uId;
    picture.image = DrawCell(nullptr, named.strLetters, named.plate, kNormal, style);
    byId.emplace(named.uId, std::move(picture));
  }
  rPictures.clear();
  // The pictures are moved out, as the map is not used again.
  for (auto& [uId, picture] : byId) rPictures.push_back(std::move(picture));
  return true;
}

// Appends to both strings without clearing them, so a caller can gather several folders. Keys run
// on from uFirstKey, one a page. With no pictures there are no pages, and the list gets just its
// opening and closing lines.
std::vector<Page> Pack(const std::vector<Picture>& pictures, const std::string& strFolder, uint32_t uFirstKey,
                       std::string& rAtlasLines, std::string& rListLines) {
  constexpr size_t kPerPage = static_cast<size_t>(kPageCells) * kPageCells;
  constexpr int32_t kPageSide = kPageCells * kCell;
  std::vector<Page> pages;
  rListLines += "[DIR] " + strFolder + "/\n";
  for (size_t i = 0; i < pictures.size(); ++i) {
    if (i % kPerPage == 0) {
      Page page;
      char szName[40];
      // The count before the push is this page's own number, so names start at 00 and the key
      // below matches.
      std::snprintf(szName, sizeof szName, "weaponicons_%02zu.png", pages.size());
      page.strFile = szName;
      page.uKey = uFirstKey + static_cast<uint32_t>(pages.size());
      // A page is as tall as its rows of cells.
      const size_t uCells = std::min(kPerPage, pictures.size() - i);
      // Rounds up to whole rows: were a page 8 cells across, 9 pictures would give (9 + 7) / 8 = 2
      // rows.
      const int32_t iRows = static_cast<int32_t>((uCells + kPageCells - 1) / kPageCells);
      page.image = Blank(kPageSide, iRows * kCell);
      rAtlasLines += "atlas uidata/" + strFolder + "/" + page.strFile + " " + std::to_string(page.uKey) + " " +
                     std::to_string(kPageSide) + " " + std::to_string(iRows * kCell) + "\n";
      pages.push_back(std::move(page));
    }
    // Fetched anew for each picture, because adding a page may move the earlier ones in memory.
    Page& page = pages.back();
    const int32_t iSlot = static_cast<int32_t>(i % kPerPage);
    const Image& image = pictures[i].image;
    // A picture larger than a cell is cut at its right and bottom edges, not shrunk.
    const int32_t iWidth = std::min(image.iWidth, kCell), iHeight = std::min(image.iHeight, kCell);
    // A picture smaller than its cell sits inside a border of its own edge
    // pixels, so that filtering at its edges (or stretching one column of
    // it) never reads its neighbours on the page.
    const int32_t iPad = iWidth + 2 * kPad <= kCell && iHeight + 2 * kPad <= kCell ? kPad : 0;
    // Cells fill row by row: with 8 across, slot 10 is column 2 of row 1.
    const int32_t iX = (iSlot % kPageCells) * kCell + iPad, iY = (iSlot / kPageCells) * kCell + iPad;
    // Coordinates outside the picture are clamped to its nearest edge pixel, so x = -1 copies
    // column 0 and the corners repeat the corner pixel.
    for (int32_t y = -iPad; y < iHeight + iPad; ++y)
      for (int32_t x = -iPad; x < iWidth + iPad; ++x)
        std::memcpy(page.image.At(iX + x, iY + y), image.At(std::clamp(x, 0, iWidth - 1), std::clamp(y, 0, iHeight - 1)), 4);
    // The rectangle listed is the picture alone, without its border.
    rAtlasLines += "image uidata/" + strFolder + "/" + pictures[i].strFile + " " + std::to_string(page.uKey) + " " +
                   std::to_string(iX) + " " + std::to_string(iY) + " " + std::to_string(iWidth) + " " +
                   std::to_string(iHeight) + "\n";
    rListLines += "[TEXTURE] " + std::to_string(pictures[i].uId) + " " + pictures[i].strFile + "\n";
  }
  rListLines += "[END]\n";
  return pages;
}

}  // namespace Icons
