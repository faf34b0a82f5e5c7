// Lip-sync data of an audio group: for each event of the group, one
// lip-sync id per variation of the event.
//
// The ".lsd" text: lines separated by "\n" (a carriage return before it
// stays part of the line and simply ends a number); "<name>" opens an entry,
// whose event path is the text after it up to the next "<"; each following
// line is one id as an unsigned number in C notation (decimal, "0x"
// hexadecimal, "0" octal; a line without digits is 0); ";" closes the entry.
// Lines outside an entry that do not open one are skipped; an empty line or
// the end of the data ends the text. At most kMaxFileBytes - 1 bytes are
// read, and each line is taken to at most kMaxLine bytes.
//
// On a machine with the sound designer's project (an XML-like text of event
// groups, events and their sounds with positions), the data is built from it:
// the sounds of an event, at positions in [0, 1), are the variations in
// order of trunc(position x (count + 0.03)); a variation's id is the hash
// of its sound's name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "qeb/xbase/QebDefs.h"

struct LipSyncEntry {
  std::string m_EventPath;
  std::vector<uint32_t> m_Ids;
};

namespace XLipSync {

inline constexpr size_t kMaxFileBytes = 5096;
inline constexpr size_t kMaxLine = 511;

// Reads the text into entries (emptied first): S_OK, or E_FAIL when an entry
// is open at its end (the entries read so far stay, the last one without
// its closing line).
HRESULT ReadText(const char* pData, size_t uSize, std::vector<LipSyncEntry>& entries);
// Reads the file (through the data door): its first kMaxFileBytes bytes at
// most, reported when it holds that many or more. E_FAIL when it does not
// open.
HRESULT ReadFile(const std::string& strFile, std::vector<LipSyncEntry>& entries);
// One entry as the writer writes it: "<name>PATH</name>\n", an id a line,
// ";\n".
std::string WriteEntry(const LipSyncEntry& entry);
// h = 5381; h = (h x 33) XOR c for each byte, in 32 bits.
uint32_t NameHash(const char* pszName);
// The variations of an event's sounds: sound names and their positions in
// the order listed; a variation no sound falls in has no id.
std::vector<uint32_t> VariationIds(const std::vector<std::string>& names, const std::vector<float>& positions);
// Builds the group's entries from the sound designer's project, writing the
// text to pOut when given. S_OK when the group was found and read to its
// end.
HRESULT BuildFromProject(FILE* pProject, const std::string& strGroupPath, std::vector<LipSyncEntry>& entries,
                         FILE* pOut);

}  // namespace XLipSync
