/*
 * Checks the text form of a world document: what the parser refuses, which format versions the
 * game and the editor accept, that a live world written to text reads back equal, and that the
 * shipped island level has the current layout. The live world is a singleton, so the round trip
 * initialises it, writes it out, resets it and reads the text into the same object. The fixture
 * destroys the singletons after each test, so no world state passes to the next. Warnings and
 * asserts are counted by capture objects, which must exist before the call they watch.
 */
#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WS_System.h"
#include "common/worldsystem/WS_WorldFile.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/common/worldsystem/WSRM_TestSupport.h"

namespace {

class WSWorldFileTest : public ::testing::Test {
 protected:
  void TearDown() override {
    WS_System::DestroyInstance();
    WSRM_System::DestroyInstance();
  }
};

TEST_F(WSWorldFileTest, TextsThatAreNoWorldObjectAreWarnedWithThePath) {
  wsrmtest::Reports reports;
  Json::Value document;
  // Besides empty, unreadable and cut-off text, this covers valid JSON whose root is an array or a
  // string: only an object will do as the root.
  for (const char* pszText : {"", "not json", "[1, 2]", "\"text\"", "{\"World\": "}) {
    EXPECT_FALSE(WS_WorldFile::Parse(pszText, std::strlen(pszText), "worlds:/Bad.wld", document)) << pszText;
    EXPECT_TRUE(document.isNull());
  }
  EXPECT_EQ(reports.Count("WS_App::SerialiserIn --> Problem Parsing World JSON File [worlds:/Bad.wld]"), 5u);
  // Nesting past the reader's limit is refused, never thrown.
  const std::string strDeep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_FALSE(WS_WorldFile::Parse(strDeep.data(), strDeep.size(), "deep", document));
  // 26 is the exact length of this text without its terminating zero, so the two must change
  // together.
  ASSERT_TRUE(WS_WorldFile::Parse("{\"Master\": {\"Version\": 1}}", 26, "ok", document));
  EXPECT_EQ(WS_WorldFile::GetMasterVersion(document), 1);
}

TEST_F(WSWorldFileTest, TheEditorRefusesAnotherFormatVersionAndTheGameGoesOn) {
  Json::Value document;
  document["Master"]["Version"] = 2;
  EXPECT_TRUE(WS_WorldFile::CheckMaster(document, WS_WorldFile::kHost_Game));
  QebAssertCapture asserts;
  EXPECT_FALSE(WS_WorldFile::CheckMaster(document, WS_WorldFile::kHost_Editor));
  EXPECT_TRUE(asserts.HasExpression("currentVersion == 1"));
  // A version that is not a number reads as 0 instead of throwing.
  document["Master"]["Version"] = "one";
  EXPECT_EQ(WS_WorldFile::GetMasterVersion(document), 0);
  document["Master"]["Version"] = 1;
  // Drops the assert recorded by the refusal above, so the count of 0 below speaks for version 1
  // alone.
  asserts.Clear();
  EXPECT_TRUE(WS_WorldFile::CheckMaster(document, WS_WorldFile::kHost_Editor));
  EXPECT_EQ(asserts.Count(), 0u);
}

TEST_F(WSWorldFileTest, AWrittenWorldReadsBackToTheSameWorld) {
  WS_System* pWorld = WS_System::GetInstance();
  ASSERT_TRUE(pWorld->Initialise(WS_System::WS_MODE_BOTH, "", false));
  Json::Value in;
  in["system"]["m_bShowGrid"] = true;
  in["system"]["m_GridUnit"] = 32;
  in["scenegraph"]["nodeloop"] = 0u;
  ASSERT_TRUE(pWorld->SerialiserIn(in));
  Json::Value events;
  events["ES_System"]["EventSequencesCount"] = 0;
  Json::Value document;
  ASSERT_TRUE(WS_WorldFile::Write(*pWorld, events, Json::Value("g_Ms = MatchSpec {}"), "Test", document));
  EXPECT_EQ(document["Master"]["Version"].asInt(), 1);
  EXPECT_EQ(document["World"]["application"]["title"].asString(), "Zarns PQX World Editor File");
  EXPECT_EQ(document["World"]["application"]["version"].asDouble(), 1.0);
  const std::string strText = WS_WorldFile::ToText(document);
  // The writer sorts the members: the four root objects in byte order.
  EXPECT_LT(strText.find("\"EventSystem\""), strText.find("\"Master\""));
  // Both names begin with "Ma", and 's' sorts before 't', which puts "Master" first.
  EXPECT_LT(strText.find("\"Master\""), strText.find("\"MatchSpec\""));
  EXPECT_LT(strText.find("\"MatchSpec\""), strText.find("\"World\""));

  Json::Value before;
  ASSERT_TRUE(pWorld->SerialiserOut(before));
  // The world is read back into the same object, so without this reset the final comparison would
  // hold even if the read did nothing.
  pWorld->ResetWorld();
  Json::Value read;
  ASSERT_TRUE(WS_WorldFile::Parse(strText.data(), strText.size(), "round.wld", read));
  ASSERT_TRUE(WS_WorldFile::ReadWorld(read, *pWorld));
  EXPECT_FALSE(pWorld->IsLoading());
  EXPECT_TRUE(pWorld->GetShowGrid());
  Json::Value after;
  ASSERT_TRUE(pWorld->SerialiserOut(after));
  EXPECT_EQ(after, before);

  // Another "application" version is warned and read all the same.
  wsrmtest::Reports reports;
  read["World"]["application"]["version"] = 2.5;
  EXPECT_TRUE(WS_WorldFile::ReadWorld(read, *pWorld));
  EXPECT_EQ(reports.Count("Warning World File version inconsistency"), 1u);
  // Both versions are printed with six decimals, so 2.5 appears as 2.500000.
  EXPECT_EQ(reports.Count("Current Version [1.000000] --> Loaded Version [2.500000]"), 1u);
  // A document without a "World" object is no world.
  QebAssertCapture asserts;
  EXPECT_FALSE(WS_WorldFile::ReadWorld(Json::Value(Json::objectValue), *pWorld));
}

// The shipped level is in the four-object layout.
TEST_F(WSWorldFileTest, TheShippedIslandIsAWorldFileOfTheCurrentFormat) {
  const char* pszSource = std::getenv("QEB_SOURCE_DIR");
  // Must stop the test here: building a std::string from a null pointer is undefined.
  ASSERT_NE(pszSource, nullptr);
  std::ifstream in(std::string(pszSource) + "/data/UIData/worlds/IslandWorld.wld", std::ios::binary);
  const std::string strText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Json::Value document;
  // A file that cannot be opened gives empty text, which Parse refuses, so a missing level also
  // ends the test here.
  ASSERT_TRUE(WS_WorldFile::Parse(strText.data(), strText.size(), "IslandWorld.wld", document));
  EXPECT_TRUE(WS_WorldFile::CheckMaster(document, WS_WorldFile::kHost_Editor));
  for (const char* pszKey : {"EventSystem", "MatchSpec", "World"}) EXPECT_TRUE(document.isMember(pszKey)) << pszKey;
  EXPECT_FALSE(document.isMember("application"));
  EXPECT_EQ(document["World"]["application"]["version"].asDouble(), 1.0);
}

}  // namespace
