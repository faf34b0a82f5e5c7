/*
 * Cuts a comma-separated text into names inside its own buffer, shuffles pointers to them and
 * deals them out in a ring. The static calls share one generator, built on first use unless
 * Install has already placed one.
 */
#include "game/input/ZarnNameGenerator.h"

#include <cstring>
#include <memory>

#include "game/gui/GuiHash.h"
#include "game/gui/GuiTextLibImpl.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebTimer.h"
#include "qeb/xbase/XRandom.h"

namespace {

constexpr const char* kNamesKey = "Gui.RandomZarnNames";

std::unique_ptr<ZarnNameGenerator> g_pGenerator;

ZarnNameGenerator& Generator() {
  if (!g_pGenerator) {
    g_pGenerator = std::make_unique<ZarnNameGenerator>();
    // The localised list, or the key itself when the language has none.
    const char* pszNames = Gui::TextLibImpl::Lookup(Gui::Hash(kNamesKey));
    if (pszNames == nullptr) pszNames = kNamesKey;
    const uint64_t uClock = QebGetTicks() ^ QebGetTimeMs();
    // The upper half of the clock value is folded into the lower, so both count towards the 32-bit
    // seed.
    g_pGenerator->Load(pszNames, static_cast<uint32_t>(uClock ^ (uClock >> 32)));
  }
  return *g_pGenerator;
}

}  // namespace

XString ZarnNameGenerator::GetNextName() { return Generator().NextName(); }

bool ZarnNameGenerator::IsRandomName(const char* pszText) { return Generator().HasName(pszText); }

void ZarnNameGenerator::Install(const char* pszNames, uint32_t uSeed) {
  g_pGenerator = std::make_unique<ZarnNameGenerator>();
  g_pGenerator->Load(pszNames, uSeed);
}

void ZarnNameGenerator::Shutdown() { g_pGenerator.reset(); }

void ZarnNameGenerator::Load(const char* pszNames, uint32_t uSeed) {
  if (pszNames == nullptr) {
    QebAssertFailed("ZarnNameGenerator", __LINE__, "names");
    return;
  }
  // The shuffled pointers lead into m_AllNames, so refilling that buffer would leave them
  // dangling.
  if (!m_ShuffledList.empty() || !m_AllNames.empty()) {
    QebAssertFailed("ZarnNameGenerator", __LINE__, "!m_pszShuffledList");
    return;
  }
  const size_t uLength = std::strlen(pszNames);
  // The extra byte is the terminating zero, which ends the last name.
  m_AllNames.assign(pszNames, pszNames + uLength + 1);
  // One name more than commas: "A,B,,C" gives 4, one of them empty. The splitting loop relies on
  // this count to find a comma on each pass.
  uint32_t uCount = 1;
  for (size_t i = 0; i < uLength; ++i)
    if (pszNames[i] == ',') ++uCount;
  m_uNameCount = uCount;
  m_ShuffledList.assign(uCount, nullptr);
  XRandom random;
  random.Seed(uSeed);
  // Inside-out shuffle while splitting: name k goes to a random place j of
  // the first k + 1, and the name that was there moves to k.
  char* pCursor = m_AllNames.data();
  m_ShuffledList[0] = pCursor;
  for (uint32_t k = 1; k < uCount; ++k) {
    char* pComma = std::strchr(pCursor, ',');
    *pComma = '\0';
    pCursor = pComma + 1;
    // For k = 2 and a draw of 7, j is 1: the name at 1 moves to 2 and the new one takes 1.
    const uint32_t j = random.Draw() % (k + 1);
    m_ShuffledList[k] = m_ShuffledList[j];
    m_ShuffledList[j] = pCursor;
  }
  m_uNextIndex = 0;
}

XString ZarnNameGenerator::NextName() {
  if (m_ShuffledList.empty()) return XString();
  XString name(m_ShuffledList[m_uNextIndex]);
  m_uNextIndex = (m_uNextIndex + 1) % m_uNameCount;
  return name;
}

bool ZarnNameGenerator::HasName(const char* pszText) const {
  if (pszText == nullptr) return false;
  for (const char* pszName : m_ShuffledList)
    if (std::strcmp(pszName, pszText) == 0) return true;
  return false;
}
