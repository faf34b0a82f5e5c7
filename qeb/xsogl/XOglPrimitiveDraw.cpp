/*
 * Turns a list of primitive records into OpenGL draws. Draw makes sure its programs, vertex array
 * and buffer exist on the current context, sorts indices to the records, saves the GL state, then
 * walks the sorted list in runs that can share one draw call. Each run's vertices are built on the
 * CPU by AppendQuad or AppendLine, uploaded to the one buffer and drawn, after which the saved
 * state is put back. The vertex layout is shared knowledge: PutVertex, the attribute locations in
 * LinkProgram and the offsets in Draw must change together.
 */
#include "qeb/xsogl/XOglPrimitiveDraw.h"

#include <algorithm>
#include <cmath>

#include "qeb/xmath/XMatrix4f.h"
#include "qeb/xmath/XTranscendental.h"
#include "qeb/xsogl/XGLDefs.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XPrimitiveSystem.h"
#include "sys/gl/SysGlContext.h"

namespace {

// Query names and values the shared definitions do not carry.
constexpr uint32_t kCurrentProgram = 0x8B8D;
constexpr uint32_t kVertexArrayBinding = 0x85B5;
constexpr uint32_t kArrayBufferBinding = 0x8894;
constexpr uint32_t kBlendSrcRgb = 0x80C9;
constexpr uint32_t kBlendDstRgb = 0x80C8;
constexpr uint32_t kBlendSrcAlpha = 0x80CB;
constexpr uint32_t kBlendDstAlpha = 0x80CA;
constexpr uint32_t kTextureBinding2D = 0x8069;
constexpr uint32_t kActiveTexture = 0x84E0;
constexpr uint32_t kDepthWriteMask = 0x0B72;
constexpr uint32_t kLines = 0x0001;
constexpr uint32_t kDynamicDraw = 0x88E8;

// Paired with both fragment shaders, so it passes vUV on even though the flat one ignores it. Draw
// looks up mtxVP, and LinkProgram binds the IN_ names, by these exact spellings.
const char* const kVertexShader =
    "#version 330 compatibility\n"
    "uniform mat4 mtxVP;\n"
    "in vec4 IN_Position;\n"
    "in vec4 IN_Colour;\n"
    "in vec2 IN_UV;\n"
    "out vec4 vColour;\n"
    "out vec2 vUV;\n"
    "void main() {\n"
    "  vColour = IN_Colour;\n"
    "  vUV = IN_UV;\n"
    "  gl_Position = mtxVP * IN_Position;\n"
    "}\n";
const char* const kPolygonShader =
    "#version 330 compatibility\n"
    "in vec4 vColour;\n"
    "in vec2 vUV;\n"
    "out vec4 OUT_Colour;\n"
    "void main() { OUT_Colour = vColour; }\n";
const char* const kTexturedShader =
    "#version 330 compatibility\n"
    "uniform sampler2D sTexture;\n"
    "in vec4 vColour;\n"
    "in vec2 vUV;\n"
    "out vec4 OUT_Colour;\n"
    "void main() { OUT_Colour = texture(sTexture, vUV) * vColour; }\n";

// Returns the shader's name, or 0 on failure with nothing left to delete. The null length array
// tells GL that the text ends at its terminating zero.
uint32_t CompileStage(XGLWindows* gl, uint32_t uType, const char* pszText) {
  const uint32_t uShader = gl->CreateShader(uType);
  if (uShader == 0) return 0;
  gl->ShaderSource(uShader, 1, &pszText, nullptr);
  gl->CompileShader(uShader);
  int32_t iCompiled = 0;
  gl->GetShaderiv(uShader, XGL_COMPILE_STATUS, &iCompiled);
  if (iCompiled != 0) return uShader;
  gl->DeleteShader(uShader);
  return 0;
}

// Returns a linked program the caller owns, or 0 after deleting whatever was made on the way.
uint32_t LinkProgram(XGLWindows* gl, const char* pszFragment) {
  const uint32_t uVertex = CompileStage(gl, XGL_VERTEX_SHADER, kVertexShader);
  // The fragment stage is tried only once the vertex stage has compiled, so the single test for 0
  // below covers a failure of either.
  const uint32_t uFragment = uVertex ? CompileStage(gl, XGL_FRAGMENT_SHADER, pszFragment) : 0;
  if (uFragment == 0) {
    if (uVertex) gl->DeleteShader(uVertex);
    return 0;
  }
  const uint32_t uProgram = gl->CreateProgram();
  gl->AttachShader(uProgram, uVertex);
  gl->AttachShader(uProgram, uFragment);
  // One vertex layout for both programs.
  gl->BindAttribLocation(uProgram, 0, "IN_Position");
  gl->BindAttribLocation(uProgram, 1, "IN_Colour");
  gl->BindAttribLocation(uProgram, 2, "IN_UV");
  // Attribute locations take effect at link time, so the three binds have to come before this
  // call.
  gl->LinkProgram(uProgram);
  // The shaders are still attached, so GL only marks them here and frees them along with the
  // program.
  gl->DeleteShader(uVertex);
  gl->DeleteShader(uFragment);
  int32_t iLinked = 0;
  gl->GetProgramiv(uProgram, XGL_LINK_STATUS, &iLinked);
  if (iLinked != 0) return uProgram;
  gl->DeleteProgram(uProgram);
  return 0;
}

// Writes the ten floats of kVertexFloats: position with w = 1, four colour channels, two texture
// coordinates. pColour must point to at least four floats.
void PutVertex(std::vector<float>& v, float x, float y, float z, const float* pColour, float u, float t) {
  v.insert(v.end(), {x, y, z, 1.0f, pColour[0], pColour[1], pColour[2], pColour[3], u, t});
}

// How a record is drawn: 0 not at all, 1 flat quad, 2 textured quad, 3 line.
uint32_t DrawKind(const XPrimitive& r) {
  switch (r.uKind) {
    case 2:
      // Without a texture a kind 2 record still appears, as a flat quad; a kind 4 record without
      // one is skipped.
      return r.hTexture != 0 ? 2u : 1u;
    case 4:
      return r.hTexture != 0 ? 2u : 0u;
    case 3:
      return 3u;
    default:
      return 0u;
  }
}

}  // namespace

XOglPrimitiveDraw::~XOglPrimitiveDraw() { Release(); }

// Corner placement has three sources, tried in order: corners given outright, then the matrix
// (flag 4), then rotation. The y axis points up, so the bottom corners are at y minus the height.
void XOglPrimitiveDraw::AppendQuad(const XPrimitive& r, std::vector<float>& rVertices) {
  // Corners top-left, top-right, bottom-right, bottom-left.
  float ax[4], ay[4];
  // Here afMatrix is no matrix: its first eight floats are four x, y pairs in corner order.
  if (r.uFlags & XPrimitive::kCornersGiven) {
    for (int i = 0; i < 4; ++i) {
      ax[i] = r.afMatrix[2 * i];
      ay[i] = r.afMatrix[2 * i + 1];
    }
  } else if (r.uFlags & 4u) {
    // Only the x and y results are worked out, with m[12] and m[13] as the translation; the
    // record's z and rotation play no part.
    const float* m = r.afMatrix;
    const float px[4] = {r.fX, r.fX + r.fWidth, r.fX + r.fWidth, r.fX};
    const float py[4] = {r.fY, r.fY, r.fY - r.fHeight, r.fY - r.fHeight};
    for (int i = 0; i < 4; ++i) {
      ax[i] = m[0] * px[i] + m[4] * py[i] + m[12];
      ay[i] = m[1] * px[i] + m[5] * py[i] + m[13];
    }
  } else {
    float fSin = 0.0f, fCos = 1.0f;
    // Offsets from the top-left corner are turned, then moved to it. With fX 10, fY 20, width 4,
    // height 2, sine 1 and cosine 0, the bottom-right offset (4, -2) lands at (12, 24).
    XMath::SinCos(r.fRotation, &fSin, &fCos);
    const float ox[4] = {0.0f, r.fWidth, r.fWidth, 0.0f};
    const float oy[4] = {0.0f, 0.0f, -r.fHeight, -r.fHeight};
    for (int i = 0; i < 4; ++i) {
      ax[i] = r.fX + ox[i] * fCos - oy[i] * fSin;
      ay[i] = r.fY + ox[i] * fSin + oy[i] * fCos;
    }
  }
  // Runs after all three branches, so it applies to given corners too. Truncation goes towards
  // zero, not down: 2.7 becomes 2 and -2.7 becomes -2.
  for (int i = 0; i < 4; ++i) {
    ax[i] = std::trunc(ax[i]);
    ay[i] = std::trunc(ay[i]);
  }
  // A tinted quad takes its tint on every corner.
  const float* apColour[4];
  for (int i = 0; i < 4; ++i) apColour[i] = r.uKind == 4 ? r.afTint : r.aafCornerColours[i];
  const float fLeft = r.afTexCoords[0], fTop = r.afTexCoords[1];
  const float fRight = r.afTexCoords[2], fBottom = r.afTexCoords[3];
  const float au[4] = {fLeft, fRight, fRight, fLeft};
  const float av[4] = {fTop, fTop, fBottom, fBottom};
  // Without this flag the quad lies at z 0, but fDepth still counts in Draw's sort.
  const float fZ = (r.uFlags & 0x20000u) ? r.fDepth : 0.0f;
  // Two triangles sharing the diagonal from bottom-left to top-right, both wound the same way.
  // Vertices are repeated instead of indexed, so a quad adds 6 vertices, or 60 floats.
  for (const int i : {3, 0, 1, 3, 1, 2}) PutVertex(rVertices, ax[i], ay[i], fZ, apColour[i], au[i], av[i]);
}

// Unlike quad corners, the end points are used as given: no truncation, and z is taken whatever
// the flags say.
void XOglPrimitiveDraw::AppendLine(const XPrimitive& r, std::vector<float>& rVertices) {
  PutVertex(rVertices, r.afPointA[0], r.afPointA[1], r.afPointA[2], r.aafCornerColours[0], 0.0f, 0.0f);
  PutVertex(rVertices, r.afPointB[0], r.afPointB[1], r.afPointB[2], r.aafCornerColours[0], 0.0f, 1.0f);
}

// Returns at once when the objects already exist for the current context, so Draw can call it
// every time.
bool XOglPrimitiveDraw::MakeObjects() {
  const sys::GlContext* pContext = sys::GlGetCurrentContext();
  const uint64_t uSerial = pContext ? pContext->GetSerial() : 0;
  if (uSerial != m_uContextSerial) {
    // Made on a context that is gone (or another one): made again here.
    if (m_uContextSerial != 0 && sys::GlContext::IsAlive(m_uContextSerial)) Release();
    // GL names belong to the context they were made on; used on another they could denote nothing
    // or something else, so they are forgotten before new ones are made.
    m_uPolygon = m_uTextured = m_uVertexArray = m_uBuffer = 0;
    m_uContextSerial = uSerial;
  }
  if (m_uPolygon != 0) return true;
  XGLWindows* gl = XGLWindows::PeekInstance();
  if (!gl) return false;
  m_uPolygon = LinkProgram(gl, kPolygonShader);
  m_uTextured = m_uPolygon ? LinkProgram(gl, kTexturedShader) : 0;
  if (m_uTextured == 0) {
    // A non-zero m_uPolygon is the mark that the objects exist. Clearing it when the second
    // program fails makes the next Draw try again.
    if (m_uPolygon) gl->DeleteProgram(m_uPolygon);
    m_uPolygon = 0;
    return false;
  }
  gl->GenVertexArrays(1, &m_uVertexArray);
  gl->GenBuffers(1, &m_uBuffer);
  return m_uVertexArray != 0 && m_uBuffer != 0;
}

void XOglPrimitiveDraw::Release() {
  XGLWindows* gl = XGLWindows::PeekInstance();
  const sys::GlContext* pContext = sys::GlGetCurrentContext();
  // Deleting by name on a different context could hit that context's own objects, hence the serial
  // check.
  if (gl && pContext && pContext->GetSerial() == m_uContextSerial) {
    if (m_uPolygon) gl->DeleteProgram(m_uPolygon);
    if (m_uTextured) gl->DeleteProgram(m_uTextured);
    if (m_uBuffer) gl->DeleteBuffers(1, &m_uBuffer);
    if (m_uVertexArray) gl->DeleteVertexArrays(1, &m_uVertexArray);
  }
  // Done whether or not anything was deleted, so a repeated call deletes nothing and a later Draw
  // starts afresh.
  m_uPolygon = m_uTextured = m_uVertexArray = m_uBuffer = 0;
  m_uContextSerial = 0;
}

bool XOglPrimitiveDraw::Draw(const std::vector<XPrimitive>& records, const XMatrix4f& viewProjection) {
  // Cleared before the early return, so a Draw that fails reports 0 calls and not the previous
  // count.
  m_uLastDrawCalls = 0;
  if (records.empty() || !MakeObjects()) return false;
  XGLWindows* gl = XGLWindows::GetInstance();
  // Lower order first, then lower depth; equal keys keep their order.
  m_Order.resize(records.size());
  // Indices are sorted instead of the records, which belong to the caller and are const.
  for (uint32_t i = 0; i < m_Order.size(); ++i) m_Order[i] = i;
  // With the depth test off, later records cover earlier ones, so this order decides what is on
  // top. Records with (order, depth) of (1, 0), (0, 5), (0, 2) are drawn as 2, 1, 0.
  std::stable_sort(m_Order.begin(), m_Order.end(), [&records](uint32_t a, uint32_t b) {
    if (records[a].iOrder != records[b].iOrder) return records[a].iOrder < records[b].iOrder;
    return records[a].fDepth < records[b].fDepth;
  });

  // The state this draw changes, put back at the end.
  int32_t iProgram = 0, iVertexArray = 0, iBuffer = 0, iBlend = 0, iDepthTest = 0, iCull = 0, iDepthMask = 0;
  int32_t aiBlend[4] = {0, 0, 0, 0}, iActive = 0, iTexture = 0;
  iProgram = gl->QueryInteger(kCurrentProgram);
  iVertexArray = gl->QueryInteger(kVertexArrayBinding);
  iBuffer = gl->QueryInteger(kArrayBufferBinding);
  iBlend = gl->QueryInteger(XGL_BLEND);
  iDepthTest = gl->QueryInteger(XGL_DEPTH_TEST);
  iCull = gl->QueryInteger(XGL_CULL_FACE);
  iDepthMask = gl->QueryInteger(kDepthWriteMask);
  aiBlend[0] = gl->QueryInteger(kBlendSrcRgb);
  aiBlend[1] = gl->QueryInteger(kBlendDstRgb);
  aiBlend[2] = gl->QueryInteger(kBlendSrcAlpha);
  aiBlend[3] = gl->QueryInteger(kBlendDstAlpha);
  iActive = gl->QueryInteger(kActiveTexture);
  // The 2D texture binding is kept per unit, so unit 0 is selected before its binding is read; the
  // caller's active unit was saved just above.
  gl->ActiveTexture(XGL_TEXTURE0);
  iTexture = gl->QueryInteger(kTextureBinding2D);

  gl->Enable(XGL_BLEND);
  // Colour is blended by source alpha, while alpha adds up as coverage: 0.5 drawn over 0.5 gives
  // 0.5 + 0.5 * 0.5 = 0.75.
  gl->BlendFuncSeparate(XGL_SRC_ALPHA, XGL_ONE_MINUS_SRC_ALPHA, XGL_ONE, XGL_ONE_MINUS_SRC_ALPHA);
  gl->Disable(XGL_DEPTH_TEST);
  gl->Disable(XGL_CULL_FACE);
  gl->DepthMask(0);
  // Bound first so that the attribute settings below go into this vertex array and not the
  // caller's. The buffer must be bound before VertexAttribPointer, which records the buffer
  // current at the call.
  gl->BindVertexArray(m_uVertexArray);
  gl->BindBuffer(XGL_ARRAY_BUFFER, m_uBuffer);
  // 10 floats make 40 bytes; colour starts at byte 16 and texture coordinates at byte 32.
  const int32_t iStride = static_cast<int32_t>(kVertexFloats * sizeof(float));
  gl->EnableVertexAttribArray(0);
  gl->EnableVertexAttribArray(1);
  gl->EnableVertexAttribArray(2);
  gl->VertexAttribPointer(0, 4, XGL_FLOAT, 0, iStride, reinterpret_cast<const void*>(0));
  gl->VertexAttribPointer(1, 4, XGL_FLOAT, 0, iStride, reinterpret_cast<const void*>(4 * sizeof(float)));
  gl->VertexAttribPointer(2, 2, XGL_FLOAT, 0, iStride, reinterpret_cast<const void*>(8 * sizeof(float)));

  // Runs of neighbours drawn alike: the same way, texture and line width.
  size_t uAt = 0;
  while (uAt < m_Order.size()) {
    const XPrimitive& first = records[m_Order[uAt]];
    const uint32_t uKind = DrawKind(first);
    size_t uEnd = uAt + 1;
    // Each record is compared with the first of its run. Textures A, A, B followed by a flat quad
    // make three draws; a skipped record between two alike also splits them, since its kind is 0.
    while (uEnd < m_Order.size()) {
      const XPrimitive& next = records[m_Order[uEnd]];
      if (DrawKind(next) != uKind || (uKind == 2 && next.hTexture != first.hTexture) ||
          (uKind == 3 && next.fWidth != first.fWidth))
        break;
      ++uEnd;
    }
    if (uKind != 0) {
      m_Vertices.clear();
      for (size_t i = uAt; i < uEnd; ++i) {
        if (uKind == 3)
          AppendLine(records[m_Order[i]], m_Vertices);
        else
          AppendQuad(records[m_Order[i]], m_Vertices);
      }
      const uint32_t uProgram = uKind == 2 ? m_uTextured : m_uPolygon;
      gl->UseProgram(uProgram);
      // Uniforms go to the program in use, so UseProgram comes first. Sixteen floats are read from
      // m11 onwards, untransposed.
      gl->UniformMatrix4fv(gl->GetUniformLocation(uProgram, "mtxVP"), 1, 0, &viewProjection.m11);
      if (uKind == 2) {
        gl->BindTexture(XGL_TEXTURE_2D, first.hTexture);
        gl->Uniform1i(gl->GetUniformLocation(uProgram, "sTexture"), 0);
      }
      // GL rejects a width of zero or less, so such lines are drawn at width 1.
      if (uKind == 3) gl->LineWidth(first.fWidth > 0.0f ? first.fWidth : 1.0f);
      // Replaces the buffer's contents for each run; two quads are 12 vertices, 120 floats, 480
      // bytes.
      gl->BufferData(XGL_ARRAY_BUFFER, static_cast<intptr_t>(m_Vertices.size() * sizeof(float)), m_Vertices.data(),
                     kDynamicDraw);
      gl->DrawArrays(uKind == 3 ? kLines : XGL_TRIANGLES, 0,
                     static_cast<int32_t>(m_Vertices.size() / kVertexFloats));
      ++m_uLastDrawCalls;
    }
    uAt = uEnd;
  }

  gl->LineWidth(1.0f);
  // Unit 0 is still active here, so its texture goes back before the caller's unit is selected
  // again.
  gl->BindTexture(XGL_TEXTURE_2D, static_cast<uint32_t>(iTexture));
  gl->ActiveTexture(static_cast<uint32_t>(iActive));
  gl->BindBuffer(XGL_ARRAY_BUFFER, static_cast<uint32_t>(iBuffer));
  gl->BindVertexArray(static_cast<uint32_t>(iVertexArray));
  gl->UseProgram(static_cast<uint32_t>(iProgram));
  gl->BlendFuncSeparate(static_cast<uint32_t>(aiBlend[0]), static_cast<uint32_t>(aiBlend[1]),
                        static_cast<uint32_t>(aiBlend[2]), static_cast<uint32_t>(aiBlend[3]));
  gl->DepthMask(iDepthMask != 0 ? 1 : 0);
  // Blending was switched on and the two tests off, so each needs undoing only if the caller had
  // it the other way.
  if (iBlend == 0) gl->Disable(XGL_BLEND);
  if (iDepthTest != 0) gl->Enable(XGL_DEPTH_TEST);
  if (iCull != 0) gl->Enable(XGL_CULL_FACE);
  return m_uLastDrawCalls != 0;
}
