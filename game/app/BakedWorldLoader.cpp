#include "game/app/BakedWorldLoader.h"

#include "common/eventsystem/ES_System.h"
#include "common/worldsystem/WS_Baker.h"
#include "common/worldsystem/WS_RunTimeSceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "game/app/BakedFile.h"
#include "game/app/GameApp.h"

namespace {

std::string g_strCellSourcePath;

// Section 1 of the world last loaded, read again for its cells' pictures.
bool ReloadCellsFromLastWorld(WS_Baker& baker) {
  BakedFile file;
  if (g_strCellSourcePath.empty() || !file.Open(g_strCellSourcePath.c_str(), BakedFile::kMode_Read)) return false;
  IXStream* pTerrain = file.GetChunkForReading(1);
  return pTerrain && baker.ReloadCellTextures(pTerrain);
}

}  // namespace

const std::string& BakedWorldLoader::GetCellSourcePath() { return g_strCellSourcePath; }

bool BakedWorldLoader::Load(BakedFile& file, std::string& strWhy, const char* pszPath) {
  WS_System* pWorld = WS_System::GetInstance();
  strWhy.clear();
  g_strCellSourcePath = pszPath ? pszPath : "";
  WS_Baker::SetCellSource(pszPath ? &ReloadCellsFromLastWorld : nullptr);
  IXStream* pInfo = file.GetChunkForReading(3);
  if (!pInfo || !pWorld->GetWorldInfo().SerialiseInBinary(pInfo)) {
    strWhy = "its world information (chunk 3) cannot be read";
    return false;
  }
  // The theme's resources come with the theme manager; the world system
  // then takes the world information's theme.
  pWorld->OnBakedWorldInfoLoaded();
  IXStream* pTerrain = file.GetChunkForReading(1);
  if (!pTerrain || !pWorld->SerialiseInBakedWorld(pTerrain)) {
    strWhy = "its terrain (chunk 1) cannot be read";
    return false;
  }
  // The runtime scene graph files, registers and prepares its triggers as
  // it reads them.
  IXStream* pRuntime = file.GetChunkForReading(4);
  WS_RunTimeSceneGraph* pRuntimeGraph = pWorld->GetRunTimeSceneGraph();
  if (!pRuntime || !pRuntimeGraph || !pRuntimeGraph->SerialiseInBinary(pRuntime)) {
    strWhy = "its runtime scene graph (chunk 4) cannot be read";
    return false;
  }
  IXStream* pEnvironment = file.GetChunkForReading(5);
  if (!pEnvironment || !pWorld->GetWaterGeomManager().GetEnvironment().SerialiseInBinary(pEnvironment)) {
    strWhy = "its environment (chunk 5) cannot be read";
    return false;
  }
  IXStream* pEvents = file.GetChunkForReading(6);
  if (!pEvents || !ES_System::GetInstance()->SerialiseInBinary(pEvents)) {
    strWhy = "its events (chunk 6) cannot be read";
    return false;
  }
  pWorld->GetWaterGeomManager().MarkResourcesDirty();
  pWorld->GetDestructionManager().LoadThemeTextures();
  // Every physics query reads the land state the passes keep: a world whose
  // passes cannot be made is not played on.
  pWorld->GetDestructionManager().SetUpLandPasses();
  if (pWorld->GetCollisionManager().HasLandPassFailed()) {
    GameApp::Log(30, "BakedWorldLoader",
                 "Not entering game due to Collision Manager not having Collision Data / Unsafe!");
    strWhy = "its land state cannot be kept (the collision or damage pass cannot be set up)";
    return false;
  }
  return true;
}

bool BakedWorldLoader::LoadPath(const char* pszPath, std::string& strWhy) {
  BakedFile file;
  if (!file.Open(pszPath, BakedFile::kMode_Read)) {
    strWhy = "it cannot be opened as a baked world (a section container of version 3)";
    return false;
  }
  return Load(file, strWhy, pszPath);
}
