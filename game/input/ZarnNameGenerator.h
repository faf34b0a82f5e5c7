// Random creature names for the team editor, and stand-ins for creature
// names that the online text check rejects.
//
// The names are the localised text "Gui.RandomZarnNames", split at its
// commas (not trimmed: spaces around a comma stay in the names, and two
// commas together give an empty name). The list is shuffled once when it is
// loaded and then handed out in that order, from the start again after the
// last. The shuffle is seeded from the clock, so the order differs from run
// to run; it never reaches the match simulation.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xbase/XString.h"

class ZarnNameGenerator {
 public:
  // The program's generator, made and loaded from the localised list on
  // first use.
  static XString GetNextName();
  // Whether the text is one of the names, exactly (byte-wise, case-sensitive).
  static bool IsRandomName(const char* pszText);
  // The program's generator made from this list in place of the localised
  // one (tests, tools without a text library).
  static void Install(const char* pszNames, uint32_t uSeed);
  // Drops the program's generator; the next call loads it again.
  static void Shutdown();

  ZarnNameGenerator() = default;
  ZarnNameGenerator(const ZarnNameGenerator&) = delete;
  ZarnNameGenerator& operator=(const ZarnNameGenerator&) = delete;

  // Splits and shuffles a comma-separated list with a generator seeded with
  // uSeed. A generator loads once; a second load is reported and ignored.
  void Load(const char* pszNames, uint32_t uSeed);
  bool IsLoaded() const { return !m_AllNames.empty(); }
  uint32_t GetNameCount() const { return m_uNameCount; }
  // The name at the next index; the index then moves on, wrapping after the
  // last name. Empty before a load.
  XString NextName();
  bool HasName(const char* pszText) const;

 private:
  uint32_t m_uNameCount = 0;
  uint32_t m_uNextIndex = 0;
  // The list's text with each comma made a terminating zero.
  std::vector<char> m_AllNames;
  // The names in shuffled order, pointing into m_AllNames.
  std::vector<const char*> m_ShuffledList;
};
