/*
 * Draws batches of 2-D primitives through OpenGL, with one small GLSL program for each kind of
 * look. The programs belong to one GL context, so EnsureShaders has to succeed on the current
 * context before anything is drawn, and it builds them again when the context changes. For a
 * batch, BindBatchShader picks the program and textures and notes the program's type; the Draw
 * call that follows uses that note to find the uniforms, sets blending and scissor with
 * SetRenderState, uploads vertices and finishes with FinishDraw. Captured 3-D objects take another
 * path: they are handed to a scene-drawing callback.
 */
#include "qeb/xsogl/XOpenGLPrimitiveSystem.h"

#include <cmath>
#include <vector>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xmath/XMath.h"
#include "qeb/xmath/XMatrix4f.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/ScenePass.h"
#include "qeb/xrm/XResourceInstance.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xsogl/XGLDefs.h"
#include "qeb/xsogl/XGLProgramLink.h"
#include "qeb/xsogl/XGLWindows.h"
#include "sys/gl/SysGlContext.h"

namespace {

constexpr uint32_t kLines = 0x0001;
constexpr uint32_t kDynamicDraw = 0x88E8;
// Texture unit 1, used just for the second texture of a world silhouette; the other lookups go
// through unit 0.
constexpr uint32_t kTexture1 = XGL_TEXTURE0 + 1;
// Bytes from one vertex to the next. Every batch shares this layout, whichever attributes its
// program reads.
constexpr int32_t kStride = static_cast<int32_t>(XPrimitiveSystem::kVertexFloats * sizeof(float));

// Vertex shaders.
const char* const kVertexColour =
    "uniform mat4 mtxVP;\n"
    "attribute vec4 IN_Position;\n"
    "attribute vec4 IN_Colour;\n"
    "varying vec4 vColour;\n"
    "void main() { vColour = IN_Colour; gl_Position = mtxVP * IN_Position; }\n";
// Passes texture coordinates on as well as colour; shared by the Textured, Font and TexFX
// programs.
const char* const kVertexColourUV =
    "uniform mat4 mtxVP;\n"
    "attribute vec4 IN_Position;\n"
    "attribute vec4 IN_Colour;\n"
    "attribute vec2 IN_UV;\n"
    "varying vec4 vColour;\n"
    "varying vec2 vUV;\n"
    "void main() { vColour = IN_Colour; vUV = IN_UV; gl_Position = mtxVP * IN_Position; }\n";
// Hands nothing but the position on, because the game silhouette works out its texel from
// gl_FragCoord. The in and out keywords need GLSL 1.30, so this text must go with the 130 version
// line.
const char* const kVertexPosition130 =
    "uniform mat4 mtxVP;\n"
    "in vec4 IN_Position;\n"
    "void main() { gl_Position = mtxVP * IN_Position; }\n";
// vUV is declared out here, yet it also feeds the editor silhouette's 1.20 fragment stage, which
// declares it varying. The two match by name and type.
const char* const kVertexUV130 =
    "uniform mat4 mtxVP;\n"
    "in vec4 IN_Position;\n"
    "in vec2 IN_UV;\n"
    "out vec2 vUV;\n"
    "void main() { vUV = IN_UV; gl_Position = mtxVP * IN_Position; }\n";
// Also passes the untransformed x and y on, so that the fragment stage can look up a second
// texture by position in the world.
const char* const kVertexWorld =
    "uniform mat4 mtxVP;\n"
    "attribute vec4 IN_Position;\n"
    "attribute vec2 IN_UV;\n"
    "varying vec2 vUV;\n"
    "varying vec2 vWorld;\n"
    "void main() { vUV = IN_UV; vWorld = IN_Position.xy; gl_Position = mtxVP * IN_Position; }\n";

// The atlas lookup of the game silhouette and bake programs: the pixel's
// place along the quad's edges, in fixed point of 13 bits.
#define XPRIM_ATLAS_LOOKUP                                                              \
  "uniform ivec2 VersorX;\n"                                                            \
  "uniform ivec2 VersorY;\n"                                                            \
  "uniform ivec2 BL;\n"                                                                 \
  "uniform ivec2 AtlasOffset;\n"                                                        \
  "const int MULTIPLIER = 8192;\n"                                                      \
  "const int SHIFT = 13;\n"                                                             \
  "vec4 AtlasTexel() {\n"                                                               \
  "  ivec2 pixel = ivec2(int(gl_FragCoord.x - 0.35), int(gl_FragCoord.y - 0.35));\n"    \
  "  ivec2 inner = pixel - BL;\n"                                                       \
  "  ivec2 t = ivec2(inner.x * VersorX.x + inner.y * VersorX.y,\n"                      \
  "                  inner.x * VersorY.x + inner.y * VersorY.y);\n"                     \
  "  ivec2 m = t - (t / MULTIPLIER) * MULTIPLIER;\n"                                    \
  "  ivec2 hf = t / 2;\n"                                                             \
  "  ivec2 r = ivec2((t.x >> SHIFT) + (m.x > hf.x ? 1 : 0),\n"                        \
  "                  (t.y >> SHIFT) + (m.y > hf.y ? 1 : 0));\n"                       \
  "  return texelFetch(sTexture, r + AtlasOffset, 0);\n"                                \
  "}\n"

// Untextured: the interpolated vertex colour is the result.
const char* const kFragmentPolygon =
    "varying vec4 vColour;\n"
    "void main() { gl_FragColor = vColour; }\n";
// The mask test looks at alpha after the vertex colour is multiplied in. With maskTest 0.5, a
// texel alpha of 0.8 under a vertex alpha of 0.5 gives 0.4 and is discarded; with maskTest 0
// nothing is.
const char* const kFragmentTextured =
    "uniform sampler2D sTexture;\n"
    "uniform float maskTest;\n"
    "varying vec4 vColour;\n"
    "varying vec2 vUV;\n"
    "void main() {\n"
    "  vec4 c = texture2D(sTexture, vUV.xy) * vColour;\n"
    "  if (c.a < maskTest) discard;\n"
    "  gl_FragColor = c;\n"
    "}\n";
// Writes the key wherever the atlas texel has some alpha and zero elsewhere, so the shape has hard
// edges with no partial values.
const char* const kFragmentGameSilhouette =
    "uniform sampler2D sTexture;\n"
    "uniform vec4 uKeyNumber;\n"
    XPRIM_ATLAS_LOOKUP
    "out vec4 OUT_Colour;\n"
    "void main() { OUT_Colour = AtlasTexel().a > 0.0 ? uKeyNumber : vec4(0.0); }\n";
// The same key-or-zero result, but the texel comes from interpolated texture coordinates, so no
// atlas uniforms are needed.
const char* const kFragmentEditorSilhouette =
    "uniform sampler2D sTexture;\n"
    "uniform vec4 uKeyNumber;\n"
    "varying vec2 vUV;\n"
    "void main() { gl_FragColor = texture2D(sTexture, vUV.xy).a > 0.0 ? uKeyNumber : vec4(0.0); }\n";
// Colour comes from the world texture, alpha from the sprite. WorldDetails holds the divisors in x
// and y and the scales in z and w: at world x 50, with x = 200 and z = 0.5, the lookup is at 50 /
// 200 * 0.5 = 0.125.
const char* const kFragmentWorldSilhouette =
    "uniform sampler2D sTexture;\n"
    "uniform sampler2D sWLDTexture;\n"
    "uniform vec4 WorldDetails;\n"
    "varying vec2 vUV;\n"
    "varying vec2 vWorld;\n"
    "void main() {\n"
    "  vec2 w = vec2(vWorld.x / WorldDetails.x * WorldDetails.z, vWorld.y / WorldDetails.y * WorldDetails.w);\n"
    "  gl_FragColor = vec4(texture2D(sWLDTexture, w).rgb, texture2D(sTexture, vUV.xy).a);\n"
    "}\n";
// Takes only alpha from the glyph texture, so its colour channels have no effect and the text's
// colour is the vertex colour.
const char* const kFragmentFont =
    "uniform sampler2D sTexture;\n"
    "varying vec4 vColour;\n"
    "varying vec2 vUV;\n"
    "void main() { gl_FragColor = vec4(vColour.rgb, texture2D(sTexture, vUV.xy).a * vColour.a); }\n";
// Tints by PaperColour, then mixes towards grey by Desat, then towards a stain-to-paper ramp by
// Toning. A pure red scene value has grey 0.3; with Desat 1 and Toning 0 it comes out as 0.3 in
// all three channels, and with Toning 1 as the colour 30% of the way from stain to paper.
const char* const kFragmentTexFX =
    "uniform sampler2D sTexture;\n"
    "uniform float Toning;\n"
    "uniform float Desat;\n"
    "uniform vec4 PaperColour;\n"
    "uniform vec4 StainColour;\n"
    "varying vec4 vColour;\n"
    "varying vec2 vUV;\n"
    "void main() {\n"
    "  vec4 full = texture2D(sTexture, vUV.xy);\n"
    "  vec3 scene = PaperColour.rgb * full.rgb;\n"
    "  float grey = dot(vec3(0.3, 0.59, 0.11), scene);\n"
    "  vec3 muted = mix(scene, vec3(grey), Desat);\n"
    "  vec3 sepia = mix(StainColour.rgb, PaperColour.rgb, grey);\n"
    "  gl_FragColor = vec4(mix(muted, sepia, Toning), full.a) * vColour;\n"
    "}\n";
// Reads the same texture twice: once at vUV for the colour, and once through the atlas lookup for
// a mask. The two alphas are multiplied, so a pixel shows only where both have some.
const char* const kFragmentBake =
    "uniform sampler2D sTexture;\n"
    XPRIM_ATLAS_LOOKUP
    "in vec2 vUV;\n"
    "out vec4 OUT_Colour;\n"
    "void main() {\n"
    "  vec4 c = texture(sTexture, vUV.xy);\n"
    "  OUT_Colour = vec4(c.rgb, AtlasTexel().a * c.a);\n"
    "}\n";

// The two stages of one program, each with its own GLSL version, and the name that LoadShaders
// prints when the program fails.
struct ProgramText {
  const char* pszVertex;
  bool bVertex130;
  const char* pszFragment;
  bool bFragment130;
  const char* pszName;
};

// Picks the sources for a shader type. Only Silhouette depends on bEditor, and LocationsOf has to
// branch the same way, or it would ask for names the program does not declare. An unknown type
// gives null texts.
ProgramText TextOf(uint32_t uType, bool bEditor) {
  switch (uType) {
    case XPRIM_SHADER::Polygon:
      return {kVertexColour, false, kFragmentPolygon, false, "Polygon"};
    case XPRIM_SHADER::Textured:
      return {kVertexColourUV, false, kFragmentTextured, false, "Textured"};
    case XPRIM_SHADER::Silhouette:
      return bEditor ? ProgramText{kVertexUV130, true, kFragmentEditorSilhouette, false, "EDITOR Silhouette"}
                     : ProgramText{kVertexPosition130, true, kFragmentGameSilhouette, true, "GAME Silhouette"};
    case XPRIM_SHADER::WorldSilhouette:
      return {kVertexWorld, false, kFragmentWorldSilhouette, false, "Silhouette"};
    case XPRIM_SHADER::Font:
      return {kVertexColourUV, false, kFragmentFont, false, "Font"};
    case XPRIM_SHADER::TexFX:
      return {kVertexColourUV, false, kFragmentTexFX, false, "TexFX"};
    case XPRIM_SHADER::Bake:
      return {kVertexUV130, true, kFragmentBake, true, "Bake"};
    default:
      return {nullptr, false, nullptr, false, ""};
  }
}

// The version directive must come before any other code and end its own line, so each string ends
// in a newline and is put ahead of the stage's text.
const char* VersionLine(bool b130) { return b130 ? "#version 130\n" : "#version 120\n"; }

// Ties a name in the GLSL text to the XPRIM_SHADER field that receives its location. bAttribute
// chooses between the attribute and the uniform query; pszAssert is the text reported when the
// name is not found.
struct Location {
  int32_t XPRIM_SHADER::*pField;
  const char* pszName;
  bool bAttribute;
  const char* pszAssert;
};

// Builds the assert text from the field's own name, so the message always matches the field being
// filled.
#define XPRIM_LOCATION(field, name, attrib) \
  Location { &XPRIM_SHADER::field, name, attrib, "shaderTracker." #field " != XPRIM_INVALID_UNIFORM_HANDLE" }

// The locations each program uses.
std::vector<Location> LocationsOf(uint32_t uType, bool bEditor) {
  // All programs have a position and a matrix, so these two start every list.
  std::vector<Location> list = {XPRIM_LOCATION(m_attribPosition, "IN_Position", true),
                                XPRIM_LOCATION(m_uniformMtxMVP, "mtxVP", false)};
  auto add = [&list](std::initializer_list<Location> more) { list.insert(list.end(), more); };
  const Location colour = XPRIM_LOCATION(m_attribColour, "IN_Colour", true);
  const Location uv = XPRIM_LOCATION(m_attribUV, "IN_UV", true);
  const Location texture = XPRIM_LOCATION(m_uniformTexture0, "sTexture", false);
  const std::initializer_list<Location> atlas = {
      XPRIM_LOCATION(m_VersorX, "VersorX", false), XPRIM_LOCATION(m_VersorY, "VersorY", false),
      XPRIM_LOCATION(m_BL, "BL", false), XPRIM_LOCATION(m_AtlasOffset, "AtlasOffset", false)};
  // Keep each case in step with the uniforms and attributes of the texts TextOf returns: a name
  // listed here but absent there raises an assert in CreateProgram, and one used there but not
  // listed is never set by the draw calls.
  switch (uType) {
    case XPRIM_SHADER::Polygon:
      add({colour});
      break;
    case XPRIM_SHADER::Textured:
      add({colour, uv, texture, XPRIM_LOCATION(m_uniformMaskTest, "maskTest", false)});
      break;
    case XPRIM_SHADER::Silhouette:
      add({texture, XPRIM_LOCATION(m_uniformSilhouetteKey, "uKeyNumber", false)});
      if (bEditor)
        add({uv});
      else
        add(atlas);
      break;
    case XPRIM_SHADER::WorldSilhouette:
      // WorldDetails is stored in the silhouette key's field, as no program has both.
      // DrawTriangles therefore fills it from the batch's afKey.
      add({uv, texture, XPRIM_LOCATION(m_uniformTexture1, "sWLDTexture", false),
           XPRIM_LOCATION(m_uniformSilhouetteKey, "WorldDetails", false)});
      break;
    case XPRIM_SHADER::Font:
      add({colour, uv, texture});
      break;
    case XPRIM_SHADER::TexFX:
      add({colour, uv, texture, XPRIM_LOCATION(m_FX_Toning, "Toning", false),
           XPRIM_LOCATION(m_FX_Desat, "Desat", false), XPRIM_LOCATION(m_FX_PaperColour, "PaperColour", false),
           XPRIM_LOCATION(m_FX_StainColour, "StainColour", false)});
      break;
    case XPRIM_SHADER::Bake:
      // Bake needs both sets: uv for its colour lookup and the atlas uniforms for its mask.
      add({uv, texture});
      add(atlas);
      break;
    default:
      break;
  }
  return list;
}

// Compiles one stage; a failed status fails whatever the log says.
uint32_t CompileStage(XGLWindows* gl, uint32_t uStage, const char* pszVersion, const char* pszText,
                      std::string& rLog) {
  // No shader object could be made, so there is no log either; rLog is left as it was.
  const uint32_t uShader = gl->CreateShader(uStage);
  if (uShader == 0) return 0;
  const char* apText[2] = {pszVersion, pszText};
  // GL joins the two strings into one source. The null length array means that both are
  // zero-terminated.
  gl->ShaderSource(uShader, 2, apText, nullptr);
  gl->CompileShader(uShader);
  int32_t iCompiled = 0;
  gl->GetShaderiv(uShader, XGL_COMPILE_STATUS, &iCompiled);
  if (iCompiled != 0) return uShader;
  char acLog[1024] = {0};
  int32_t iLength = 0;
  gl->GetShaderInfoLog(uShader, static_cast<int32_t>(sizeof(acLog)), &iLength, acLog);
  // Keeps the text terminated even if the driver fills the whole buffer; a longer log is cut at
  // 1,023 characters.
  acLog[sizeof(acLog) - 1] = 0;
  rLog = acLog;
  // The caller gets just the 0, so the failed object has to be deleted here. A nonzero result is
  // the caller's to delete or link.
  gl->DeleteShader(uShader);
  return 0;
}

// Identifies the current context by number, with 0 for none. Object names alone can't do this,
// since separate contexts may hand out the same ones.
uint64_t CurrentContextSerial() {
  const sys::GlContext* pContext = sys::GlGetCurrentContext();
  return pContext ? pContext->GetSerial() : 0;
}

}  // namespace

XOpenGLPrimitiveSystem::XOpenGLPrimitiveSystem() = default;

// During this destructor the object is still of this class, so virtual calls made under Shutdown
// reach the overrides here; from the base destructor they no longer would.
XOpenGLPrimitiveSystem::~XOpenGLPrimitiveSystem() { Shutdown(); }

// Returns each stage as one string, version line included: the same text CompileStage feeds to GL
// in two pieces. Stages of an unknown type come back empty. It needs no context.
void XOpenGLPrimitiveSystem::GetShaderTexts(uint32_t uType, bool bEditorMode, std::string& rVertex,
                                            std::string& rFragment) {
  const ProgramText text = TextOf(uType, bEditorMode);
  rVertex = text.pszVertex ? std::string(VersionLine(text.bVertex130)) + text.pszVertex : std::string();
  rFragment = text.pszFragment ? std::string(VersionLine(text.bFragment130)) + text.pszFragment : std::string();
}

// Succeeds without a context once the layers are set up. With one, a program that fails to build
// makes the whole call fail, although the layers are already initialised by then.
bool XOpenGLPrimitiveSystem::Initialise(int32_t iMaxLayers, int32_t iMaxItemsPerLayer, bool bEditorMode) {
  if (!InitialiseLayers(iMaxLayers, iMaxItemsPerLayer, bEditorMode)) return false;
  // Without a context the programs wait for the first draw on one.
  if (CurrentContextSerial() == 0 || !XGLWindows::PeekInstance()) return true;
  return EnsureShaders();
}

bool XOpenGLPrimitiveSystem::InitialiseLayers(int32_t iMaxLayers, int32_t iMaxItemsPerLayer, bool bEditorMode) {
  // Serial 0 matches no context, so the next EnsureShaders loads the programs afresh, and an
  // earlier failure no longer holds it back.
  m_uContextSerial = 0;
  m_bShadersFailed = false;
  // The qualified name is needed: a plain Initialise would call this class's own version and
  // recurse without end.
  return XPrimitiveSystem::Initialise(iMaxLayers, iMaxItemsPerLayer, bEditorMode);
}

// Cheap when the context is unchanged: it compares serials and returns the remembered result. A
// failed load is remembered as well, so a broken program is not recompiled on every call. If the
// programs were built on serial 3 and the current serial is 5, they are built again for 5.
bool XOpenGLPrimitiveSystem::EnsureShaders() {
  const uint64_t uSerial = CurrentContextSerial();
  XGLWindows* gl = XGLWindows::PeekInstance();
  if (uSerial == 0 || !gl) return false;
  if (uSerial == m_uContextSerial) return !m_bShadersFailed;
  // Programs of a context that is gone are not deleted here: their names
  // mean nothing on this one.
  if (m_uContextSerial != 0 && sys::GlContext::IsAlive(m_uContextSerial)) {
    // Another live context: its programs stay with it.
  }
  // Cleared before loading, because LoadShaders stops at the first failure and the types it did
  // not reach would otherwise keep names from the previous context.
  for (XPRIM_SHADER& shader : m_Shaders) shader = XPRIM_SHADER();
  // The buffers are names of the old context too; at 0 they are generated again by the next draw.
  m_uVertexBuffer = m_uIndexBuffer = 0;
  // Noted before the load, so a failure counts for this context too and is not retried.
  m_uContextSerial = uSerial;
  m_bShadersFailed = !LoadShaders();
  return !m_bShadersFailed;
}

// Stops at the first program that fails. The types before it stay loaded and the later ones stay
// empty, which BindBatchShader meets as a missing program.
bool XOpenGLPrimitiveSystem::LoadShaders() {
  static const uint32_t kOrder[] = {XPRIM_SHADER::Polygon, XPRIM_SHADER::Textured, XPRIM_SHADER::Silhouette,
                                    XPRIM_SHADER::Bake,    XPRIM_SHADER::WorldSilhouette, XPRIM_SHADER::Font,
                                    XPRIM_SHADER::TexFX};
  for (const uint32_t uType : kOrder) {
    // A fresh record for each type, so no location carries over from the program before.
    XPRIM_SHADER shader;
    if (!CreateProgram(uType, shader)) {
      QebPrintf("Problem Loading the %s Primitive Shader\n", TextOf(uType, m_bEditorMode).pszName);
      return false;
    }
    SetShader(&shader, uType);
  }
  return true;
}

// Compiles, links and looks up the locations. rShader is touched only after a successful link; on
// failure the log is kept in m_strLastError. uType must be one that TextOf knows, as its texts go
// to the compiler unchecked.
bool XOpenGLPrimitiveSystem::CreateProgram(uint32_t uType, XPRIM_SHADER& rShader) {
  XGLWindows* gl = XGLWindows::PeekInstance();
  if (!gl) return false;
  const ProgramText text = TextOf(uType, m_bEditorMode);
  std::string strLog;
  const uint32_t uVertex = CompileStage(gl, XGL_VERTEX_SHADER, VersionLine(text.bVertex130), text.pszVertex, strLog);
  const uint32_t uFragment =
      uVertex ? CompileStage(gl, XGL_FRAGMENT_SHADER, VersionLine(text.bFragment130), text.pszFragment, strLog) : 0;
  // Covers both stages: uFragment is also 0 when the vertex stage failed and the fragment stage
  // was never tried. Only a vertex shader that did compile is left to delete.
  if (uFragment == 0) {
    if (uVertex) gl->DeleteShader(uVertex);
    m_strLastError = strLog;
    if (!strLog.empty()) QebPrintf("%s\n", strLog.c_str());
    return false;
  }
  const uint32_t uProgram = XGLProgramLink::Link(uVertex, uFragment, &strLog);
  if (uProgram == 0) {
    m_strLastError = strLog;
    if (!strLog.empty())
      QebPrintf("XOpenGLPrimitiveSystem::__CreateShader --> Program failed to Link:\n%s\n", strLog.c_str());
    return false;
  }
  // Resets every field first, so those this program does not use hold the record's defaults and
  // not a value from the caller.
  rShader = XPRIM_SHADER();
  rShader.m_ShaderProgramHandle = uProgram;
  for (const Location& location : LocationsOf(uType, m_bEditorMode)) {
    const int32_t iLocation = location.bAttribute ? gl->GetAttribLocation(uProgram, location.pszName)
                                                  : gl->GetUniformLocation(uProgram, location.pszName);
    // A missing name is reported but does not fail the program. The invalid location is stored,
    // and the draw code skips locations below 0.
    if (iLocation == XPRIM_INVALID_UNIFORM_HANDLE) QebAssertFailed(__FILE__, __LINE__, location.pszAssert);
    rShader.*(location.pField) = iLocation;
  }
  return true;
}

// Deletes the GL objects only while the context that made them is current, because on another
// context the same numbers could name unrelated objects. In every case the records are cleared, so
// nothing stale can be used afterwards.
void XOpenGLPrimitiveSystem::ReleaseShaders() {
  XGLWindows* gl = XGLWindows::PeekInstance();
  const bool bOwnContext = m_uContextSerial != 0 && CurrentContextSerial() == m_uContextSerial;
  static const uint32_t kOrder[] = {1, 2, 3, 5, 6, 4, 8};
  for (const uint32_t uType : kOrder) {
    if (gl && bOwnContext && m_Shaders[uType].m_ShaderProgramHandle != 0)
      gl->DeleteProgram(m_Shaders[uType].m_ShaderProgramHandle);
    m_Shaders[uType] = XPRIM_SHADER();
  }
  if (gl && bOwnContext) {
    if (m_uVertexBuffer) gl->DeleteBuffers(1, &m_uVertexBuffer);
    if (m_uIndexBuffer) gl->DeleteBuffers(1, &m_uIndexBuffer);
  }
  m_uVertexBuffer = m_uIndexBuffer = 0;
  // Back to the state before any load, so a later EnsureShaders builds everything again, even on
  // the same context.
  m_uContextSerial = 0;
  m_bShadersFailed = false;
}

// Makes the batch's program and textures current. It has to come before the batch's Draw call,
// which finds its uniforms through m_uCurrentShaderType. False means there is nothing to draw the
// batch with.
bool XOpenGLPrimitiveSystem::BindBatchShader(XPrimitiveBatch* pBatch) {
  QEB_ASSERT(pBatch != NULL && "pBatch != NULL");
  XGLWindows* gl = XGLWindows::PeekInstance();
  if (!pBatch || !gl) return false;
  uint32_t uType = 0;
  switch (pBatch->uKind) {
    case XPrimitive::kSilhouette:
      uType = XPRIM_SHADER::Silhouette;
      break;
    case XPrimitive::kWorldSilhouette:
      uType = XPRIM_SHADER::WorldSilhouette;
      break;
    case XPrimitive::kFont:
      uType = XPRIM_SHADER::Font;
      break;
    case XPrimitive::kBake:
      uType = XPRIM_SHADER::Bake;
      break;
    case XPrimitive::kCaptureObject:
      // The scene draw that follows sets up its own textures. With the noted texture at 0, the
      // next batch that has a nonzero one binds it again, whatever that draw left behind. No
      // program is chosen here, and m_uCurrentShaderType keeps its old value.
      m_uBoundTexture = 0;
      gl->ActiveTexture(XGL_TEXTURE0);
      gl->BindTexture(XGL_TEXTURE_2D, 0);
      return true;
    default:
      // A missing texture decides first: such a batch gets the plain colour program even when
      // bTexFX is set.
      uType = pBatch->m_TexID[0] == XPRIM_INVALID_TEXTURE_HANDLE ? XPRIM_SHADER::Polygon
              : pBatch->bTexFX                                  ? XPRIM_SHADER::TexFX
                                                                : XPRIM_SHADER::Textured;
      break;
  }
  const XPRIM_SHADER& shader = m_Shaders[uType];
  if (shader.m_ShaderProgramHandle == XPRIM_INVALID_SHADER_HANDLE) {
    // A type whose program failed: its batches are skipped.
    if (!m_bShadersFailed)
      QEB_ASSERT(0 && "pShader && pShader->m_ShaderProgramHandle != XPRIM_INVALID_SHADER_HANDLE");
    return false;
  }
  m_uCurrentShaderType = uType;
  gl->UseProgram(shader.m_ShaderProgramHandle);
  // Saves a bind when consecutive batches share a texture. The note covers unit 0 only, and holds
  // just as long as other code that binds there resets it.
  if (pBatch->m_TexID[0] != m_uBoundTexture) {
    gl->ActiveTexture(XGL_TEXTURE0);
    gl->BindTexture(XGL_TEXTURE_2D, pBatch->m_TexID[0]);
    m_uBoundTexture = pBatch->m_TexID[0];
  }
  if (pBatch->uKind == XPrimitive::kWorldSilhouette) {
    QEB_ASSERT(pBatch->m_TexID[1] != XPRIM_INVALID_TEXTURE_HANDLE && "pBatch->m_TexID[1]!= XPRIM_INVALID_TEXTURE_HANDLE");
    // Unit 1 has no such note, so its texture is bound for every world silhouette. Unit 0 is made
    // active again afterwards, the unit the rest of the drawing works with.
    gl->ActiveTexture(kTexture1);
    gl->BindTexture(XGL_TEXTURE_2D, pBatch->m_TexID[1]);
    gl->ActiveTexture(XGL_TEXTURE0);
  }
  return true;
}

// Sets depth, culling, scissor and blending from scratch, so a batch does not inherit them from
// the one before. Returns false, with no state changed, for a null or empty batch.
bool XOpenGLPrimitiveSystem::SetRenderState(const XPrimitiveBatch* pBatch, const XMatrix4f& viewProjection) {
  XGLWindows* gl = XGLWindows::PeekInstance();
  if (!pBatch || pBatch->uRecordCount == 0 || !gl) return false;
  gl->Disable(XGL_DEPTH_TEST);
  gl->Enable(XGL_BLEND);
  gl->Disable(XGL_CULL_FACE);
  const uint32_t f = pBatch->uFlags;
  // Scissoring needs the display size to turn clip coordinates into pixels; while that is not
  // known, the batch is drawn unclipped.
  if ((f & XPrimitive::kFlagClip) && m_fDisplayWidth > 0.0f && m_fDisplayHeight > 0.0f) {
    const XMatrix4f& m = viewProjection;
    const float fHalfW = m_fDisplayWidth / 2.0f, fHalfH = m_fDisplayHeight / 2.0f;
    const float* r = pBatch->afRect;
    // x and y rows of the view-projection only, z = 0.
    auto clipX = [&m](float x, float y) { return m.m11 * x + m.m21 * y + m.m41; };
    auto clipY = [&m](float x, float y) { return m.m12 * x + m.m22 * y + m.m42; };
    // Pixels measured from the centre of the display: on a width of 800, a clip x of -0.5 becomes
    // -200. Half the size is added later to count from the corner.
    const float x0 = clipX(r[0], r[1]) * fHalfW, y0 = clipY(r[0], r[1]) * fHalfH;
    const float x1 = clipX(r[0] + r[2], r[1] + r[3]) * fHalfW, y1 = clipY(r[0] + r[2], r[1] + r[3]) * fHalfH;
    // A record's rectangle may be anything (NaN, huge): each whole number
    // is held inside what the sums below take.
    const auto whole = [](float f) { return XMath::TruncToInt32(f, XMath::kCoordinateLimit); };
    // The height is taken as y1 - y0, and the box then hangs below y0. With y0 = 50, y1 = 150 and
    // a half height of 300, iH is 100 and the box starts at 50 + 300 - 100 = 250.
    const int32_t iH = whole(y1 - y0 + 0.5f);
    gl->Enable(XGL_SCISSOR_TEST);
    // Adding 0.5 rounds to the nearest pixel for positive values. The 2 extra pixels each way keep
    // rounding from cutting off the far edges.
    gl->Scissor(whole(x0 + 0.5f + fHalfW), whole(y0 + 0.5f + fHalfH - static_cast<float>(iH)),
                whole(x1 - x0 + 0.5f) + 2, iH + 2);
  } else {
    gl->Disable(XGL_SCISSOR_TEST);
  }
  // Ordinary alpha blending is the starting point. The branches below change only the parts they
  // name, so the equation must be reset here as well as the factors.
  gl->BlendFunc(XGL_SRC_ALPHA, XGL_ONE_MINUS_SRC_ALPHA);
  gl->BlendEquation(XGL_FUNC_ADD);
  // First match wins.
  if (pBatch->bCaptureNode) {
    // Comes before all the flags of this chain. The factor of one lets alpha build up in the
    // captured image: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75, where ordinary blending would
    // leave 0.5.
    gl->BlendFuncSeparate(XGL_SRC_ALPHA, XGL_ONE_MINUS_SRC_ALPHA, XGL_ONE, XGL_ONE_MINUS_SRC_ALPHA);
  } else if ((f & XPrimitive::kFlagPremultiplied) && (f & XPrimitive::kFlagPremultipliedOneOne)) {
    // Colour is replaced while alpha is added to what is there.
    gl->BlendFuncSeparate(XGL_ONE, XGL_ZERO, XGL_ONE, XGL_ONE);
  } else if ((f & XPrimitive::kFlagPremultiplied) && (f & XPrimitive::kFlagPremultipliedOneZero)) {
    gl->BlendFuncSeparate(XGL_ONE, XGL_ZERO, XGL_ONE, XGL_ZERO);
  } else if ((f & XPrimitive::kFlagPremultiplied) && (f & XPrimitive::kFlagPremultipliedMaxAlpha)) {
    // GL ignores the blend factors under MAX, so the target keeps the larger alpha whatever the
    // alpha factors say; colour is blended as usual.
    gl->BlendEquationSeparate(XGL_FUNC_ADD, XGL_MAX);
    gl->BlendFuncSeparate(XGL_SRC_ALPHA, XGL_ONE_MINUS_SRC_ALPHA, XGL_ONE, XGL_ZERO);
  } else if (f & XPrimitive::kFlagPremultiplied) {
    // The source colour already contains its alpha, so it must not be multiplied by it a second
    // time. This is the fallback for premultiplied batches with none of the modes above.
    gl->BlendFunc(XGL_ONE, XGL_ONE_MINUS_SRC_ALPHA);
  } else if (f & XPrimitive::kFlagAddAll) {
    // Colours are added unweighted, while alpha takes the larger value and not the sum.
    gl->BlendFuncSeparate(XGL_ONE, XGL_ONE, XGL_ONE, XGL_ONE);
    gl->BlendEquationSeparate(XGL_FUNC_ADD, XGL_MAX);
  } else if (f & XPrimitive::kFlagReverseSubtract) {
    // Target minus source, for colour and alpha alike: 0.75 in the target and 0.25 in the source
    // leave 0.25 less, which is 0.5.
    gl->BlendFuncSeparate(XGL_ONE, XGL_ONE, XGL_ONE, XGL_ONE);
    gl->BlendEquationSeparate(XGL_FUNC_REVERSE_SUBTRACT, XGL_FUNC_REVERSE_SUBTRACT);
  } else if (f & XPrimitive::kFlagReplace) {
    gl->BlendFunc(XGL_ONE, XGL_ZERO);
  } else if (f & XPrimitive::kFlagAdditive) {
    gl->BlendFunc(XGL_SRC_ALPHA, XGL_ONE);
  } else if (f & XPrimitive::kFlagMaxAlpha) {
    gl->BlendEquationSeparate(XGL_FUNC_ADD, XGL_MAX);
  }
  // A second choice, made after the chain above and overriding it, capture nodes included. Here
  // colour is replaced and alpha is written as 0.
  if (f & XPrimitive::kFlagColourOnly) {
    gl->BlendFuncSeparate(XGL_ONE, XGL_ZERO, XGL_ZERO, XGL_ZERO);
    gl->BlendEquationSeparate(XGL_FUNC_ADD, XGL_FUNC_ADD);
  } else if (f & XPrimitive::kFlagAlphaMax) {
    gl->BlendFuncSeparate(XGL_SRC_ALPHA, XGL_ONE_MINUS_SRC_ALPHA, XGL_ONE, XGL_ONE);
    gl->BlendEquationSeparate(XGL_FUNC_ADD, XGL_MAX);
  }
  return true;
}

// Describes the vertex layout to GL: position in floats 0 to 3, colour in 4 to 7, texture
// coordinates in 8 and 9, so the byte offsets are 0, 16 and 32. The vertex buffer must be bound
// beforehand, since GL ties each pointer to the buffer bound at the time of the call.
void XOpenGLPrimitiveSystem::PointAttributes(const XPRIM_SHADER& shader) {
  XGLWindows* gl = XGLWindows::PeekInstance();
  QEB_ASSERT(shader.m_attribPosition != XPRIM_INVALID_UNIFORM_HANDLE &&
             "pShader->m_attribPosition != XPRIM_INVALID_UNIFORM_HANDLE");
  const struct {
    int32_t iLocation;
    int32_t iSize;
    uintptr_t uOffset;
  } attributes[3] = {{shader.m_attribPosition, 4, 0},
                     {shader.m_attribColour, 4, 4 * sizeof(float)},
                     {shader.m_attribUV, 2, 8 * sizeof(float)}};
  for (const auto& a : attributes) {
    // Not every program has all three; Polygon, for example, has no texture coordinates.
    if (a.iLocation < 0) continue;
    gl->EnableVertexAttribArray(static_cast<uint32_t>(a.iLocation));
    gl->VertexAttribPointer(static_cast<uint32_t>(a.iLocation), a.iSize, XGL_FLOAT, 0, kStride,
                            reinterpret_cast<const void*>(a.uOffset));
  }
}

// Undoes what a draw left behind: buffers, attribute arrays and scissor. It must be given the same
// shader record as PointAttributes, or arrays would stay enabled for a program that does not use
// them.
void XOpenGLPrimitiveSystem::FinishDraw(const XPrimitiveBatch* pBatch, const XPRIM_SHADER& shader) {
  XGLWindows* gl = XGLWindows::PeekInstance();
  gl->BindBuffer(XGL_ARRAY_BUFFER, 0);
  gl->BindBuffer(XGL_ELEMENT_ARRAY_BUFFER, 0);
  for (const int32_t iLocation : {shader.m_attribPosition, shader.m_attribColour, shader.m_attribUV})
    if (iLocation >= 0) gl->DisableVertexAttribArray(static_cast<uint32_t>(iLocation));
  // Premultiplied factors would spoil later drawing that expects ordinary alpha blending, so they
  // are taken back here.
  if (pBatch->uFlags & XPrimitive::kFlagPremultiplied)
    gl->BlendFuncSeparate(XGL_SRC_ALPHA, XGL_ONE_MINUS_SRC_ALPHA, XGL_SRC_ALPHA, XGL_ONE_MINUS_SRC_ALPHA);
  // Left on, the scissor box would also cut later clears and draws outside this class.
  gl->Disable(XGL_SCISSOR_TEST);
}

// The common path for everything built from quads: render state, uniforms for the batch's kind,
// then the vertices in chunks. BindBatchShader must have run for this same batch, because uniforms
// go to the program in use.
bool XOpenGLPrimitiveSystem::DrawTriangles(XPrimitiveBatch* pBatch, const XMatrix4f& viewProjection) {
  if (!SetRenderState(pBatch, viewProjection)) return false;
  XGLWindows* gl = XGLWindows::PeekInstance();
  const XPRIM_SHADER& shader = m_Shaders[m_uCurrentShaderType];
  QEB_ASSERT(shader.m_ShaderProgramHandle != 0 && "pShader");
  if (shader.m_ShaderProgramHandle == 0) return false;
  // The floats are read straight from m11 onwards with no transpose, so the matrix's members have
  // to lie one after another in memory.
  if (shader.m_uniformMtxMVP >= 0) gl->UniformMatrix4fv(shader.m_uniformMtxMVP, 1, 0, &viewProjection.m11);
  switch (pBatch->uKind) {
    case XPrimitive::kFont:
      if (shader.m_uniformTexture0 >= 0) gl->Uniform1i(shader.m_uniformTexture0, 0);
      break;
    case XPrimitive::kWorldSilhouette:
      QEB_ASSERT(pBatch->m_TexID[0] != XPRIM_INVALID_TEXTURE_HANDLE && "pBatch->m_TexID[0] != XPRIM_INVALID_TEXTURE_HANDLE");
      QEB_ASSERT(pBatch->m_TexID[1] != XPRIM_INVALID_TEXTURE_HANDLE && "pBatch->m_TexID[1] != XPRIM_INVALID_TEXTURE_HANDLE");
      if (shader.m_uniformTexture0 >= 0) gl->Uniform1i(shader.m_uniformTexture0, 0);
      if (shader.m_uniformTexture1 >= 0) gl->Uniform1i(shader.m_uniformTexture1, 1);
      // For this kind the key holds the WorldDetails values and not a colour key.
      if (shader.m_uniformSilhouetteKey >= 0)
        gl->Uniform4f(shader.m_uniformSilhouetteKey, pBatch->afKey[0], pBatch->afKey[1], pBatch->afKey[2],
                      pBatch->afKey[3]);
      break;
    case XPrimitive::kSilhouette:
    case XPrimitive::kBake: {
      QEB_ASSERT(pBatch->m_TexID[0] != XPRIM_INVALID_TEXTURE_HANDLE && "pBatch->m_TexID[0] != XPRIM_INVALID_TEXTURE_HANDLE");
      if (shader.m_uniformTexture0 >= 0) gl->Uniform1i(shader.m_uniformTexture0, 0);
      if (pBatch->uKind == XPrimitive::kSilhouette && shader.m_uniformSilhouetteKey >= 0)
        gl->Uniform4f(shader.m_uniformSilhouetteKey, pBatch->afKey[0], pBatch->afKey[1], pBatch->afKey[2],
                      pBatch->afKey[3]);
      // In the editor, silhouettes use texture coordinates and their program has no atlas
      // uniforms; Bake uses them in both modes.
      const bool bAtlas = pBatch->uKind == XPrimitive::kBake || !m_bEditorMode;
      if (bAtlas) {
        QEB_ASSERT(shader.m_BL != XPRIM_INVALID_UNIFORM_HANDLE && "pShader->m_BL != XPRIM_INVALID_UNIFORM_HANDLE");
        if (shader.m_BL >= 0) gl->Uniform2i(shader.m_BL, pBatch->aiBL[0], pBatch->aiBL[1]);
        if (shader.m_VersorX >= 0) gl->Uniform2i(shader.m_VersorX, pBatch->aiVersorX[0], pBatch->aiVersorX[1]);
        if (shader.m_VersorY >= 0) gl->Uniform2i(shader.m_VersorY, pBatch->aiVersorY[0], pBatch->aiVersorY[1]);
        if (shader.m_AtlasOffset >= 0)
          gl->Uniform2i(shader.m_AtlasOffset, pBatch->aiAtlasOffset[0], pBatch->aiAtlasOffset[1]);
      }
      break;
    }
    default:
      if (shader.m_uniformTexture0 >= 0) gl->Uniform1i(shader.m_uniformTexture0, 0);
      if (shader.m_uniformMaskTest >= 0) gl->Uniform1f(shader.m_uniformMaskTest, pBatch->fMaskTest);
      // bTexFX alone is not enough: an untextured batch may carry it and still be drawn with the
      // Polygon program, which has none of these uniforms.
      if (pBatch->bTexFX && m_uCurrentShaderType == XPRIM_SHADER::TexFX) {
        if (shader.m_FX_Desat >= 0) gl->Uniform1f(shader.m_FX_Desat, pBatch->fDesaturation);
        if (shader.m_FX_Toning >= 0) gl->Uniform1f(shader.m_FX_Toning, pBatch->fToning);
        const float* p = pBatch->afPaperColour;
        const float* s = pBatch->afStainColour;
        if (shader.m_FX_PaperColour >= 0) gl->Uniform4f(shader.m_FX_PaperColour, p[0], p[1], p[2], p[3]);
        if (shader.m_FX_StainColour >= 0) gl->Uniform4f(shader.m_FX_StainColour, s[0], s[1], s[2], s[3]);
      }
      break;
  }
  // The buffers are made at the first draw and then shared by all batches, which replace the
  // contents each time.
  if (m_uVertexBuffer == 0) gl->GenBuffers(1, &m_uVertexBuffer);
  if (m_uIndexBuffer == 0) gl->GenBuffers(1, &m_uIndexBuffer);
  // Chunks of at most 16,384 quads: their indices start again at 0 in every
  // chunk, so 16-bit indices never wrap.
  const uint32_t uQuads = pBatch->uVertexCount / 4u;
  // For 20,000 quads this runs twice, with 16,384 and then 3,616. A full chunk has 65,536
  // vertices, so its highest index is 65,535, the last that fits in 16 bits.
  for (uint32_t uDone = 0; uDone < uQuads; uDone += kQuadsPerChunk) {
    const uint32_t uChunk = uQuads - uDone < kQuadsPerChunk ? uQuads - uDone : kQuadsPerChunk;
    gl->BindBuffer(XGL_ARRAY_BUFFER, m_uVertexBuffer);
    // uFirstVertex is an offset in floats and not a vertex number, which is why the chunk's start
    // is scaled by kVertexFloats before it is added.
    gl->BufferData(XGL_ARRAY_BUFFER, static_cast<intptr_t>(uChunk * 4u * kVertexFloats * sizeof(float)),
                   m_Vertices.data() + pBatch->uFirstVertex + uDone * 4u * kVertexFloats, kDynamicDraw);
    gl->BindBuffer(XGL_ELEMENT_ARRAY_BUFFER, m_uIndexBuffer);
    gl->BufferData(XGL_ELEMENT_ARRAY_BUFFER, static_cast<intptr_t>(uChunk * 6u * sizeof(uint16_t)),
                   m_Indices.data() + pBatch->uFirstIndex + uDone * 6u, kDynamicDraw);
    PointAttributes(shader);
    // With an index buffer bound, the null pointer means offset 0 in that buffer.
    gl->DrawElements(XGL_TRIANGLES, static_cast<int32_t>(uChunk * 6u), XGL_UNSIGNED_SHORT, nullptr);
  }
  FinishDraw(pBatch, shader);
  return true;
}

// Sends Bake batches through their own check first; both ways end in DrawTriangles.
bool XOpenGLPrimitiveSystem::DrawQuadBatch(XPrimitiveBatch* pBatch, const XMatrix4f& viewProjection) {
  if (pBatch && pBatch->uKind == XPrimitive::kBake) return DrawBakeBatch(pBatch, viewProjection);
  return DrawTriangles(pBatch, viewProjection);
}

bool XOpenGLPrimitiveSystem::DrawBakeBatch(XPrimitiveBatch* pBatch, const XMatrix4f& viewProjection) {
  QEB_ASSERT(m_Shaders[XPRIM_SHADER::Bake].m_attribUV != XPRIM_INVALID_UNIFORM_HANDLE &&
             "pShader->m_attribUV != XPRIM_INVALID_UNIFORM_HANDLE");
  return DrawTriangles(pBatch, viewProjection);
}

bool XOpenGLPrimitiveSystem::DrawSilhouetteBatch(XPrimitiveBatch* pBatch, const XMatrix4f& viewProjection) {
  return DrawTriangles(pBatch, viewProjection);
}

bool XOpenGLPrimitiveSystem::DrawWorldSilhouetteBatch(XPrimitiveBatch* pBatch, const XMatrix4f& viewProjection) {
  return DrawTriangles(pBatch, viewProjection);
}

bool XOpenGLPrimitiveSystem::DrawFontBatch(XPrimitiveBatch* pBatch, const XMatrix4f& viewProjection) {
  return DrawTriangles(pBatch, viewProjection);
}

// Lines need no indices, so the batch goes out in one piece, two vertices to a line. As with
// triangles, BindBatchShader must already have chosen the program.
bool XOpenGLPrimitiveSystem::DrawLineBatch(XPrimitiveBatch* pBatch, const XMatrix4f& viewProjection) {
  if (!SetRenderState(pBatch, viewProjection)) return false;
  XGLWindows* gl = XGLWindows::PeekInstance();
  const XPRIM_SHADER& shader = m_Shaders[m_uCurrentShaderType];
  if (shader.m_ShaderProgramHandle == 0) return false;
  // A width that is zero, negative, infinite or NaN is drawn as 1, since GL rejects widths that
  // are not positive.
  gl->LineWidth(std::isfinite(pBatch->fLineWidth) && pBatch->fLineWidth > 0.0f ? pBatch->fLineWidth : 1.0f);
  if (shader.m_uniformMtxMVP >= 0) gl->UniformMatrix4fv(shader.m_uniformMtxMVP, 1, 0, &viewProjection.m11);
  if (m_uVertexBuffer == 0) gl->GenBuffers(1, &m_uVertexBuffer);
  gl->BindBuffer(XGL_ARRAY_BUFFER, m_uVertexBuffer);
  gl->BufferData(XGL_ARRAY_BUFFER, static_cast<intptr_t>(pBatch->uVertexCount * kVertexFloats * sizeof(float)),
                 m_Vertices.data() + pBatch->uFirstVertex, kDynamicDraw);
  PointAttributes(shader);
  gl->DrawArrays(kLines, 0, static_cast<int32_t>(pBatch->uVertexCount));
  FinishDraw(pBatch, shader);
  // Line width is context state that FinishDraw does not cover, so it is put back here.
  gl->LineWidth(1.0f);
  return true;
}

// Draws a 3-D object into the batch's rectangle with the capture's scratch camera, through the
// m_DrawCaptureScene callback. Past the check for an empty batch, this call owns the object's
// reference and must release it on every way out.
bool XOpenGLPrimitiveSystem::DrawCaptureObjectBatch(XPrimitiveBatch* pBatch, const XMatrix4f& /*viewProjection*/) {
  if (!pBatch || pBatch->uRecordCount == 0) return false;
  // The record's object is a resource instance (a mesh with its mesh
  // children), kept hidden in the 3-D capture layer's scene but for this
  // draw. The batch gives its reference to this call.
  IXUnknown* pQeb = pBatch->m_pQeb;
  // Cleared at once, so the batch can't hand out or release the same reference again.
  pBatch->m_pQeb = nullptr;
  QEB_ASSERT(pQeb != nullptr && "pQeb != NULL");
  if (!pQeb) return false;
  // The cast goes through the interface first, so that each step adjusts the pointer properly.
  // Nothing checks the type: the batch's object must really be an XResourceInstance.
  auto* pObject = static_cast<XResourceInstance*>(static_cast<IXResourceInstance*>(pQeb));
  XPrimitiveCapture& rCapture = GetCapture();
  SceneLayer* pLayer = rCapture.GetLayer3D();
  XCamera* pCamera = rCapture.GetScratchCamera3D();
  ScenePass* pPass = rCapture.GetPass();
  const float x = pBatch->afRect[0], y = pBatch->afRect[1], w = pBatch->afRect[2], h = pBatch->afRect[3];
  const bool bReady = pLayer && pLayer->GetRootNode() && pCamera && pPass && m_DrawCaptureScene;
  // The comparisons are written as negations so that NaN fails them too. A rectangle that starts
  // at a negative x or y, or has no area, is refused.
  if (!bReady || !(x >= 0.0f) || !(y >= 0.0f) || !(w > 0.0f) || !(h > 0.0f)) {
    pQeb->Release();
    return false;
  }
  // The scratch camera's perspective for the rectangle's aspect, from the
  // record's point.
  const float a = rCapture.GetHalfAngle3D();
  const float d = a / ((w / 2.0f) / (h / 2.0f));
  pCamera->SetFrustum(-a, a, -d, d, 1.0f, 10000.0f, false);
  pCamera->SetPosition(XVector3f{pBatch->afKey[0], pBatch->afKey[1], pBatch->afKey[2]});
  float afPass[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  pPass->GetViewport(afPass);
  // The viewport counts rows from the target's bottom; so does the scissor
  // box, which is the viewport's rectangle (the node's rectangle taken
  // from the top would miss the viewport but for a node across the middle).
  const int32_t aViewport[4] = {static_cast<int32_t>(x), static_cast<int32_t>(afPass[3] - y - h), static_cast<int32_t>(w),
                                static_cast<int32_t>(h)};
  // Another name for the same four numbers, so the scissor box can't drift from the viewport.
  const int32_t(&aScissor)[4] = aViewport;
  // Shown for this draw only.
  ShowCaptureObject(pObject, true);
  ++m_uCaptureObjectDraws;
  const bool bDrawn = m_DrawCaptureScene(pLayer, pCamera, aViewport, aScissor);
  // Hidden again whether or not the draw succeeded, and before the release, which may drop the
  // last reference and destroy the object.
  ShowCaptureObject(pObject, false);
  pQeb->Release();
  return bDrawn;
}
