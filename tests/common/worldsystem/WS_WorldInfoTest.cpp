/*
 * Checks how a world's information and its environment settings are read from JSON and carried
 * through a binary stream. The main concern is input that is incomplete, of the wrong kind or
 * damaged: which members fall back to defaults, which keep their values, and which blobs are
 * refused outright. Tests therefore put marker values into an object before reading, so that a
 * reset and an untouched member can be told apart. The last test works on the environment inside
 * the world singleton, where the run mode decides whether a read also requests a mesh reload.
 */
#include <gtest/gtest.h>

#include <json/json.h>

#include <cstring>
#include <string>

#include "common/worldsystem/WS_Environment.h"
#include "common/worldsystem/WS_System.h"
#include "common/worldsystem/WS_WorldInfo.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

namespace {

// A parse failure is reported with the text but does not stop the caller, which then goes on with
// whatever value came out.
Json::Value WorldInfoTestParse(const std::string& strText) {
  Json::Value v;
  Json::Reader reader;
  EXPECT_TRUE(reader.parse(strText, v)) << strText;
  return v;
}

// A stream holding a blob: the u32 count, then the bytes.
QebPtr<IXMemoryMappedStream> Blob(uint32_t uCount, const std::string& strBytes) {
  // The count is written low byte first and is independent of the bytes that follow, so a test can
  // make it lie. A count of 50 becomes the bytes 50, 0, 0, 0.
  std::string data(4, '\0');
  for (int i = 0; i < 4; ++i) data[static_cast<size_t>(i)] = static_cast<char>((uCount >> (8 * i)) & 0xFF);
  data += strBytes;
  QebPtr<IXMemoryMappedStream> pStream;
  pStream = QebCreateMemoryStream(data.data(), static_cast<uint32_t>(data.size()));
  pStream->Release();  // the pointer holds its own reference
  return pStream;
}

TEST(WSWorldInfoTest, AWorldWithoutItsInformationReadsTheDefaults) {
  WS_WorldInfo info;
  // Values other than the defaults, so the checks below prove that the read overwrote them.
  info.m_uSeed = 99;
  info.m_bIsCavern = true;
  ASSERT_TRUE(info.SerialiserIn(WorldInfoTestParse(R"({"other": 1})")));
  EXPECT_STREQ(info.m_WorldName.c_str(), "NoName");
  EXPECT_EQ(info.m_uSeed, 0u);
  EXPECT_FALSE(info.m_bIsCavern);
  EXPECT_STREQ(info.GetThemeName().c_str(), "China");
  EXPECT_STREQ(info.m_AmbientImageName.c_str(), "AmbientMapDefault");
  EXPECT_FLOAT_EQ(info.m_WorldBounds[0], -4096.0f);
  // Fatal on a mismatch, because the next line indexes the second entry.
  ASSERT_EQ(info.m_WorldContexts.size(), 2u);
  EXPECT_STREQ(info.m_WorldContexts[1].second.c_str(), "Urban");
  // Members of the wrong kind take the defaults.
  EXPECT_NO_THROW(info.SerialiserIn(WorldInfoTestParse(R"({"WS_WorldInfo": {"m_uSeed": "x", "m_WorldName": 3}})")));
  EXPECT_EQ(info.m_uSeed, 0u);
  EXPECT_STREQ(info.m_WorldName.c_str(), "NoName");
}

TEST(WSWorldInfoTest, TheBinaryFormIsACountedLineOfCompactJson) {
  WS_WorldInfo info;
  info.m_WorldName = "Cliffs";
  // Above 2147483647, the largest signed 32-bit value, so the seed survives only if it is handled
  // as unsigned throughout.
  info.m_uSeed = 4000000000u;
  info.m_bIsUserCustomLandscape = true;
  QebPtr<IXMemoryMappedStream> pOut;
  pOut = QebCreateMemoryStream(false);
  pOut->Release();
  ASSERT_TRUE(info.SerialiseOutBinary(pOut.Get()));
  XStreamBuffer buffer;
  ASSERT_EQ(pOut->GetBuffer(&buffer), 0);
  XStreamStats stats;
  pOut->Stat(&stats);
  // Makes sure there is text beyond the four count bytes before they are copied out.
  ASSERT_GT(stats.uSize, 4u);
  uint32_t uCount = 0;
  std::memcpy(&uCount, buffer.pData, 4);
  // The count covers the text alone, not its own four bytes.
  EXPECT_EQ(uCount + 4, stats.uSize);
  const std::string strText(reinterpret_cast<const char*>(buffer.pData) + 4, uCount);
  // find gives the first line feed; when that is also the last byte, there can be no other in the
  // text.
  EXPECT_EQ(strText.find('\n'), uCount - 1);  // one line, its feed counted

  WS_WorldInfo back;
  QebPtr<IXMemoryMappedStream> pIn = Blob(uCount, strText);
  ASSERT_TRUE(back.SerialiseInBinary(pIn.Get()));
  EXPECT_STREQ(back.m_WorldName.c_str(), "Cliffs");
  EXPECT_EQ(back.m_uSeed, 4000000000u);
  EXPECT_TRUE(back.m_bIsUserCustomLandscape);
}

TEST(WSWorldInfoTest, DamagedBlobsAreRefusedOrReadAsEmpty) {
  struct Case {
    uint32_t uCount;
    std::string strBytes;
    bool bResult;
  } const kCases[] = {
      {0, "", true},                                 // no text: nothing to read
      {50, "{\"WS_WorldInfo\":{}}\n", false},         // more than the stream holds
      {0xFFFFFFFFu, "{}", false},                    // an absurd count
      {5, "{{{{\n", true},                           // does not parse: defaults
  };
  // The second case claims 50 bytes but carries 20. In the third, adding the 4 count bytes in 32
  // bits would wrap round to 3, so a careless bounds check would let it through.
  for (const Case& c : kCases) {
    WS_WorldInfo info;
    info.m_uSeed = 7;
    QebPtr<IXMemoryMappedStream> pIn = Blob(c.uCount, c.strBytes);
    EXPECT_EQ(info.SerialiseInBinary(pIn.Get()), c.bResult) << c.uCount;
    // A refused blob must leave the object alone, so the seed stays 7. An accepted blob without
    // usable text still resets it to 0.
    EXPECT_EQ(info.m_uSeed, c.bResult ? 0u : 7u) << c.uCount;
  }
  QebPtr<IXMemoryMappedStream> pShort = Blob(0, "");
  // Two bytes cannot even hold the count.
  pShort->SetSize(2);
  WS_WorldInfo info;
  EXPECT_FALSE(info.SerialiseInBinary(pShort.Get()));
}

TEST(WSEnvironmentTest, AnObjectWithOnlyTheLightSetsTheReadDefaults) {
  WS_Environment env;
  // Marks one slot, so the loop below shows that the slots are reset even when the JSON has no
  // background objects.
  env.m_BackgroundObjects[1].m_MeshName = "Hill";
  ASSERT_TRUE(env.SerialiserIn(WorldInfoTestParse(R"({"WS_Environment": {"m_LightPos": {"x": 5}}})")));
  EXPECT_FLOAT_EQ(env.m_LightPos.x, 5.0f);
  EXPECT_FLOAT_EQ(env.m_LightPos.y, 0.0f);
  // Absent members are not all treated alike: this colour keeps its value, while the specular
  // exponent and the fog end are read as 0.
  EXPECT_FLOAT_EQ(env.m_DiffuseColor.z, 0.5f);  // unchanged
  EXPECT_FLOAT_EQ(env.m_SpecularExp, 0.0f);
  EXPECT_FLOAT_EQ(env.m_FogEnd, 0.0f);
  EXPECT_FLOAT_EQ(env.m_MinWindModifier, 0.5f);
  EXPECT_STREQ(env.m_FishtankName.c_str(), "");
  EXPECT_STREQ(env.m_SkyboxName.c_str(), "Skybox");
  EXPECT_STREQ(env.m_WindSpecksName.c_str(), "WindSpecks");
  for (const WS_BackgroundObject& object : env.m_BackgroundObjects) {
    EXPECT_STREQ(object.m_MeshName.c_str(), "Silhouette");
    EXPECT_FLOAT_EQ(object.m_DefaultPosition.x, 0.0f);
    EXPECT_FLOAT_EQ(object.m_DefaultScale.y, 1.0f);
    EXPECT_FALSE(object.m_bVisible);
  }
  // Without the object nothing changes.
  env.m_SpecularExp = 3.0f;
  // Unlike WS_WorldInfo, which goes back to its defaults when its object is absent, the
  // environment keeps what it had.
  ASSERT_TRUE(env.SerialiserIn(WorldInfoTestParse(R"({"World": 1})")));
  EXPECT_FLOAT_EQ(env.m_SpecularExp, 3.0f);
  // Names that are not strings take their defaults.
  EXPECT_NO_THROW(env.SerialiserIn(WorldInfoTestParse(R"({"WS_Environment": {"m_SkyboxName": 4, "m_FogEnd": "far"}})")));
  EXPECT_STREQ(env.m_SkyboxName.c_str(), "Skybox");
}

TEST(WSEnvironmentTest, TheBackgroundObjectCountIsBoundedByTheFourSlots) {
  // Five entries for four slots. The fragment has no outer braces, since the callers below put
  // their own count in front and close the three open objects behind it.
  const char* const pszObjects =
      R"("m_BackgroundObject[0]": {"BackgroundObject": {"m_MeshName": "A", "m_DefaultScale": {"y": 3}}},
         "m_BackgroundObject[1]": {"BackgroundObject": {"m_MeshName": "B", "m_bVisible": true}},
         "m_BackgroundObject[2]": {"BackgroundObject": {"m_MeshName": "C"}},
         "m_BackgroundObject[3]": {"BackgroundObject": {"m_MeshName": "D"}},
         "m_BackgroundObject[4]": {"BackgroundObject": {"m_MeshName": "E"}})";
  WS_Environment env;
  env.m_BackgroundObjects[2].m_MeshName = "old";
  // With a count of 2 only slots 0 and 1 are read; slot 2 is reset to "Silhouette" although the
  // text has an entry for it.
  ASSERT_TRUE(env.SerialiserIn(WorldInfoTestParse(std::string(R"({"WS_Environment": {"m_BackgroundObjects": {"maxBackgroundObjects": 2, )") +
                                     pszObjects + "}}}")));
  EXPECT_STREQ(env.m_BackgroundObjects[0].m_MeshName.c_str(), "A");
  // A scale component that is left out becomes 1, not 0, so the object keeps its size on that
  // axis.
  EXPECT_FLOAT_EQ(env.m_BackgroundObjects[0].m_DefaultScale.x, 1.0f);
  EXPECT_FLOAT_EQ(env.m_BackgroundObjects[0].m_DefaultScale.y, 3.0f);
  EXPECT_TRUE(env.m_BackgroundObjects[1].m_bVisible);
  EXPECT_STREQ(env.m_BackgroundObjects[2].m_MeshName.c_str(), "Silhouette");  // reset
  // 4000000000 is cut down to the four slots: slot 3 gets "D", and entry 4 has nowhere to go.
  ASSERT_TRUE(env.SerialiserIn(WorldInfoTestParse(std::string(R"({"WS_Environment": {"m_BackgroundObjects": {"maxBackgroundObjects": 4000000000, )") +
                                     pszObjects + "}}}")));
  EXPECT_STREQ(env.m_BackgroundObjects[3].m_MeshName.c_str(), "D");
}

TEST(WSEnvironmentTest, TheBinaryFormRoundTripsEverySetting) {
  WS_Environment env;
  // Four different values, so components swapped or dropped on the way would show.
  env.m_WaveScale = {1.0f, 2.0f, 3.0f, 4.0f};
  env.m_Reflectivity = 0.125f;
  env.m_FishtankName = "Tank";
  env.m_BackgroundObjects[3].m_DefaultPosition = {7.0f, 8.0f, 9.0f, 1.0f};
  QebPtr<IXMemoryMappedStream> pOut;
  pOut = QebCreateMemoryStream(false);
  pOut->Release();
  ASSERT_TRUE(env.SerialiseOutBinary(pOut.Get()));
  // Writing leaves the position at the end of the data; reading must start from the beginning.
  pOut->Seek(0, XSTREAM_SEEK_SET, nullptr);
  WS_Environment back;
  back.Reset();
  // Cleared by hand so that the wave scale checked below can only have come from the stream.
  back.m_WaveScale = {};
  ASSERT_TRUE(back.SerialiseInBinary(pOut.Get()));
  Json::Value a, b;
  env.SerialiserOut(a);
  back.SerialiserOut(b);
  // Comparing both objects as JSON text covers whatever SerialiserOut writes, without naming each
  // member here.
  EXPECT_EQ(Json::FastWriter().write(a), Json::FastWriter().write(b));
  EXPECT_FLOAT_EQ(back.m_WaveScale.w, 4.0f);
  EXPECT_FLOAT_EQ(back.m_BackgroundObjects[3].m_DefaultPosition.z, 9.0f);
}

TEST(WSEnvironmentTest, AReadInTheEditorModesMarksTheMeshesForReload) {
  WS_System* pWorld = WS_System::GetInstance();
  WS_WaterGeomManager& water = pWorld->GetWaterGeomManager();
  EXPECT_FLOAT_EQ(water.m_fWaterLevel, -1920.0f);
  const Json::Value root = WorldInfoTestParse(R"({"WS_Environment": {}})");
  ASSERT_TRUE(pWorld->Initialise(WS_System::WS_MODE_RUNTIME, "", false));
  water.GetEnvironment().SerialiserIn(root);
  EXPECT_FALSE(water.m_bReloadPending);
  // The same JSON is read in both modes, so the mode alone accounts for the reload flag going from
  // false to true.
  ASSERT_TRUE(pWorld->Initialise(WS_System::WS_MODE_BOTH, "", false));
  water.GetEnvironment().SerialiserIn(root);
  EXPECT_TRUE(water.m_bReloadPending);
  water.m_fWaterLevel = 12.0f;
  // The reset must restore the starting water level and also drop the pending reload.
  pWorld->ResetWorld();
  EXPECT_FLOAT_EQ(water.m_fWaterLevel, -1920.0f);
  EXPECT_FALSE(water.m_bReloadPending);
  // The water reference points into this instance and must not be used after this call.
  WS_System::DestroyInstance();
}

}  // namespace
