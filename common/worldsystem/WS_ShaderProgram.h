// A vertex and fragment program pair of the world system's GPU passes,
// found by name ("Root.System.WSDamageV.Vert") among the game's shader
// files and built on the current OpenGL context through the engine's
// entry-point table. Main thread only, with the context current.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class SceneScript;
class XCamera;

class WS_ShaderProgram {
 public:
  WS_ShaderProgram() = default;
  ~WS_ShaderProgram();
  WS_ShaderProgram(const WS_ShaderProgram&) = delete;
  WS_ShaderProgram& operator=(const WS_ShaderProgram&) = delete;

  // Where the named programs are read from: "Root.A.B.Vert" is the file
  // A/B.vert below the root ("bootCommon:/Shaders/" by default).
  static void SetSourceRoot(const char* pszRoot);
  static const std::string& GetSourceRoot();
  // The file of a program name; empty for a name that is not
  // "Root.<path>.<Vert|Frag>".
  static std::string SourcePath(const char* pszName);
  // The program's text; false (reported, with the file's
  // host path and the reason) when the file cannot be read, is larger than
  // 1 MiB or is no program text (CheckSource).
  static bool LoadSource(const char* pszName, std::string& rText);
  // Why a file's bytes cannot be a GLSL program's text (empty when they
  // can): control bytes, no "#version" line first, no main function, or
  // braces that do not close (a truncated file). Never reads past rText.
  static std::string CheckSource(const std::string& rText);
  // Whether a program's text (LoadSource's, named pszName) compiles as a
  // stage of its kind (vertex when bVertex) on the engine's device; one line
  // with the driver's log when it does not. True when no device is current
  // on this thread to tell.
  static bool CompilesOnDevice(bool bVertex, const std::string& rText, const char* pszName);
  // Reads a program's file (its path from SourcePath) into the text; the
  // engine's storage when none is set. False when it cannot.
  using SourceReader = bool (*)(const char* pszPath, std::string& rText);
  static void SetSourceReader(SourceReader pfnReader);
  // Reads a file of the shader folder (a program's text or a texture's
  // bytes, at most 1 MiB kept) through the reader; false when it cannot.
  static bool ReadFile(const char* pszPath, std::string& rBytes);

  // Whether the engine's OpenGL entry points are bound to a context that
  // can draw into framebuffer objects, made current on this thread.
  static bool IsDeviceReady();
  // The serial of the native context the engine draws with (0 without
  // one): what the world makes on the GPU belongs to it.
  static uint64_t GetDeviceSerial();
  // While set, releasing a program, target or geometry only forgets its
  // names: their context is gone, and the names may already belong to
  // another context's objects.
  static void SetAbandoning(bool bAbandoning);
  // Deletes a texture of the current context (only forgets it while
  // abandoning) and zeroes the name.
  static void ReleaseTexture(uint32_t& rTexture);

  // Where the render manager has a scene script: whether it has the pass
  // and the layer ("pass:layer"), asserted when missing, and the pass's
  // viewport size (width, height). True, with the size untouched, where no
  // scene script is installed (nothing else draws there).
  static bool FindScriptPass(const char* pszPass, const char* pszLayer, float* pfWidth, float* pfHeight);

  // A pass's camera: orthographic over a viewport of the size, half of it
  // either side of the centre, near -1, far 1 (one reference, for
  // ReleaseCamera); null for a size that is not positive and finite.
  // The render manager's scene script while its context is current (null
  // otherwise): the script the world's land passes are drawn through.
  static SceneScript* FindDrawingScript();
  static XCamera* CreatePassCamera(float fWidth, float fHeight);
  static void ReleaseCamera(XCamera*& rpCamera);
  // Hands the camera's projection to the program's "ModelViewProj" (the
  // program in use).
  void SetCamera(const XCamera& camera) const;

  // Compiles and links the pair; false (reported, nothing kept) when a
  // file is missing or a stage fails.
  bool Create(const char* pszVertexName, const char* pszFragmentName);
  void Release();
  bool IsCreated() const { return m_uProgram != 0; }
  uint32_t GetHandle() const { return m_uProgram; }
  // The uniform's location, -1 when the program has none of that name.
  int32_t Uniform(const char* pszName) const;
  int32_t Attribute(const char* pszName) const;

  // A texture of the size and formats with nearest filtering and clamped
  // edges, attached to a new framebuffer object; false (both deleted) when
  // the framebuffer is not complete.
  static bool CreateTarget(int32_t iWidth, int32_t iHeight, uint32_t uInternalFormat, uint32_t uFormat,
                           uint32_t& rTexture, uint32_t& rFramebuffer);
  static void ReleaseTarget(uint32_t& rTexture, uint32_t& rFramebuffer);
  // A vertex array over a new buffer of positions (three floats each) bound
  // to the program's "INvertPosition"; ReleaseGeometry deletes both.
  bool CreateGeometry(const float* pPositions, size_t uBytes, uint32_t& rVertexArray,
                      uint32_t& rBuffer) const;
  static void ReleaseGeometry(uint32_t& rVertexArray, uint32_t& rBuffer);
  // Clears the framebuffer's colour to (0, 0, 0, 0), whatever the scissor
  // and the clear colour, and gives both and the bound framebuffer back.
  static void ClearTarget(uint32_t uFramebuffer);
  // The viewport the engine's state cache holds (zeros without a context),
  // so that a pass can give it back.
  static void GetViewport(int32_t aViewport[4]);

 private:
  uint32_t m_uProgram = 0;
};
