// The world system's components whose work comes later: the silhouette
// renderer and the random generator's previewer. The random generator, the
// runtime scene graph, the baker and the destruction, collision and
// building managers have their own files, included at the end. Each
// holds the operations the world system drives every frame and answers
// idle: nothing is queued, nothing is baked or carved, no state is read
// back. The world system says so once at start-up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/worldsystem/WS_RandomGenInfo.h"
#include "qeb/xmath/XMatrix4f.h"

class WS_SceneGraph;
class WS_RunTimeSceneGraph;

class WS_RandomGeneratorPreviewer {
 public:
  bool IsTargetReady() const { return false; }
  void ResetTarget() {}
  void RenderRandomNodes(WS_SceneGraph* /*pGraph*/) {}
  bool m_bRedraw = false;
  bool m_bSetUp = false;
  const char* m_pszOutputName = nullptr;
};

#include "common/worldsystem/WS_RandomGenerator.h"
#include "common/worldsystem/WS_SilhouetteRenderer.h"
#include "common/worldsystem/WS_Baker.h"
#include "common/worldsystem/WS_RunTimeSceneGraph.h"
#include "common/worldsystem/WS_BuildingManager.h"
#include "common/worldsystem/WS_CollisionManager.h"
#include "common/worldsystem/WS_DestructionManager.h"
