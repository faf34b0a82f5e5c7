// Plays one movie at a time into a texture: it makes a video image and a
// texture map of the movie's size, drives a decoding source that uploads
// each new frame into it, reports the playback time and tells its caller
// when the movie has ended. The caller draws the texture itself, or the
// player shows it on a quad "MoviePlayer" under a scene instance it was
// given. Sequences play a list of names one after the other.
//
// Update and everything below it run on the thread whose OpenGL context is
// current.
#pragma once

#include <cstdint>
#include <string>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/QebPtr.h"

inline constexpr GUID CLSID_XMoviePlayer = {
    0x443A6B6E, 0x0F1B, 0x4D0E, {0x8A, 0xF6, 0xB7, 0xDA, 0xAA, 0x50, 0x2F, 0x1A}};
inline constexpr GUID IID_IXMoviePlayer = {
    0x93C4E05B, 0x7D18, 0x4A6E, {0xA2, 0x59, 0x1B, 0xF0, 0x84, 0x6C, 0x2E, 0x37}};

class IXMovieBlackBox;
class XCustomInstance;
class XImage;
class XPsShape;
class XTextureMap;

class IXMoviePlayer : public IXTypedObject {};

class XMoviePlayer : public QebObject<IXMoviePlayer, QEB::OnHeap>, public QebSingleton<XMoviePlayer> {
  QEB_DECLARE_SINGLETON_CLASS(XMoviePlayer)
  QEB_BEGIN_INTERFACE_MAP(XMoviePlayer)
  QEB_INTERFACE_ENTRY(IID_IXMoviePlayer, IXMoviePlayer)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXMoviePlayer)
  QEB_END_INTERFACE_MAP()

 public:
  static constexpr uint32_t kNameSlot = 64;

  XMoviePlayer();
  ~XMoviePlayer() override;

  void Open(const char* pszName, uint32_t uWidth, uint32_t uHeight, bool bLoop, float fVolume);
  // pNames: uCount consecutive slots of kNameSlot bytes, owned by the caller
  // while the sequence plays.
  void OpenSequence(const char* pNames, uint32_t uCount, uint32_t uWidth, uint32_t uHeight, bool bLoop,
                    float fVolume);
  // True while the movie plays or stops; false once it is over or when
  // nothing plays.
  bool Update(float fSeconds);
  // The source's answer (0 once stopped, or without a source).
  HRESULT Stop();
  // Reports "addr" when there is none.
  XTextureMap* GetTexture();
  float GetTime() const { return m_fTime; }
  // Kept and hidden. A scene instance of another kind than a custom one is
  // reported ("m_ParentInstance") and the caller draws the texture.
  void SetParentInstance(IXUnknown* pInstance);
  void SetVisible(int32_t iValue);
  void SetMediaPath(const char* pszPath);
  void SetSource(IXMovieBlackBox* pSource);
  void PassThrough1(uint32_t uValue);
  void PassThrough2(uint32_t uValue);
  // The file's real frame size, from the source.
  void Resize(int32_t iWidth, int32_t iHeight);

  IXMovieBlackBox* GetSource() const { return m_pSource.Get(); }
  XImage* GetImage() const { return m_pImage.Get(); }
  XCustomInstance* GetParentInstance() const { return m_pParentInstance; }
  XPsShape* GetQuad() const { return m_pQuad.Get(); }
  int32_t GetSequenceIndex() const { return m_iSequenceIndex; }
  bool IsSequence() const { return m_bSequenceMode; }
  int32_t GetVisible() const { return m_iVisible; }
  // Quads built since construction.
  uint32_t GetQuadsBuilt() const { return m_uQuadsBuilt; }

  // Builds the quad "MoviePlayer" under the instance's root, its texture the
  // map; shared with the webcam player. Null when it cannot be made.
  static XPsShape* BuildQuad(XCustomInstance* pInstance, XTextureMap* pMap, bool bMirrored);
  // Writes the quad's texture coordinates, upright or turned upside down.
  static void WriteTexCoords(XPsShape* pQuad, bool bMirrored);
  // Gives the image's texture object a name in the back-end's resources
  // (none without a current context).
  static void RegisterTexture(XTextureMap* pMap);
  // The texture map and image of a video surface "VideoImage0".
  static bool MakeSurface(uint32_t uWidth, uint32_t uHeight, QebPtr<XTextureMap>& rMap, QebPtr<XImage>& rImage);
  static void RemoveQuad(XCustomInstance* pInstance, XPsShape* pQuad);

 private:
  void CreateVideoSurface(uint32_t uWidth, uint32_t uHeight);
  bool CreateSource();
  // Forgets the source and lets the registry's one go, which destroys it.
  void Close();
  bool UpdateInUse();
  // True while the source is still stopping; false once it is closed.
  bool StopAndClose();

  QebPtr<IXMovieBlackBox> m_pSource;
  QebPtr<XTextureMap> m_pTextureMap;
  QebPtr<XImage> m_pImage;
  XCustomInstance* m_pParentInstance = nullptr;  // counted by hand (instances are not IXUnknown objects)
  bool m_bSequenceMode = false;
  bool m_bSequenceLoop = false;
  int32_t m_iSequenceIndex = 0;
  int32_t m_iSequenceCount = 0;
  const char* m_pSequenceNames = nullptr;
  float m_fTime = 0.0f;
  std::string m_strMediaPath;
  int32_t m_iVisible = 0;
  QebPtr<XPsShape> m_pQuad;
  uint32_t m_uQuadsBuilt = 0;
  // The finished clip of a sequence has moved the index on already.
  bool m_bSequenceAdvanced = false;
  float m_fSequenceVolume = 1.0f;
  // The caller asked for the stop: the movie ends rather than going on to
  // the next clip of a sequence.
  bool m_bStopAsked = false;
};
