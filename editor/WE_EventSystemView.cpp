/*
 * Mirrors the event system's sequences as tabs. The constructor fills the pane through Refresh,
 * and the context menu goes through AddSequence back to Refresh, so tabs are created in one place.
 * Entry i of m_SequenceViews is the view of tab i and of sequence i; the list and the tabs are
 * emptied and filled together to keep it so.
 */
#include "editor/WE_EventSystemView.h"

#include <QMenu>
#include <QPoint>

#include "common/eventsystem/ES_System.h"
#include "editor/WE_EditorWindow.h"
#include "editor/WE_EventSystemSequenceView.h"
#include "editor/WE_PaneHost.h"

WE_EventSystemView::WE_EventSystemView(QWidget* pParent) : QTabWidget(pParent) {
  // Qt emits customContextMenuRequested under this policy only; with the default one
  // ShowContextMenu would not be called.
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, SIGNAL(customContextMenuRequested(const QPoint&)), this, SLOT(ShowContextMenu(const QPoint&)));
  Refresh();
}

WE_EventSystemView::~WE_EventSystemView() = default;

void WE_EventSystemView::Refresh() {
  const int iCount = static_cast<int>(ES_System::GetInstance()->GetSequenceCount());
  if (count() != iCount) {
    setUpdatesEnabled(false);
    // A tab may be asking for this from inside its own menu: the old tabs
    // leave the pane now and are deleted once the event loop runs again.
    while (count() > 0) removeTab(0);
    // removeTab takes a page off the tab bar but does not delete it, so each old view has to be
    // hidden and deleted here.
    for (WE_EventSystemSequenceView* pView : m_SequenceViews) {
      pView->hide();
      pView->deleteLater();
    }
    m_SequenceViews.clear();
    for (int i = 0; i < iCount; ++i) {
      auto* pView = new WE_EventSystemSequenceView(this, i);
      addTab(pView, QStringLiteral("Sequence [%1]").arg(i + 1));
      m_SequenceViews.append(pView);
    }
    setUpdatesEnabled(true);
  }
  for (WE_EventSystemSequenceView* pView : m_SequenceViews) pView->Refresh();
}

void WE_EventSystemView::AddSequence() {
  ES_System* pSystem = ES_System::GetInstance();
  // With two sequences present the name is "Sequence [3]", the same text Refresh gives the tab at
  // index 2.
  const QString name = QStringLiteral("Sequence [%1]").arg(pSystem->GetSequenceCount() + 1);
  pSystem->AddSequence(XString(name.toUtf8().constData()));
  Refresh();
}

void WE_EventSystemView::ShowContextMenu(const QPoint& pos) {
  QMenu menu;
  QAction* pAdd = menu.addAction(QStringLiteral("Add Sequence"));
  // exec returns null when the menu is dismissed, which also differs from pAdd, so nothing is
  // added.
  if (menu.exec(mapToGlobal(pos)) != pAdd) return;
  AddSequence();
  if (auto* pWindow = qobject_cast<WE_EditorWindow*>(WE_PaneHost::GetEditorWindow(this))) pWindow->OnWorldChanged();
}
