// Building data trees from JSON documents, so that answers of web services
// are read with the same accessors as script data files.
#pragma once

#include <cstdint>

#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebDefs.h"

namespace Json {
class Value;
}

namespace QebScript {

// Parses the text (comments allowed) and adds it below parent with
// FromJson. E_FAIL, adding nothing, for a null parent or text, an empty
// text, text that does not parse or nesting deeper than Datum::kMaxNesting.
HRESULT FromJsonText(Datum* pParent, const char* pszName, const char* pszText, uint32_t nLength);

// Adds a value below parent: objects and null become a child named name
// (or parent itself for a null name) holding the members in ascending byte
// order of their names; arrays the same with elements named Index0,
// Index1...; strings, integers (their low 32 bits, unsigned) and reals
// (as 32-bit floats) become typed children; booleans add nothing.
// E_FAIL only for nesting deeper than Datum::kMaxNesting.
HRESULT FromJson(Datum* pParent, const char* pszName, const Json::Value& value);

}  // namespace QebScript
