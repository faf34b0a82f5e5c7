// Answers the context menus and question boxes a pane opens from its own
// slots while a test calls them: the menu path is chosen through the menus
// as a user's keys would (Right opens a sub-menu, Return takes an entry), an
// empty path dismisses the menu; a question box is answered with a button.
#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QStringList>
#include <QTest>
#include <QTimer>

namespace wetest {

class MenuAnswer {
 public:
  explicit MenuAnswer(QStringList path) : m_Path(std::move(path)) {
    m_Timer.setInterval(5);
    QObject::connect(&m_Timer, &QTimer::timeout, [this] { Step(); });
    m_Timer.start();
  }
  // Every entry of each menu seen, in order (sub-menus as they opened).
  QList<QStringList> m_Seen;
  bool m_bFound = true;

 private:
  void Step() {
    auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!pMenu || pMenu == m_pLast) return;
    m_pLast = pMenu;
    QStringList entries;
    for (QAction* pAction : pMenu->actions()) entries.append(pAction->text());
    m_Seen.append(entries);
    QAction* pFound = nullptr;
    if (!m_Path.isEmpty()) {
      const QString next = m_Path.takeFirst();
      for (QAction* pAction : pMenu->actions())
        if (pAction->text() == next) pFound = pAction;
      m_bFound = pFound != nullptr;
    }
    if (!pFound) {
      m_Timer.stop();
      // Every open menu goes, the sub-menus first.
      while (auto* pOpen = qobject_cast<QMenu*>(QApplication::activePopupWidget())) pOpen->close();
      return;
    }
    pMenu->setActiveAction(pFound);
    if (pFound->menu()) {
      QTest::keyClick(pMenu, Qt::Key_Right);
      return;
    }
    m_Timer.stop();
    QTest::keyClick(pMenu, Qt::Key_Return);
  }

  QStringList m_Path;
  QMenu* m_pLast = nullptr;
  QTimer m_Timer;
};

class QuestionAnswer {
 public:
  explicit QuestionAnswer(QMessageBox::StandardButton eButton) : m_eButton(eButton) {
    m_Timer.setInterval(5);
    QObject::connect(&m_Timer, &QTimer::timeout, [this] {
      auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!pBox) return;
      m_Timer.stop();
      m_Title = pBox->windowTitle();
      m_Text = pBox->text();
      pBox->button(m_eButton)->click();
    });
    m_Timer.start();
  }
  QString m_Title;
  QString m_Text;

 private:
  QMessageBox::StandardButton m_eButton;
  QTimer m_Timer;
};

}  // namespace wetest
