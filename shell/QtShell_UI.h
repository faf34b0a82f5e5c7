// The shell's start-up of the front-end UI framework: path aliases, the UI
// resource system with its texture hooks, the UI fonts, the 2-D system with
// the front end's registrars, its fourteen render passes, the flow graph and
// the UI textures.
//
// The UI data comes from the UI archives (WAD archives) when the build ships
// them, else from the loose folders; pictures are decoded here (PNG, TGA and
// DDS) and become OpenGL textures where a context is current. A picture cut
// from an archive's atlas page draws with the page's texture.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "qeb/xs/XImageRef.h"

class IXStream;
class cRM_Resource;
class cVUZ_Paths;
class XWadSystem;
class XOpenGLRenderManager;

class QtShell_UI {
 public:
  static constexpr uint32_t kNumUIPasses = 14;
  static constexpr uint32_t kNumFonts = 17;
  static constexpr uint32_t kTextBufferSize = 3075;
  struct FontRow {
    const char* pszFace;
    int32_t iSize;
    int32_t iId;
  };

  QtShell_UI() = default;
  ~QtShell_UI() = default;
  QtShell_UI(const QtShell_UI&) = delete;
  QtShell_UI& operator=(const QtShell_UI&) = delete;

  // The start-up; true when already initialised. False (logged) when the
  // path table, the font manager, the UI passes or the flow graph cannot be
  // set up, or the UI textures do not load.
  bool Initialise(XOpenGLRenderManager* pRenderManager);
  // Shuts the flow system, the UI resources and the 2-D system down.
  void Shutdown();
  bool IsInitialised() const { return m_bInitialised; }

  // The first step of the start-up: lends the file buffer to the engine as
  // its scratch buffer when it has none, and makes sure the object id type
  // system exists (false when it could not be set up).
  static bool PrepareEngineServices();
  static const char* const* GetUIPasses();
  // Mounts "wadsystem", registers the atlas hooks, then mounts the UI
  // archives uidata_0.wad, uidata_1.wad, ... up to the first that does not
  // open; with at least the first, the UI root becomes "uidata:" and the
  // "wad" and "uidata" aliases are mounted. Answers how many were mounted.
  static uint32_t MountUIArchives(XWadSystem& rWadSystem, cVUZ_Paths* pPaths);
  static const FontRow* GetFonts();

  // The image loader's outputs besides the image.
  struct TextureInfo {
    uint32_t uTextureName = 0;  // the OpenGL texture made, 0 for none
    float fWidth = 0.0f;
    float fHeight = 0.0f;
    int32_t iBitsPerPixel = 0;
    void* pAtlasEntry = nullptr;  // the XWadTexAtlas of a picture cut from an atlas page
  };
  // Files are read whole into one shared buffer of this size at most; the
  // UI start-up lends it to the engine as its scratch buffer.
  static constexpr uint32_t kScratchBufferSize = 146800640;
  static uint8_t* GetFileBuffer();

  // Decodes a picture file's bytes by the archive node's preloaded-format
  // number (0 without one): 1 DDS, 2 to 5 nothing, else by the lower-cased
  // name's extension (".png", ".tga", ".dds"). Null (with the reason) when
  // it cannot; the image takes the name.
  static XImageRef DecodeImage(const uint8_t* pData, uint32_t uSize, const std::string& strName,
                                             int32_t iPreloadFormat, std::string* pError);
  // The image loader: reads the named file through the default storage,
  // decodes it and, when an OpenGL context is current, makes its texture
  // (texture unit 0, clamped, linear filters). Null when the file cannot be
  // read or decoded.
  static XImageRef LoadTexture(const char* pszPath, TextureInfo& rInfo);
  // Reads and decodes the named file without making a texture.
  static XImageRef DecodeFile(const char* pszPath);
  // Reads and decodes a stream whole; a WAD archive's stream is decoded by
  // its node's format and named after its node when no name is given.
  static XImageRef DecodeStream(IXStream* pStream, const char* pszName);
  // A picture cut from an atlas page of a WAD archive: the page is uploaded
  // (or gains a user) and the picture takes the page's texture, its own
  // size and the atlas as its entry. False for any other stream or when the
  // page cannot be uploaded.
  static bool LoadAtlasPicture(IXStream* pStream, TextureInfo& rInfo);
  // Makes the OpenGL texture of a decoded image in the current context (0
  // without one) and records its name in the image.
  static uint32_t UploadImage(XImage& rImage);
  // Bits per pixel reported for an engine image format (24, reported, for a
  // format without an entry).
  static int32_t ImageFormatBits(int32_t iFormat);

  // The texture hooks of the UI resource system.
  static void* PrepareUITexture(cRM_Resource* pResource);
  static void* DestroyUITexture(cRM_Resource* pResource);
  // The WAD system's release hook: deletes a non-zero texture name (where
  // a GL context is current); true.
  static bool ReleaseUITexture(uint32_t uTextureName);
  // The 2-D system's text callback: the text of a key with its control
  // tokens replaced, in one buffer that the next call overwrites; at most
  // 3,071 characters. Null for a null or empty key.
  static const char* GetUIText(const char* pszKey);
  // The 2-D system's scene-load hook: sets the loading mode, answers the
  // previous one.
  static int32_t SetSceneLoadFlag(int32_t iValue);

 private:
  bool m_bInitialised = false;
};
