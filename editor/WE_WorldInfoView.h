// The editor pane of the loaded world's base information, in one group,
// "World Base Information": the name, the theme, and in the restricted
// user editor the description and the cavern flag, in the full editor the
// seed and the world context. Each edit writes into the world system at
// once, marks the world changed and re-primes the scene pane; choosing a
// theme also loads the theme's stored environment into the world, rebuilds
// the environment pane and brings the cavern borders in line.
#pragma once

#include "editor/WE_PropertySheetView.h"

class WE_WorldInfoView : public WE_PropertySheetView {
  Q_OBJECT

 public:
  explicit WE_WorldInfoView(QWidget* pParent);

  void BuildProperties();

  // A seed's text as stored: unsigned 32-bit decimal, 0 for text that is
  // no such number.
  static uint32_t SeedFromText(const QString& text);
  // The shown entry of a theme name: the localised text of
  // "Gui.Theme.Name." and the name with its first letter upper-cased (the
  // key itself when there is no text).
  static QString ThemeEntry(const QString& name);

 protected:
  void itemChanged(QtBrowserItem* pItem) override;

 private:
  void AddThemeRow(QtProperty* pGroup);
  static void ApplyTheme(QWidget* pWindow, const QString& name);
  static void ApplyCavern(QWidget* pWindow, bool bIsCavern);
};
