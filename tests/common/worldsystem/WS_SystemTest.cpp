#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/worldsystem/WSRM_Prefab.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "common/worldsystem/WS_Report.h"
#include "common/worldsystem/WS_SGNodeBase.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "common/worldsystem/WS_WorldFile.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

namespace {

float s_fHostTime = 0.0f;
float HostTime() { return s_fHostTime; }

std::vector<std::string> s_Reports;
void CollectReport(int32_t iLevel, const char* pszText) {
  s_Reports.push_back(std::to_string(iLevel) + ":" + pszText);
}

class WSSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s_Reports.clear();
    WS_SetReportCallback(&CollectReport);
  }
  void TearDown() override {
    WS_System::DestroyInstance();
    WS_SetReportCallback(nullptr);
  }
};

// A render manager made the current one for the scope, optionally with a
// scene script that holds every primitive layer of the runtime mode.
struct CurrentRenderManager {
  explicit CurrentRenderManager(bool bWithScript = false) : pRm(new XOpenGLRenderManager) {
    if (bWithScript) {
      auto* pScript = new SceneScript(1280, 720);
      for (const WS_System::PrimitiveLayerRow& row : WS_System::kPrimitiveLayers) {
        auto* pLayer = new SceneLayer;
        pLayer->SetName(row.pszLayer);
        pLayer->SetIndex(static_cast<int32_t>(pScript->GetNumLayers()));
        pScript->AddLayer(pLayer);
      }
      pRm->SetSceneScript(pScript);  // the manager's reference is the only one
    }
    XOpenGLRenderManager::c_pTheInstance = pRm.Get();
  }
  ~CurrentRenderManager() { XOpenGLRenderManager::c_pTheInstance = nullptr; }
  XOpenGLRenderManager* operator->() const { return pRm.Get(); }
  QebPtr<XOpenGLRenderManager> pRm;
};

TEST_F(WSSystemTest, NothingRunsBeforeTheStartAndASecondStartOnlyChangesTheMode) {
  EXPECT_EQ(WS_System::PeekInstance(), nullptr);
  WS_System* pWorld = WS_System::GetInstance();
  ASSERT_NE(pWorld, nullptr);
  EXPECT_EQ(WS_System::GetInstance(), pWorld);
  EXPECT_FALSE(pWorld->IsInitialised());
  bool bRendered = false;
  EXPECT_TRUE(pWorld->Update(0.1f));
  EXPECT_TRUE(pWorld->Render(&bRendered));
  EXPECT_FALSE(bRendered);
  EXPECT_FLOAT_EQ(pWorld->GetTotalTime(), 0.0f);
  EXPECT_EQ(pWorld->GetWorldInfo().GetThemeName(), XString("China"));
  EXPECT_STREQ(pWorld->GetWorldInfo().m_WorldName.c_str(), "NoName");

  EXPECT_TRUE(pWorld->Initialise(WS_System::WS_MODE_BOTH, "/data", false));
  EXPECT_NE(pWorld->GetSilhouetteRenderer(), nullptr);  // made in the editor modes only
  WS_RunTimeSceneGraph* pRuntime = pWorld->GetRunTimeSceneGraph();
  ASSERT_NE(pRuntime, nullptr);

  struct Case {
    int32_t iMode;
    bool bReported;
  } const kCases[] = {{WS_System::WS_MODE_RUNTIME, false},
                      {WS_System::WS_MODE_EDITOR, false},
                      {0, true},
                      {7, true}};
  for (const Case& c : kCases) {
    QebAssertCapture asserts;
    EXPECT_TRUE(pWorld->Initialise(c.iMode, "/data", true)) << c.iMode;
    EXPECT_EQ(pWorld->GetRunMode(), c.iMode);
    EXPECT_TRUE(pWorld->GetShellOption());
    EXPECT_EQ(asserts.Count() != 0, c.bReported) << c.iMode;
    EXPECT_EQ(pWorld->GetRunTimeSceneGraph(), pRuntime);  // nothing made again
  }
  // An unset run mode is reported through the report line, at level 1.
  EXPECT_TRUE(pWorld->Update(0.5f));
  EXPECT_TRUE(pWorld->Render(&bRendered));  // no render manager: nothing to do
  {
    CurrentRenderManager rm;
    EXPECT_FALSE(pWorld->Render(&bRendered));
  }
  ASSERT_FALSE(s_Reports.empty());
  EXPECT_EQ(s_Reports[0], "1:WS_System::Update --> Run Mode not set for the World System --> Cannot Update");

  EXPECT_TRUE(pWorld->InitialiseCollision());
  EXPECT_TRUE(pWorld->IsCollisionInitialised());
  EXPECT_TRUE(pWorld->Shutdown());
  EXPECT_FALSE(pWorld->IsInitialised());
  EXPECT_EQ(pWorld->GetRunMode(), 0);
  EXPECT_TRUE(pWorld->Shutdown());  // twice is harmless
}

TEST_F(WSSystemTest, TheRuntimeModeRegistersThePrimitiveLayersOfTheSceneScriptInOrder) {
  {
    CurrentRenderManager pRm(true);
    QebAssertCapture asserts;
    ASSERT_TRUE(WS_System::GetInstance()->Initialise(WS_System::WS_MODE_RUNTIME, "", false));
    EXPECT_EQ(asserts.Count(), 0u);
    // Each row's scene layer has its primitive storage (its arrays come with
    // its first record); a layer named by two rows has the capacity of the
    // later one.
    SceneScript* pScript = pRm->GetSceneScript();
    const XPrimitiveSystem& prims = pRm->GetPrimitiveSystem();
    for (uint32_t i = 0; i < 38; ++i) {
      SCOPED_TRACE(WS_System::kPrimitiveLayers[i].pszLayer);
      const SceneLayer* pLayer = pScript->FindLayer(WS_System::kPrimitiveLayers[i].pszLayer);
      ASSERT_NE(pLayer, nullptr);
      const XPrimitiveLayer* pPrims = prims.GetLayer(pLayer->GetIndex());
      ASSERT_NE(pPrims, nullptr);
      ASSERT_TRUE(prims.HasLayerStorage(pLayer->GetIndex()));
      int32_t iCapacity = WS_System::kPrimitiveLayers[i].iCapacity;
      for (uint32_t j = i + 1; j < 38; ++j)
        if (std::string(WS_System::kPrimitiveLayers[j].pszLayer) == WS_System::kPrimitiveLayers[i].pszLayer)
          iCapacity = WS_System::kPrimitiveLayers[j].iCapacity;
      EXPECT_EQ(pPrims->m_Capacity, iCapacity < 0 ? prims.GetLayerCapacity() : iCapacity);
    }
    EXPECT_EQ(std::string(WS_System::kPrimitiveLayers[15].pszLayer), "FWDP_Transparent:WS_LandscapeFG");
    EXPECT_EQ(WS_System::kPrimitiveLayers[2].iCapacity, 100);
    EXPECT_EQ(WS_System::kPrimitiveLayers[19].iCapacity, 50);
    EXPECT_EQ(WS_System::GetInstance()->GetSilhouetteRenderer(), nullptr);
    WS_System::DestroyInstance();
  }
  {
    // The editor mode registers none, even with a script.
    CurrentRenderManager pRm(true);
    ASSERT_TRUE(WS_System::GetInstance()->Initialise(WS_System::WS_MODE_BOTH, "", false));
    for (int32_t i = 0; i < pRm->GetPrimitiveSystem().GetLayerAmount(); ++i)
      EXPECT_FALSE(pRm->GetPrimitiveSystem().HasLayerStorage(i)) << i;
    WS_System::DestroyInstance();
  }
  {
    // Without a scene script there is nothing to register.
    CurrentRenderManager pRm;
    ASSERT_TRUE(WS_System::GetInstance()->Initialise(WS_System::WS_MODE_RUNTIME, "", false));
    for (int32_t i = 0; i < pRm->GetPrimitiveSystem().GetLayerAmount(); ++i)
      EXPECT_FALSE(pRm->GetPrimitiveSystem().HasLayerStorage(i)) << i;
  }
}

TEST_F(WSSystemTest, TheRuntimeFrameRunsWithoutARenderManagerAndDrawsNothing) {
  WS_System* pWorld = WS_System::GetInstance();
  ASSERT_TRUE(pWorld->Initialise(WS_System::WS_MODE_RUNTIME, "", false));
  WS_SceneGraph* pGraph = pWorld->GetCurrentSceneGraph();
  ASSERT_TRUE(pGraph->IsInitialised());
  WS_SGNodeBase* pNode = pGraph->CreateNode(WS_TYPE_NODE_GROUP, XID(), XID(), true, true);
  ASSERT_NE(pNode, nullptr);
  pNode->SetPosition2D(10.7f, -10.7f);
  QebAssertCapture asserts;
  bool bRendered = false;
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(pWorld->Update(0.25f));
    EXPECT_TRUE(pWorld->Render(&bRendered));
  }
  EXPECT_FALSE(bRendered);  // returned at once: no render manager
  EXPECT_FLOAT_EQ(pWorld->GetTotalTime(), 0.75f);
  EXPECT_FLOAT_EQ(pWorld->GetFrameTime(), 0.25f);
  // The runtime mode does not run the edit-time pass over the level graph.
  EXPECT_TRUE(pNode->IsTransformDirty());
  EXPECT_FALSE(pWorld->GetWorldInfo().IsAmbientMapApplied());
  EXPECT_TRUE(asserts.HasExpression("rm"));
  pWorld->ResetWorld();
  EXPECT_FLOAT_EQ(pWorld->GetTotalTime(), 0.0f);
  EXPECT_TRUE(pWorld->IsViewDirty());
  EXPECT_EQ(pGraph->GetNodeCount(), 0u);
}

TEST_F(WSSystemTest, TheEditorFrameUpdatesTheLevelGraphAndRenamesTheDefaultTheme) {
  CurrentRenderManager pRm;
  WS_System* pWorld = WS_System::GetInstance();
  ASSERT_TRUE(pWorld->Initialise(WS_System::WS_MODE_BOTH, "", false));
  WS_SGNodeBase* pNode = pWorld->GetCurrentSceneGraph()->CreateNode(WS_TYPE_NODE_ROOT, XID(), XID(), true, true);
  ASSERT_NE(pNode, nullptr);
  pNode->SetPosition2D(10.7f, -10.7f);
  QebAssertCapture asserts;
  bool bRendered = false;
  EXPECT_TRUE(pWorld->Update(1.0f / 60.0f));
  EXPECT_TRUE(pWorld->Render(&bRendered));
  EXPECT_TRUE(bRendered);
  EXPECT_FALSE(pNode->IsTransformDirty());
  EXPECT_FLOAT_EQ(pNode->GetWorldMatrix().m41, 10.0f);
  EXPECT_FLOAT_EQ(pNode->GetWorldMatrix().m42, -10.0f);
  EXPECT_NE(pNode->GetSelectionUID(), 0u);  // drawn once: it has a picking id
  EXPECT_EQ(pWorld->GetWorldInfo().GetThemeName(), XString("china"));
  EXPECT_EQ(pRm->GetFrameCount(), 1u);  // the editor render draws the displays
}

TEST_F(WSSystemTest, LayersTiersAndTheAbsoluteTime) {
  WS_System* pWorld = WS_System::GetInstance();
  {
    QebAssertCapture asserts;
    EXPECT_FALSE(pWorld->IsLayerVisible(5));  // created false
    EXPECT_EQ(pWorld->GetSceneLayerForTier(0), nullptr);
    EXPECT_TRUE(asserts.HasExpression("Not implemented"));
    EXPECT_EQ(pWorld->GetSceneLayer(17), nullptr);
    EXPECT_TRUE(asserts.HasExpression("layerIndex < WS_SS_LAYER_MAX"));
    EXPECT_FLOAT_EQ(pWorld->GetAbsoluteTime(), 0.0f);
    EXPECT_TRUE(asserts.HasExpression("NOT PRESENT"));
  }
  EXPECT_TRUE(pWorld->IsLayerVisible(1));
  SceneLayer layer;
  pWorld->SetSceneLayer(2, &layer);
  EXPECT_EQ(pWorld->GetSceneLayerForTier(3), &layer);
  {
    CurrentRenderManager pRm;
    pWorld->SetLayerVisible(3, false);
    EXPECT_FALSE(layer.IsEnabled());
  }
  EXPECT_FALSE(pWorld->IsLayerVisible(3));
  pWorld->SetAbsoluteTimeProvider(&HostTime);
  s_fHostTime = 12.5f;
  EXPECT_FLOAT_EQ(pWorld->GetAbsoluteTime(), 12.5f);
  // A shutdown keeps the host's provider: the host set it once at start.
  pWorld->Shutdown();
  EXPECT_EQ(pWorld->GetAbsoluteTimeProvider(), &HostTime);
}

TEST_F(WSSystemTest, TheWorldObjectRoundTripsItsSettingsAndDefaultsMissingKeys) {
  WS_System* pWorld = WS_System::GetInstance();
  ASSERT_TRUE(pWorld->Initialise(WS_System::WS_MODE_BOTH, "", false));
  Json::Value in;
  in["system"]["m_bShowGrid"] = true;
  in["system"]["m_GridUnit"] = 32;
  in["scenegraph"]["nodeloop"] = 0u;
  ASSERT_TRUE(pWorld->SerialiserIn(in));
  EXPECT_TRUE(pWorld->GetShowGrid());
  EXPECT_FALSE(pWorld->GetShowBakeableOnly());
  EXPECT_EQ(pWorld->GetGridUnit(), 32);
  Json::Value out;
  ASSERT_TRUE(pWorld->SerialiserOut(out));
  EXPECT_TRUE(out["system"]["m_bShowGrid"].asBool());
  EXPECT_EQ(out["system"]["m_GridUnit"].asInt(), 32);
  EXPECT_TRUE(out.isMember("WS_WorldInfo"));
  EXPECT_TRUE(out.isMember("WS_Environment"));
  EXPECT_TRUE(out.isMember("scenegraph"));
  // A "World" object of the wrong kind reads the defaults and no level.
  QebAssertCapture asserts;
  EXPECT_FALSE(pWorld->SerialiserIn(Json::Value("not an object")));
  EXPECT_FALSE(pWorld->GetShowGrid());
  EXPECT_EQ(pWorld->GetGridUnit(), 64);
  EXPECT_EQ(pWorld->QueryBakedState(0, 0, 1), 0u);
  EXPECT_FALSE(pWorld->IsWorldReady());
}

// A group node of the level graph, named, below the parent when given, at
// (x, y).
WS_SGNodeBase* AddPrefabTestNode(WS_SceneGraph& graph, const char* pszName, WS_SGNodeBase* pParent, float x = 0.0f,
                                 float y = 0.0f) {
  WS_SGNodeBase* pNode =
      graph.CreateNode(WS_TYPE_NODE_GROUP, XID(), pParent ? pParent->GetID() : XID(), true, true);
  if (pNode == nullptr) return nullptr;
  pNode->SetName(pszName);
  pNode->SetPosition2D(x, y);
  if (pParent) pNode->SetParent(pParent, true);
  return pNode;
}

// A prefab is written from the selected subtree, depth first, with its
// header; read back alone into the local graph it keeps its shape, its
// first root at the origin.
TEST_F(WSSystemTest, APrefabIsWrittenFromItsSubtreeDepthFirstAndEditedAlone) {
  WS_System* pWorld = WS_System::GetInstance();
  ASSERT_TRUE(pWorld->Initialise(WS_System::WS_MODE_BOTH, "", false));
  WS_SceneGraph& level = pWorld->GetLevelSceneGraph();
  level.Initialise();
  WS_SGNodeBase* pOther = AddPrefabTestNode(level, "Other", nullptr);
  WS_SGNodeBase* pA = AddPrefabTestNode(level, "A", nullptr, 300.0f, 40.0f);
  WS_SGNodeBase* pB = AddPrefabTestNode(level, "B", pA);
  AddPrefabTestNode(level, "D", pB);
  AddPrefabTestNode(level, "C", pA);
  ASSERT_NE(pOther, nullptr);
  ASSERT_NE(pA, nullptr);

  Json::Value none;
  EXPECT_FALSE(pWorld->SerialiseOutPrefab("Bridge", "", WS_TYPE_NODE_PREFAB, 4, XID(), none));
  EXPECT_FALSE(none.isMember("scenegraph"));
  EXPECT_FALSE(none.isMember("prefab"));

  pA->SetSelected(true);
  Json::Value doc;
  ASSERT_TRUE(pWorld->SerialiseOutPrefab("Bridge", "", WS_TYPE_NODE_PREFAB, 4, XID(), doc));
  EXPECT_EQ(doc["scenegraph"]["nodeloop"].asUInt(), 4u);
  // Depth first along the graph's child lists: B's subtree (B, D) and C
  // in the order A's list holds them.
  const bool bCFirst = std::string(pA->GetFirstChild()->GetName()) == "C";
  const char* const apOrder[4] = {"A", bCFirst ? "C" : "B", bCFirst ? "B" : "D", bCFirst ? "D" : "C"};
  for (uint32_t i = 0; i < 4; ++i) {
    const std::string strKey = "Node_[" + std::to_string(i) + "]";
    ASSERT_TRUE(doc["scenegraph"].isMember(strKey)) << strKey;
    EXPECT_NE(doc["scenegraph"][strKey].toStyledString().find(std::string("\"") + apOrder[i] + "\""),
              std::string::npos)
        << strKey;
  }
  EXPECT_FALSE(doc["scenegraph"].isMember("Node_[4]"));
  EXPECT_EQ(doc["prefab"]["title"].asString(), "Zarns P.Q.X World Editor Prefab File");
  EXPECT_EQ(doc["prefab"]["version"].asDouble(), 1.0);
  EXPECT_EQ(doc["prefab"]["name"].asString(), "Bridge");
  EXPECT_EQ(doc["prefab"]["description"].asString(), "None");
  EXPECT_EQ(doc["prefab"]["type"].asInt(), WS_TYPE_NODE_PREFAB);
  EXPECT_EQ(doc["prefab"]["themeID"].asUInt(), 4u);

  const XID prefabID(RM_TYPE_PREFAB, 7);
  ASSERT_TRUE(pWorld->EditPrefab(prefabID, doc));
  EXPECT_EQ(pWorld->GetCurrentSceneGraph(), &pWorld->GetLocalSceneGraph());
  EXPECT_EQ(pWorld->GetCurrentPrefabID(), prefabID);
  EXPECT_STREQ(pWorld->GetPrefabName().c_str(), "Bridge");
  EXPECT_EQ(pWorld->GetPrefabType(), WS_TYPE_NODE_PREFAB);
  WS_SceneGraph& local = pWorld->GetLocalSceneGraph();
  EXPECT_EQ(local.GetNodeCount(), 4u);
  WS_SGNodeBase* pRoot = local.FindNodeByName("A");
  ASSERT_NE(pRoot, nullptr);
  EXPECT_EQ(local.GetFirstRoot(), pRoot);
  EXPECT_EQ(pRoot->GetX(), 0.0f);
  EXPECT_EQ(pRoot->GetY(), 0.0f);
  ASSERT_NE(local.FindNodeByName("D"), nullptr);
  EXPECT_EQ(local.FindNodeByName("D")->GetParent(), local.FindNodeByName("B"));
  EXPECT_EQ(local.FindNodeByName("C")->GetParent(), pRoot);
  EXPECT_EQ(local.FindNodeByName("Other"), nullptr);
  // Edited alone, the whole local graph is the prefab.
  Json::Value again;
  ASSERT_TRUE(pWorld->SerialiseOutPrefab("Bridge", "Over the gap", WS_TYPE_NODE_PREFAB, 4, prefabID, again));
  EXPECT_EQ(again["prefab"]["description"].asString(), "Over the gap");
  WS_SceneGraph copy;
  WS_System::PrefabHeader header;
  ASSERT_TRUE(pWorld->SerialiseInPrefab(prefabID, header, nullptr, nullptr, &copy, again));
  EXPECT_EQ(copy.GetNodeCount(), 4u);
  EXPECT_EQ(header.strDescription, "Over the gap");
}

TEST_F(WSSystemTest, APrefabDocumentWithoutAHeaderTakesTheDefaultsAndBadRequestsAreRefused) {
  WS_System* pWorld = WS_System::GetInstance();
  ASSERT_TRUE(pWorld->Initialise(WS_System::WS_MODE_BOTH, "", false));
  Json::Value doc;
  doc["scenegraph"]["nodeloop"] = 0u;
  WS_SceneGraph graph;
  WS_System::PrefabHeader header;
  ASSERT_TRUE(pWorld->SerialiseInPrefab(XID(RM_TYPE_PREFAB, 3), header, nullptr, nullptr, &graph, doc));
  EXPECT_EQ(header.strTitle, "Zarns P.Q.X World Editor Prefab File");
  EXPECT_EQ(header.strName, "Prefab");
  EXPECT_EQ(header.strDescription, ".");
  EXPECT_EQ(header.uType, WS_TYPE_NODE_PREFAB);
  EXPECT_EQ(header.fVersion, 1.0f);
  EXPECT_EQ(header.uThemeID, 0u);
  // An invalid id or no graph: refused, the outputs reset.
  EXPECT_FALSE(pWorld->SerialiseInPrefab(XID(RM_TYPE_PREFAB, 0), header, nullptr, nullptr, &graph, doc));
  EXPECT_EQ(header.strName, "");
  EXPECT_EQ(header.uType, 0u);
  EXPECT_FALSE(pWorld->SerialiseInPrefab(XID(RM_TYPE_PREFAB, 3), header, nullptr, nullptr, nullptr, doc));
  QebAssertCapture asserts;
  EXPECT_FALSE(pWorld->EditPrefab(XID(), doc));
}

// A prefab resource's file is read in the editing modes only; an unknown
// id, a resource without a file and text that does not parse are refused.
TEST_F(WSSystemTest, APrefabResourceIsLoadedFromItsFileOnlyWhileEditing) {
  namespace fs = std::filesystem;
  const fs::path base = fs::absolute("ws_system_prefab_base");
  fs::remove_all(base);
  fs::create_directories(base / "Prefabs");
  Json::Value doc;
  doc["prefab"]["name"] = "Rock";
  doc["prefab"]["themeID"] = 2u;
  doc["scenegraph"]["nodeloop"] = 0u;
  std::ofstream(base / "Prefabs" / "Rock.pfb") << doc.toStyledString();
  std::ofstream(base / "Prefabs" / "Broken.pfb") << "{ \"prefab\": ";
  WSRM_System* pResources = WSRM_System::GetInstance();
  ASSERT_TRUE(pResources->InitialiseTables(2, base.c_str(), false, false));
  const XID rock(RM_TYPE_PREFAB_DRESSING, 5), broken(RM_TYPE_PREFAB_DRESSING, 6), noFile(RM_TYPE_PREFAB_DRESSING, 8);
  ASSERT_NE(pResources->CreateResource(rock.ToU32(), "Prefabs/Rock.pfb"), nullptr);
  ASSERT_NE(pResources->CreateResource(broken.ToU32(), "Prefabs/Broken.pfb"), nullptr);
  ASSERT_NE(pResources->CreateResource(noFile.ToU32(), ""), nullptr);

  WS_System* pWorld = WS_System::GetInstance();
  ASSERT_TRUE(pWorld->Initialise(WS_System::WS_MODE_RUNTIME, base.c_str(), false));
  WS_SceneGraph graph;
  WS_System::PrefabHeader header;
  {
    QebAssertCapture asserts;
    EXPECT_FALSE(pWorld->LoadPrefab(rock, header, nullptr, nullptr, &graph));
  }
  ASSERT_TRUE(pWorld->Initialise(WS_System::WS_MODE_BOTH, base.c_str(), false));
  ASSERT_TRUE(pWorld->LoadPrefab(rock, header, nullptr, nullptr, &graph));
  EXPECT_EQ(header.strName, "Rock");
  EXPECT_EQ(header.uThemeID, 2u);
  EXPECT_FALSE(pWorld->LoadPrefab(broken, header, nullptr, nullptr, &graph));
  EXPECT_FALSE(pWorld->LoadPrefab(noFile, header, nullptr, nullptr, &graph));
  EXPECT_FALSE(pWorld->LoadPrefab(XID(RM_TYPE_PREFAB_DRESSING, 9), header, nullptr, nullptr, &graph));
  EXPECT_FALSE(pWorld->LoadPrefab(XID(WS_TYPE_NODE_GROUP, 5), header, nullptr, nullptr, &graph));
  // Shown alone: the local graph becomes current, a second call keeps it.
  ASSERT_TRUE(pWorld->LoadLocal(rock));
  EXPECT_STREQ(pWorld->GetPrefabName().c_str(), "Rock");
  EXPECT_EQ(pWorld->GetCurrentSceneGraph(), &pWorld->GetLocalSceneGraph());
  EXPECT_TRUE(pWorld->LoadLocal(rock));
  EXPECT_FALSE(pWorld->LoadLocal(broken));
  EXPECT_FALSE(pWorld->SavePrefab("Rock", "", WS_TYPE_NODE_PREFAB, 2, rock));
  WSRM_System::DestroyInstance();
  fs::remove_all(base);
}

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Saving a prefab writes the selected subtree where the resource manager
// names the file for the name, type and theme, registers a new prefab as a
// resource that loads back, and never writes outside the themes folder or
// over an earlier file when the save fails.
TEST_F(WSSystemTest, APrefabIsSavedIntoItsThemesFolderAndLoadsBackAsAResource) {
  namespace fs = std::filesystem;
  const fs::path base = fs::absolute("ws_system_prefab_save");
  fs::remove_all(base);
  fs::create_directories(base);
  WS_System* pWorld = WS_System::GetInstance();
  ASSERT_TRUE(pWorld->Initialise(WS_System::WS_MODE_BOTH, base.c_str(), false));
  WS_SceneGraph& level = pWorld->GetLevelSceneGraph();
  level.Initialise();
  WS_SGNodeBase* pA = AddPrefabTestNode(level, "A", nullptr, 300.0f, 40.0f);
  AddPrefabTestNode(level, "D", AddPrefabTestNode(level, "B", pA));
  AddPrefabTestNode(level, "C", pA);
  ASSERT_NE(pA, nullptr);

  // No resource manager yet: there is no path to save to.
  EXPECT_FALSE(pWorld->SavePrefab("Bridge", "Over the gap", RM_TYPE_PREFAB_LAND, 1, XID()));
  WSRM_System* pResources = WSRM_System::GetInstance();
  ASSERT_TRUE(pResources->InitialiseTables(2, base.c_str(), false, true));
  const uint32_t uArctic = pResources->GetThemeManager().AddTheme("Arctic");
  const fs::path file = base / "themes" / "Arctic" / "land" / "Bridge.lnd";
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "an earlier prefab";

  // Nothing selected: refused, and the earlier file is left whole.
  EXPECT_FALSE(pWorld->SavePrefab("Bridge", "Over the gap", RM_TYPE_PREFAB_LAND, static_cast<int32_t>(uArctic), XID()));
  EXPECT_EQ(ReadWholeFile(file), "an earlier prefab");

  pA->SetSelected(true);
  ASSERT_TRUE(pWorld->SavePrefab("Bridge", "Over the gap", RM_TYPE_PREFAB_LAND, static_cast<int32_t>(uArctic), XID()));
  Json::Value saved;
  ASSERT_TRUE(Json::Reader().parse(ReadWholeFile(file), saved));
  EXPECT_EQ(saved["scenegraph"]["nodeloop"].asUInt(), 4u);
  EXPECT_EQ(saved["prefab"]["name"].asString(), "Bridge");
  EXPECT_EQ(saved["prefab"]["description"].asString(), "Over the gap");
  EXPECT_EQ(saved["prefab"]["type"].asInt(), RM_TYPE_PREFAB_LAND);
  EXPECT_EQ(saved["prefab"]["themeID"].asUInt(), uArctic);
  EXPECT_FALSE(fs::exists(file.string() + ".saving"));

  WSRM_Resource* pResource = pResources->GetManager(RM_TYPE_PREFAB_LAND).FindByName("themes/Arctic/land/Bridge.lnd");
  ASSERT_NE(pResource, nullptr);
  EXPECT_EQ(pResource->GetType(), RM_TYPE_PREFAB_LAND);
  EXPECT_STREQ(pResource->GetName(), "Bridge");
  ASSERT_NE(dynamic_cast<WSRM_Prefab*>(pResource), nullptr);
  EXPECT_STREQ(dynamic_cast<WSRM_Prefab*>(pResource)->GetDescription().c_str(), "Over the gap");
  EXPECT_EQ(pResource->GetThemeID().ToU32(), uArctic);
  EXPECT_GE(pResource->GetFilePath().Find("themes/Arctic/land/Bridge.lnd"), 0);
  const XID bridge = pResource->GetID();
  ASSERT_TRUE(bridge.IsValid());

  // A second new prefab of that name would take the registered one's file.
  const std::string strFirst = ReadWholeFile(file);
  EXPECT_FALSE(pWorld->SavePrefab("Bridge", "Another", RM_TYPE_PREFAB_LAND, static_cast<int32_t>(uArctic), XID()));
  EXPECT_EQ(ReadWholeFile(file), strFirst);

  // The saved prefab loads back alone; saved again under its id, the whole
  // local graph is written and no new resource is made.
  ASSERT_TRUE(pWorld->LoadLocal(bridge));
  EXPECT_STREQ(pWorld->GetPrefabName().c_str(), "Bridge");
  EXPECT_EQ(pWorld->GetLocalSceneGraph().GetNodeCount(), 4u);
  AddPrefabTestNode(pWorld->GetLocalSceneGraph(), "E", pWorld->GetLocalSceneGraph().FindNodeByName("C"));
  const uint32_t uCount = pResources->GetManager(RM_TYPE_PREFAB_LAND).GetCount();
  ASSERT_TRUE(pWorld->SavePrefab("Bridge", "", RM_TYPE_PREFAB_LAND, static_cast<int32_t>(uArctic), bridge));
  EXPECT_EQ(pResources->GetManager(RM_TYPE_PREFAB_LAND).GetCount(), uCount);
  ASSERT_TRUE(Json::Reader().parse(ReadWholeFile(file), saved));
  EXPECT_EQ(saved["prefab"]["description"].asString(), "None");
  WS_SceneGraph reread;
  WS_System::PrefabHeader header;
  ASSERT_TRUE(pWorld->SerialiseInPrefab(bridge, header, nullptr, nullptr, &reread, saved));
  EXPECT_EQ(reread.GetNodeCount(), 5u);
  ASSERT_NE(reread.FindNodeByName("E"), nullptr);
  EXPECT_EQ(reread.FindNodeByName("E")->GetParent(), reread.FindNodeByName("C"));

  // Names that would leave the folder, and types that are no prefab kind,
  // write nothing anywhere.
  for (const char* pszName : {"../../../escape", "/tmp/escape", "sub/escape", "..", ".escape", ""})
    EXPECT_FALSE(pWorld->SavePrefab(pszName, "", RM_TYPE_PREFAB_LAND, 0, XID())) << pszName;
  EXPECT_FALSE(pWorld->SavePrefab("Bridge2", "", RM_TYPE_TEXTURE, 0, XID()));
  EXPECT_FALSE(fs::exists(base.parent_path() / "escape.lnd"));
  size_t uFiles = 0;
  for (const auto& entry : fs::recursive_directory_iterator(base.parent_path() / base.filename()))
    if (entry.is_regular_file()) ++uFiles;
  EXPECT_EQ(uFiles, 1u);

  (&WSRM_System::GetInstance()->GetThemeManager())->Clear();
  WSRM_System::DestroyInstance();
  fs::remove_all(base);
}

// The loading flag as it stood each time a node was read, written or
// copied.
std::vector<bool> s_FlagSeen;
void SeeFlag() { s_FlagSeen.push_back(WS_System::GetInstance()->IsLoading()); }

// A node that notes the flag when the graph writes or copies it.
class FlagProbeNode : public WS_SGNodeBase {
 public:
  bool SerialiserOut(Json::Value& value) const override {
    SeeFlag();
    return WS_SGNodeBase::SerialiserOut(value);
  }
  XIDBase* Clone() const override {
    SeeFlag();
    return WS_SGNodeBase::Clone();
  }
};

// Each loading step of the world system raises the flag for its work and
// gives it back as it found it: lowered after a step of its own, still
// raised when it ran inside another load (and after a refused read).
TEST_F(WSSystemTest, EachLoadingStepRaisesTheLoadingFlagForItsWorkAndGivesItsEarlierValueBack) {
  WS_System* pWorld = WS_System::GetInstance();
  ASSERT_TRUE(pWorld->Initialise(WS_System::WS_MODE_BOTH, "", false));
  pWorld->SetNodeLoadNotify(&SeeFlag);
  WS_SceneGraph& level = pWorld->GetLevelSceneGraph();
  ASSERT_NE(level.CreateNode(WS_TYPE_NODE_GROUP, XID(), XID(), true, true), nullptr);
  Json::Value document;
  ASSERT_TRUE(WS_WorldFile::Write(*pWorld, Json::Value(Json::objectValue), Json::Value("g_Ms = MatchSpec {}"),
                                  "Probe", document));
  const Json::Value saved = document;

  struct Step {
    const char* pszName;
    std::function<bool()> run;
  };
  const Step kSteps[] = {
      {"the world read", [&] { return WS_WorldFile::ReadWorld(saved, *pWorld); }},
      {"the world write",
       [&] {
         level.RemoveAll();
         if (!level.AddNode(new FlagProbeNode, XID(WS_TYPE_NODE_GROUP, 1), false)) return false;
         Json::Value out;
         return WS_WorldFile::Write(*pWorld, Json::Value(Json::objectValue), Json::Value(""), "Probe", out);
       }},
      {"the scene-graph copy",
       [&] {
         level.RemoveAll();
         if (!level.AddNode(new FlagProbeNode, XID(WS_TYPE_NODE_GROUP, 1), false)) return false;
         std::unique_ptr<WS_SceneGraph> pCopy(level.Clone());
         return pCopy && pCopy->GetNodeCount() == 1u;
       }},
  };
  for (const Step& step : kSteps) {
    for (const bool bRaisedBefore : {false, true}) {
      s_FlagSeen.clear();
      pWorld->SetLoading(bRaisedBefore);
      EXPECT_TRUE(step.run()) << step.pszName;
      EXPECT_FALSE(s_FlagSeen.empty()) << step.pszName << ": no node was reached";
      for (size_t i = 0; i < s_FlagSeen.size(); ++i)
        EXPECT_TRUE(s_FlagSeen[i]) << step.pszName << ": node " << i << " was reached with the flag lowered";
      EXPECT_EQ(pWorld->IsLoading(), bRaisedBefore)
          << step.pszName << (bRaisedBefore ? " inside a load" : "");
    }
  }

  // A read the world refuses gives the flag back too.
  QebAssertCapture asserts;
  Json::Value broken = saved;
  broken["World"] = Json::Value("no object");
  for (const bool bRaisedBefore : {false, true}) {
    pWorld->SetLoading(bRaisedBefore);
    EXPECT_FALSE(WS_WorldFile::ReadWorld(broken, *pWorld));
    EXPECT_EQ(pWorld->IsLoading(), bRaisedBefore);
  }

  // Scopes nest: the inner one leaves the outer one's flag raised.
  pWorld->SetLoading(false);
  {
    WS_System::LoadingScope outer(pWorld);
    { WS_System::LoadingScope inner(pWorld); }
    EXPECT_TRUE(pWorld->IsLoading());
  }
  EXPECT_FALSE(pWorld->IsLoading());
  WS_System::LoadingScope nothing(nullptr);  // no world system: nothing to raise
  pWorld->SetNodeLoadNotify(nullptr);
}

}  // namespace
