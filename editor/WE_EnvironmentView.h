// The editor pane of the loaded world's environment: fog, the water's look
// (wave scale and speed, multipliers, colours), the test wind and its
// minimum, and the sky-box and wind-speck mesh names, in two groups,
// "General" and "Water". Every editable row writes into the world system
// at once; each edit is logged, marks the world changed and re-primes the
// scene pane.
//
// Vector rows show the stored value times 100. Their summary row ("Scale
// /100 ", "Speed / 100") follows each edit in place. A rebuild asked for
// while a change of this pane is being handled runs from the event loop,
// so the row and the action still running are never destroyed under them.
#pragma once

#include "editor/WE_PropertySheetView.h"

class WS_Environment;
class WS_WaterGeomManager;

class WE_EnvironmentView : public WE_PropertySheetView {
  Q_OBJECT

 public:
  explicit WE_EnvironmentView(QWidget* pParent);

  // The whole pane from the current environment: "General", then "Water".
  void AddGeneralProperties();
  // Appends the "Water" group after the rows shown.
  void AddWaterProperties();
  // A rebuild is waiting for the event loop.
  bool IsRebuildPending() const { return m_bRebuildPending; }

 protected:
  void itemChanged(QtBrowserItem* pItem) override;

 private:
  static WS_WaterGeomManager& Water();
  static WS_Environment& Environment();
  // A row made and given its value, tool tip and step (0: none) or
  // read-only flag, then put under pParent: nothing of the making is
  // reported as an edit.
  QtVariantProperty* AddRow(QtProperty* pParent, int iType, const char* pszName, const QVariant& value,
                            const char* pszToolTip = nullptr, double dStep = 0.0, bool bReadOnly = false);
  QtVariantProperty* AddFloatRow(QtProperty* pParent, const char* pszName, float WS_Environment::* pField);
  void AddVectorRows(QtProperty* pWater, const char* pszName, bool bScale);
  void AddColorRows(QtProperty* pWater, const char* pszName, const QVariant& summary, bool bAmbient);
  // The summary row's text changed without an edit being reported.
  void SetSummary(QtVariantProperty* pSummary, const QString& text);

  bool m_bRebuildPending = false;
  bool m_bSettingSummary = false;
};
