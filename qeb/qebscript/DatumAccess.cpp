// The typed accessors of data trees. Failures of the assertion for a
// required entry name this unit as "Utils", as every other copy of the
// engine does.
#include "qeb/qebscript/DatumAccess.h"

#include <cstring>
#include <string>

#include "qeb/qebscript/NumberParse.h"
#include "qeb/qebscript/Spool.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xmath/XColor.h"
#include "qeb/xmath/XVector2.h"
#include "qeb/xmath/XVector3.h"
#include "qeb/xmath/XVector4.h"

namespace QebScript {

namespace {

// Reads, changes and adds typed values in a tree of Datum nodes. A path form goes through
// ReadPath, which strips the prefix, finds the node and passes it to a lambda; except in
// ToHexBuffer, that lambda calls the node form of the same name, which converts the value. Setters
// take the same route through WritePath and change a node that is already there. The getters by
// child names use Lookup instead of a path and fall back to false, 0 or an empty string. The
// inserters turn a value into text or a token and add it as a new child. No state is kept here
// between calls.
constexpr const char* kUndefined = "QebScript::%s : *** FAILURE ***\n\t...the datum '%s' is undefined in '%s'\n";
// The single %s takes the name of the vector's node, not of the missing component, so a vector
// without x and one without y give the same message.
constexpr const char* kBadVector = "QebScript::ToVector : *** FAILURE ***\n\t...Invalid vector value in token '%s'\n";
constexpr const char* kBadColour = "QebScript::ToColour : *** FAILURE ***\n\t...Invalid colour value in token '%s'\n";

// A macro and not a function, so that __LINE__ gives the line of the failed check. The text is
// passed by hand and need not match a condition in the code word for word.
#define QEB_REPORT_ASSERT(text) QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, text)

// Strips the prefix and reports a missing entry by it.
class PathLookup {
 public:
  // Keeps two views of one string: the full path for messages and the part after the prefix for
  // the search. "?a.b" is searched as "a.b", while "a.b" is searched unchanged. A null path
  // becomes "", whose first character is the terminator and so counts as no prefix. Only the
  // pointers are kept, so the caller's string must outlive this object.
  PathLookup(const char* pszPath) : m_pszPath(pszPath ? pszPath : "") {
    m_cPrefix = m_pszPath[0];
    m_pszLookup = (m_cPrefix == '?' || m_cPrefix == '+') ? m_pszPath + 1 : m_pszPath;
  }
  const char* Lookup() const { return m_pszLookup; }
  HRESULT Missing(const char* pszOperation, const Datum* pRoot) const {
    // '?' skips the whole block, so an optional entry stays silent. The message prints m_pszPath
    // with its prefix, which shows whether the entry was '+' or plain, and a null root is printed
    // as an empty name.
    if (m_cPrefix != '?') {
      Spool::Report(kSpool_Failure, kUndefined, pszOperation, m_pszPath, pRoot ? pRoot->GetNameText() : "");
      if (m_cPrefix == '+') QebAssertFailed("Utils", __LINE__, "!IsAssert(Path)");
    }
    return E_FAIL;
  }

 private:
  const char* m_pszPath;
  const char* m_pszLookup;
  char m_cPrefix;
};

// Common route of the path readers. A null root is handled like a missing entry, so the prefix
// decides there too whether anything is reported. convert runs only with a node that was found,
// and its result is returned unchanged, including success codes other than S_OK.
template <class Convert>
HRESULT ReadPath(const Datum* pRoot, const char* pszPath, const char* pszOperation, Convert convert) {
  PathLookup path(pszPath);
  const Datum* pNode = pRoot ? pRoot->Find(path.Lookup()) : nullptr;
  if (!pNode) return path.Missing(pszOperation, pRoot);
  return convert(pNode);
}

// The counterpart of ReadPath for a tree that may be changed. It adds no node for a missing path:
// the setters fail by the same prefix rules, and new entries come from the inserters.
template <class Change>
HRESULT WritePath(Datum* pRoot, const char* pszPath, const char* pszOperation, Change change) {
  PathLookup path(pszPath);
  Datum* pNode = pRoot ? pRoot->Find(path.Lookup()) : nullptr;
  if (!pNode) return path.Missing(pszOperation, pRoot);
  return change(pNode);
}

// Unlike the other node forms, which return E_FAIL quietly for a null node, the numeric ones also
// assert. The path forms never get that far with a null node, because ReadPath has already
// returned; direct callers and GetFloat or GetUint32 can.
template <class T>
HRESULT NumberOf(const Datum* Thing, T& out) {
  if (!Thing) {
    QEB_REPORT_ASSERT("Thing");
    return E_FAIL;
  }
  return Thing->GetValue().ToNumber(out);
}

// Converts the named child with ToNumber; a missing child reports pszMessage
// with the node's name.
template <class T>
HRESULT Component(const Datum* pNode, const char* pszChild, const char* pszMessage, T& out) {
  const Datum* pChild = pNode->Find(pszChild);
  if (!pChild) {
    Spool::Report(kSpool_Failure, pszMessage, pNode->GetNameText());
    return E_FAIL;
  }
  return pChild->GetValue().ToNumber(out);
}

// Reads the first nUsed names in order and stops at the first failure. Components already
// converted stay written: if z is missing, x and y of the output have changed. The slots of outs
// from nUsed on may be null, since they are never dereferenced, so nUsed must not exceed the
// number of valid pointers.
template <class T, size_t N>
HRESULT Components(const Datum* pNode, const char* const (&names)[N], uint32_t nUsed, const char* pszMessage,
                   T* const (&outs)[N]) {
  if (!pNode) return E_FAIL;
  for (uint32_t i = 0; i < nUsed; ++i) {
    HRESULT hr = Component(pNode, names[i], pszMessage, *outs[i]);
    // Tested by sign, because a conversion may succeed with a code other than S_OK; the function
    // itself then returns plain S_OK.
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// The position in these tables pairs a child name with the output pointer at the same position in
// outs, so both orders must be changed together.
const char* const kVectorNames[4] = {"x", "y", "z", "w"};
const char* const kColourNames[4] = {"red", "green", "blue", "alpha"};

}  // namespace

// ---------------------------------------------------------------------------
// Node forms
// ---------------------------------------------------------------------------

HRESULT AsText(const Datum* pNode, const char*& pszOut) {
  // Hands out the pointer that GetValueText returns and copies nothing here; ToString is the form
  // that fills a string of the caller's.
  if (!pNode) return E_FAIL;
  pszOut = pNode->GetValueText();
  return S_OK;
}

HRESULT ToBool(const Datum* pNode, bool& bOut) {
  if (!pNode) return E_FAIL;
  return pNode->GetValue().ToBool(bOut);
}

HRESULT ToNumber(const Datum* pNode, int8_t& nOut) { return NumberOf(pNode, nOut); }
HRESULT ToNumber(const Datum* pNode, int16_t& nOut) { return NumberOf(pNode, nOut); }
HRESULT ToNumber(const Datum* pNode, int32_t& nOut) { return NumberOf(pNode, nOut); }
HRESULT ToNumber(const Datum* pNode, uint8_t& uOut) { return NumberOf(pNode, uOut); }
HRESULT ToNumber(const Datum* pNode, uint16_t& uOut) { return NumberOf(pNode, uOut); }
HRESULT ToNumber(const Datum* pNode, uint32_t& uOut) { return NumberOf(pNode, uOut); }
HRESULT ToNumber(const Datum* pNode, uint64_t& uOut) { return NumberOf(pNode, uOut); }
HRESULT ToNumber(const Datum* pNode, float& fOut) { return NumberOf(pNode, fOut); }

HRESULT ToString(const Datum* pNode, XString& strOut) {
  if (!pNode) return E_FAIL;
  return pNode->GetValue().ToString(strOut);
}

HRESULT ToGuid(const Datum* pNode, GUID& out) {
  if (!pNode) return E_FAIL;
  return pNode->GetValue().ToGuid(out);
}

HRESULT ToVector(const Datum* pNode, XVector2f& out) {
  // The array has four slots to match kVectorNames, as Components takes one N for both. The count
  // of 2 keeps it away from the null ones.
  float* const outs[4] = {&out.x, &out.y, nullptr, nullptr};
  return Components(pNode, kVectorNames, 2, kBadVector, outs);
}
HRESULT ToVector(const Datum* pNode, XVector3f& out) {
  float* const outs[4] = {&out.x, &out.y, &out.z, nullptr};
  return Components(pNode, kVectorNames, 3, kBadVector, outs);
}
HRESULT ToVector(const Datum* pNode, XVector4f& out) {
  float* const outs[4] = {&out.x, &out.y, &out.z, &out.w};
  return Components(pNode, kVectorNames, 4, kBadVector, outs);
}

HRESULT ToColour(const Datum* pNode, XColor3f& out) {
  float* const outs[4] = {&out.r, &out.g, &out.b, nullptr};
  return Components(pNode, kColourNames, 3, kBadColour, outs);
}
HRESULT ToColour(const Datum* pNode, XColor4f& out) {
  float* const outs[4] = {&out.r, &out.g, &out.b, &out.a};
  return Components(pNode, kColourNames, 4, kBadColour, outs);
}
HRESULT ToColour(const Datum* pNode, XColor3ub& out) {
  // The channels are converted straight to uint8_t and not scaled here from a range of 0 to 1: a
  // red of 128 is meant to be written as 128, whereas the float forms take the number as it
  // stands.
  uint8_t* const outs[4] = {&out.r, &out.g, &out.b, nullptr};
  return Components(pNode, kColourNames, 3, kBadColour, outs);
}
HRESULT ToColour(const Datum* pNode, XColor4ub& out) {
  uint8_t* const outs[4] = {&out.r, &out.g, &out.b, &out.a};
  return Components(pNode, kColourNames, 4, kBadColour, outs);
}

// The first match wins and uIndex is written only then. A null entry is skipped but keeps its
// position: with {"low", null, "high"} a value of "HIGH" gives 2. A null table or a count of 0
// matches nothing and is reported like an unknown value.
HRESULT ToIndex(const Datum* pNode, uint32_t& uIndex, uint32_t uCount, const char* const* ppszNames) {
  if (!pNode) return E_FAIL;
  const Token value = pNode->GetValue();
  for (uint32_t i = 0; i < uCount; ++i) {
    if (ppszNames && ppszNames[i] && QebStricmp(value.GetText(), ppszNames[i]) == 0) {
      uIndex = i;
      return S_OK;
    }
  }
  Spool::Report(kSpool_Failure, "QebScript::ToIndex : *** FAILURE ***\n\t...the datum '%s' is undefined for '%s'\n",
                pNode->GetNameText(), value.GetText());
  return E_FAIL;
}

HRESULT ToIndex(const Datum* pNode, uint32_t& uIndex, std::initializer_list<const char*> names) {
  // The list's array lives until the call returns, which is long enough because only the index
  // leaves the function.
  return ToIndex(pNode, uIndex, uint32_t(names.size()), names.begin());
}

namespace {

// The elements of ToArray: at most uLimit, so the caller's array is never
// overrun even when the node has too many children.
template <class Element>
HRESULT ArrayOf(const Datum* Thing, uint32_t& uCount, Element* pValues, uint32_t Limit) {
  if (!Thing) return E_FAIL;
  const uint32_t children = Thing->GetChildCount();
  // The assertion already fires when the count equals Limit, although those elements still fit.
  // Reading goes on after it with the count cut to Limit: for a Limit of 4, four children assert
  // and give 4 values, and six children assert and give the first 4, with S_OK in both cases.
  if (!(children < Limit)) QEB_REPORT_ASSERT("Thing->GetCount() < Limit");
  const uint32_t n = children < Limit ? children : Limit;
  for (uint32_t i = 0; i < n; ++i) {
    const Datum* pChild = Thing->GetChild(i);
    HRESULT hr;
    // A vector is spread over the x, y and z children of the element, while a number is the
    // element's own value. Elements are taken by position, so their names play no part.
    if constexpr (std::is_same_v<Element, XVector3f>) {
      hr = ToVector(pChild, pValues[i]);
    } else {
      hr = pChild->GetValue().ToNumber(pValues[i]);
    }
    // Leaves before uCount is set, so after a failure uCount is the caller's old value, though the
    // elements before the bad one are already in pValues.
    if (FAILED(hr)) return hr;
  }
  uCount = n;
  return S_OK;
}

}  // namespace

HRESULT ToArray(const Datum* pNode, uint32_t& uCount, uint32_t* pValues, uint32_t uLimit) {
  return ArrayOf(pNode, uCount, pValues, uLimit);
}
HRESULT ToArray(const Datum* pNode, uint32_t& uCount, float* pValues, uint32_t uLimit) {
  return ArrayOf(pNode, uCount, pValues, uLimit);
}
HRESULT ToArray(const Datum* pNode, uint32_t& uCount, XVector3f* pValues, uint32_t uLimit) {
  return ArrayOf(pNode, uCount, pValues, uLimit);
}

// ---------------------------------------------------------------------------
// Path forms
// ---------------------------------------------------------------------------

HRESULT AsText(const Datum* pRoot, const char* pszPath, const char*& pszOut) {
  return ReadPath(pRoot, pszPath, "AsText", [&](const Datum* n) { return AsText(n, pszOut); });
}
HRESULT ToBool(const Datum* pRoot, const char* pszPath, bool& bOut) {
  return ReadPath(pRoot, pszPath, "ToBool", [&](const Datum* n) { return ToBool(n, bOut); });
}

// Each use defines one path overload. The two-argument call inside the lambda picks the node form
// by the type of out, so a type listed below needs a node form of its own.
#define QEB_PATH_TONUMBER(T)                                                                      \
  HRESULT ToNumber(const Datum* pRoot, const char* pszPath, T& out) {                             \
    return ReadPath(pRoot, pszPath, "ToNumber", [&](const Datum* n) { return ToNumber(n, out); }); \
  }
QEB_PATH_TONUMBER(int8_t)
QEB_PATH_TONUMBER(int16_t)
QEB_PATH_TONUMBER(int32_t)
QEB_PATH_TONUMBER(uint8_t)
QEB_PATH_TONUMBER(uint16_t)
QEB_PATH_TONUMBER(uint32_t)
QEB_PATH_TONUMBER(uint64_t)
QEB_PATH_TONUMBER(float)
#undef QEB_PATH_TONUMBER

HRESULT ToString(const Datum* pRoot, const char* pszPath, XString& strOut) {
  return ReadPath(pRoot, pszPath, "ToString", [&](const Datum* n) { return ToString(n, strOut); });
}
HRESULT ToGuid(const Datum* pRoot, const char* pszPath, GUID& out) {
  return ReadPath(pRoot, pszPath, "ToGuid", [&](const Datum* n) { return ToGuid(n, out); });
}

// #Name puts the function's own name into the message for a missing entry, so the report and the
// function cannot drift apart.
#define QEB_PATH_FORM(Name, T)                                                                 \
  HRESULT Name(const Datum* pRoot, const char* pszPath, T& out) {                              \
    return ReadPath(pRoot, pszPath, #Name, [&](const Datum* n) { return Name(n, out); });      \
  }
QEB_PATH_FORM(ToVector, XVector2f)
QEB_PATH_FORM(ToVector, XVector3f)
QEB_PATH_FORM(ToVector, XVector4f)
QEB_PATH_FORM(ToColour, XColor3f)
QEB_PATH_FORM(ToColour, XColor4f)
QEB_PATH_FORM(ToColour, XColor3ub)
QEB_PATH_FORM(ToColour, XColor4ub)
#undef QEB_PATH_FORM

HRESULT ToIndex(const Datum* pRoot, const char* pszPath, uint32_t& uIndex, uint32_t uCount,
                const char* const* ppszNames) {
  return ReadPath(pRoot, pszPath, "ToIndex", [&](const Datum* n) { return ToIndex(n, uIndex, uCount, ppszNames); });
}
HRESULT ToIndex(const Datum* pRoot, const char* pszPath, uint32_t& uIndex, std::initializer_list<const char*> names) {
  return ToIndex(pRoot, pszPath, uIndex, uint32_t(names.size()), names.begin());
}

HRESULT ToArray(const Datum* pRoot, const char* pszPath, uint32_t& uCount, uint32_t* pValues, uint32_t uLimit) {
  return ReadPath(pRoot, pszPath, "ToArray", [&](const Datum* n) { return ToArray(n, uCount, pValues, uLimit); });
}
HRESULT ToArray(const Datum* pRoot, const char* pszPath, uint32_t& uCount, float* pValues, uint32_t uLimit) {
  return ReadPath(pRoot, pszPath, "ToArray", [&](const Datum* n) { return ToArray(n, uCount, pValues, uLimit); });
}
HRESULT ToArray(const Datum* pRoot, const char* pszPath, uint32_t& uCount, XVector3f* pValues, uint32_t uLimit) {
  return ReadPath(pRoot, pszPath, "ToArray", [&](const Datum* n) { return ToArray(n, uCount, pValues, uLimit); });
}

HRESULT ToHexBuffer(const Datum* pRoot, const char* pszPath, uint32_t* Count, uint8_t* pBuffer, uint32_t Limit) {
  return ReadPath(pRoot, pszPath, "ToHexBuffer", [&](const Datum* pNode) -> HRESULT {
    const Token value = pNode->GetValue();
    std::string text(value.GetText(), value.GetLength());
    uint32_t local = 0;
    // With Count the caller's variable is itself the write position, so successive calls append to
    // one buffer and Count must be set before the first. Starting at 2, "0A,ff, 10" fills
    // positions 2, 3 and 4 and leaves *Count at 5.
    uint32_t& position = Count ? *Count : local;
    size_t i = 0;
    while (i < text.size()) {
      // The pieces between commas; empty pieces are skipped.
      size_t end = text.find(',', i);
      if (end == std::string::npos) end = text.size();
      if (end > i) {
        // Checked before each byte, even when pBuffer is null and bytes are only counted. On
        // overflow the bytes stored so far remain, and *Count has moved past them.
        if (position >= Limit) {
          QEB_REPORT_ASSERT("*Count < Limit");
          Spool::Report(kSpool_Failure, "QebScript::ToHexBuffer : Buffer overflow - aborted\n");
          return E_FAIL;
        }
        const std::string piece = text.substr(i, end - i);
        // Only the low eight bits are kept, so "1FF" is stored as FF. The piece is copied first
        // because the conversion needs a terminated string that ends at the comma.
        if (pBuffer) pBuffer[position] = uint8_t(uint32_t(Strtol32(piece.c_str(), nullptr, 16)) & 0xFF);
        ++position;
      }
      // Steps over the comma. After the last piece this is size() + 1, which also ends the loop.
      i = end + 1;
    }
    return S_OK;
  });
}

HRESULT SetText(Datum* pRoot, const char* pszPath, const char* pszText) {
  return WritePath(pRoot, pszPath, "SetText", [&](Datum* n) {
    n->SetValueText(pszText);
    return S_OK;
  });
}

HRESULT SetBool(Datum* pRoot, const char* pszPath, bool bValue) {
  return WritePath(pRoot, pszPath, "SetBool", [&](Datum* n) {
    n->SetValueText(bValue ? "true" : "false");
    return S_OK;
  });
}

HRESULT SetNumber(Datum* pRoot, const char* pszPath, uint32_t uValue) {
  return WritePath(pRoot, pszPath, "SetNumber", [&](Datum* n) {
    Token t;
    // The number is formatted into a local token first, so a failed PrintF leaves the node's old
    // value in place.
    HRESULT hr = t.PrintF(kToken_Unsigned, "%u", uValue);
    if (FAILED(hr)) return hr;
    n->SetValue(t);
    return S_OK;
  });
}

HRESULT SetNumber(Datum* pRoot, const char* pszPath, uint8_t uValue) {
  return SetNumber(pRoot, pszPath, static_cast<uint32_t>(uValue));
}

HRESULT SetNumber(Datum* pRoot, const char* pszPath, float fValue) {
  return WritePath(pRoot, pszPath, "SetNumber", [&](Datum* n) {
    Token t;
    // "%f" writes six decimals: 0.1f becomes 0.100000, and 0.0000001f becomes 0.000000, so very
    // small values do not survive being stored.
    HRESULT hr = t.PrintF(kToken_Real, "%f", double(fValue));
    if (FAILED(hr)) return hr;
    n->SetValue(t);
    return S_OK;
  });
}

// ---------------------------------------------------------------------------
// Getters by child names
// ---------------------------------------------------------------------------

Datum* Lookup(const Datum* pRoot, const char* pszName1, const char* pszName2, const char* pszName3,
              const char* pszName4) {
  if (!pRoot) {
    QEB_REPORT_ASSERT("pRoot");
    return nullptr;
  }
  // The walk starts at the root, which is therefore the result if all names are null. The cast
  // lets one function serve readers and callers that want to change the node found, even though
  // the root comes in as const.
  Datum* pNode = const_cast<Datum*>(pRoot);
  for (const char* name : {pszName1, pszName2, pszName3, pszName4}) {
    if (!name) continue;
    pNode = pNode->FindChild(name, nullptr);
    if (!pNode) return nullptr;
  }
  return pNode;
}

bool GetBool(const Datum* pRoot, const char* pszName1, const char* pszName2, const char* pszName3,
             const char* pszName4) {
  bool b = false;
  // A missing child quietly gives false here. A null root is asserted inside Lookup, so it needs
  // no check of its own.
  if (const Datum* p = Lookup(pRoot, pszName1, pszName2, pszName3, pszName4)) p->GetValue().ToBool(b);
  return b;
}

float GetFloat(const Datum* pRoot, const char* pszName1, const char* pszName2, const char* pszName3,
               const char* pszName4) {
  float f = 0.0f;
  const Datum* Thing = pRoot ? Lookup(pRoot, pszName1, pszName2, pszName3, pszName4) : nullptr;
  if (!pRoot) QEB_REPORT_ASSERT("pRoot");
  // Unlike GetBool and GetString, a missing child is asserted, because NumberOf receives null; the
  // result is then still 0. A null root asserts twice, once for pRoot and once for Thing.
  NumberOf(Thing, f);
  return f;
}

uint32_t GetUint32(const Datum* pRoot, const char* pszName1, const char* pszName2, const char* pszName3,
                   const char* pszName4) {
  uint32_t u = 0;
  const Datum* Thing = pRoot ? Lookup(pRoot, pszName1, pszName2, pszName3, pszName4) : nullptr;
  if (!pRoot) QEB_REPORT_ASSERT("pRoot");
  NumberOf(Thing, u);
  return u;
}

XString GetString(const Datum* pRoot, const char* pszName1, const char* pszName2, const char* pszName3,
                  const char* pszName4) {
  XString s;
  if (const Datum* p = Lookup(pRoot, pszName1, pszName2, pszName3, pszName4)) s = p->GetValueText();
  return s;
}

// ---------------------------------------------------------------------------
// Inserters
// ---------------------------------------------------------------------------

Datum* InsertText(Datum* pNode, const char* pszName, const char* pszText) {
  if (!pNode) return nullptr;
  return pNode->Insert(pszName, pszText);
}

Datum* InsertBool(Datum* pNode, const char* pszName, bool bValue) {
  if (!pNode) return nullptr;
  return pNode->Insert(pszName, bValue ? "true" : "false");
}

Datum* InsertNumber(Datum* pNode, const char* pszName, uint32_t uValue) {
  if (!pNode) return nullptr;
  Token t;
  // A failed format returns null before Insert, so no child with an incomplete value is added.
  if (FAILED(t.PrintF(kToken_Unsigned, "%u", uValue))) return nullptr;
  return pNode->Insert(pszName, t);
}

Datum* InsertNumber(Datum* pNode, const char* pszName, uint64_t uValue) {
  if (!pNode) return nullptr;
  Token t;
  // The cast makes the argument match %llu on platforms where uint64_t is unsigned long.
  if (FAILED(t.PrintF(kToken_Unsigned, "%llu", static_cast<unsigned long long>(uValue)))) return nullptr;
  return pNode->Insert(pszName, t);
}

Datum* InsertFloat(Datum* pNode, const char* pszName, float fValue) {
  if (!pNode) return nullptr;
  Token t;
  if (FAILED(t.PrintF(kToken_Real, "%f", double(fValue)))) return nullptr;
  return pNode->Insert(pszName, t);
}

}  // namespace QebScript
