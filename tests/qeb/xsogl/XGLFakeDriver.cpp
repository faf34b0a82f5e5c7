/*
 * Builds a name-to-function table of fake OpenGL entry points and hands it to XGLWindows through
 * Install. A lookup goes through Lookup to Table and yields a plain function; when called, that
 * function reports to the one XGLFakeDriver instance, which counts the call and, if recording is
 * on, stores its text. Macros generate fakes that return a zero value, and hand-written ones
 * replace them where the caller needs names, strings, mapped memory or a status back. Settings
 * must be changed after Install, because Install puts the defaults back, and before Initialise
 * where the table reads them there.
 */
#include "XGLFakeDriver.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

#include "qeb/xsogl/XGLEntryList.h"
#include "qeb/xsogl/XGLWindows.h"

namespace XGLFakeDriverDetail {

// Formats one call's arguments: numbers as numbers, pointers as "p".
struct Recorder {
  const char* pszName;
  template <class... A>
  void operator()(A... args) const {
    XGLFakeDriver& d = XGLFakeDriver::Get();
    // Counted before the bRecord test, so uCallCount keeps rising when recording is off and no
    // string is built.
    ++d.uCallCount;
    if (!d.bRecord) return;
    std::string s = pszName;
    s += '(';
    // With no arguments the fold below expands to nothing and bFirst goes unread, hence the
    // attribute; the text is then just the name and "()".
    [[maybe_unused]] bool bFirst = true;
    (Append(s, args, bFirst), ...);
    s += ')';
    d.Note(std::move(s));
  }
  // Appends one argument, with a comma before it unless it is the first. The branch is picked from
  // the static type: 34962 and 5 give "34962,5", a uint8_t prints as a number because it is
  // widened first, and a const char* prints as p, so its characters do not show in the record.
  template <class T>
  static void Append(std::string& s, T v, bool& bFirst) {
    if (!bFirst) s += ',';
    bFirst = false;
    char sz[64];
    if constexpr (std::is_pointer_v<T>) {
      std::snprintf(sz, sizeof(sz), "p");
    } else if constexpr (std::is_floating_point_v<T>) {
      std::snprintf(sz, sizeof(sz), "%g", static_cast<double>(v));
    } else if constexpr (std::is_signed_v<T>) {
      std::snprintf(sz, sizeof(sz), "%lld", static_cast<long long>(v));
    } else {
      std::snprintf(sz, sizeof(sz), "%llu", static_cast<unsigned long long>(v));
    }
    s += sz;
  }
};

// Defines one function per list entry that returns ret(), which is zero or null for a value type
// and also valid when ret is void. The args parameter carries its own parentheses, so
// Recorder{...} args becomes a call.
#define XGLFAKE_CORE(ret, Name, params, args) \
  ret Fake_gl##Name params {                  \
    Recorder{"gl" #Name} args;                \
    return ret();                             \
  }
XGL_CORE11_ENTRIES(XGLFAKE_CORE)
#undef XGLFAKE_CORE
#define XGLFAKE_BOUND(ret, Name, params, args, core, alt) \
  ret Fake_##Name params {                                \
    Recorder{core} args;                                  \
    return ret();                                         \
  }
XGL_BOUND_ENTRIES(XGLFAKE_BOUND)
#undef XGLFAKE_BOUND

// Answers that the generic fakes cannot give.
const uint8_t* FakeGetString(uint32_t name) {
  Recorder{"glGetString"}(name);
  static const char* const kFixed[] = {"Fake", "Fake recording driver", "4.5 (fake)"};
  // The pointer leads into strExtensions itself, so it holds until a test next changes that
  // setting.
  if (name == 0x1F03) return reinterpret_cast<const uint8_t*>(XGLFakeDriver::Get().strExtensions.c_str());
  // The range test keeps the index within kFixed: 0x1F01 picks element 1, "Fake recording driver".
  if (name >= 0x1F00 && name <= 0x1F02) return reinterpret_cast<const uint8_t*>(kFixed[name - 0x1F00]);
  return nullptr;
}
void FakeGetIntegerv(uint32_t pname, int32_t* data) {
  Recorder{"glGetIntegerv"}(pname);
  const auto& m = XGLFakeDriver::Get().integers;
  const auto it = m.find(pname);
  // A pname without an entry leaves *data untouched, so the caller sees whatever it put there
  // before the call.
  if (data && it != m.end()) *data = it->second;
}
uint32_t FakeCheckFramebufferStatus(uint32_t target) {
  Recorder{"glCheckFramebufferStatus"}(target);
  return XGLFakeDriver::Get().uFramebufferStatus;
}
uint8_t FakeIsProgram(uint32_t n) {
  Recorder{"glIsProgram"}(n);
  return n != 0;
}
uint8_t FakeIsShader(uint32_t n) {
  Recorder{"glIsShader"}(n);
  return n != 0;
}
uint8_t FakeIsBuffer(uint32_t n) {
  Recorder{"glIsBuffer"}(n);
  return n != 0;
}
void FakeGetTexImage(uint32_t target, int32_t level, uint32_t format, uint32_t type, void* pixels) {
  Recorder{"glGetTexImage"}(target, level, format, type);
  const std::vector<uint8_t>& bytes = XGLFakeDriver::Get().texImage;
  // Copies texImage whole, whatever level or format was asked for, so the caller's buffer must
  // hold at least texImage.size() bytes.
  if (pixels && !bytes.empty()) std::memcpy(pixels, bytes.data(), bytes.size());
}
void FakeGetShaderiv(uint32_t shader, uint32_t pname, int32_t* params) {
  Recorder{"glGetShaderiv"}(shader, pname);
  // pname is recorded but not examined: any query on a shader gets iCompileStatus.
  if (params) *params = XGLFakeDriver::Get().iCompileStatus;
}
void FakeGetProgramiv(uint32_t program, uint32_t pname, int32_t* params) {
  Recorder{"glGetProgramiv"}(program, pname);
  if (params) *params = XGLFakeDriver::Get().iLinkStatus;
}
void FakeShaderSource(uint32_t shader, int32_t count, const char* const* strings, const int32_t* lengths) {
  Recorder{"glShaderSource"}(shader, count);
  std::string& rJoined = XGLFakeDriver::Get().strShaderSource;
  rJoined.clear();
  for (int32_t i = 0; strings && i < count; ++i) {
    if (!strings[i]) continue;
    // A null lengths array or a negative length means the string ends at its null character.
    // Lengths {2, -1} with "abc" and "de" join to "abde".
    rJoined += lengths && lengths[i] >= 0 ? std::string(strings[i], static_cast<size_t>(lengths[i])) : strings[i];
  }
}
void FakeGenNames(const char* pszName, int32_t n, uint32_t* names) {
  Recorder{pszName}(n);
  // One counter serves textures, buffers, vertex arrays, framebuffers, shaders and programs, so
  // names of different kinds do not coincide. On a fresh driver a request for two names yields 1
  // and 2, and the next create yields 3.
  for (int32_t i = 0; names && i < n; ++i) names[i] = XGLFakeDriver::Get().uNextName++;
}
void FakeGenTextures(int32_t n, uint32_t* names) { FakeGenNames("glGenTextures", n, names); }
void FakeGenBuffers(int32_t n, uint32_t* names) { FakeGenNames("glGenBuffers", n, names); }
void FakeGenVertexArrays(int32_t n, uint32_t* names) { FakeGenNames("glGenVertexArrays", n, names); }
void FakeGenFramebuffers(int32_t n, uint32_t* names) { FakeGenNames("glGenFramebuffers", n, names); }
uint32_t FakeCreateShader(uint32_t type) {
  Recorder{"glCreateShader"}(type);
  return XGLFakeDriver::Get().uNextName++;
}
uint32_t FakeCreateProgram() {
  Recorder{"glCreateProgram"}();
  return XGLFakeDriver::Get().uNextName++;
}

int32_t FakeGetAttribLocation(uint32_t program, const char* name) {
  Recorder{"glGetAttribLocation"}(program);
  const auto& m = XGLFakeDriver::Get().attribLocations;
  const auto it = name ? m.find(name) : m.end();
  return it != m.end() ? it->second : 0;
}
void* FakeMapBuffer(uint32_t target, uint32_t access) {
  Recorder{"glMapBuffer"}(target, access);
  XGLFakeDriver& d = XGLFakeDriver::Get();
  // Each mapping hands out the same storage, mapped.size() bytes long. A test whose code writes
  // more must enlarge mapped first, and must not resize it while the pointer is in use.
  return d.bMapFails ? nullptr : d.mapped.data();
}
void FakeBufferData(uint32_t target, intptr_t size, const void* data, uint32_t usage) {
  Recorder{"glBufferData"}(target, size, data, usage);
  XGLFakeDriver& d = XGLFakeDriver::Get();
  const auto* p = static_cast<const uint8_t*>(data);
  // Null data or a size of zero or less gives an empty range, which clears the bytes of the
  // previous upload.
  d.lastBufferData.assign(p, p && size > 0 ? p + size : p);
}
uint8_t FakeUnmapBuffer(uint32_t target) {
  Recorder{"glUnmapBuffer"}(target);
  XGLFakeDriver& d = XGLFakeDriver::Get();
  // Copied at unmap time, when the writes are finished. mapped is not cleared, so the next mapping
  // starts with these bytes.
  d.unmapped.push_back(d.mapped);
  return 1;
}

// Deletions list their names: "glDeleteTextures(42,43)".
void FakeDeleteNames(const char* pszName, int32_t n, const uint32_t* names) {
  // Recorder would print the array as p, so the counting and the bRecord test are repeated here
  // and must stay in step with it.
  XGLFakeDriver& d = XGLFakeDriver::Get();
  ++d.uCallCount;
  if (!d.bRecord) return;
  std::string s = std::string(pszName) + "(";
  for (int32_t i = 0; names && i < n; ++i) {
    if (i) s += ',';
    s += std::to_string(names[i]);
  }
  d.Note(s + ")");
}
void FakeDeleteTextures(int32_t n, const uint32_t* names) { FakeDeleteNames("glDeleteTextures", n, names); }
void FakeDeleteBuffers(int32_t n, const uint32_t* names) { FakeDeleteNames("glDeleteBuffers", n, names); }
void FakeDeleteVertexArrays(int32_t n, const uint32_t* names) { FakeDeleteNames("glDeleteVertexArrays", n, names); }

// Built once, on first use. Order matters: the generic fakes go in first, and the assignments
// further down overwrite them under the same keys.
const std::map<std::string, void*>& Table() {
  static const std::map<std::string, void*> s_table = [] {
    std::map<std::string, void*> t;
#define XGLFAKE_CORE_ENTRY(ret, Name, params, args) t["gl" #Name] = reinterpret_cast<void*>(&Fake_gl##Name);
    XGL_CORE11_ENTRIES(XGLFAKE_CORE_ENTRY)
#undef XGLFAKE_CORE_ENTRY
    auto add = [&t](const char* pszCore, const char* pszAlt, void* pfn) {
      // One function serves both spellings and records under the core name: a call through
      // glActiveTextureARB appears as "glActiveTexture(...)".
      t[pszCore] = pfn;
      if (pszAlt) t[pszAlt] = pfn;
    };
#define XGLFAKE_BOUND_ENTRY(ret, Name, params, args, core, alt) add(core, alt, reinterpret_cast<void*>(&Fake_##Name));
    XGL_BOUND_ENTRIES(XGLFAKE_BOUND_ENTRY)
#undef XGLFAKE_BOUND_ENTRY
    t["glGetString"] = reinterpret_cast<void*>(&FakeGetString);
    t["glGetIntegerv"] = reinterpret_cast<void*>(&FakeGetIntegerv);
    t["glCheckFramebufferStatus"] = reinterpret_cast<void*>(&FakeCheckFramebufferStatus);
    t["glIsProgram"] = reinterpret_cast<void*>(&FakeIsProgram);
    t["glIsShader"] = reinterpret_cast<void*>(&FakeIsShader);
    // Both spellings are replaced; otherwise a table that bound the extension name would reach a
    // different fake.
    t["glIsBuffer"] = t["glIsBufferARB"] = reinterpret_cast<void*>(&FakeIsBuffer);
    t["glGenTextures"] = reinterpret_cast<void*>(&FakeGenTextures);
    t["glGetTexImage"] = reinterpret_cast<void*>(&FakeGetTexImage);
    t["glGetShaderiv"] = reinterpret_cast<void*>(&FakeGetShaderiv);
    t["glGetProgramiv"] = reinterpret_cast<void*>(&FakeGetProgramiv);
    t["glShaderSource"] = reinterpret_cast<void*>(&FakeShaderSource);
    t["glGenBuffers"] = t["glGenBuffersARB"] = reinterpret_cast<void*>(&FakeGenBuffers);
    t["glGenVertexArrays"] = reinterpret_cast<void*>(&FakeGenVertexArrays);
    t["glGenFramebuffers"] = t["glGenFramebuffersEXT"] = reinterpret_cast<void*>(&FakeGenFramebuffers);
    t["glCreateShader"] = reinterpret_cast<void*>(&FakeCreateShader);
    t["glDeleteTextures"] = reinterpret_cast<void*>(&FakeDeleteTextures);
    t["glDeleteBuffers"] = t["glDeleteBuffersARB"] = reinterpret_cast<void*>(&FakeDeleteBuffers);
    t["glDeleteVertexArrays"] = reinterpret_cast<void*>(&FakeDeleteVertexArrays);
    t["glCreateProgram"] = reinterpret_cast<void*>(&FakeCreateProgram);
    t["glGetAttribLocation"] = reinterpret_cast<void*>(&FakeGetAttribLocation);
    t["glMapBuffer"] = t["glMapBufferARB"] = reinterpret_cast<void*>(&FakeMapBuffer);
    t["glUnmapBuffer"] = t["glUnmapBufferARB"] = reinterpret_cast<void*>(&FakeUnmapBuffer);
    t["glBufferData"] = t["glBufferDataARB"] = reinterpret_cast<void*>(&FakeBufferData);
    return t;
  }();
  return s_table;
}

}  // namespace XGLFakeDriverDetail

// The fakes are plain functions without a user pointer, so they find their state through this one
// instance, which keeps its settings from test to test until the next Install.
XGLFakeDriver& XGLFakeDriver::Get() {
  static XGLFakeDriver s_driver;
  return s_driver;
}

void XGLFakeDriver::SetDefaults() {
  strExtensions =
      "GL_ARB_vertex_buffer_object GL_EXT_framebuffer_object GL_ARB_multitexture GL_EXT_texture3D "
      "GL_ARB_texture_compression GL_EXT_framebuffer_blit GL_ARB_texture_cube_map WGL_EXT_swap_control";
  // Tests depend on these entries: one expects limits of 16, 32, 8192 and 8 from them, and another
  // erases 0x8824 to make Initialise fail.
  integers = {{0x0D36, 32}, {0x0D38, 4},  {0x0D39, 10}, {0x8872, 16},   {0x84E2, 8},  {0x0D31, 8},
              {0x84F8, 8192}, {0x8B4A, 4096}, {0x8B49, 4096}, {0x8869, 16}, {0x8B4B, 128}, {0x8824, 8},
              {0x84E0, 0x84C0}};  // the active texture unit: GL_TEXTURE0, as a driver answers it
  missing.clear();
  uFramebufferStatus = 0x8CD5;
  bRecord = true;
  texImage.clear();
  iCompileStatus = 1;
  iLinkStatus = 1;
  strShaderSource.clear();
  attribLocations.clear();
  bMapFails = false;
  mapped.assign(256, 0);
  unmapped.clear();
  lastBufferData.clear();
  // Starts at 1 because OpenGL keeps 0 for "no object".
  uNextName = 1;
  ClearCalls();
}

void XGLFakeDriver::Install() {
  // The settings go first, so lookups from here on meet a full driver. Install binds nothing:
  // tests take extensions or functions away between it and Initialise.
  SetDefaults();
  XGLWindows* pGL = XGLWindows::GetInstance();
  pGL->SetContext(nullptr);
  pGL->SetDriver(&XGLFakeDriver::Lookup, this);
  pGL->Reset();
}

int32_t XGLFakeDriver::InstallAndInitialise() {
  Install();
  const int32_t iResult = XGLWindows::GetInstance()->Initialise();
  // Drops the queries Initialise made, so the record starts with the caller's own calls.
  ClearCalls();
  return iResult;
}

size_t XGLFakeDriver::Count(const std::string& strPrefix) const {
  size_t n = 0;
  // Calls made while bRecord was false have no text and are not found here.
  for (const std::string& s : calls)
    if (s.compare(0, strPrefix.size(), strPrefix) == 0) ++n;
  return n;
}

void XGLFakeDriver::Note(std::string strCall) { calls.push_back(std::move(strCall)); }

void* XGLFakeDriver::Lookup(void* pUser, const char* pszName) {
  auto* pDriver = static_cast<XGLFakeDriver*>(pUser);
  // missing is matched by exact name, so hiding glActiveTexture leaves glActiveTextureARB
  // available. pUser affects this check alone; the functions handed out still report to Get().
  if (!pszName || (pDriver && pDriver->missing.count(pszName))) return nullptr;
  const auto& t = XGLFakeDriverDetail::Table();
  const auto it = t.find(pszName);
  return it == t.end() ? nullptr : it->second;
}
