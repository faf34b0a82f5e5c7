// The world system's components, each in its own file: the silhouette
// renderer, the random generator and its previewer, the runtime scene
// graph, the baker and the destruction, collision and building managers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/worldsystem/WS_RandomGenInfo.h"
#include "qeb/xmath/XMatrix4f.h"

class WS_SceneGraph;
class WS_RunTimeSceneGraph;

#include "common/worldsystem/WS_RandomGenerator.h"
#include "common/worldsystem/WS_SilhouetteRenderer.h"
#include "common/worldsystem/WS_RandomGeneratorPreviewer.h"
#include "common/worldsystem/WS_Baker.h"
#include "common/worldsystem/WS_RunTimeSceneGraph.h"
#include "common/worldsystem/WS_BuildingManager.h"
#include "common/worldsystem/WS_CollisionManager.h"
#include "common/worldsystem/WS_DestructionManager.h"
