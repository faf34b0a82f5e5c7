// Platform programs: program sources per shading language or compiled
// bytes, programs named by text and found at run time, the shader-program
// library (named entries searched in order) and the prototype that links the
// programs of one shader kind. The renderer's API objects live in the
// run-time members, which are never stored.
#pragma once

#include <cstdint>

#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XContainerClass.h"

class QebArray;

enum PsProgLanguage : int32_t {
  kPsProgLanguage_Cg = 0,
  kPsProgLanguage_GLSL = 1,
  kPsProgLanguage_PS4 = 2,
  kPsProgLanguage_XBOne = 3,
  kPsProgLanguage_Num = 4,
};

enum PsProgTypeEnum : int32_t {
  kPsProgType_Frag = 0,
  kPsProgType_Vert = 1,
  kPsProgType_SkinnedVert = 2,
  kPsProgType_Geo = 3,
  kPsProgType_Export = 4,
};

enum PsShaderPrototypeTypeEnum : int32_t {
  kPsShaderPrototypeType_UnKnown = 0,
  kPsShaderPrototypeType_Vert_Frag = 1,
  kPsShaderPrototypeType_SkinnedVert_Frag = 2,
  kPsShaderPrototypeType_Export_Geo_Frag = 3,
};

// The bits of XPsProg "InfoFlags".
enum PsProgInfoFlagsEnum : uint32_t {
  kPsProgInfo_CanCompileDeferred = 1u << 0,
  kPsProgInfo_WasCompiledDeferred = 1u << 1,
  kPsProgInfo_WasCompiledForward = 1u << 2,
  kPsProgInfo_CanCompileInstanced = 1u << 3,
  kPsProgInfo_WasCompiledInstanced = 1u << 4,
};

class XPSShaderSource : public XContainer {
  XCTR_DECLARE_CONTAINER(XPSShaderSource)
 public:
  int32_t GetLanguage() const { return m_Language; }

  XString m_Program;
  int32_t m_Language = kPsProgLanguage_Cg;
};

class XPsProg : public XContainer {
  XCTR_DECLARE_CONTAINER(XPsProg)
 public:
  // The first source of the language, or null.
  XPSShaderSource* FindShaderSource(int32_t eLanguage) const;
  // Replaces the first source of the language, or appends the source when
  // there is none. A source of another language is reported and still
  // stored under the given language's slot.
  void SetShaderSource(int32_t eLanguage, XPSShaderSource* pSource);
  // Also marks the program changed, so that the back-end rebuilds it.
  void SetSrcFileName(const XString& name);

  QebArray* m_ShaderProgs = nullptr;  // XPSShaderSource references
  uint32_t m_ApiHandle = 0;           // never stored
  uint8_t m_Compiled = 0;             // never stored
  XString m_SrcFileName;
  uint32_t m_InfoFlags = 0;           // PsProgInfoFlagsEnum bits
};

class XPsVertProg : public XPsProg {
  XCTR_DECLARE_CONTAINER(XPsVertProg)
};
class XPsFragProg : public XPsProg {
  XCTR_DECLARE_CONTAINER(XPsFragProg)
};
class XPsGeoProg : public XPsProg {
  XCTR_DECLARE_CONTAINER(XPsGeoProg)
};
class XPsExportProg : public XPsProg {
  XCTR_DECLARE_CONTAINER(XPsExportProg)
};
class XPsSkinnedVertProg : public XPsProg {
  XCTR_DECLARE_CONTAINER(XPsSkinnedVertProg)
 public:
  uint16_t m_BoneCount = 0;
};

class XPsPreCompiledProg : public XPsProg {
  XCTR_DECLARE_CONTAINER(XPsPreCompiledProg)
 public:
  QebArray* m_Data = nullptr;  // the compiled program bytes
};
class XPsPreCompiledVertProg : public XPsPreCompiledProg {
  XCTR_DECLARE_CONTAINER(XPsPreCompiledVertProg)
};
class XPsPreCompiledFragProg : public XPsPreCompiledProg {
  XCTR_DECLARE_CONTAINER(XPsPreCompiledFragProg)
};
class XPsPreCompiledGeoProg : public XPsPreCompiledProg {
  XCTR_DECLARE_CONTAINER(XPsPreCompiledGeoProg)
};
class XPsPreCompiledExportProg : public XPsPreCompiledProg {
  XCTR_DECLARE_CONTAINER(XPsPreCompiledExportProg)
};
class XPsPreCompiledSkinnedVertProg : public XPsPreCompiledProg {
  XCTR_DECLARE_CONTAINER(XPsPreCompiledSkinnedVertProg)
};

// A program named by text; "Prog" is found at run time and never stored.
class XPsProgReference : public XPsProg {
  XCTR_DECLARE_CONTAINER(XPsProgReference)
 public:
  XString m_Name;
  XPsProg* m_Prog = nullptr;
  int32_t m_Type = kPsProgType_Vert;
};

// One named entry of a shader-program library; its program is stored.
class XShaderProgLibraryReference : public XPsProg {
  XCTR_DECLARE_CONTAINER(XShaderProgLibraryReference)
 public:
  XString m_Name;
  XPsProg* m_Prog = nullptr;
};

class XShaderProgLibraryFolder : public XContainer {
  XCTR_DECLARE_CONTAINER(XShaderProgLibraryFolder)
 public:
  // The "Prog" of the first entry named so, or null.
  XPsProg* FindProg(const char* pszName) const;

  QebArray* m_ProgLibrary = nullptr;  // XShaderProgLibraryReference, in order
};

class XPsShaderPrototype : public XContainer {
  XCTR_DECLARE_CONTAINER(XPsShaderPrototype)
 public:
  QebArray* m_Programs = nullptr;  // XPsProg references
  int32_t m_Type = kPsShaderPrototypeType_UnKnown;
  uint8_t m_ConstantBufferCount = 255;  // never stored
  uint8_t m_AllowConstantBuffers = 1;
  uint32_t m_ApiHandle = 0;  // the API program object; never stored
  // The API shader objects of the stages, attached to m_ApiHandle.
  uint32_t m_aStageHandles[3] = {0, 0, 0};
  // Set by the back-end when the linked program failed; never stored.
  uint8_t m_uRunLinkFailed = 0;
};

// A new vertex (bVertex) or fragment program, one reference for the caller,
// holding the GLSL source given; null when an object cannot be made.
XPsProg* QebNewGlslProgram(bool bVertex, const char* pszSource);

// The vertex program of textured, coloured screen quads (glyphs, sprites):
// the quad's place through "ModelViewProj", its texture coordinate and
// colour handed on as vUV and vColour.
inline constexpr const char* kQebTexturedQuadVertexProgram =
    "#version 330 compatibility\n"
    "in vec3 IN_Position;\n"
    "in vec2 IN_TextureUV;\n"
    "in vec4 IN_Colour;\n"
    "uniform mat4 ModelViewProj;\n"
    "out vec2 vUV;\n"
    "out vec4 vColour;\n"
    "void main() {\n"
    "  vUV = IN_TextureUV;\n"
    "  vColour = IN_Colour;\n"
    "  gl_Position = ModelViewProj * vec4(IN_Position, 1.0);\n"
    "}\n";
