// The creature name list is a localised text: any bytes up to 1 MB as the
// list. Every name is handed out once a round, each is found again as a
// random name, and the buffer never holds more than the text.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "game/input/ZarnNameGenerator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  // The text ends at its first zero byte, as the text library gives it.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string list = text.substr(0, text.find('\0'));
  ZarnNameGenerator generator;
  generator.Load(list.c_str(), size > 0 ? data[0] : 0u);
  uint32_t uCommas = 0;
  for (char c : list) uCommas += c == ',' ? 1u : 0u;
  if (generator.GetNameCount() != uCommas + 1) std::abort();
  // One round, bounded by the list (the names are compared when short).
  std::multiset<std::string> drawn;
  const uint32_t uCheck = generator.GetNameCount() < 4096 ? generator.GetNameCount() : 0;
  for (uint32_t i = 0; i < uCheck; ++i) {
    const XString name = generator.NextName();
    if (!generator.HasName(name.c_str())) std::abort();
    drawn.insert(name.c_str());
  }
  if (uCheck != 0) {
    std::multiset<std::string> expected;
    size_t from = 0;
    for (;;) {
      const size_t comma = list.find(',', from);
      expected.insert(list.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
    if (drawn != expected) std::abort();
  }
  return 0;
}
