// Plain shapes drawn by the render manager's frame on llvmpipe off screen
// (EGL without a display), with the library's own programs of plain shapes
// read from the source tree: a set with texture coordinates under a simple
// shader that shows a picture draws the picture, modulated by its vertex
// colour, its clear texels leaving the ground; the same shader on a set
// without coordinates draws the vertex colour alone. A platform shape over
// a plain set is drawn by its own shader's programs and picture. The
// recorded calls of the same path are checked in XOglDrawActionTest.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "qeb/xbase/QebPtr.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsProg.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XSkin.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xs/XUniform.h"
#include "qeb/xs/XUpdateTransparencyAction.h"
#include "qeb/xs/XVertexDataSet.h"
#include "qeb/xsogl/XOglDrawAction.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "tests/support/DrawActionStart.h"
#include "tests/support/EglTestContext.h"
#include "tests/support/GameDisplayRenderManager.h"
#include "tests/support/SourceData.h"
#include "tests/support/TestSceneScript.h"

// Named, as the test program is built as one unit with its neighbours.
namespace plain_shape_egl {

constexpr int32_t kWidth = 64, kHeight = 32;

// Frame pixel (x, y) from the bottom-left corner of a captured picture, each
// channel within one step of the wanted (half of 255 may round either way).
::testing::AssertionResult PixelNear(const std::vector<uint8_t>& picture, int32_t x, int32_t y,
                                     const std::vector<int>& want) {
  const uint8_t* p = &picture[(static_cast<size_t>(y) * kWidth + x) * 3];
  for (int c = 0; c < 3; ++c)
    if (std::abs(p[c] - want[c]) > 1)
      return ::testing::AssertionFailure()
             << "(" << x << ", " << y << ") is " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
  return ::testing::AssertionSuccess();
}

// The library's six programs of plain shapes from data/Shaders/Content,
// made for one test (their compiled names belong to its context).
std::map<std::string, XPsProg*>& Programs() {
  static std::map<std::string, XPsProg*> s_Programs;
  return s_Programs;
}
XPsProg* FindProgram(const char* pszName) {
  auto it = Programs().find(pszName ? pszName : "");
  return it == Programs().end() ? nullptr : it->second;
}
bool LoadPrograms() {
  const struct {
    const char* pszName;
    const char* pszFile;
    bool bVertex;
  } kFiles[] = {
      {XOglDrawAction::kPlainVertexProgram, "CelV.vert", true},
      {XOglDrawAction::kPlainFragmentProgram, "CelF.frag", false},
      {XOglDrawAction::kTexturedVertexProgram, "CelTexV.vert", true},
      {XOglDrawAction::kTexturedFragmentProgram, "CelTexF.frag", false},
      {XOglDrawAction::kSkinnedVertexProgram, "CelSkinV.vert", true},
      {XOglDrawAction::kSeeThroughFragmentProgram, "CelSeeF.frag", false},
  };
  for (const auto& f : kFiles) {
    std::ifstream in(test_support::SourceDataFolder() + "/Shaders/Content/" + f.pszFile, std::ios::binary);
    const std::string strText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (strText.empty()) return false;
    Programs()[f.pszName] = QebNewGlslProgram(f.bVertex, strText.c_str());
  }
  return true;
}
void ReleasePrograms() {
  for (auto& [name, pProgram] : Programs())
    if (pProgram) pProgram->Release();
  Programs().clear();
}

// A 2 x 2 picture, rows bottom first: red, green; blue, clear.
XImage* MakePicture() {
  XImage* pImage = XImage::Create();
  pImage->m_Width = 2;
  pImage->m_Height = 2;
  pImage->m_Format = XImage::kImageFormat_A8R8G8B8;
  pImage->AllocateLevels(true);
  const uint8_t texels[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {0, 0, 0, 0}};
  for (uint32_t y = 0; y < 2; ++y)
    for (uint32_t x = 0; x < 2; ++x)
      for (uint32_t c = 0; c < 4; ++c)
        pImage->GetWritableData()[y * pImage->GetStride(0) + 4 * x + c] = texels[2 * y + x][c];
  return pImage;
}

// A map of the picture, nearest filtered (so that each texel keeps its
// colour) and clamped.
XOglTextureMap* MakePictureMap() {
  auto* pMap = XSNewContainer<XOglTextureMap>();
  pMap->m_Texture = MakePicture();  // the creation reference passes on
  pMap->m_MinFilter = kFilterModeNearest;
  pMap->m_MagFilter = kFilterModeNearest;
  pMap->m_MipFilter = kFilterModeNone;
  pMap->m_AddressModeS = kAddressModeClamp;
  pMap->m_AddressModeT = kAddressModeClamp;
  return pMap;
}

// A blended simple shader showing the picture, as the flip-book conversion
// makes one.
XSimpleShader* MakePictureShader() {
  auto* pShader = XSNewContainer<XSimpleShader>();
  auto* pMap = MakePictureMap();
  XMFImpl::AppendInterface(pShader, QEB_FIELD_OFFSET(XSimpleShader, m_TextureStages),
                           static_cast<IXSerializable*>(static_cast<XContainer*>(pMap)));
  pMap->Release();
  pShader->m_Flags = XSWithTransparency(pShader->m_Flags, 1u);
  return pShader;
}

// A quad of two triangles from x0 to x1 over the display's height, in a
// constant colour; with texture coordinates from (0, 0) at its lower left
// to (1, 1) when asked.
XTriangleSet* MakeQuad(float x0, float x1, bool bTexCoords) {
  const float y0 = -kHeight * 0.5f, y1 = kHeight * 0.5f;
  const float afCorners[6][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}};
  auto* pSet = XSNewContainer<XTriangleSet>();
  auto* pCoords = XSNewContainer<XCoord3fSet>();
  auto* pPositions = reinterpret_cast<float*>(XMFImpl::Resize(&pCoords->m_Coord, 6, 12, XMFImpl::kDiscard));
  for (int i = 0; i < 6; ++i) {
    pPositions[3 * i] = afCorners[i][0];
    pPositions[3 * i + 1] = afCorners[i][1];
    pPositions[3 * i + 2] = 0.0f;
  }
  pSet->m_pCoordSet = pCoords;
  auto* pColour = XSNewContainer<XConstColorSet>();
  pColour->m_Color = XColor4f{1.0f, 0.5f, 1.0f, 1.0f};
  pSet->m_pColorSet = pColour;
  if (bTexCoords) {
    auto* pUVs = XSNewContainer<XTexCoord2fSet>();
    auto* pUV = reinterpret_cast<float*>(XMFImpl::Resize(&pUVs->m_TexCoord, 6, 8, XMFImpl::kDiscard));
    for (int i = 0; i < 6; ++i) {
      pUV[2 * i] = afCorners[i][0] == x0 ? 0.0f : 1.0f;
      pUV[2 * i + 1] = afCorners[i][1] == y0 ? 0.0f : 1.0f;
    }
    pSet->m_pTexCoordSet = pUVs;
  }
  pSet->m_PrimitiveCount = 2;
  return pSet;
}

void AddShape(XContainer* pGroup, XContainer* pShader, XContainer* pGeometry) {
  auto* pShape = XSNewContainer<XShape>();
  pShader->AddRef();
  pShape->m_pShader = pShader;
  pShape->m_pGeometry = pGeometry;  // the creation reference passes on
  // Of the blended class, as the transparency pass of a loaded scene files it.
  pShape->m_Flags = XSWithTransparency(pShape->m_Flags, 1u);
  XMFImpl::AppendInterface(pGroup, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                           static_cast<IXSerializable*>(static_cast<XContainer*>(pShape)));
  pShape->Release();
}

// One pass on a grey ground with one layer ("Win:P") seen square over the
// display; null when it cannot be installed.
SceneLayer* InstallOnePass(XOpenGLRenderManager* pRm) {
  if (!test_support::InstallSceneScript(pRm,
                                        "Define Pass 'Win' Using Canvas None Transparent Clear "
                                        "Colour(40,40,40,255) Clear Depth\n{\n 'P'\n}\n",
                                        kWidth, kHeight))
    return nullptr;
  SceneLayer* pLayer = pRm->GetSceneScript()->FindLayer("Win:P");
  QebPtr<XCamera> pCamera = new XCamera;
  pCamera->SetFrustum(-kWidth * 0.5f, kWidth * 0.5f, -kHeight * 0.5f, kHeight * 0.5f, -1.0f, 1.0f, true);
  if (!pLayer || pRm->SetLayerCamera("Win:P", static_cast<IXUnknown*>(pCamera.Get())) != 0) return nullptr;
  return pLayer;
}

TEST(XOglPlainShapeEglTest, APlainSetWithTextureCoordinatesShowsItsShadersPictureModulatedByItsColour) {
  StartDrawActionOnce();
  std::string strWhy;
  std::unique_ptr<sys::GlEglContext> pEgl = test_support::MakeEglTestContext(strWhy);
  if (!pEgl) GTEST_SKIP() << "no OpenGL through EGL here: " << strWhy;
  ASSERT_TRUE(LoadPrograms()) << "the programs of plain shapes could not be read";
  std::vector<uint8_t> picture;
  {
    test_support::GameDisplayRenderManager started;
    ASSERT_TRUE(started.Start(pEgl.get(), strWhy)) << strWhy;
    XOglDrawAction::SetProgramFinder(&FindProgram);
    XOpenGLRenderManager* pRm = started.Get();
    SceneLayer* pLayer = InstallOnePass(pRm);
    ASSERT_NE(pLayer, nullptr);
    // The left half shows the picture; the right half, the same shader on
    // a set without coordinates, its colour.
    XSimpleShader* pShader = MakePictureShader();
    AddShape(pLayer->GetGroup(), pShader, MakeQuad(-kWidth * 0.5f, 0.0f, true));
    AddShape(pLayer->GetGroup(), pShader, MakeQuad(0.0f, kWidth * 0.5f, false));
    pShader->Release();
    // Two frames: the second draws from the buffers and texture the first made.
    for (int iFrame = 0; iFrame < 2; ++iFrame) pRm->Render(1.0f / 60.0f, -1, -1);
    picture = test_support::CaptureFrameRgb(pRm, kWidth, kHeight);
    XOglDrawAction::SetProgramFinder(nullptr);
  }
  ReleasePrograms();
  test_support::ReleaseEglTestContext(pEgl);
  ASSERT_EQ(picture.size(), static_cast<size_t>(kWidth) * kHeight * 3);
  auto near = [&picture](int32_t x, int32_t y, const std::vector<int>& want) {
    return PixelNear(picture, x, y, want);
  };
  const struct {
    int32_t x, y;
    std::vector<int> want;
    const char* pszWhat;
  } kCases[] = {
      {4, 4, {255, 0, 0}, "the lower left texel, red"},
      {28, 4, {0, 128, 0}, "the lower right texel, green at the colour's half"},
      {4, 28, {0, 0, 255}, "the upper left texel, blue"},
      {28, 28, {40, 40, 40}, "the clear texel leaves the ground"},
      {36, 4, {255, 128, 255}, "the set without coordinates: its colour"},
      {60, 28, {255, 128, 255}, "the set without coordinates: its colour"},
  };
  for (const auto& k : kCases) EXPECT_TRUE(near(k.x, k.y, k.want)) << k.pszWhat;
}

// A plain shape whose simple shader holds a "TintColor" uniform is drawn in
// its colour times the tint; one beside it without a tint keeps its colour,
// and a changed tint shows in the next frame.
TEST(XOglPlainShapeEglTest, APlainShapesTintMultipliesItsColourAndNoTintLeavesIt) {
  StartDrawActionOnce();
  std::string strWhy;
  std::unique_ptr<sys::GlEglContext> pEgl = test_support::MakeEglTestContext(strWhy);
  if (!pEgl) GTEST_SKIP() << "no OpenGL through EGL here: " << strWhy;
  ASSERT_TRUE(LoadPrograms()) << "the programs of plain shapes could not be read";
  std::vector<uint8_t> first, second;
  {
    test_support::GameDisplayRenderManager started;
    ASSERT_TRUE(started.Start(pEgl.get(), strWhy)) << strWhy;
    XOglDrawAction::SetProgramFinder(&FindProgram);
    XOpenGLRenderManager* pRm = started.Get();
    SceneLayer* pLayer = InstallOnePass(pRm);
    ASSERT_NE(pLayer, nullptr);
    auto* pTinted = XSNewContainer<XSimpleShader>();
    auto* pTint = XSNewContainer<XUniformVector4f>();
    pTint->m_Name = XOglDrawAction::kPlainTint;
    const float afTint[4] = {0.5f, 1.0f, 0.0f, 1.0f};
    pTint->SetValue(afTint);
    XMFImpl::AppendInterface(pTinted, QEB_FIELD_OFFSET(XSimpleShader, m_Attributes),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(pTint)));
    auto* pPlain = XSNewContainer<XSimpleShader>();
    AddShape(pLayer->GetGroup(), pTinted, MakeQuad(-kWidth * 0.5f, 0.0f, false));
    AddShape(pLayer->GetGroup(), pPlain, MakeQuad(0.0f, kWidth * 0.5f, false));
    pTinted->Release();
    pPlain->Release();
    for (int iFrame = 0; iFrame < 2; ++iFrame) pRm->Render(1.0f / 60.0f, -1, -1);
    first = test_support::CaptureFrameRgb(pRm, kWidth, kHeight);
    const float afBlue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    pTint->SetValue(afBlue);
    pTint->Release();
    pRm->Render(1.0f / 60.0f, -1, -1);
    second = test_support::CaptureFrameRgb(pRm, kWidth, kHeight);
    XOglDrawAction::SetProgramFinder(nullptr);
  }
  ReleasePrograms();
  test_support::ReleaseEglTestContext(pEgl);
  ASSERT_EQ(first.size(), static_cast<size_t>(kWidth) * kHeight * 3);
  ASSERT_EQ(second.size(), first.size());
  auto near = [](const std::vector<uint8_t>& picture, int32_t x, int32_t y, const std::vector<int>& want) {
    return PixelNear(picture, x, y, want);
  };
  // The quads' colour is (1, 0.5, 1).
  EXPECT_TRUE(near(first, 10, 10, {128, 128, 0})) << "tinted by (0.5, 1, 0)";
  EXPECT_TRUE(near(first, 50, 20, {255, 128, 255})) << "no tint";
  EXPECT_TRUE(near(second, 10, 10, {0, 0, 255})) << "tinted blue";
  EXPECT_TRUE(near(second, 50, 20, {255, 128, 255})) << "still no tint";
}

// A platform shape whose geometry is a plain set (a model's shape that a
// shader library's copy draws) is drawn by its own shader's programs with
// the picture and the matrix that shader holds, not by the action's plain
// program: the picture's texels show, modulated by the set's colour, its
// clear texel leaving the ground.
TEST(XOglPlainShapeEglTest, APlatformShapeOverAPlainSetIsDrawnByItsOwnShadersProgramsAndPicture) {
  StartDrawActionOnce();
  std::string strWhy;
  std::unique_ptr<sys::GlEglContext> pEgl = test_support::MakeEglTestContext(strWhy);
  if (!pEgl) GTEST_SKIP() << "no OpenGL through EGL here: " << strWhy;
  ASSERT_TRUE(LoadPrograms()) << "the programs of plain shapes could not be read";
  std::vector<uint8_t> picture;
  {
    test_support::GameDisplayRenderManager started;
    ASSERT_TRUE(started.Start(pEgl.get(), strWhy)) << strWhy;
    XOglDrawAction::SetProgramFinder(&FindProgram);
    XOpenGLRenderManager* pRm = started.Get();
    SceneLayer* pLayer = InstallOnePass(pRm);
    ASSERT_NE(pLayer, nullptr);
    QebPtr<XPsShaderInstance> pShader;
    pShader.Attach(QebNewProgramPairShader(XOglDrawAction::kTexturedVertexProgram,
                                           XOglDrawAction::kTexturedFragmentProgram));
    ASSERT_TRUE(pShader);
    auto* pReference = XSNewContainer<XPsTextureReference>();
    pReference->m_PsParameterName = "Picture";
    pReference->m_TextureMap = MakePictureMap();  // the creation reference passes on
    XMFImpl::AppendInterface(pShader.Get(), QEB_FIELD_OFFSET(XPsShaderInstance, m_Textures),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(pReference)));
    pReference->Release();
    auto* pMatrix = XSNewContainer<XUniformWorldViewProjectionMatrix>();
    pMatrix->m_Name = "ModelViewProj";
    auto* pUniform = XSNewContainer<XUniformInstance>();
    pUniform->m_Contents = pMatrix;  // the creation reference passes on
    XMFImpl::AppendInterface(pShader.Get(), QEB_FIELD_OFFSET(XPsShaderInstance, m_Uniforms),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(pUniform)));
    pUniform->Release();
    auto* pCullOff = XSNewContainer<XCullFace>();
    pCullOff->SetCullMode(kCullModeOff);
    XMFImpl::AppendInterface(pShader.Get(), QEB_FIELD_OFFSET(XPsShaderInstance, m_ShaderAttributes),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(pCullOff)));
    pCullOff->Release();
    auto* pShape = XSNewContainer<XPsShape>();
    pShader->AddRef();
    pShape->m_pShader = pShader.Get();
    pShape->m_pGeometry = MakeQuad(-kWidth * 0.5f, 0.0f, true);  // the creation reference passes on
    // Of the blended class, as the pass draws (a platform shape takes its
    // shader's class).
    pShader->m_Flags = XSWithTransparency(pShader->m_Flags, 1u);
    XMFImpl::AppendInterface(pLayer->GetGroup(), QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(pShape)));
    pShape->Release();
    for (int iFrame = 0; iFrame < 2; ++iFrame) pRm->Render(1.0f / 60.0f, -1, -1);
    picture = test_support::CaptureFrameRgb(pRm, kWidth, kHeight);
    XOglDrawAction::SetProgramFinder(nullptr);
  }
  ReleasePrograms();
  test_support::ReleaseEglTestContext(pEgl);
  ASSERT_EQ(picture.size(), static_cast<size_t>(kWidth) * kHeight * 3);
  const struct {
    int32_t x, y;
    std::vector<int> want;
    const char* pszWhat;
  } kCases[] = {
      {4, 4, {255, 0, 0}, "the lower left texel, red"},
      {28, 4, {0, 128, 0}, "the lower right texel, green at the colour's half"},
      {4, 28, {0, 0, 255}, "the upper left texel, blue"},
      {28, 28, {40, 40, 40}, "the clear texel leaves the ground"},
      {48, 16, {40, 40, 40}, "nothing drawn right of the quad"},
  };
  for (const auto& k : kCases) EXPECT_TRUE(PixelNear(picture, k.x, k.y, k.want)) << k.pszWhat;
}

// A group at x holding a bone whose rest is the origin: the bone's
// transform takes the skin from its rest by x.
XBone* AddBoneGroup(XContainer* pParent, float x) {
  auto* pGroup = XSNewContainer<XGroup>();
  auto* pMove = XSNewContainer<XTransform>();
  pMove->SetTranslate(XVector3f{x, 0.0f, 0.0f});
  pMove->m_Matrix.SetTranslation(x, 0.0f, 0.0f);
  pGroup->m_pCore = pMove;
  auto* pBone = XSNewContainer<XBone>();
  XMFImpl::AppendInterface(pGroup, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                           static_cast<IXSerializable*>(static_cast<XContainer*>(pBone)));
  pBone->Release();
  XMFImpl::AppendInterface(pParent, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                           static_cast<IXSerializable*>(static_cast<XContainer*>(pGroup)));
  pGroup->Release();
  return pBone;
}

// Three bands of one set at rest over x from -30 to -22, each in its colour
// and weighted on two bones as given: (bone 0 weight, bone 1 weight).
XTriangleSet* MakeSkinnedBands(const float (&afBands)[3][2], const float (&afColours)[3][3],
                               const float (&afWeights)[3][2]) {
  constexpr int kCorners = 18;
  auto* pSet = XSNewContainer<XTriangleSet>();
  auto* pCoords = XSNewContainer<XCoord3fSet>();
  auto* pColours = XSNewContainer<XColor4fSet>();
  auto* pWeights = XSNewContainer<XPaletteWeightSet>();
  pWeights->m_WeightCount = 2;
  auto* pP = reinterpret_cast<float*>(XMFImpl::Resize(&pCoords->m_Coord, kCorners, 12, XMFImpl::kDiscard));
  auto* pC = reinterpret_cast<float*>(XMFImpl::Resize(&pColours->m_Color, kCorners, 16, XMFImpl::kDiscard));
  auto* pW = reinterpret_cast<float*>(XMFImpl::Resize(&pWeights->m_Weight, kCorners * 2, 4, XMFImpl::kDiscard));
  uint8_t* pI = XMFImpl::Resize(&pWeights->m_Indices, kCorners * 2, 1, XMFImpl::kDiscard);
  for (int b = 0; b < 3; ++b) {
    const float x0 = -30.0f, x1 = -22.0f, y0 = afBands[b][0], y1 = afBands[b][1];
    const float afCorners[6][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}};
    for (int i = 0; i < 6; ++i) {
      const int v = 6 * b + i;
      pP[3 * v] = afCorners[i][0];
      pP[3 * v + 1] = afCorners[i][1];
      pP[3 * v + 2] = 0.0f;
      for (int c = 0; c < 3; ++c) pC[4 * v + c] = afColours[b][c];
      pC[4 * v + 3] = 1.0f;
      pI[2 * v] = 0;
      pI[2 * v + 1] = 1;
      pW[2 * v] = afWeights[b][0];
      pW[2 * v + 1] = afWeights[b][1];
    }
  }
  pSet->m_pCoordSet = pCoords;
  pSet->m_pColorSet = pColours;
  pSet->m_pWeightSet = pWeights;
  pSet->m_PrimitiveCount = 6;
  return pSet;
}

// A skin under the layer's group holding one skinned shape of the bands,
// drawn with the shader (which the shape holds a reference of), on two
// bones: one at rest and one 40 along.
void AddSkinnedBands(SceneLayer* pLayer, XSimpleShader* pShader, const float (&afBands)[3][2],
                     const float (&afColours)[3][3], const float (&afWeights)[3][2]) {
  XBone* apBones[2] = {AddBoneGroup(pLayer->GetGroup(), 0.0f), AddBoneGroup(pLayer->GetGroup(), 40.0f)};
  auto* pSkin = XSNewContainer<XSkin>();
  auto* pShape = XSNewContainer<XSkinShape>();
  pShader->AddRef();
  pShape->m_pShader = pShader;
  pShape->m_pGeometry = MakeSkinnedBands(afBands, afColours, afWeights);  // the creation reference passes on
  pShape->m_Flags = XSWithTransparency(pShape->m_Flags, 1u);
  for (XBone* pBone : apBones)
    XMFImpl::AppendInterface(pShape, QEB_FIELD_OFFSET(XSkinShape, m_Bones),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(pBone)));
  XMFImpl::AppendInterface(pSkin, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                           static_cast<IXSerializable*>(static_cast<XContainer*>(pShape)));
  pShape->Release();
  XMFImpl::AppendInterface(pLayer->GetGroup(), QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                           static_cast<IXSerializable*>(static_cast<XContainer*>(pSkin)));
  pSkin->Release();
}

// A skinned shape under a skin, its vertices moved by the bones the cull
// posed: a band on the bone at rest stays, a band on the bone 40 along
// moves by 40, a band weighted half on each moves by 20.
TEST(XOglPlainShapeEglTest, ASkinnedShapesVerticesFollowTheirBonesByWeight) {
  StartDrawActionOnce();
  std::string strWhy;
  std::unique_ptr<sys::GlEglContext> pEgl = test_support::MakeEglTestContext(strWhy);
  if (!pEgl) GTEST_SKIP() << "no OpenGL through EGL here: " << strWhy;
  ASSERT_TRUE(LoadPrograms()) << "the programs of plain shapes could not be read";
  const float afBands[3][2] = {{-16.0f, -8.0f}, {-8.0f, 0.0f}, {0.0f, 16.0f}};
  const float afColours[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}};
  const float afWeights[3][2] = {{1.0f, 0.0f}, {0.5f, 0.5f}, {0.0f, 1.0f}};
  std::vector<std::vector<uint8_t>> pictures;
  {
    test_support::GameDisplayRenderManager started;
    ASSERT_TRUE(started.Start(pEgl.get(), strWhy)) << strWhy;
    XOglDrawAction::SetProgramFinder(&FindProgram);
    XOpenGLRenderManager* pRm = started.Get();
    SceneLayer* pLayer = InstallOnePass(pRm);
    ASSERT_NE(pLayer, nullptr);
    auto* pShader = XSNewContainer<XSimpleShader>();
    pShader->m_Flags = XSWithTransparency(pShader->m_Flags, 1u);
    AddSkinnedBands(pLayer, pShader, afBands, afColours, afWeights);
    for (int iFrame = 0; iFrame < 2; ++iFrame) pRm->Render(1.0f / 60.0f, -1, -1);
    pictures.push_back(test_support::CaptureFrameRgb(pRm, kWidth, kHeight));
    pShader->Release();
    XOglDrawAction::SetProgramFinder(nullptr);
  }
  ReleasePrograms();
  test_support::ReleaseEglTestContext(pEgl);
  for (const auto& picture : pictures) ASSERT_EQ(picture.size(), static_cast<size_t>(kWidth) * kHeight * 3);
  auto at = [&pictures](int iCase, int32_t x, int32_t y) {
    const uint8_t* p = &pictures[static_cast<size_t>(iCase)][(static_cast<size_t>(y) * kWidth + x) * 3];
    return std::vector<int>{p[0], p[1], p[2]};
  };
  const std::vector<int> kGround{40, 40, 40}, kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 255, 0};
  const struct {
    int32_t x, y;
    std::vector<int> want;
    const char* pszWhat;
  } kSkinned[] = {
      {6, 4, kRed, "the band on the bone at rest stays"},
      {6, 12, kGround, "the half-weighted band left its rest"},
      {26, 12, kBlue, "the half-weighted band moved half way"},
      {6, 24, kGround, "the band on the moved bone left its rest"},
      {46, 24, kGreen, "the band on the moved bone moved with it"},
      {46, 4, kGround, "nothing else moved"},
  };
  for (const auto& k : kSkinned) EXPECT_EQ(at(0, k.x, k.y), k.want) << k.pszWhat;
}

// A creature's body drawn in its tint: a skinned shape whose simple shader
// holds a "TintColor" uniform is drawn in its colour times the tint (a
// poisoned green), white leaving it as it is; its vertices still follow
// their bones.
TEST(XOglPlainShapeEglTest, ASkinnedShapesTintMultipliesItsColourAndWhiteLeavesIt) {
  StartDrawActionOnce();
  std::string strWhy;
  std::unique_ptr<sys::GlEglContext> pEgl = test_support::MakeEglTestContext(strWhy);
  if (!pEgl) GTEST_SKIP() << "no OpenGL through EGL here: " << strWhy;
  ASSERT_TRUE(LoadPrograms()) << "the programs of plain shapes could not be read";
  const float afBands[3][2] = {{-16.0f, -8.0f}, {-8.0f, 0.0f}, {0.0f, 16.0f}};
  const float afColours[3][3] = {{1.0f, 1.0f, 1.0f}, {1.0f, 0.5f, 1.0f}, {1.0f, 1.0f, 1.0f}};
  const float afWeights[3][2] = {{1.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}};
  std::vector<std::vector<uint8_t>> pictures;
  {
    test_support::GameDisplayRenderManager started;
    ASSERT_TRUE(started.Start(pEgl.get(), strWhy)) << strWhy;
    XOglDrawAction::SetProgramFinder(&FindProgram);
    XOpenGLRenderManager* pRm = started.Get();
    SceneLayer* pLayer = InstallOnePass(pRm);
    ASSERT_NE(pLayer, nullptr);
    auto* pShader = XSNewContainer<XSimpleShader>();
    pShader->m_Flags = XSWithTransparency(pShader->m_Flags, 1u);
    auto* pTint = XSNewContainer<XUniformVector4f>();
    pTint->m_Name = XOglDrawAction::kPlainTint;
    const float afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f}, afPoison[4] = {0.5f, 1.0f, 0.25f, 1.0f};
    pTint->SetValue(afWhite);
    XMFImpl::AppendInterface(pShader, QEB_FIELD_OFFSET(XSimpleShader, m_Attributes),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(pTint)));
    AddSkinnedBands(pLayer, pShader, afBands, afColours, afWeights);
    for (int iFrame = 0; iFrame < 2; ++iFrame) pRm->Render(1.0f / 60.0f, -1, -1);
    pictures.push_back(test_support::CaptureFrameRgb(pRm, kWidth, kHeight));
    pTint->SetValue(afPoison);
    pRm->Render(1.0f / 60.0f, -1, -1);
    pictures.push_back(test_support::CaptureFrameRgb(pRm, kWidth, kHeight));
    pTint->Release();
    pShader->Release();
    XOglDrawAction::SetProgramFinder(nullptr);
  }
  ReleasePrograms();
  test_support::ReleaseEglTestContext(pEgl);
  for (const auto& picture : pictures) ASSERT_EQ(picture.size(), static_cast<size_t>(kWidth) * kHeight * 3);
  auto near = [&pictures](int iCase, int32_t x, int32_t y, const std::vector<int>& want) {
    return PixelNear(pictures[static_cast<size_t>(iCase)], x, y, want);
  };
  const struct {
    int iCase;
    int32_t x, y;
    std::vector<int> want;
    const char* pszWhat;
  } kTinted[] = {
      {0, 6, 4, {255, 255, 255}, "white leaves the white band white"},
      {0, 6, 12, {255, 128, 255}, "white leaves the pink band pink"},
      {0, 46, 24, {255, 255, 255}, "the band on the moved bone, white"},
      {1, 6, 4, {128, 255, 64}, "the white band takes the tint"},
      {1, 6, 12, {128, 128, 64}, "the pink band times the tint"},
      {1, 46, 24, {128, 255, 64}, "the moved band takes the tint where it moved to"},
      {1, 6, 24, {40, 40, 40}, "and left its rest"},
  };
  for (const auto& k : kTinted) EXPECT_TRUE(near(k.iCase, k.x, k.y, k.want)) << k.pszWhat;
}

// A plain shape whose simple shader holds a blend of its own is drawn see-
// through by it: over the ground, by its alpha times its tint's; darkening,
// the ground times one less its colour times the tint (a tint of a grey
// level dims by that level); a plain shape beside them stays opaque.
TEST(XOglPlainShapeEglTest, AShapeWithABlendOfItsOwnIsDrawnSeeThroughByIt) {
  StartDrawActionOnce();
  std::string strWhy;
  std::unique_ptr<sys::GlEglContext> pEgl = test_support::MakeEglTestContext(strWhy);
  if (!pEgl) GTEST_SKIP() << "no OpenGL through EGL here: " << strWhy;
  ASSERT_TRUE(LoadPrograms()) << "the programs of plain shapes could not be read";
  std::vector<std::vector<uint8_t>> pictures;
  {
    test_support::GameDisplayRenderManager started;
    ASSERT_TRUE(started.Start(pEgl.get(), strWhy)) << strWhy;
    XOglDrawAction::SetProgramFinder(&FindProgram);
    XOpenGLRenderManager* pRm = started.Get();
    SceneLayer* pLayer = InstallOnePass(pRm);
    ASSERT_NE(pLayer, nullptr);
    // A simple shader with a blend and a tint of its own.
    auto blended = [](int32_t eSource, int32_t eDest, const float (&afTint)[4], XUniformVector4f** ppTint) {
      auto* pShader = XSNewContainer<XSimpleShader>();
      pShader->m_Flags = XSWithTransparency(pShader->m_Flags, 1u);
      auto* pBlend = XSNewContainer<XBlendModeGL>();
      pBlend->SetSourceFactor(eSource);
      pBlend->SetDestFactor(eDest);
      XMFImpl::AppendInterface(pShader, QEB_FIELD_OFFSET(XSimpleShader, m_Attributes),
                               static_cast<IXSerializable*>(static_cast<XContainer*>(pBlend)));
      pBlend->Release();
      auto* pTint = XSNewContainer<XUniformVector4f>();
      pTint->m_Name = XOglDrawAction::kPlainTint;
      pTint->SetValue(afTint);
      XMFImpl::AppendInterface(pShader, QEB_FIELD_OFFSET(XSimpleShader, m_Attributes),
                               static_cast<IXSerializable*>(static_cast<XContainer*>(pTint)));
      *ppTint = pTint;
      pTint->Release();  // the shader's reference holds it
      return pShader;
    };
    const float afHalf[4] = {1.0f, 1.0f, 1.0f, 0.5f}, afLevel[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    XUniformVector4f* pOverTint = nullptr;
    XUniformVector4f* pDarkTint = nullptr;
    XSimpleShader* pOver = blended(kBlendFactorSrcAlpha, kBlendFactorOneMinusSrcAlpha, afHalf, &pOverTint);
    XSimpleShader* pDark = blended(kBlendFactorZero, kBlendFactorOneMinusSrcColor, afLevel, &pDarkTint);
    auto* pPlain = XSNewContainer<XSimpleShader>();
    // The quads' colour is (1, 0.5, 1), opaque.
    AddShape(pLayer->GetGroup(), pOver, MakeQuad(-32.0f, -12.0f, false));
    AddShape(pLayer->GetGroup(), pDark, MakeQuad(-10.0f, 10.0f, false));
    AddShape(pLayer->GetGroup(), pPlain, MakeQuad(12.0f, 32.0f, false));
    for (int iFrame = 0; iFrame < 2; ++iFrame) pRm->Render(1.0f / 60.0f, -1, -1);
    pictures.push_back(test_support::CaptureFrameRgb(pRm, kWidth, kHeight));
    // A changed level shows in the next frame; a clear tint leaves the ground.
    const float afFull[4] = {1.0f, 1.0f, 1.0f, 1.0f}, afClear[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    pDarkTint->SetValue(afFull);
    pOverTint->SetValue(afClear);
    pRm->Render(1.0f / 60.0f, -1, -1);
    pictures.push_back(test_support::CaptureFrameRgb(pRm, kWidth, kHeight));
    pOver->Release();
    pDark->Release();
    pPlain->Release();
    XOglDrawAction::SetProgramFinder(nullptr);
  }
  ReleasePrograms();
  test_support::ReleaseEglTestContext(pEgl);
  for (const auto& picture : pictures) ASSERT_EQ(picture.size(), static_cast<size_t>(kWidth) * kHeight * 3);
  auto near = [&pictures](int iCase, int32_t x, int32_t y, const std::vector<int>& want) {
    return PixelNear(pictures[static_cast<size_t>(iCase)], x, y, want);
  };
  const struct {
    int iCase;
    int32_t x, y;
    std::vector<int> want;
    const char* pszWhat;
  } kCases[] = {
      {0, 10, 16, {148, 84, 148}, "half the colour over half the ground"},
      {0, 32, 16, {20, 30, 20}, "the ground dimmed by the colour at half"},
      {0, 54, 16, {255, 128, 255}, "the plain quad, opaque"},
      {1, 10, 16, {40, 40, 40}, "a clear tint leaves the ground"},
      {1, 32, 16, {0, 20, 0}, "the ground dimmed by the whole colour"},
      {1, 54, 16, {255, 128, 255}, "the plain quad, still opaque"},
  };
  for (const auto& k : kCases) EXPECT_TRUE(near(k.iCase, k.x, k.y, k.want)) << k.pszWhat;
}

}  // namespace plain_shape_egl
