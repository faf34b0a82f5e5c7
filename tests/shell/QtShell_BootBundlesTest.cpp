// The boot bundles in the build's data folder are what zarns_bundles builds
// from the manifests in data/Bundles, their string tables name exactly the
// creation callbacks the shell registers, every bundle and the shader
// program library load through the graphical resource manager, and a bad
// manifest is refused with its line and reason.
#include <gtest/gtest.h>
#include <lodepng.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/render/MeshLocator.h"
#include "game/world/CollisionMasks.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xmath/XVector2.h"
#include "qeb/xrm/XBitmapDescriptor.h"
#include "qeb/xrm/XCustomDescriptor.h"
#include "qeb/xrm/XCustomInstance.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xrm/XSpriteArrays.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XImageFiles.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsProg.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XTextureStage.h"
#include "shell/QtShell_QEBSupport.h"
#include "tests/qeb/xrm/XrmTestKind.h"
#include "tests/support/SourceData.h"
#include "tools/bundles/BootBundles.h"

namespace {

// A 64 x 32 PNG picture of opaque white.
std::string SheetPng() {
  // Four bytes a pixel, so 64 * 32 * 4 = 8192 bytes of 255. The size matters to the tests that cut
  // this picture: 4 x 2 frames come out as 16 x 16 pixels each, while 3 frames across do not
  // divide 64 and must be refused.
  const std::vector<unsigned char> rgba(64 * 32 * 4, 255);
  std::vector<unsigned char> png;
  // lodepng returns 0 on success. The check is an EXPECT because gtest's ASSERT macros return
  // without a value and so cannot stand in a function that returns a string.
  EXPECT_EQ(lodepng::encode(png, rgba, 64, 32), 0u);
  return std::string(png.begin(), png.end());
}

// Builds every manifest of the source data folder in memory and writes nothing to disk here. A
// failed build is recorded but does not stop the caller, which goes on with whatever is in the
// list; that is why the tests check each file they look up before using it.
std::vector<BootBundles::File> BootBundlesFromSources() {
  std::vector<BootBundles::File> files;
  std::string strError;
  EXPECT_TRUE(BootBundles::BuildFolder(test_support::SourceDataFolder(), files, strError)) << strError;
  return files;
}

// Compares whole names and gives the first match, or null when there is none. The result points
// into the caller's vector, so it holds only while that vector lives and is not changed.
const BootBundles::File* BootBundlesFind(const std::vector<BootBundles::File>& files,
                                         const std::string& strName) {
  for (const BootBundles::File& file : files)
    if (file.strName == strName) return &file;
  return nullptr;
}

// Checks two agreements. The names parsed from the string table's manifest must equal the shell's
// list entry by entry, and the files built now from the sources must equal, byte for byte, the
// ones in the build's data folder.
TEST(QtShellBootBundlesTest, TheBuildsBundlesMatchTheirManifestsAndTheShellsCallbacks) {
  uint32_t uCount = 0;
  const char* const* ppNames = QtShell_QEBSupport::GetCallbackNames(uCount);
  std::ifstream in(test_support::SourceDataFolder() + "/Bundles/BundleStrings.qeb.txt", std::ios::binary);
  const std::string strManifest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> names;
  std::string strError;
  ASSERT_TRUE(BootBundles::ReadCallbackNames(strManifest, names, strError)) << strError;
  // The counts must agree before the loop, which reads both lists with one index. Order counts as
  // well as content: descriptors hold a callback as its position in this list, so two swapped
  // names would send resources to the wrong callback.
  ASSERT_EQ(uCount, names.size());
  for (uint32_t i = 0; i < uCount; ++i) EXPECT_EQ(names[i], ppNames[i]);

  // Every file the boot asks for is made, and the build's copy is current.
  const std::vector<BootBundles::File> files = BootBundlesFromSources();
  // This list is a lower bound: a further file made by the build passes here and is still compared
  // with its built copy below.
  for (const char* pszName : {"BundleStrings.qeb", "WorldSystem.bdl", "In-Game.bdl", "Startup.bdl",
                              "Core.bdl", "Font.bdl", "SuperBundle.bdl", "China.bdl", "Farm.bdl", "Beach.bdl",
                              "England.bdl", "ShaderProgLibrary.qeb", "ParticleShaders.qeb"})
    EXPECT_NE(BootBundlesFind(files, pszName), nullptr) << pszName;
  const std::string strFolder = test_support::DataFolder() + "/DataPC/Bundles/";
  for (const BootBundles::File& file : files) {
    // A file missing from the build's folder leaves the stream failed and the byte list empty, so
    // it shows up as a difference from the freshly made bytes and not as a separate error.
    std::ifstream built(strFolder + file.strName, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(built)),
                                     std::istreambuf_iterator<char>());
    EXPECT_TRUE(bytes == file.bytes) << file.strName << " differs: the build's zarns_data step did not run";
  }
}

// The build makes each file alone (zarns_bundles --one): the same bytes as
// the whole build's, and the files it read are its sources for the build's
// depfile: its own manifest and sources, never another bundle's.
TEST(QtShellBootBundlesTest, EachFileBuiltAloneHasTheWholeBuildsBytesAndNamesTheSourcesItRead) {
  // The whole build runs once and serves as the reference for every case below.
  const std::vector<BootBundles::File> whole = BootBundlesFromSources();
  // For each file, "reads" must all be among the reported sources and "notRead" must all be
  // absent. Neither list is complete: a source in neither is accepted so long as it exists. For
  // example, Beach.bdl must name its own scenery text and must not name China's, which would make
  // the build remake it for a change that cannot affect it.
  const struct {
    const char* pszName;
    std::vector<std::string> reads;
    std::vector<std::string> notRead;
  } kCases[] = {
      {"In-Game.bdl",
       {"Bundles/In-Game.bdl.txt", "Bundles/BundleStrings.qeb.txt", "Content/Style.txt",
        "Content/Equipment/Families.txt"},
       {"Content/Scenery/Beach.txt", "Bundles/Core.bdl.txt"}},
      {"Beach.bdl",
       {"Bundles/Beach.bdl.txt", "Content/Scenery/Beach.txt"},
       {"Content/Scenery/China.txt", "Content/Equipment/Families.txt", "Bundles/China.bdl.txt"}},
      {"ShaderProgLibrary.qeb", {"Bundles/ShaderProgLibrary.qeb.txt"}, {"Bundles/In-Game.bdl.txt"}},
      {"BundleStrings.qeb", {"Bundles/BundleStrings.qeb.txt"}, {"Content/Style.txt"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pszName);
    std::vector<BootBundles::File> files;
    std::vector<std::string> read;
    std::string strError;
    // The fifth argument limits the build to one file and the last collects the sources it read.
    // An ASSERT that fails here ends the whole test, so later cases are then not tried.
    ASSERT_TRUE(BootBundles::BuildFolder(test_support::SourceDataFolder(), files, strError, c.pszName, &read))
        << strError;
    // One file comes out even where several manifests are read: In-Game.bdl needs
    // BundleStrings.qeb.txt, yet the string table must not appear among the results.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].strName, c.pszName);
    const BootBundles::File* pWhole = BootBundlesFind(whole, c.pszName);
    ASSERT_NE(pWhole, nullptr);
    EXPECT_TRUE(files[0].bytes == pWhole->bytes) << "built alone, it differs from the whole build's";
    for (const std::string& strRead : c.reads)
      EXPECT_NE(std::find(read.begin(), read.end(), strRead), read.end()) << strRead << " is not named";
    for (const std::string& strOther : c.notRead)
      EXPECT_EQ(std::find(read.begin(), read.end(), strOther), read.end()) << strOther << " is named";
    // The reported paths are relative to the data folder, so they are joined to it before the
    // check. Each must be a regular file; a folder or a path that does not exist fails.
    for (const std::string& strRead : read)
      EXPECT_TRUE(std::filesystem::is_regular_file(test_support::SourceDataFolder() + "/" + strRead))
          << strRead;
  }
  std::vector<BootBundles::File> files;
  std::string strError;
  // Asking for a name that has no manifest must fail and not succeed with an empty list. The
  // message is searched for the reason, so other words may stand around it.
  EXPECT_FALSE(BootBundles::BuildFolder(test_support::SourceDataFolder(), files, strError, "Absent.bdl"));
  EXPECT_NE(strError.find("no manifest for Absent.bdl"), std::string::npos) << strError;
}

// Follows the boot's data from start to end: build in memory, load the string table, load the ten
// bundles, inspect what the manager now holds, unload everything and count the names left, then
// load the shader library from a file. The checks between loading and unloading all rest on
// descriptors the bundles own, so they must stay before the unload loop.
TEST(QtShellBootBundlesTest, EveryBundleAndTheShaderLibraryLoad) {
  BootBundles::StartClasses();
  const std::vector<BootBundles::File> files = BootBundlesFromSources();
  // This test makes its own manager, while the masks and sheet tests ask for the process's. The
  // names expected to be gone at the end are counted on this one.
  QebPtr<XGraphicalResourceManager> pGrm = new XGraphicalResourceManager;
  const BootBundles::File* pStrings = BootBundlesFind(files, "BundleStrings.qeb");
  ASSERT_NE(pStrings, nullptr);
  // The string table goes in before the first bundle, since the bundles' resources name their
  // callbacks by index into it.
  ASSERT_EQ(pGrm->LoadBundleStrings("BundleStrings.qeb", pStrings->bytes.data(),
                                    static_cast<uint32_t>(pStrings->bytes.size())),
            0);
  uint32_t uBundles = 0;
  for (const BootBundles::File& file : files) {
    // The .qeb files are skipped here: the string table is already loaded, and a shader library is
    // not a bundle.
    if (!file.strName.ends_with(".bdl")) continue;
    ++uBundles;
    // This path is the bundle's key in the manager. The resource counts, the names by index and
    // the unloading below all have to spell it in the same way.
    const std::string strPath = "bootBundles:/" + file.strName;
    ASSERT_EQ(
        pGrm->LoadBundleFile(strPath.c_str(), file.bytes.data(), static_cast<uint32_t>(file.bytes.size())), 0)
        << file.strName;
    EXPECT_GE(pGrm->GetBundleResourceCount(strPath.c_str()), 1u) << file.strName;
  }
  EXPECT_EQ(uBundles, 10u);  // six shared ones and the four themes'
  // The world system's bundle: a custom resource per geometry callback
  // (the post-processor's under its shapes' names; custom draw's one
  // resource has two), and the sky box, a mesh whose callback gives it its
  // shape when it loads.
  uint32_t uCount = 0;
  // The 8 added to the callback count below is a sum. One resource a callback is the base; four
  // ropes on one callback add 3, the particle instance and custom draw with two callbacks each
  // take away 2, the four pictures add 4 and the three content tool meshes add 3: 3 - 2 + 4 + 3 =
  // 8. A resource added to the world system's manifest changes this number unless it brings its
  // own callback.
  QtShell_QEBSupport::GetCallbackNames(uCount);
  // (The ropes' callback serves the four ropes' meshes; the particle
  // instance's resource has two; the vignette, the two ambient light maps
  // and the damaged land's soil are pictures; the background objects'
  // "Silhouette" and the fish tank's back and front are meshes of the
  // content tool.)
  EXPECT_EQ(pGrm->GetBundleResourceCount("bootBundles:/WorldSystem.bdl"), uCount + 8);
  // FindDescriptor gives the base type for any kind of resource, so the class is checked here; a
  // name found on a resource of another kind would otherwise pass.
  for (const char* pszMesh : {"Silhouette", "FishTankBack", "FishTank"}) {
    XBaseResourceDescriptor* pMesh = pGrm->FindDescriptor(pszMesh);
    ASSERT_NE(pMesh, nullptr) << pszMesh;
    EXPECT_TRUE(pMesh->GetClass()->IsKindOf(&XMeshDescriptor::c_class)) << pszMesh;
  }
  // The ambient light maps, painted from the texture table: opaque ramps
  // 4 x 64 up the world, the sky's light in the picture's top row and earth
  // or stone in its bottom row.
  for (const char* pszMap : {"AmbientMapDefault", "AmbientMapShared"}) {
    XBaseResourceDescriptor* pMap = pGrm->FindDescriptor(pszMap);
    ASSERT_NE(pMap, nullptr) << pszMap;
    // The type has to be known before the cast to a bitmap descriptor on the next line, which
    // checks nothing by itself.
    ASSERT_EQ(pMap->GetType(), kRDT_Bitmap) << pszMap;
    XOglTextureMap* pTexture = static_cast<XBitmapDescriptor*>(pMap)->GetImage();
    ASSERT_NE(pTexture, nullptr) << pszMap;
    const auto* pImage = static_cast<const XImage*>(pTexture->m_Texture);
    ASSERT_NE(pImage, nullptr) << pszMap;
    // Width and height are asserted because the texel indices below are computed from 4 and 64. A
    // picture of another size would make them read the wrong texels or run past its end.
    ASSERT_EQ(pImage->m_Width, 4u) << pszMap;
    ASSERT_EQ(pImage->m_Height, 64u) << pszMap;
    const uint8_t* pMapTexels = static_cast<const uint8_t*>(pImage->GetData());
    ASSERT_NE(pMapTexels, nullptr) << pszMap;
    // Adds the four bytes of one texel, texels being counted row by row with 4 to a row. Row 63,
    // column 2 is texel 63 * 4 + 2 = 254, whose bytes start at 1016. Alpha is part of the sum;
    // where both rows are opaque it adds 255 to each side and the comparison is left to the
    // colours.
    const auto sum = [pMapTexels](size_t uTexel) {
      unsigned u = 0;
      for (size_t c = 0; c < 4; ++c) u += pMapTexels[uTexel * 4u + c];
      return u;
    };
    // The bottom row is darker than the top one, in every column.
    for (size_t uColumn = 0; uColumn < 4; ++uColumn)
      EXPECT_LT(sum(63u * 4u + uColumn), sum(uColumn)) << pszMap;
  }
  // The screen effects' vignette: white in the middle, darker in a corner.
  XBaseResourceDescriptor* pVignette = pGrm->FindDescriptor("Vignette");
  ASSERT_NE(pVignette, nullptr);
  ASSERT_EQ(pVignette->GetType(), kRDT_Bitmap);
  XOglTextureMap* pVignetteMap = static_cast<XBitmapDescriptor*>(pVignette)->GetImage();
  ASSERT_NE(pVignetteMap, nullptr);
  const auto* pVignetteImage = static_cast<const XImage*>(pVignetteMap->m_Texture);
  ASSERT_NE(pVignetteImage, nullptr);
  // The size is asserted because the middle texel's index below is built from a row length of 128.
  ASSERT_EQ(pVignetteImage->m_Width, 128u);
  ASSERT_EQ(pVignetteImage->m_Height, 128u);
  const uint8_t* pTexels = static_cast<const uint8_t*>(pVignetteImage->GetData());
  ASSERT_NE(pTexels, nullptr);
  // (Grey with an opaque alpha: the darkest byte of a texel is its grey.)
  const auto darkest = [pTexels](size_t uTexel) {
    return *std::min_element(pTexels + uTexel * 4u, pTexels + uTexel * 4u + 4u);
  };
  // Row 64, column 64 is texel 64 * 128 + 64 = 8256. Its smallest byte being 255 means all four
  // are, so the middle is pure white and fully opaque.
  EXPECT_EQ(darkest(64u * 128u + 64u), 255u);
  // Texel 0 is a corner. The bound is loose, under 80 of 255, so the vignette's falloff can be
  // tuned without touching the test so long as the corner stays dark.
  EXPECT_LT(darkest(0), 80u);
  XBaseResourceDescriptor* pCustomDraw = pGrm->FindDescriptor("CustomDraw");
  ASSERT_NE(pCustomDraw, nullptr);
  ASSERT_TRUE(pCustomDraw->GetClass()->IsKindOf(&XCustomDescriptor::c_class));
  // An index of 0 or more means the resource has a callback for its loading. Its instance callback
  // must be the very next one, so custom draw's two names have to stay side by side, in that
  // order, in the string table.
  EXPECT_GE(static_cast<XCustomDescriptor*>(pCustomDraw)->m_iInitCallbackIndex, 0);
  EXPECT_EQ(static_cast<XCustomDescriptor*>(pCustomDraw)->m_iInstanceCallbackIndex,
            static_cast<XCustomDescriptor*>(pCustomDraw)->m_iInitCallbackIndex + 1);
  XBaseResourceDescriptor* pSkybox = pGrm->FindDescriptor("Skybox");
  ASSERT_NE(pSkybox, nullptr);
  ASSERT_TRUE(pSkybox->GetClass()->IsKindOf(&XMeshDescriptor::c_class));
  // The sky box's callback is expected to be the last in the list, at uCount - 1, and the next
  // check confirms the name found there. A callback appended after it would fail both lines.
  EXPECT_EQ(static_cast<XMeshDescriptor*>(pSkybox)->m_iInitCallbackIndex, static_cast<int32_t>(uCount) - 1);
  EXPECT_EQ(std::string(QtShell_QEBSupport::GetCallbackNames(uCount)[uCount - 1]), "CreateWSSkyboxMesh");
  // The ropes' meshes, in their order, each with the ropes' callback.
  const char* const kRopes[] = {"NinjaRope", "NinjaRope_002", "NinjaRope_003", "GoatRope"};
  const auto pNames = QtShell_QEBSupport::GetCallbackNames(uCount);
  // The position comes from subtracting the start of the list from the entry found. Were the name
  // absent, the result would be uCount, one past the last index, and the comparison with each
  // rope's index would show it.
  const int32_t iRopeCallback =
      static_cast<int32_t>(std::find_if(pNames, pNames + uCount,
                                        [](const char* p) { return std::string(p) == "NinjaRopeCreate"; }) -
                           pNames);
  // The ropes are looked up in two ways: by index in the bundle, 17 to 20, which fixes their
  // order, and by name, which reaches the descriptor. A resource put ahead of them in the bundle
  // moves these indices.
  for (uint32_t i = 0; i < 4; ++i) {
    XString strName;
    pGrm->GetBundleResourceName(strName, "bootBundles:/WorldSystem.bdl", 17 + i);
    EXPECT_EQ(strName, XString(kRopes[i]));
    XBaseResourceDescriptor* pRope = pGrm->FindDescriptor(kRopes[i]);
    ASSERT_NE(pRope, nullptr) << kRopes[i];
    ASSERT_TRUE(pRope->GetClass()->IsKindOf(&XMeshDescriptor::c_class)) << kRopes[i];
    EXPECT_EQ(static_cast<XMeshDescriptor*>(pRope)->m_iInitCallbackIndex, iRopeCallback) << kRopes[i];
  }
  // The world's geometry resources build each instance through their
  // callback, and nothing when they load.
  const std::vector<std::string> callbacks(QtShell_QEBSupport::GetCallbackNames(uCount),
                                           QtShell_QEBSupport::GetCallbackNames(uCount) + uCount);
  // Pairs each resource with the callback that must build its instances. The callback list was
  // copied into strings just above so that std::find compares the text; with plain char pointers
  // it would compare addresses.
  const struct {
    const char* pszResource;
    const char* pszCallback;
  } instances[] = {{"WSLandscapeBG", "CreateWSLayerBG"},
                   {"WSLandscapeMID", "CreateWSLayerMID"},
                   {"WSLandscapeFG", "CreateWSLayerFG"},
                   {"WSWaterBack", "CreateWSWaterGeometryBack"},
                   {"WSWaterFront", "CreateWSWaterGeometryFront"},
                   {"Damage", "CreateDamageGeometry"},
                   {"Girder", "CreateGirderGeometry"},
                   {"Collision", "CreateCollisionGeometry"},
                   {"Combine", "CreatePostProcessGeometry"},
                   {"PP_BlurH", "CreatePPBlurHGeometry"},
                   {"PP_BlurV", "CreatePPBlurVGeometry"},
                   {"PP_Sepia", "CreatePPSepiaGeometry"},
                   {"PP_BloomLum", "CreateBloomLumGeometry"},
                   {"PP_BloomCombine", "CreateBloomCombineGeometry"},
                   {"PP_BloomBlurV", "CreateBloomBlurV"},
                   {"PP_BloomBlurH", "CreateBloomBlurH"},
                   {"Fade", "CreateFadeGeometry"}};
  for (const auto& instance : instances) {
    XBaseResourceDescriptor* pDesc = pGrm->FindDescriptor(instance.pszResource);
    ASSERT_NE(pDesc, nullptr) << instance.pszResource;
    ASSERT_TRUE(pDesc->GetClass()->IsKindOf(&XCustomDescriptor::c_class)) << instance.pszResource;
    auto* pCustom = static_cast<XCustomDescriptor*>(pDesc);
    const auto it = std::find(callbacks.begin(), callbacks.end(), instance.pszCallback);
    // Checked before the subtraction below, so that a name missing from the list is reported as
    // such and not as a wrong index.
    ASSERT_NE(it, callbacks.end()) << instance.pszCallback;
    EXPECT_EQ(pCustom->m_iInstanceCallbackIndex, static_cast<int32_t>(it - callbacks.begin()))
        << instance.pszResource;
    // An index of -1 stands for no callback. Together with the check above, this says that the
    // resource builds at each instance's creation and does nothing at load time.
    EXPECT_EQ(pCustom->m_iInitCallbackIndex, -1) << instance.pszResource;
  }
  // The meshes carry the clips their manifest names, each with its length
  // (the creature's logic times its actions by them).
  std::ifstream in(test_support::SourceDataFolder() + "/Bundles/In-Game.bdl.txt", std::ios::binary);
  // Counts the clip lines found. The check after the loop needs at least one, because a manifest
  // that could not be opened would otherwise run the loop zero times and pass.
  uint32_t uClips = 0;
  for (std::string strLine; std::getline(in, strLine);) {
    char acMesh[64] = "", acClip[64] = "";
    float fLength = -1.0f;
    // Lines of any other entry, comments and blanks do not give three values and are skipped. The
    // width 63 leaves room for the closing zero in the 64-byte buffers.
    if (std::sscanf(strLine.c_str(), "clip %63s %63s %f", acMesh, acClip, &fLength) != 3) continue;
    ++uClips;
    XBaseResourceDescriptor* pDesc = pGrm->FindDescriptor(acMesh);
    ASSERT_NE(pDesc, nullptr) << acMesh;
    ASSERT_TRUE(pDesc->GetClass()->IsKindOf(&XMeshDescriptor::c_class)) << acMesh;
    // Starts at -1, which no manifest can ask for, as a clip's length must be 0 or more. A lookup
    // that left the value untouched would therefore fail the comparison.
    float fLoaded = -1.0f;
    EXPECT_EQ(static_cast<XMeshDescriptor*>(pDesc)->GetAnimationLength(acClip, &fLoaded), 0) << acClip;
    // The floats are compared exactly: the length must come through the bundle unchanged, with no
    // rounding allowed on the way.
    EXPECT_EQ(fLoaded, fLength) << acClip;
  }
  EXPECT_GT(uClips, 0u);
  XBaseResourceDescriptor* pZarn = pGrm->FindDescriptor("Zarn");
  ASSERT_NE(pZarn, nullptr);
  EXPECT_NE(static_cast<XMeshDescriptor*>(pZarn)->FindGraphObject(), nullptr);
  // The meshes carry the locators their manifest names, each a group below
  // its parent (the root or a locator above it) at its offset, as it loads,
  // and the models' locators rest where their sources put them.
  std::ifstream locators(test_support::SourceDataFolder() + "/Bundles/In-Game.bdl.txt", std::ios::binary);
  // The manifest is read a second time from its start, now for the locator lines.
  uint32_t uLocators = 0;
  for (std::string strLine; std::getline(locators, strLine);) {
    char acMesh[64] = "", acName[64] = "", acParent[64] = "";
    float afOffset[3] = {0.0f, 0.0f, 0.0f};
    const int iWords = std::sscanf(strLine.c_str(), "locator %63s %63s %f %f %f %63s", acMesh, acName,
                                   &afOffset[0], &afOffset[1], &afOffset[2], acParent);
    // Five values are a locator without a parent, six one with a parent; fewer mean another kind
    // of line.
    if (iWords < 5) continue;
    ++uLocators;
    XMatrix43f mAt, mParent;
    const auto* pMesh = static_cast<const XMeshDescriptor*>(pGrm->FindDescriptor(acMesh));
    ASSERT_NE(pMesh, nullptr) << acMesh;
    ASSERT_TRUE(MeshLocator::FindRestTransform(pMesh, acName, mAt)) << acMesh << " " << acName;
    // With a parent, the expected place is the parent's rest translation plus the offset: a parent
    // at (1, 2, 3) and an offset of (4, 0, 0) give (5, 2, 3). Without one, mParent stays as
    // constructed and the offset alone is expected. Only translations are added, so the check
    // holds for parents that neither turn nor scale.
    if (iWords == 6) {
      ASSERT_TRUE(MeshLocator::FindRestTransform(pMesh, acParent, mParent)) << acParent;
    }
    EXPECT_EQ(mAt.GetTranslation(),
              (XVector3f{mParent.m41 + afOffset[0], mParent.m42 + afOffset[1], mParent.m43 + afOffset[2]}))
        << acMesh << " " << acName;
  }
  // The held equipment the content tool makes keeps its muzzles, breech
  // and bat tip where the game has always found them, as they load.
  const struct {
    const char* pszMesh;
    const char* pszLocator;
    XVector3f at;
  } held[] = {{"Shotgun", "muzzleLocator", {16.0f, 1.0f, 0.0f}},
              {"Shotgun", "cartridgeLocator", {3.0f, 1.0f, 0.0f}},
              {"BlowTorch", "muzzleLocator", {10.0f, 0.0f, 0.0f}},
              {"BaseballBat", "batTipLocator", {18.0f, 3.0f, 0.0f}},
              {"Bazooka", "muzzleLocator", {14.0f, 2.0f, 0.0f}}};
  for (const auto& h : held) {
    ++uLocators;
    XMatrix43f mAt;
    const auto* pMesh = static_cast<const XMeshDescriptor*>(pGrm->FindDescriptor(h.pszMesh));
    ASSERT_NE(pMesh, nullptr) << h.pszMesh;
    ASSERT_TRUE(MeshLocator::FindRestTransform(pMesh, h.pszLocator, mAt)) << h.pszMesh << " " << h.pszLocator;
    EXPECT_EQ(mAt.GetTranslation(), h.at) << h.pszMesh << " " << h.pszLocator;
  }
  EXPECT_GT(uLocators, 0u);
  // Equipment hangs at the creature's hand; the burning fist just ahead of
  // it.
  XMatrix43f mFist;
  const auto* pZarnMesh = static_cast<const XMeshDescriptor*>(pZarn);
  ASSERT_TRUE(MeshLocator::FindRestTransform(pZarnMesh, "FireLocator", mFist));
  EXPECT_EQ(mFist.GetTranslation(), (XVector3f{9.0f, 6.0f, 0.0f}));
  // An unknown locator must be reported as false. The equipment check below depends on this, since
  // it takes true to mean that the locator exists.
  EXPECT_FALSE(MeshLocator::FindRestTransform(pZarnMesh, "NoSuchLocator", mFist));
  // Every mesh the equipment's data names is in the bundles, and every
  // locator it hangs something at is on the mesh the creature holds or on
  // the creature itself: the held mesh, the melee secondary mesh (the
  // flaming bat's flame at the bat's tip), the muzzle and cartridge meshes
  // and the fire punch's flame.
  uint32_t uNamed = 0;
  bool bBatTip = false;
  // The script data system is started before the first Parse and shut down after the loop. Each
  // file's root is held inside the loop body, so it is let go before the shutdown.
  QebScript::Datum::InitSystem();
  for (const auto& entry :
       std::filesystem::directory_iterator(test_support::SourceDataFolder() + "/Scripts/equip")) {
    const std::string strStem = entry.path().stem().string();
    // Only equipment definitions are wanted: other file types, the shared defaults and the files
    // that begin with EquipEnabled are passed over. The order in which a directory is walked is
    // not fixed, so nothing below relies on it.
    if (entry.path().extension() != ".txt" || strStem == "defaults" || strStem.starts_with("EquipEnabled"))
      continue;
    std::ifstream file(entry.path(), std::ios::binary);
    const std::string strText((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    QebPtr<QebScript::Datum> pRoot =
        QebScript::Datum::Parse(strStem.c_str(), strText.data(), strText.data() + strText.size());
    ASSERT_TRUE(pRoot) << strStem;
    // Gives the text under a key, or an empty string when the lookup fails or yields null. Callers
    // take empty to mean that the equipment does not use that feature, so an absent key is never
    // an error here.
    const auto text = [&](const char* pszKey) {
      const char* psz = nullptr;
      return QebScript::AsText(pRoot.Get(), pszKey, psz) >= 0 && psz != nullptr ? std::string(psz)
                                                                                : std::string();
    };
    const std::string strHeld = text("Poser.ResourceMesh");
    // Counts every name it is asked about, found or not, so the total checked after the loop shows
    // that the keys were really present in the data.
    const auto hasMesh = [&](const std::string& strMesh) {
      ++uNamed;
      return pGrm->FindDescriptor(strMesh.c_str()) != nullptr;
    };
    // Tries the held mesh first and the creature second. Equipment that holds no mesh gives a null
    // pointer, the first half is then skipped, and only the creature's locators can satisfy it.
    const auto hasLocator = [&](const std::string& strLocator) {
      ++uNamed;
      XMatrix43f m;
      const auto* pHeld = static_cast<const XMeshDescriptor*>(
          strHeld.empty() ? nullptr : pGrm->FindDescriptor(strHeld.c_str()));
      return (pHeld != nullptr && MeshLocator::FindRestTransform(pHeld, strLocator.c_str(), m)) ||
             MeshLocator::FindRestTransform(pZarnMesh, strLocator.c_str(), m);
    };
    if (!strHeld.empty()) {
      EXPECT_TRUE(hasMesh(strHeld)) << strStem << " holds " << strHeld;
    }
    for (const char* pszMesh :
         {"Gadget.SecondaryMesh", "Gadget.MuzzleQeb.Mesh", "Gadget.CartridgeQeb.Mesh", "Gadget.FireMeshName"})
      if (const std::string strMesh = text(pszMesh); !strMesh.empty()) {
        EXPECT_TRUE(hasMesh(strMesh)) << strStem << " " << pszMesh << " " << strMesh;
      }
    for (const char* pszLocator :
         {"Gadget.SecondaryMeshLocator", "Gadget.MuzzleQeb.Locator", "Gadget.CartridgeQeb.Locator"})
      if (const std::string strLocator = text(pszLocator); !strLocator.empty()) {
        EXPECT_TRUE(hasLocator(strLocator)) << strStem << " " << pszLocator << " " << strLocator;
        // Remembers that the flaming bat was seen with exactly this locator. The checks above
        // would also pass if its file named another valid locator or none at all.
        bBatTip = bBatTip || (strStem == "FlamingBaseballBat" && strLocator == "batTipLocator");
      }
  }
  QebScript::Datum::ShutdownSystem();
  // A floor on the names checked. An emptied folder or renamed keys would leave every check above
  // with nothing to do, and this catches it.
  EXPECT_GT(uNamed, 8u);
  EXPECT_TRUE(bBatTip) << "the flaming bat's flame hangs at the bat's tip";
  // Each bundle is unloaded by the path it was loaded under. After the last one no registered name
  // may be left; a remaining name means that some resource was not taken out of the manager with
  // its bundle.
  for (const BootBundles::File& file : files) {
    if (file.strName.ends_with(".bdl")) {
      EXPECT_EQ(pGrm->UnloadBundleByName(("bootBundles:/" + file.strName).c_str()), 0) << file.strName;
    }
  }
  EXPECT_EQ(pGrm->GetNumRegisteredNames(), 0u);

  // The library holds the world passes' and the post-processor's programs
  // with their GLSL text.
  const BootBundles::File* pLibrary = BootBundlesFind(files, "ShaderProgLibrary.qeb");
  ASSERT_NE(pLibrary, nullptr);
  // The shader library is loaded by path and not from memory, so its bytes go to a file in the
  // working directory first; the last line of the test removes it.
  const std::string strPath = "BootBundlesTest.ShaderProgLibrary.qeb";
  // The stream is a temporary, destroyed at the end of this statement. That flushes and closes the
  // file before the manager opens it; a named stream still open at that point might leave the end
  // of the data unwritten.
  std::ofstream(strPath, std::ios::binary)
      .write(reinterpret_cast<const char*>(pLibrary->bytes.data()),
             static_cast<std::streamsize>(pLibrary->bytes.size()));
  ASSERT_EQ(pGrm->LoadShaderLibrary(strPath.c_str()), 0);
  // An exact count, so adding or removing a program in the library's manifest means changing it
  // here.
  EXPECT_EQ(pGrm->GetShaderProgramCount(), 32u);
  // With the post-processor's full-screen programs, the fade's, the movie
  // quad's, the anti-aliasing's, the rope's and those of plain shapes.
  for (const char* pszName :
       {"Root.System.FinalPassF.Frag", "Root.Effects.PP_SepiaF.Frag", "Root.Effects.FXAAF.Frag",
        "Root.Effects.MovieV.Vert", "Root.Effects.MovieF.Frag", "Root.Effects.PP_BloomCombine.Frag",
        "Root.Effects.PP_BlurVerticalF.Frag", "Root.Effects.FadeV.Vert", "Root.Effects.FadeF.Frag",
        "Root.Content.CelV.Vert", "Root.Content.CelF.Frag", "Root.Content.CelTexV.Vert",
        "Root.Content.CelTexF.Frag", "Root.Content.CelSkinV.Vert", "Root.Content.CelSeeF.Frag",
        "Root.UI.UI_Trans_Emis.Vert", "Root.UI.UI_Trans_Emis.Frag", "Root.Particles.ParticleV.Vert",
        "Root.Particles.ParticleF.Frag"})
    EXPECT_NE(pGrm->FindShaderProgram(pszName), nullptr) << pszName;
  IXUnknown* pProg = pGrm->FindShaderProgram("Root.System.WSDamageV.Vert");
  ASSERT_NE(pProg, nullptr);
  auto* pVertex = static_cast<XPsProg*>(XContainerFromUnknown(pProg));
  EXPECT_TRUE(pVertex->GetClass()->IsKindOf(&XPsVertProg::c_class));
  // A program may carry sources for several languages, so the GLSL one is asked for by its
  // language. Finding "main" in it shows that the text itself was stored and not just the
  // program's name.
  const XPSShaderSource* pSource = pVertex->FindShaderSource(kPsProgLanguage_GLSL);
  ASSERT_NE(pSource, nullptr);
  EXPECT_NE(std::string(pSource->m_Program.c_str()).find("main"), std::string::npos);
  std::remove(strPath.c_str());
}

// The collision masks' picture comes out of the In-Game bundle through the
// resource manager as the same one-bit picture as its PNG source.
TEST(QtShellBootBundlesTest, TheMasksSpriteSetGivesTheSameOneBitPictureAsItsPngSource) {
  BootBundles::StartClasses();
  const std::vector<BootBundles::File> files = BootBundlesFromSources();
  // The loader asks the process's manager, as the program's does.
  XGraphicalResourceManager* pGrm = QebGetGraphicalResourceManager();
  ASSERT_NE(pGrm, nullptr);
  const char* const pszBundle = "masksTest:/In-Game.bdl";
  // Order matters: the string table is loaded before the bundle whose resources refer to it.
  for (const char* pszName : {"BundleStrings.qeb", "In-Game.bdl"}) {
    const BootBundles::File* pFile = BootBundlesFind(files, pszName);
    ASSERT_NE(pFile, nullptr) << pszName;
    const std::string strPath = pFile->strName.ends_with(".qeb") ? std::string(pszName) : pszBundle;
    const uint32_t uSize = static_cast<uint32_t>(pFile->bytes.size());
    ASSERT_EQ(pFile->strName.ends_with(".qeb")
                  ? pGrm->LoadBundleStrings(pszName, pFile->bytes.data(), uSize)
                  : pGrm->LoadBundleFile(strPath.c_str(), pFile->bytes.data(), uSize),
              0)
        << pszName;
  }
  CollisionMasks::Picture loaded;
  // The result is kept and asserted only after the unload. An ASSERT here would return at once and
  // leave this bundle in the process's manager for the tests that follow.
  const bool bLoaded = CollisionMasks::LoadPictureFromResources(loaded);
  pGrm->FlushPendingFrees();
  // The picture is used after its bundle is gone, so it must hold its own copy of the texels.
  // Comparing it below also exercises that.
  EXPECT_EQ(pGrm->UnloadBundle(pszBundle), 0);
  ASSERT_TRUE(bLoaded);

  std::ifstream in(test_support::SourceDataFolder() + "/Textures/Masks.png", std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  XImageRef pSource(XImage::Create());
  ASSERT_EQ(ReadPNGFromMemory(pSource.get(), bytes.data(), static_cast<uint32_t>(bytes.size())), 0);
  CollisionMasks::Picture source;
  ASSERT_TRUE(CollisionMasks::PictureFromImage(pSource.get(), source));
  // Both pictures go through the same conversion to one bit, so a difference between them can come
  // only from the way the picture was packed and loaded.
  const auto pFromResource = CollisionMasks::MakeOneBitPicture(loaded);
  const auto pFromSource = CollisionMasks::MakeOneBitPicture(source);
  ASSERT_NE(pFromResource, nullptr);
  ASSERT_NE(pFromSource, nullptr);
  // The loops below run over fixed bounds of 1024 x 128, so both sizes have to be certain before a
  // pixel is read.
  ASSERT_EQ(pFromResource->GetWidth(), 1024);
  ASSERT_EQ(pFromResource->GetHeight(), 128);
  ASSERT_EQ(pFromSource->GetWidth(), 1024);
  ASSERT_EQ(pFromSource->GetHeight(), 128);
  uint32_t uSet = 0, uDiffer = 0;
  for (int32_t y = 0; y < 128; ++y)
    for (int32_t x = 0; x < 1024; ++x) {
      uSet += pFromSource->GetPixel(x, y);
      uDiffer += pFromResource->GetPixel(x, y) != pFromSource->GetPixel(x, y) ? 1u : 0u;
    }
  // Two blank pictures would also agree in every pixel; at least one set pixel is needed for the
  // comparison to mean anything.
  EXPECT_GT(uSet, 0u);
  EXPECT_EQ(uDiffer, 0u);
}

// A bitmap entry cuts its picture into equal frames: the descriptor's
// layout, one cell of its sprite shader a frame (frame 0 at the top left, in
// rows) and the picture as the shader's sheet, loaded as the game loads it.
TEST(QtShellBootBundlesTest, ABitmapEntryCutsItsPictureIntoCellsOfItsSpriteShader) {
  BootBundles::StartClasses();
  // Stands in for the data folder and knows a single path. A request for any other file is
  // answered false, as for a file that cannot be read.
  const auto read = [](const std::string& strPath, std::string& rText) {
    if (strPath != "Textures/Sheet.png") return false;
    rText = SheetPng();
    return true;
  };
  std::vector<BootBundles::File> files;
  std::string strError;
  // The manifests are given as pairs of name and text. The two numbers of the bitmap entry are the
  // frames across and the frames from top to bottom.
  ASSERT_TRUE(BootBundles::Build(
      {{"BundleStrings.qeb", "bundle Sheets\n"}, {"Sheets.bdl", "bitmap SheetTest Textures/Sheet.png 4 2\n"}},
      read, files, strError))
      << strError;
  XGraphicalResourceManager* pGrm = QebGetGraphicalResourceManager();
  ASSERT_NE(pGrm, nullptr);
  const BootBundles::File* pBundle = BootBundlesFind(files, "Sheets.bdl");
  ASSERT_NE(pBundle, nullptr);
  const char* const pszBundle = "sheetsTest:/Sheets.bdl";
  ASSERT_EQ(
      pGrm->LoadBundleFile(pszBundle, pBundle->bytes.data(), static_cast<uint32_t>(pBundle->bytes.size())),
      0);
  XBaseResourceDescriptor* pFound = pGrm->FindDescriptor("SheetTest");
  ASSERT_NE(pFound, nullptr);
  ASSERT_EQ(pFound->GetType(), kRDT_Bitmap);
  auto* pBitmap = static_cast<XBitmapDescriptor*>(pFound);
  EXPECT_TRUE(pBitmap->IsLoaded());
  // The descriptor must carry both the picture's size and what follows from the cut: 64 / 4 = 16
  // wide, 32 / 2 = 16 high and 4 * 2 = 8 frames.
  EXPECT_EQ(pBitmap->m_ImageWidth, 64u);
  EXPECT_EQ(pBitmap->m_ImageHeight, 32u);
  EXPECT_EQ(pBitmap->m_FramesAcross, 4u);
  EXPECT_EQ(pBitmap->m_FramesUp, 2u);
  EXPECT_EQ(pBitmap->m_FrameWidth, 16u);
  EXPECT_EQ(pBitmap->m_FrameHeight, 16u);
  EXPECT_EQ(pBitmap->m_NumFrames, 8u);
  EXPECT_EQ(pBitmap->m_Flags, 0x20u);
  XPsTexFont* pShader = pBitmap->GetSpriteShader();
  ASSERT_NE(pShader, nullptr);
  EXPECT_EQ((pShader->m_Flags >> 1) & 3u, 1u);  // blended
  // One coordinate and one size a frame. The counts are asserted because entry 5 is read from both
  // arrays next.
  ASSERT_EQ(XArrayCount<XCoord2f>(pShader->m_CharCoords), 8u);
  ASSERT_EQ(XArrayCount<XVector2f>(pShader->m_CharSizes), 8u);
  // Frame 5 lies in column 5 % 4 = 1 and row 5 / 4 = 1, so its cell starts at 1 / 4 across and 1 /
  // 2 down. Every cell is 1 / 4 wide and 1 / 2 high in the picture's own 0 to 1 range. A frame off
  // the first row and column is used so that swapped axes or a wrong row order would show.
  EXPECT_FLOAT_EQ(XArrayData<XCoord2f>(pShader->m_CharCoords)[5].x, 0.25f);
  EXPECT_FLOAT_EQ(XArrayData<XCoord2f>(pShader->m_CharCoords)[5].y, 0.5f);
  EXPECT_FLOAT_EQ(XArrayData<XVector2f>(pShader->m_CharSizes)[5].x, 0.25f);
  EXPECT_FLOAT_EQ(XArrayData<XVector2f>(pShader->m_CharSizes)[5].y, 0.5f);
  XOglTextureMap* pMap = pBitmap->GetImage();
  ASSERT_NE(pMap, nullptr);
  ASSERT_NE(pMap->m_Texture, nullptr);
  // The texture stays whole at 64 x 32. The frames exist only as coordinates into it.
  EXPECT_EQ(pMap->m_Texture->m_Width, 64u);
  EXPECT_EQ(pMap->m_Texture->m_Height, 32u);
  ASSERT_NE(pShader->m_Prototype, nullptr);
  EXPECT_EQ(XSListCount(pShader->m_Prototype->m_Programs), 2u);
  EXPECT_EQ(pGrm->UnloadBundle(pszBundle), 0);
}

// The particle shader library: one particle shape a pair the effects'
// emitters name, each the particle programs over its own picture of the
// particle sheet (painted: clear at the corner, seen in the middle), with
// the view's matrix and the tint.
TEST(QtShellBootBundlesTest, TheParticleShaderLibraryHoldsAShapeAPairWithItsPictureOfTheSheet) {
  const std::vector<BootBundles::File> files = BootBundlesFromSources();
  const BootBundles::File* pFile = BootBundlesFind(files, "ParticleShaders.qeb");
  ASSERT_NE(pFile, nullptr);
  QebPtr<IXUnknown> pLoaded;
  // This library is read as a plain object, with no resource manager involved. pLoaded keeps the
  // root alive, and the children, shaders and pictures reached below are borrowed from it.
  ASSERT_EQ(QebLoadObjectFromMemory(pFile->bytes.data(), static_cast<uint32_t>(pFile->bytes.size()),
                                    pLoaded.GetAddressOf()),
            0);
  XContainer* pRoot = XContainerFromUnknown(pLoaded.Get());
  ASSERT_TRUE(pRoot != nullptr && pRoot->GetClass()->IsKindOf(&XGroup::c_class));
  QebArray* pChildren = static_cast<XGroup*>(pRoot)->m_Children;
  std::vector<std::string> names;
  uint32_t sets = 0;
  for (uint32_t i = 0; i < XSListCount(pChildren); ++i) {
    auto* pShape = static_cast<XPsShape*>(XSListEntry(pChildren, i));
    ASSERT_TRUE(pShape->GetClass()->IsKindOf(&XPsShape::c_class));
    names.emplace_back(pShape->m_Name.c_str());
    SCOPED_TRACE(names.back());
    EXPECT_EQ(pShape->m_pGeometry, nullptr) << "each emitter gives its own particle set";
    ASSERT_TRUE(pShape->m_pShader != nullptr &&
                pShape->m_pShader->GetClass()->IsKindOf(&XPsShaderInstance::c_class));
    auto* pShader = static_cast<XPsShaderInstance*>(pShape->m_pShader);
    // The count comes before the two lookups by index. The vertex program must be entry 0 and the
    // fragment program entry 1, and both are held as references by name, to be found in the shader
    // library.
    ASSERT_EQ(XSListCount(pShader->m_Prototype->m_Programs), 2u);
    EXPECT_EQ(static_cast<XPsProgReference*>(XSListEntry(pShader->m_Prototype->m_Programs, 0))->m_Name,
              XString("Root.Particles.ParticleV.Vert"));
    EXPECT_EQ(static_cast<XPsProgReference*>(XSListEntry(pShader->m_Prototype->m_Programs, 1))->m_Name,
              XString("Root.Particles.ParticleF.Frag"));
    EXPECT_EQ(XSListCount(pShader->m_Uniforms), 2u);
    ASSERT_EQ(XSListCount(pShader->m_Textures), 1u);
    auto* pPicture = static_cast<XPsTextureReference*>(XSListEntry(pShader->m_Textures, 0));
    EXPECT_EQ(pPicture->m_PsParameterName, XString("ParticleSheet"));
    const auto* pImage =
        static_cast<const XImage*>(static_cast<XOglTextureMap*>(pPicture->m_TextureMap)->m_Texture);
    ASSERT_NE(pImage, nullptr);
    // A still is one 64-pixel picture; a sprite set 4 x 4 frames of 32
    // pixels, the first at the top left (the image's rows run bottom up).
    const bool bSet = pImage->m_Width == 128u;
    ASSERT_EQ(pImage->m_Width, bSet ? 128u : 64u);
    ASSERT_EQ(pImage->m_Height, pImage->m_Width);
    // uMiddle is the centre of the part looked at: 16 in a set, the middle of its first 32-pixel
    // frame, and 32 in a still.
    const uint32_t uSize = pImage->m_Width, uMiddle = bSet ? 16u : 32u;
    const uint8_t* pTexels = static_cast<const uint8_t*>(pImage->GetData());
    EXPECT_EQ(pTexels[3], 0u) << "the corner is clear";
    // Reads the alpha uMiddle rows below the top. As rows run bottom up, a set's row is 128 - 1 -
    // 16 = 111 and its texel 111 * 128 + 16 = 14224; a still's row is 64 - 1 - 32 = 31 and its
    // texel 31 * 64 + 32 = 2016.
    EXPECT_GT(pTexels[((uSize - 1u - uMiddle) * uSize + uMiddle) * 4u + 3u], 0u) << "the middle is seen";
    sets += bSet ? 1u : 0u;
  }
  EXPECT_EQ(sets, 6u) << "the smoke, dust, fire, ground, water and flame are sprite sets";
  // Every pair an emitter definition of the game names.
  for (const char* pszName :
       {"PS_Smoke_SmokePuff", "PS_Smoke_DustPuff", "PS_Spark_FireBall", "PS_Spark_SparkGlow",
        "PS_Spark_Sparkle", "PS_Glow_LightBeam", "PS_Smoke_Debris", "PS_Smoke_WaterDrop", "PS_Spark_Flame"})
    EXPECT_NE(std::find(names.begin(), names.end(), pszName), names.end()) << pszName;
}

// Feeds small manifests to the builder with a reader that serves files from strings, so no case
// touches the disk. Each bad one must fail with its exact message; then come a manifest that must
// succeed, and RTG meshes whose log lines are compared.
TEST(QtShellBootBundlesTest, ABadManifestIsRefusedWithItsLineAndReason) {
  // Goes with every case. It knows one callback, CreateRootNode, so a case that names
  // CreateNothing fails for that reason and not for want of a table.
  const std::string strTables = "bundle A\ncallback CreateRootNode\n";
  const auto read = [](const std::string& strPath, std::string& rText) {
    if (strPath == "Models/Bad.rtg") {
      rText = "HEADER_TITLE Bad\nBOGUS 1\n";
      return true;
    }
    if (strPath == "Models/One.rtg") {
      // The smallest useful model: one node, three vertices and one polygon. The log lines
      // expected at the end, "1 nodes, 1 triangles", are these counts.
      rText =
          "MATERIAL_LIST 1\nMATERIAL 0\nEND_MATERIAL_LIST\nHIERARCHY_LIST H 1\n0 t A\nrPiv: 0 0 0\n"
          "END_HIERARCHY_LIST\nOBJECT_START A v3 n0 t0 p1\nUSES_MATERIAL 0\nVERTEX\n0 0 0 0\n1 1 0 0\n2 0 1 "
          "0\n"
          "COLOR\n0 9 9 9 255\n1 9 9 9 255\n2 9 9 9 255\nPOLYGON\n0 v 0 1 2\nOBJECT_END\n";
      return true;
    }
    if (strPath == "Textures/Sheet.png") {
      rText = SheetPng();
      return true;
    }
    if (strPath == "Particles/Sheet.txt") {
      rText = "Puff puff 0.5 0.2\n";
      return true;
    }
    if (strPath == "Particles/Broken.txt") {
      // Has the right number of words, but "cube" is not one of the picture kinds, so the sheet
      // itself is refused, with its own name and line inside the manifest's message.
      rText = "Puff cube 0.5 0.2\n";
      return true;
    }
    // Every path not served above ends here as unreadable, which is what the cases with None.png,
    // None.rtg, None.txt and B.vert need.
    if (strPath != "Shaders/A.vert") return false;
    rText = "void main() {}";
    return true;
  };
  const struct {
    // Given without ".txt", which the messages add. The suffix decides what may stand inside:
    // "null X" is refused in A.qeb because a bundle's manifest ends in .bdl, and a particle shader
    // is refused in P.bdl because a shader library's ends in .qeb.
    const char* pszName;
    // The order of lines counts: a clip or locator must come after its mesh, and a parent locator
    // before its child on the same mesh. So "locator X L 1 2 3 L" is refused, as L is not yet
    // known when its own line is read, and a P that belongs to mesh Y is no parent for a locator
    // of X.
    const char* pszText;
    const char* pszError;
  } cases[] = {
      {"A.bdl", "custom X CreateNothing\n",
       "A.bdl.txt: line 1: the callback CreateNothing is not in BundleStrings.qeb"},
      {"A.bdl", "# fine\nnull X\nnull X\n", "A.bdl.txt: line 3: the resource X is named twice"},
      {"A.bdl", "null X\nvertex P Shaders/A.vert\n",
       "A.bdl.txt: line 2: \"vertex\" does not belong with the entries above"},
      {"A.bdl", "sprite X\n", "A.bdl.txt: line 1: unknown entry \"sprite\""},
      {"A.bdl", "bitmap X\n", "A.bdl.txt: line 1: \"bitmap\" takes 4 word(s)"},
      {"A.bdl", "spriteset X art:Star.png\n",
       "A.bdl.txt: line 1: the UI art Content/UI/UiArt.txt or the style cannot be read"},
      {"A.bdl", "bitmap X painted:Textures/None.png 1 1\n",
       "A.bdl.txt: line 1: the texture table Content/Textures/Textures.txt or the style cannot be read"},
      {"A.bdl", "bitmap X Textures/None.png 4 2\n",
       "A.bdl.txt: line 1: the picture Textures/None.png cannot be read as a PNG file"},
      {"A.bdl", "bitmap X Textures/Sheet.png 3 2\n",
       "A.bdl.txt: line 1: the bitmap X cannot be cut into 3 x 2 equal frames (at most 256) of its 64 x 32 "
       "picture"},
      {"A.bdl", "bitmap X Textures/Sheet.png 0 2\n",
       "A.bdl.txt: line 1: the bitmap X cannot be cut into 0 x 2 equal frames (at most 256) of its 64 x 32 "
       "picture"},
      {"A.bdl", "mesh X Y Z\n", "A.bdl.txt: line 1: \"mesh\" takes 1 or 2 word(s)"},
      {"A.bdl", "mesh\n", "A.bdl.txt: line 1: \"mesh\" takes 1 or 2 word(s)"},
      {"A.bdl", "mesh X CreateNothing\n",
       "A.bdl.txt: line 1: the callback CreateNothing is not in BundleStrings.qeb"},
      {"A.bdl", "mesh X\nclip X A\n", "A.bdl.txt: line 2: \"clip\" takes 3 word(s)"},
      {"A.bdl", "mesh X\nclip Y A 1\n", "A.bdl.txt: line 2: the clip A names no mesh above it (Y)"},
      {"A.bdl", "clip X A 1\nmesh X\n", "A.bdl.txt: line 1: the clip A names no mesh above it (X)"},
      {"A.bdl", "null X\nclip X A 1\n", "A.bdl.txt: line 2: the clip A names no mesh above it (X)"},
      {"A.bdl", "mesh X\nclip X A -0.5\n",
       "A.bdl.txt: line 2: the clip A lasts \"-0.5\", not a number of seconds of 0 or more"},
      {"A.bdl", "mesh X\nclip X A 1s\n",
       "A.bdl.txt: line 2: the clip A lasts \"1s\", not a number of seconds of 0 or more"},
      {"A.bdl", "mesh X\nclip X A nan\n",
       "A.bdl.txt: line 2: the clip A lasts \"nan\", not a number of seconds of 0 or more"},
      {"A.bdl", "mesh X\nclip X A inf\n",
       "A.bdl.txt: line 2: the clip A lasts \"inf\", not a number of seconds of 0 or more"},
      {"A.bdl", "mesh X\nclip X A 1\nmesh Y\nclip Y A 1\nclip X A 2\n",
       "A.bdl.txt: line 5: the clip A of X is named twice"},
      {"A.bdl", "mesh X\nlocator X L 1 2\n", "A.bdl.txt: line 2: \"locator\" takes 5 or 6 word(s)"},
      {"A.bdl", "mesh X\nlocator X L 1 2 3 P Q\n", "A.bdl.txt: line 2: \"locator\" takes 5 or 6 word(s)"},
      {"A.bdl", "locator X L 1 2 3\nmesh X\n", "A.bdl.txt: line 1: the locator L names no mesh above it (X)"},
      {"A.bdl", "mesh X\nlocator X L 1 two 3\n",
       "A.bdl.txt: line 2: the locator L lies at \"two\", not a finite number"},
      {"A.bdl", "mesh X\nlocator X L 1 2 inf\n",
       "A.bdl.txt: line 2: the locator L lies at \"inf\", not a finite number"},
      {"A.bdl", "mesh X\nlocator X L 1 2 3\nlocator X L 0 0 0\n",
       "A.bdl.txt: line 3: the locator L of X is named twice"},
      {"A.bdl", "mesh X\nmesh Y\nlocator Y P 0 0 0\nlocator X L 1 2 3 P\n",
       "A.bdl.txt: line 4: the locator L hangs under P, no locator of X above it"},
      {"A.bdl", "mesh X\nlocator X L 1 2 3 L\n",
       "A.bdl.txt: line 2: the locator L hangs under L, no locator of X above it"},
      {"A.bdl", "null\n", "A.bdl.txt: line 1: \"null\" takes 1 word(s)"},
      {"A.bdl", "rtg X\n", "A.bdl.txt: line 1: \"rtg\" takes 2 word(s) and its options"},
      {"A.bdl", "null X\nrtg Y Models/One.rtg flatten squash\n",
       "A.bdl.txt: line 2: unknown rtg option \"squash\""},
      {"A.bdl", "rtg Y Models/One.rtg quantise\n",
       "A.bdl.txt: line 1: the rtg option \"quantise\" takes 1 argument(s)"},
      {"A.bdl", "rtg Y Models/One.rtg quantise 6\n",
       "A.bdl.txt: line 1: Y: \"quantise\" takes a target of 3, 4, 5, 9 or 10, not \"6\""},
      {"A.bdl", "rtg Y Models/One.rtg flatten interleave flatten\n",
       "A.bdl.txt: line 1: the rtg option \"flatten\" is given twice"},
      {"A.bdl", "null X\nrtg Y Models/None.rtg\n",
       "A.bdl.txt: line 2: the RTG file Models/None.rtg cannot be read"},
      {"A.bdl", "rtg X Models/Bad.rtg\n",
       "A.bdl.txt: line 1: Models/Bad.rtg: RTG File(2) : Exception: Parse error"},
      {"A.bdl", "rtg X Models/One.rtg\nrtg X Models/One.rtg\n",
       "A.bdl.txt: line 2: the resource X is named twice"},
      {"A.bdl", "custom X\n", "A.bdl.txt: line 1: \"custom\" takes 2 or 3 word(s)"},
      {"A.bdl", "custom X CreateRootNode CreateRootNode CreateRootNode\n",
       "A.bdl.txt: line 1: \"custom\" takes 2 or 3 word(s)"},
      {"A.bdl", "custom X CreateRootNode CreateNothing\n",
       "A.bdl.txt: line 1: the callback CreateNothing is not in BundleStrings.qeb"},
      {"A.bdl", "instance X\n", "A.bdl.txt: line 1: \"instance\" takes 2 word(s)"},
      {"A.bdl", "instance X CreateNothing\n",
       "A.bdl.txt: line 1: the callback CreateNothing is not in BundleStrings.qeb"},
      {"A.bdl", "custom X CreateRootNode\ninstance X CreateRootNode\n",
       "A.bdl.txt: line 2: the resource X is named twice"},
      {"A.bdl", "# nothing\n\n", "A.bdl.txt: no entry"},
      {"A.qeb", "null X\n", "A.qeb.txt: a bundle's manifest is named <name>.bdl.txt"},
      {"A.bdl", "bundle B\n", "A.bdl.txt: string tables belong in BundleStrings.qeb.txt"},
      {"L.qeb", "vertex P Shaders/B.vert\n", "L.qeb.txt: line 1: the source Shaders/B.vert cannot be read"},
      {"P.qeb", "particleshader PS_A V F Particles/Sheet.txt\n",
       "P.qeb.txt: line 1: \"particleshader\" takes 5 word(s)"},
      {"P.qeb", "particleshader PS_A V F Particles/None.txt Puff\n",
       "P.qeb.txt: line 1: the particle sheet Particles/None.txt cannot be read"},
      {"P.qeb", "particleshader PS_A V F Particles/Broken.txt Puff\n",
       "P.qeb.txt: line 1: Particles/Broken.txt: line 1: not \"<name> "
       "<puff|fire|glow|star|beam|flake|chip|drop|flame> <softness 0..1> <grain 0..1> [<frames 1|16>]\""},
      {"P.qeb", "particleshader PS_A V F Particles/Sheet.txt Smoke\n",
       "P.qeb.txt: line 1: the particle sheet Particles/Sheet.txt has no picture Smoke"},
      {"P.qeb",
       "particleshader PS_A V F Particles/Sheet.txt Puff\nparticleshader PS_A V F Particles/Sheet.txt Puff\n",
       "P.qeb.txt: line 2: the particle shader PS_A is given twice"},
      {"P.bdl", "particleshader PS_A V F Particles/Sheet.txt Puff\n",
       "P.bdl.txt: a shader library's manifest is named <name>.qeb.txt"},
      {"P.qeb", "vertex P Shaders/A.vert\nparticleshader PS_A V F Particles/Sheet.txt Puff\n",
       "P.qeb.txt: line 2: \"particleshader\" does not belong with the entries above"},
      {"A.bdl", "spriteset X Y Z\n", "A.bdl.txt: line 1: \"spriteset\" takes 1 or 2 word(s)"},
      {"A.bdl", "spriteset X Textures/None.png\n",
       "A.bdl.txt: line 1: the picture Textures/None.png cannot be read as a PNG file"},
      {"A.bdl", "null Y\nspriteset X Shaders/A.vert\n",
       "A.bdl.txt: line 2: the picture Shaders/A.vert cannot be read as a PNG file"},
  };
  for (const auto& c : cases) {
    // The outputs are new for each case, so a message left by one cannot satisfy the next.
    std::vector<BootBundles::File> files;
    std::string strError;
    EXPECT_FALSE(
        BootBundles::Build({{"BundleStrings.qeb", strTables}, {c.pszName, c.pszText}}, read, files, strError))
        << c.pszText;
    // The whole message is compared, so a change of wording in the builder has to be made here
    // too.
    EXPECT_EQ(strError, c.pszError) << c.pszText;
  }
  std::vector<BootBundles::File> files;
  std::string strError;
  // The string table's manifest is required even when no entry uses a callback, as "null X" does
  // not.
  EXPECT_FALSE(BootBundles::Build({{"A.bdl", "null X\n"}}, read, files, strError));
  EXPECT_EQ(strError, "no manifest for BundleStrings.qeb");
  EXPECT_TRUE(BootBundles::Build({{"BundleStrings.qeb", strTables}, {"L.qeb", "vertex P Shaders/A.vert\n"}},
                                 read, files, strError))
      << strError;
  // One output for each manifest, with the string table first, so entry 1 is the library. The
  // vector already went through the failed build above; a size of 2 also shows that nothing from
  // it was left behind.
  ASSERT_EQ(files.size(), 2u);
  EXPECT_FALSE(files[1].bytes.empty());
  // An RTG mesh takes clips and locators as a mesh does, and its counts are logged.
  std::vector<std::string> log;
  // The log function holds a reference to the local list, so it has to be taken out again before
  // the list goes away. The build between the two SetLog calls is checked with EXPECT, which lets
  // the test reach the second call even when the build fails.
  BootBundles::SetLog([&log](const std::string& strLine) { log.push_back(strLine); });
  EXPECT_TRUE(BootBundles::Build(
      {{"BundleStrings.qeb", strTables}, {"A.bdl", "rtg X Models/One.rtg\nclip X Go 2\nlocator X L 1 2 3\n"}},
      read, files, strError))
      << strError;
  BootBundles::SetLog({});
  // The whole list is compared: the clip and the locator must add no line of their own.
  EXPECT_EQ(log, std::vector<std::string>({"X: 1 nodes, 1 triangles"}));
  // Its options work on the graph in the order given.
  log.clear();
  BootBundles::SetLog([&log](const std::string& strLine) { log.push_back(strLine); });
  EXPECT_TRUE(BootBundles::Build(
      {{"BundleStrings.qeb", strTables}, {"A.bdl", "rtg X Models/One.rtg flatten quantise 10 interleave\n"}},
      read, files, strError))
      << strError;
  BootBundles::SetLog({});
  // One line for the model as read, then one for each option. Their order in the list shows that
  // flattening, quantising and interleaving ran as written in the manifest.
  EXPECT_EQ(log, std::vector<std::string>({"X: 1 nodes, 1 triangles", "X: flattened to 1 nodes, 1 triangles",
                                           "X: quantised for target 10", "X: interleaved"}));
}

// The two kinds of custom resource, as a bundle built from a manifest
// gives them to the resource manager: a "custom" one's callback sees its
// descriptor once, when the bundle loads; an "instance" one's sees every
// instance as it is made (its result is the creation's), and builds below
// that instance's own root group.
std::vector<XCustomInstance*> g_BuiltInstances;
// Counts runs of the load callback. It is a global, like its neighbours, because the manager calls
// plain functions that get nothing but the target; the test resets all three before it loads the
// bundle.
uint32_t g_uLoadCalls = 0;
// What the instance callback returns. The test sets it to a failure to see whether the creation
// reports it.
HRESULT g_hBuildResult = 0;

// Registered as CreateRootNode. It runs while the bundle loads, with the resource's descriptor as
// its target, and always reports success.
HRESULT BootBundlesOnLoad(IXUnknown* pTarget) {
  ++g_uLoadCalls;
  // A descriptor is no instance.
  EXPECT_EQ(XCustomInstance::FromCallbackTarget(pTarget), nullptr);
  return 0;
}

// Registered as CreateWSLayerMID. It notes the instance before it looks at the wanted result, so a
// creation that is made to fail is counted as well, and it builds a node only when it is going to
// succeed.
HRESULT BootBundlesOnInstance(IXUnknown* pTarget) {
  XCustomInstance* pInstance = XCustomInstance::FromCallbackTarget(pTarget);
  EXPECT_NE(pInstance, nullptr);
  g_BuiltInstances.push_back(pInstance);
  if (pInstance && SUCCEEDED(g_hBuildResult)) {
    XGroup* pPart = XSNewContainer<XGroup>();
    pPart->m_Name = "Built";
    pInstance->SetCustomNode(pPart);
    // Gives up the reference from the creation. The test reads this node's name later through the
    // instance, so the instance must be holding a reference of its own by now.
    pPart->Release();
  }
  return g_hBuildResult;
}

TEST(QtShellBootBundlesTest, AnInstanceResourcesCallbackBuildsEachInstanceAndACustomOnesItsResourceOnce) {
  std::vector<BootBundles::File> files;
  std::string strError;
  // The three entries cover the combinations: Once has a load callback, Each an instance callback
  // and Both has the two. None of them names a source file, so the build is given no reader.
  ASSERT_TRUE(BootBundles::Build(
      {{"BundleStrings.qeb", "bundle A\ncallback CreateRootNode\ncallback CreateWSLayerMID\n"},
       {"A.bdl",
        "custom Once CreateRootNode\ninstance Each CreateWSLayerMID\ncustom Both CreateRootNode "
        "CreateWSLayerMID\n"}},
      nullptr, files, strError))
      << strError;
  ASSERT_EQ(files.size(), 2u);
  // The setup has a fixed order: the pool for custom resources, the instance limit, the start of
  // the manager, the string table, the callbacks and last the bundle.
  XGraphicalResourceManager::RegisterKindPool(kRDT_Custom, &XCustomDescriptor::GetPool());
  xrmtest::GrmTestScope scope;
  // Five matches the five creations below: two of Each, one of Once, one of Both and the one that
  // fails.
  scope.pGrm->SetMaxInstances(kRDT_Custom, 5);
  scope.Start();
  ASSERT_EQ(scope.pGrm->LoadBundleStrings("BundleStrings.qeb", files[0].bytes.data(),
                                          static_cast<uint32_t>(files[0].bytes.size())),
            0);
  // The callbacks are registered before the bundle is loaded, because loading it already calls the
  // first of them.
  ASSERT_EQ(scope.pGrm->RegisterCallback("CreateRootNode", &BootBundlesOnLoad), 0);
  ASSERT_EQ(scope.pGrm->RegisterCallback("CreateWSLayerMID", &BootBundlesOnInstance), 0);
  g_uLoadCalls = 0;
  g_BuiltInstances.clear();
  g_hBuildResult = 0;
  ASSERT_EQ(scope.pGrm->LoadBundleFile("bootBundles:/A.bdl", files[1].bytes.data(),
                                       static_cast<uint32_t>(files[1].bytes.size())),
            0);
  // Two calls, from Once and Both. Each has no load callback and adds none.
  EXPECT_EQ(g_uLoadCalls, 2u);
  EXPECT_TRUE(g_BuiltInstances.empty()) << "an instance resource builds nothing when it loads";

  XResourceInstance* pFirst = nullptr;
  XResourceInstance* pSecond = nullptr;
  ASSERT_EQ(scope.pGrm->CreateInstance("Each", pFirst, nullptr, true), 0);
  ASSERT_EQ(scope.pGrm->CreateInstance("Each", pSecond, nullptr, true), 0);
  ASSERT_EQ(g_BuiltInstances.size(), 2u);
  // Shows that the callback's target is the very instance handed to the caller, and that the two
  // came in the order of creation. The cast to the base type makes both sides pointers of the same
  // type.
  EXPECT_EQ(static_cast<XResourceInstance*>(g_BuiltInstances[0]), pFirst);
  EXPECT_EQ(static_cast<XResourceInstance*>(g_BuiltInstances[1]), pSecond);
  for (XCustomInstance* pInstance : g_BuiltInstances) {
    ASSERT_NE(pInstance->GetCustomNode(), nullptr);
    EXPECT_STREQ(static_cast<XGroup*>(pInstance->GetCustomNode())->m_Name.c_str(), "Built");
  }
  // Two instances of one resource must not share the node that was built.
  EXPECT_NE(g_BuiltInstances[0]->GetCustomNode(), g_BuiltInstances[1]->GetCustomNode());
  // The "custom" resource's instances are not seen by its callback again.
  XResourceInstance* pOnce = nullptr;
  // Once has no instance callback, so creating an instance of it must leave both counters where
  // they were.
  ASSERT_EQ(scope.pGrm->CreateInstance("Once", pOnce, nullptr, true), 0);
  EXPECT_EQ(g_uLoadCalls, 2u);
  EXPECT_EQ(g_BuiltInstances.size(), 2u);
  // A custom resource with both callbacks: built once when it loaded, and
  // each instance by the second.
  XResourceInstance* pBoth = nullptr;
  ASSERT_EQ(scope.pGrm->CreateInstance("Both", pBoth, nullptr, true), 0);
  EXPECT_EQ(g_uLoadCalls, 2u);
  ASSERT_EQ(g_BuiltInstances.size(), 3u);
  EXPECT_EQ(static_cast<XResourceInstance*>(g_BuiltInstances[2]), pBoth);
  // Takes the instance of Both off the list again, which brings it from 3 entries back to 2, so
  // that the failing creation below can be seen to add exactly one.
  g_BuiltInstances.pop_back();
  // A callback that cannot build fails the creation.
  g_hBuildResult = E_FAIL;
  XResourceInstance* pFailed = nullptr;
  // The callback's own code must come back from the creation, not just some failure.
  EXPECT_EQ(scope.pGrm->CreateInstance("Each", pFailed, nullptr, true), E_FAIL);
  // Two entries plus one: the callback did run for the failed creation. That last entry is only
  // counted and must not be followed, since its instance may be gone.
  EXPECT_EQ(g_BuiltInstances.size(), 3u);
  // Every creation gave the test a reference to return. The failed one may have left its pointer
  // null, hence the check. This runs before the scope, declared earlier, ends and takes the
  // manager with it.
  for (XResourceInstance* p : {pFirst, pSecond, pOnce, pFailed, pBoth})
    if (p) p->Release();
}

}  // namespace
