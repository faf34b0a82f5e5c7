// The "Specific Information" rows of a random-start node: its map size,
// the tolerances of the branch and placement picks, the origin piece's
// random group, probability and angle variation, and one group per chain
// (name, switch, direction and, while enabled, its angle variation and
// steps, each step a random group with a probability). Percent rows show
// a 0..1 value times 100 (truncated) and store the typed number / 100.
// Rows whose change alters which rows exist rebuild the pane.
#pragma once

class QtProperty;
class WE_PropertiesView;
class WS_SGNodeRandomStart;

class WE_RandomStartSheet {
 public:
  // A chain holds at most this many steps.
  static constexpr int kMaxSteps = 100;
  static bool AddProperties(WE_PropertiesView& view, WS_SGNodeRandomStart& node, QtProperty* pGroup);
  // The percent row's value of a 0..1 number, and back.
  static int ToPercent(float fValue);
  static float FromPercent(int iPercent);
};
