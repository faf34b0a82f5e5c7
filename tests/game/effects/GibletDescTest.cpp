/*
 * Checks how giblet description text is read into a GibletFile. The tests build script text with
 * the two block helpers, pass it through GibletDescParse, and compare the fields that ReadText
 * filled in. The fixture starts the script Datum system before a test and shuts it down
 * afterwards, so all parsing happens between those two calls. Where input is bad, a
 * QebAssertCapture collects the reports, and the tests look them up by the text of the failed
 * expression.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/effects/GibletDesc.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

// The bounce key's spelling and value are parameters, so a test can change the key's case or write
// an explicit 0. The InitialSpeed Max of 6.0 differs from the 5.0 of a fresh GibletDesc, so a key
// that was not read shows up as the default.
std::string GibletDescBlock(const char* pszMask, const char* pszBouncesKey = "MaxBounces", int iBounces = 3) {
  return std::string("Piece = {\n GibletName = \"Bolt\";\n MeshName = \"Giblet_Bolt\";\n"
                     " ExpiryTime = { Min = 2.5; Max = 4.0; }\n ") +
         pszBouncesKey + " = " + std::to_string(iBounces) +
         ";\n InitialSpeed = { Min = 1.0; Max = 6.0; }\n SpinRate = 2.0;\n Mass = 0.5;\n"
         " BounceLevel = 0.75;\n BounceFriction = 0.25;\n AirFriction = 0.9;\n WindResponse = 0.1;\n"
         " GravityResponse = 1.5;\n ImpactSound = \"Zarns/Giblets/Clank\";\n CollisionMask = \"" +
         pszMask + "\";\n}\n";
}

// Each block repeats the same Piece key, and a repeat counts as a further entry: 49 blocks give 49
// descriptions.
std::string GibletDescFile(int iCount, const char* pszSpawn = "Min = 8; Max = 10;") {
  std::string text = std::string("NumberToSpawn = { ") + pszSpawn + " }\nGibletList = {\n";
  for (int i = 0; i < iCount; ++i) text += GibletDescBlock("SmallGiblet");
  return text + "}\n";
}

class GibletDescTest : public ::testing::Test {
 protected:
  void SetUp() override { QebScript::Datum::InitSystem(); }
  void TearDown() override { QebScript::Datum::ShutdownSystem(); }
};

bool GibletDescParse(GibletFile& file, const std::string& text) {
  // A giblet file is one statement whose block holds the keys.
  const std::string wrapped = "Giblets = {\n" + text + "}\n";
  return file.ReadText("Giblets.txt", wrapped.data(), wrapped.data() + wrapped.size());
}

TEST_F(GibletDescTest, ADescriptionReadsEveryKeyInAnyCase) {
  QebAssertCapture asserts;
  GibletFile file;
  ASSERT_TRUE(GibletDescParse(file, "NumberToSpawn = { Min = 8; Max = 10; }\nGibletList = {\n" +
                                        GibletDescBlock("MediumGiblet", "maxbounces", 0) + "}\n"));
  EXPECT_EQ(asserts.Count(), 0u);
  EXPECT_EQ(file.m_NumberToSpawnMin, 8u);
  EXPECT_EQ(file.m_NumberToSpawnMax, 10u);
  ASSERT_EQ(file.m_Descs.size(), 1u);
  const GibletDesc& d = file.m_Descs[0];
  EXPECT_EQ(d.m_GibletName, "Bolt");
  EXPECT_EQ(d.m_MeshName, "Giblet_Bolt");
  EXPECT_EQ(d.m_ExpiryTimeMin, 2.5f);
  EXPECT_EQ(d.m_ExpiryTimeMax, 4.0f);
  EXPECT_EQ(d.m_MaxBounces, 0u);  // 0, not the default
  EXPECT_EQ(d.m_InitialSpeedMax, 6.0f);
  EXPECT_EQ(d.m_GravityResponse, 1.5f);
  EXPECT_EQ(d.m_ImpactSound, "Zarns/Giblets/Clank");
  EXPECT_EQ(d.m_CollisionMask, GibletDesc::kMask_MediumGiblet);

  // The default of 100 bounces proves that the 0 above came from the text.
  const GibletDesc fresh;
  EXPECT_EQ(fresh.m_GibletName, "UNDEFINED");
  EXPECT_EQ(fresh.m_MaxBounces, 100u);
  EXPECT_EQ(fresh.m_InitialSpeedMax, 5.0f);
  EXPECT_EQ(fresh.m_BounceFriction, 0.5f);
}

TEST_F(GibletDescTest, MaskNamesMatchExactly) {
  const struct {
    const char* pszName;
    uint32_t uId;
  } kCases[] = {{"SmallGiblet", 25}, {"MediumGiblet", 26}, {"LargeGiblet", 27},
                {"smallgiblet", 0},  {"HugeGiblet", 0},    {"", 0}};
  // The capture is made anew for each name, so a report raised for one case cannot satisfy the
  // next.
  for (const auto& c : kCases) {
    QebAssertCapture asserts;
    EXPECT_EQ(GibletDesc::GetMaskId(c.pszName), c.uId) << c.pszName;
    // A report is expected exactly when the id is 0: "smallgiblet" must raise it, "LargeGiblet"
    // (27) must not.
    EXPECT_EQ(asserts.HasExpression("!\"GibletDesc - unrecognised mask name \\n\""), c.uId == 0) << c.pszName;
  }
}

TEST_F(GibletDescTest, FortyNineDescriptionsAreKeptAndFiftyGiveNone) {
  GibletFile file;
  ASSERT_TRUE(GibletDescParse(file, GibletDescFile(49)));
  EXPECT_EQ(file.m_Descs.size(), 49u);
  // The same object is read again, so the 49 entries of the first read must go too. The read
  // itself still succeeds.
  ASSERT_TRUE(GibletDescParse(file, GibletDescFile(50)));
  EXPECT_EQ(file.m_Descs.size(), 0u);
}

TEST_F(GibletDescTest, BadFilesGiveAClearAnswer) {
  QebAssertCapture asserts;
  GibletFile file;
  // A Min above Max is clamped, never a range that wraps round.
  ASSERT_TRUE(GibletDescParse(file, GibletDescFile(1, "Min = 12; Max = 3;")));
  EXPECT_EQ(file.m_NumberToSpawnMin, 3u);
  EXPECT_EQ(file.m_NumberToSpawnMax, 3u);
  EXPECT_FALSE(GibletDescParse(file, "NumberToSpawn = { Min = 1; Max = 2; }\n"));
  EXPECT_TRUE(asserts.HasExpression("listNode"));
  // Three blocks are opened and none is closed, so the text ends in the middle of a piece.
  const std::string cut = "Giblets = { GibletList = { Piece = { ";
  EXPECT_FALSE(file.ReadText("Giblets.txt", cut.data(), cut.data() + cut.size()));
  EXPECT_TRUE(file.m_Descs.empty());
  EXPECT_EQ(GibletFile::GetPath("Metal"), "scripts:/Scripts/Giblets/Metal.txt");
  // A name of 40 characters gives an empty path, not a shortened one.
  EXPECT_EQ(GibletFile::GetPath(std::string(40, 'x').c_str()), "");
}

}  // namespace
