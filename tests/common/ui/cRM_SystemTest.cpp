/*
 * Exercises cRM_System as a whole: making resources and finding them by id or name, id remapping
 * in legacy mode, preparing assets through hooks, and what the resource log says about UI
 * textures. The cases share one system, which the fixture empties and initialises each time. A
 * resource is created by type and index, takes its slot in that type's manager, and gets its file
 * name only afterwards, so the look-up by name has to follow later changes. Hooks registered per
 * type make the assets, and the mode decides whether PrepareAll calls them.
 */
#include "common/ui/cRM_System.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "VUZTestSupport.h"
#include "common/ui/cRM_Kinds.h"
#include "common/ui/cRM_Manager.h"
#include "common/ui/cRM_Texture.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/XResourceLog.h"
#include "qeb/xbase/XTThread.h"

namespace cRM_SystemTestCases {

std::vector<std::string> g_Prepared;
// The resource itself serves as its asset, since a non-null result is enough to count as made. A
// name with broken in it gives null and so plays the failed load.
void* PrepareHook(cRM_Resource* p) {
  g_Prepared.push_back(p->GetFileName());
  return p->GetFileName().find("broken") == std::string::npos ? p : nullptr;
}
void* DestroyHook(cRM_Resource* p) { return p; }

// A fresh system: every manager emptied, mode 2, no legacy mode.
class CRMSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pSystem->DestroyAllResources();
    m_pSystem->Reset();
    ASSERT_TRUE(m_pSystem->Initialise(nullptr, 2, false));
    g_Prepared.clear();
  }
  void TearDown() override {
    m_pSystem->DestroyAllResources();
    m_pSystem->Reset();
    // Some cases switch to mode 0 or 1. TearDown also runs after a failed ASSERT, so the mode is
    // put back here and not at the end of those cases.
    m_pSystem->SetMode(2);
  }
  // An id of -1 asks for the lowest free index; the name follows in a second step, once the
  // manager has dealt with the id.
  cRM_Texture* AddTexture(const char* pszName, int32_t iID) {
    auto* p = static_cast<cRM_Texture*>(m_pSystem->CreateResource(cRM_System::kTypeTexture, iID));
    if (p) p->SetFileName(pszName);
    return p;
  }
  cRM_System* m_pSystem = cRM_System::GetInstance();
};

TEST_F(CRMSystemTest, ExtensionsGiveTheirTypesWhateverTheirCase) {
  // Only the text behind the last dot counts, so dots.in.name.wav gives 9004. Zero stands for no
  // type and covers an unknown extension, a name without one and an empty name.
  struct Case {
    const char* pszName;
    uint16_t uType;
  } const kCases[] = {{"Menu/Main.BKM", 9005}, {"a.txt", 0},          {"noext", 0},   {"", 0},
                      {"x/y.Png", 9003},       {"a.tga", 9003},       {"a.dds", 9003}, {"s.xpqeb", 9001},
                      {"s.xdesc", 9001},       {"w.bka", 9002},       {"w.wav", 9004}, {"m.mov", 9008},
                      {"m.wmv", 9008},         {"dots.in.name.wav", 9004}};
  for (const Case& c : kCases) EXPECT_EQ(cRM_System::GetTypeFromExtension(c.pszName), c.uType) << c.pszName;
  EXPECT_EQ(cRM_System::GetTypeFromExtension(nullptr), 0);
}

TEST_F(CRMSystemTest, ResourcesAreFoundByTheirBareFileNameOnly) {
  cRM_Texture* pButton = AddTexture("root:/UIData/textures/ui/button.png", -1);
  ASSERT_NE(pButton, nullptr);
  EXPECT_EQ(pButton->GetID().GetType(), cRM_System::kTypeTexture);
  EXPECT_EQ(pButton->GetID().GetIndex(), 1);  // the lowest free index
  EXPECT_EQ(m_pSystem->FindResource("button.png", 0), pButton);
  EXPECT_EQ(m_pSystem->FindResource("button.png", cRM_System::kTypeTexture), pButton);
  // The stored path does contain ui/button.png, but the look-up compares with the part behind the
  // last separator only, and exactly: a folder or another case does not match.
  EXPECT_EQ(m_pSystem->FindResource("ui/button.png", 0), nullptr);
  EXPECT_EQ(m_pSystem->FindResource("Button.png", 0), nullptr);
  EXPECT_EQ(m_pSystem->FindResource("button.wav", 0), nullptr);
  EXPECT_EQ(m_pSystem->FindResource(nullptr, 0), nullptr);
  EXPECT_EQ(m_pSystem->GetResource(pButton->GetID()), pButton);
  EXPECT_EQ(m_pSystem->GetResource(XID(cRM_System::kTypeTexture, 0)), nullptr);
  EXPECT_EQ(m_pSystem->GetResource(XID(0, 1)), nullptr);
  EXPECT_EQ(m_pSystem->GetResource(XID(cRM_System::kTypeTexture, 60000)), nullptr);  // beyond the slots
  EXPECT_EQ(m_pSystem->GetResource(XID(cRM_System::kTypeFont, 1)), nullptr);        // no manager
  EXPECT_EQ(m_pSystem->CreateResource(0, -1), nullptr);
  EXPECT_EQ(m_pSystem->CreateResource(cRM_System::kTypeFont, -1), nullptr);
  // An empty name shows the type's description.
  cRM_Resource* pScene = m_pSystem->CreateResource(cRM_System::kTypeScene, 3);
  ASSERT_NE(pScene, nullptr);
  EXPECT_STREQ(pScene->GetName(), "Resource --> 3D Scene");
  m_pSystem->DestroyResource(pButton->GetID());
  EXPECT_EQ(m_pSystem->FindResource("button.png", 0), nullptr);
}

TEST_F(CRMSystemTest, AResourceIsFoundByTheNameItHasNow) {
  cRM_Texture* pIcon = AddTexture("root:/UIData/textures/hud/icon.png", -1);
  ASSERT_NE(pIcon, nullptr);
  EXPECT_EQ(m_pSystem->FindResource("icon.png", cRM_System::kTypeTexture), pIcon);
  pIcon->SetFileName("root:\\UIData\\other\\renamed.png");  // a back slash parts the name as well
  EXPECT_EQ(m_pSystem->FindResource("icon.png", cRM_System::kTypeTexture), nullptr);
  EXPECT_EQ(m_pSystem->FindResource("renamed.png", cRM_System::kTypeTexture), pIcon);
  pIcon->SetFileName("bare.png");
  EXPECT_EQ(m_pSystem->FindResource("bare.png", cRM_System::kTypeTexture), pIcon);
  EXPECT_EQ(m_pSystem->FindResource("renamed.png", cRM_System::kTypeTexture), nullptr);
  // A path that ends in a separator has an empty name part. Such a resource drops out of the
  // look-up, and asking for an empty name must not find it either.
  pIcon->SetFileName("root:/UIData/");
  EXPECT_EQ(m_pSystem->FindResource("bare.png", cRM_System::kTypeTexture), nullptr);
  EXPECT_EQ(m_pSystem->FindResource("", cRM_System::kTypeTexture), nullptr);
}

// The look-up by name, kept as an index of the slots, finds after every
// kind of change what a scan of the slots finds: the lowest slot whose
// resource's name part is the name exactly.
TEST_F(CRMSystemTest, TheLookUpByNameFollowsEveryAddRenameRemovalAndDuplicateId) {
  cRM_Manager* pManager = m_pSystem->GetManager(cRM_System::kTypeTexture);
  ASSERT_NE(pManager, nullptr);
  // "Aa.png" and "B\xE1.png" have one hash: only the name tells them apart.
  ASSERT_EQ(cVUZ_String::GetHash("Aa.png"), cVUZ_String::GetHash("B\xE1.png"));
  const char* const kNames[] = {"icon.png",  "Icon.png",  "other.png", "Aa.png",
                                "B\xE1.png", "moved.png", "late.png"};
  // The plain answer the index is checked against: it walks up from slot 0, so the first match is
  // the lowest slot, and strcmp keeps case and equal hashes apart.
  auto scanned = [&](const char* pszName) -> cRM_Resource* {
    for (uint32_t i = 0; i <= pManager->GetHighest() && i < pManager->GetSlotCount(); ++i) {
      cRM_Resource* p = pManager->GetSlot(i);
      if (p && std::strcmp(p->GetFileNamePart(), pszName) == 0) return p;
    }
    return nullptr;
  };
  // Entries 1 to 6 hold the texture made for that slot. Entry 7 is no slot: it keeps the object
  // that a duplicate id pushes out.
  cRM_Texture* apAt[8] = {};
  // Each step and the slots of "icon.png" and "Aa.png" after it (-1: none).
  struct Step {
    // The steps build on each other and must run in this order. For example, icon.png sits in slot
    // 2, then in 6 as well; renaming slot 2 away gives 6, renaming it back gives 2 again.
    const char* pszWhat;
    std::function<void()> run;
    int32_t iIcon, iAa;
  } const kSteps[] = {
      {"nothing yet", [] {}, -1, -1},
      {"added",
       [&] {
         apAt[2] = AddTexture("root:/ui/icon.png", 2);
         apAt[3] = AddTexture("Icon.png", 3);
         apAt[4] = AddTexture("x\\Aa.png", 4);
         apAt[5] = AddTexture("B\xE1.png", 5);
       },
       2, 4},
      {"a later slot takes a name an earlier one has", [&] { apAt[6] = AddTexture("y/icon.png", 6); }, 2, 4},
      {"the earlier one renamed away", [&] { apAt[2]->SetFileName("moved.png"); }, 6, 4},
      {"renamed back", [&] { apAt[2]->SetFileName("z/icon.png"); }, 2, 4},
      {"one of a hash renamed", [&] { apAt[4]->SetFileName("other.png"); }, 2, -1},
      {"the earlier one removed", [&] { m_pSystem->DestroyResource(apAt[2]->GetID()); }, 6, -1},
      {"its slot taken again", [&] { apAt[2] = AddTexture("late.png", 2); }, 6, -1},
      {"a duplicate id pushes one out",
       [&] {
         // The duplicate id prints an error line, which the capture collects. The first texture is
         // saved before its slot is taken over, because the system can no longer hand it out by id
         // afterwards.
         vuztest::OutputCapture output;
         apAt[7] = apAt[5];
         apAt[5] = AddTexture("Aa.png", 5);
       },
       6, 5},
      {"the pushed-out one renamed", [&] { apAt[7]->SetFileName("moved.png"); }, 6, 5},
      {"the lowest free slot", [&] { apAt[1] = AddTexture("Aa.png", -1); }, 6, 1},
      {"everything removed", [&] { m_pSystem->DestroyAllResources(); }, -1, -1},
      {"added after", [&] { AddTexture("icon.png", 9); }, 9, -1},
  };
  for (const Step& step : kSteps) {
    step.run();
    EXPECT_EQ(pManager->FindByName("icon.png"), step.iIcon) << step.pszWhat;
    EXPECT_EQ(pManager->FindByName("Aa.png"), step.iAa) << step.pszWhat;
    // Names the step did not touch are checked too. After the pushed-out texture is renamed,
    // moved.png must give null and -1, because that object no longer has a slot.
    for (const char* pszName : kNames) {
      SCOPED_TRACE(std::string(step.pszWhat) + ": " + pszName);
      EXPECT_EQ(m_pSystem->FindResource(pszName, cRM_System::kTypeTexture), scanned(pszName));
      EXPECT_EQ(pManager->FindByName(pszName),
                scanned(pszName) ? static_cast<int32_t>(scanned(pszName)->GetID().GetIndex()) : -1);
    }
  }
}

TEST_F(CRMSystemTest, ADuplicateIdIsReportedAndTheSlotHoldsTheSecond) {
  cRM_Texture* pFirst = AddTexture("first.png", 12);
  // Started after the first texture is in place, so the one line expected can only come from the
  // second.
  vuztest::OutputCapture output;
  cRM_Texture* pSecond = AddTexture("second.png", 12);
  ASSERT_NE(pSecond, nullptr);
  const auto lines = output.Lines();
  ASSERT_EQ(lines.size(), 1u);
  // The name is set after the manager took the resource, so it shows empty.
  EXPECT_NE(lines[0].find("Resource Manager ERROR: Duplicate ID [12] --> "), std::string::npos) << lines[0];
  EXPECT_EQ(m_pSystem->GetResource(XID(cRM_System::kTypeTexture, 12)), pSecond);
  EXPECT_NE(pFirst, pSecond);
  // Ids outside the table are refused and the object stays the caller's.
  cRM_Resource* pRefused = m_pSystem->CreateResource(cRM_System::kTypeMenu, 102);
  ASSERT_NE(pRefused, nullptr);
  // A refused resource has no manager and a zero id, so DestroyAllResources in TearDown would not
  // reach it and the case has to delete it.
  EXPECT_EQ(pRefused->GetManager(), nullptr);
  EXPECT_EQ(pRefused->GetID().ToU32(), 0u);
  delete pRefused;
  cRM_Resource* pLast = m_pSystem->CreateResource(cRM_System::kTypeMenu, 101);  // capacity + 1
  ASSERT_NE(pLast, nullptr);
  EXPECT_EQ(pLast->GetID().GetIndex(), 101);
}

TEST_F(CRMSystemTest, LegacyModeMapsIndexRangesAndPackNames) {
  cRM_Texture* p4000 = AddTexture("t4000.png", 4000);
  cRM_Texture* p3500 = AddTexture("t3500.png", 3500);
  m_pSystem->SetFlags(m_pSystem->GetFlags() | cRM_System::kFlagLegacy);
  // 4321 has no texture of its own and is served by 4000, as is 4499 further down. 3500 lies
  // outside the mapped range and keeps its own texture.
  EXPECT_EQ(m_pSystem->GetResource(XID(cRM_System::kTypeTexture, 4321)), p4000);
  EXPECT_EQ(m_pSystem->GetResource(XID(cRM_System::kTypeTexture, 3500)), p3500);
  EXPECT_EQ(m_pSystem->GetResourceRemapped(XID(cRM_System::kTypeTexture, 4499)), p4000);
  EXPECT_NE(m_pSystem->GetFlags() & cRM_System::kFlagLegacy, 0u);  // restored after the inner call
  // In a pack name the number becomes 1 and the extension stays, so cb17.ipm gives cb1.ipm; back
  // slashes turn into forward ones. With the .txt ending only the folder is left, and a plain name
  // passes through unchanged.
  struct Case {
    const char* pszIn;
    const char* pszOut;
  } const kNames[] = {{"packs/cb17.ipm", "packs/cb1.ipm"},
                      {"x\\stad_9.ipa", "x/stad_1.ipa"},
                      {"packs/cb17.txt", "packs"},
                      {"p/trpy_x.ipm", "p/trpy_ita_prem.ipm"},
                      {"plain.png", "plain.png"}};
  for (const Case& c : kNames) {
    std::string s = c.pszIn;
    cRM_System::RemapLegacyName(s);
    EXPECT_EQ(s, c.pszOut) << c.pszIn;
  }
  m_pSystem->Reset();  // leaves the legacy mode
  EXPECT_EQ(m_pSystem->GetResource(XID(cRM_System::kTypeTexture, 4321)), nullptr);
}

TEST_F(CRMSystemTest, PrepareAllFollowsTheModeAndPreparesEachResourceOnce) {
  m_pSystem->RegisterCallbacks(cRM_System::kTypeTexture, &PrepareHook, &DestroyHook, nullptr, 0);
  AddTexture("a.png", 1);
  AddTexture("broken.png", 2);
  m_pSystem->SetMode(0);
  EXPECT_TRUE(m_pSystem->PrepareAll(cRM_System::kTypeTexture));
  EXPECT_TRUE(g_Prepared.empty());
  m_pSystem->SetMode(2);
  {
    QebAssertCapture asserts;
    vuztest::OutputCapture output;
    // One failed asset does not fail the pass: the result is still true, and the failure shows as
    // an assert and an output line.
    EXPECT_TRUE(m_pSystem->PrepareAll(cRM_System::kTypeTexture));
    EXPECT_TRUE(asserts.HasExpression("m_asset"));
    ASSERT_EQ(output.Lines().size(), 1u);
    EXPECT_NE(output.Lines()[0].find("Cannot Load Asset broken.png"), std::string::npos);
  }
  EXPECT_EQ(g_Prepared, (std::vector<std::string>{"a.png", "broken.png"}));
  cRM_Resource* pA = m_pSystem->FindResource("a.png", 0);
  EXPECT_EQ(pA->GetAsset(), pA);  // made once: no second call
  EXPECT_EQ(g_Prepared.size(), 2u);
  EXPECT_EQ(m_pSystem->RefreshResource(pA->GetID()), pA);  // the default refresh is GetAsset
  EXPECT_TRUE(pA->Unload());
  EXPECT_EQ(pA->PeekAsset(), nullptr);
  EXPECT_TRUE(pA->Unload());  // nothing to release
  // A kind without hooks reports "func" and gives null.
  cRM_Resource* pSound = m_pSystem->CreateResource(cRM_System::kTypeSound, 1);
  QebAssertCapture asserts;
  EXPECT_EQ(pSound->GetAsset(), nullptr);
  EXPECT_TRUE(asserts.HasExpression("func"));
}

int g_iBusyCalls = 0;

TEST_F(CRMSystemTest, PrepareAllKeepsTheApplicationBusyOnEveryFifthSlot) {
  m_pSystem->RegisterCallbacks(cRM_System::kTypeTexture, &PrepareHook, &DestroyHook, nullptr, 0);
  // Slots 1 to 11: slots 5 and 10 call the engine's busy hook with (0, 0).
  for (uint16_t u = 1; u <= 11; ++u) AddTexture(("t" + std::to_string(u) + ".png").c_str(), u);
  g_iBusyCalls = 0;
  // A lambda without captures can turn into a plain function pointer, which is why the counter is
  // global. The arguments are added in, so a call with (1, 0) would count as 2 and upset the
  // total.
  QebSetBusyCallback([](int32_t a, int32_t b) { g_iBusyCalls += 1 + a + b; });
  for (int32_t iMode : {1, 2}) {
    m_pSystem->SetMode(iMode);
    EXPECT_TRUE(m_pSystem->PrepareAll(cRM_System::kTypeTexture));
  }
  QebSetBusyCallback(nullptr);
  // Slots 5 and 10 in each of two modes make 2 x 2 = 4 calls, so mode 1 has to walk the slots as
  // well.
  EXPECT_EQ(g_iBusyCalls, 4);
  EXPECT_EQ(g_Prepared.size(), 11u);  // mode 1 prepares nothing
  // Without a hook the loop runs as before.
  m_pSystem->SetMode(2);
  EXPECT_TRUE(m_pSystem->PrepareAll(cRM_System::kTypeTexture));
}

TEST_F(CRMSystemTest, PrepareAllBeforeInitialiseAndCursorsOutOfRange) {
  m_pSystem->SetFlags(0);
  EXPECT_FALSE(m_pSystem->PrepareAll(cRM_System::kTypeTexture));
  QebAssertCapture asserts;
  // Null has two meanings here: 20 and -1 are outside the slots and each raise an assert, while
  // slot 0 is in range and merely holds no cursor.
  EXPECT_EQ(m_pSystem->GetCursorResource(20), nullptr);
  EXPECT_EQ(m_pSystem->GetCursorResource(-1), nullptr);
  EXPECT_EQ(asserts.Count(), 2u);
  EXPECT_EQ(m_pSystem->GetCursorResource(0), nullptr);
}

TEST_F(CRMSystemTest, TexturesMadeFromPixelsHoldTheirBytes) {
  cRM_Texture texture;
  // 4 by 2 pixels of 4 bytes each make the 32 bytes checked below.
  const std::vector<uint8_t> pixels(4 * 2 * 4, 9);
  EXPECT_FALSE(texture.CreateFromPixels(nullptr, 4, 2, 4, "p"));
  EXPECT_FALSE(texture.CreateFromPixels(pixels.data(), 0, 2, 4, "p"));
  ASSERT_TRUE(texture.CreateFromPixels(pixels.data(), 4, 2, 4, "preview"));
  EXPECT_EQ(texture.GetRawSize(), 32u);
  EXPECT_EQ(texture.GetRawData().size(), 32u);
  EXPECT_EQ(texture.GetWidth(), 4);
  EXPECT_EQ(texture.GetHeight(), 2);
  EXPECT_TRUE(texture.HasPreloaded());
  // The qualified name calls the base version directly, even where the class overrides it. It
  // drops the pixel bytes and leaves the name.
  texture.cRM_Resource::Reset();  // the base reset keeps the name
  EXPECT_EQ(texture.GetFileName(), "preview");
  EXPECT_EQ(texture.GetRawSize(), 0u);
}

// While the resource log is kept, a UI texture found by name or id whose
// loaded picture is of one colour is a placeholder, unless it is one meant
// to be one colour ("WhiteSquare", "TextCursor"); a picture of two colours,
// one the log cannot read (no such file, not a PNG, not loaded) and one
// made from pixels at run time are found.
TEST_F(CRMSystemTest, TheResourceLogCallsAUiTextureOfOneColourAPlaceholder) {
  const std::string strDir = ::testing::TempDir();
  const auto writePng = [&](const char* pszName, bool bTwoColours) {
    std::vector<uint8_t> rgba(4 * 3 * 4, 0);
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = 250, rgba[i + 1] = 200, rgba[i + 2] = 20, rgba[i + 3] = 255;
    // Of 48 bytes, index 46 belongs to the twelfth and last pixel, changed from 20 to 21. A check
    // that stops early or allows a small difference would take this picture for one colour.
    if (bTwoColours) rgba[rgba.size() - 2] = 21;  // the last pixel's blue
    std::vector<uint8_t> png;
    EXPECT_EQ(lodepng::encode(png, rgba, 4, 3), 0u);
    std::ofstream(strDir + "/" + pszName, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                                   static_cast<std::streamsize>(png.size()));
    return strDir + "/" + pszName;
  };
  AddTexture(writePng("rm_flat.png", false).c_str(), 11);
  AddTexture(writePng("rm_two.png", true).c_str(), 12);
  AddTexture(writePng("WhiteSquare.png", false).c_str(), 13);
  AddTexture(writePng("TextCursor.png", false).c_str(), 14);
  std::ofstream(strDir + "/rm_notpng.png", std::ios::binary) << "not a picture";
  AddTexture((strDir + "/rm_notpng.png").c_str(), 15);
  AddTexture((strDir + "/rm_gone.png").c_str(), 16);
  // Only 11 to 15 are loaded. 16 has no file behind it, and 18 is added after the loop so that it
  // has a good picture on disk but no loaded one.
  for (int32_t iID = 11; iID <= 15; ++iID) {
    auto* pTexture = static_cast<cRM_Texture*>(m_pSystem->GetResource(XID(cRM_System::kTypeTexture, iID)));
    ASSERT_NE(pTexture, nullptr);
    EXPECT_TRUE(pTexture->LoadRaw()) << pTexture->GetFileName();
  }
  AddTexture(writePng("rm_unloaded.png", false).c_str(), 18);
  cRM_Texture* pMade = AddTexture("rm_made.png", 17);
  ASSERT_NE(pMade, nullptr);
  // These pixels are of one colour as well, so the result expected for rm_made.png rests on its
  // being made at run time.
  const std::vector<uint8_t> pixels(4 * 4 * 4, 7);
  ASSERT_TRUE(pMade->CreateFromPixels(pixels.data(), 4, 4, 4, "rm_made.png"));

  XResourceLog::Stop();
  // Started only now, so that the look-ups of the loading loop above are not in the text.
  XResourceLog::Start();
  for (const char* pszName : {"rm_flat.png", "rm_two.png", "WhiteSquare.png", "TextCursor.png", "rm_notpng.png",
                              "rm_gone.png", "rm_made.png", "rm_unloaded.png"})
    EXPECT_NE(m_pSystem->FindResource(pszName, cRM_System::kTypeTexture), nullptr) << pszName;
  // Asked again by id: the same answer.
  EXPECT_NE(m_pSystem->GetResource(XID(cRM_System::kTypeTexture, 11)), nullptr);
  const std::string strText = XResourceLog::Text();
  XResourceLog::Stop();
  EXPECT_NE(strText.find("ui placeholder Texture 1 0 rm_flat.png\n"), std::string::npos) << strText;
  EXPECT_NE(strText.find("ui found Texture 1 0 rm_two.png\n"), std::string::npos) << strText;
  EXPECT_NE(strText.find("ui found Texture 1 0 WhiteSquare.png\n"), std::string::npos) << strText;
  EXPECT_NE(strText.find("ui found Texture 1 0 TextCursor.png\n"), std::string::npos) << strText;
  EXPECT_NE(strText.find("ui found Texture 1 0 rm_notpng.png\n"), std::string::npos) << strText;
  EXPECT_NE(strText.find("ui found Texture 1 0 rm_gone.png\n"), std::string::npos) << strText;
  EXPECT_NE(strText.find("ui found Texture 1 0 rm_made.png\n"), std::string::npos) << strText;
  EXPECT_NE(strText.find("ui found Texture 1 0 rm_unloaded.png\n"), std::string::npos) << strText;
  // The request by id is logged under the full path, the one by name under the bare name, so the
  // same texture appears in two lines.
  EXPECT_NE(strText.find("ui placeholder Texture 1 0 " + strDir + "/rm_flat.png\n"), std::string::npos) << strText;
}

}  // namespace cRM_SystemTestCases
