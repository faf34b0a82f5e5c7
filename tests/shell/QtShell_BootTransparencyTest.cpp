// The boot bundles' sprite sets come out of loading with their
// transparency classes and render states prepared: the program, started as
// `zarns` starts, applies the update- and init-transparency actions to
// every sprite set and bitmap it loads. The Core bundle's sprites (their
// pictures marked stale in the data copy) are blended (class 1) as their
// data makes them, since the GUI draws them in its transparent passes;
// their pictures are classified as they are (the white cells opaque, the
// painted star, soft-edged, blended), and their shaders hold the
// three states of the descriptor's shared set for their flags, which are
// the blended class's own (alpha blending, no depth writes): the
// preparation adds no alpha test, extra blend or depth-write switch. No
// image format is reported unknown.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>
#include <string>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XSpriteSetDescriptor.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XSActionMethods.h"
#include "shell/QtShell_App.h"
#include "tests/shell/ShellProgramRun.h"

namespace {

std::string g_strBootTransparency;  // what the probe found, once it looked
uint32_t g_uBootTransparencySprites = 0;

// One sprite set's marks: empty when its shape and shader are class 1 and
// its shader holds states equal to the three shared ones of its flags, and
// nothing else.
std::string BootTransparencyMarks(const char* pszName, const XSpriteSetDescriptor* pDesc, uint32_t uAlphaKind) {
  const std::string strName(pszName);
  XShape* pShape = pDesc->GetShape();
  if (pShape == nullptr || pShape->m_pShader == nullptr) return strName + "-NO-SHAPE ";
  std::string strMarks;
  if (((pShape->m_Flags >> 1) & 3u) != 1) strMarks += strName + "-SHAPE-NOT-BLENDED ";
  auto* pShader = static_cast<XShader*>(pShape->m_pShader);
  if (((pShader->m_Flags >> 1) & 3u) != 1) strMarks += strName + "-SHADER-NOT-BLENDED ";
  const XSharedRenderStates& states = XSpriteSetDescriptor::GetSharedStates();
  const XAttribute* expected[3] = {states.GetDepthTest(pDesc->GetDepthTest()), states.GetZWrite(pDesc->GetZWrite()),
                                   states.GetBlend(pDesc->GetAdditiveBlend())};
  QebArray* pList = XSGetListField(pShader, "ShaderAttributes");
  if (XSListCount(pList) != 3) strMarks += strName + "-ATTRIBUTES-" + std::to_string(XSListCount(pList)) + " ";
  for (const XAttribute* pWanted : expected) {
    bool bFound = false;
    for (uint32_t i = 0; i < XSListCount(pList); ++i)
      bFound = bFound || (pWanted != nullptr && static_cast<XAttribute*>(XSListEntry(pList, i))->IsEqual(pWanted));
    if (!bFound) strMarks += strName + "-SHARED-STATE-MISSING ";
  }
  // The sprite's picture, classified as it is.
  auto* pInstance = static_cast<XPsShaderInstance*>(pShader);
  XPsTextureReference* pTexture = pInstance->GetTexture(0);
  const XImage* pImage = pTexture != nullptr && pTexture->m_TextureMap != nullptr ? pTexture->m_TextureMap->m_Texture : nullptr;
  if (pImage == nullptr)
    strMarks += strName + "-NO-IMAGE ";
  else if (pImage->GetAlphaKind() != uAlphaKind)
    strMarks += strName + "-IMAGE-CLASS-" + std::to_string(pImage->GetAlphaKind()) + " ";
  return strMarks;
}

bool BootTransparencyProbe() {
  if (g_uBootTransparencySprites != 0) return false;
  XGraphicalResourceManager* pGrm = QebGetGraphicalResourceManager();
  if (pGrm == nullptr) return false;
  std::string strMarks;
  uint32_t uSprites = 0;
  struct Sprite {
    const char* pszName;
    uint32_t uAlphaKind;
  };
  for (const auto& [pszName, uAlphaKind] : {Sprite{"WhiteSquare", XImage::kAlphaOpaque}, Sprite{"Star", XImage::kAlphaBlended},
                                           Sprite{"TextCursor", XImage::kAlphaOpaque}}) {
    XBaseResourceDescriptor* pDesc = pGrm->FindDescriptor(pszName);
    if (pDesc == nullptr || !pDesc->IsLoaded()) return false;  // the Core bundle is not in yet
    if (!pDesc->GetClass()->IsKindOf(&XSpriteSetDescriptor::c_class)) {
      strMarks += std::string(pszName) + "-NOT-A-SPRITE-SET ";
      continue;
    }
    ++uSprites;
    strMarks += BootTransparencyMarks(pszName, static_cast<XSpriteSetDescriptor*>(pDesc), uAlphaKind);
  }
  g_uBootTransparencySprites = uSprites;
  g_strBootTransparency = strMarks;
  return false;
}

// Marks the copy's two white cells alpha-tested (class 2), as a stale
// bundle would: the loading must classify them again. Their records are the
// only 2 x 2 single-level images of the bundle: the container tag and id,
// then Width, Height, Depth, NumSlices and MipLevels, then Flags. Answers
// how many it marked.
uint32_t BootTransparencyMarkStale(const std::filesystem::path& root) {
  const std::filesystem::path file = root / "DataPC" / "Bundles" / "Core.bdl";
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  const uint8_t sizes[] = {2, 0, 2, 0, 1, 0, 1, 0, 1, 0};
  uint32_t uMarked = 0;
  for (size_t i = 8; i + sizeof(sizes) + 2 <= bytes.size(); ++i) {
    if (std::memcmp(&bytes[i - 8], "CTNR", 4) != 0 || std::memcmp(&bytes[i], sizes, sizeof(sizes)) != 0) continue;
    bytes[i + sizeof(sizes)] = 0x04;
    ++uMarked;
  }
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  return uMarked;
}

void BootTransparencyRunAndCheck() {
  std::string strLog;
  QebAssertCapture asserts;
  uint32_t uMarked = 0;
  // The sprites are read as soon as the Core bundle is in; the run goes on
  // for 120 logic steps (two seconds of the program's time, however slow
  // the machine), in which nothing may report a format.
  shelltest::InstallExitAfterTicks(120, &BootTransparencyProbe);
  const int iExit = shelltest::RunProgramOnDataCopy("boottransparency_data", "2", nullptr, strLog,
                                                    [&](const std::filesystem::path& root) {
                                                      uMarked = BootTransparencyMarkStale(root);
                                                    });
  shelltest::InstallExitAfterTicks(0);
  std::string strResult = g_strBootTransparency;
  if (uMarked != 2) strResult += "STALE-MARKS-" + std::to_string(uMarked) + " ";
  if (g_uBootTransparencySprites != 3) strResult += "SPRITES-" + std::to_string(g_uBootTransparencySprites) + " ";
  if (asserts.HasExpression("Unknown ImageFormat") || strLog.find("Invalid") != std::string::npos)
    strResult += "FORMAT-REPORTED ";
  if (strLog.find("Clean shutdown") == std::string::npos) strResult += "NO-CLEAN-SHUTDOWN ";
  std::fprintf(stderr, "%s\n", strResult.empty() ? "TRANSPARENCY-OK" : strResult.c_str());
  std::fflush(stderr);
  std::_Exit(iExit);
}

TEST(QtShellBootTransparencyTest, TheCoreSpritesLoadBlendedWithTheirSharedStates) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(BootTransparencyRunAndCheck(), ::testing::ExitedWithCode(0), "TRANSPARENCY-OK");
}

}  // namespace
