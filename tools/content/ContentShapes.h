// The shapes a model's parts are made of, as triangles with smooth normals
// in the space of the part's bone (the part's offset applied). Each shape
// is a grid of rings, so a part of n segments has about 2 n^2 triangles
// (n for a ring's segments and n / 2 rings, at least 3 each).
#pragma once

#include <array>
#include <vector>

#include "tools/content/ContentModel.h"

namespace Content {

struct Corner {
  std::array<float, 3> p;
  std::array<float, 3> n;  // unit
};
using Triangle = std::array<Corner, 3>;  // counter-clockwise seen from outside

// The part's triangles, appended.
void MakeShape(const Part& part, std::vector<Triangle>& rOut);

}  // namespace Content
