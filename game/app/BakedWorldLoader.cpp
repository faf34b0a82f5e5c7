#include "game/app/BakedWorldLoader.h"

#include "common/eventsystem/ES_System.h"
#include "common/worldsystem/WS_RunTimeSceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "game/app/BakedFile.h"

bool BakedWorldLoader::Load(BakedFile& file, std::string& strWhy) {
  WS_System* pWorld = WS_System::GetInstance();
  strWhy.clear();
  IXStream* pInfo = file.GetSection(3);
  if (!pInfo || !pWorld->GetWorldInfo().SerialiseInBinary(pInfo)) {
    strWhy = "its world information (section 3) cannot be read";
    return false;
  }
  // The theme's resources come with the theme manager; the world system
  // then takes the world information's theme.
  pWorld->OnBakedWorldInfoLoaded();
  IXStream* pTerrain = file.GetSection(1);
  if (!pTerrain || !pWorld->SerialiseInBakedWorld(pTerrain)) {
    strWhy = "its terrain (section 1) cannot be read";
    return false;
  }
  // The runtime scene graph files, registers and prepares its triggers as
  // it reads them.
  IXStream* pRuntime = file.GetSection(4);
  WS_RunTimeSceneGraph* pRuntimeGraph = pWorld->GetRunTimeSceneGraph();
  if (!pRuntime || !pRuntimeGraph || !pRuntimeGraph->SerialiseInBinary(pRuntime)) {
    strWhy = "its runtime scene graph (section 4) cannot be read";
    return false;
  }
  IXStream* pEnvironment = file.GetSection(5);
  if (!pEnvironment || !pWorld->GetWaterGeomManager().GetEnvironment().SerialiseInBinary(pEnvironment)) {
    strWhy = "its environment (section 5) cannot be read";
    return false;
  }
  IXStream* pEvents = file.GetSection(6);
  if (!pEvents || !ES_System::GetInstance()->SerialiseInBinary(pEvents)) {
    strWhy = "its events (section 6) cannot be read";
    return false;
  }
  pWorld->GetWaterGeomManager().MarkResourcesDirty();
  pWorld->GetDestructionManager().LoadThemeTextures();
  return true;
}

bool BakedWorldLoader::LoadPath(const char* pszPath, std::string& strWhy) {
  BakedFile file;
  if (!file.OpenForReading(pszPath)) {
    strWhy = "it cannot be opened as a baked world (a section container of version 3)";
    return false;
  }
  return Load(file, strWhy);
}
