// The driver functions the back-end calls, as lists that expand into the
// function-pointer tables, their loading by name, the forwarding wrappers
// and the tests' recording driver. Each entry gives the result type, the
// wrapper's name, the parameters and the argument list.
#pragma once

#include <cstddef>
#include <cstdint>

// Result types that have to be written as one token in the lists.
using XGLcstr = const uint8_t*;
using XGLptr = void*;

// OpenGL 1.1: every driver has them; loaded as "gl" + name when the driver
// is installed.
#define XGL_CORE11_ENTRIES(X)                                                                                     \
  X(void, Enable, (uint32_t cap), (cap))                                                                          \
  X(void, Disable, (uint32_t cap), (cap))                                                                         \
  X(XGLcstr, GetString, (uint32_t name), (name))                                                                  \
  X(void, GetIntegerv, (uint32_t pname, int32_t * data), (pname, data))                                           \
  X(uint32_t, GetError, (), ())                                                                                   \
  X(void, Viewport, (int32_t x, int32_t y, int32_t w, int32_t h), (x, y, w, h))                                   \
  X(void, Scissor, (int32_t x, int32_t y, int32_t w, int32_t h), (x, y, w, h))                                    \
  X(void, ClearColor, (float r, float g, float b, float a), (r, g, b, a))                                         \
  X(void, Clear, (uint32_t mask), (mask))                                                                         \
  X(void, ClearDepth, (double depth), (depth))                                                                    \
  X(void, ClearStencil, (int32_t s), (s))                                                                         \
  X(void, DepthMask, (uint8_t flag), (flag))                                                                      \
  X(void, DepthFunc, (uint32_t func), (func))                                                                     \
  X(void, DepthRange, (double n, double f), (n, f))                                                               \
  X(void, ShadeModel, (uint32_t mode), (mode))                                                                    \
  X(void, FrontFace, (uint32_t mode), (mode))                                                                     \
  X(void, CullFace, (uint32_t mode), (mode))                                                                      \
  X(void, PolygonMode, (uint32_t face, uint32_t mode), (face, mode))                                              \
  X(void, PolygonOffset, (float factor, float units), (factor, units))                                            \
  X(void, LineWidth, (float width), (width))                                                                      \
  X(void, ColorMask, (uint8_t r, uint8_t g, uint8_t b, uint8_t a), (r, g, b, a))                                  \
  X(void, ReadBuffer, (uint32_t mode), (mode))                                                                    \
  X(void, ReadPixels, (int32_t x, int32_t y, int32_t w, int32_t h, uint32_t format, uint32_t type, void* pixels), \
    (x, y, w, h, format, type, pixels))                                                                           \
  X(void, DrawElements, (uint32_t mode, int32_t count, uint32_t type, const void* indices),                        \
    (mode, count, type, indices))                                                                                 \
  X(void, DrawArrays, (uint32_t mode, int32_t first, int32_t count), (mode, first, count))                        \
  X(void, Finish, (), ())                                                                                         \
  X(void, Flush, (), ())                                                                                          \
  X(void, StencilOp, (uint32_t sfail, uint32_t dpfail, uint32_t dppass), (sfail, dpfail, dppass))                 \
  X(void, StencilFunc, (uint32_t func, int32_t ref, uint32_t mask), (func, ref, mask))                            \
  X(void, StencilMask, (uint32_t mask), (mask))                                                                   \
  X(void, TexParameterf, (uint32_t target, uint32_t pname, float param), (target, pname, param))                  \
  X(void, TexParameterfv, (uint32_t target, uint32_t pname, const float* params), (target, pname, params))        \
  X(void, TexParameteri, (uint32_t target, uint32_t pname, int32_t param), (target, pname, param))                \
  X(void, TexParameteriv, (uint32_t target, uint32_t pname, const int32_t* params), (target, pname, params))      \
  X(void, GetTexImage, (uint32_t target, int32_t level, uint32_t format, uint32_t type, void* pixels),            \
    (target, level, format, type, pixels))                                                                        \
  X(void, PixelStorei, (uint32_t pname, int32_t param), (pname, param))                                           \
  X(void, GenTextures, (int32_t n, uint32_t * names), (n, names))                                                 \
  X(void, BindTexture, (uint32_t target, uint32_t texture), (target, texture))                                    \
  X(void, DeleteTextures, (int32_t n, const uint32_t* names), (n, names))                                         \
  X(void, TexImage2D,                                                                                             \
    (uint32_t target, int32_t level, int32_t internalformat, int32_t w, int32_t h, int32_t border,                \
     uint32_t format, uint32_t type, const void* pixels),                                                         \
    (target, level, internalformat, w, h, border, format, type, pixels))                                          \
  X(void, TexSubImage2D,                                                                                          \
    (uint32_t target, int32_t level, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t format, uint32_t type,  \
     const void* pixels),                                                                                         \
    (target, level, x, y, w, h, format, type, pixels))

// Makes one multitexture entry in the six-argument form of the bound entries. N is the number of
// coordinates and S the type suffix; both are pasted into the name and turned into text, so they
// have to arrive as plain tokens. With N = 2 and S = fv the name is MultiTexCoord2fv, and
// neighbouring string literals join into "glMultiTexCoord2fv" and "glMultiTexCoord2fvARB", tried
// in that order. P and A are lists in their own parentheses, which keeps their commas from
// splitting them into more macro arguments. T is not used in the expansion.
#define XGL_MTC_ENTRY(X, N, S, T, P, A) \
  X(void, MultiTexCoord##N##S, P, A, "glMultiTexCoord" #N #S, "glMultiTexCoord" #N #S "ARB")
// Makes the eight forms for one coordinate count: double, float, int32_t and int16_t, each once
// with separate values and once with a pointer. P1 is the name of a function-like macro, passed
// without parentheses and applied here to each type. For N = 2 the f form gets the parameters
// (uint32_t target, float s, float t) and takes its call arguments from A, while the fv form has
// the fixed list (target, v) and reads two floats from v. P is not used in the expansion, so the
// callers pass a mere placeholder.
#define XGL_MTC_FORMS(X, N, P1, P, A)                                                                      \
  XGL_MTC_ENTRY(X, N, d, double, (uint32_t target, P1(double)), A)                                         \
  XGL_MTC_ENTRY(X, N, dv, double, (uint32_t target, const double* v), (target, v))                         \
  XGL_MTC_ENTRY(X, N, f, float, (uint32_t target, P1(float)), A)                                           \
  XGL_MTC_ENTRY(X, N, fv, float, (uint32_t target, const float* v), (target, v))                           \
  XGL_MTC_ENTRY(X, N, i, int32_t, (uint32_t target, P1(int32_t)), A)                                       \
  XGL_MTC_ENTRY(X, N, iv, int32_t, (uint32_t target, const int32_t* v), (target, v))                       \
  XGL_MTC_ENTRY(X, N, s, int16_t, (uint32_t target, P1(int16_t)), A)                                       \
  XGL_MTC_ENTRY(X, N, sv, int16_t, (uint32_t target, const int16_t* v), (target, v))
// The four parameter macros differ in how many coordinates they declare. The names s, t, r and q
// have to match the argument lists given in XGL_MULTITEXCOORD_ENTRIES, because a forwarding
// wrapper declares its parameters from one and makes its call from the other. With s alone, OpenGL
// takes t and r as 0 and q as 1.
#define XGL_MTC_P1(T) T s
// Expands to two parameters, for example float s, float t. The comma does no harm to the macros
// around it, because the use in XGL_MTC_FORMS stands inside the parentheses of the parameter list
// and so stays one argument.
#define XGL_MTC_P2(T) T s, T t
// The third coordinate, r, is the depth for 3D textures and completes the direction for cube maps;
// q stays at 1.
#define XGL_MTC_P3(T) T s, T t, T r
// The fourth coordinate, q, is a divisor in fixed-function texturing: s = 2 with q = 4 samples at
// 0.5. This is what projected textures use.
#define XGL_MTC_P4(T) T s, T t, T r, T q
// Four counts of eight forms give 32 entries. The list is expanded twice, in XGL_BOUND_ENTRIES and
// through XMT in XGL_FORWARD_ENTRIES, so a change here reaches the bound table and the wrappers
// together. Both uses receive the six-argument form ending in the two driver names, not the group
// flag and table of the other forwarding entries; a macro passed as XMT has to accept that form
// and supply the flag and table itself. In each line the parameter macro and the argument list
// must name the same coordinates in the same order.
#define XGL_MULTITEXCOORD_ENTRIES(X)                                 \
  XGL_MTC_FORMS(X, 1, XGL_MTC_P1, _, (target, s))                    \
  XGL_MTC_FORMS(X, 2, XGL_MTC_P2, _, (target, s, t))                 \
  XGL_MTC_FORMS(X, 3, XGL_MTC_P3, _, (target, s, t, r))              \
  XGL_MTC_FORMS(X, 4, XGL_MTC_P4, _, (target, s, t, r, q))

// Entries bound by name once a context is current: X(result, name,
// parameters, arguments, first name tried, second name tried or nullptr).
// Where both exist the core name comes first, then the extension's.
#define XGL_BOUND_ENTRIES(X)                                                                                        \
  /* vertex-buffer objects */                                                                                       \
  X(void, BindBuffer, (uint32_t target, uint32_t buffer), (target, buffer), "glBindBuffer", "glBindBufferARB")       \
  X(void, DeleteBuffers, (int32_t n, const uint32_t* names), (n, names), "glDeleteBuffers", "glDeleteBuffersARB")    \
  X(void, GenBuffers, (int32_t n, uint32_t * names), (n, names), "glGenBuffers", "glGenBuffersARB")                  \
  X(uint8_t, IsBuffer, (uint32_t buffer), (buffer), "glIsBuffer", "glIsBufferARB")                                   \
  X(void, BufferData, (uint32_t target, intptr_t size, const void* data, uint32_t usage), (target, size, data, usage), \
    "glBufferData", "glBufferDataARB")                                                                              \
  X(void, BufferSubData, (uint32_t target, intptr_t offset, intptr_t size, const void* data),                       \
    (target, offset, size, data), "glBufferSubData", "glBufferSubDataARB")                                          \
  X(void, GetBufferSubData, (uint32_t target, intptr_t offset, intptr_t size, void* data),                          \
    (target, offset, size, data), "glGetBufferSubData", "glGetBufferSubDataARB")                                    \
  X(XGLptr, MapBuffer, (uint32_t target, uint32_t access), (target, access), "glMapBuffer", "glMapBufferARB")        \
  X(uint8_t, UnmapBuffer, (uint32_t target), (target), "glUnmapBuffer", "glUnmapBufferARB")                          \
  X(void, GetBufferParameteriv, (uint32_t target, uint32_t pname, int32_t * params), (target, pname, params),        \
    "glGetBufferParameteriv", "glGetBufferParameterivARB")                                                          \
  X(void, GetBufferPointerv, (uint32_t target, uint32_t pname, void** params), (target, pname, params),             \
    "glGetBufferPointerv", "glGetBufferPointervARB")                                                                \
  /* framebuffer objects */                                                                                         \
  X(uint8_t, IsRenderbuffer, (uint32_t name), (name), "glIsRenderbuffer", "glIsRenderbufferEXT")                     \
  X(void, BindRenderbuffer, (uint32_t target, uint32_t name), (target, name), "glBindRenderbuffer",                 \
    "glBindRenderbufferEXT")                                                                                        \
  X(void, DeleteRenderbuffers, (int32_t n, const uint32_t* names), (n, names), "glDeleteRenderbuffers",             \
    "glDeleteRenderbuffersEXT")                                                                                     \
  X(void, GenRenderbuffers, (int32_t n, uint32_t * names), (n, names), "glGenRenderbuffers", "glGenRenderbuffersEXT") \
  X(void, RenderbufferStorage, (uint32_t target, uint32_t internalformat, int32_t w, int32_t h),                    \
    (target, internalformat, w, h), "glRenderbufferStorage", "glRenderbufferStorageEXT")                            \
  X(void, GetRenderbufferParameteriv, (uint32_t target, uint32_t pname, int32_t * params), (target, pname, params),  \
    "glGetRenderbufferParameteriv", "glGetRenderbufferParameterivEXT")                                              \
  X(uint8_t, IsFramebuffer, (uint32_t name), (name), "glIsFramebuffer", "glIsFramebufferEXT")                        \
  X(void, BindFramebuffer, (uint32_t target, uint32_t name), (target, name), "glBindFramebuffer",                   \
    "glBindFramebufferEXT")                                                                                         \
  X(void, DeleteFramebuffers, (int32_t n, const uint32_t* names), (n, names), "glDeleteFramebuffers",               \
    "glDeleteFramebuffersEXT")                                                                                      \
  X(void, GenFramebuffers, (int32_t n, uint32_t * names), (n, names), "glGenFramebuffers", "glGenFramebuffersEXT")   \
  X(uint32_t, CheckFramebufferStatus, (uint32_t target), (target), "glCheckFramebufferStatus",                      \
    "glCheckFramebufferStatusEXT")                                                                                  \
  X(void, FramebufferTexture1D,                                                                                     \
    (uint32_t target, uint32_t attachment, uint32_t textarget, uint32_t texture, int32_t level),                    \
    (target, attachment, textarget, texture, level), "glFramebufferTexture1D", "glFramebufferTexture1DEXT")         \
  X(void, FramebufferTexture2D,                                                                                     \
    (uint32_t target, uint32_t attachment, uint32_t textarget, uint32_t texture, int32_t level),                    \
    (target, attachment, textarget, texture, level), "glFramebufferTexture2D", "glFramebufferTexture2DEXT")         \
  X(void, FramebufferTexture3D,                                                                                     \
    (uint32_t target, uint32_t attachment, uint32_t textarget, uint32_t texture, int32_t level, int32_t zoffset),   \
    (target, attachment, textarget, texture, level, zoffset), "glFramebufferTexture3D", "glFramebufferTexture3DEXT") \
  X(void, FramebufferRenderbuffer,                                                                                  \
    (uint32_t target, uint32_t attachment, uint32_t renderbuffertarget, uint32_t renderbuffer),                     \
    (target, attachment, renderbuffertarget, renderbuffer), "glFramebufferRenderbuffer",                            \
    "glFramebufferRenderbufferEXT")                                                                                 \
  X(void, GetFramebufferAttachmentParameteriv,                                                                      \
    (uint32_t target, uint32_t attachment, uint32_t pname, int32_t * params), (target, attachment, pname, params),  \
    "glGetFramebufferAttachmentParameteriv", "glGetFramebufferAttachmentParameterivEXT")                            \
  X(void, GenerateMipmap, (uint32_t target), (target), "glGenerateMipmap", "glGenerateMipmapEXT")                   \
  X(void, RenderbufferStorageMultisample,                                                                           \
    (uint32_t target, int32_t samples, uint32_t internalformat, int32_t w, int32_t h),                              \
    (target, samples, internalformat, w, h), "glRenderbufferStorageMultisample",                                    \
    "glRenderbufferStorageMultisampleEXT")                                                                          \
  /* multitexture */                                                                                                \
  X(void, ActiveTexture, (uint32_t texture), (texture), "glActiveTexture", "glActiveTextureARB")                    \
  X(void, ClientActiveTexture, (uint32_t texture), (texture), "glClientActiveTexture", "glClientActiveTextureARB")  \
  XGL_MULTITEXCOORD_ENTRIES(X)                                                                                      \
  /* compressed textures */                                                                                         \
  X(void, CompressedTexImage3D,                                                                                     \
    (uint32_t target, int32_t level, uint32_t internalformat, int32_t w, int32_t h, int32_t d, int32_t border,      \
     int32_t imageSize, const void* data),                                                                          \
    (target, level, internalformat, w, h, d, border, imageSize, data), "glCompressedTexImage3D",                    \
    "glCompressedTexImage3DARB")                                                                                    \
  X(void, CompressedTexImage2D,                                                                                     \
    (uint32_t target, int32_t level, uint32_t internalformat, int32_t w, int32_t h, int32_t border,                 \
     int32_t imageSize, const void* data),                                                                          \
    (target, level, internalformat, w, h, border, imageSize, data), "glCompressedTexImage2D",                       \
    "glCompressedTexImage2DARB")                                                                                    \
  X(void, CompressedTexImage1D,                                                                                     \
    (uint32_t target, int32_t level, uint32_t internalformat, int32_t w, int32_t border, int32_t imageSize,         \
     const void* data),                                                                                             \
    (target, level, internalformat, w, border, imageSize, data), "glCompressedTexImage1D",                          \
    "glCompressedTexImage1DARB")                                                                                    \
  X(void, CompressedTexSubImage3D,                                                                                  \
    (uint32_t target, int32_t level, int32_t x, int32_t y, int32_t z, int32_t w, int32_t h, int32_t d,              \
     uint32_t format, int32_t imageSize, const void* data),                                                         \
    (target, level, x, y, z, w, h, d, format, imageSize, data), "glCompressedTexSubImage3D",                        \
    "glCompressedTexSubImage3DARB")                                                                                 \
  X(void, CompressedTexSubImage2D,                                                                                  \
    (uint32_t target, int32_t level, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t format,                   \
     int32_t imageSize, const void* data),                                                                          \
    (target, level, x, y, w, h, format, imageSize, data), "glCompressedTexSubImage2D",                              \
    "glCompressedTexSubImage2DARB")                                                                                 \
  X(void, CompressedTexSubImage1D,                                                                                  \
    (uint32_t target, int32_t level, int32_t x, int32_t w, uint32_t format, int32_t imageSize, const void* data),   \
    (target, level, x, w, format, imageSize, data), "glCompressedTexSubImage1D", "glCompressedTexSubImage1DARB")    \
  X(void, GetCompressedTexImage, (uint32_t target, int32_t level, void* img), (target, level, img),                 \
    "glGetCompressedTexImage", "glGetCompressedTexImageARB")                                                        \
  X(void, CopyTexImage2D,                                                                                           \
    (uint32_t target, int32_t level, uint32_t internalformat, int32_t x, int32_t y, int32_t w, int32_t h,           \
     int32_t border),                                                                                               \
    (target, level, internalformat, x, y, w, h, border), "glCopyTexImage2D", "glCopyTexImage2DEXT")                 \
  /* optional single entries */                                                                                     \
  X(void, BlitFramebuffer,                                                                                          \
    (int32_t sx0, int32_t sy0, int32_t sx1, int32_t sy1, int32_t dx0, int32_t dy0, int32_t dx1, int32_t dy1,        \
     uint32_t mask, uint32_t filter),                                                                               \
    (sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, mask, filter), "glBlitFramebuffer", "glBlitFramebufferEXT")            \
  X(uint8_t, SwapInterval, (int32_t interval), (interval), "wglSwapIntervalEXT", nullptr)                           \
  X(int32_t, GetSwapInterval, (), (), "wglGetSwapIntervalEXT", nullptr)                                              \
  X(void, DrawRangeElements,                                                                                        \
    (uint32_t mode, uint32_t start, uint32_t end, int32_t count, uint32_t type, const void* indices),               \
    (mode, start, end, count, type, indices), "glDrawRangeElements", "glDrawRangeElementsEXT")                      \
  X(void, DrawElementsBaseVertex,                                                                                   \
    (uint32_t mode, int32_t count, uint32_t type, const void* indices, int32_t basevertex),                         \
    (mode, count, type, indices, basevertex), "glDrawElementsBaseVertex", nullptr)                                  \
  X(void, DrawBuffers, (int32_t n, const uint32_t* bufs), (n, bufs), "glDrawBuffers", "glDrawBuffersARB")           \
  X(void, Disablei, (uint32_t cap, uint32_t index), (cap, index), "glDisablei", nullptr)                            \
  X(void, BlendFuncSeparatei, (uint32_t buf, uint32_t srcRGB, uint32_t dstRGB, uint32_t srcA, uint32_t dstA),       \
    (buf, srcRGB, dstRGB, srcA, dstA), "glBlendFuncSeparatei", "glBlendFuncSeparateiARB")                           \
  X(void, BlendEquationSeparate, (uint32_t modeRGB, uint32_t modeA), (modeRGB, modeA), "glBlendEquationSeparate",   \
    "glBlendEquationSeparateEXT")                                                                                   \
  X(void, BlendFuncSeparate, (uint32_t srcRGB, uint32_t dstRGB, uint32_t srcA, uint32_t dstA),                      \
    (srcRGB, dstRGB, srcA, dstA), "glBlendFuncSeparate", "glBlendFuncSeparateEXT")                                  \
  /* shaders, programs, uniforms, vertex arrays */                                                                  \
  X(uint8_t, IsProgram, (uint32_t program), (program), "glIsProgram", nullptr)                                       \
  X(uint8_t, IsShader, (uint32_t shader), (shader), "glIsShader", nullptr)                                           \
  X(uint32_t, CreateShader, (uint32_t type), (type), "glCreateShader", nullptr)                                      \
  X(void, ShaderSource, (uint32_t shader, int32_t count, const char* const* strings, const int32_t* lengths),       \
    (shader, count, strings, lengths), "glShaderSource", nullptr)                                                   \
  X(void, CompileShader, (uint32_t shader), (shader), "glCompileShader", nullptr)                                   \
  X(void, GetShaderiv, (uint32_t shader, uint32_t pname, int32_t * params), (shader, pname, params),                \
    "glGetShaderiv", nullptr)                                                                                       \
  X(void, GetShaderInfoLog, (uint32_t shader, int32_t bufSize, int32_t * length, char* infoLog),                    \
    (shader, bufSize, length, infoLog), "glGetShaderInfoLog", nullptr)                                              \
  X(void, DeleteShader, (uint32_t shader), (shader), "glDeleteShader", nullptr)                                     \
  X(void, DetachShader, (uint32_t program, uint32_t shader), (program, shader), "glDetachShader", nullptr)          \
  X(uint32_t, CreateProgram, (), (), "glCreateProgram", nullptr)                                                     \
  X(void, AttachShader, (uint32_t program, uint32_t shader), (program, shader), "glAttachShader", nullptr)          \
  X(void, BindAttribLocation, (uint32_t program, uint32_t index, const char* name), (program, index, name),         \
    "glBindAttribLocation", nullptr)                                                                                \
  X(void, LinkProgram, (uint32_t program), (program), "glLinkProgram", nullptr)                                     \
  X(void, GetProgramiv, (uint32_t program, uint32_t pname, int32_t * params), (program, pname, params),             \
    "glGetProgramiv", nullptr)                                                                                      \
  X(void, GetProgramInfoLog, (uint32_t program, int32_t bufSize, int32_t * length, char* infoLog),                  \
    (program, bufSize, length, infoLog), "glGetProgramInfoLog", nullptr)                                            \
  X(void, DeleteProgram, (uint32_t program), (program), "glDeleteProgram", nullptr)                                 \
  X(void, UseProgram, (uint32_t program), (program), "glUseProgram", nullptr)                                       \
  X(void, VertexAttribPointer,                                                                                      \
    (uint32_t index, int32_t size, uint32_t type, uint8_t normalized, int32_t stride, const void* pointer),         \
    (index, size, type, normalized, stride, pointer), "glVertexAttribPointer", nullptr)                             \
  X(void, EnableVertexAttribArray, (uint32_t index), (index), "glEnableVertexAttribArray", nullptr)                 \
  X(void, DisableVertexAttribArray, (uint32_t index), (index), "glDisableVertexAttribArray", nullptr)               \
  X(int32_t, GetUniformLocation, (uint32_t program, const char* name), (program, name), "glGetUniformLocation",     \
    nullptr)                                                                                                        \
  X(int32_t, GetAttribLocation, (uint32_t program, const char* name), (program, name), "glGetAttribLocation",       \
    nullptr)                                                                                                        \
  XGL_UNIFORM_ENTRIES(X)                                                                                            \
  X(void, BindBufferRange, (uint32_t target, uint32_t index, uint32_t buffer, intptr_t offset, intptr_t size),      \
    (target, index, buffer, offset, size), "glBindBufferRange", nullptr)                                            \
  X(void, BindBufferOffset, (uint32_t target, uint32_t index, uint32_t buffer, intptr_t offset),                    \
    (target, index, buffer, offset), "glBindBufferOffsetNV", "glBindBufferOffsetEXT")                               \
  X(void, BindBufferBase, (uint32_t target, uint32_t index, uint32_t buffer), (target, index, buffer),              \
    "glBindBufferBase", nullptr)                                                                                    \
  X(void, GetUniformIndices, (uint32_t program, int32_t count, const char* const* names, uint32_t* indices),        \
    (program, count, names, indices), "glGetUniformIndices", nullptr)                                               \
  X(void, GetActiveUniformsiv,                                                                                      \
    (uint32_t program, int32_t count, const uint32_t* indices, uint32_t pname, int32_t* params),                    \
    (program, count, indices, pname, params), "glGetActiveUniformsiv", nullptr)                                     \
  X(void, GetActiveUniformName, (uint32_t program, uint32_t index, int32_t bufSize, int32_t * length, char* name),  \
    (program, index, bufSize, length, name), "glGetActiveUniformName", nullptr)                                     \
  X(uint32_t, GetUniformBlockIndex, (uint32_t program, const char* name), (program, name),                          \
    "glGetUniformBlockIndex", nullptr)                                                                              \
  X(void, GetActiveUniformBlockiv, (uint32_t program, uint32_t index, uint32_t pname, int32_t * params),            \
    (program, index, pname, params), "glGetActiveUniformBlockiv", nullptr)                                          \
  X(void, GetActiveUniformBlockName,                                                                                \
    (uint32_t program, uint32_t index, int32_t bufSize, int32_t * length, char* name),                              \
    (program, index, bufSize, length, name), "glGetActiveUniformBlockName", nullptr)                                \
  X(void, UniformBlockBinding, (uint32_t program, uint32_t index, uint32_t binding), (program, index, binding),     \
    "glUniformBlockBinding", nullptr)                                                                               \
  X(void, BindVertexArray, (uint32_t array), (array), "glBindVertexArray", nullptr)                                 \
  X(void, DeleteVertexArrays, (int32_t n, const uint32_t* arrays), (n, arrays), "glDeleteVertexArrays", nullptr)    \
  X(void, GenVertexArrays, (int32_t n, uint32_t * arrays), (n, arrays), "glGenVertexArrays", nullptr)               \
  X(uint8_t, IsVertexArray, (uint32_t array), (array), "glIsVertexArray", nullptr)

// Makes an entry for a uniform set from an array. The driver name is built from the wrapper's
// name, so Uniform3fv is looked up as "glUniform3fv", with no second name to try. T is the type of
// a single component, and count is the number of array elements rather than of components:
// Uniform3fv with count 2 reads 2 * 3 = 6 floats from value. For a uniform that is not an array,
// count is 1.
#define XGL_UNIFORM_V(X, Name, T)                                                                           \
  X(void, Name, (int32_t location, int32_t count, const T* value), (location, count, value), "gl" #Name, nullptr)
// The matrix form adds the transpose flag and always takes floats. In names with two sizes the
// first is the number of columns: UniformMatrix2x3fv sets matrices of 2 columns and 3 rows, so
// count 4 reads 4 * 6 = 24 floats. With transpose 0 OpenGL reads the data column by column, which
// for a 4 by 4 matrix puts the fourth column at 12 to 15; the translation of
// XGLContextBase::Matrix, at 12 to 14, lands there.
#define XGL_UNIFORM_M(X, Name)                                                                              \
  X(void, Name, (int32_t location, int32_t count, uint8_t transpose, const float* value),                  \
    (location, count, transpose, value), "gl" #Name, nullptr)
// Holds 25 entries: eight with separate values, eight with arrays and nine for matrices.
// XGL_BOUND_ENTRIES names this macro further up, which works because macros are expanded where
// they are used, after the whole header has been read. Like the multitexture list it serves both
// the bound table and, through XANY, the wrappers, so XANY has to accept the six-argument form
// too. The calls act on the program in use, and OpenGL silently ignores location -1. A sampler is
// set through Uniform1i with the plain unit index: unit 2 is 2, not XGL_TEXTURE0 + 2.
#define XGL_UNIFORM_ENTRIES(X)                                                                                       \
  X(void, Uniform1f, (int32_t location, float v0), (location, v0), "glUniform1f", nullptr)                           \
  X(void, Uniform2f, (int32_t location, float v0, float v1), (location, v0, v1), "glUniform2f", nullptr)             \
  X(void, Uniform3f, (int32_t location, float v0, float v1, float v2), (location, v0, v1, v2), "glUniform3f",        \
    nullptr)                                                                                                         \
  X(void, Uniform4f, (int32_t location, float v0, float v1, float v2, float v3), (location, v0, v1, v2, v3),         \
    "glUniform4f", nullptr)                                                                                          \
  X(void, Uniform1i, (int32_t location, int32_t v0), (location, v0), "glUniform1i", nullptr)                         \
  X(void, Uniform2i, (int32_t location, int32_t v0, int32_t v1), (location, v0, v1), "glUniform2i", nullptr)         \
  X(void, Uniform3i, (int32_t location, int32_t v0, int32_t v1, int32_t v2), (location, v0, v1, v2),                 \
    "glUniform3i", nullptr)                                                                                          \
  X(void, Uniform4i, (int32_t location, int32_t v0, int32_t v1, int32_t v2, int32_t v3),                             \
    (location, v0, v1, v2, v3), "glUniform4i", nullptr)                                                              \
  XGL_UNIFORM_V(X, Uniform1fv, float)                                                                                \
  XGL_UNIFORM_V(X, Uniform2fv, float)                                                                                \
  XGL_UNIFORM_V(X, Uniform3fv, float)                                                                                \
  XGL_UNIFORM_V(X, Uniform4fv, float)                                                                                \
  XGL_UNIFORM_V(X, Uniform1iv, int32_t)                                                                              \
  XGL_UNIFORM_V(X, Uniform2iv, int32_t)                                                                              \
  XGL_UNIFORM_V(X, Uniform3iv, int32_t)                                                                              \
  XGL_UNIFORM_V(X, Uniform4iv, int32_t)                                                                              \
  XGL_UNIFORM_M(X, UniformMatrix2fv)                                                                                 \
  XGL_UNIFORM_M(X, UniformMatrix3fv)                                                                                 \
  XGL_UNIFORM_M(X, UniformMatrix4fv)                                                                                 \
  XGL_UNIFORM_M(X, UniformMatrix2x3fv)                                                                               \
  XGL_UNIFORM_M(X, UniformMatrix3x2fv)                                                                               \
  XGL_UNIFORM_M(X, UniformMatrix2x4fv)                                                                               \
  XGL_UNIFORM_M(X, UniformMatrix4x2fv)                                                                               \
  XGL_UNIFORM_M(X, UniformMatrix3x4fv)                                                                               \
  XGL_UNIFORM_M(X, UniformMatrix4x3fv)

// Wrappers that only forward to the driver: X(result, name, parameters,
// arguments, group flag, table); the multitexture forms come through XMT
// and the uniforms through XANY, in the form of the bound entries. A wrapper whose group is missing or whose
// entry is not bound does nothing and returns 0.
#define XGL_FORWARD_ENTRIES(X, XMT, XANY)                                                                                    \
  X(void, ReadBuffer, (uint32_t mode), (mode), true, m_gl)                                                        \
  X(void, ReadPixels, (int32_t x, int32_t y, int32_t w, int32_t h, uint32_t format, uint32_t type, void* pixels), \
    (x, y, w, h, format, type, pixels), true, m_gl)                                                               \
  X(void, DrawElements, (uint32_t mode, int32_t count, uint32_t type, const void* indices),                       \
    (mode, count, type, indices), true, m_gl)                                                                     \
  X(void, DrawArrays, (uint32_t mode, int32_t first, int32_t count), (mode, first, count), true, m_gl)            \
  X(void, Finish, (), (), true, m_gl)                                                                             \
  X(void, Flush, (), (), true, m_gl)                                                                              \
  X(uint32_t, GetError, (), (), true, m_gl)                                                                       \
  X(void, StencilOp, (uint32_t sfail, uint32_t dpfail, uint32_t dppass), (sfail, dpfail, dppass), true, m_gl)     \
  X(void, StencilFunc, (uint32_t func, int32_t ref, uint32_t mask), (func, ref, mask), true, m_gl)                \
  X(void, StencilMask, (uint32_t mask), (mask), true, m_gl)                                                       \
  X(void, TexParameterf, (uint32_t target, uint32_t pname, float param), (target, pname, param), true, m_gl)      \
  X(void, TexParameterfv, (uint32_t target, uint32_t pname, const float* params), (target, pname, params), true,  \
    m_gl)                                                                                                         \
  X(void, TexParameteri, (uint32_t target, uint32_t pname, int32_t param), (target, pname, param), true, m_gl)    \
  X(void, TexParameteriv, (uint32_t target, uint32_t pname, const int32_t* params), (target, pname, params),      \
    true, m_gl)                                                                                                   \
  X(void, GetTexImage, (uint32_t target, int32_t level, uint32_t format, uint32_t type, void* pixels),            \
    (target, level, format, type, pixels), true, m_gl)                                                            \
  X(void, PixelStorei, (uint32_t pname, int32_t param), (pname, param), true, m_gl)                               \
  X(void, GenTextures, (int32_t n, uint32_t * names), (n, names), true, m_gl)                                     \
  X(void, TexImage2D,                                                                                             \
    (uint32_t target, int32_t level, int32_t internalformat, int32_t w, int32_t h, int32_t border,                \
     uint32_t format, uint32_t type, const void* pixels),                                                         \
    (target, level, internalformat, w, h, border, format, type, pixels), true, m_gl)                              \
  X(void, TexSubImage2D,                                                                                          \
    (uint32_t target, int32_t level, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t format, uint32_t type,  \
     const void* pixels),                                                                                         \
    (target, level, x, y, w, h, format, type, pixels), true, m_gl)                                                \
  X(void, GenBuffers, (int32_t n, uint32_t * names), (n, names), m_bVertexBuffers, m_ext)                         \
  X(void, BufferData, (uint32_t target, intptr_t size, const void* data, uint32_t usage),                         \
    (target, size, data, usage), m_bVertexBuffers, m_ext)                                                         \
  X(void, BufferSubData, (uint32_t target, intptr_t offset, intptr_t size, const void* data),                     \
    (target, offset, size, data), m_bVertexBuffers, m_ext)                                                        \
  X(void, GetBufferSubData, (uint32_t target, intptr_t offset, intptr_t size, void* data),                        \
    (target, offset, size, data), m_bVertexBuffers, m_ext)                                                        \
  X(XGLptr, MapBuffer, (uint32_t target, uint32_t access), (target, access), m_bVertexBuffers, m_ext)             \
  X(void, GetBufferParameteriv, (uint32_t target, uint32_t pname, int32_t * params), (target, pname, params),     \
    m_bVertexBuffers, m_ext)                                                                                      \
  X(void, GetBufferPointerv, (uint32_t target, uint32_t pname, void** params), (target, pname, params),           \
    m_bVertexBuffers, m_ext)                                                                                      \
  X(void, GenRenderbuffers, (int32_t n, uint32_t * names), (n, names), m_bFramebuffers, m_ext)                    \
  X(void, RenderbufferStorage, (uint32_t target, uint32_t internalformat, int32_t w, int32_t h),                  \
    (target, internalformat, w, h), m_bFramebuffers, m_ext)                                                       \
  X(void, GetRenderbufferParameteriv, (uint32_t target, uint32_t pname, int32_t * params),                        \
    (target, pname, params), m_bFramebuffers, m_ext)                                                              \
  X(void, GenFramebuffers, (int32_t n, uint32_t * names), (n, names), m_bFramebuffers, m_ext)                     \
  X(void, FramebufferTexture1D,                                                                                   \
    (uint32_t target, uint32_t attachment, uint32_t textarget, uint32_t texture, int32_t level),                  \
    (target, attachment, textarget, texture, level), m_bFramebuffers, m_ext)                                      \
  X(void, FramebufferTexture2D,                                                                                   \
    (uint32_t target, uint32_t attachment, uint32_t textarget, uint32_t texture, int32_t level),                  \
    (target, attachment, textarget, texture, level), m_bFramebuffers, m_ext)                                      \
  X(void, FramebufferTexture3D,                                                                                   \
    (uint32_t target, uint32_t attachment, uint32_t textarget, uint32_t texture, int32_t level, int32_t zoffset), \
    (target, attachment, textarget, texture, level, zoffset), m_bFramebuffers, m_ext)                             \
  X(void, FramebufferRenderbuffer,                                                                                \
    (uint32_t target, uint32_t attachment, uint32_t renderbuffertarget, uint32_t renderbuffer),                   \
    (target, attachment, renderbuffertarget, renderbuffer), m_bFramebuffers, m_ext)                               \
  X(void, GetFramebufferAttachmentParameteriv,                                                                    \
    (uint32_t target, uint32_t attachment, uint32_t pname, int32_t * params),                                     \
    (target, attachment, pname, params), m_bFramebuffers, m_ext)                                                  \
  X(void, GenerateMipmap, (uint32_t target), (target), m_bFramebuffers, m_ext)                                    \
  X(void, RenderbufferStorageMultisample,                                                                         \
    (uint32_t target, int32_t samples, uint32_t internalformat, int32_t w, int32_t h),                            \
    (target, samples, internalformat, w, h), m_bFramebuffers, m_ext)                                              \
  XGL_MULTITEXCOORD_ENTRIES(XMT)                                                                       \
  X(void, CompressedTexImage3D,                                                                                   \
    (uint32_t target, int32_t level, uint32_t internalformat, int32_t w, int32_t h, int32_t d, int32_t border,    \
     int32_t imageSize, const void* data),                                                                        \
    (target, level, internalformat, w, h, d, border, imageSize, data), m_bCompressedTextures, m_ext)              \
  X(void, CompressedTexImage2D,                                                                                   \
    (uint32_t target, int32_t level, uint32_t internalformat, int32_t w, int32_t h, int32_t border,               \
     int32_t imageSize, const void* data),                                                                        \
    (target, level, internalformat, w, h, border, imageSize, data), m_bCompressedTextures, m_ext)                 \
  X(void, CompressedTexImage1D,                                                                                   \
    (uint32_t target, int32_t level, uint32_t internalformat, int32_t w, int32_t border, int32_t imageSize,       \
     const void* data),                                                                                           \
    (target, level, internalformat, w, border, imageSize, data), m_bCompressedTextures, m_ext)                    \
  X(void, CompressedTexSubImage3D,                                                                                \
    (uint32_t target, int32_t level, int32_t x, int32_t y, int32_t z, int32_t w, int32_t h, int32_t d,            \
     uint32_t format, int32_t imageSize, const void* data),                                                       \
    (target, level, x, y, z, w, h, d, format, imageSize, data), m_bCompressedTextures, m_ext)                     \
  X(void, CompressedTexSubImage2D,                                                                                \
    (uint32_t target, int32_t level, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t format,                 \
     int32_t imageSize, const void* data),                                                                        \
    (target, level, x, y, w, h, format, imageSize, data), m_bCompressedTextures, m_ext)                           \
  X(void, CompressedTexSubImage1D,                                                                                \
    (uint32_t target, int32_t level, int32_t x, int32_t w, uint32_t format, int32_t imageSize, const void* data), \
    (target, level, x, w, format, imageSize, data), m_bCompressedTextures, m_ext)                                 \
  X(void, GetCompressedTexImage, (uint32_t target, int32_t level, void* img), (target, level, img),               \
    m_bCompressedTextures, m_ext)                                                                                 \
  X(void, CopyTexImage2D,                                                                                         \
    (uint32_t target, int32_t level, uint32_t internalformat, int32_t x, int32_t y, int32_t w, int32_t h,         \
     int32_t border),                                                                                             \
    (target, level, internalformat, x, y, w, h, border), m_bCompressedTextures, m_ext)                            \
  X(void, DrawRangeElements,                                                                                      \
    (uint32_t mode, uint32_t start, uint32_t end, int32_t count, uint32_t type, const void* indices),             \
    (mode, start, end, count, type, indices), true, m_ext)                                                        \
  X(void, DrawElementsBaseVertex,                                                                                 \
    (uint32_t mode, int32_t count, uint32_t type, const void* indices, int32_t basevertex),                       \
    (mode, count, type, indices, basevertex), true, m_ext)                                                        \
  X(void, DrawBuffers, (int32_t n, const uint32_t* bufs), (n, bufs), true, m_ext)                                 \
  X(void, Disablei, (uint32_t cap, uint32_t index), (cap, index), true, m_ext)                                    \
  X(void, BlitFramebuffer,                                                                                        \
    (int32_t sx0, int32_t sy0, int32_t sx1, int32_t sy1, int32_t dx0, int32_t dy0, int32_t dx1, int32_t dy1,      \
     uint32_t mask, uint32_t filter),                                                                             \
    (sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, mask, filter), true, m_ext)                                          \
  X(int32_t, GetSwapInterval, (), (), true, m_ext)                                                                \
  X(void, AttachShader, (uint32_t program, uint32_t shader), (program, shader), true, m_ext)                      \
  X(void, BindAttribLocation, (uint32_t program, uint32_t index, const char* name), (program, index, name), true, \
    m_ext)                                                                                                        \
  X(void, CompileShader, (uint32_t shader), (shader), true, m_ext)                                                \
  X(uint32_t, CreateProgram, (), (), true, m_ext)                                                                 \
  X(uint32_t, CreateShader, (uint32_t type), (type), true, m_ext)                                                 \
  X(void, DetachShader, (uint32_t program, uint32_t shader), (program, shader), true, m_ext)                      \
  X(void, DisableVertexAttribArray, (uint32_t index), (index), true, m_ext)                                       \
  X(void, EnableVertexAttribArray, (uint32_t index), (index), true, m_ext)                                        \
  X(int32_t, GetAttribLocation, (uint32_t program, const char* name), (program, name), true, m_ext)               \
  X(void, GetProgramiv, (uint32_t program, uint32_t pname, int32_t * params), (program, pname, params), true,     \
    m_ext)                                                                                                        \
  X(void, GetProgramInfoLog, (uint32_t program, int32_t bufSize, int32_t * length, char* infoLog),                \
    (program, bufSize, length, infoLog), true, m_ext)                                                             \
  X(void, GetShaderiv, (uint32_t shader, uint32_t pname, int32_t * params), (shader, pname, params), true, m_ext) \
  X(void, GetShaderInfoLog, (uint32_t shader, int32_t bufSize, int32_t * length, char* infoLog),                  \
    (shader, bufSize, length, infoLog), true, m_ext)                                                              \
  X(int32_t, GetUniformLocation, (uint32_t program, const char* name), (program, name), true, m_ext)              \
  X(void, LinkProgram, (uint32_t program), (program), true, m_ext)                                                \
  X(void, ShaderSource, (uint32_t shader, int32_t count, const char* const* strings, const int32_t* lengths),     \
    (shader, count, strings, lengths), true, m_ext)                                                               \
  XGL_UNIFORM_ENTRIES(XANY)                                                                            \
  X(void, VertexAttribPointer,                                                                                    \
    (uint32_t index, int32_t size, uint32_t type, uint8_t normalized, int32_t stride, const void* pointer),       \
    (index, size, type, normalized, stride, pointer), true, m_ext)                                                \
  X(void, BindBufferRange, (uint32_t target, uint32_t index, uint32_t buffer, intptr_t offset, intptr_t size),    \
    (target, index, buffer, offset, size), true, m_ext)                                                           \
  X(void, BindBufferOffset, (uint32_t target, uint32_t index, uint32_t buffer, intptr_t offset),                  \
    (target, index, buffer, offset), true, m_ext)                                                                 \
  X(void, BindBufferBase, (uint32_t target, uint32_t index, uint32_t buffer), (target, index, buffer), true,      \
    m_ext)                                                                                                        \
  X(void, GetUniformIndices, (uint32_t program, int32_t count, const char* const* names, uint32_t* indices),      \
    (program, count, names, indices), true, m_ext)                                                                \
  X(void, GetActiveUniformsiv,                                                                                    \
    (uint32_t program, int32_t count, const uint32_t* indices, uint32_t pname, int32_t* params),                  \
    (program, count, indices, pname, params), true, m_ext)                                                        \
  X(void, GetActiveUniformName, (uint32_t program, uint32_t index, int32_t bufSize, int32_t * length, char* name),\
    (program, index, bufSize, length, name), true, m_ext)                                                         \
  X(uint32_t, GetUniformBlockIndex, (uint32_t program, const char* name), (program, name), true, m_ext)           \
  X(void, GetActiveUniformBlockiv, (uint32_t program, uint32_t index, uint32_t pname, int32_t * params),          \
    (program, index, pname, params), true, m_ext)                                                                 \
  X(void, GetActiveUniformBlockName,                                                                              \
    (uint32_t program, uint32_t index, int32_t bufSize, int32_t * length, char* name),                            \
    (program, index, bufSize, length, name), true, m_ext)                                                         \
  X(void, UniformBlockBinding, (uint32_t program, uint32_t index, uint32_t binding), (program, index, binding),   \
    true, m_ext)                                                                                                  \
  X(void, GenVertexArrays, (int32_t n, uint32_t * arrays), (n, arrays), true, m_ext)
