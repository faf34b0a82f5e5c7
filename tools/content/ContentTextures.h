// The textures our tools paint rather than model: land, rock and cliff
// pictures for the world's texture nodes and the first level's bake, and
// the water's bump, normal and Fresnel maps. The table of them is
// data/Content/Textures/Textures.txt; each entry names its painter, its
// size and its palette colours (data/Content/Style.txt). Every painted
// picture is opaque (alpha 255 throughout): the alpha of a land picture is
// what the bake turns into land, and it stays as it was when the pictures
// were flat.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/content/ContentModel.h"

namespace Content {

// The texture table below the data folder.
inline constexpr const char* kTexturesPath = "Content/Textures/Textures.txt";
inline constexpr int32_t kMaxTextureSide = 2048;

enum class Paint : uint8_t { kGround, kRock, kBump, kNormal, kRamp };

struct TextureEntry {
  std::string strPath;  // below the data folder
  Paint ePaint = Paint::kRamp;
  int32_t iWidth = 0, iHeight = 0;
  // Ground: Top, Body, Stone. Rock: Body, Crack. Ramp: From (a), To (b).
  Colour a, b, c;
  int32_t iDepth = 0;  // Ground: rows of grass
  int32_t iCount = 0;  // Rock: faces; Bump and Normal: waves; Ramp: bands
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
