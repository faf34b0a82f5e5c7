/*
 * Keeps one mark byte per registered address of the match record and checks or converts fields as
 * walks pass over them. A walk sets a mode, opens frames with Push and PushIndex and calls Visit
 * with a field's address; Visit finds the mark, does what the mode asks and stores a changed mark.
 * In the tree modes the frames also carry the matching Datum nodes. CheckGet and CheckSet test
 * single accesses against the same marks, and the trailer functions carry the marks through a
 * stream. The single DebugState and the mark map are shared by all of this.
 */
#include "game/matchspec/MatchSpecDebug.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

#include "game/matchspec/AddrMap.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/stream/StreamWriter.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/Token.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebDefs.h"
#include "qeb/xbase/QebSystemReport.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xbase/XString.h"
#include "qeb/xmath/XColor.h"
#include "qeb/xmath/XVector2.h"
#include "qeb/xmath/XVector3.h"
#include "qeb/xmath/XVector4.h"

#ifndef XSUCCEEDED
#define XSUCCEEDED(hr) SUCCEEDED(hr)
#endif

using QebScript::Datum;
using QebScript::Token;

namespace {

// One open field of a walk. The text pointers are stored as given, not copied, so they have to
// stay valid until Pop; the node pointers belong to the attached tree.
struct Frame {
  const char* pszType;
  uint32_t uSize;
  const char* pszName;
  int32_t nIndex;  // element index, -1 when the frame is not at an element
  const char* pszDefault;
  Datum* pNode;     // the frame's node in the attached tree (null: none)
  Datum* pElement;  // the node of the current element (null: none)
};

// One instance serves the whole process and is shared by walks, checked accesses, streams and the
// failure hook, so a mode or tree left behind by one walk affects the next; ResetWalkState clears
// those.
struct DebugState {
  bool bEnabled = true;
  uint32_t uChunk = MatchSpecDebug::kChunk_Taboo;
  uint32_t uStreamChunk = 0;
  uint32_t uMode = MatchSpecDebug::kMode_None;
  int32_t nHackMode = 0;
  uint32_t uTrailerNesting = 0;
  Frame stack[MatchSpecDebug::kMaxStack]{};
  uint32_t uDepth = 0;
  // Walks visit the fields in the order they were registered, which is
  // the mark map's address order: the next visit is almost always the entry
  // after the last one, so it is tried before the hash look-up.
  uint32_t uVisitCursor = 0;
  Datum* pTreeRoot = nullptr;
  Datum* pErrorRoot = nullptr;
  MatchSpecDebug::FailureHook pfnFailure = nullptr;
  uint32_t uFailures = 0;
  QebCallStack lastBackTrace{};
};

// Constant-initialised: the checked reads of every getter touch it, so it
// needs no guard, and it outlives every record.
constinit DebugState g_DebugState;

inline DebugState& State() { return g_DebugState; }

// Made on first use and kept for the life of the process: records
// unregister from it while static objects are destroyed at exit.
AddrMap* g_pMarkMap = nullptr;

void DefaultFailure(const char* pszMessage) { std::fputs(pszMessage, stderr); }

// Counts the failure and stores the call stack before the message goes out, so a hook can already
// read both. A hook replaces the output to stderr.
void DeveloperFailure(const char* pszMessage) {
  DebugState& s = State();
  ++s.uFailures;
  QebCaptureCallStack(&s.lastBackTrace, 1);  // from the caller of this function
  if (s.pfnFailure)
    s.pfnFailure(pszMessage);
  else
    DefaultFailure(pszMessage);
}

// How the value of a field is converted, chosen by its type name.
enum class Kind { Bool, U8, U16, U32, I8, I16, I32, F32, String, Guid, Colour4, Colour3, Vec2, Vec3, Vec4, Enum };

// Any name missing from the table counts as an enumeration, whose conversion then depends on the
// field's size.
Kind KindOf(const char* pszType) {
  struct Entry {
    const char* pszName;
    Kind kind;
  };
  static const Entry kTable[] = {
      {"bool", Kind::Bool},         {"uint8", Kind::U8},          {"uint16", Kind::U16},
      {"uint32", Kind::U32},        {"Size", Kind::U32},          {"int8", Kind::I8},
      {"int16", Kind::I16},         {"int32", Kind::I32},         {"float32", Kind::F32},
      {"XString", Kind::String},    {"GUID", Kind::Guid},         {"XColor4ub", Kind::Colour4},
      {"XColor3ub", Kind::Colour3}, {"XVector2f", Kind::Vec2},    {"XVector3f", Kind::Vec3},
      {"XVector4f", Kind::Vec4},
  };
  // Type names come from the record description's static strings, so a
  // walk asks for the same few pointers thousands of times: remember the
  // answer per pointer (per thread, so that walks never share the memo).
  struct Memo {
    const char* pszType;
    Kind kind;
  };
  thread_local Memo s_Memo[64] = {};
  // The slot comes from the pointer: 0x1008 and 0x1208 both give slot 1 and push each other out.
  // The pointer is compared and not the text, so the text behind a pointer must never change.
  Memo& m = s_Memo[(reinterpret_cast<uintptr_t>(pszType) >> 3) & 63];
  if (m.pszType == pszType && pszType) return m.kind;
  Kind kind = Kind::Enum;
  for (const Entry& e : kTable)
    if (std::strcmp(e.pszName, pszType) == 0) {
      kind = e.kind;
      break;
    }
  m = Memo{pszType, kind};
  return kind;
}

Token MakeToken(uint32_t uType, const char* pszText) {
  Token t;
  t.Set(uType, pszText);
  return t;
}

// Appends a child with a typed value token.
Datum* InsertTyped(Datum* pParent, const char* pszName, uint32_t uType, const char* pszText) {
  return pParent->Insert(pszName, MakeToken(uType, pszText));
}

void InsertUnsignedChild(Datum* pParent, const char* pszName, uint32_t uValue) {
  char buf[16];
  std::snprintf(buf, sizeof(buf), "%u", uValue);
  InsertTyped(pParent, pszName, QebScript::kToken_Unsigned, buf);
}

void InsertFloatChild(Datum* pParent, const char* pszName, float fValue) {
  char buf[64];
  // Six decimals are written, so 0.1f becomes 0.100000. The longest finite float needs 47
  // characters and fits the buffer.
  std::snprintf(buf, sizeof(buf), "%f", static_cast<double>(fValue));
  InsertTyped(pParent, pszName, QebScript::kToken_Real, buf);
}

// Writes the value at pAddress as the "Value" child of pNode (mode 6).
void WriteValue(Datum* pNode, Kind kind, uint32_t uSize, const void* pAddress) {
  char buf[96];
  buf[0] = 0;
  uint32_t uType = QebScript::kToken_Unsigned;
  switch (kind) {
    case Kind::Bool:
      std::snprintf(buf, sizeof(buf), "%s", *static_cast<const bool*>(pAddress) ? "true" : "false");
      uType = QebScript::kToken_Ident;
      break;
    case Kind::U8:
      std::snprintf(buf, sizeof(buf), "%u", unsigned(*static_cast<const uint8_t*>(pAddress)));
      break;
    case Kind::U16:
      std::snprintf(buf, sizeof(buf), "%u", unsigned(*static_cast<const uint16_t*>(pAddress)));
      break;
    case Kind::U32:
      std::snprintf(buf, sizeof(buf), "%u", *static_cast<const uint32_t*>(pAddress));
      break;
    case Kind::I8:
      std::snprintf(buf, sizeof(buf), "%d", int(*static_cast<const int8_t*>(pAddress)));
      uType = buf[0] == '-' ? QebScript::kToken_Signed : QebScript::kToken_Unsigned;
      break;
    case Kind::I16:
      std::snprintf(buf, sizeof(buf), "%d", int(*static_cast<const int16_t*>(pAddress)));
      uType = buf[0] == '-' ? QebScript::kToken_Signed : QebScript::kToken_Unsigned;
      break;
    case Kind::I32:
      std::snprintf(buf, sizeof(buf), "%d", *static_cast<const int32_t*>(pAddress));
      uType = buf[0] == '-' ? QebScript::kToken_Signed : QebScript::kToken_Unsigned;
      break;
    case Kind::F32:
      std::snprintf(buf, sizeof(buf), "%f", static_cast<double>(*static_cast<const float*>(pAddress)));
      uType = QebScript::kToken_Real;
      break;
    case Kind::String: {
      // Strings are always written, empty ones too.
      const XString& s = *static_cast<const XString*>(pAddress);
      // The text goes straight from the string and not through buf, so 96 bytes are no limit for
      // it.
      InsertTyped(pNode, "Value", QebScript::kToken_Text, s.c_str());
      return;
    }
    case Kind::Guid: {
      GUID g;  // the field need not be 4-byte aligned inside the record
      std::memcpy(&g, pAddress, sizeof g);
      std::snprintf(buf, sizeof(buf), "{%.8X-%.4X-%.4X-%.2X%.2X%.2X%.2X%.2X%.2X%.2X%.2X}", g.Data1, unsigned(g.Data2),
                    unsigned(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5],
                    g.Data4[6], g.Data4[7]);
      uType = QebScript::kToken_Text;
      break;
    }
    case Kind::Colour4:
    case Kind::Colour3: {
      const uint8_t* c = static_cast<const uint8_t*>(pAddress);
      Datum* pValue = pNode->Insert("Value", Token());
      InsertUnsignedChild(pValue, "Red", c[0]);
      InsertUnsignedChild(pValue, "Green", c[1]);
      InsertUnsignedChild(pValue, "Blue", c[2]);
      if (kind == Kind::Colour4) InsertUnsignedChild(pValue, "Alpha", c[3]);
      return;
    }
    case Kind::Vec2:
    case Kind::Vec3:
    case Kind::Vec4: {
      const float* f = static_cast<const float*>(pAddress);
      static const char* const kNames[] = {"X", "Y", "Z", "W"};
      const int n = kind == Kind::Vec2 ? 2 : (kind == Kind::Vec3 ? 3 : 4);
      Datum* pValue = pNode->Insert("Value", Token());
      for (int i = 0; i < n; ++i) InsertFloatChild(pValue, kNames[i], f[i]);
      return;
    }
    // Written in hex at the width of the field: 5 becomes 0x05 in one byte and 0x00000005 in four.
    case Kind::Enum:
      if (uSize == 1)
        std::snprintf(buf, sizeof(buf), "0x%.2X", unsigned(*static_cast<const uint8_t*>(pAddress)));
      else if (uSize == 2)
        std::snprintf(buf, sizeof(buf), "0x%.4X", unsigned(*static_cast<const uint16_t*>(pAddress)));
      else if (uSize == 4)
        std::snprintf(buf, sizeof(buf), "0x%.8X", *static_cast<const uint32_t*>(pAddress));
      else {
        std::snprintf(buf, sizeof(buf), "%s", "*** FAILURE *** : unknown type");
        uType = QebScript::kToken_Text;
      }
      break;
  }
  if (buf[0] != 0) InsertTyped(pNode, "Value", uType, buf);
}

// Works on a local copy because the field may be unaligned in the record. The copy starts as the
// field's own value and is written back even on failure, so the field then holds whatever ToNumber
// left in it.
template <class T>
HRESULT ReadNumber(const Datum* pValue, void* pAddress) {
  T v{};
  std::memcpy(&v, pAddress, sizeof(T));
  HRESULT hr = pValue->GetValue().ToNumber(v);
  std::memcpy(pAddress, &v, sizeof(T));
  return hr;
}

// Component i lives at pAddress plus i floats or i bytes. A missing child fails the whole value,
// but the components before it have been stored by then.
HRESULT ReadComponents(const Datum* pValue, const char* const* ppszNames, int nCount, bool bFloat, void* pAddress) {
  for (int i = 0; i < nCount; ++i) {
    const Datum* pChild = pValue->Find(ppszNames[i]);
    if (!pChild) return E_FAIL;
    HRESULT hr = bFloat ? ReadNumber<float>(pChild, static_cast<float*>(pAddress) + i)
                        : ReadNumber<uint8_t>(pChild, static_cast<uint8_t*>(pAddress) + i);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// Converts the node that holds a value (its value token, or its children for
// colours and vectors) into the field (modes 7 and 8).
HRESULT ReadValue(const Datum* pValue, Kind kind, uint32_t uSize, void* pAddress) {
  switch (kind) {
    case Kind::Bool:
      return pValue->GetValue().ToBool(*static_cast<bool*>(pAddress));
    case Kind::U8:
      return ReadNumber<uint8_t>(pValue, pAddress);
    case Kind::U16:
      return ReadNumber<uint16_t>(pValue, pAddress);
    case Kind::U32:
      return ReadNumber<uint32_t>(pValue, pAddress);
    case Kind::I8:
      return ReadNumber<int8_t>(pValue, pAddress);
    case Kind::I16:
      return ReadNumber<int16_t>(pValue, pAddress);
    case Kind::I32:
      return ReadNumber<int32_t>(pValue, pAddress);
    case Kind::F32:
      return ReadNumber<float>(pValue, pAddress);
    case Kind::String:
      return pValue->GetValue().ToString(*static_cast<XString*>(pAddress));
    case Kind::Guid:
    {
      GUID g;
      std::memcpy(&g, pAddress, sizeof g);
      HRESULT hr = pValue->GetValue().ToGuid(g);
      std::memcpy(pAddress, &g, sizeof g);
      return hr;
    }
    case Kind::Colour4:
    case Kind::Colour3: {
      static const char* const kNames[] = {"red", "green", "blue", "alpha"};
      return ReadComponents(pValue, kNames, kind == Kind::Colour4 ? 4 : 3, false, pAddress);
    }
    case Kind::Vec2:
    case Kind::Vec3:
    case Kind::Vec4: {
      static const char* const kNames[] = {"x", "y", "z", "w"};
      return ReadComponents(pValue, kNames, kind == Kind::Vec2 ? 2 : (kind == Kind::Vec3 ? 3 : 4), true, pAddress);
    }
    case Kind::Enum:
      if (uSize == 1) return ReadNumber<uint8_t>(pValue, pAddress);
      if (uSize == 2) return ReadNumber<uint16_t>(pValue, pAddress);
      if (uSize == 4) return ReadNumber<uint32_t>(pValue, pAddress);
      return E_FAIL;
  }
  return E_FAIL;
}

// Without bCreate a missing child gives null and the tree is unchanged. A new child gets the type
// name as its value.
Datum* FindOrAddChild(Datum* pParent, const char* pszName, const char* pszType, bool bCreate) {
  Datum* pChild = pParent->FindChild(pszName);
  if (!pChild && bCreate) pChild = InsertTyped(pParent, pszName, QebScript::kToken_Ident, pszType);
  return pChild;
}

// The node below which the top frame's fields live.
Datum* CurrentNode() {
  DebugState& s = State();
  if (s.uDepth == 0) return s.pTreeRoot;
  const Frame& f = s.stack[s.uDepth - 1];
  // Inside an array element only that element's node counts: an element
  // the tree lacks has nothing to read, whatever its array node holds.
  return f.nIndex >= 0 ? f.pElement : f.pNode;
}

bool TreeMode() {
  DebugState& s = State();
  return s.pTreeRoot && (s.uMode == MatchSpecDebug::kMode_WriteTree || s.uMode == MatchSpecDebug::kMode_ReadTree);
}

// Records a repair problem at the path of the open frames.
void ReportRepairError(const char* pszMessage) {
  DebugState& s = State();
  if (!s.pErrorRoot) return;
  Datum* pNode = s.pErrorRoot;
  char index[24];
  // Builds the path node by node and reuses what is there: Vehicles at index 2 with VehicleID
  // inside ends at Vehicles/[2]/VehicleID. A second message for the same path replaces the first.
  for (uint32_t i = 0; i < s.uDepth; ++i) {
    const Frame& f = s.stack[i];
    Datum* pChild = pNode->FindChild(f.pszName);
    if (!pChild) pChild = pNode->Insert(f.pszName, Token());
    pNode = pChild;
    if (f.nIndex >= 0) {
      std::snprintf(index, sizeof(index), "[%d]", f.nIndex);
      pChild = pNode->FindChild(index);
      if (!pChild) pChild = pNode->Insert(index, Token());
      pNode = pChild;
    }
  }
  pNode->SetValue(MakeToken(QebScript::kToken_Text, pszMessage));
}

// The path of the open frames, for failure messages.
void FramePath(char* pBuffer, size_t uSize) {
  DebugState& s = State();
  size_t used = 0;
  pBuffer[0] = 0;
  for (uint32_t i = 0; i < s.uDepth && used + 1 < uSize; ++i) {
    const Frame& f = s.stack[i];
    int n = f.nIndex >= 0 ? std::snprintf(pBuffer + used, uSize - used, "%s%s/[%d]", i ? "/" : "", f.pszName, f.nIndex)
                          : std::snprintf(pBuffer + used, uSize - used, "%s%s", i ? "/" : "", f.pszName);
    if (n < 0) break;
    // snprintf returns the length it wanted, not what it wrote. With 505 of 512 used and a piece
    // of 20, used becomes 525 and the loop stops with the path cut short.
    used += static_cast<size_t>(n);
    if (used >= uSize) {
      pBuffer[uSize - 1] = 0;
      break;
    }
  }
}

// Converted default texts, by text and type. A default text is a constant
// of the record's description, so its value never changes; converting it
// once spares the repair walk thousands of parses.
struct CachedDefault {
  bool bOk = false;
  Kind kind = Kind::Enum;
  // Sixteen bytes hold the largest non-string kinds, a GUID or four floats.
  alignas(8) uint8_t bytes[16] = {};
  XString text;
};

const CachedDefault& ConvertDefault(const char* pszText, const char* pszType, uint32_t uSize) {
  // The key is the pair of pointers, not their text, and it leaves out uSize: one type pointer has
  // to mean one size. Map entries do not move and none is erased, so the memo may keep pointers to
  // them.
  static std::map<std::pair<const char*, const char*>, CachedDefault> s_Cache;
  // A direct-mapped memo in front of the map: a repair walk asks for the
  // same static strings field after field.
  struct Memo {
    const char* pszText;
    const char* pszType;
    const CachedDefault* pDefault;
  };
  static Memo s_Memo[256] = {};
  Memo& m = s_Memo[((reinterpret_cast<uintptr_t>(pszText) >> 3) ^ (reinterpret_cast<uintptr_t>(pszType) >> 5)) & 255];
  if (m.pDefault && m.pszText == pszText && m.pszType == pszType) return *m.pDefault;
  auto it = s_Cache.find({pszText, pszType});
  if (it != s_Cache.end()) {
    m = Memo{pszText, pszType, &it->second};
    return it->second;
  }
  // The entry is made before parsing, so a text that fails is remembered with bOk false and not
  // parsed again.
  CachedDefault& c = s_Cache[{pszText, pszType}];
  m = Memo{pszText, pszType, &c};
  const Kind kind = KindOf(pszType);
  c.kind = kind;
  QebPtr<Datum> pParsed = Datum::Parse("MatchSpec::DebugRepair", pszText, pszText + std::strlen(pszText));
  if (!pParsed) return c;
  if (kind == Kind::String) {
    c.bOk = SUCCEEDED(ReadValue(pParsed.Get(), kind, uSize, &c.text));
  } else if (uSize <= sizeof(c.bytes)) {
    c.bOk = SUCCEEDED(ReadValue(pParsed.Get(), kind, uSize, c.bytes));
  }
  return c;
}

// Kept out of Visit so that the walks' common path carries no message buffers.
[[gnu::noinline]] void ReportIncomplete() {
  char path[512];
  FramePath(path, sizeof(path));
  char message[640];
  std::snprintf(message, sizeof(message), "MatchSpec: *** FAILURE *** incomplete: %s is not set\n", path);
  DeveloperFailure(message);
}

// Gives an unset field its default. Visit calls it only with a frame open and for a mark that is
// neither set, present nor obsolete, and stores uMark afterwards. A field without a usable default
// keeps its mark, so a later check still reports it.
void Repair(void* pAddress, uint8_t& uMark) {
  DebugState& s = State();
  const Frame& top = s.stack[s.uDepth - 1];
  if (!top.pszDefault) {
    ReportRepairError("uninitialised");
    return;
  }
  const CachedDefault& c = ConvertDefault(top.pszDefault, top.pszType, top.uSize);
  if (!c.bOk) {
    ReportRepairError("invalid initialiser in MatchSpec::DebugRepair");
    return;
  }
  if (c.kind == Kind::String)
    *static_cast<XString*>(pAddress) = c.text;
  else
    std::memcpy(pAddress, c.bytes, top.uSize);
  uMark |= MatchSpecDebug::kMark_Set;
}

}  // namespace

// Each entry stays within 0x1E, the bits that Visit replaces and IsValidStreamMark tests. An
// unknown chunk gives 0, which CheckSet treats as a write outside the chunk.
uint8_t MatchSpecDebug::ChunkBits(uint32_t uChunk) {
  static const uint8_t kBits[6] = {0x02, 0x08, 0x10, 0x06, 0x0C, 0x14};
  return uChunk < 6 ? kBits[uChunk] : 0;
}

AddrMap& MatchSpecDebug::GetMarkMap() {
  if (!g_pMarkMap) g_pMarkMap = new AddrMap();
  return *g_pMarkMap;
}

void MatchSpecDebug::Push(const char* pszType, uint32_t uSize, const char* pszName, const char* pszDefault) {
  DebugState& s = State();
  QEB_ASSERT(s.uDepth < kMaxStack);
  if (s.uDepth >= kMaxStack) return;
  Datum* pNode = nullptr;
  // The parent is looked up before the new frame counts, as CurrentNode reads the top frame. When
  // reading, a missing parent leaves this node null and so everything below it.
  if (TreeMode()) {
    Datum* pParent = CurrentNode();
    if (pParent) pNode = FindOrAddChild(pParent, pszName, pszType, s.uMode == kMode_WriteTree);
  }
  s.stack[s.uDepth++] = Frame{pszType, uSize, pszName, -1, pszDefault, pNode, nullptr};
}

// Moves the top frame to an element; it opens no frame and so needs no Pop of its own. A negative
// index takes the frame back to the list itself.
void MatchSpecDebug::PushIndex(int32_t nIndex) {
  DebugState& s = State();
  QEB_ASSERT(s.uDepth > 0);
  if (s.uDepth == 0) return;
  Frame& f = s.stack[s.uDepth - 1];
  f.nIndex = nIndex;
  // Cleared before the early return, or fields of the next element could land in the node of the
  // last.
  f.pElement = nullptr;
  if (nIndex < 0 || !TreeMode() || !f.pNode) return;
  // Writing index 0 changes the list node's value from the type name to List; a list whose
  // elements are not walked keeps the type name.
  if (nIndex == 0 && s.uMode == kMode_WriteTree) f.pNode->SetValue(MakeToken(QebScript::kToken_Ident, "List"));
  char name[24];
  std::snprintf(name, sizeof(name), "[%u]", static_cast<uint32_t>(nIndex));
  f.pElement = FindOrAddChild(f.pNode, name, f.pszType, s.uMode == kMode_WriteTree);
}

void MatchSpecDebug::Pop() {
  DebugState& s = State();
  QEB_ASSERT(s.uDepth > 0);
  if (s.uDepth == 0) return;
  --s.uDepth;
}

uint32_t MatchSpecDebug::GetDepth() { return State().uDepth; }

// Makes the same choice as CurrentNode, but an open frame is required: with none the answer is
// false.
bool MatchSpecDebug::IsReadingAbsentNode() {
  const DebugState& s = State();
  if (s.uMode != kMode_ReadTree || !s.pTreeRoot || s.uDepth == 0) return false;
  const Frame& f = s.stack[s.uDepth - 1];
  return !(f.nIndex >= 0 ? f.pElement : f.pNode);
}

// The one place where a walk acts on a field. It finds the field's mark, applies the mode to a
// local copy and writes that back if it changed. A field unknown to the map asserts and is
// skipped.
void MatchSpecDebug::Visit(void* pAddress) {
  DebugState& s = State();
  if (!s.bEnabled) return;
  AddrMap& map = g_pMarkMap ? *g_pMarkMap : GetMarkMap();
  uint32_t uIndex = s.uVisitCursor;
  // After entry 41 the cursor is 42; if the address there is not this field's, the hash look-up
  // decides. A stale cursor costs time but cannot pick a wrong entry.
  if (uIndex >= map.GetCount() || map.GetAddressAt(uIndex) != reinterpret_cast<uintptr_t>(pAddress))
    uIndex = map.IndexOf(pAddress);
  int32_t Result = uIndex == AddrMap::kNoIndex ? AddrMap::kResult_NotFound : AddrMap::kResult_Success;
  QEB_ASSERT(Result == AddrMap::kResult_Success);
  if (Result != AddrMap::kResult_Success) return;
  s.uVisitCursor = uIndex + 1;
  uint8_t uMark = map.GetMarkAt(uIndex);
  const uint8_t uBefore = uMark;
  switch (s.uMode) {
    case kMode_Mark:
      // 0xE1 keeps all but the chunk bits: mark 0x23 with chunk bits 0x08 gives 0x21 and then
      // 0x29.
      uMark = static_cast<uint8_t>((uMark & 0xE1) | ChunkBits(s.uChunk));
      break;
    case kMode_Check:
      if ((uMark & (kMark_Set | kMark_Present | kMark_Obsolete)) == 0) ReportIncomplete();
      break;
    case kMode_ClearPresent:
      uMark = static_cast<uint8_t>(uMark & ~kMark_Present);
      break;
    case kMode_SetPresent:
      uMark = static_cast<uint8_t>(uMark | kMark_Present);
      break;
    case kMode_ClearSet:
      uMark = static_cast<uint8_t>(uMark & ~kMark_Set);
      break;
    case kMode_MarkClearSet:
      uMark = static_cast<uint8_t>(((uMark & 0xE1) | ChunkBits(s.uChunk)) & ~kMark_Set);
      break;
    case kMode_WriteTree:
      // Push has already made the node, so an unset field shows up in the tree with its type name
      // but no Value child.
      if ((uMark & kMark_Set) && s.uDepth > 0) {
        Datum* pNode = CurrentNode();
        const Frame& top = s.stack[s.uDepth - 1];
        if (pNode) WriteValue(pNode, KindOf(top.pszType), top.uSize, pAddress);
      }
      break;
    case kMode_ReadTree:
      if (s.uDepth > 0) {
        Datum* pNode = CurrentNode();
        const Datum* pValue = pNode ? pNode->FindChild("Value") : nullptr;
        if (pValue) {
          uMark |= kMark_Set;
          const Frame& top = s.stack[s.uDepth - 1];
          HRESULT Qebres = ReadValue(pValue, KindOf(top.pszType), top.uSize, pAddress);
          QEB_ASSERT(XSUCCEEDED(Qebres));
        }
      }
      break;
    case kMode_Repair:
      if ((uMark & (kMark_Set | kMark_Present | kMark_Obsolete)) == 0 && s.uDepth > 0) Repair(pAddress, uMark);
      break;
    default:
      break;
  }
  if (uMark != uBefore) map.SetMarkAt(uIndex, uMark);
}

void MatchSpecDebug::SetMode(uint32_t uMode) { State().uMode = uMode; }
uint32_t MatchSpecDebug::GetMode() { return State().uMode; }

void MatchSpecDebug::SetChunk(uint32_t uChunk) {
  DebugState& s = State();
  s.uChunk = uChunk;
  // Opening the match chunk turns the checks on again even after SetEnabled(false).
  if (uChunk == kChunk_Match) s.bEnabled = true;
}
uint32_t MatchSpecDebug::GetChunk() { return State().uChunk; }
void MatchSpecDebug::SetEnabled(bool bEnabled) { State().bEnabled = bEnabled; }
bool MatchSpecDebug::IsEnabled() { return State().bEnabled; }

// Only the pointer is kept; the caller keeps the tree alive. Attach before the first Push, since
// frames look up their nodes as they open.
void MatchSpecDebug::AttachTree(Datum* pRoot) { State().pTreeRoot = pRoot; }
void MatchSpecDebug::SetErrorTree(Datum* pRoot) { State().pErrorRoot = pRoot; }

// A new entry starts at 0: not set and in no chunk, so CheckSet reports a write until a marking
// walk has given it chunk bits.
void MatchSpecDebug::Register(const void* pAddress) {
  int32_t Result = GetMarkMap().Insert(pAddress, 0);
  QEB_ASSERT(Result == AddrMap::kResult_Success);
}

void MatchSpecDebug::Unregister(const void* pAddress) {
  int32_t Result = GetMarkMap().Remove(pAddress);
  QEB_ASSERT(Result == AddrMap::kResult_Success);
}

// Uses the chunk of the stream and not the open one, as BinaryReader does for absent and obsolete
// marks.
void MatchSpecDebug::MarkExtra(const void* pAddress, uint8_t uBits) {
  DebugState& s = State();
  if (!s.bEnabled) return;
  int32_t Result = GetMarkMap().Set(pAddress, static_cast<uint8_t>(uBits | ChunkBits(s.uStreamChunk)));
  QEB_ASSERT(Result == AddrMap::kResult_Success);
}

// With the checks off each field counts as set, since visits and writes no longer update the
// marks.
bool MatchSpecDebug::IsSet(const void* pAddress) {
  if (!State().bEnabled) return true;
  uint8_t uMark = 0;
  GetMarkMap().Find(pAddress, uMark);
  return (uMark & kMark_Set) != 0;
}

uint8_t MatchSpecDebug::GetMark(const void* pAddress) {
  uint8_t uMark = 0;
  GetMarkMap().Find(pAddress, uMark);
  return uMark;
}

void MatchSpecDebug::SetStreamChunk(uint32_t uChunk) { State().uStreamChunk = uChunk; }
uint32_t MatchSpecDebug::GetStreamChunk() { return State().uStreamChunk; }

void MatchSpecDebug::CheckGet(const void* pAddress) {
  DebugState& s = State();
  if (!s.bEnabled) return;
  uint8_t uMark = 0;
  int32_t Result = GetMarkMap().Find(pAddress, uMark);
  QEB_ASSERT(Result == AddrMap::kResult_Success);
  if (Result != AddrMap::kResult_Success) return;
  // Only the set bit counts here; a field that is merely present still fails.
  if (uMark & kMark_Set) return;
  DeveloperFailure("MatchSpec: *** FAILURE *** uninitialised on get\n");
}

void MatchSpecDebug::CheckSet(const void* pAddress) {
  DebugState& s = State();
  if (!s.bEnabled) return;
  AddrMap& map = GetMarkMap();
  const uint32_t uIndex = map.IndexOf(pAddress);
  int32_t Result = uIndex == AddrMap::kNoIndex ? AddrMap::kResult_NotFound : AddrMap::kResult_Success;
  QEB_ASSERT(Result == AddrMap::kResult_Success);
  if (Result != AddrMap::kResult_Success) return;
  uint8_t uMark = map.GetMarkAt(uIndex);
  // Hack mode skips the chunk and second-write checks, but the mark below is still set.
  if (s.nHackMode == 0) {
    const uint32_t g_Chunk = s.uChunk;
    QEB_ASSERT(g_Chunk != kChunk_Taboo);
    const uint8_t uChunkBits = ChunkBits(s.uChunk);
    // One shared bit is enough: mark 0x06 accepts a chunk with bits 0x02 and refuses one with
    // 0x08.
    if ((uMark & uChunkBits) == 0 || uChunkBits == 0)
      DeveloperFailure("MatchSpec: *** FAILURE *** write outside the open chunk\n");
    else if (uMark & kMark_Set)
      DeveloperFailure("MatchSpec: *** FAILURE *** second write\n");
  }
  map.SetMarkAt(uIndex, static_cast<uint8_t>(uMark | kMark_Set));
}

void MatchSpecDebug::BeginHack() {
  DebugState& s = State();
  const int32_t g_HackMode = s.nHackMode + 1;
  QEB_ASSERT(g_HackMode != 0);
  s.nHackMode = g_HackMode;
}

void MatchSpecDebug::EndHack() {
  DebugState& s = State();
  const int32_t g_HackMode = s.nHackMode;
  QEB_ASSERT(g_HackMode != 0);
  s.nHackMode = g_HackMode - 1;
}

int32_t MatchSpecDebug::GetHackMode() { return State().nHackMode; }

void MatchSpecDebug::BeginTrailer() { ++State().uTrailerNesting; }

// Returns true for the outermost call: with two open the first gives false and the second true. An
// unmatched call gives true as well and leaves the count at 0.
bool MatchSpecDebug::EndTrailer() {
  DebugState& s = State();
  if (s.uTrailerNesting == 0) return true;
  return --s.uTrailerNesting == 0;
}

uint32_t MatchSpecDebug::GetTrailerNesting() { return State().uTrailerNesting; }

namespace {
// A mark that may travel in a stream: no absent or obsolete bit (those
// entries are never sent) and a chunk combination that exists.
bool IsValidStreamMark(uint8_t uMark) {
  if (uMark & (MatchSpecDebug::kMark_Absent | MatchSpecDebug::kMark_Obsolete)) return false;
  // 0 means no chunk was assigned. 0x18 is refused because no chunk has that combination.
  const uint8_t uChunk = static_cast<uint8_t>(uMark & 0x1E);
  if (uChunk == 0) return true;
  for (uint32_t i = 0; i < 6; ++i)
    if (uChunk == MatchSpecDebug::ChunkBits(i)) return true;
  return false;
}
}  // namespace

// Writes the enabled byte, a count and the marks in map order. With the checks off the zero byte
// is the whole trailer. The marks carry no addresses, so both sides need the same registration
// order.
HRESULT MatchSpecDebug::WriteTrailer(StreamWriter& writer) {
  const uint8_t uEnabled = State().bEnabled ? 1 : 0;
  HRESULT hr = writer.WriteScalar(&uEnabled, 1);
  if (FAILED(hr) || !uEnabled) return hr;
  // The count is the number of mark bytes that follow.
  const std::vector<uint8_t>& all = GetMarkMap().GetMarks();
  std::vector<uint8_t> bytes;
  bytes.reserve(all.size());
  for (uint8_t uMark : all)
    if ((uMark & kMark_Obsolete) == 0) bytes.push_back(uMark);
  const uint32_t uCount = static_cast<uint32_t>(bytes.size());
  hr = writer.WriteScalar(&uCount, 4);
  if (FAILED(hr)) return hr;
  if (uCount > 0) hr = writer.WriteBytes(bytes.data(), uCount);
  return hr;
}

// Fills marks from the trailer. On failure marks may be partly replaced, so the caller must pass a
// copy and drop it, as Deserialise does.
HRESULT MatchSpecDebug::ReadTrailer(StreamReader& reader, std::vector<uint8_t>& marks, uint32_t uObsolete,
                                    uint32_t uAbsent, uint32_t uVersion, bool* pbHadTrailer) {
  if (pbHadTrailer) *pbHadTrailer = false;
  uint8_t uEnabled = 0;
  if (FAILED(reader.ReadScalar(&uEnabled, 1))) return S_OK;  // no trailer: the marks stay as read
  if (pbHadTrailer) *pbHadTrailer = true;
  if (uEnabled == 0) return S_OK;
  uint32_t n = 0;
  HRESULT hr = reader.ReadScalar(&n, 4);
  if (FAILED(hr)) return hr;
  const uint64_t t = marks.size();
  // Streams of version 116 may announce one byte more. With 1,000 marks, 1 obsolete, 20 absent and
  // n 980 the sum is 1,001, so n becomes 979 and the last byte is left unread.
  if (uVersion == 116 && uint64_t(uObsolete) + uAbsent + n == t + 1) --n;
  // Added in 64 bits so that the sum cannot wrap. Equality also holds n to the number of marks,
  // which bounds the allocation below.
  if (t != uint64_t(uObsolete) + uAbsent + n) {
    QEB_ASSERT(!"Need to rebake level - matchspec binary counts do not match - possible array size has changed?  is EquipEnum larger?");
    return E_FAIL;
  }
  // The entries that take a byte must be exactly the n announced.
  uint32_t uWanted = 0;
  for (uint8_t uMark : marks)
    if ((uMark & (kMark_Absent | kMark_Obsolete)) == 0) ++uWanted;
  // The two counters may disagree with the bits in marks; without this test k could run past the
  // end of bytes.
  if (uWanted != n) return E_FAIL;
  std::vector<uint8_t> bytes(n);
  if (n > 0) {
    hr = reader.ReadBytes(bytes.data(), n);
    if (FAILED(hr)) return hr;
  }
  uint32_t k = 0;
  for (uint8_t& uMark : marks) {
    if (uMark & kMark_Absent) {
      // An absent entry takes no byte; it loses the bit and keeps the chunk bits BinaryReader gave
      // it.
      uMark = static_cast<uint8_t>(uMark & ~kMark_Absent);
    } else if ((uMark & kMark_Obsolete) == 0) {
      if (!IsValidStreamMark(bytes[k])) return E_FAIL;
      uMark = bytes[k++];
    }
  }
  return S_OK;
}

bool MatchSpecDebug::IsValidVehicleId(uint32_t uId) { return uId >= 1 && uId <= 9; }

// Returns the old hook so that a caller can put it back; null restores the output to stderr.
MatchSpecDebug::FailureHook MatchSpecDebug::SetFailureHook(FailureHook pfnHook) {
  FailureHook pfnOld = State().pfnFailure;
  State().pfnFailure = pfnHook;
  return pfnOld;
}

uint32_t MatchSpecDebug::GetFailureCount() { return State().uFailures; }

void MatchSpecDebug::GetLastBackTrace(QebCallStack* pOut) {
  if (pOut) *pOut = State().lastBackTrace;
}

// Leaves the marks, the chunks, the enabled flag and the failure count alone. The visit cursor may
// stay too, as Visit compares the address before it relies on it.
void MatchSpecDebug::ResetWalkState() {
  DebugState& s = State();
  s.uMode = kMode_None;
  s.uDepth = 0;
  s.pTreeRoot = nullptr;
  s.pErrorRoot = nullptr;
  s.nHackMode = 0;
  s.uTrailerNesting = 0;
}
