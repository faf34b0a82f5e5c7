// A developer's view of a mesh in the match: when the game options name a
// mesh resource ("?PaperMesh"), the round makes one BaseMesh on it as a
// child of the round's logic, in the game's middle layer at "?PaperMeshAt"
// (x, y, z in the world; the origin without it). The mesh shows its idle
// clip as every BaseMesh does (a flip-book's "Breathe", else "Base"), posed
// at the clip's start, so a picture at a fixed tick is the same on every
// run. Without the option nothing is made and the round is unchanged.
#pragma once

class TaskObject;

class PaperMeshShow {
 public:
  static constexpr const char* kLayer = "FWDP_Transparent:WS_RenderGeometry_GameMID";

  // Makes the mesh under the parent when the options ask for it; whether
  // one was made.
  static bool Start(TaskObject* pParent);
};
