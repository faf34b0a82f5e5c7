// The style the content and icon fuzz targets read their texts with: every
// colour name the shipped sources use, each a mid grey.
#pragma once

#include "tools/content/ContentModel.h"

inline const Content::Style& ContentFuzzStyle() {
  static const Content::Style s_style = [] {
    Content::Style style;
    for (const char* psz : {"Outline", "Skin", "SkinDark", "White", "Pupil", "Brow", "Mouth", "Olive", "OliveDark",
                            "Steel", "Wood", "Rubber", "Black", "Red", "Gold", "Blue", "Green", "Cloud", "Grass",
                            "GrassDark", "Earth", "EarthDark", "Stone", "StoneDark", "Sea", "SeaLight", "HillNear",
                            "HillFar", "TintPoisoned", "TintElectrocuted", "TintBurnt"})
      style.palette.emplace_back(psz, Content::Colour{0.5f, 0.5f, 0.5f});
    return style;
  }();
  return s_style;
}
