/*
 * Feeds resource lists as text to the shared cRM_System, checks which resources come out, and then
 * checks that the system can write such a list back. The fixture empties and initialises the one
 * system around each case, and its helpers read a buffer and look a resource up by type and index.
 * A list is read from top to bottom, with folder, virtual folder and library lines changing the
 * entries after them. Describe reduces the resources to strings so that two states can be
 * compared.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "VUZTestSupport.h"
#include "common/ui/cRM_Kinds.h"
#include "common/ui/cRM_Manager.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cRM_Texture.h"
#include "common/ui/cVUZ_Paths.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/support/SourceData.h"

namespace cRM_ResourceFileTestCases {

// The system is a singleton that outlives the case, so it is emptied both before and after to keep
// the cases independent of their order.
class CRMResourceFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pSystem->DestroyAllResources();
    m_pSystem->Reset();
    ASSERT_TRUE(m_pSystem->Initialise(nullptr, 2, false));
  }
  void TearDown() override {
    m_pSystem->DestroyAllResources();
    m_pSystem->Reset();
  }
  // The size goes along with the text, so the reader has to stop by length and not at a
  // terminator. The base path is put in front of the folder and file name of each resource.
  void Read(const std::string& strText) {
    m_pSystem->ReadResourceBuffer(strText.data(), static_cast<uint32_t>(strText.size()), "root:/UIData/");
  }
  cRM_Resource* Get(uint16_t uType, uint16_t uIndex) { return m_pSystem->GetResource(XID(uType, uIndex)); }
  cRM_System* m_pSystem = cRM_System::GetInstance();
};

TEST_F(CRMResourceFileTest, EntriesKeepBlanksInNamesAndStopAtACommaOrTheLineEnd) {
  // The list mixes three line ends, CR LF, LF and a lone CR, and writes one tag in small letters.
  // Entry 13 ends at its comma, so it is named a.png and the rest of that line is dropped.
  Read("#-- a comment\r\n"
       "[DIR] textures/ui/\n"
       "[texture] 12 Button Big.png\n"
       "  [TEXTURE]   13   a.png, b.png\r"
       "[TEXTURE_POINTSAMPLE] 14 \"quoted\".png\n"
       "[CURSOR] 15 3 arrow.png\n"
       "[STREAM] 7 music.wav\n"
       "[SAMPLE] 8 click.wav\n"
       "[MENU] 4 main.bkm\n");
  auto* p12 = static_cast<cRM_Texture*>(Get(cRM_System::kTypeTexture, 12));
  ASSERT_NE(p12, nullptr);
  EXPECT_EQ(p12->GetFileName(), "root:/UIData/textures/ui/Button Big.png");
  EXPECT_FALSE(p12->IsNearestFilter());
  ASSERT_NE(Get(cRM_System::kTypeTexture, 13), nullptr);
  EXPECT_EQ(Get(cRM_System::kTypeTexture, 13)->GetFileName(), "root:/UIData/textures/ui/a.png");
  auto* p14 = static_cast<cRM_Texture*>(Get(cRM_System::kTypeTexture, 14));
  ASSERT_NE(p14, nullptr);
  EXPECT_TRUE(p14->IsNearestFilter());
  EXPECT_EQ(p14->GetFileName(), "root:/UIData/textures/ui/quoted.png");  // quotes removed
  // A cursor entry has two numbers: 15 is the texture's index and 3 the cursor slot. It is looked
  // up by the slot here and must lead back to index 15.
  auto* pCursor = m_pSystem->GetCursorResource(3);
  ASSERT_NE(pCursor, nullptr);
  EXPECT_EQ(pCursor->GetID().GetIndex(), 15);
  EXPECT_EQ(pCursor->GetCursorSlot(), 3u);
  // Streams and samples are both of the sound type and share one range of indices; the flag on the
  // resource tells them apart.
  EXPECT_TRUE(static_cast<cRM_Sound*>(Get(cRM_System::kTypeSound, 7))->IsStream());
  EXPECT_FALSE(static_cast<cRM_Sound*>(Get(cRM_System::kTypeSound, 8))->IsStream());
  ASSERT_NE(Get(cRM_System::kTypeMenu, 4), nullptr);
}

TEST_F(CRMResourceFileTest, SubTexturesVirtualFoldersLibrariesAndTheEnd) {
  m_pSystem->SetFlags(0);
  // The sub-texture line takes the texture entry after it out of the list, so index 1 stays empty
  // and index 2 is made. A virtual folder likewise holds for one entry: texture 3 gets Buttons,
  // texture 4 gets none.
  Read("[DIR]\n"  // a folder line with only its tag: the tag text itself
       "[SUBTEX] 0 0 16 16\n"
       "[TEXTURE] 1 skipped.png\n"
       "[TEXTURE] 2 kept.png\n"
       "[VIRTUAL_FOLDER] Buttons \n"
       "[TEXTURE] 3 first.png\n"
       "[TEXTURE] 4 second.png\n"
       "[LIB_NAME]  \" Widgets \"\n"
       "[LIB_DESC] \"All widgets\"\n"
       "[LIBRARY] 1 a.lib\n"
       "[LIBRARY] 2 b.lib\n"
       "[END]\n"
       "[TEXTURE] 9 after_end.png\n");
  EXPECT_EQ(Get(cRM_System::kTypeTexture, 1), nullptr);
  ASSERT_NE(Get(cRM_System::kTypeTexture, 2), nullptr);
  EXPECT_EQ(Get(cRM_System::kTypeTexture, 2)->GetFileName(), "root:/UIData/[DIR]kept.png");
  EXPECT_EQ(Get(cRM_System::kTypeTexture, 3)->GetVirtualFolder(), "Buttons");
  EXPECT_EQ(Get(cRM_System::kTypeTexture, 4)->GetVirtualFolder(), "");
  // Unlike the virtual folder, the library name and description stay in force, so both libraries
  // carry them. The blanks inside the quotes are trimmed from the name.
  for (uint16_t u : {1, 2}) {
    auto* pLib = static_cast<cRM_Lib*>(Get(cRM_System::kTypeLib, u));
    ASSERT_NE(pLib, nullptr);
    EXPECT_STREQ(pLib->GetName(), "Widgets");
    EXPECT_EQ(pLib->GetDescription(), "All widgets");
  }
  EXPECT_EQ(Get(cRM_System::kTypeTexture, 9), nullptr);
  EXPECT_TRUE(m_pSystem->IsReady());
}

TEST_F(CRMResourceFileTest, AFileWithoutAnEndIsReadToItsLastByteAndBadLinesAreReported) {
  QebAssertCapture asserts;
  // The first line has no number, so the two values wanted are not both found. The second has
  // both, but 25 is beyond the cursor slots: the texture is still made and only its cursor role is
  // refused.
  Read("[TEXTURE] notanumber.png\n"
       "[CURSOR] 5 25 far.png\n"
       "[TEXTURE] 6 last.png");  // no line end either
  EXPECT_TRUE(asserts.HasExpression("countGot == 2"));
  EXPECT_TRUE(asserts.HasExpression("cursorIndex < RMUI_MAX_SYSTEM_CURSORS && cursorIndex >= 0"));
  ASSERT_NE(Get(cRM_System::kTypeTexture, 5), nullptr);  // made, but no cursor
  EXPECT_FALSE(static_cast<cRM_Texture*>(Get(cRM_System::kTypeTexture, 5))->IsCursor());
  ASSERT_NE(Get(cRM_System::kTypeTexture, 6), nullptr);
  EXPECT_EQ(Get(cRM_System::kTypeTexture, 6)->GetFileName(), "root:/UIData/last.png");
}

TEST_F(CRMResourceFileTest, LongNamesAndLinesAreCutToTheirLimits) {
  // With its extension the name has 3004 characters and is cut to 1023, so .png is lost. The 13
  // characters of the base path are added on top, which makes 1036 for the full name.
  const std::string strName(3000, 'n');
  QebAssertCapture asserts;
  Read("[TEXTURE] 1 " + strName + ".png\n[LIB_NAME] \"" + std::string(5000, 'l') + "\"\n[LIBRARY] 1 x.lib\n");
  cRM_Resource* p = Get(cRM_System::kTypeTexture, 1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetFileName().size(), std::string("root:/UIData/").size() + 1023);
  // The library entry after the over-long line must still be read, so the cut may not swallow the
  // lines that follow.
  ASSERT_NE(Get(cRM_System::kTypeLib, 1), nullptr);
  // The line holds at most 2047 bytes, so the quoted text never closes.
  EXPECT_STREQ(Get(cRM_System::kTypeLib, 1)->GetName(), "");
}

TEST_F(CRMResourceFileTest, AMissingFileIsRefused) {
  EXPECT_FALSE(m_pSystem->ReadResourceFile(nullptr));
  EXPECT_FALSE(m_pSystem->ReadResourceFile("/nonexistent/ui_reslist.txt"));
  vuztest::ScratchDir dir("rm_reslist");
  const std::string strPath = dir.Write("ui_reslist.txt", "[TEXTURE] 1 a.png\n");
  // The root is whatever the process set last; pin it so the case reads the
  // same alone and after the others.
  const std::string strOldRoot = cVUZ_Paths::GetInstance()->GetRoot();
  cVUZ_Paths::GetInstance()->SetRoot(".");
  EXPECT_TRUE(m_pSystem->ReadResourceFile(strPath.c_str()));
  ASSERT_NE(m_pSystem->GetResource(XID(cRM_System::kTypeTexture, 1)), nullptr);
  // The names go below the UI root, which here is the bare ".".
  const std::string strName = m_pSystem->GetResource(XID(cRM_System::kTypeTexture, 1))->GetFileName();
  // A find result of 0 means the name begins with the root. The last six characters are then
  // compared with the slash included, to show that a.png stands directly behind a separator.
  EXPECT_EQ(strName.find(cVUZ_Paths::GetInstance()->GetRoot()), 0u);
  EXPECT_EQ(strName.substr(strName.size() - 6), "/a.png");
  EXPECT_NE(m_pSystem->FindResource("a.png", 0), nullptr);
  cVUZ_Paths::GetInstance()->SetRoot(strOldRoot.c_str());
}

// What a list made of: each resource's type, index, file name, virtual
// folder and flags, in index order.
std::vector<std::string> Describe(cRM_System& system) {
  // For example, the second list below gives for its sample a line with the sound type's number,
  // then 2, the path ending in sounds/click.wav, [Menus] and sample. A property left out here
  // would not be compared by the round trip.
  std::vector<std::string> out;
  for (uint16_t uType = cRM_System::kFirstType; uType < cRM_System::kTypeMax; ++uType) {
    cRM_Manager* pManager = system.GetManager(uType);
    if (!pManager) continue;
    for (uint32_t i = 0; i < pManager->GetSlotCount(); ++i) {
      const cRM_Resource* p = pManager->IsUsed(i) ? pManager->GetSlot(i) : nullptr;
      if (!p) continue;
      std::string s = std::to_string(uType) + " " + std::to_string(i) + " " + p->GetFileName() + " [" +
                      p->GetVirtualFolder() + "]";
      if (uType == cRM_System::kTypeTexture) {
        const auto* pTexture = static_cast<const cRM_Texture*>(p);
        s += pTexture->IsNearestFilter() ? " point" : "";
        if (pTexture->IsCursor()) s += " cursor " + std::to_string(pTexture->GetCursorSlot());
      }
      if (uType == cRM_System::kTypeSound) s += static_cast<const cRM_Sound*>(p)->IsStream() ? " stream" : " sample";
      if (uType == cRM_System::kTypeLib) s += std::string(" ") + p->GetName();
      out.push_back(s);
    }
  }
  return out;
}

TEST_F(CRMResourceFileTest, WhatTheWriterWritesReadsBackAsTheSameResources) {
  // Both readings use this same base. The names compared contain it, so the writer has to leave it
  // out of the text or it would appear twice after the second reading.
  const std::string strBase = cRM_System::BasePathOf(cVUZ_Paths::GetInstance()->GetRoot());
  std::ifstream shipped(test_support::SourceDataFolder() + "/UIData/system/ui_reslist.txt", std::ios::binary);
  std::stringstream ss;
  ss << shipped.rdbuf();
  const std::string kLists[] = {
      ss.str(),
      "[DIR] textures/\n[TEXTURE] 1 mega.png\n[TEXTURE_POINTSAMPLE] 3 crisp.png\n[CURSOR] 4 2 arrow.png\n"
      "[DIR] sounds/\n[VIRTUAL_FOLDER] Menus\n[SAMPLE] 2 click.wav\n[STREAM] 3 theme.ogg\n"
      "[DIR] menus/\n[MENU] 5 Main Menu.scn\n[DIR] meshes/\n[MESH] 6 box.qeb\n[ANIM] 7 spin.qan\n"
      "[DIR] videos/\n[VIDEO] 8 intro\n[DIR] libs/\n[LIB_NAME] \"Parts\"\n[LIB_DESC] \"Bits\"\n[LIBRARY] 9 parts.lib\n",
  };
  for (const std::string& strList : kLists) {
    ASSERT_FALSE(strList.empty());
    m_pSystem->ReadResourceBuffer(strList.data(), static_cast<uint32_t>(strList.size()), strBase);
    const std::vector<std::string> before = Describe(*m_pSystem);
    ASSERT_FALSE(before.empty());
    std::string strWritten;
    ASSERT_TRUE(m_pSystem->WriteResourceText(strWritten));
    EXPECT_EQ(strWritten.rfind("#-----", 0), 0u);
    EXPECT_NE(strWritten.find("#-- END OF SCRIPT"), std::string::npos);
    // The resources have to be gone before the text is read back. Otherwise the comparison could
    // pass on what the first reading left, and the same indices would be taken twice.
    m_pSystem->DestroyAllResources();
    m_pSystem->Reset();
    ASSERT_TRUE(m_pSystem->Initialise(nullptr, 2, false));
    m_pSystem->ReadResourceBuffer(strWritten.data(), static_cast<uint32_t>(strWritten.size()), strBase);
    EXPECT_EQ(Describe(*m_pSystem), before) << strWritten;
    m_pSystem->DestroyAllResources();
    m_pSystem->Reset();
    ASSERT_TRUE(m_pSystem->Initialise(nullptr, 2, false));
  }
}

TEST_F(CRMResourceFileTest, TheWriterRefusesNoNameAndWritesIntoTheSystemFolder) {
  EXPECT_FALSE(m_pSystem->WriteResourceFile(nullptr));
  EXPECT_FALSE(m_pSystem->WriteResourceFile(""));
  // A path that ends in a slash has no last part, which leaves no file name to write to.
  EXPECT_FALSE(m_pSystem->WriteResourceFile("some/folder/"));
  vuztest::ScratchDir dir("rm_writer");
  std::filesystem::create_directories(dir.Path("system"));
  const std::string strRoot = cVUZ_Paths::GetInstance()->GetRoot();
  cVUZ_Paths::GetInstance()->AddAlias("[SYSTEM]", "<SYSTEM>", "/system/");
  cVUZ_Paths::GetInstance()->SetRoot((dir.Path() + "/").c_str());
  Read("[DIR] textures/\n[TEXTURE] 3 a.png\n");
  // Only the name's last part counts.
  EXPECT_TRUE(m_pSystem->WriteResourceFile("elsewhere/out_reslist.txt"));
  const std::string strText = dir.Read("system/out_reslist.txt");
  EXPECT_NE(strText.find("[TEXTURE] 3 a.png"), std::string::npos) << strText;
  // A resource without a file name cannot be listed: the list stops there.
  m_pSystem->CreateResource(cRM_System::kTypeTexture, 5);
  EXPECT_FALSE(m_pSystem->WriteResourceFile("out_reslist.txt"));
  cVUZ_Paths::GetInstance()->SetRoot(strRoot.c_str());
}

}  // namespace cRM_ResourceFileTestCases
