// The OpenGL values the back-end uses, under names of its own so that
// engine headers never need the system's OpenGL headers.
#pragma once

#include <cstdint>

// How the back-end finds a driver function by name ("glEnable"); null when
// the driver has none. Installed by the platform layer (or a test's fake).
using XGLProcLoader = void* (*)(void* pUser, const char* pszName);

inline constexpr uint32_t XGL_NO_ERROR = 0;
// The three buffer bits are separate flags, joined with OR for Clear and BlitFramebuffer: colour
// and depth together are 0x4000 | 0x0100 = 0x4100.
inline constexpr uint32_t XGL_DEPTH_BUFFER_BIT = 0x0100;
inline constexpr uint32_t XGL_STENCIL_BUFFER_BIT = 0x0400;
inline constexpr uint32_t XGL_COLOR_BUFFER_BIT = 0x4000;
// Used as the face of PolygonMode, where the context record pairs it with XGL_FILL by default.
inline constexpr uint32_t XGL_FRONT_AND_BACK = 0x0408;
inline constexpr uint32_t XGL_BACK = 0x0405;
inline constexpr uint32_t XGL_CCW = 0x0901;
inline constexpr uint32_t XGL_CULL_FACE = 0x0B44;
inline constexpr uint32_t XGL_DEPTH_TEST = 0x0B71;
inline constexpr uint32_t XGL_STENCIL_TEST = 0x0B90;
inline constexpr uint32_t XGL_DITHER = 0x0BD0;
inline constexpr uint32_t XGL_BLEND = 0x0BE2;
inline constexpr uint32_t XGL_SCISSOR_TEST = 0x0C11;
inline constexpr uint32_t XGL_TEXTURE_1D = 0x0DE0;
// The target a new TextureUnit record starts with.
inline constexpr uint32_t XGL_TEXTURE_2D = 0x0DE1;
inline constexpr uint32_t XGL_TEXTURE_3D = 0x806F;
inline constexpr uint32_t XGL_TEXTURE_CUBE_MAP = 0x8513;
inline constexpr uint32_t XGL_POLYGON_OFFSET_FILL = 0x8037;
inline constexpr uint32_t XGL_LEQUAL = 0x0203;
inline constexpr uint32_t XGL_SMOOTH = 0x1D01;
inline constexpr uint32_t XGL_FILL = 0x1B02;
inline constexpr uint32_t XGL_ONE = 1;
// Together with XGL_ONE_MINUS_SRC_ALPHA this is the record's default blend: at a source alpha of
// 0.25 the result is a quarter source and three quarters destination.
inline constexpr uint32_t XGL_SRC_ALPHA = 0x0302;
inline constexpr uint32_t XGL_ONE_MINUS_SRC_ALPHA = 0x0303;
inline constexpr uint32_t XGL_FUNC_ADD = 0x8006;
// The matrix modes select a stack in XGLContextBase::GetStack: 0x1700 gives index 0, 0x1701 index
// 1 and 0x1702 index 2.
inline constexpr uint32_t XGL_MODELVIEW = 0x1700;
inline constexpr uint32_t XGL_PROJECTION = 0x1701;
inline constexpr uint32_t XGL_TEXTURE = 0x1702;
inline constexpr uint32_t XGL_VENDOR = 0x1F00;
// Queried through GetString, this gives one string of names separated by spaces. A name can be the
// start of a longer one, so a search has to match whole words.
inline constexpr uint32_t XGL_EXTENSIONS = 0x1F03;
// The enums of further units follow on without gaps, so unit n is XGL_TEXTURE0 + n.
inline constexpr uint32_t XGL_TEXTURE0 = 0x84C0;
inline constexpr uint32_t XGL_ARRAY_BUFFER = 0x8892;
// Unlike the array-buffer binding, this one belongs to the bound vertex array object.
inline constexpr uint32_t XGL_ELEMENT_ARRAY_BUFFER = 0x8893;
inline constexpr uint32_t XGL_PIXEL_PACK_BUFFER = 0x88EB;
inline constexpr uint32_t XGL_PIXEL_UNPACK_BUFFER = 0x88EC;
inline constexpr uint32_t XGL_FRAMEBUFFER = 0x8D40;
inline constexpr uint32_t XGL_RENDERBUFFER = 0x8D41;
inline constexpr uint32_t XGL_FRAMEBUFFER_COMPLETE = 0x8CD5;
inline constexpr uint32_t XGL_FRAMEBUFFER_UNSUPPORTED = 0x8CDD;
inline constexpr uint32_t XGL_COLOR_ATTACHMENT0 = 0x8CE0;
// Attaches one image as both depth and stencil, which suits a packed format such as
// XGL_DEPTH24_STENCIL8.
inline constexpr uint32_t XGL_DEPTH_STENCIL_ATTACHMENT = 0x821A;
inline constexpr uint32_t XGL_DEPTH_ATTACHMENT = 0x8D00;
inline constexpr uint32_t XGL_STENCIL_ATTACHMENT = 0x8D20;
inline constexpr uint32_t XGL_FRAGMENT_SHADER = 0x8B30;
inline constexpr uint32_t XGL_VERTEX_SHADER = 0x8B31;
// Read with GetShaderiv after CompileShader; zero means that the compilation failed and the info
// log tells why.
inline constexpr uint32_t XGL_COMPILE_STATUS = 0x8B81;
inline constexpr uint32_t XGL_RENDERER = 0x1F01;
inline constexpr uint32_t XGL_VERSION = 0x1F02;
inline constexpr uint32_t XGL_RGB = 0x1907;
inline constexpr uint32_t XGL_RGBA = 0x1908;
// Row alignment for ReadPixels and GetTexImage, 4 bytes unless changed. Three RGB pixels take 9
// bytes, but with that default each row starts 12 bytes after the last.
inline constexpr uint32_t XGL_PACK_ALIGNMENT = 0x0D05;
inline constexpr uint32_t XGL_RGBA8 = 0x8058;
inline constexpr uint32_t XGL_UNSIGNED_BYTE = 0x1401;
// A packed format: 24 bits of depth and 8 of stencil make 32 bits a pixel.
inline constexpr uint32_t XGL_DEPTH24_STENCIL8 = 0x88F0;
// OpenGL's default for this filter uses mipmaps, so a texture with a single level needs another
// filter, such as XGL_NEAREST, or a matching level limit before it can be sampled.
inline constexpr uint32_t XGL_TEXTURE_MIN_FILTER = 0x2801;
inline constexpr uint32_t XGL_NEAREST = 0x2600;
inline constexpr uint32_t XGL_STATIC_DRAW = 0x88E4;
// From here on the values are limits to ask for with GetIntegerv; they are names of queries, not
// the limits themselves.
inline constexpr uint32_t XGL_MAX_LIGHTS = 0x0D31;
inline constexpr uint32_t XGL_MAX_MODELVIEW_STACK_DEPTH = 0x0D36;
inline constexpr uint32_t XGL_MAX_PROJECTION_STACK_DEPTH = 0x0D38;
inline constexpr uint32_t XGL_MAX_TEXTURE_STACK_DEPTH = 0x0D39;
// Counts the fixed-function units. The number of textures a fragment shader can sample is a
// separate limit, XGL_MAX_TEXTURE_IMAGE_UNITS, and may be larger.
inline constexpr uint32_t XGL_MAX_TEXTURE_UNITS = 0x84E2;
inline constexpr uint32_t XGL_MAX_RECTANGLE_TEXTURE_SIZE = 0x84F8;
inline constexpr uint32_t XGL_MAX_DRAW_BUFFERS = 0x8824;
inline constexpr uint32_t XGL_MAX_VERTEX_ATTRIBS = 0x8869;
inline constexpr uint32_t XGL_MAX_TEXTURE_IMAGE_UNITS = 0x8872;
// Counted in single components, not vectors: a limit of 1024 has room for 256 four-component
// vectors.
inline constexpr uint32_t XGL_MAX_FRAGMENT_UNIFORM_COMPONENTS = 0x8B49;
inline constexpr uint32_t XGL_MAX_VERTEX_UNIFORM_COMPONENTS = 0x8B4A;
inline constexpr uint32_t XGL_MAX_VARYING_FLOATS = 0x8B4B;
