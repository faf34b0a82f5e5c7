// The movie player's decoding source: it decodes one movie file, uploads
// its newest frame into the player's texture on each update and reports
// the playback time.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"

inline constexpr GUID CLSID_XMovieBlackBoxPC = {
    0x633A736E, 0x0A1B, 0xAB0E, {0xCA, 0x66, 0xC7, 0x33, 0xBB, 0x50, 0x2F, 0x33}};
inline constexpr GUID IID_IXMovieBlackBox = {
    0x8E3D41A7, 0x2C59, 0x4B80, {0xB1, 0x6F, 0x04, 0x9A, 0x7E, 0x33, 0xD2, 0x15}};

class XMoviePlayer;

class IXMovieBlackBox : public IXTypedObject {
 public:
  virtual HRESULT Init(XMoviePlayer* pPlayer) = 0;
  // E_FAIL while a movie plays; the file is opened by the next update.
  virtual HRESULT Open(const char* pszName, bool bLoop) = 0;
  // True while the movie runs; *pTime receives its time.
  virtual bool Update(float* pTime) = 0;
  // S_OK once stopped; E_FAIL while the stop is still under way.
  virtual HRESULT Stop() = 0;
  virtual HRESULT Unused() = 0;
  virtual HRESULT SetVolume(float fFactor) = 0;
  virtual HRESULT ReleasePixelBuffer() = 0;
  virtual HRESULT SetMediaPath(const char* pszPath) = 0;
  virtual bool Ready() = 0;
  virtual void Reserved1(uint32_t uValue) = 0;
  virtual void Reserved2(uint32_t uValue) = 0;
};
