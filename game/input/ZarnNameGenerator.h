// The random creature names: the list the game draws names from, read from
// "scripts:/Scripts/ZarnNames.txt" on first use. A least form: one list for
// every language (it says so once when it is read).
#pragma once

#include <cstdint>

#include "qeb/xbase/XString.h"

namespace QebScript {
class Datum;
}

namespace ZarnNameGenerator {

// Whether the name is one of the random names, byte for byte.
bool IsRandomName(const char* pszName);
// Random name n (counted round the list); empty when there are none.
XString GetName(uint32_t uIndex);
uint32_t GetNameCount();
// Reads the names from a "ZarnNames" tree ("Name" children) in place of
// the file's; null empties the list. The next use after Reset reads the
// file again.
void Load(const QebScript::Datum* pNames);
void Reset();

}  // namespace ZarnNameGenerator
