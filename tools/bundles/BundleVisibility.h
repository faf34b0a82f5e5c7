// The visibility work of an rtg entry's options: "kdtree" cuts a mesh's
// graph into a kd-tree group with its visibility bits, "palettise" turns
// its images into palettised ones.
#pragma once

#include <cstdint>
#include <string>

class XContainer;

namespace BootBundles {

struct KdTreeFigures {
  uint32_t uNodes = 0;
  uint32_t uLeaves = 0;
  uint32_t uSetBits = 0;  // visibility bits set, over every node's row
};

// Tree-culls the graph in replace mode (leaves of at most uMaxLeaf
// triangles) and fills the visibility bits of the KD root group it gains,
// named after strName. False with the reason.
bool BuildKdTree(XContainer* pGraph, const std::string& strName, uint32_t uMaxLeaf, KdTreeFigures& figures,
                 std::string& strError);

// Palettises the graph's true-colour images to at most uColours colours;
// the number of images converted.
uint32_t PalettiseImages(XContainer* pGraph, uint32_t uColours);

}  // namespace BootBundles
