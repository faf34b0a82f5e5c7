// The property sheet: change notices (once per changed row, once more for a
// compound row above it, none for an equal value), rows leaving every sheet
// when their manager is cleared, editors made by the bound factory only
// while a row is edited, integer ranges, drop-down rows, and a long random
// run of edits and rebuilds over every row kind.
#include "editor/propertybrowser/QtTreePropertyBrowser.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPointF>
#include <QRandomGenerator>
#include <QSize>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

#include "editor/propertybrowser/QtCustomButtonEditWidget.h"
#include "editor/propertybrowser/QtCustomButtonEditorFactory.h"
#include "editor/propertybrowser/QtEnumEditorFactory.h"
#include "editor/propertybrowser/QtVariantEditorFactory.h"
#include "editor/propertybrowser/QtVariantProperty.h"
#include "tests/shell/ShellTestSupport.h"

namespace {

// A sheet that records the name of every changed row and may answer a
// change with work of its own.
class RecordingBrowser : public QtTreePropertyBrowser {
 public:
  // One entry for each itemChanged() call, in call order and with repeats kept, so comparing the
  // whole list checks number and order at once.
  QStringList m_Changed;
  // May stay empty, in which case a change is only recorded.
  std::function<void(QtBrowserItem*)> m_OnChange;

 protected:
  // The order matters: the base class handles the item first, then the name is copied, and the
  // callback comes last. A callback may clear the manager and so delete the row and its item, so
  // pItem must not be touched after it returns.
  void itemChanged(QtBrowserItem* pItem) override {
    QtTreePropertyBrowser::itemChanged(pItem);
    m_Changed.append(pItem->property()->propertyName());
    if (m_OnChange) m_OnChange(pItem);
  }
};

// Destroys what was handed to deleteLater(): outside a running event loop processEvents() alone
// does not deliver those events, so they are sent explicitly. A closed editor still counts as a
// child of the browser until this has run, and pointers to it are dead afterwards.
void Settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

// Returns null both for no editor and for several, so a non-null result proves there is exactly
// one. A closed editor of the same type that still waits for deletion counts too; call Settle()
// first where that can happen.
template <class Editor>
Editor* OnlyEditor(QWidget& browser) {
  const QList<Editor*> editors = browser.findChildren<Editor*>();
  return editors.size() == 1 ? editors.front() : nullptr;
}

// Member order is part of the design: the browser is declared last and so destroyed first, while
// the manager and factory it is bound to still exist.
struct Sheet {
  QtVariantPropertyManager manager;
  QtVariantEditorFactory factory;
  RecordingBrowser browser;
  // Not owned here: the row belongs to the manager, and clearing the manager leaves this pointer
  // stale until it is assigned again.
  QtVariantProperty* pGroup = nullptr;

  // The group is created but not shown. A test adds it to the browser itself, usually after adding
  // rows, so that building the rows is not part of what it watches.
  Sheet() {
    browser.setFactoryForManager(&manager, &factory);
    pGroup = manager.addProperty(QtVariantPropertyManager::groupTypeId(), QStringLiteral("Group"));
  }
  QtVariantProperty* Add(int iType, const char* pszName) {
    QtVariantProperty* pRow = manager.addProperty(iType, QString::fromLatin1(pszName));
    pGroup->addSubProperty(pRow);
    return pRow;
  }
  // A row can have several items in a sheet and the first is taken. The result is null while the
  // row is not shown, for instance before its group is added to the browser.
  QtBrowserItem* ItemOf(QtProperty* pRow) {
    const QList<QtBrowserItem*> items = browser.items(pRow);
    return items.isEmpty() ? nullptr : items.front();
  }
};

}  // namespace

class QtTreePropertyBrowserTest : public ::testing::Test {
 protected:
  // Lives from before the test body until after it, so the sheets, which are locals, are gone
  // before it is.
  shelltest::OffscreenApp m_App;
};

TEST_F(QtTreePropertyBrowserTest, EachChangeIsReportedOnceForItsRowAndOnceForTheCompoundAbove) {
  Sheet sheet;
  QtVariantProperty* pDouble = sheet.Add(QVariant::Double, "Fog Start");
  QtVariantProperty* pPoint = sheet.Add(QVariant::PointF, "Position");
  QtVariantProperty* pColor = sheet.Add(QVariant::Color, "Tint");
  QtVariantProperty* pSize = sheet.Add(QVariant::Size, "Extent");
  sheet.browser.addProperty(sheet.pGroup);
  // The counts are asserted first because the at() calls below need these sub-rows to exist.
  ASSERT_EQ(pPoint->subProperties().size(), 2);
  ASSERT_EQ(pColor->subProperties().size(), 4);
  // Sub-rows are reached by position: x is 0 in a point, Green is 1 in a colour and height is 1 in
  // a size, as the names expected below confirm.
  auto* pX = static_cast<QtVariantProperty*>(pPoint->subProperties().at(0));
  auto* pGreen = static_cast<QtVariantProperty*>(pColor->subProperties().at(1));
  auto* pHeight = static_cast<QtVariantProperty*>(pSize->subProperties().at(1));

  struct Case {
    const char* pszWhat;
    std::function<void()> change;
    QStringList expected;
  };
  // The cases run in order on the same rows and build on each other: the second is silent only
  // because the first left 2.5. Editing a part reports the part and then its compound, while
  // setting the compound reports it first and then the parts that differ. After x became 3,
  // setting (3, 4) gives "Position" and "y" but no "x".
  const Case cases[] = {
      {"a double row", [&] { pDouble->setValue(2.5); }, {"Fog Start"}},
      {"the same double again", [&] { pDouble->setValue(2.5); }, {}},
      {"a point's x", [&] { pX->setValue(3.0); }, {"x", "Position"}},
      {"a whole point changing y only", [&] { pPoint->setValue(QPointF(3.0, 4.0)); }, {"Position", "y"}},
      {"an equal point", [&] { pPoint->setValue(QPointF(3.0, 4.0)); }, {}},
      {"a colour's green", [&] { pGreen->setValue(128); }, {"Green", "Tint"}},
      {"a size's height", [&] { pHeight->setValue(7); }, {"height", "Extent"}},
      {"a group row (no value)", [&] { sheet.pGroup->setValue(1); }, {}},
      {"a double that is no number", [&] { pDouble->setValue(QStringLiteral("wide")); }, {}},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that adding the rows and the earlier cases leave no names in the
    // comparison.
    sheet.browser.m_Changed.clear();
    c.change();
    EXPECT_EQ(sheet.browser.m_Changed, c.expected) << c.pszWhat;
  }
  // These totals also pin the starting values: only green and height were edited, so the other
  // colour channels are still 0, alpha is 255 and the width is 0. The equal, group and non-numeric
  // cases have left no trace.
  EXPECT_EQ(pPoint->value().toPointF(), QPointF(3.0, 4.0));
  EXPECT_EQ(pColor->value().value<QColor>(), QColor(0, 128, 0, 255));
  EXPECT_EQ(pSize->value().toSize(), QSize(0, 7));
  // The tree shows the new values.
  EXPECT_EQ(sheet.browser.treeItem(sheet.ItemOf(pDouble))->text(1), QStringLiteral("2.50"));
  // Column 1 of the tree holds the value text, with two decimals here.
  EXPECT_EQ(sheet.browser.treeItem(sheet.ItemOf(pPoint))->text(1), QStringLiteral("(3.00, 4.00)"));
}

TEST_F(QtTreePropertyBrowserTest, ClearingAManagerTakesItsRowsOutOfEverySheet) {
  Sheet sheet;
  sheet.Add(QVariant::String, "Name")->setToolTip(QStringLiteral("Name of the world."));
  sheet.Add(QVariant::Color, "Tint");
  RecordingBrowser second;
  // The same manager and factory serve two sheets, so one clear() has to reach both.
  second.setFactoryForManager(&sheet.manager, &sheet.factory);
  sheet.browser.addProperty(sheet.pGroup);
  second.addProperty(sheet.pGroup);
  QTreeWidgetItem* pTop = sheet.browser.treeWidget()->topLevelItem(0);
  ASSERT_NE(pTop, nullptr);
  // Guards the child(0) and child(1) calls below, which would give null for missing rows.
  ASSERT_EQ(pTop->childCount(), 2);
  EXPECT_EQ(pTop->child(0)->toolTip(0), QStringLiteral("Name of the world."));
  EXPECT_EQ(pTop->child(1)->childCount(), 4);  // the colour's channels
  EXPECT_EQ(second.treeWidget()->topLevelItemCount(), 1);

  // From here on pTop and sheet.pGroup point at deleted objects, so the checks below ask the
  // browsers and the manager afresh.
  sheet.manager.clear();
  // The sheet's property list, its item list and the tree widget are checked separately, since a
  // row could leave one and linger in another.
  for (RecordingBrowser* pBrowser : {&sheet.browser, &second}) {
    EXPECT_TRUE(pBrowser->properties().isEmpty());
    EXPECT_TRUE(pBrowser->topLevelItems().isEmpty());
    EXPECT_EQ(pBrowser->treeWidget()->topLevelItemCount(), 0);
  }
  EXPECT_TRUE(sheet.manager.properties().isEmpty());
}

TEST_F(QtTreePropertyBrowserTest, AnEditorLivesOnlyWhileItsRowIsEditedAndComesFromTheBoundFactory) {
  Sheet sheet;
  QtVariantProperty* pDouble = sheet.Add(QVariant::Double, "Wind Min");
  // A step different from the spin box's own default of 1.0 shows that the attribute reaches the
  // editor.
  pDouble->setAttribute(QStringLiteral("singleStep"), 0.01);
  QtVariantProperty* pReadOnly = sheet.Add(QVariant::String, "Summary");
  pReadOnly->setAttribute(QStringLiteral("readOnly"), true);
  QtVariantProperty* pName = sheet.Add(QVariant::String, "Name");
  // A row of a manager that has no factory in this sheet.
  QtVariantPropertyManager unbound;
  // This manager is never passed to setFactoryForManager(), so the sheet can show its row but has
  // nothing to make an editor with.
  QtVariantProperty* pUnbound = unbound.addProperty(QVariant::Int, QStringLiteral("Loose"));
  sheet.pGroup->addSubProperty(pUnbound);
  sheet.browser.addProperty(sheet.pGroup);
  sheet.browser.show();

  // Showing the sheet alone must create no editor.
  EXPECT_EQ(sheet.browser.findChildren<QDoubleSpinBox*>().size(), 0);
  sheet.browser.editItem(sheet.ItemOf(pDouble));
  QDoubleSpinBox* pSpin = OnlyEditor<QDoubleSpinBox>(sheet.browser);
  ASSERT_NE(pSpin, nullptr);
  EXPECT_DOUBLE_EQ(pSpin->singleStep(), 0.01);
  pSpin->setValue(0.3);  // as a user's edit: written at once
  EXPECT_DOUBLE_EQ(pDouble->value().toDouble(), 0.3);
  pDouble->setValue(0.75);  // a change by code reaches the open editor
  EXPECT_DOUBLE_EQ(pSpin->value(), 0.75);

  sheet.browser.editItem(sheet.ItemOf(pName));
  // Opening another row closes the first editor, and this destroys it, so pSpin is dead from here.
  // The step is also needed for the next lookup: a spin box contains a QLineEdit of its own, and
  // two line edits in the sheet would make OnlyEditor() return null.
  Settle();
  EXPECT_EQ(sheet.browser.findChildren<QDoubleSpinBox*>().size(), 0);
  QLineEdit* pEdit = OnlyEditor<QLineEdit>(sheet.browser);
  ASSERT_NE(pEdit, nullptr);
  pEdit->setText(QStringLiteral("Isle"));
  EXPECT_NE(pName->value().toString(), QStringLiteral("Isle"));  // not while typing
  // Emitted by hand, because setText() does not raise this signal.
  emit pEdit->editingFinished();  // Return or the focus leaving
  EXPECT_EQ(pName->value().toString(), QStringLiteral("Isle"));

  // Opening either row must also close the editor before it, so the first pass proves that the
  // line edit of "Name" is gone. Both editor types are checked each time: a text row would bring a
  // QLineEdit, an integer row a QSpinBox.
  for (QtProperty* pRow : {static_cast<QtProperty*>(pReadOnly), static_cast<QtProperty*>(pUnbound)}) {
    sheet.browser.editItem(sheet.ItemOf(pRow));
    Settle();
    EXPECT_EQ(sheet.browser.findChildren<QLineEdit*>().size(), 0) << pRow->propertyName().toStdString();
    EXPECT_EQ(sheet.browser.findChildren<QSpinBox*>().size(), 0) << pRow->propertyName().toStdString();
  }
  // The unbound manager was declared after the sheet and is destroyed before it, so its row leaves
  // the group while both still exist.
  sheet.pGroup->removeSubProperty(pUnbound);
}

TEST_F(QtTreePropertyBrowserTest, IntegerRowsStayWithinTheirRange) {
  // Values outside the range go to the nearer end: 11 in 0..10 becomes 10, and 0 in -5..-1 becomes
  // -1. A range of one value, 3..3, turns 100 into 3, and the text "42" is converted to a number.
  struct Case {
    int iMinimum, iMaximum;
    QVariant value;
    int iExpected;
  } const cases[] = {
      {0, 10, 5, 5}, {0, 10, 11, 10}, {0, 10, -1, 0}, {-5, -1, 0, -1}, {3, 3, 100, 3}, {0, 100, QStringLiteral("42"), 42},
  };
  for (const Case& c : cases) {
    // A new sheet for each case, so no range or value carries over. The range is set before the
    // value, since it is the clamping in setValue() that is tested here.
    Sheet sheet;
    QtVariantProperty* pRow = sheet.Add(QVariant::Int, "Count");
    pRow->setAttribute(QStringLiteral("minimum"), c.iMinimum);
    pRow->setAttribute(QStringLiteral("maximum"), c.iMaximum);
    pRow->setValue(c.value);
    EXPECT_EQ(pRow->value().toInt(), c.iExpected) << c.iMinimum << ".." << c.iMaximum << " " << c.value.toString().toStdString();
  }
  // A new range pulls the value in, and the editor shows the range.
  Sheet sheet;
  QtVariantProperty* pRow = sheet.Add(QVariant::Int, "Count");
  sheet.browser.addProperty(sheet.pGroup);
  pRow->setValue(50);
  sheet.browser.m_Changed.clear();
  // No setValue() follows: lowering the maximum must itself pull 50 down to 20 and report the row.
  pRow->setAttribute(QStringLiteral("maximum"), 20);
  EXPECT_EQ(pRow->value().toInt(), 20);
  // Checks only that the row was reported, not how often.
  EXPECT_TRUE(sheet.browser.m_Changed.contains(QStringLiteral("Count")));
  sheet.browser.show();
  sheet.browser.editItem(sheet.ItemOf(pRow));
  QSpinBox* pSpin = OnlyEditor<QSpinBox>(sheet.browser);
  ASSERT_NE(pSpin, nullptr);
  EXPECT_EQ(pSpin->maximum(), 20);
  pSpin->setValue(15);
  EXPECT_EQ(pRow->value().toInt(), 15);
}

TEST_F(QtTreePropertyBrowserTest, DropDownRowsShowTheirCurrentName) {
  QtEnumPropertyManager manager;
  QtEnumEditorFactory factory;
  RecordingBrowser browser;
  browser.setFactoryForManager(&manager, &factory);
  QtProperty* pRow = manager.addProperty(QStringLiteral("Theme"));
  // Without names there is nothing to choose, which reads as -1; setting the first names moves the
  // row to index 0.
  EXPECT_EQ(manager.value(pRow), -1);
  manager.setEnumNames(pRow, {QStringLiteral("Farm"), QStringLiteral("Ice")});
  EXPECT_EQ(manager.value(pRow), 0);
  browser.addProperty(pRow);
  // Drops the notices from setting up the row, so the list below holds only what the three
  // setValue() calls cause.
  browser.m_Changed.clear();
  manager.setValue(pRow, 1);
  manager.setValue(pRow, 2);   // outside the names
  manager.setValue(pRow, -1);  // likewise
  EXPECT_EQ(manager.value(pRow), 1);
  // One entry for three calls: with two names only 0 and 1 are valid, so 2 and -1 neither change
  // the value nor send a notice.
  EXPECT_EQ(browser.m_Changed, QStringList{QStringLiteral("Theme")});
  EXPECT_EQ(browser.treeItem(browser.topLevelItems().front())->text(1), QStringLiteral("Ice"));
  browser.show();
  browser.editItem(browser.topLevelItems().front());
  QComboBox* pBox = OnlyEditor<QComboBox>(browser);
  ASSERT_NE(pBox, nullptr);
  EXPECT_EQ(pBox->count(), 2);
  EXPECT_EQ(pBox->currentIndex(), 1);
  // A QComboBox signals an index change made by code just as one made by a user, so this follows
  // the path of a real choice.
  pBox->setCurrentIndex(0);
  EXPECT_EQ(manager.value(pRow), 0);
}

// A sheet that answers a change by rebuilding itself while the editor that
// made the change is still signalling: the editor is let go later, and the
// rows and items it pointed at are never used again.
TEST_F(QtTreePropertyBrowserTest, ARebuildInsideAnEditorsChangeLeavesNothingDangling) {
  Sheet sheet;
  // Clearing comes first and deletes the old rows, so the group pointer is replaced before Add()
  // uses it. The sheet ends up with one group holding one row, however often this runs.
  std::function<void()> build = [&] {
    sheet.manager.clear();
    sheet.pGroup = sheet.manager.addProperty(QtVariantPropertyManager::groupTypeId(), QStringLiteral("Group"));
    sheet.Add(QVariant::Double, "Value");
    sheet.browser.addProperty(sheet.pGroup);
  };
  // The first build runs before the callback is installed, so it cannot count as a rebuild.
  build();
  int iRebuilds = 0;
  // Notices for other rows are ignored, so a notice for the group cannot cause a second rebuild.
  // The name is read before build(), because pItem is stale after it.
  sheet.browser.m_OnChange = [&](QtBrowserItem* pItem) {
    if (pItem->property()->propertyName() != QStringLiteral("Value")) return;
    ++iRebuilds;
    build();
  };
  sheet.browser.show();
  // The path goes from the group to its first child, the "Value" row; the items are looked up now
  // because the pointers change with each build.
  sheet.browser.editItem(sheet.browser.topLevelItems().front()->children().front());
  QDoubleSpinBox* pSpin = OnlyEditor<QDoubleSpinBox>(sheet.browser);
  ASSERT_NE(pSpin, nullptr);
  // All of this happens inside the one call: the spin box writes to its row, the row reports, the
  // callback rebuilds the sheet, and control returns into the spin box. The spin box must
  // therefore live until Settle().
  pSpin->setValue(4.0);
  EXPECT_EQ(iRebuilds, 1);
  Settle();
  EXPECT_EQ(sheet.browser.findChildren<QDoubleSpinBox*>().size(), 0);
  ASSERT_EQ(sheet.browser.topLevelItems().size(), 1);
  EXPECT_EQ(sheet.browser.topLevelItems().front()->children().size(), 1);
}

// Random sequences of values, attribute changes, editor edits and rebuilds
// over every row kind; run under the address sanitiser, any use of a
// deleted row, item or editor fails the program.
TEST_F(QtTreePropertyBrowserTest, RandomEditsAndRebuildsOverEveryRowKindStayConsistent) {
  // As in Sheet, the managers and factories are declared before the browser, so that they outlive
  // it.
  QtVariantPropertyManager variants;
  QtVariantEditorFactory variantFactory;
  QtEnumPropertyManager enums;
  QtEnumEditorFactory enumFactory;
  QtButtonPropertyManager buttons;
  QtCustomButtonEditorFactory buttonFactory;
  RecordingBrowser browser;
  browser.setFactoryForManager(&variants, &variantFactory);
  browser.setFactoryForManager(&enums, &enumFactory);
  browser.setFactoryForManager(&buttons, &buttonFactory);
  int iButtonClicks = 0;
  QObject::connect(&buttons, &QtButtonPropertyManager::editRequested, [&] { ++iButtonClicks; });
  browser.show();
  // The fixed seed repeats the same sequence on each run, so a failure can be reproduced.
  QRandomGenerator random(197);
  const int types[] = {QVariant::Bool, QVariant::Int,   QVariant::Double, QVariant::String,
                       QVariant::PointF, QVariant::Size, QVariant::Color};
  QList<QtProperty*> rows;
  // The three managers are cleared together because the one group holds rows of all of them. The
  // row list is emptied too, as its pointers die with the rows.
  auto rebuild = [&] {
    variants.clear();
    enums.clear();
    buttons.clear();
    rows.clear();
    QtVariantProperty* pGroup = variants.addProperty(QtVariantPropertyManager::groupTypeId(), QStringLiteral("G"));
    for (int iType : types) {
      QtVariantProperty* pRow = variants.addProperty(iType, QStringLiteral("R%1").arg(iType));
      pGroup->addSubProperty(pRow);
      rows.append(pRow);
      // Sub-rows join the pool, so that x or Green can be picked on its own as well as the whole
      // point or colour. The group itself is never added and so never picked.
      rows.append(pRow->subProperties());
    }
    QtProperty* pEnum = enums.addProperty(QStringLiteral("E"));
    enums.setEnumNames(pEnum, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    pGroup->addSubProperty(pEnum);
    rows.append(pEnum);
    QtProperty* pButton = buttons.addButtonProperty(QStringLiteral("B"), QStringLiteral("file"));
    pGroup->addSubProperty(pButton);
    rows.append(pButton);
    browser.addProperty(pGroup);
  };
  rebuild();
  // About one notice in forty rebuilds the sheet from within the change, possibly while setValue()
  // or an editor's signal is still running.
  browser.m_OnChange = [&](QtBrowserItem*) {
    if (random.bounded(40) == 0) rebuild();
  };
  // The types are mixed on purpose: a row may be given a value that does not fit it, or an invalid
  // one. The bounded(9) below must match the number of entries.
  const QVariant values[] = {QVariant(true), QVariant(-7), QVariant(1e9), QVariant(2.25), QVariant(QStringLiteral("x")),
                             QVariant(QPointF(1, -2)), QVariant(QSize(-3, 4)), QVariant(QColor(1, 2, 3)), QVariant()};
  for (int iStep = 0; iStep < 3000; ++iStep) {
    // Picked anew at each step, since a rebuild replaces the whole list.
    QtProperty* pRow = rows.at(static_cast<int>(random.bounded(static_cast<quint32>(rows.size()))));
    // Of six equal chances, two set a value, one an attribute, one uses an editor, one settles
    // deletions, and the last rebuilds one time in ten, about once in sixty steps.
    switch (random.bounded(6)) {
      case 0:
      case 1:
        if (pRow->propertyManager() == &enums) {
          // Gives -1 to 3 while only 0 to 2 are valid, so both ends are overstepped.
          enums.setValue(pRow, static_cast<int>(random.bounded(5)) - 1);
        } else if (pRow->propertyManager() == &buttons) {
          pRow->setToolTip(QStringLiteral("tip %1").arg(iStep));
        } else {
          variants.setValue(pRow, values[random.bounded(9)]);
        }
        break;
      case 2:
        // Limits run from -100 to 99 and go to the picked row whatever its kind, so rows without a
        // range get them too, and a minimum can exceed the maximum.
        variants.setAttribute(pRow, random.bounded(2) ? QStringLiteral("minimum") : QStringLiteral("maximum"),
                              static_cast<int>(random.bounded(200)) - 100);
        break;
      case 3: {
        const QList<QtBrowserItem*> items = browser.items(pRow);
        if (!items.isEmpty()) browser.editItem(items.front());
        // An edit here can rebuild the sheet through the callback, which makes pRow and items
        // stale. Each following line therefore searches the browser again instead of using them.
        if (auto* pSpin = OnlyEditor<QSpinBox>(browser)) pSpin->setValue(static_cast<int>(random.bounded(50)));
        if (auto* pDouble = OnlyEditor<QDoubleSpinBox>(browser)) pDouble->setValue(random.bounded(10.0));
        if (auto* pCheck = OnlyEditor<QCheckBox>(browser)) pCheck->toggle();
        if (auto* pBox = OnlyEditor<QComboBox>(browser)) pBox->setCurrentIndex(static_cast<int>(random.bounded(3)));
        if (auto* pButton = OnlyEditor<QtCustomButtonEditWidget>(browser)) pButton->button()->click();
        break;
      }
      case 4:
        // Settling only at random steps lets closed editors pile up across edits and rebuilds in
        // between.
        Settle();
        break;
      default:
        if (random.bounded(10) == 0) rebuild();
        break;
    }
    // After any step every shown item stands for a live row of the sheet.
    ASSERT_EQ(browser.topLevelItems().size(), 1);
  }
  // The callback uses locals declared after the browser, which are destroyed before it, so it is
  // removed here. The final rebuild also cannot trigger another.
  browser.m_OnChange = nullptr;
  rebuild();
  // Seven variant rows, the drop-down row and the button row make nine; sub-rows lie one level
  // deeper and do not count.
  EXPECT_EQ(browser.topLevelItems().front()->children().size(), 9);
  EXPECT_EQ(browser.treeWidget()->topLevelItem(0)->childCount(), 9);
  // Shows that the random run really reached the button editor.
  EXPECT_GT(iButtonClicks, 0);
}
