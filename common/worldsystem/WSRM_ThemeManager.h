// The themes of the world resource manager: up to 1,000 themes, each in the
// slot of its index, read at start-up from the JSON theme file
// "wsthemes.thm" of the system folder and written back for the editor.
// Names are compared without case; "shared" names no theme.
//
// The theme file:
//   "system": {"title": "Zarns P.Q.X ThemeManager System File",
//              "version": 1.0, "loopCount": highest used index + 1}
//   "list":   {"Theme_[i]": {"WSIDBase": {"m_ID": id}, "WSRM_Theme": {...}}}
#pragma once

#include <cstdint>
#include <memory>

#include "qeb/xbase/XUID.h"

class WSRM_Theme;

class WSRM_ThemeManager {
 public:
  static constexpr uint32_t kMaxThemes = 1000;
  // The id allocator's size (two more than there are slots: indices 1,000
  // and 1,001 are refused).
  static constexpr uint32_t kUIDCount = 1002;
  static constexpr const char* kFileName = "wsthemes.thm";
  static constexpr const char* kTitle = "Zarns P.Q.X ThemeManager System File";

  WSRM_ThemeManager();
  virtual ~WSRM_ThemeManager();
  WSRM_ThemeManager(const WSRM_ThemeManager&) = delete;
  WSRM_ThemeManager& operator=(const WSRM_ThemeManager&) = delete;

  // The id allocator, no themes, loaded; false (reported) when the
  // allocator cannot be made.
  bool Initialise();
  virtual void Shutdown();
  // Reads the theme file of the system folder through the engine's storage;
  // false when it cannot be read or parsed, or a theme fails to read (the
  // themes read so far stay).
  virtual bool SerialiserIn(const char* pszFileName);
  // The same on a theme file's text (pszName names it in messages).
  bool ReadThemes(const char* pText, size_t uSize, const char* pszName);
  // Writes every theme to the theme file of the system folder.
  virtual bool SerialiserOut(const char* pszFileName);
  // The theme file's styled JSON text; false when a theme fails to write.
  bool WriteThemes(std::string& strText) const;

  void Clear();
  // A theme under the id's index, or the lowest free index for index 0;
  // null (reported) when no index is free or the index is 1,000 or more.
  WSRM_Theme* CreateTheme(uint32_t uID);
  // A new theme of the name at the lowest free index; the index, 0 when
  // none is free.
  uint32_t AddTheme(const char* pszName);
  bool RemoveTheme(WSRM_Theme* pTheme);
  WSRM_Theme* GetTheme(uint32_t uIndex) const;
  // The first theme of the name (any case); null for "shared" (no
  // warning) and, warned, for an unknown name.
  WSRM_Theme* FindThemeByName(const char* pszName) const;
  int32_t FindThemeIndexByName(const char* pszName) const;
  uint32_t GetThemeIDByName(const char* pszName) const;
  const char* GetThemeName(uint32_t uIndex) const;
  // Used themes.
  uint32_t GetThemeCount() const;
  // The highest used index + 1.
  uint32_t GetLoopCount() const;
  bool IsLoaded() const { return m_bLoaded; }

 private:
  int32_t FindIndex(const char* pszName, bool bWarn) const;

  bool m_bLoaded = false;
  XUID m_uid;
  std::unique_ptr<WSRM_Theme* []> m_pThemes;
};
