// The environment pane: its two groups and their rows, the test wind kept
// clear of the minimum, the minimum pulling the test wind along, vector rows
// shown times 100, the ambient colour's channels, the rows not saved with
// the world, and each edit logged, marking the world and re-priming the
// scene pane; a rebuild asked for during an edit runs after it.
#include "editor/WE_EnvironmentView.h"

#include <gtest/gtest.h>

#include <QDoubleSpinBox>

#include "common/worldsystem/WS_Environment.h"
#include "common/worldsystem/WS_WaterGeomManager.h"
#include "editor/propertybrowser/QtVariantProperty.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/editor/WE_PaneTestSupport.h"

namespace {

// Both helpers go through the WS_System singleton, so the tests of this file share one water and
// one environment object. A value set by one test is still there for the next unless the fixture
// puts it back.
WS_WaterGeomManager& Water() { return WS_System::GetInstance()->GetWaterGeomManager(); }
WS_Environment& Env() { return Water().GetEnvironment(); }

class WE_EnvironmentViewTest : public ::testing::Test {
 protected:
  // The shared state is put back before the pane is built, because the rows take their values when
  // the groups are added. The wind of 1 and the wireframe of false are also the starting points
  // later tests move away from.
  WE_EnvironmentViewTest() {
    Env().Reset();
    Water().m_fWind = 1.0f;
    Water().m_bWireframe = false;
    m_pPane = new WE_EnvironmentView(m_Host.pWindow.get());
    m_pPane->AddGeneralProperties();
  }
  // The parent is needed where a name is not unique: "BMP Y" stands under both the scale and the
  // speed row, "R" under both colours. Each call looks the row up again, so no pointer has to be
  // kept across a rebuild.
  QtVariantProperty* Row(const char* pszName, const char* pszParent = nullptr) {
    QtProperty* pParent = pszParent ? m_pPane->FindRow(QString::fromLatin1(pszParent)) : nullptr;
    return m_pPane->GetVariantManager().variantProperty(m_pPane->FindRow(QString::fromLatin1(pszName), pParent));
  }

  wetest::PaneHost m_Host;
  WE_EnvironmentView* m_pPane = nullptr;
};

QStringList Names(const QList<QtProperty*>& rows) {
  QStringList names;
  for (const QtProperty* pRow : rows) names.append(pRow->propertyName());
  return names;
}

}  // namespace

TEST_F(WE_EnvironmentViewTest, ARebuildShowsGeneralAndWaterWhateverWasShownBefore) {
  Row("Fog Start")->setValue(3.0);
  // Taken after the edit above, so that edit's own prime is not counted and the comparison at the
  // end sees the rebuilds alone.
  const int iPrimes = m_Host.pScene->m_iPrimes;
  m_pPane->AddWaterProperties();  // a second "Water" group
  // AddWaterProperties only appends, so the fixture's two groups have become three.
  // AddGeneralProperties then has to drop all three before it lays out its own two, or the count
  // would grow with each call.
  ASSERT_EQ(m_pPane->properties().size(), 3);
  m_pPane->AddGeneralProperties();
  ASSERT_EQ(Names(m_pPane->properties()), (QStringList{"General", "Water"}));
  EXPECT_EQ(Names(m_pPane->properties()[0]->subProperties()), (QStringList{"Fog Start", "Fog End"}));
  const QList<QtProperty*> water = m_pPane->properties()[1]->subProperties();
  // The order is checked too, as the lines below pick rows by position. The blank at the end of
  // "Scale /100 " is part of the name, and a lookup without it does not match.
  EXPECT_EQ(Names(water), (QStringList{"Wind Test", "Scale /100 ", "Speed / 100", "Wind Min", "Wireframe",
                                       "Wind Specks File Name", "Skybox File Name", "Ambient Color", "Fog Color",
                                       "Wave Intensity", "Tile Mult A", "Tile Mult B", "Speed Mult A", "Speed Mult B",
                                       "Specular Mult", "Specular Exp", "Reflectivity"}));
  QStringList withChildren;
  for (const QtProperty* pRow : water) {
    if (!pRow->subProperties().isEmpty()) withChildren.append(pRow->propertyName());
  }
  EXPECT_EQ(withChildren, (QStringList{"Scale /100 ", "Speed / 100", "Ambient Color", "Fog Color"}));
  EXPECT_EQ(Names(water[1]->subProperties()), (QStringList{"NM X", "NM Y", "BMP X", "BMP Y"}));
  EXPECT_EQ(water[1]->subProperties()[2]->toolTip(), QStringLiteral("Bump map X coord"));
  EXPECT_EQ(water[7]->subProperties()[0]->toolTip(), QStringLiteral("R Channel"));
  EXPECT_DOUBLE_EQ(Row("Wind Test")->attributeValue(QStringLiteral("singleStep")).toDouble(), 0.05);
  EXPECT_DOUBLE_EQ(Row("Wind Min")->attributeValue(QStringLiteral("singleStep")).toDouble(), 0.01);
  EXPECT_TRUE(Row("Fog Color")->attributeValue(QStringLiteral("readOnly")).toBool());
  EXPECT_DOUBLE_EQ(Row("Fog Start")->value().toDouble(), 3.0);  // as stored by the edit
  // The rebuilds themselves are no edits.
  EXPECT_EQ(m_Host.pScene->m_iPrimes, iPrimes);
}

TEST_F(WE_EnvironmentViewTest, TheTestWindKeepsClearOfTheMinimumOnItsSide) {
  // With a minimum of 0.2, a typed 0.1 is pushed out to 0.2 and -0.1 to -0.2; zero counts as the
  // positive side and gives 0.2. Values already beyond the minimum stay, 1.5 included, so there is
  // no cap at 1. A negative minimum pushes nothing.
  struct Case {
    float fMinimum;
    double dTyped;
    float fStored;
  } const cases[] = {
      {0.2f, 0.1, 0.2f},  {0.2f, -0.1, -0.2f}, {0.2f, 0.0, 0.2f},   {0.2f, -0.5, -0.5f},
      {0.2f, 0.7, 0.7f},  {0.2f, 1.5, 1.5f},   {-0.3f, 0.1, 0.1f},  {-0.3f, -0.1, -0.1f},
  };
  for (const Case& c : cases) {
    Env().m_MinWindModifier = c.fMinimum;
    // A property reports a change only when its value differs, so the row is first moved off the
    // value to be typed. For a typed 0.0 that is 0.5, for the others 0.0.
    Row("Wind Test")->setValue(c.dTyped == 0.0 ? 0.5 : 0.0);  // somewhere else first
    Row("Wind Test")->setValue(c.dTyped);
    EXPECT_FLOAT_EQ(Water().m_fWind, c.fStored) << c.fMinimum << " " << c.dTyped;
    // The row has to show the corrected value, not the typed one. It holds a double, hence the
    // cast before comparing with the stored float.
    EXPECT_FLOAT_EQ(static_cast<float>(Row("Wind Test")->value().toDouble()), c.fStored) << c.dTyped;
  }
}

TEST_F(WE_EnvironmentViewTest, TheMinimumPullsTheTestWindAlongAndEachEditIsLogged) {
  // 0.9 already lies beyond the new minimum of 0.3, so the drop to 0.3 below shows that the test
  // wind is set to the minimum and not merely kept clear of it.
  Row("Wind Test")->setValue(0.9);
  const int iPrimes = m_Host.pScene->m_iPrimes;
  // Created after the first edit, so the line of that edit is not among those collected.
  wetest::LogLines log("WE_EnvironmentView::itemChanged");
  Row("Wind Min")->setValue(0.3);
  EXPECT_FLOAT_EQ(Env().m_MinWindModifier, 0.3f);
  EXPECT_FLOAT_EQ(Water().m_fWind, 0.3f);
  EXPECT_FLOAT_EQ(static_cast<float>(Row("Wind Test")->value().toDouble()), 0.3f);
  // The change of the test wind is made while the minimum's own edit is handled, so it is logged
  // second. It counts as an edit of its own, which is why two primes are expected below.
  EXPECT_EQ(log.m_Lines, (QStringList{"Property: Wind Min", "Property: Wind Test"}));
  EXPECT_TRUE(m_Host.pWindow->IsWorldChanged());
  EXPECT_TRUE(m_Host.pWindow->windowTitle().startsWith(QLatin1Char('*')));
  EXPECT_EQ(m_Host.pScene->m_iPrimes, iPrimes + 2);
}

TEST_F(WE_EnvironmentViewTest, VectorRowsShowTimes100AndStoreOneComponent) {
  Water().SetWaveScale(XVector4f{1.5f, 0.25f, 0.5f, 0.75f});
  // The scale was set behind the pane's back, so the rows are built again to read it.
  m_pPane->AddGeneralProperties();
  QtVariantProperty* pNmX = Row("NM X", "Scale /100 ");
  EXPECT_DOUBLE_EQ(pNmX->value().toDouble(), 150.0);
  // The summary has only the first three components; the fourth, 0.75 here, is seen in its own row
  // alone.
  EXPECT_EQ(Row("Scale /100 ")->value().toString(), QStringLiteral("(1.500, 0.250, 0.500)"));

  // Typed into the row's own editor.
  m_pPane->show();
  m_pPane->editItem(m_pPane->items(pNmX).front());
  const QList<QDoubleSpinBox*> editors = m_pPane->findChildren<QDoubleSpinBox*>();
  // With exactly one spin box in the pane, front() is certain to be the editor of the row just
  // opened.
  ASSERT_EQ(editors.size(), 1);
  editors.front()->setValue(250.0);
  // 250 is divided by 100 and goes to x as 2.5. The other three are read back because writing one
  // row must not disturb its neighbours.
  const XVector4f stored = Water().GetWaveScale();
  EXPECT_FLOAT_EQ(stored.x, 2.5f);
  EXPECT_FLOAT_EQ(stored.y, 0.25f);
  EXPECT_FLOAT_EQ(stored.z, 0.5f);
  EXPECT_FLOAT_EQ(stored.w, 0.75f);
  // The summary follows in place: still one "Water" group.
  EXPECT_EQ(Row("Scale /100 ")->value().toString(), QStringLiteral("(2.500, 0.250, 0.500)"));
  EXPECT_EQ(m_pPane->properties().size(), 2);

  // 40 becomes 0.4 in the speed's w. The scale has a row of the same name, so its w is checked to
  // have kept 0.75.
  Row("BMP Y", "Speed / 100")->setValue(40.0);
  EXPECT_FLOAT_EQ(Water().GetWaveSpeed().w, 0.4f);
  EXPECT_FLOAT_EQ(Water().GetWaveScale().w, 0.75f);
  EXPECT_EQ(m_pPane->properties().size(), 2);
}

TEST_F(WE_EnvironmentViewTest, AmbientChannelsEditTheDiffuseColourAndFogChannelsTheFog) {
  // The two colours share no value, so each expectation below tells which of them a row reads: the
  // summary shows the ambient 0.2 for green, while the row "G" shows the diffuse 0.8.
  Env().m_AmbientColor = XVector3f{0.1f, 0.2f, 0.3f};
  Env().m_DiffuseColor = XVector3f{0.7f, 0.8f, 0.9f};
  m_pPane->AddGeneralProperties();
  EXPECT_EQ(Row("Ambient Color")->value().toString(), QStringLiteral("(0.100, 0.200, 0.300)"));
  EXPECT_FLOAT_EQ(static_cast<float>(Row("G", "Ambient Color")->value().toDouble()), 0.8f);
  Row("B", "Ambient Color")->setValue(0.5);
  Row("R", "Fog Color")->setValue(0.25);
  EXPECT_FLOAT_EQ(Env().m_DiffuseColor.z, 0.5f);
  EXPECT_FLOAT_EQ(Env().m_AmbientColor.z, 0.3f);
  EXPECT_FLOAT_EQ(Env().m_FogColor.x, 0.25f);
  Row("Specular Exp")->setValue(-4.0);  // stored as typed
  EXPECT_FLOAT_EQ(Env().m_SpecularExp, -4.0f);
}

TEST_F(WE_EnvironmentViewTest, TestWindAndWireframeAreNotSavedButMeshNamesAre) {
  Json::Value before;
  // The whole serialised document is compared, so a change to any saved value would show, whatever
  // its key.
  Env().SerialiserOut(before);
  Row("Wind Test")->setValue(0.85);
  Row("Wireframe")->setValue(true);
  EXPECT_TRUE(Water().m_bWireframe);
  Json::Value after;
  Env().SerialiserOut(after);
  EXPECT_EQ(before, after);

  QebAssertCapture asserts;  // no render system here: the new mesh cannot be made
  Row("Skybox File Name")->setValue(QStringLiteral("NightSky"));
  Row("Wind Specks File Name")->setValue(QStringLiteral("Snow"));
  EXPECT_STREQ(Env().m_SkyboxName.c_str(), "NightSky");
  EXPECT_STREQ(Env().m_WindSpecksName.c_str(), "Snow");
  Json::Value named;
  Env().SerialiserOut(named);
  EXPECT_EQ(named["WS_Environment"]["m_SkyboxName"].asString(), "NightSky");
}

// A rebuild asked for while an edit of this pane is handled (here by the
// scene pane's prime) runs from the event loop, after the edit.
TEST_F(WE_EnvironmentViewTest, ARebuildDuringAnEditWaitsForTheEventLoop) {
  int iRebuildCalls = 0;
  // The callback runs inside setValue and holds a local counter by reference, so it has to be
  // taken off before the test ends.
  m_Host.pScene->m_OnPrime = [&] {
    ++iRebuildCalls;
    m_pPane->AddGeneralProperties();
  };
  QtVariantProperty* pRow = Row("Tile Mult A");
  pRow->setValue(2.0);
  EXPECT_EQ(iRebuildCalls, 1);
  // The edited row's setValue is still running when the rebuild is asked for. Replacing the rows
  // there would destroy the property in use, so the request is only noted.
  EXPECT_TRUE(m_pPane->IsRebuildPending());
  EXPECT_EQ(Row("Tile Mult A"), pRow);  // still the row that was edited
  m_Host.pScene->m_OnPrime = nullptr;
  QCoreApplication::processEvents();
  EXPECT_FALSE(m_pPane->IsRebuildPending());
  // The row is looked up anew, since pRow may not be used once the rebuild has run.
  EXPECT_NE(Row("Tile Mult A"), nullptr);
  EXPECT_DOUBLE_EQ(Row("Tile Mult A")->value().toDouble(), 2.0);
  EXPECT_FLOAT_EQ(Env().m_TileMultA, 2.0f);
}
