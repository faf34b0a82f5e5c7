// Reads arbitrary text as a theme file: the read ends, every theme sits in
// the slot of its index with the theme type, and what the manager then
// writes reads back to the same themes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_Theme.h"
#include "common/worldsystem/WSRM_ThemeManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 1u << 20) return 0;
  WSRM_ThemeManager themes;
  themes.Initialise();
  themes.ReadThemes(reinterpret_cast<const char*>(pData), uSize, "fuzz.thm");
  for (uint32_t i = 0; i < WSRM_ThemeManager::kMaxThemes; ++i) {
    const WSRM_Theme* pTheme = themes.GetTheme(i);
    if (pTheme && (pTheme->GetID().GetIndex() != i || pTheme->GetID().GetType() != WSRM_Theme::kThemeType))
      std::abort();
  }
  std::string strText;
  if (!themes.WriteThemes(strText)) std::abort();
  WSRM_ThemeManager again;
  again.Initialise();
  if (!again.ReadThemes(strText.data(), strText.size(), "again.thm")) std::abort();
  if (again.GetThemeCount() != themes.GetThemeCount()) std::abort();
  std::string strAgain;
  if (!again.WriteThemes(strAgain) || strAgain != strText) std::abort();
  WSRM_System::DestroyInstance();
  return 0;
}
