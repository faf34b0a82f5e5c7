/*
 * Draws one textured quad at a time into the bake target with a shader program that decides
 * coverage and texel per pixel. Prepare must succeed on the current context before Draw has any
 * effect; it compiles both stages, links them, looks up the uniforms and makes an empty vertex
 * array. Draw then sends the quad as uniforms and issues a four-vertex strip whose corners come
 * from the vertex number, so there is no vertex buffer. The program and array names belong to that
 * context and are dropped by Release or Forget.
 */
#include "qeb/xsogl/XOglBakeDraw.h"

#include <string>

#include "qeb/xsogl/XGLWindows.h"

namespace {

// The enumerators index both kUniformNames and m_aiLocation, so names must stay in the same order.
// Seven of the eight location slots are in use.
enum : uint32_t { kOffset, kInverse, kBounds, kBox, kTexSize, kColour, kTexture, kLocationCount };
const char* const kUniformNames[kLocationCount] = {"uOffset",  "uInverse", "uBounds", "uBox",
                                                   "uTexSize", "uColour",  "sTexture"};

// Dividing by 4096 and 2048 maps target pixels 0..8192 and 0..4096 to clip space -1..1, which
// holds only with the full-size viewport that Draw sets. For box columns 10 to 20 the strip runs
// from x = 9 to x = 22, covering pixels 9 to 21; the extra margin keeps rasterisation from
// dropping an edge pixel, and the fragment stage discards what lies outside the box.
const char* const kVertex =
    "#version 400 core\n"
    "uniform ivec4 uBox;\n"
    "void main() {\n"
    "  // The box's corners, one pixel wider each way, in clip space.\n"
    "  int i = gl_VertexID;\n"
    "  float x = float((i == 1 || i == 3) ? uBox.z + 2 : uBox.x - 1);\n"
    "  float y = float((i >= 2) ? uBox.w + 2 : uBox.y - 1);\n"
    "  gl_Position = vec4(x / 4096.0 - 1.0, y / 2048.0 - 1.0, 0.0, 1.0);\n"
    "}\n";

// World (0, 0) is the target's centre, so pixel (4096, 2048) has its centre at (0.5, 0.5).
// Quotient produces 24 result bits and a rounding bit. For 1 / 3 the mantissas are 0x800000 and
// 0xC00000; the first is doubled and the exponent drops to -2. The 25 steps give 0x1555555, whose
// low bit is set with a remainder left, so 0xAAAAAA rounds up to 0xAAAAAB, the float 0x3EAAAAAB.
// Results below the normal range become 0. With a 256-wide texture, ua = 0.5 gives fua = 128,
// exactly on a texel edge, so Quotient decides.
const char* const kFragment =
    "#version 400 core\n"
    "uniform vec2 uOffset;\n"
    "uniform vec4 uInverse;\n"
    "uniform vec4 uBounds;\n"
    "uniform ivec4 uBox;\n"
    "uniform ivec2 uTexSize;\n"
    "uniform ivec4 uColour;\n"
    "uniform sampler2D sTexture;\n"
    "out vec4 OUT_Colour;\n"
    "// n / d rounded to the nearest (ties to even), for 0 <= n < d, both\n"
    "// finite: long division of the mantissas, exact on any driver.\n"
    "float Quotient(float n, float d) {\n"
    "  if (n == 0.0) return 0.0;\n"
    "  int bn = floatBitsToInt(n), bd = floatBitsToInt(d);\n"
    "  int en = (bn >> 23) & 255, ed = (bd >> 23) & 255;\n"
    "  uint mn = uint(bn & 0x7fffff) | (en != 0 ? 0x800000u : 0u);\n"
    "  uint md = uint(bd & 0x7fffff) | (ed != 0 ? 0x800000u : 0u);\n"
    "  if (en == 0) en = 1;\n"
    "  if (ed == 0) ed = 1;\n"
    "  while (mn < 0x800000u) { mn <<= 1; en -= 1; }\n"
    "  while (md < 0x800000u) { md <<= 1; ed -= 1; }\n"
    "  int e = en - ed;\n"
    "  if (mn < md) { mn <<= 1; e -= 1; }\n"
    "  uint q = 0u, r = mn;\n"
    "  for (int i = 0; i < 25; ++i) { q <<= 1; if (r >= md) { r -= md; q |= 1u; } r <<= 1; }\n"
    "  uint rb = q & 1u;\n"
    "  q >>= 1;\n"
    "  if (rb == 1u && (r != 0u || (q & 1u) == 1u)) q += 1u;\n"
    "  if (q == 0x1000000u) { q >>= 1; e += 1; }\n"
    "  int be = e + 127;\n"
    "  if (be <= 0) return 0.0;\n"
    "  return intBitsToFloat((be << 23) | int(q & 0x7fffffu));\n"
    "}\n"
    "void main() {\n"
    "  ivec2 p = ivec2(gl_FragCoord.xy);\n"
    "  if (p.x < uBox.x || p.x > uBox.z || p.y < uBox.y || p.y > uBox.w) discard;\n"
    "  precise float y = (float(p.y - 2048) + 0.5) - uOffset.y;\n"
    "  precise float x = (float(p.x - 4096) + 0.5) - uOffset.x;\n"
    "  precise float lx = uInverse.x * x + uInverse.z * y;\n"
    "  precise float ly = uInverse.y * x + uInverse.w * y;\n"
    "  precise float nu = lx - uBounds.x;\n"
    "  precise float nv = uBounds.y - ly;\n"
    "  if (!(nu >= 0.0 && nu < uBounds.z && nv >= 0.0 && nv < uBounds.w)) discard;\n"
    "  // The driver's quotient is within a few units in the last place: it\n"
    "  // picks the same texel as the exact one but near a texel's edge or the\n"
    "  // picture's, where the exact quotient decides.\n"
    "  float ua = nu / uBounds.z, va = nv / uBounds.w;\n"
    "  precise float fua = ua * float(uTexSize.x);\n"
    "  precise float fva = va * float(uTexSize.y);\n"
    "  float u = (ua > 0.999 || abs(fua - round(fua)) < 0.01) ? Quotient(nu, uBounds.z) : ua;\n"
    "  float v = (va > 0.999 || abs(fva - round(fva)) < 0.01) ? Quotient(nv, uBounds.w) : va;\n"
    "  if (!(u < 1.0 && v < 1.0)) discard;\n"
    "  precise float fu = u * float(uTexSize.x);\n"
    "  precise float fv = v * float(uTexSize.y);\n"
    "  ivec2 t = ivec2(min(uint(uTexSize.x - 1), uint(fu)), min(uint(uTexSize.y - 1), uint(fv)));\n"
    "  vec4 texel = texelFetch(sTexture, t, 0);\n"
    "  if (texel.a == 0.0) discard;\n"
    "  OUT_Colour = texel * (vec4(uColour) / 255.0);\n"
    "}\n";

// Returns 0 on failure with the driver's log in strLog and the shader already deleted; on success
// the caller owns the shader.
uint32_t XOglBakeCompile(XGLWindows* gl, uint32_t uKind, const char* pszText, std::string& strLog) {
  const uint32_t uShader = gl->CreateShader(uKind);
  gl->ShaderSource(uShader, 1, &pszText, nullptr);
  gl->CompileShader(uShader);
  int32_t iOk = 0;
  gl->GetShaderiv(uShader, XGL_COMPILE_STATUS, &iOk);
  if (!iOk) {
    char szLog[1024] = {};
    // Passing one byte less than the zeroed buffer keeps the text terminated even if the driver
    // writes nothing.
    gl->GetShaderInfoLog(uShader, sizeof(szLog) - 1, nullptr, szLog);
    strLog = szLog;
    gl->DeleteShader(uShader);
    return 0;
  }
  return uShader;
}

}  // namespace

const char* XOglBakeDraw::GetVertexText() { return kVertex; }
const char* XOglBakeDraw::GetFragmentText() { return kFragment; }

// Needs the context the program was built on to be current; it may be called when nothing was
// built, and Prepare can build again afterwards.
void XOglBakeDraw::Release() {
  XGLWindows* gl = XGLWindows::GetInstance();
  if (m_uProgram) gl->DeleteProgram(m_uProgram);
  if (m_uVertexArray) gl->DeleteVertexArrays(1, &m_uVertexArray);
  Forget();
}

void XOglBakeDraw::Forget() {
  m_uProgram = 0;
  m_uVertexArray = 0;
}

bool XOglBakeDraw::Prepare(const char** ppszWhy) {
  // Static so that the pointer handed out outlives the call. It is shared by all instances, and
  // the next Prepare that has to build overwrites the text.
  static std::string s_strWhy;
  // A failed build leaves m_uProgram at 0, so a later call tries again from the start.
  if (m_uProgram) return true;
  XGLWindows* gl = XGLWindows::GetInstance();
  s_strWhy.clear();
  const uint32_t uVertex = XOglBakeCompile(gl, XGL_VERTEX_SHADER, kVertex, s_strWhy);
  // The fragment stage is skipped when the vertex stage failed, which keeps the first log intact.
  const uint32_t uFragment = uVertex ? XOglBakeCompile(gl, XGL_FRAGMENT_SHADER, kFragment, s_strWhy) : 0;
  if (uVertex && uFragment) {
    const uint32_t uProgram = gl->CreateProgram();
    gl->AttachShader(uProgram, uVertex);
    gl->AttachShader(uProgram, uFragment);
    gl->LinkProgram(uProgram);
    int32_t iOk = 0;
    gl->GetProgramiv(uProgram, XGL_LINK_STATUS, &iOk);
    if (iOk) {
      m_uProgram = uProgram;
    } else {
      char szLog[1024] = {};
      gl->GetProgramInfoLog(uProgram, sizeof(szLog) - 1, nullptr, szLog);
      s_strWhy = szLog;
      gl->DeleteProgram(uProgram);
    }
  }
  // Shaders attached to a linked program are merely marked for deletion and go with it, so this is
  // right after success and failure alike.
  if (uVertex) gl->DeleteShader(uVertex);
  if (uFragment) gl->DeleteShader(uFragment);
  if (!m_uProgram) {
    if (ppszWhy) *ppszWhy = s_strWhy.c_str();
    return false;
  }
  for (uint32_t i = 0; i < kLocationCount; ++i)
    m_aiLocation[i] = gl->GetUniformLocation(m_uProgram, kUniformNames[i]);
  // The array has no attributes, but a core profile context refuses to draw without one bound.
  gl->GenVertexArrays(1, &m_uVertexArray);
  return true;
}

void XOglBakeDraw::Draw(const XBakeQuad& q, uint32_t uTexture) {
  // The box ends are inclusive, so equal ends still mean one column or row, while a default quad
  // (0, 0, -1, -1) is rejected. A zero texture size would make the shader's size - 1 clamp
  // meaningless.
  if (!m_uProgram || q.aiBox[2] < q.aiBox[0] || q.aiBox[3] < q.aiBox[1] || q.uTexWidth == 0 ||
      q.uTexHeight == 0)
    return;
  XGLWindows* gl = XGLWindows::GetInstance();
  const int32_t* L = m_aiLocation;
  gl->UseProgram(m_uProgram);
  gl->BindVertexArray(m_uVertexArray);
  // The viewport is not restored afterwards. Depth, culling, scissor and write masks are not set
  // here, so the caller's settings apply to the draw.
  gl->Viewport(0, 0, kWidth, kHeight);
  gl->ActiveTexture(XGL_TEXTURE0);
  gl->BindTexture(XGL_TEXTURE_2D, uTexture);
  // The sampler takes the texture unit's index, 0, not the texture name.
  gl->Uniform1i(L[kTexture], 0);
  gl->Uniform2f(L[kOffset], q.afOffset[0], q.afOffset[1]);
  gl->Uniform4f(L[kInverse], q.afInverse[0], q.afInverse[1], q.afInverse[2], q.afInverse[3]);
  gl->Uniform4f(L[kBounds], q.fLeft, q.fTop, q.fWidth, q.fHeight);
  gl->Uniform4i(L[kBox], q.aiBox[0], q.aiBox[1], q.aiBox[2], q.aiBox[3]);
  gl->Uniform2i(L[kTexSize], static_cast<int32_t>(q.uTexWidth), static_cast<int32_t>(q.uTexHeight));
  // The colour goes over as whole bytes 0 to 255, and the shader divides by 255.
  gl->Uniform4i(L[kColour], q.auColour[0], q.auColour[1], q.auColour[2], q.auColour[3]);
  gl->Enable(XGL_BLEND);
  gl->BlendEquationSeparate(XGL_FUNC_ADD, XGL_FUNC_ADD);
  // Alpha uses a source factor of one so that coverage builds up: 0.5 laid over 0.5 gives 0.5 +
  // 0.5 * 0.5 = 0.75. With the colour's source factor it would stay at 0.5.
  gl->BlendFuncSeparate(XGL_SRC_ALPHA, XGL_ONE_MINUS_SRC_ALPHA, XGL_ONE, XGL_ONE_MINUS_SRC_ALPHA);
  gl->DrawArrays(XGL_TRIANGLE_STRIP, 0, 4);
  gl->Disable(XGL_BLEND);
  // Leaves colour and alpha on the same factors, so code that enables blending later without
  // setting them does not inherit the bake's alpha rule.
  gl->BlendFuncSeparate(XGL_SRC_ALPHA, XGL_ONE_MINUS_SRC_ALPHA, XGL_SRC_ALPHA, XGL_ONE_MINUS_SRC_ALPHA);
  gl->BindVertexArray(0);
  gl->BindTexture(XGL_TEXTURE_2D, 0);
  gl->UseProgram(0);
}
