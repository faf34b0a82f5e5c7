// Button rows: the editor shows the value text and a "..." button of width
// 20; one click is one editRequested() of the row's manager and changes
// nothing; the 4-pixel margin sits on the leading side.
#include "editor/propertybrowser/QtButtonPropertyManager.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>

#include "editor/propertybrowser/QtCustomButtonEditWidget.h"
#include "editor/propertybrowser/QtCustomButtonEditorFactory.h"
#include "editor/propertybrowser/QtTreePropertyBrowser.h"
#include "tests/shell/ShellTestSupport.h"

// The application object is built before a test body and destroyed after it, so it outlives the
// widgets, which are locals of the body.
class QtButtonPropertyManagerTest : public ::testing::Test {
 protected:
  shelltest::OffscreenApp m_App;
};

// Both managers share one factory, so only the manager behind the opened row can decide which of
// them signals.
TEST_F(QtButtonPropertyManagerTest, AClickAsksTheRowsManagerOnceAndChangesNothing) {
  // Declared before the browser, the managers and the factory are destroyed after it, so it never
  // outlives what its rows and bindings refer to.
  QtButtonPropertyManager parentRows;
  QtButtonPropertyManager otherRows;
  QtCustomButtonEditorFactory factory;
  QtTreePropertyBrowser browser;
  browser.setFactoryForManager(&parentRows, &factory);
  browser.setFactoryForManager(&otherRows, &factory);
  // The invalid QVariant covers a row without a value, whose text is expected to be empty.
  QtProperty* pParent = parentRows.addButtonProperty(QStringLiteral("Parent"), QVariant());
  QtProperty* pOther = otherRows.addButtonProperty(QStringLiteral("File"), QStringLiteral("sky.qeb"));
  browser.addProperty(pParent);
  browser.addProperty(pOther);
  browser.show();
  EXPECT_EQ(pParent->valueText(), QString());
  EXPECT_EQ(pOther->valueText(), QStringLiteral("sky.qeb"));

  // Only this row is opened, so the search through the browser's children has to find exactly one
  // edit widget.
  browser.editItem(browser.topLevelItem(pParent));
  const QList<QtCustomButtonEditWidget*> editors = browser.findChildren<QtCustomButtonEditWidget*>();
  ASSERT_EQ(editors.size(), 1);
  QtCustomButtonEditWidget* pEditor = editors.front();
  EXPECT_TRUE(pEditor->label()->text().isEmpty());
  EXPECT_EQ(pEditor->button()->text(), QStringLiteral("..."));
  EXPECT_EQ(pEditor->button()->minimumWidth(), 20);
  EXPECT_EQ(pEditor->button()->maximumWidth(), 20);
  // The proxy passes focus given to the editor on to the button, so the keyboard reaches it.
  EXPECT_EQ(pEditor->focusProxy(), pEditor->button());

  // The spies start after the editor is open, so the counts below cover the click alone.
  QSignalSpy parentSpy(&parentRows, &QtButtonPropertyManager::editRequested);
  QSignalSpy otherSpy(&otherRows, &QtButtonPropertyManager::editRequested);
  pEditor->button()->click();
  EXPECT_EQ(parentSpy.count(), 1);
  EXPECT_EQ(otherSpy.count(), 0);
  EXPECT_EQ(pParent->valueText(), QString());
  EXPECT_TRUE(pEditor->label()->text().isEmpty());
}

TEST_F(QtButtonPropertyManagerTest, TheMarginSitsOnTheLeadingSide) {
  struct Case {
    Qt::LayoutDirection eDirection;
    // QMargins takes left, top, right, bottom: (4, 0, 0, 0) is the left side and (0, 0, 4, 0) the
    // right.
    QMargins expected;
  } const cases[] = {{Qt::LeftToRight, QMargins(4, 0, 0, 0)}, {Qt::RightToLeft, QMargins(0, 0, 4, 0)}};
  QtButtonPropertyManager manager;
  for (const Case& c : cases) {
    // The direction belongs to the whole application and is set before the editor is built, so
    // each case makes its own editor.
    QApplication::setLayoutDirection(c.eDirection);
    QtCustomButtonEditWidget editor(nullptr, &manager);
    EXPECT_EQ(editor.layout()->contentsMargins(), c.expected) << int(c.eDirection);
    EXPECT_EQ(editor.layout()->spacing(), 0);
    // Label, spacer, button.
    ASSERT_EQ(editor.layout()->count(), 3);
    EXPECT_EQ(editor.layout()->itemAt(0)->widget(), editor.label());
    // spacerItem() is null for an item that holds a widget, so this tells the spacer from the
    // label and the button.
    EXPECT_NE(editor.layout()->itemAt(1)->spacerItem(), nullptr);
    EXPECT_EQ(editor.layout()->itemAt(2)->widget(), editor.button());
  }
  // Put back because the setting is global and would otherwise reach whatever runs next in this
  // process.
  QApplication::setLayoutDirection(Qt::LeftToRight);
  // The editor shows the text its row held when it was made.
  QtCustomButtonEditWidget editor(nullptr, &manager);
  editor.setValue(QStringLiteral("a.qeb"));
  EXPECT_EQ(editor.label()->text(), QStringLiteral("a.qeb"));
}
