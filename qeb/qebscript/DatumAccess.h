// Typed access to data trees.
//
// Configuration is read through these functions: each takes a node, a dotted
// path below it and an output, finds the node, converts its value and
// reports a missing entry in one standard way. The first character of the
// path says how much a missing entry matters:
//   "?"   optional: E_FAIL, nothing reported;
//   "+"   required: reported to the spool and asserted;
//   else  expected: reported to the spool.
// In every case the function returns E_FAIL and leaves its output
// unchanged. Results are HRESULTs; the signed 32-bit conversion gives
// S_FALSE on success, so callers test by sign.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebDefs.h"
#include "qeb/xbase/XString.h"

struct XVector2f;
struct XVector3f;
struct XVector4f;
struct XColor3f;
struct XColor4f;
struct XColor3ub;
struct XColor4ub;

namespace QebScript {

// --- path forms ---------------------------------------------------------------
HRESULT AsText(const Datum* pRoot, const char* pszPath, const char*& pszOut);
HRESULT ToBool(const Datum* pRoot, const char* pszPath, bool& bOut);
HRESULT ToNumber(const Datum* pRoot, const char* pszPath, int8_t& nOut);
HRESULT ToNumber(const Datum* pRoot, const char* pszPath, int16_t& nOut);
HRESULT ToNumber(const Datum* pRoot, const char* pszPath, int32_t& nOut);
HRESULT ToNumber(const Datum* pRoot, const char* pszPath, uint8_t& uOut);
HRESULT ToNumber(const Datum* pRoot, const char* pszPath, uint16_t& uOut);
HRESULT ToNumber(const Datum* pRoot, const char* pszPath, uint32_t& uOut);
HRESULT ToNumber(const Datum* pRoot, const char* pszPath, uint64_t& uOut);
HRESULT ToNumber(const Datum* pRoot, const char* pszPath, float& fOut);
HRESULT ToString(const Datum* pRoot, const char* pszPath, XString& strOut);
HRESULT ToGuid(const Datum* pRoot, const char* pszPath, GUID& out);
HRESULT ToVector(const Datum* pRoot, const char* pszPath, XVector2f& out);
HRESULT ToVector(const Datum* pRoot, const char* pszPath, XVector3f& out);
HRESULT ToVector(const Datum* pRoot, const char* pszPath, XVector4f& out);
HRESULT ToColour(const Datum* pRoot, const char* pszPath, XColor3f& out);
HRESULT ToColour(const Datum* pRoot, const char* pszPath, XColor4f& out);
HRESULT ToColour(const Datum* pRoot, const char* pszPath, XColor3ub& out);
HRESULT ToColour(const Datum* pRoot, const char* pszPath, XColor4ub& out);
// The value matched (ignoring case) against the names: index of the match.
HRESULT ToIndex(const Datum* pRoot, const char* pszPath, uint32_t& uIndex, uint32_t uCount,
                const char* const* ppszNames);
HRESULT ToIndex(const Datum* pRoot, const char* pszPath, uint32_t& uIndex, std::initializer_list<const char*> names);
// One element per child; the node must have fewer than uLimit children.
HRESULT ToArray(const Datum* pRoot, const char* pszPath, uint32_t& uCount, uint32_t* pValues, uint32_t uLimit);
HRESULT ToArray(const Datum* pRoot, const char* pszPath, uint32_t& uCount, float* pValues, uint32_t uLimit);
HRESULT ToArray(const Datum* pRoot, const char* pszPath, uint32_t& uCount, XVector3f* pValues, uint32_t uLimit);
// Comma-separated hexadecimal bytes ("0A,ff, 10"), stored from *puCount on
// (from 0 without a count); never more than uLimit bytes.
HRESULT ToHexBuffer(const Datum* pRoot, const char* pszPath, uint32_t* puCount, uint8_t* pBuffer, uint32_t uLimit);

HRESULT SetText(Datum* pRoot, const char* pszPath, const char* pszText);
HRESULT SetBool(Datum* pRoot, const char* pszPath, bool bValue);
HRESULT SetNumber(Datum* pRoot, const char* pszPath, uint32_t uValue);
HRESULT SetNumber(Datum* pRoot, const char* pszPath, uint8_t uValue);
HRESULT SetNumber(Datum* pRoot, const char* pszPath, float fValue);
inline HRESULT SetNumber(Datum* pRoot, const char* pszPath, int nValue) {
  return SetNumber(pRoot, pszPath, static_cast<uint32_t>(nValue));
}

// --- node forms -----------------------------------------------------------------
HRESULT AsText(const Datum* pNode, const char*& pszOut);
HRESULT ToBool(const Datum* pNode, bool& bOut);
HRESULT ToNumber(const Datum* pNode, int8_t& nOut);
HRESULT ToNumber(const Datum* pNode, int16_t& nOut);
HRESULT ToNumber(const Datum* pNode, int32_t& nOut);
HRESULT ToNumber(const Datum* pNode, uint8_t& uOut);
HRESULT ToNumber(const Datum* pNode, uint16_t& uOut);
HRESULT ToNumber(const Datum* pNode, uint32_t& uOut);
HRESULT ToNumber(const Datum* pNode, uint64_t& uOut);
HRESULT ToNumber(const Datum* pNode, float& fOut);
HRESULT ToString(const Datum* pNode, XString& strOut);
HRESULT ToGuid(const Datum* pNode, GUID& out);
HRESULT ToVector(const Datum* pNode, XVector2f& out);
HRESULT ToVector(const Datum* pNode, XVector3f& out);
HRESULT ToVector(const Datum* pNode, XVector4f& out);
HRESULT ToColour(const Datum* pNode, XColor3f& out);
HRESULT ToColour(const Datum* pNode, XColor4f& out);
HRESULT ToColour(const Datum* pNode, XColor3ub& out);
HRESULT ToColour(const Datum* pNode, XColor4ub& out);
HRESULT ToIndex(const Datum* pNode, uint32_t& uIndex, uint32_t uCount, const char* const* ppszNames);
HRESULT ToIndex(const Datum* pNode, uint32_t& uIndex, std::initializer_list<const char*> names);
HRESULT ToArray(const Datum* pNode, uint32_t& uCount, uint32_t* pValues, uint32_t uLimit);
HRESULT ToArray(const Datum* pNode, uint32_t& uCount, float* pValues, uint32_t uLimit);
HRESULT ToArray(const Datum* pNode, uint32_t& uCount, XVector3f* pValues, uint32_t uLimit);

// --- getters by child names -------------------------------------------------------
// Walks up to four child names (a null name is skipped); null when one is
// missing.
Datum* Lookup(const Datum* pRoot, const char* pszName1, const char* pszName2 = nullptr,
              const char* pszName3 = nullptr, const char* pszName4 = nullptr);
bool GetBool(const Datum* pRoot, const char* pszName1, const char* pszName2 = nullptr,
             const char* pszName3 = nullptr, const char* pszName4 = nullptr);
float GetFloat(const Datum* pRoot, const char* pszName1, const char* pszName2 = nullptr,
               const char* pszName3 = nullptr, const char* pszName4 = nullptr);
uint32_t GetUint32(const Datum* pRoot, const char* pszName1, const char* pszName2 = nullptr,
                   const char* pszName3 = nullptr, const char* pszName4 = nullptr);
XString GetString(const Datum* pRoot, const char* pszName1, const char* pszName2 = nullptr,
                  const char* pszName3 = nullptr, const char* pszName4 = nullptr);

// --- inserters: append a new typed child (borrowed), or null ----------------------
Datum* InsertText(Datum* pNode, const char* pszName, const char* pszText);
Datum* InsertBool(Datum* pNode, const char* pszName, bool bValue);
Datum* InsertNumber(Datum* pNode, const char* pszName, uint32_t uValue);
Datum* InsertNumber(Datum* pNode, const char* pszName, uint64_t uValue);
inline Datum* InsertNumber(Datum* pNode, const char* pszName, int nValue) {
  return InsertNumber(pNode, pszName, static_cast<uint32_t>(nValue));
}
Datum* InsertFloat(Datum* pNode, const char* pszName, float fValue);

}  // namespace QebScript
