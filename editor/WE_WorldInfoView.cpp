/*
 * Turns the loaded world's settings into editable rows and writes edits back. BuildProperties
 * makes the rows and ties a SetAction closure to each; the group joins the sheet only when it is
 * complete. A later edit reaches itemChanged, which runs the row's closure and then marks the
 * world and primes the scene. The closures call Info() again at edit time, so they write to
 * whatever world info the system returns then.
 */
#include "editor/WE_WorldInfoView.h"

#include <json/value.h>

#include <QDebug>
#include <QStringList>

#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_Theme.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "common/worldsystem/WS_System.h"
#include "editor/WE_EnvironmentView.h"
#include "editor/WE_PaneHost.h"
#include "editor/propertybrowser/QtVariantProperty.h"
#include "shell/QtShell_Editor.h"

namespace {
WS_WorldInfo& Info() { return WS_System::GetInstance()->GetWorldInfo(); }
QString FromLocal(const XString& text) { return QString::fromLocal8Bit(text.c_str()); }
// Goes through the local 8-bit encoding, so a character that encoding lacks does not survive the
// round trip.
XString ToLocal(const QString& text) { return XString(text.toLocal8Bit().constData()); }
}  // namespace

WE_WorldInfoView::WE_WorldInfoView(QWidget* pParent) : WE_PropertySheetView(pParent) {}

// Blanks around the number are dropped, so " 42 " gives 42, while "4294967296" is one past the
// 32-bit range and gives 0. The result alone cannot tell a typed 0 from bad text.
uint32_t WE_WorldInfoView::SeedFromText(const QString& text) {
  bool bOk = false;
  const uint32_t uSeed = text.trimmed().toUInt(&bOk);
  return bOk ? uSeed : 0;
}

QString WE_WorldInfoView::ThemeEntry(const QString& name) {
  QString capitalised = name;
  // The first character may only be indexed when there is one. "desert" becomes "Desert", giving
  // the key "Gui.Theme.Name.Desert"; later letters keep their case.
  if (!capitalised.isEmpty()) capitalised[0] = capitalised[0].toUpper();
  const QString key = QStringLiteral("Gui.Theme.Name.") + capitalised;
  return QtShell_Editor::GetEditorText(key.toUtf8().constData());
}

void WE_WorldInfoView::BuildProperties() {
  Clear();
  const bool bUser = WE_PaneHost::IsRestrictedUserEditor();
  WS_WorldInfo& info = Info();
  QtVariantProperty* pGroup =
      m_VariantManager.addProperty(QtVariantPropertyManager::groupTypeId(), tr("World Base Information"));

  auto addText = [&](const char* pszName, const char* pszTip, const QString& value) {
    QtVariantProperty* pRow = m_VariantManager.addProperty(QVariant::String, tr(pszName));
    pRow->setValue(value);
    pRow->setToolTip(tr(pszTip));
    pGroup->addSubProperty(pRow);
    return pRow;
  };
  QtVariantProperty* pName = addText("Name", "Name of the world.", FromLocal(info.m_WorldName));
  // The closure holds the row pointer, so it must not run after the row is deleted.
  SetAction(pName, [pName] { Info().m_WorldName = ToLocal(pName->value().toString()); });
  if (bUser) {
    QtVariantProperty* pDesc = addText("Description", "Description of the world.", FromLocal(info.m_WorldUserDesc));
    SetAction(pDesc, [pDesc] { Info().m_WorldUserDesc = ToLocal(pDesc->value().toString()); });
  } else {
    QtVariantProperty* pSeed = addText("Seed", "Seed of the world.", QString::number(info.m_uSeed));
    SetAction(pSeed, [pSeed] { Info().m_uSeed = SeedFromText(pSeed->value().toString()); });
  }
  AddThemeRow(pGroup);
  if (bUser) {
    QtVariantProperty* pCavern = m_VariantManager.addProperty(QVariant::Bool, tr("Is Cavern"));
    pCavern->setValue(info.m_bIsCavern);
    pCavern->setToolTip(tr("Whether this landscape is a Cavern."));
    pGroup->addSubProperty(pCavern);
    SetAction(pCavern, [this, pCavern] { ApplyCavern(WE_PaneHost::GetEditorWindow(this), pCavern->value().toBool()); });
  } else {
    QtProperty* pContext = m_EnumManager.addProperty(QStringLiteral("Context"));
    QStringList names;
    for (const auto& context : info.m_WorldContexts) names.append(FromLocal(context.second));
    m_EnumManager.setEnumNames(pContext, names);
    m_EnumManager.setValue(pContext, static_cast<int>(info.m_uCurrentWorldContext));
    pGroup->addSubProperty(pContext);
    SetAction(pContext, [this, pContext] {
      const int iIndex = m_EnumManager.value(pContext);
      // A negative index means no choice; cast to unsigned, -1 would be stored as 4294967295.
      if (iIndex >= 0) Info().m_uCurrentWorldContext = static_cast<uint32_t>(iIndex);
    });
  }
  // Added last on purpose: until now the rows have no browser items, so the setValue calls above
  // do not reach itemChanged and are not taken for edits.
  addProperty(pGroup);
  QStringList rows;
  for (const QtProperty* pRow : pGroup->subProperties()) rows.append(pRow->propertyName());
  qDebug().noquote() << QStringLiteral("WE_WorldInfoView: world \"%1\" shown in %2 rows: %3")
                            .arg(FromLocal(info.m_WorldName))
                            .arg(rows.size())
                            .arg(rows.join(QStringLiteral(", ")));
}

// Builds two lists in step: names holds the theme names used for lookup, entries the localised
// texts shown. An index chosen in the row is therefore valid for both.
void WE_WorldInfoView::AddThemeRow(QtProperty* pGroup) {
  QStringList names;
  QStringList entries;
  const WSRM_ThemeManager& themes = WSRM_System::GetInstance()->GetThemeManager();
  for (uint32_t i = 0; i < themes.GetLoopCount(); ++i) {
    const WSRM_Theme* pTheme = themes.GetTheme(i);
    // Skipped slots make the list index differ from i: with slots A, null, B, theme B has i = 2
    // but list index 1.
    if (!pTheme) continue;
    names.append(QString::fromUtf8(pTheme->GetName()));
    entries.append(ThemeEntry(names.last()));
  }
  const QString worldTheme = FromLocal(Info().GetThemeName());
  // If no name matches the world's theme, the first entry is shown; nothing is written to the
  // world here.
  int iCurrent = 0;
  for (int i = 0; i < names.size(); ++i) {
    if (names[i].compare(worldTheme, Qt::CaseInsensitive) == 0) iCurrent = i;
  }
  QtProperty* pTheme = m_EnumManager.addProperty(QStringLiteral("Theme"));
  m_EnumManager.setEnumNames(pTheme, entries);
  m_EnumManager.setValue(pTheme, iCurrent);
  pGroup->addSubProperty(pTheme);
  // The closure keeps its own copy of names, so the index still fits the shown entries if the
  // theme manager's list changes later.
  SetAction(pTheme, [this, pTheme, names] {
    const int iIndex = m_EnumManager.value(pTheme);
    if (iIndex >= 0 && iIndex < names.size()) ApplyTheme(WE_PaneHost::GetEditorWindow(this), names[iIndex]);
  });
}

// The name is stored before the theme is looked up, so it stays set even when the theme is not
// found or carries no settings.
void WE_WorldInfoView::ApplyTheme(QWidget* pWindow, const QString& name) {
  const XString local = ToLocal(name);
  Info().SetThemeName(local, true);
  const WSRM_Theme* pTheme = WSRM_System::GetInstance()->GetThemeManager().FindThemeByName(local.c_str());
  // Only a stored settings object is read; anything else leaves the
  // environment and the borders as they are.
  if (!pTheme || !pTheme->GetEnvironmentInfo().isObject()) return;
  // Must come before the pane is rebuilt below, so that the pane is filled after the new settings
  // are in. It needs no window, unlike the steps after it.
  WS_System::GetInstance()->GetWaterGeomManager().GetEnvironment().SerialiserIn(pTheme->GetEnvironmentInfo());
  if (!pWindow) return;
  if (WE_EnvironmentView* pEnvironment = WE_PaneHost::GetEnvironmentView(pWindow)) pEnvironment->AddGeneralProperties();
  WE_PaneHost::UpdateCavernWorldNodes(pWindow);
}

// The flag is recorded as overridden even when the value stays the same; the borders are updated
// only on a real change.
void WE_WorldInfoView::ApplyCavern(QWidget* pWindow, bool bIsCavern) {
  WS_WorldInfo& info = Info();
  if (info.m_bIsCavern != bIsCavern) {
    info.m_bIsCavern = bIsCavern;
    WE_PaneHost::UpdateCavernWorldNodes(pWindow);
  }
  info.m_bIsCavernOverridden = true;
}

void WE_WorldInfoView::itemChanged(QtBrowserItem* pItem) {
  QtTreePropertyBrowser::itemChanged(pItem);
  // Only rows under a group row are edits of the world.
  const QtBrowserItem* pParent = pItem->parent();
  // The group row itself has no parent and stops here, after the base class has handled its
  // change.
  if (!pParent || m_VariantManager.propertyType(pParent->property()) != QtVariantPropertyManager::groupTypeId()) {
    return;
  }
  const NotifyScope scope(*this);
  // Runs before the world is marked and the scene primed, so both follow the stored edit.
  RunPropertyAction(pItem->property());
  QWidget* pWindow = WE_PaneHost::GetEditorWindow(this);
  WE_PaneHost::MarkWorldChanged(pWindow);
  WE_PaneHost::PrimeSceneView(pWindow);
}
