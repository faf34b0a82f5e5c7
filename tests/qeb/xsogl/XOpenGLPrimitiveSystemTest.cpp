#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "XGLTestSupport.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xmath/XMatrix4f.h"
#include "qeb/xsogl/XGLDefs.h"
#include "qeb/xsogl/XOpenGLPrimitiveSystem.h"

// The OpenGL side of the primitive system on the recording driver: its
// programs, the render state of a batch and what a batch uploads and draws.
namespace {

const float kOpaqueWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

class XOpenGLPrimitiveSystemTest : public XGLFakeContextTest {
 protected:
  // The calls whose text starts with the prefix, in order.
  std::vector<std::string> Calls(const std::string& strPrefix) const {
    std::vector<std::string> out;
    for (const std::string& s : d.calls)
      if (s.compare(0, strPrefix.size(), strPrefix) == 0) out.push_back(s);
    return out;
  }
  XGLContextBase* State() const { return gl->GetContext(); }
  // The blend factors and equations in force at the first draw call of the
  // record: the cached state before it, changed by the blend calls the
  // driver saw (the cache passes on only changes).
  struct Blend {
    uint32_t auFactors[4];
    uint32_t auEquation[2];
  };
  Blend BlendAtDraw(const Blend& before) const {
    Blend b = before;
    for (const std::string& s : d.calls) {
      if (s.rfind("glDraw", 0) == 0) break;
      unsigned v[4] = {0, 0, 0, 0};
      if (std::sscanf(s.c_str(), "glBlendFuncSeparate(%u,%u,%u,%u)", &v[0], &v[1], &v[2], &v[3]) == 4) {
        for (int i = 0; i < 4; ++i) b.auFactors[i] = v[i];
      } else if (std::sscanf(s.c_str(), "glBlendFunc(%u,%u)", &v[0], &v[1]) == 2) {
        b.auFactors[0] = b.auFactors[2] = v[0];
        b.auFactors[1] = b.auFactors[3] = v[1];
      } else if (std::sscanf(s.c_str(), "glBlendEquationSeparate(%u,%u)", &v[0], &v[1]) == 2) {
        b.auEquation[0] = v[0];
        b.auEquation[1] = v[1];
      } else if (std::sscanf(s.c_str(), "glBlendEquation(%u)", &v[0]) == 1) {
        b.auEquation[0] = b.auEquation[1] = v[0];
      }
    }
    return b;
  }
  Blend Cached() const {
    Blend b;
    for (int i = 0; i < 4; ++i) b.auFactors[i] = State()->m_BlendFactors[i];
    b.auEquation[0] = State()->m_BlendEquation[0];
    b.auEquation[1] = State()->m_BlendEquation[1];
    return b;
  }
};

}  // namespace

TEST_F(XOpenGLPrimitiveSystemTest, SevenProgramsAreMadeInOrderWithTheirVersionLines) {
  XOpenGLPrimitiveSystem system;
  ASSERT_TRUE(system.Initialise(4, 16, false));
  EXPECT_EQ(d.Count("glCreateProgram"), 7u);
  for (uint32_t uType : {1u, 2u, 3u, 4u, 5u, 6u, 8u})
    EXPECT_NE(system.GetShader(uType)->m_ShaderProgramHandle, 0u) << uType;
  EXPECT_EQ(system.GetShader(7)->m_ShaderProgramHandle, 0u);
  // Programs are made in the order Polygon, Textured, silhouette, Bake,
  // world Silhouette, Font, TexFX: their handles rise in that order.
  const uint32_t kOrder[] = {1, 2, 3, 8, 4, 5, 6};
  for (size_t i = 1; i < 7; ++i)
    EXPECT_LT(system.GetShader(kOrder[i - 1])->m_ShaderProgramHandle,
              system.GetShader(kOrder[i])->m_ShaderProgramHandle)
        << i;
  const struct {
    uint32_t uType;
    bool bEditor;
    const char* pszVertexVersion;
    const char* pszFragmentVersion;
  } kVersions[] = {
      {1, false, "#version 120\n", "#version 120\n"}, {2, false, "#version 120\n", "#version 120\n"},
      {3, false, "#version 130\n", "#version 130\n"}, {3, true, "#version 130\n", "#version 120\n"},
      {4, false, "#version 120\n", "#version 120\n"}, {5, false, "#version 120\n", "#version 120\n"},
      {6, false, "#version 120\n", "#version 120\n"}, {8, false, "#version 130\n", "#version 130\n"},
  };
  for (const auto& v : kVersions) {
    SCOPED_TRACE(v.uType);
    std::string strVertex, strFragment;
    XOpenGLPrimitiveSystem::GetShaderTexts(v.uType, v.bEditor, strVertex, strFragment);
    EXPECT_EQ(strVertex.rfind(v.pszVertexVersion, 0), 0u);
    EXPECT_EQ(strFragment.rfind(v.pszFragmentVersion, 0), 0u);
    EXPECT_NE(strVertex.find("mtxVP * IN_Position"), std::string::npos);
  }
  // The editor's silhouette reads the texture through its UV; the game's
  // through the atlas lookup.
  std::string strVertex, strFragment;
  XOpenGLPrimitiveSystem::GetShaderTexts(3, true, strVertex, strFragment);
  EXPECT_NE(strVertex.find("IN_UV"), std::string::npos);
  XOpenGLPrimitiveSystem::GetShaderTexts(3, false, strVertex, strFragment);
  EXPECT_NE(strFragment.find("MULTIPLIER = 8192"), std::string::npos);
  EXPECT_NE(strFragment.find("SHIFT = 13"), std::string::npos);
  EXPECT_EQ(strVertex.find("IN_UV"), std::string::npos);
}

TEST_F(XOpenGLPrimitiveSystemTest, AFailedCompileFailsEvenWithAnEmptyLogAndItsBatchesAreSkipped) {
  d.iCompileStatus = 0;  // the recording driver's info log is empty
  XOpenGLPrimitiveSystem system;
  EXPECT_FALSE(system.Initialise(4, 16, false));
  EXPECT_EQ(system.GetShader(1)->m_ShaderProgramHandle, 0u);
  EXPECT_EQ(d.Count("glCreateProgram"), 0u) << "the load stops at the first program";
  d.iCompileStatus = 1;
  d.iLinkStatus = 0;
  XOpenGLPrimitiveSystem linked;
  EXPECT_FALSE(linked.Initialise(4, 16, false));
  EXPECT_EQ(linked.GetShader(1)->m_ShaderProgramHandle, 0u);
  // A layer of a type without its program draws nothing and reports it
  // once, at the load.
  d.ClearCalls();
  ASSERT_NE(linked.AddRect(0, 0, 0, 4, 4, 0, 0, kOpaqueWhite, 0), nullptr);
  XMatrix4f vp;
  const int32_t aiViewport[4] = {0, 0, 64, 64};
  EXPECT_TRUE(linked.DrawLayer(0, vp, aiViewport));
  EXPECT_EQ(d.Count("glDrawElements"), 0u);
  EXPECT_FALSE(linked.LayerHasPrimitives(0));
}

TEST_F(XOpenGLPrimitiveSystemTest, AQuadBatchUploadsItsVerticesAndIndicesAndALineBatchItsVertices) {
  XOpenGLPrimitiveSystem system;
  ASSERT_TRUE(system.Initialise(4, 16, false));
  XMatrix4f vp;
  const int32_t aiViewport[4] = {0, 0, 64, 64};
  for (int i = 0; i < 3; ++i) system.AddRect(0, 0, 0, 4, 4, 0, 0, kOpaqueWhite, 0);
  d.ClearCalls();
  ASSERT_TRUE(system.DrawLayer(0, vp, aiViewport));
  EXPECT_EQ(Calls("glBufferData"),
            (std::vector<std::string>{"glBufferData(34962,480,p,35048)", "glBufferData(34963,36,p,35048)"}));
  EXPECT_EQ(Calls("glDrawElements"), (std::vector<std::string>{"glDrawElements(4,18,5123,p)"}));
  const float a[3] = {0, 0, 0}, b[3] = {4, 4, 0};
  for (int i = 0; i < 5; ++i) system.AddLine(0, a, b, 2.0f, 0, kOpaqueWhite, 0);
  d.ClearCalls();
  ASSERT_TRUE(system.DrawLayer(0, vp, aiViewport));
  EXPECT_EQ(Calls("glBufferData"), (std::vector<std::string>{"glBufferData(34962,400,p,35048)"}));
  EXPECT_EQ(Calls("glDrawArrays"), (std::vector<std::string>{"glDrawArrays(1,0,10)"}));
}

TEST_F(XOpenGLPrimitiveSystemTest, ABatchOfMoreQuadsThanSixteenBitIndicesReachIsDrawnInChunks) {
  XOpenGLPrimitiveSystem system;
  ASSERT_TRUE(system.Initialise(2, 19999, false));
  const uint32_t uQuads = 16384 + 100;
  for (uint32_t i = 0; i < uQuads; ++i) ASSERT_NE(system.AddRect(0, 0, 0, 4, 4, 0, 0, kOpaqueWhite, 0), nullptr);
  ASSERT_TRUE(system.BuildBatches(0));
  ASSERT_EQ(system.GetLayer(0)->m_BatchCount, 1);
  // Every index stays inside its chunk of 16,384 quads.
  for (uint16_t u : system.GetScratchIndices()) ASSERT_LT(u, 4u * 16384u);
  system.ResetLayers();
  for (uint32_t i = 0; i < uQuads; ++i) system.AddRect(0, 0, 0, 4, 4, 0, 0, kOpaqueWhite, 0);
  XMatrix4f vp;
  const int32_t aiViewport[4] = {0, 0, 64, 64};
  d.ClearCalls();
  ASSERT_TRUE(system.DrawLayer(0, vp, aiViewport));
  EXPECT_EQ(Calls("glDrawElements"),
            (std::vector<std::string>{"glDrawElements(4,98304,5123,p)", "glDrawElements(4,600,5123,p)"}));
}

// The blend state a batch's flags leave, row by row of the table (the
// first match wins), and the final alpha rules after it.
TEST_F(XOpenGLPrimitiveSystemTest, TheBlendTableGivesEachFlagItsState) {
  constexpr uint32_t SA = XGL_SRC_ALPHA, ISA = XGL_ONE_MINUS_SRC_ALPHA, ONE = XGL_ONE, ZERO = XGL_ZERO;
  constexpr uint32_t ADD = XGL_FUNC_ADD, MAX = XGL_MAX, RSUB = XGL_FUNC_REVERSE_SUBTRACT;
  const struct {
    uint32_t uFlags;
    uint32_t auFactors[4];
    uint32_t auEquation[2];
  } kCases[] = {
      {0x0, {SA, ISA, SA, ISA}, {ADD, ADD}},
      {0x20 | 0x1000, {ONE, ZERO, ONE, ONE}, {ADD, ADD}},
      {0x20 | 0x2000, {ONE, ZERO, ONE, ZERO}, {ADD, ADD}},
      {0x20 | 0x800, {SA, ISA, ONE, ZERO}, {ADD, MAX}},
      {0x400, {ONE, ONE, ONE, ONE}, {ADD, MAX}},
      {0x8000, {ONE, ONE, ONE, ONE}, {RSUB, RSUB}},
      {0x10, {ONE, ZERO, ONE, ZERO}, {ADD, ADD}},
      {0x40, {SA, ONE, SA, ONE}, {ADD, ADD}},
      {0x2, {SA, ISA, SA, ISA}, {ADD, MAX}},
      {0x10 | 0x40, {ONE, ZERO, ONE, ZERO}, {ADD, ADD}},  // the first row that matches
      {0x40 | 0x80, {ONE, ZERO, ZERO, ZERO}, {ADD, ADD}},
      {0x100, {SA, ISA, ONE, ONE}, {ADD, MAX}},
      {0x80 | 0x100, {ONE, ZERO, ZERO, ZERO}, {ADD, ADD}},
      {0x20, {ONE, ISA, ONE, ISA}, {ADD, ADD}},
  };
  XOpenGLPrimitiveSystem system;
  ASSERT_TRUE(system.Initialise(4, 16, false));
  XMatrix4f vp;
  const int32_t aiViewport[4] = {0, 0, 64, 64};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.uFlags);
    ASSERT_NE(system.AddRect(0, 0, 0, 4, 4, 0, 0, kOpaqueWhite, c.uFlags), nullptr);
    const Blend before = Cached();
    d.ClearCalls();
    ASSERT_TRUE(system.DrawLayer(0, vp, aiViewport));
    const Blend at = BlendAtDraw(before);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(at.auFactors[i], c.auFactors[i]) << i;
    EXPECT_EQ(at.auEquation[0], c.auEquation[0]);
    EXPECT_EQ(at.auEquation[1], c.auEquation[1]);
    // A premultiplied batch leaves the plain alpha blend for colour and
    // alpha after it.
    if (c.uFlags & 0x20) {
      const uint32_t kPlain[4] = {SA, ISA, SA, ISA};
      for (int i = 0; i < 4; ++i) EXPECT_EQ(State()->m_BlendFactors[i], kPlain[i]) << i;
    }
  }
}

TEST_F(XOpenGLPrimitiveSystemTest, AClippedBatchScissorsItsRectangleThroughTheViewProjection) {
  XOpenGLPrimitiveSystem system;
  ASSERT_TRUE(system.Initialise(4, 16, false));
  system.SetDisplaySize(200.0f, 100.0f);
  // One unit a pixel: the matrix maps x by 1/100 and y by 1/50.
  XMatrix4f vp;
  vp.m11 = 1.0f / 100.0f;
  vp.m22 = 1.0f / 50.0f;
  const float afClip[4] = {-10.0f, -20.0f, 30.0f, 15.0f};
  ASSERT_NE(system.AddFontQuad(0, 3, nullptr, 0, 0, 4, 4, 0, 0, kOpaqueWhite, XPrimitive::kFlagClip, afClip), nullptr);
  const int32_t aiViewport[4] = {0, 0, 200, 100};
  d.ClearCalls();
  ASSERT_TRUE(system.DrawLayer(0, vp, aiViewport));
  // x0 = -10, x1 = 20, y0 = -20, y1 = -5: left trunc(-10 + 0.5 + 100) = 90,
  // h' = trunc(15.5) = 15, bottom trunc(-20 + 0.5 + 50 - 15) = 15, width
  // trunc(30.5) + 2 = 32, height 17.
  EXPECT_EQ(State()->m_Scissor[0], 90);
  EXPECT_EQ(State()->m_Scissor[1], 15);
  EXPECT_EQ(State()->m_Scissor[2], 32);
  EXPECT_EQ(State()->m_Scissor[3], 17);
}

TEST_F(XOpenGLPrimitiveSystemTest, AnUntexturedQuadUsesThePolygonProgramEvenWithTexFXValues) {
  XOpenGLPrimitiveSystem system;
  ASSERT_TRUE(system.Initialise(4, 16, false));
  XMatrix4f vp;
  const int32_t aiViewport[4] = {0, 0, 64, 64};
  const float afUV[4] = {0, 0, 1, 1};
  const struct {
    uint32_t uTexture;
    bool bTexFX;
    uint32_t uType;
  } kCases[] = {{0, true, XPRIM_SHADER::Polygon}, {5, true, XPRIM_SHADER::TexFX}, {5, false, XPRIM_SHADER::Textured}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.uType);
    XPrimitive* p = c.bTexFX ? system.AddTexFXRect(0, c.uTexture, afUV, 0, 0, 4, 4, 0, 0.5f, 0.5f, kOpaqueWhite, kOpaqueWhite, 0,
                                                   kOpaqueWhite, 0)
                             : system.AddTexturedRect(0, c.uTexture, 0, 0, 4, 4, 0, 0, kOpaqueWhite, 0);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(system.DrawLayer(0, vp, aiViewport));
    EXPECT_EQ(system.GetCurrentShaderType(), c.uType);
  }
}
