// The textures our tools paint rather than model: land, rock and cliff
// pictures for the world's texture nodes and the first level's bake, the
// water's bump, normal and Fresnel maps, the ambient light maps, and the
// destruction's pictures (the blasts' rims, the laser's scorch, the damaged
// land, the girders and the laser's shadow). The table of them is
// data/Content/Textures/Textures.txt; each entry names its painter, its
// size and its palette colours (data/Content/Style.txt). Only colour is
// painted: every picture is opaque (alpha 255 throughout) but the girder,
// whose struts' gaps are clear, and the shadow, which fades in from its
// top and bottom edges; those alpha planes are what the damage and
// collision passes read, and they stay as they were when the pictures were
// kept as files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/content/ContentModel.h"

namespace Content {

// The texture table below the data folder.
inline constexpr const char* kTexturesPath = "Content/Textures/Textures.txt";
inline constexpr int32_t kMaxTextureSide = 2048;

enum class Paint : uint8_t { kGround, kRock, kBump, kNormal, kRamp, kGirder, kGirth, kShadow, kRim, kSoil, kStreaks };

struct TextureEntry {
  std::string strPath;  // below the data folder
  Paint ePaint = Paint::kRamp;
  int32_t iWidth = 0, iHeight = 0;
  // Ground: Top, Body, Stone. Rock: Body, Crack. Ramp: From (a), To (b).
  // Girder and Girth: Body, Rivet. Shadow: Fill. Rim, Soil and Streaks:
  // Body.
  Colour a, b, c;
  // Ground: rows of grass; Girder and Girth: rows of each flange; Shadow:
  // rows of each fading edge.
  int32_t iDepth = 0;
  // Rock: faces; Bump and Normal: waves; Ramp: bands; Girder and Girth:
  // bays across the picture; Rim: streaks round the disc.
  int32_t iCount = 0;
  int32_t iStrut = 0;  // Girder: a strut's width in pixels
  uint32_t uSeed = 0;
};

// The table read against the style's palette; false with the file, line
// and reason (an unknown painter, field or colour, a size or count out of
// range, a path named twice or out of the data folder).
bool ReadTextures(const std::string& strFile, const std::string& strText, const Style& style,
                  std::vector<TextureEntry>& rEntries, std::string& strError);

// The entry's picture, rows from the top, four bytes a pixel (RGBA).
std::vector<uint8_t> PaintTexture(const Style& style, const TextureEntry& entry);

}  // namespace Content
