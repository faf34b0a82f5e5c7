// The engine's movie manager and webcam player as their callers see them:
// the movie service and the GUI's video items reach them through these
// interfaces, made by class id in the object registry.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"

inline constexpr GUID CLSID_XMovieManager = {
    0x43969D97, 0x60AA, 0x4C5E, {0xB2, 0xF6, 0xA9, 0xF3, 0x0C, 0x82, 0xA9, 0x44}};
inline constexpr GUID IID_IXMovieManager = {
    0x6A1E9D04, 0x58B2, 0x4C3F, {0xA7, 0x6D, 0x13, 0x9E, 0x2B, 0x50, 0xC8, 0x71}};
inline constexpr GUID CLSID_XWebcamPlayer = {
    0xB02E41F2, 0x770F, 0x40A0, {0x86, 0x4B, 0x1D, 0xA2, 0xCD, 0x28, 0x31, 0x05}};
inline constexpr GUID IID_IXWebcamPlayer = {
    0x1D5F8A62, 0x9C37, 0x4B18, {0x8E, 0x40, 0xA5, 0x7B, 0x06, 0xE3, 0x9D, 0x2C}};

class IXMovieBlackBox;
class XTextureMap;

// A facade over the movie player; every operation answers 0 except the
// three queries.
class IXMovieManager : public IXTypedObject {
 public:
  static constexpr uint32_t kMovieNameSize = 64;

  // The player shows its movie on a quad under this scene instance (null:
  // the caller draws the texture itself).
  virtual HRESULT SetParentInstance(IXUnknown* pInstance) = 0;
  // Once per frame; the playing flag falls when the player's update answers
  // false.
  virtual HRESULT Update(float fSeconds) = 0;
  // Opens and starts "<name>.wmv" with the manager's loop flag.
  virtual HRESULT PlayMovie(const char* pszName, uint32_t uWidth, uint32_t uHeight, float fVolume) = 0;
  // uCount names of kMovieNameSize bytes each, played one after the other.
  virtual HRESULT PlaySequence(uint32_t uCount, const char* pNames, uint32_t uWidth, uint32_t uHeight,
                               float fVolume) = 0;
  virtual HRESULT SetOptions(bool bFlag, bool bLoop) = 0;
  virtual HRESULT Stop() = 0;
  virtual bool IsPlaying() = 0;
  virtual bool GetOptionFlag() = 0;
  virtual HRESULT SetSource(IXMovieBlackBox* pSource) = 0;
  virtual HRESULT SetMediaPath(const char* pszPath) = 0;
};

// A second display sink of the player's construction for frames another
// component writes into its frame buffer.
class IXWebcamPlayer : public IXTypedObject {
 public:
  virtual HRESULT Ignored(uint32_t uA, uint32_t uB) = 0;
  virtual HRESULT SetInstance(IXUnknown* pInstance) = 0;
  virtual XTextureMap* GetTexture() = 0;
  virtual HRESULT Update(float fSeconds) = 0;
  virtual HRESULT AllocateFrameBuffer() = 0;
  virtual HRESULT SetTexCoords() = 0;
};
