// The editor's random groups over a scratch data folder: adding with and
// without themes, the refusals (a taken name, a read-only resource list,
// names that are no plain file name), a prefab file made before and
// reused, removal dropping the resources but keeping the files, and the
// file "editor_random_groups.jsn" written byte for byte and read back,
// also when it is malformed.
#include "editor/WE_RandomGroupManager.h"

#include <gtest/gtest.h>
#include <json/value.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/worldsystem/WSRM_Resource.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_Theme.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "common/worldsystem/WS_Report.h"
#include "common/worldsystem/WS_System.h"
#include "tests/editor/WE_MSTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on disk, which the byte-for-byte checks need. A file
// that cannot be opened reads as an empty string, so tests that care about a file's presence ask
// fs::exists instead.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A data folder of the test's own with a writable "reslist.txt".
class RandomGroupData {
 public:
  // The process id keeps test programs running side by side apart. Tests within one process share
  // the path, so whatever an earlier one left is removed first.
  RandomGroupData() : m_Root(fs::temp_directory_path() / ("we_random_group_test_" + std::to_string(::getpid()))) {
    fs::remove_all(m_Root);
    fs::create_directories(System());
    // The temporary stream closes at the end of the statement, so the list is complete on disk
    // before the data root is set up over the folder.
    std::ofstream(System() / "reslist.txt") << "#-- empty\n";
    m_pData = std::make_unique<wemstest::DataRoot>(m_Root.string());
    WE_RandomGroupManager::GetInstance()->ClearRandomGroups();
  }
  // The manager is emptied and the data root released while the folder still exists. Write
  // permission is then added back to the resource list, which a test may have left read-only, and
  // the tree goes last.
  ~RandomGroupData() {
    WE_RandomGroupManager::GetInstance()->ClearRandomGroups();
    m_pData.reset();
    fs::permissions(System() / "reslist.txt", fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(m_Root);
  }
  fs::path System() const { return m_Root / "UIData" / "system"; }
  fs::path GroupFile() const { return System() / "editor_random_groups.jsn"; }
  // For "farm" and "Trees" this gives UIData/themes/farm/randomgroups/Trees.rgr below the root.
  // The name is not checked, so "a/b" yields b.rgr in a subfolder a.
  fs::path PrefabFile(const char* pszTheme, const char* pszName) const {
    return m_Root / "UIData" / "themes" / pszTheme / "randomgroups" / (std::string(pszName) + ".rgr");
  }
  std::string ResourceList() const { return ReadFile(System() / "reslist.txt"); }

 private:
  fs::path m_Root;
  std::unique_ptr<wemstest::DataRoot> m_pData;
};

class WE_RandomGroupManagerTest : public ::testing::Test {
 protected:
  WE_RandomGroupManagerTest() { WS_SetReportCallback(nullptr); }
  static WE_RandomGroupManager& Manager() { return *WE_RandomGroupManager::GetInstance(); }
  static WSRM_ThemeManager& Themes() { return WSRM_System::GetInstance()->GetThemeManager(); }
  // Built anew for each test, before the fixture's constructor body runs, and torn down after the
  // test.
  RandomGroupData m_Data;
};

}  // namespace

TEST_F(WE_RandomGroupManagerTest, WithoutThemesAGroupIsAddedAtOnceAndTheFileIsWrittenByteForByte) {
  // No theme has been added, so there is no prefab to make and the group is stored with an empty
  // element map.
  const WE_RandomGroupResult result = Manager().AddRandomGroup("Rocks", "None");
  EXPECT_TRUE(result.m_bSuccessful);
  EXPECT_STREQ(result.m_ErrorMessage.c_str(), "Resource added");
  ASSERT_EQ(Manager().GetRandomGroups().size(), 1u);
  EXPECT_TRUE(Manager().GetRandomGroups()[0].m_ThemeElements.empty());
  // The text also pins the layout: three spaces per level and members in byte order of their
  // names. "Element[0]" stands before "Elements" because '[' sorts below 's'.
  EXPECT_EQ(ReadFile(m_Data.GroupFile()),
            "{\n"
            "   \"Master\" : {\n"
            "      \"Element[0]\" : {\n"
            "         \"Name\" : \"Rocks\",\n"
            "         \"ThemeElementsCount\" : 0\n"
            "      },\n"
            "      \"Elements\" : 1,\n"
            "      \"Version\" : 1\n"
            "   }\n"
            "}\n");

  // Names are told apart by their exact text.
  EXPECT_TRUE(Manager().AddRandomGroup("rocks", "None").m_bSuccessful);
  // "rocks" was accepted beside "Rocks", but the second "Rocks" is refused and the count stays at
  // two.
  const WE_RandomGroupResult again = Manager().AddRandomGroup("Rocks", "None");
  EXPECT_FALSE(again.m_bSuccessful);
  EXPECT_STREQ(again.m_ErrorMessage.c_str(), "Resource already present");
  ASSERT_EQ(Manager().GetRandomGroups().size(), 2u);
  EXPECT_STREQ(Manager().GetRandomGroups()[1].m_Name.c_str(), "rocks");
}

TEST_F(WE_RandomGroupManagerTest, NoFileIsMadeForAReadOnlyResourceListOrANameThatLeavesItsFolder) {
  // With a theme present an add has a prefab file to make, which is the step the refused names
  // below fail at.
  Themes().AddTheme("farm");
  struct Case {
    const char* pszName;
    bool bReadOnlyList;
    const char* pszMessage;
  } const cases[] = {
      {"Rocks", true, "reslist.txt is not checked out"},
      {"a/b", false, "Problem saving prefab --> Unable to create filename!"},
      {"..", false, "Problem saving prefab --> Unable to create filename!"},
      {"up\\down", false, "Problem saving prefab --> Unable to create filename!"},
      {"c:d", false, "Problem saving prefab --> Unable to create filename!"},
      {"tab\there", false, "Problem saving prefab --> Unable to create filename!"},
  };
  const fs::path list = m_Data.System() / "reslist.txt";
  for (const Case& c : cases) {
    // Without a perm_options argument the permissions are replaced, not added to. Each round
    // therefore sets the list's state afresh, and the read-only state of the first case does not
    // reach the name cases.
    fs::permissions(list, c.bReadOnlyList ? fs::perms::owner_read : fs::perms::owner_read | fs::perms::owner_write);
    // Taken again in each round, so a change to the list is reported against the case that made
    // it.
    const std::string strListBefore = m_Data.ResourceList();
    const WE_RandomGroupResult result = Manager().AddRandomGroup(c.pszName, "None");
    EXPECT_FALSE(result.m_bSuccessful) << c.pszName;
    EXPECT_STREQ(result.m_ErrorMessage.c_str(), c.pszMessage) << c.pszName;
    EXPECT_TRUE(Manager().GetRandomGroups().empty());
    // A successful add writes this file, so its absence shows that a refused one stops before
    // saving the groups.
    EXPECT_FALSE(fs::exists(m_Data.GroupFile())) << c.pszName;
    EXPECT_FALSE(fs::exists(m_Data.PrefabFile("farm", c.pszName))) << c.pszName;
    EXPECT_EQ(m_Data.ResourceList(), strListBefore) << c.pszName;
  }
}

TEST_F(WE_RandomGroupManagerTest, EachThemeGetsAPrefabResourceThatRemovalUnregistersWhileTheFilesStay) {
  const uint32_t uFarm = Themes().AddTheme("farm");
  const uint32_t uIce = Themes().AddTheme("ice");
  ASSERT_TRUE(Manager().AddRandomGroup("Trees", "Tall ones").m_bSuccessful);
  ASSERT_EQ(Manager().GetRandomGroups().size(), 1u);
  // Refers into the manager's own list, so it is usable only until the group is removed further
  // down.
  const WE_RandomGroup& group = Manager().GetRandomGroups()[0];
  ASSERT_EQ(group.m_ThemeElements.size(), 2u);
  WSRM_System& resources = *WSRM_System::GetInstance();
  // Copies of the resource ids, kept because the checks after the removal can no longer read them
  // from the group.
  std::vector<XIDFull> ids;
  for (const uint32_t uTheme : {uFarm, uIce}) {
    const XIDFull themeID = Themes().GetTheme(uTheme)->GetID();
    // The element map goes from a theme's id to the id of the resource made for that theme.
    const auto it = group.m_ThemeElements.find(themeID);
    ASSERT_NE(it, group.m_ThemeElements.end());
    const WSRM_Resource* pResource = resources.GetResourceByID(it->second.ToU32());
    ASSERT_NE(pResource, nullptr);
    EXPECT_EQ(it->second.GetType(), RM_TYPE_PREFAB_RANDOM_GROUP);
    // The qualified call picks the base class's GetName() even if a derived class overrides it.
    EXPECT_STREQ(pResource->WSRM_Resource::GetName(), "Trees");
    EXPECT_EQ(pResource->GetThemeID(), themeID);
    ids.push_back(it->second);
  }
  for (const char* pszTheme : {"farm", "ice"}) {
    const std::string strPrefab = ReadFile(m_Data.PrefabFile(pszTheme, "Trees"));
    Json::Value prefab;
    // Parsed instead of compared as text, so the order and spacing of the prefab's members do not
    // matter here.
    ASSERT_TRUE(Json::Reader().parse(strPrefab, prefab)) << pszTheme;
    EXPECT_EQ(prefab["prefab"]["name"].asString(), "Trees");
    EXPECT_EQ(prefab["prefab"]["description"].asString(), "Tall ones");
  }
  EXPECT_NE(m_Data.ResourceList().find("Trees.rgr"), std::string::npos) << m_Data.ResourceList();
  const std::string strFile = ReadFile(m_Data.GroupFile());
  // Two themes give a count of 2 and elements numbered 0 and 1, so finding index 1 shows that the
  // second was written too.
  EXPECT_NE(strFile.find("\"ThemeElementsCount\" : 2"), std::string::npos) << strFile;
  EXPECT_NE(strFile.find("\"ThemeElement[1]\""), std::string::npos) << strFile;

  // Removal matches the exact text as adding does: "trees" is not found, and "Trees" is still
  // there for the next call.
  const WE_RandomGroupResult missing = Manager().RemoveRandomGroup("trees");
  EXPECT_FALSE(missing.m_bSuccessful);
  EXPECT_STREQ(missing.m_ErrorMessage.c_str(), "Resource not found");
  EXPECT_TRUE(Manager().RemoveRandomGroup("Trees").m_bSuccessful);
  EXPECT_TRUE(Manager().GetRandomGroups().empty());
  for (const XIDFull id : ids) EXPECT_EQ(resources.GetResourceByID(id.ToU32()), nullptr);
  EXPECT_EQ(m_Data.ResourceList().find("Trees.rgr"), std::string::npos) << m_Data.ResourceList();
  EXPECT_TRUE(fs::exists(m_Data.PrefabFile("farm", "Trees")));
  EXPECT_TRUE(fs::exists(m_Data.PrefabFile("ice", "Trees")));
  // Removing the last group rewrites the file with a count of 0; the file itself is not deleted.
  EXPECT_NE(ReadFile(m_Data.GroupFile()).find("\"Elements\" : 0"), std::string::npos);
}

// A theme whose prefab cannot be written fails the add after an earlier
// theme's resource was registered: that one is unregistered again (its file
// stays, as after a removal), and once the fault is gone the same name adds.
TEST_F(WE_RandomGroupManagerTest, AnAddThatFailsPartWayUnregistersWhatItMadeAndTheNameAddsLater) {
  // The order matters: farm must be handled before ice for there to be something to unregister.
  // The farm file checked for after the failure shows that the add got that far.
  Themes().AddTheme("farm");
  Themes().AddTheme("ice");
  // A folder where the ice theme's prefab file goes: its write fails.
  const fs::path blocked = m_Data.PrefabFile("ice", "Trees");
  // A folder cannot be opened as a file for writing, and the entry inside keeps a plain remove of
  // the folder from succeeding.
  fs::create_directories(blocked / "in the way");
  const WE_RandomGroupResult failed = Manager().AddRandomGroup("Trees", "Tall ones");
  EXPECT_FALSE(failed.m_bSuccessful);
  EXPECT_TRUE(Manager().GetRandomGroups().empty());
  WSRM_System& resources = *WSRM_System::GetInstance();
  // Looked up by name and type, since a failed add leaves no group from which to read an id.
  EXPECT_EQ(resources.FindResourceByName("Trees", RM_TYPE_PREFAB_RANDOM_GROUP), nullptr);
  EXPECT_EQ(m_Data.ResourceList().find("Trees.rgr"), std::string::npos) << m_Data.ResourceList();
  EXPECT_TRUE(fs::exists(m_Data.PrefabFile("farm", "Trees")));

  fs::remove_all(blocked);
  // This add meets the two themes in different states: farm's file is left from the failed try,
  // while ice has none. Both must still yield an element, hence the size of 2 below.
  const WE_RandomGroupResult added = Manager().AddRandomGroup("Trees", "Tall ones");
  EXPECT_TRUE(added.m_bSuccessful) << added.m_ErrorMessage.c_str();
  ASSERT_EQ(Manager().GetRandomGroups().size(), 1u);
  EXPECT_EQ(Manager().GetRandomGroups()[0].m_ThemeElements.size(), 2u);
}

TEST_F(WE_RandomGroupManagerTest, APrefabFileMadeBeforeIsReusedWithTheResourceOfItsBaseName) {
  const uint32_t uFarm = Themes().AddTheme("farm");
  // An output stream does not create missing folders, so the theme's group folder is made first.
  fs::create_directories(m_Data.PrefabFile("farm", "Hills").parent_path());
  // The content is not a valid prefab on purpose: if the add wrote the file again, the text
  // compared at the end would differ.
  std::ofstream(m_Data.PrefabFile("farm", "Hills")) << "kept as it is";
  // The file alone is not the whole setup: the resource carrying the same base name is what the
  // new group is expected to take over.
  WSRM_Resource* pOld = WSRM_System::GetInstance()->CreateResource(XID(RM_TYPE_PREFAB_RANDOM_GROUP, 0).ToU32(), "Hills");
  ASSERT_NE(pOld, nullptr);
  const XIDFull oldID = pOld->GetID();

  ASSERT_TRUE(Manager().AddRandomGroup("Hills", "None").m_bSuccessful);
  const WE_RandomGroup& group = Manager().GetRandomGroups().at(0);
  ASSERT_EQ(group.m_ThemeElements.size(), 1u);
  // The same id as before the add shows that the existing resource was linked and no second one
  // was put in its place.
  EXPECT_EQ(group.m_ThemeElements.at(Themes().GetTheme(uFarm)->GetID()), oldID);
  EXPECT_EQ(ReadFile(m_Data.PrefabFile("farm", "Hills")), "kept as it is");
}

TEST_F(WE_RandomGroupManagerTest, TheReaderTakesWhatIsWellFormedAndSkipsTheRest) {
  struct Case {
    const char* pszName;
    const char* pszText;
    // False only for text that is not JSON at all. "[1, 2, 3]" parses but has no "Master", so it
    // counts as read, with no groups.
    bool bParses;
    // The expected groups in order, each a name with its pairs of theme id and resource id. In the
    // first case "Element[1]" stands ahead of "Element[0]" in the text, yet A is expected before
    // B, because the index decides. A theme element without "ThemeID" or "ResID" is kept with 0 in
    // that place.
    std::vector<std::pair<std::string, std::vector<std::pair<uint32_t, uint32_t>>>> groups;
  } const cases[] = {
      {"two groups in index order, missing ids read 0",
       R"({"Master":{"Version":1,"Elements":2,
          "Element[1]":{"Name":"B","ThemeElementsCount":1,"ThemeElement[0]":{"ThemeID":131073}},
          "Element[0]":{"Name":"A","ThemeElementsCount":1,"ThemeElement[0]":{"ResID":196612}}}})",
       true, {{"A", {{0, 196612}}}, {"B", {{131073, 0}}}}},
      {"a count past the members present",
       R"({"Master":{"Elements":4294967295,"Element[0]":{"Name":"A","ThemeElementsCount":99999999}}})",
       true, {{"A", {}}}},
      {"elements without a name in UTF-8 are skipped",
       "{\"Master\":{\"Elements\":4,\"Element[0]\":{\"Name\":7},\"Element[1]\":[],\"Element[2]\":{\"Name\":\"C\"},"
       "\"Element[3]\":{\"Name\":\"A\xd6\"}}}",
       true, {{"C", {}}}},
      {"ids of a wrong type or sign skip their theme element",
       R"({"Master":{"Elements":1,"Element[0]":{"Name":"D","ThemeElementsCount":3,
          "ThemeElement[0]":{"ThemeID":"x","ResID":1},"ThemeElement[1]":{"ThemeID":-5,"ResID":1},
          "ThemeElement[2]":{"ThemeID":4294967295,"ResID":4294967294}}}})",
       true, {{"D", {{4294967295u, 4294967294u}}}}},
      {"counts of a wrong type read 0",
       R"({"Master":{"Elements":"2","Element[0]":{"Name":"A"}}})", true, {}},
      {"not a document", "{\"Master\": [", false, {}},
      {"no master", "[1, 2, 3]", true, {}},
  };
  for (const Case& c : cases) {
    // A fresh vector for each case, so groups read from one text cannot be counted in the next.
    std::vector<WE_RandomGroup> groups;
    EXPECT_EQ(WE_RandomGroupManager::ReadDocument(c.pszText, std::strlen(c.pszText), groups), c.bParses) << c.pszName;
    // An assertion, because the loop below indexes both lists with the same i.
    ASSERT_EQ(groups.size(), c.groups.size()) << c.pszName;
    for (size_t i = 0; i < groups.size(); ++i) {
      EXPECT_EQ(groups[i].m_Name.c_str(), c.groups[i].first) << c.pszName;
      // The map is flattened into pairs of plain numbers so that it can be compared with the table
      // as a whole.
      std::vector<std::pair<uint32_t, uint32_t>> elements;
      for (const auto& element : groups[i].m_ThemeElements)
        elements.emplace_back(element.first.ToU32(), element.second.ToU32());
      EXPECT_EQ(elements, c.groups[i].second) << c.pszName;
    }
  }
}

TEST_F(WE_RandomGroupManagerTest, AWrittenFileReadsBackAsTheSameGroups) {
  // Twelve groups take the index to two digits. As text "Element[10]" sorts before "Element[2]",
  // so a reader that followed the order of the member names would return the groups shuffled.
  std::vector<WE_RandomGroup> groups(12);
  for (size_t i = 0; i < groups.size(); ++i) {
    groups[i].m_Name = ("Group" + std::to_string(i)).c_str();
    // Groups get 0, 1 or 2 elements in turn, with ids that do not repeat: group 5 has 5 % 3 = 2
    // elements, numbered 51 and 52.
    for (uint16_t t = 1; t <= i % 3; ++t)
      groups[i].m_ThemeElements[XID(2007, t)] = XID(RM_TYPE_PREFAB_RANDOM_GROUP, static_cast<uint16_t>(i * 10 + t));
  }
  std::ofstream(m_Data.GroupFile()) << WE_RandomGroupManager::WriteDocument(groups);
  // Emptied before reading, so the groups compared below must come from the file.
  Manager().ClearRandomGroups();
  Manager().SerialiserIn();
  const std::vector<WE_RandomGroup>& read = Manager().GetRandomGroups();
  ASSERT_EQ(read.size(), groups.size());
  for (size_t i = 0; i < groups.size(); ++i) {
    EXPECT_STREQ(read[i].m_Name.c_str(), groups[i].m_Name.c_str());
    // Equal sizes, together with each written element being found again, mean that the two maps
    // are the same.
    ASSERT_EQ(read[i].m_ThemeElements.size(), groups[i].m_ThemeElements.size());
    for (const auto& element : groups[i].m_ThemeElements)
      EXPECT_EQ(read[i].m_ThemeElements.at(element.first), element.second);
  }
}

// A theme's file and resource are made with the world's loading flag
// raised; whatever the theme's outcome (made, an earlier file reused, a
// file that cannot be written), the flag is given back as it was: lowered
// after an add of its own, still raised when the add ran inside a load.
TEST_F(WE_RandomGroupManagerTest, EveryOutcomeOfAThemeGivesTheWorldsLoadingFlagBackAsItWas) {
  // With a single theme the result of the whole add is the outcome of that theme.
  Themes().AddTheme("farm");
  WS_System* pWorld = WS_System::GetInstance();
  struct Case {
    const char* pszOutcome;
    // Sets the stage for one outcome. It is given the name because each run uses its own; lambdas
    // without captures convert to this plain function pointer.
    void (*prepare)(const RandomGroupData& data, const std::string& strName);
    bool bAdded;
  } const cases[] = {
      {"made", [](const RandomGroupData&, const std::string&) {}, true},
      {"reused",
       [](const RandomGroupData& data, const std::string& strName) {
         fs::create_directories(data.PrefabFile("farm", strName.c_str()).parent_path());
         std::ofstream(data.PrefabFile("farm", strName.c_str())) << "kept";
         // As in the test of the reused file, both the file and a resource of the same name must
         // exist for the add to succeed.
         WSRM_System::GetInstance()->CreateResource(XID(RM_TYPE_PREFAB_RANDOM_GROUP, 0).ToU32(),
                                                    strName.c_str());
       },
       true},
      {"not written",
       [](const RandomGroupData& data, const std::string& strName) {
         // A folder in the file's place makes the write fail.
         fs::create_directories(data.PrefabFile("farm", strName.c_str()) / "in the way");
       },
       false},
  };
  int iRun = 0;
  for (const Case& c : cases) {
    // Both starting states are needed: an add that always lowered the flag would pass with false
    // and fail with true, and one that left it raised would do the opposite.
    for (const bool bRaisedBefore : {false, true}) {
      // Three outcomes with two states give Group0 to Group5. A repeated name would be refused as
      // taken, or would meet the files of an earlier run.
      const std::string strName = "Group" + std::to_string(iRun++);
      c.prepare(m_Data, strName);
      // Set after the preparation and right before the add, so that only the add stands between
      // setting the flag and reading it back.
      pWorld->SetLoading(bRaisedBefore);
      const WE_RandomGroupResult result = Manager().AddRandomGroup(strName.c_str(), "None");
      EXPECT_EQ(result.m_bSuccessful, c.bAdded) << c.pszOutcome << ": " << result.m_ErrorMessage.c_str();
      EXPECT_EQ(pWorld->IsLoading(), bRaisedBefore)
          << c.pszOutcome << (bRaisedBefore ? " inside a load" : "");
    }
  }
  // The last run ends with the flag raised, and the world is a shared instance, so it is lowered
  // for the tests that follow.
  pWorld->SetLoading(false);
}
