// The world-info pane: its rows in each editor run mode, the seed's text,
// the theme entries and the selected theme, a theme choice loading the
// theme's environment into the world and the environment pane, the cavern
// flag, and which changes count as edits of the world.
#include "editor/WE_WorldInfoView.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_Theme.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "common/worldsystem/WS_Environment.h"
#include "common/worldsystem/WS_WaterGeomManager.h"
#include "editor/WE_EnvironmentView.h"
#include "editor/propertybrowser/QtVariantProperty.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/editor/WE_PaneTestSupport.h"

namespace {

// Drives WE_WorldInfoView through its property managers and reads the outcome from the
// process-wide world info, the environment and the counters of the host's view and scene. Info()
// and Themes() reach singletons that outlast a test, so the fixture resets them first. A test then
// sets its run mode, puts any themes and world values in place and only after that calls MakePane,
// because the rows, the theme entries and the selection are worked out while the pane is built.
// The last test sends mouse and key events instead of using the managers.
WS_WorldInfo& Info() { return WS_System::GetInstance()->GetWorldInfo(); }
WSRM_ThemeManager& Themes() { return WSRM_System::GetInstance()->GetThemeManager(); }

class WE_WorldInfoViewTest : public ::testing::Test {
 protected:
  WE_WorldInfoViewTest() {
    Info().ResetToDefaults();
    // Drops themes an earlier test left behind; the tests address themes by position and need the
    // list to start empty.
    Themes().Shutdown();
    Themes().Initialise();
  }
  ~WE_WorldInfoViewTest() override { Themes().Shutdown(); }

  WE_WorldInfoView* MakePane() {
    auto* pPane = new WE_WorldInfoView(m_Host.pWindow.get());
    pPane->BuildProperties();
    return pPane;
  }
  static QStringList RowNames(WE_WorldInfoView& pane) {
    QStringList names;
    if (pane.properties().size() != 1) return names;
    for (const QtProperty* pRow : pane.properties().front()->subProperties()) names.append(pRow->propertyName());
    return names;
  }

  // Made before the constructor's body runs and destroyed after the destructor's, so the themes
  // are shut down while the host still exists.
  wetest::PaneHost m_Host;
};

}  // namespace

TEST_F(WE_WorldInfoViewTest, EachRunModeHasItsRowsUnderOneGroup) {
  struct Case {
    const char* pszArgs;
    QStringList rows;
  } const cases[] = {
      {"zarns /RUNMODE:USER_EDITOR", {"Name", "Description", "Theme", "Is Cavern"}},
      {"zarns /RUNMODE:EDITOR", {"Name", "Seed", "Theme", "Context"}},
  };
  for (const Case& c : cases) {
    const wetest::RunMode mode(c.pszArgs);
    WE_WorldInfoView* pPane = MakePane();
    ASSERT_EQ(pPane->properties().size(), 1) << c.pszArgs;
    EXPECT_EQ(pPane->properties().front()->propertyName(), QStringLiteral("World Base Information"));
    EXPECT_EQ(RowNames(*pPane), c.rows) << c.pszArgs;
    EXPECT_EQ(pPane->FindRow(QStringLiteral("Name"))->toolTip(), QStringLiteral("Name of the world."));
    EXPECT_FALSE(m_Host.pWindow->IsWorldChanged()) << "building is no edit";
    delete pPane;
  }
}

// The edges: 4294967295 is the largest seed, and 2147483648 the first that a signed 32-bit reading
// would lose. Text that is no number in range gives 0, so "-1" does not wrap to 4294967295; blanks
// around the digits are ignored.
TEST_F(WE_WorldInfoViewTest, TheSeedIsReadAsUnsigned32BitDecimal) {
  struct Case {
    const char* pszText;
    uint32_t uSeed;
  } const cases[] = {
      {"abc", 0},          {"12345", 12345},         {"2147483648", 2147483648u}, {"4294967295", 4294967295u},
      {"4294967296", 0},   {"-1", 0},                {"", 0},                    {" 77 ", 77},
  };
  const wetest::RunMode mode("zarns /RUNMODE:EDITOR");
  WE_WorldInfoView* pPane = MakePane();
  QtVariantProperty* pSeed = pPane->GetVariantManager().variantProperty(pPane->FindRow(QStringLiteral("Seed")));
  ASSERT_NE(pSeed, nullptr);
  for (const Case& c : cases) {
    // 99 is none of the expected seeds, so a row that writes nothing is found out even where 0 is
    // expected.
    Info().m_uSeed = 99;
    pSeed->setValue(QStringLiteral("x"));  // a different text first
    pSeed->setValue(QString::fromLatin1(c.pszText));
    EXPECT_EQ(Info().m_uSeed, c.uSeed) << '"' << c.pszText << '"';
  }
  // The other direction, world to row: the value lies above 2147483647, and printed as signed it
  // would read -1294967296.
  Info().m_uSeed = 3000000000u;
  pPane->BuildProperties();
  EXPECT_EQ(pPane->FindRow(QStringLiteral("Seed"))->valueText(), QStringLiteral("3000000000"));
}

// An entry is "Gui.Theme.Name." plus the theme's name with its first letter in upper case, so
// "farm" gives "Gui.Theme.Name.Farm". Selection ignores case: "ICE" picks "Ice" at 1. A theme not
// in the list, "Desert", falls back to entry 0.
TEST_F(WE_WorldInfoViewTest, ThemesAreListedByTheirTextKeyAndTheWorldsThemeIsSelectedWhateverItsCase) {
  const wetest::RunMode mode("zarns /RUNMODE:EDITOR");
  Themes().AddTheme("farm");
  Themes().AddTheme("Ice");
  const std::string longName = "volcano" + std::string(80, 'x');
  Themes().AddTheme(longName.c_str());
  struct Case {
    const char* pszWorldTheme;
    int iSelected;
  } const cases[] = {{"ICE", 1}, {"Farm", 0}, {"Desert", 0}, {longName.c_str(), 2}};
  for (const Case& c : cases) {
    Info().m_ThemeName = c.pszWorldTheme;
    WE_WorldInfoView* pPane = MakePane();
    QtProperty* pTheme = pPane->FindRow(QStringLiteral("Theme"));
    ASSERT_NE(pTheme, nullptr);
    const QStringList entries = pPane->GetEnumManager().enumNames(pTheme);
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0], QStringLiteral("Gui.Theme.Name.Farm"));
    EXPECT_EQ(entries[1], QStringLiteral("Gui.Theme.Name.Ice"));
    EXPECT_EQ(entries[2], QStringLiteral("Gui.Theme.Name.V") + QString::fromStdString(longName.substr(1)));
    EXPECT_EQ(pPane->GetEnumManager().value(pTheme), c.iSelected) << c.pszWorldTheme;
    delete pPane;
  }
}

TEST_F(WE_WorldInfoViewTest, ChoosingAThemeLoadsItsEnvironmentIntoTheWorldAndTheEnvironmentPane) {
  const wetest::RunMode mode("zarns /RUNMODE:EDITOR");
  WS_Environment& env = WS_System::GetInstance()->GetWaterGeomManager().GetEnvironment();
  env.Reset();
  Themes().AddTheme("Farm");
  Themes().AddTheme("Ice");
  Themes().AddTheme("Bare");  // no stored environment
  Json::Value iceEnvironment;
  iceEnvironment["WS_Environment"]["m_FogStart"] = 42.0;
  Themes().FindThemeByName("Ice")->SetEnvironmentInfo(iceEnvironment);
  Themes().FindThemeByName("Bare")->SetEnvironmentInfo(Json::Value());
  Info().m_ThemeName = "Farm";
  // Built before the choice, so its Fog Start row holds the old value and reads 42.00 only if the
  // choice refreshes this pane too.
  auto* pEnvironment = new WE_EnvironmentView(m_Host.pWindow.get());
  pEnvironment->AddGeneralProperties();
  WE_WorldInfoView* pPane = MakePane();
  QtProperty* pTheme = pPane->FindRow(QStringLiteral("Theme"));

  QebAssertCapture asserts;  // the theme bundles are not there to load
  // Themes keep the order they were added in, so 1 is "Ice" and 2 below is "Bare".
  pPane->GetEnumManager().setValue(pTheme, 1);
  EXPECT_STREQ(Info().GetThemeName().c_str(), "Ice");
  EXPECT_FLOAT_EQ(env.m_FogStart, 42.0f);
  EXPECT_EQ(pEnvironment->FindRow(QStringLiteral("Fog Start"))->valueText(), QStringLiteral("42.00"));
  EXPECT_EQ(m_Host.pView->m_iCavernUpdates, 1);
  EXPECT_TRUE(m_Host.pWindow->IsWorldChanged());

  // A theme without stored settings changes only the theme's name (the
  // bundle swap, which releases the world's resources, is not part of this).
  Info().m_bThemeBundleLoaded = false;
  // Differs from the 42 that "Ice" brought, so settings loaded again by mistake would show.
  env.m_FogStart = 5.0f;
  pPane->GetEnumManager().setValue(pTheme, 2);
  EXPECT_STREQ(Info().GetThemeName().c_str(), "Bare");
  EXPECT_FLOAT_EQ(env.m_FogStart, 5.0f);
  EXPECT_EQ(m_Host.pView->m_iCavernUpdates, 1);
}

TEST_F(WE_WorldInfoViewTest, IsCavernAlwaysOverridesButUpdatesTheBordersOnlyOnAChange) {
  const wetest::RunMode mode("zarns /RUNMODE:USER_EDITOR");
  WE_WorldInfoView* pPane = MakePane();
  QtVariantProperty* pCavern =
      pPane->GetVariantManager().variantProperty(pPane->FindRow(QStringLiteral("Is Cavern")));
  ASSERT_NE(pCavern, nullptr);
  // Starts false, so the check below fails both when no update comes and when it comes before the
  // flag is stored.
  bool bFlagAtUpdate = false;
  m_Host.pView->m_OnUpdate = [&] { bFlagAtUpdate = Info().m_bIsCavern; };
  pCavern->setValue(true);
  EXPECT_TRUE(Info().m_bIsCavern);
  EXPECT_TRUE(Info().m_bIsCavernOverridden);
  EXPECT_EQ(m_Host.pView->m_iCavernUpdates, 1);
  EXPECT_TRUE(bFlagAtUpdate);

  // The row changes while the stored flag already holds the new value.
  pCavern->setValue(false);
  // Sets the stored flag behind the row's back: the row goes from false to true, but the flag does
  // not change. The override is marked again all the same, while the update count stays at 2, one
  // for true and one for false.
  Info().m_bIsCavern = true;
  Info().m_bIsCavernOverridden = false;
  pCavern->setValue(true);
  EXPECT_EQ(m_Host.pView->m_iCavernUpdates, 2);  // only the change to false updated
  EXPECT_TRUE(Info().m_bIsCavernOverridden);
}

TEST_F(WE_WorldInfoViewTest, OnlyEditsOfRowsUnderTheGroupTouchTheWorld) {
  const wetest::RunMode mode("zarns /RUNMODE:USER_EDITOR");
  WE_WorldInfoView* pPane = MakePane();
  // Taken after building, so the difference at the end comes from the edits alone: one for the
  // name, none for the description.
  const int iPrimes = m_Host.pScene->m_iPrimes;
  // The group's own name changing is no edit.
  pPane->properties().front()->setPropertyName(QStringLiteral("Renamed"));
  // Renaming raises the manager's change signal just as a new value does, so the pane has to tell
  // the group from the rows below it.
  EXPECT_FALSE(m_Host.pWindow->IsWorldChanged());
  EXPECT_EQ(m_Host.pScene->m_iPrimes, iPrimes);

  auto text = [&](const char* pszRow) {
    return pPane->GetVariantManager().variantProperty(pPane->FindRow(QString::fromLatin1(pszRow)));
  };
  text("Name")->setValue(QStringLiteral("Crater Lake"));
  text("Description")->setValue(QString());
  EXPECT_STREQ(Info().m_WorldName.c_str(), "Crater Lake");
  EXPECT_STREQ(Info().m_WorldUserDesc.c_str(), "");
  EXPECT_TRUE(m_Host.pWindow->IsWorldChanged());
  EXPECT_TRUE(m_Host.pWindow->windowTitle().startsWith(QLatin1Char('*')));
  EXPECT_EQ(m_Host.pScene->m_iPrimes, iPrimes + 1);  // the empty description was already empty
}

// As a user does it in the restricted user editor: a click on the name's
// value, a new name typed, a click on "Is Cavern" and its check box; the
// window's title then carries the changed mark.
TEST_F(WE_WorldInfoViewTest, AUserTypesANameAndTicksIsCavernAndTheTitleMarksTheChange) {
  const wetest::RunMode mode("zarns /RUNMODE:USER_EDITOR");
  Info().m_WorldName = "Isle";
  WE_WorldInfoView* pPane = MakePane();
  m_Host.pWindow->setCentralWidget(pPane);
  m_Host.pWindow->show();
  QTreeWidget* pTree = pPane->treeWidget();
  // Clicks the row's value cell: 5 pixels into column 1, at half the row's height. The click goes
  // to the viewport, where a tree view takes its mouse input and whose coordinates visualItemRect
  // uses; processing events lets the editor open.
  auto clickValue = [&](const char* pszRow) {
    QtBrowserItem* pItem = pPane->items(pPane->FindRow(QString::fromLatin1(pszRow))).front();
    const QRect rect = pTree->visualItemRect(pPane->treeItem(pItem));
    const int iX = pTree->header()->sectionPosition(1) + 5;
    QTest::mouseClick(pTree->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(iX, rect.center().y()));
    QCoreApplication::processEvents();
  };
  EXPECT_FALSE(m_Host.pWindow->windowTitle().startsWith(QLatin1Char('*')));

  clickValue("Name");
  QLineEdit* pEdit = pTree->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(pEdit, nullptr);
  EXPECT_EQ(pEdit->text(), QStringLiteral("Isle"));
  // Typing then replaces "Isle" instead of adding to it.
  pEdit->selectAll();
  QTest::keyClicks(pEdit, QStringLiteral("Crater"));
  // The typed name is one edit, taken on Return, not one per key.
  EXPECT_STREQ(Info().m_WorldName.c_str(), "Isle");
  EXPECT_FALSE(m_Host.pWindow->windowTitle().startsWith(QLatin1Char('*')));
  QTest::keyClick(pEdit, Qt::Key_Return);
  EXPECT_STREQ(Info().m_WorldName.c_str(), "Crater");
  EXPECT_TRUE(m_Host.pWindow->windowTitle().startsWith(QLatin1Char('*')));

  clickValue("Is Cavern");
  QCheckBox* pCheck = pTree->viewport()->findChild<QCheckBox*>();
  ASSERT_NE(pCheck, nullptr);
  // A check box answers to clicks on its indicator and label, not on empty space beside them, so
  // the click goes near the left edge, not to the middle.
  QTest::mouseClick(pCheck, Qt::LeftButton, Qt::NoModifier, QPoint(4, pCheck->height() / 2));
  EXPECT_TRUE(Info().m_bIsCavern);
  EXPECT_TRUE(Info().m_bIsCavernOverridden);
  EXPECT_EQ(m_Host.pView->m_iCavernUpdates, 1);
  EXPECT_EQ(pPane->FindRow(QStringLiteral("Is Cavern"))->valueText(), QStringLiteral("True"));
  // setCentralWidget made the window the pane's owner; this hands it back before the delete.
  m_Host.pWindow->takeCentralWidget();
  delete pPane;
}
