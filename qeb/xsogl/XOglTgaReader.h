// The back-end's TGA reader: decodes a Truevision TGA file from a stream into
// raw pixels in OpenGL terms (bytes as stored, B, G, R(, A) for colour), and
// the engine's image code turns that record into an image.
//
// Files come from mods, so every size is checked against the bytes the
// stream still holds, edges are limited and a run stops at the image's end.
#pragma once

#include <cstdint>

class IXStream;

// The decoded picture. Freed with FreeTga.
struct TgaImage {
  int32_t width = 0;
  int32_t height = 0;
  int32_t components = 0;       // 1, 3 or 4 bytes per pixel
  uint32_t format = 0;          // GL_COLOR_INDEX, GL_LUMINANCE, GL_BGR or GL_BGRA
  int32_t cmapEntries = 0;      // first index + entry count of the colour map, 0 without one
  uint32_t cmapFormat = 0;      // GL_RGB with a colour map, else 0
  uint8_t* cmap = nullptr;      // entries of cmapEntrySize / 8 bytes, R, G, B(, A)
  uint8_t* pixels = nullptr;    // width x height x components bytes, bottom row first
  int32_t cmapEntrySize = 0;    // header byte 7, in bits
};

inline constexpr uint32_t kTgaGlColorIndex = 0x1900;
inline constexpr uint32_t kTgaGlRgb = 0x1907;
inline constexpr uint32_t kTgaGlLuminance = 0x1909;
inline constexpr uint32_t kTgaGlBgr = 0x80E0;
inline constexpr uint32_t kTgaGlBgra = 0x80E1;
// Longest edge the reader accepts.
inline constexpr int32_t kTgaMaxEdge = 16384;

// A new record, or null with the reason in TgaLastError. pszName names the
// file in the messages only. With flipVertically the row order is reversed.
TgaImage* ReadTga(IXStream* pStream, const char* pszName, int32_t flipVertically);
void FreeTga(TgaImage* pImage);
// The text of the last failure ("" before any).
const char* TgaLastError();
// Trace level: 0 prints nothing, 1 the header facts, 2 every read, 3 every packet.
void TgaSetVerbose(int32_t iLevel);
