/*
 * Fills a property sheet with the fog and water settings of the world and writes each edit
 * straight back into them. Building a row gives it its current value and then an action. When the
 * row changes, itemChanged runs that action, marks the world as changed and primes the scene view.
 * The settings stay in the water manager and its environment, and the actions look these up again
 * at each edit. Two states guard against re-entry: a rebuild asked for during a change is queued,
 * and a summary text written by code doesn't count as an edit.
 */
#include "editor/WE_EnvironmentView.h"

#include <QMetaObject>

#include "common/worldsystem/WS_Environment.h"
#include "common/worldsystem/WS_System.h"
#include "common/worldsystem/WS_WaterGeomManager.h"
#include "editor/WE_PaneHost.h"
#include "editor/propertybrowser/QtVariantProperty.h"
#include "shell/QtShell_Logging.h"

namespace {
QString VectorText(float x, float y, float z) { return QString::asprintf("(%.3f, %.3f, %.3f)", x, y, z); }
}  // namespace

// Adds no rows; the sheet stays empty until AddGeneralProperties runs.
WE_EnvironmentView::WE_EnvironmentView(QWidget* pParent) : WE_PropertySheetView(pParent) {}

WS_WaterGeomManager& WE_EnvironmentView::Water() { return WS_System::GetInstance()->GetWaterGeomManager(); }

WS_Environment& WE_EnvironmentView::Environment() { return Water().GetEnvironment(); }

// A null pParent leaves the row unattached, so the caller must hand it to addProperty. A dStep of
// 0 keeps the editor's default step. The value is set before the caller attaches an action, so
// filling the sheet writes nothing back to the world.
QtVariantProperty* WE_EnvironmentView::AddRow(QtProperty* pParent, int iType, const char* pszName,
                                              const QVariant& value, const char* pszToolTip, double dStep,
                                              bool bReadOnly) {
  QtVariantProperty* pRow = m_VariantManager.addProperty(iType, tr(pszName));
  if (iType != QtVariantPropertyManager::groupTypeId()) pRow->setValue(value);
  if (pszToolTip) pRow->setToolTip(tr(pszToolTip));
  if (dStep > 0.0) pRow->setAttribute(QStringLiteral("singleStep"), dStep);
  if (bReadOnly) pRow->setAttribute(QStringLiteral("readOnly"), true);
  if (pParent) pParent->addSubProperty(pRow);
  return pRow;
}

// Takes a pointer to member rather than an address, so the action finds the field in whichever
// environment is current when the edit comes.
QtVariantProperty* WE_EnvironmentView::AddFloatRow(QtProperty* pParent, const char* pszName,
                                                   float WS_Environment::* pField) {
  QtVariantProperty* pRow = AddRow(pParent, QVariant::Double, pszName, double(Environment().*pField));
  SetAction(pRow, [pRow, pField] { Environment().*pField = static_cast<float>(pRow->value().toDouble()); });
  return pRow;
}

void WE_EnvironmentView::AddGeneralProperties() {
  if (IsNotifying()) {
    // Not under the row whose change is being handled: from the event loop.
    if (!m_bRebuildPending) {
      // Further requests during the same change find the flag set and add nothing: three calls
      // lead to one rebuild.
      m_bRebuildPending = true;
      // With this view as the context object, Qt drops the queued call if the view is destroyed
      // first.
      QMetaObject::invokeMethod(
          this,
          [this] {
            // Cleared before the call, so that a rebuild which has to be put off again can queue
            // itself.
            m_bRebuildPending = false;
            AddGeneralProperties();
          },
          Qt::QueuedConnection);
    }
    return;
  }
  // Without this, a second call would add the General and Water groups again below the old ones.
  Clear();
  QtVariantProperty* pGeneral = AddRow(nullptr, QtVariantPropertyManager::groupTypeId(), "General", QVariant());
  addProperty(pGeneral);
  AddFloatRow(pGeneral, "Fog Start", &WS_Environment::m_FogStart);
  AddFloatRow(pGeneral, "Fog End", &WS_Environment::m_FogEnd);
  AddWaterProperties();
}

void WE_EnvironmentView::AddWaterProperties() {
  // Only for the starting values; the actions must not capture this reference.
  WS_Environment& env = Environment();
  QtVariantProperty* pWater = AddRow(nullptr, QtVariantPropertyManager::groupTypeId(), "Water", QVariant());
  addProperty(pWater);

  // The test wind keeps clear of the minimum on its side of zero.
  QtVariantProperty* pWindTest = AddRow(pWater, QVariant::Double, "Wind Test", double(Water().m_fWind), nullptr, 0.05);
  // With a minimum of 0.2, an entry of 0.1 becomes 0.2, -0.05 becomes -0.2 and -0.5 stays. Zero
  // counts as positive and becomes 0.2. Writing the result back to the row can run this action
  // once more, but the corrected value passes unchanged, so the chain ends.
  SetAction(pWindTest, [pWindTest] {
    float v = static_cast<float>(pWindTest->value().toDouble());
    const float m = Environment().m_MinWindModifier;
    if (v < 0.0f && v > -m) {
      v = -m;
    } else if (v >= 0.0f && v < m) {
      v = m;
    }
    Water().m_fWind = v;
    pWindTest->setValue(double(v));
  });

  AddVectorRows(pWater, "Scale /100 ", true);
  AddVectorRows(pWater, "Speed / 100", false);

  QtVariantProperty* pWindMin =
      AddRow(pWater, QVariant::Double, "Wind Min", double(env.m_MinWindModifier), nullptr, 0.01);
  // The minimum is stored first because the test wind's action checks against it: going from 0.2
  // to 0.05 in the other order would push the test wind back to 0.2. Any earlier test wind is
  // replaced, even a negative one.
  SetAction(pWindMin, [pWindMin, pWindTest] {
    Environment().m_MinWindModifier = static_cast<float>(pWindMin->value().toDouble());
    // The test wind's own action follows (a nested change notice).
    pWindTest->setValue(double(Environment().m_MinWindModifier));
  });

  QtVariantProperty* pWireframe = AddRow(pWater, QVariant::Bool, "Wireframe", Water().m_bWireframe);
  SetAction(pWireframe, [pWireframe] { Water().m_bWireframe = pWireframe->value().toBool(); });

  QtVariantProperty* pSpecks = AddRow(pWater, QVariant::String, "Wind Specks File Name",
                                      QString::fromUtf8(env.m_WindSpecksName.c_str()));
  SetAction(pSpecks, [pSpecks] { Water().SetWindSpecksName(XString(pSpecks->value().toString().toUtf8().constData())); });
  QtVariantProperty* pSkybox =
      AddRow(pWater, QVariant::String, "Skybox File Name", QString::fromUtf8(env.m_SkyboxName.c_str()));
  SetAction(pSkybox, [pSkybox] { Water().SetSkyboxName(XString(pSkybox->value().toString().toUtf8().constData())); });

  AddColorRows(pWater, "Ambient Color", VectorText(env.m_AmbientColor.x, env.m_AmbientColor.y, env.m_AmbientColor.z),
               true);
  AddColorRows(pWater, "Fog Color", VectorText(env.m_FogColor.x, env.m_FogColor.y, env.m_FogColor.z), false);

  AddFloatRow(pWater, "Wave Intensity", &WS_Environment::m_FinalNormalMult);
  AddFloatRow(pWater, "Tile Mult A", &WS_Environment::m_TileMultA);
  AddFloatRow(pWater, "Tile Mult B", &WS_Environment::m_TileMultB);
  AddFloatRow(pWater, "Speed Mult A", &WS_Environment::m_SpeedMultA);
  AddFloatRow(pWater, "Speed Mult B", &WS_Environment::m_SpeedMultB);
  AddFloatRow(pWater, "Specular Mult", &WS_Environment::m_SpecularMult);
  AddFloatRow(pWater, "Specular Exp", &WS_Environment::m_SpecularExp);
  AddFloatRow(pWater, "Reflectivity", &WS_Environment::m_Reflectivity);
}

// A summary of the vector and its four components shown times 100; an
// edit stores the component divided by 100 and keeps the others.
void WE_EnvironmentView::AddVectorRows(QtProperty* pWater, const char* pszName, bool bScale) {
  const XVector4f vector = bScale ? Water().GetWaveScale() : Water().GetWaveSpeed();
  // The summary shows x, y and z only; w appears just in its own row, "BMP Y".
  QtVariantProperty* pSummary =
      AddRow(pWater, QVariant::String, pszName, VectorText(vector.x, vector.y, vector.z), nullptr, 0.0, true);
  static const char* const kNames[] = {"NM X", "NM Y", "BMP X", "BMP Y"};
  static const char* const kTips[] = {"Normal map X coord", "Normal map Y coord", "Bump map X coord",
                                      "Bump map Y coord"};
  const float components[] = {vector.x, vector.y, vector.z, vector.w};
  for (int i = 0; i < 4; ++i) {
    // A stored 0.025 shows as 2.5, and typing 3 stores 0.03.
    QtVariantProperty* pRow = AddRow(pSummary, QVariant::Double, kNames[i], double(components[i]) * 100.0, kTips[i]);
    SetAction(pRow, [this, pRow, pSummary, bScale, i] {
      // Read afresh at each edit, since the setter takes the whole vector: one captured at build
      // time would undo earlier edits to the sibling rows.
      XVector4f stored = bScale ? Water().GetWaveScale() : Water().GetWaveSpeed();
      const float fValue = static_cast<float>(pRow->value().toDouble() / 100.0);
      // Must keep the order of kNames and components, as the same index picks from all three.
      float* pComponents[] = {&stored.x, &stored.y, &stored.z, &stored.w};
      *pComponents[i] = fValue;
      if (bScale) {
        Water().SetWaveScale(stored);
      } else {
        Water().SetWaveSpeed(stored);
      }
      SetSummary(pSummary, VectorText(stored.x, stored.y, stored.z));
    });
  }
}

// "Ambient Color" shows the ambient colour as its summary while its
// channels edit the diffuse colour; "Fog Color" is the fog colour
// throughout.
void WE_EnvironmentView::AddColorRows(QtProperty* pWater, const char* pszName, const QVariant& summary,
                                      bool bAmbient) {
  QtVariantProperty* pSummary = AddRow(pWater, QVariant::String, pszName, summary, nullptr, 0.0, true);
  static const char* const kNames[] = {"R", "G", "B"};
  static const char* const kTips[] = {"R Channel", "G Channel", "B Channel"};
  XVector3f WS_Environment::* pColor = bAmbient ? &WS_Environment::m_DiffuseColor : &WS_Environment::m_FogColor;
  for (int i = 0; i < 3; ++i) {
    const XVector3f& color = Environment().*pColor;
    const float channels[] = {color.x, color.y, color.z};
    QtVariantProperty* pRow =
        AddRow(pSummary, QVariant::Double, kNames[i], double(channels[i]), bAmbient ? kTips[i] : nullptr);
    // Unlike the vector rows, this changes one channel in place through a reference, with no
    // scaling and no setter.
    SetAction(pRow, [pRow, pColor, i] {
      XVector3f& stored = Environment().*pColor;
      float* pChannels[] = {&stored.x, &stored.y, &stored.z};
      *pChannels[i] = static_cast<float>(pRow->value().toDouble());
    });
  }
}

// setValue reaches itemChanged before it returns, so the flag need only stand around this one
// call.
void WE_EnvironmentView::SetSummary(QtVariantProperty* pSummary, const QString& text) {
  m_bSettingSummary = true;
  pSummary->setValue(text);
  m_bSettingSummary = false;
}

void WE_EnvironmentView::itemChanged(QtBrowserItem* pItem) {
  // Comes before the summary check so that the browser also updates its display for summary rows.
  QtTreePropertyBrowser::itemChanged(pItem);
  if (m_bSettingSummary) return;
  // Stands until the function returns, so a rebuild requested by the action below is queued and
  // pRow stays valid.
  const NotifyScope scope(*this);
  QtProperty* pRow = pItem->property();
  QtShell_Logging::GetInstance()->Log10("WE_EnvironmentView::itemChanged", "Property: %s",
                                        pRow->propertyName().toLocal8Bit().constData());
  // The action runs before the scene view is primed, so the new value is already stored by then.
  // An edit of "Wind Min" that moves the test wind passes through this function a second time,
  // nested in this call.
  RunPropertyAction(pRow);
  QWidget* pWindow = WE_PaneHost::GetEditorWindow(this);
  WE_PaneHost::MarkWorldChanged(pWindow);
  WE_PaneHost::PrimeSceneView(pWindow);
}
