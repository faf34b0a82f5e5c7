#include "common/ui/FM_FontManager.h"

FM_FontManager* FM_FontManager::GetInstance() {
  static FM_FontManager s_Manager;
  return &s_Manager;
}

bool FM_FontManager::Initialise(int32_t iPageSize) {
  if (iPageSize < 64 || iPageSize > 8192 || (iPageSize & (iPageSize - 1)) != 0) return false;
  m_iPageSize = iPageSize;
  m_bInitialised = true;
  return true;
}

bool FM_FontManager::AddFont(const char* pszFace, int32_t iPixelSize, int32_t iId) {
  if (!m_bInitialised || !pszFace || !*pszFace || iPixelSize < 1 || FindFontById(iId)) return false;
  m_Fonts.push_back(Font{pszFace, iPixelSize, iId});
  return true;
}

const FM_FontManager::Font* FM_FontManager::FindFontById(int32_t iId) const {
  for (const Font& rFont : m_Fonts)
    if (rFont.iId == iId) return &rFont;
  return nullptr;
}

void FM_FontManager::Shutdown() {
  m_Fonts.clear();
  m_uDefault = 0;
  m_bInitialised = false;
}
