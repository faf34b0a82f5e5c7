// Generated meshes: a family table (data/Content/Equipment/Families.txt,
// the giblet, scenery, vehicle and crate tables) names a generator per
// shape family and a row of parameters per member; each row becomes a
// model (ContentModel.h) drawn in the shared style, built like any model
// source. The bundle tool's
// "families <table>" entry adds a mesh for every row.
//
// Families = { <Family> = { Row = { Mesh = "<resource>"; <parameter> = n; ...
//   [Body = "<colour>";] [Trim = ...;] [Accent = ...;] } ... } ... }
// A family's parameters each have a default and a range; a row may leave
// any out. Colours are palette entries or "Team1" .. "Team6". Refused, with
// file and line: an unknown family or parameter, a value out of its range,
// a colour not in the palette, a mesh named twice, a row with no mesh.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/content/ContentBuilder.h"
#include "tools/content/ContentModel.h"

namespace Content {

inline constexpr uint32_t kMaxFamilyRows = 1024;

struct FamilyRow {
  std::string strFamily;
  std::string strMesh;
  int32_t iLine = 0;
  // Every parameter of the family, in its order, the row's or the default.
  std::vector<float> values;
  Colour body, trim, accent;
};

// The families and their parameter names, for the tool's checks and tests.
std::vector<std::string> FamilyNames();
std::vector<std::string> FamilyParameters(const std::string& strFamily);

// Reads a family table; false with "<file>:<line>: <reason>".
bool ReadFamilies(const std::string& strFile, const std::string& strText, const Style& style,
                  std::vector<FamilyRow>& rRows, std::string& strError);
// The model a row makes: bones, parts and locators (a walk for the
// animals, the team, tint, jolt and dance clips for the vehicles), at least
// 6 units across.
Model FamilyModel(const FamilyRow& row, const Style& style);
// The mesh of every row of a table below the data folder, in row order;
// false with the file, line and reason.
bool BuildFamilies(const std::string& strTable, const Reader& read, std::vector<Made>& rMade,
                   std::string& strError);

}  // namespace Content
