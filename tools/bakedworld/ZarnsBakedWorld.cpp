// Builds a baked world from a source text, one item a line:
//   land <x0> <y0> <x1> <y1> <indestructible 0|1> <building 0..6> [<picture>]
//   trigger <x> <y> <half size> <message type 0..5> <entity type 0..10> <message name>
//   text <x> <y> <text to the end of the line>
//   sound <x> <y> <event>
//   particle <x> <y> <tier 1..3> <particle list>
//   prefab <x> <y> <prefab file, relative to the source's folder>
//   resources <resource list, relative to the source's folder>
//   building <x> <y> <building prefab file, relative to the source's folder>
//   waves <scale x y z w> <speed x y z w>
// in world units (x -4096..4095, y -2048..2047, [x0, x1) x [y0, y1)); '#'
// starts a comment. The land goes into the land-state grid and the middle
// layer's picture; a building's rectangle also into the background layer.
// A land line that names a picture (a PNG file in the texture folder) is
// painted with it, tiled from the rectangle's top left corner; one that
// names none, or a bake given no texture folder, in flat colours. Only the
// colour comes from the picture: every land cell is opaque.
// Triggers and texts become the runtime scene graph (section 4). A prefab
// is placed with its content centred on (x, y); the runtime nodes inside
// it reach section 4 at their placed positions, as the level's own do.
// A building is a building prefab placed so, at whole units, and baked as
// the game's bake draws a building: it takes the lowest building id no
// line has taken yet; its background and middle parts are land of that id
// (a middle part's indestructible where marked), its foreground parts carry
// the id alone; each part's picture goes into its tier's layer, and the
// background parts also into the middle layer, under the middle ones. Its
// textures are named by the resource list of the last "resources" line
// before it and read from the texture folder by their file names. A game
// that has the prefab in memory finds the building's prefab again when it
// loads the world (WS_BuildingPrefabFinder).
// A waves line gives the environment's four wave scales and four wave
// speeds (the normal map's x and y, then the bump map's), which set the
// water's ripples moving; without one the water keeps the environment's
// reset values and stands still. The rest of the environment keeps its
// reset values.
// Chunk 2 is the match set-up of the match file in its binary form (a
// match file in script form, "g_Ms = { ... }").
// Usage: zarns_bakedworld <source.txt> <match.txt> <out.bkw> [<texture folder>]
#include <json/json.h>
#include <lodepng.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/eventsystem/ES_System.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_Texture.h"
#include "common/worldsystem/WS_BakeTarget.h"
#include "common/worldsystem/WS_BakedStream.h"
#include "common/worldsystem/WS_Baker.h"
#include "common/worldsystem/WS_Environment.h"
#include "common/worldsystem/WS_RSGNodeParticle.h"
#include "common/worldsystem/WS_RSGNodeSound.h"
#include "common/worldsystem/WS_RSGNodeText.h"
#include "common/worldsystem/WS_RunTimeSceneGraph.h"
#include "common/worldsystem/WS_SGNodePrefab.h"
#include "common/worldsystem/WS_SGNodePrefabBuilding.h"
#include "common/worldsystem/WS_SGNodeTexture.h"
#include "common/worldsystem/WS_WorldInfo.h"
#include "game/app/BakedFile.h"
#include "game/matchspec/MatchSpec.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/stream/StreamWriter.h"
#include "qeb/stream/XMemoryStream.h"

namespace {

constexpr int32_t kBakedWorldWidth = 8192;
constexpr int32_t kBakedWorldHeight = 4096;

void BakedWorldPaint(std::vector<uint8_t>& picture, int32_t iColumn, int32_t iRow, uint8_t r, uint8_t g,
                     uint8_t b) {
  uint8_t* p = &picture[(static_cast<size_t>(iRow) * kBakedWorldWidth + static_cast<size_t>(iColumn)) * 4];
  p[0] = r;
  p[1] = g;
  p[2] = b;
  p[3] = 255;
}

// A land picture, rows from the top, RGBA.
struct BakedWorldPicture {
  std::vector<uint8_t> rgba;
  uint32_t uWidth = 0, uHeight = 0;
};

// The picture of that name in the folder, read once; null when there is no
// folder, or the name is not a plain file name, or the file is no picture.
const BakedWorldPicture* BakedWorldFindPicture(std::map<std::string, BakedWorldPicture>& pictures,
                                               const std::filesystem::path& folder,
                                               const std::string& strName) {
  if (folder.empty() || strName.empty() || strName.find('/') != std::string::npos ||
      strName.find('\\') != std::string::npos || strName == "." || strName == "..")
    return nullptr;
  auto it = pictures.find(strName);
  if (it == pictures.end()) {
    BakedWorldPicture picture;
    std::vector<uint8_t> png;
    if (lodepng::load_file(png, (folder / strName).string()) != 0 ||
        lodepng::decode(picture.rgba, picture.uWidth, picture.uHeight, png) != 0 || picture.uWidth == 0 ||
        picture.uHeight == 0)
      return nullptr;
    it = pictures.emplace(strName, std::move(picture)).first;
  }
  return &it->second;
}

}  // namespace

namespace {

// A trigger, text, sound or particle node of the level graph, read from the
// rest of its line; false when the line does not parse.
bool BakedWorldAddNode(WS_SceneGraph& level, const std::string& strKind, std::istringstream& words) {
  float x = 0.0f, y = 0.0f;
  if (!(words >> x >> y) || x < -4096.0f || x >= 4096.0f || y < -2048.0f || y >= 2048.0f) return false;
  const uint16_t uType = strKind == "text"       ? WS_TYPE_NODE_TEXT
                         : strKind == "sound"    ? WS_TYPE_NODE_SOUND
                         : strKind == "particle" ? WS_TYPE_NODE_PARTICLE
                                                 : WS_TYPE_NODE_TRIGGER;
  WS_SGNodeBase* pNode = level.CreateNode(uType, XID(), XID(), true, true);
  auto* pTrigger = dynamic_cast<WS_RSGNodeTrigger*>(pNode);
  if (!pTrigger) return false;
  pTrigger->SetPosition2D(x, y);
  pTrigger->SetESID(XID(uType, pTrigger->GetID().Index).ToU32());
  if (uType == WS_TYPE_NODE_TEXT) {
    std::string strText;
    std::getline(words >> std::ws, strText);
    static_cast<WS_RSGNodeText*>(pTrigger)->SetText(strText);
    return !strText.empty();
  }
  if (uType == WS_TYPE_NODE_SOUND) {
    // The idle sound plays at the node for as long as the level lasts.
    std::string strEvent;
    if (!(words >> strEvent)) return false;
    static_cast<WS_RSGNodeSound*>(pTrigger)->GetIdleSoundEvent().m_soundName = strEvent;
    return true;
  }
  if (uType == WS_TYPE_NODE_PARTICLE) {
    // The idle effect runs at the node, drawn in its tier's particle pass
    // (1 behind, 2 in front of the game, 3 added over it).
    int32_t iTier = 0;
    std::string strList;
    if (!(words >> iTier >> strList) || iTier < WS_TIER_BG || iTier > WS_TIER_FG) return false;
    pTrigger->SetTier(iTier);
    static_cast<WS_RSGNodeParticle*>(pTrigger)->GetIdleParticleEvent().m_Filename = strList;
    return true;
  }
  float fHalf = 0.0f;
  uint32_t uMessageType = 0;
  int32_t iEntity = 0;
  std::string strName;
  if (!(words >> fHalf >> uMessageType >> iEntity >> strName) || fHalf <= 0.0f || uMessageType > 5 ||
      iEntity < 0 || iEntity > 10)
    return false;
  RT_Message message;
  message.SetName(strName);
  message.m_BoundingBox = {-fHalf, fHalf, fHalf, -fHalf};
  message.m_MessageType = uMessageType;
  message.m_eEntityType = iEntity;
  pTrigger->SetLocalRect(message.m_BoundingBox);
  pTrigger->AddRTMessage(message);
  return true;
}

// The JSON document of the file; false when it cannot be read or parsed.
bool BakedWorldReadDocument(const std::filesystem::path& path, Json::Value& document) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::string strText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> pReader(builder.newCharReader());
  std::string strErrors;
  return pReader->parse(strText.data(), strText.data() + strText.size(), &document, &strErrors);
}

// A prefab node of the kind in the graph at (x, y), its content read from
// the prefab document named on the rest of the line (relative to the
// source's folder); null when the line or the document does not do.
template <typename Coordinate>
WS_SGNodePrefab* BakedWorldAddPrefab(WS_SceneGraph& graph, const std::filesystem::path& folder,
                                     std::istringstream& words, uint16_t uNodeType, uint16_t uResourceType,
                                     uint16_t uPrefabIndex) {
  Coordinate x = 0, y = 0;
  std::string strFile;
  Json::Value document;
  if (!(words >> x >> y >> strFile) || x < -4096 || x >= 4096 || y < -2048 || y >= 2048 ||
      !BakedWorldReadDocument(folder / strFile, document))
    return nullptr;
  auto* pPrefab = dynamic_cast<WS_SGNodePrefab*>(graph.CreateNode(uNodeType, XID(), XID(), true, true));
  if (!pPrefab) return nullptr;
  pPrefab->SetPosition2D(static_cast<float>(x), static_cast<float>(y));
  // The document is the prefab resource's text in memory; the baker keeps
  // no resource list, so each prefab line is a resource of its own.
  return pPrefab->LoadLocalFromDocument(XID(uResourceType, uPrefabIndex), document) ? pPrefab : nullptr;
}

// The pictures of the texture folder by file name, for the bake target:
// a texture resource's picture is the folder's file of its file name.
struct BakedWorldTextures {
  std::filesystem::path folder;
  std::map<std::string, BakedWorldPicture> pictures;
};
BakedWorldTextures* g_pBakedWorldTextures = nullptr;

bool BakedWorldReadTexture(const WSRM_Texture& texture, WS_BakeTarget::Picture& rPicture) {
  if (g_pBakedWorldTextures == nullptr) return false;
  const std::string strPath = texture.GetRelativePath().c_str();
  const BakedWorldPicture* pPicture =
      BakedWorldFindPicture(g_pBakedWorldTextures->pictures, g_pBakedWorldTextures->folder,
                            strPath.substr(strPath.find_last_of("/\\") + 1));
  if (pPicture == nullptr) return false;
  rPicture.uWidth = pPicture->uWidth;
  rPicture.uHeight = pPicture->uHeight;
  rPicture.pixels = pPicture->rgba;
  return true;
}

// The texture parts of a building as the bake meets them: from the root of
// its own graph, each node's children in order. False (strWhy says why)
// for a part the tool cannot bake: a prefab inside the building, a part of
// no tier, or one whose picture cannot be read.
bool BakedWorldBuildingParts(WS_SGNodeBase* pNode, WS_BakeTarget& target,
                             std::vector<WS_SGNodeTexture*>& parts, std::string& strWhy) {
  if (pNode == nullptr || !pNode->IsActive() || pNode->IsInvisible()) return true;
  if (dynamic_cast<WS_SGNodePrefab*>(pNode)) {
    strWhy = "a building holding a prefab is not baked by this tool";
    return false;
  }
  if (pNode->IsBakeable() && pNode->GetID().Type == WS_TYPE_NODE_TEXTURE) {
    auto* pPart = static_cast<WS_SGNodeTexture*>(pNode);
    if (pNode->GetTier() < WS_TIER_BG || pNode->GetTier() > WS_TIER_FG) {
      strWhy = "the part '" + std::string(pNode->GetName()) + "' is on no landscape tier";
      return false;
    }
    if (target.GetNodePicture(*pPart) == nullptr) {
      strWhy = "the picture of the part '" + std::string(pNode->GetName()) +
               "' is not in the resource list or not in the texture folder";
      return false;
    }
    parts.push_back(pPart);
  }
  for (WS_SGNodeBase* pChild = pNode->GetFirstChild(); pChild; pChild = pChild->GetNextSibling())
    if (!BakedWorldBuildingParts(pChild, target, parts, strWhy)) return false;
  return true;
}

uint8_t BakedWorldMul255(uint32_t a, uint32_t b) { return static_cast<uint8_t>((a * b + 127) / 255); }

// Bakes the building's parts with the id: the land-state colours into the
// grid (each channel the larger of the grid's and the part's, as the state
// pass adds its renders up), each layer's pictures laid over that layer's
// picture (bottom row first; a layer with no picture yet gets one).
void BakedWorldBakeBuilding(const std::vector<WS_SGNodeTexture*>& parts, uint8_t uID, WS_BakeTarget& target,
                            WS_BakingStates& states, std::vector<uint8_t>* apLayers[3]) {
  target.Clear();
  for (WS_SGNodeTexture* pPart : parts) {
    const int32_t iTier = pPart->GetTier();
    const WS_Colour colour{pPart->IsIndestructible() && iTier == WS_TIER_MID ? 1.0f : 0.0f,
                           iTier == WS_TIER_FG ? 0.0f : 1.0f, 0.0f, static_cast<float>(uID) / 255.0f};
    target.Queue(*target.GetNodePicture(*pPart), pPart->GetWorldMatrix(), pPart->GetBounds(), colour,
                 WS_BakeTarget::kMode_Flat, pPart->GetRenderPriority(), pPart->GetSortKey());
  }
  target.Flush();
  const uint8_t* pState = target.GetPixels();
  for (uint32_t uRow = 0; uRow < WS_BakingStates::kHeight; ++uRow)
    for (uint32_t uColumn = 0; uColumn < WS_BakingStates::kWidth; ++uColumn) {
      const uint8_t* p = pState + (static_cast<size_t>(uRow) * WS_BakingStates::kWidth + uColumn) * 4;
      if ((p[0] | p[1] | p[3]) == 0) continue;
      const uint32_t uCell = states.Cell(uColumn, uRow);
      const uint32_t uBuilding = std::max<uint32_t>((uCell & WS_BakingStates::kBuildingBits) >> 3, p[3]);
      states.SetCell(uColumn, uRow, (uCell & WS_BakingStates::kLandBit) != 0 || p[1] != 0,
                     (uCell & WS_BakingStates::kIndestructibleBit) != 0 || p[0] != 0, uBuilding);
    }
  // Background parts at 19 under the middle ones at 20 in the middle layer,
  // as the bake's building sub-passes draw them.
  for (int32_t iLayer = WS_TIER_BG; iLayer <= WS_TIER_FG; ++iLayer) {
    target.Clear();
    for (WS_SGNodeTexture* pPart : parts) {
      const int32_t iTier = pPart->GetTier();
      const bool bUnder = iLayer == WS_TIER_MID && iTier == WS_TIER_BG;
      if (iTier != iLayer && !bUnder) continue;
      target.Queue(*target.GetNodePicture(*pPart), pPart->GetWorldMatrix(), pPart->GetBounds(),
                   pPart->GetColour(), WS_BakeTarget::kMode_Picture,
                   iLayer != WS_TIER_MID ? pPart->GetRenderPriority()
                   : bUnder              ? 19
                                         : 20,
                   pPart->GetSortKey());
    }
    if (target.GetQueuedCount() == 0) continue;
    target.Flush();
    std::vector<uint8_t>& layer = *apLayers[iLayer - WS_TIER_BG];
    if (layer.empty()) layer.assign(WS_BakeTarget::kBytes, 0);
    const uint8_t* pDrawn = target.GetPixels();
    for (size_t i = 0; i < WS_BakeTarget::kBytes; i += 4) {
      const uint32_t uAlpha = pDrawn[i + 3];
      if (uAlpha == 0) continue;
      // The drawn colour is already weighed by its alpha.
      for (size_t k = 0; k < 4; ++k)
        layer[i + k] = static_cast<uint8_t>(pDrawn[i + k] + BakedWorldMul255(layer[i + k], 255u - uAlpha));
    }
  }
}

// Reads the match file's text and writes the match set-up's binary form to
// the stream; the match set-up is left dead.
bool BakedWorldCompileMatch(const char* pszPath, IXStream* pOut) {
  std::ifstream in(pszPath, std::ios::binary);
  if (!in || !pOut) return false;
  const std::string strText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  QebPtr<QebScript::Datum> pTree =
      QebScript::Datum::Parse(pszPath, strText.data(), strText.data() + strText.size());
  if (!pTree || std::string(pTree->GetNameText()) != "g_Ms") return false;
  MatchSpec::LoadLockedFromDatum(pTree.Get());
  StreamWriter writer;
  bool bOk = SUCCEEDED(writer.Attach(pOut, false)) && SUCCEEDED(MatchSpec::Serialise(writer));
  writer.Detach();
  MatchSpec::Kill();
  return bOk;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: zarns_bakedworld <source.txt> <match.txt> <out.bkw> [<texture folder>]\n");
    return 2;
  }
  std::ifstream source(argv[1]);
  if (!source) {
    std::fprintf(stderr, "zarns_bakedworld: cannot read %s\n", argv[1]);
    return 1;
  }
  std::unique_ptr<WS_Baker> pBaker(new WS_Baker);
  WS_BakingStates& states = pBaker->GetStates();
  const size_t uPictureBytes = static_cast<size_t>(kBakedWorldWidth) * kBakedWorldHeight * 4;
  std::vector<uint8_t> background(uPictureBytes, 0);
  std::vector<uint8_t> middle(uPictureBytes, 0);
  std::vector<uint8_t> foreground;
  std::vector<uint8_t>* apLayers[3] = {&background, &middle, &foreground};
  WS_SceneGraph level;
  level.Initialise();
  // The buildings are placed and drawn in a graph of their own.
  WS_SceneGraph buildings;
  buildings.Initialise();
  const std::filesystem::path sourceFolder = std::filesystem::path(argv[1]).parent_path();
  const std::filesystem::path textures = argc == 5 ? std::filesystem::path(argv[4]) : std::filesystem::path();
  BakedWorldTextures textureFiles{textures, {}};
  std::map<std::string, BakedWorldPicture>& pictures = textureFiles.pictures;
  g_pBakedWorldTextures = &textureFiles;
  WS_BakeTarget::SetPictureReader(&BakedWorldReadTexture);
  // Only the resources' file names are read: the tables' base folder is the
  // source's.
  WSRM_System::GetInstance()->InitialiseTables(2, std::filesystem::absolute(argv[1]).parent_path().c_str(),
                                               false, false);
  WS_BakeTarget target;
  WS_Environment environment;
  // The ids the building lines took.
  std::vector<uint8_t> prefabIds;
  std::string strLine;
  int32_t iLine = 0;
  while (std::getline(source, strLine)) {
    ++iLine;
    const size_t uHash = strLine.find('#');
    if (uHash != std::string::npos) strLine.resize(uHash);
    std::istringstream words(strLine);
    std::string strKind;
    if (!(words >> strKind)) continue;
    if (strKind == "trigger" || strKind == "text" || strKind == "sound" || strKind == "particle") {
      if (!BakedWorldAddNode(level, strKind, words)) {
        std::fprintf(
            stderr,
            "%s:%d: expected 'trigger x y half type entity name', 'text x y words', 'sound x y event' or "
            "'particle x y tier list'\n",
            argv[1], iLine);
        return 1;
      }
      continue;
    }
    if (strKind == "prefab") {
      if (!BakedWorldAddPrefab<float>(level, sourceFolder, words, WS_TYPE_NODE_PREFAB, RM_TYPE_PREFAB,
                                      static_cast<uint16_t>(iLine))) {
        std::fprintf(stderr, "%s:%d: expected 'prefab x y file' naming a prefab document that loads\n",
                     argv[1], iLine);
        return 1;
      }
      continue;
    }
    if (strKind == "resources") {
      std::string strList;
      std::ifstream list;
      if (words >> strList) list.open(sourceFolder / strList, std::ios::binary);
      const std::string strText((std::istreambuf_iterator<char>(list)), std::istreambuf_iterator<char>());
      if (strText.empty() || !WSRM_System::GetInstance()->ReadResourceList(strText.data(), strText.size())) {
        std::fprintf(stderr, "%s:%d: expected 'resources file' naming a resource list that reads\n", argv[1],
                     iLine);
        return 1;
      }
      continue;
    }
    if (strKind == "waves") {
      float af[8] = {};
      bool bRead = true;
      for (float& f : af) bRead = bRead && static_cast<bool>(words >> f) && std::isfinite(f);
      std::string strRest;
      if (!bRead || words >> strRest) {
        std::fprintf(stderr,
                     "%s:%d: expected 'waves' and eight finite numbers: four wave scales, four wave speeds\n",
                     argv[1], iLine);
        return 1;
      }
      environment.m_WaveScale = XVector4f{af[0], af[1], af[2], af[3]};
      environment.m_WaveSpeed = XVector4f{af[4], af[5], af[6], af[7]};
      continue;
    }
    if (strKind == "building") {
      uint8_t uID = 1;
      for (; uID < WS_BUILDINGS_MAX; ++uID)
        if (std::find(pBaker->GetBuildingIds().begin(), pBaker->GetBuildingIds().end(), uID) ==
            pBaker->GetBuildingIds().end())
          break;
      auto* pBuilding = static_cast<WS_SGNodePrefabBuilding*>(
          BakedWorldAddPrefab<int32_t>(buildings, sourceFolder, words, WS_TYPE_NODE_PREFAB_BUILDING,
                                       RM_TYPE_PREFAB_BUILDING, static_cast<uint16_t>(iLine)));
      std::string strWhy = uID >= WS_BUILDINGS_MAX ? "a level holds no more than six buildings"
                           : pBuilding == nullptr
                               ? "expected 'building x y file' at whole units, naming a building "
                                 "prefab document that loads"
                               : "";
      std::vector<WS_SGNodeTexture*> parts;
      if (strWhy.empty()) {
        // As a level before its bake: twice, so that a prefab measured in
        // the first pass is placed by its pivot in the second.
        const uint32_t uFlags = 63;
        for (int i = 0; i < 2; ++i) buildings.UpdateAll(&uFlags, true, XMatrix4f::c_Identity, 0.0f);
        if (BakedWorldBuildingParts(pBuilding->GetLocalSceneGraph().GetFirstRoot(), target, parts, strWhy) &&
            parts.empty())
          strWhy = "the building has no part to bake";
      }
      if (!strWhy.empty()) {
        std::fprintf(stderr, "%s:%d: %s\n", argv[1], iLine, strWhy.c_str());
        return 1;
      }
      BakedWorldBakeBuilding(parts, uID, target, states, apLayers);
      pBaker->GetBuildingIds().push_back(uID);
      prefabIds.push_back(uID);
      continue;
    }
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0, iIndestructible = 0, iBuilding = 0;
    if (strKind != "land" || !(words >> x0 >> y0 >> x1 >> y1 >> iIndestructible >> iBuilding) || x0 < -4096 ||
        x1 > 4096 || y0 < -2048 || y1 > 2048 || x0 >= x1 || y0 >= y1 || iBuilding < 0 || iBuilding > 6 ||
        std::find(prefabIds.begin(), prefabIds.end(), iBuilding) != prefabIds.end()) {
      std::fprintf(
          stderr,
          "%s:%d: expected 'land x0 y0 x1 y1 indestructible building' within the world, its building no "
          "building line's\n",
          argv[1], iLine);
      return 1;
    }
    std::string strPicture;
    const BakedWorldPicture* pPicture = nullptr;
    if (words >> strPicture && !textures.empty()) {
      pPicture = BakedWorldFindPicture(pictures, textures, strPicture);
      if (pPicture == nullptr) {
        std::fprintf(stderr, "%s:%d: the picture '%s' is no PNG picture in %s\n", argv[1], iLine,
                     strPicture.c_str(), textures.string().c_str());
        return 1;
      }
    }
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = x0; x < x1; ++x) {
        const int32_t iColumn = x + 4096;
        const int32_t iRow = y + 2048;
        states.SetCell(static_cast<uint32_t>(iColumn), static_cast<uint32_t>(iRow), true,
                       iIndestructible != 0, static_cast<uint32_t>(iBuilding));
        if (pPicture != nullptr) {
          // World y runs up, the picture's rows down from its top.
          const uint32_t u = static_cast<uint32_t>(x - x0) % pPicture->uWidth;
          const uint32_t v = static_cast<uint32_t>(y1 - 1 - y) % pPicture->uHeight;
          const uint8_t* p = &pPicture->rgba[(static_cast<size_t>(v) * pPicture->uWidth + u) * 4];
          BakedWorldPaint(middle, iColumn, iRow, p[0], p[1], p[2]);
        } else if (iIndestructible != 0) {
          BakedWorldPaint(middle, iColumn, iRow, 90, 90, 100);
        } else {
          BakedWorldPaint(middle, iColumn, iRow, 120, 80, 40);
        }
        if (iBuilding != 0) BakedWorldPaint(background, iColumn, iRow, 140, 140, 150);
      }
    if (iBuilding != 0) {
      bool bListed = false;
      for (uint8_t uID : pBaker->GetBuildingIds()) bListed |= uID == iBuilding;
      if (!bListed) pBaker->GetBuildingIds().push_back(static_cast<uint8_t>(iBuilding));
    }
  }
  IXMemoryMappedStream* pStream = QebCreateMemoryStream(false);
  BakedFile file;
  bool bOk = file.OpenStream(pStream, BakedFile::kMode_Write);
  const uint8_t* const apPictures[3] = {background.data(), middle.data(),
                                        foreground.empty() ? nullptr : foreground.data()};
  bOk = bOk && pBaker->SerialiseOutBakedWorld(file.GetChunkForWriting(1), apPictures);
  if (bOk && !BakedWorldCompileMatch(argv[2], file.GetChunkForWriting(2))) {
    std::fprintf(stderr, "zarns_bakedworld: %s is not a match file that can be compiled\n", argv[2]);
    bOk = false;
  }
  WS_WorldInfo info;
  bOk = bOk && info.SerialiseOutBinary(file.GetChunkForWriting(3));
  bOk = bOk && environment.SerialiseOutBinary(file.GetChunkForWriting(5));
  // The runtime scene graph: the level's triggers and texts, copied as the
  // baker copies them.
  {
    const uint32_t uFlags = 0;
    level.UpdateAll(&uFlags, true, XMatrix4f::c_Identity, 0.0f);
    WS_RunTimeSceneGraph runtime;
    runtime.BuildFromSceneGraph(&level);
    bOk = bOk && runtime.SerialiseOutBinary(file.GetChunkForWriting(4));
  }
  bOk = bOk && ES_System::GetInstance()->SerialiseOutBinary(file.GetChunkForWriting(6));
  bOk = bOk && file.Close();
  XStreamBuffer buffer;
  XStreamStats stats;
  bOk = bOk && SUCCEEDED(pStream->GetBuffer(&buffer)) && SUCCEEDED(pStream->Stat(&stats));
  if (bOk) {
    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(buffer.pData), static_cast<std::streamsize>(stats.uSize));
    bOk = static_cast<bool>(out);
  }
  pStream->Release();
  ES_System::DestroyInstance();
  buildings.Clear();
  WS_BakeTarget::SetPictureReader(nullptr);
  g_pBakedWorldTextures = nullptr;
  WSRM_System::DestroyInstance();
  if (!bOk) {
    std::fprintf(stderr, "zarns_bakedworld: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
