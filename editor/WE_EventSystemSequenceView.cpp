/*
 * Shows one sequence through a fixed set of cells that are made once and then only refilled, shown
 * or hidden. The sequence is never held: GetSequence looks it up by index for every action, and
 * ValidCurrentRow checks the row against its present length. Menu actions change the sequence,
 * report the edit to the editor window and call Refresh. Deleting the whole sequence instead
 * refreshes the owning pane. m_bPopulated separates the table's own text changes from the user's.
 */
#include "editor/WE_EventSystemSequenceView.h"

#include <QHeaderView>
#include <algorithm>
#include <QMenu>
#include <QMessageBox>
#include <QPoint>
#include <map>
#include <utility>

#include "common/eventsystem/ES_BaseFunction.h"
#include "common/eventsystem/ES_EntityManager.h"
#include "common/eventsystem/ES_EventBase.h"
#include "common/eventsystem/ES_EventSequence.h"
#include "common/eventsystem/ES_System.h"
#include "editor/WE_EditorWindow.h"
#include "editor/WE_EventSystemView.h"
#include "editor/WE_PaneHost.h"
#include "editor/WE_PropertiesView.h"

namespace {

// What a menu action stands for. The family type and index matter only for kAddEvent; the other
// codes leave them at 0.
struct MenuChoice {
  int iCode = 0;
  uint16_t uFamilyType = 0;
  uint16_t uIndex = 0;
};

}  // namespace

// Leaves every row hidden, so the table stays empty until Refresh is called. A parent that is not
// an event pane gives a null owner, which DeleteSequence allows for.
WE_EventSystemSequenceView::WE_EventSystemSequenceView(QWidget* pParent, int iSequenceIndex)
    : QTableWidget(kRows, kColumns, pParent),
      m_SequenceIndex(iSequenceIndex),
      m_pOwner(qobject_cast<WE_EventSystemView*>(pParent)) {
  setHorizontalHeaderLabels({QStringLiteral("#"), QStringLiteral("Name")});
  verticalHeader()->hide();
  // Editing may start on any trigger, so the item flags alone decide what can be edited: the name
  // cells carry ItemIsEditable, the number cells do not.
  setEditTriggers(QAbstractItemView::AllEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setShowGrid(false);
  for (int iRow = 0; iRow < kRows; ++iRow) {
    auto* pIndex = new QTableWidgetItem();
    pIndex->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    auto* pName = new QTableWidgetItem();
    pName->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    // Cells lie row by row: the cell of row r and column c is at r * 2 + c, so the name of row 3
    // is at 7. Refresh uses the same sum.
    m_Items[static_cast<size_t>(iRow * kColumns)] = pIndex;
    m_Items[static_cast<size_t>(iRow * kColumns + 1)] = pName;
    setItem(iRow, 0, pIndex);
    setItem(iRow, 1, pName);
    setRowHidden(iRow, true);
  }
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, SIGNAL(customContextMenuRequested(const QPoint&)), this, SLOT(ShowContextMenu(const QPoint&)));
  connect(this, SIGNAL(cellClicked(int, int)), this, SLOT(cellSelected(int, int)));
  connect(this, SIGNAL(itemChanged(QTableWidgetItem*)), this, SLOT(itemHasChanged(QTableWidgetItem*)));
}

// The cells are the view's own: they go before the table does.
WE_EventSystemSequenceView::~WE_EventSystemSequenceView() {
  // From here on itemHasChanged ignores any signal raised while the cells are taken out, so
  // closing a tab does not count as an edit of the world.
  m_bPopulated = false;
  for (int iRow = 0; iRow < kRows; ++iRow)
    for (int iColumn = 0; iColumn < kColumns; ++iColumn) delete takeItem(iRow, iColumn);
  m_Items.fill(nullptr);
}

// The negative test comes first because the cast would turn -1 into a huge unsigned number. The
// result may be null at any call, and callers must not keep it across anything that can remove
// sequences.
ES_EventSequence* WE_EventSystemSequenceView::GetSequence() const {
  ES_System* pSystem = ES_System::GetInstance();
  if (m_SequenceIndex < 0 || static_cast<uint32_t>(m_SequenceIndex) >= pSystem->GetSequenceCount()) return nullptr;
  return pSystem->GetSequence(static_cast<uint32_t>(m_SequenceIndex));
}

void WE_EventSystemSequenceView::Refresh() {
  // setText raises itemChanged just as typing does. Without this flag each refresh would mark the
  // world as changed.
  m_bPopulated = false;
  const ES_EventSequence* pSequence = GetSequence();
  // With 60 events 50 rows are shown; with 3, rows 0 to 2. Without a sequence the count is 0 and
  // every row is hidden.
  const int iShown = pSequence ? static_cast<int>(std::min<uint32_t>(pSequence->GetEventCount(), kRows)) : 0;
  // Only the rows whose state changes are touched (each is a header update).
  for (int iRow = 0; iRow < kRows; ++iRow)
    if (isRowHidden(iRow) != (iRow >= iShown)) setRowHidden(iRow, iRow >= iShown);
  if (pSequence) {
    for (int iRow = 0; iRow < iShown; ++iRow) {
      const uint32_t i = static_cast<uint32_t>(iRow);
      m_Items[static_cast<size_t>(iRow * kColumns)]->setText(QStringLiteral("[%1]").arg(iRow));
      // An event may have no function. Its name cell is then cleared, as the cell could still hold
      // the text of an event shown there before.
      const ES_BaseFunction* pFunction = pSequence->GetEvent(i)->GetFunction();
      m_Items[static_cast<size_t>(iRow * kColumns + 1)]->setText(
          pFunction ? QString::fromUtf8(pFunction->GetFunctionName().c_str()) : QString());
    }
  }
  m_bPopulated = true;
}

// The table's current row can outlive the event it stood for. If row 4 is current and the sequence
// shrinks to 4 events, this gives -1. A result of 0 or more also promises that GetSequence is not
// null, which the callers rely on.
int WE_EventSystemSequenceView::ValidCurrentRow() const {
  const ES_EventSequence* pSequence = GetSequence();
  const int iRow = currentRow();
  if (!pSequence || iRow < 0 || static_cast<uint32_t>(iRow) >= pSequence->GetEventCount()) return -1;
  return iRow;
}

// Uses the clicked row rather than the current one and makes the same range check, since the
// sequence may have become shorter since the last refresh.
void WE_EventSystemSequenceView::cellSelected(int iRow, int) {
  ES_EventSequence* pSequence = GetSequence();
  if (!pSequence || iRow < 0 || static_cast<uint32_t>(iRow) >= pSequence->GetEventCount()) return;
  if (WE_PropertiesView* pProperties = WE_EditorWindow::PropertiesViewOfPane(this))
    pProperties->ShowProperties(pSequence->GetEvent(static_cast<uint32_t>(iRow)));
}

void WE_EventSystemSequenceView::itemHasChanged(QTableWidgetItem* pItem) {
  if (!m_bPopulated || !pItem) return;
  // A typed name is not stored: the function keeps its own. The cell shows
  // the text until the next refresh, and the world counts as edited.
  WE_EditorWindow* pWindow = WE_EditorWindow::OfPane(this);
  if (!pWindow) return;
  WE_PaneHost::MarkWorldChanged(pWindow);
  WE_PaneHost::PrimeSceneView(pWindow);
}

void WE_EventSystemSequenceView::ShowContextMenu(const QPoint& pos) {
  static constexpr struct {
    const char* pszTitle;
    uint16_t uType;
  } kFamilies[] = {{"Actors", ES_Types::ES_TYPE_FUNC_ACTOR},
                   {"Querists", ES_Types::ES_TYPE_FUNC_QUERIST},
                   {"Spawners", ES_Types::ES_TYPE_FUNC_SPAWNER},
                   {"Flow", ES_Types::ES_TYPE_FUNC_FLOW}};
  // Links the action returned by the menu to its meaning. The menu has no parent and lives on the
  // stack, so its actions outlast the lookup and are not destroyed along with the view when the
  // sequence is deleted.
  std::map<QAction*, MenuChoice> choices;
  QMenu menu;
  QMenu* pAdd = menu.addMenu(QStringLiteral("Add"));
  for (const auto& family : kFamilies) {
    QMenu* pFamily = pAdd->addMenu(QString::fromLatin1(family.pszTitle));
    for (const ES_FunctionEntry& entry : ES_System::GetInstance()->GetFunctionEntries(family.uType)) {
      QAction* pAction = pFamily->addAction(QString::fromUtf8(entry.m_Name.c_str()));
      choices[pAction] = {kAddEvent, family.uType, static_cast<uint16_t>(entry.m_Index)};
    }
  }
  choices[menu.addAction(QStringLiteral("Move Up"))] = {kMoveUp};
  choices[menu.addAction(QStringLiteral("Move Down"))] = {kMoveDown};
  choices[menu.addAction(QStringLiteral("Delete"))] = {kDelete};
  choices[menu.addAction(QStringLiteral("Delete This Sequence"))] = {kDeleteSequence};

  // The position only places the menu; move and delete work on the current row. A dismissed menu
  // returns null, which is never a key of the map, so that case ends in the plain refresh below.
  QAction* pChosen = menu.exec(mapToGlobal(pos));
  const auto it = choices.find(pChosen);
  if (it == choices.end()) {
    Refresh();
    return;
  }
  switch (it->second.iCode) {
    case kDelete:
      DeleteCurrentEvent();
      break;
    case kMoveUp:
      MoveCurrentEvent(-1);
      break;
    case kMoveDown:
      MoveCurrentEvent(1);
      break;
    case kDeleteSequence:
      // When the sequence went, this view is on its way out: nothing of it
      // is touched from here on.
      DeleteSequence();
      break;
    default:
      AddEvent(it->second.uFamilyType, it->second.uIndex);
      break;
  }
}

void WE_EventSystemSequenceView::DeleteCurrentEvent() {
  const int iRow = ValidCurrentRow();
  if (iRow < 0) return;
  GetSequence()->RemoveEvent(GetSequence()->GetEvent(static_cast<uint32_t>(iRow)));
  if (WE_PropertiesView* pProperties = WE_EditorWindow::PropertiesViewOfPane(this))
    pProperties->ShowProperties(nullptr);
  if (WE_EditorWindow* pWindow = WE_EditorWindow::OfPane(this)) pWindow->OnWorldChanged();
  Refresh();
}

void WE_EventSystemSequenceView::MoveCurrentEvent(int iStep) {
  const int iRow = ValidCurrentRow();
  if (iRow < 0) return;
  ES_EventSequence* pSequence = GetSequence();
  const int iOther = iRow + iStep;
  // The row alone is not enough: moving row 0 up gives -1, and moving the last event down gives
  // the event count. Neither swaps anything or marks the world as changed.
  const bool bMoves = iOther >= 0 && static_cast<uint32_t>(iOther) < pSequence->GetEventCount();
  if (bMoves) {
    pSequence->SwapEvents(static_cast<uint32_t>(iRow), static_cast<uint32_t>(iOther));
    // The order is saved with the world: a move is an edit.
    if (WE_EditorWindow* pWindow = WE_EditorWindow::OfPane(this)) pWindow->OnWorldChanged();
  }
  Refresh();
}

bool WE_EventSystemSequenceView::DeleteSequence() {
  const QMessageBox::StandardButton eAnswer =
      QMessageBox::question(this, tr("Are you sure?"), tr("Are you sure you want to delete this sequence?"),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
  // Looked up after the question is answered, because the dialog runs its own event loop and the
  // sequence may have changed in the meantime.
  ES_EventSequence* pSequence = GetSequence();
  if (eAnswer != QMessageBox::Yes || !pSequence) {
    Refresh();
    return false;
  }
  // The window and the event pane are fetched into locals before the removal. After it only these
  // locals are used, never a member of this view.
  WE_EditorWindow* pWindow = WE_EditorWindow::OfPane(this);
  // The object pane lets go of the sequence's events before they are gone.
  if (WE_PropertiesView* pProperties = WE_EditorWindow::PropertiesViewOfPane(this)) {
    // Only the addresses are compared, so it does not matter what kind of object the pane is
    // showing. The pane is cleared only if it shows this sequence or one of its events.
    const XIDBase* pShown = pProperties->GetObject();
    bool bShowsOne = pShown == pSequence;
    for (uint32_t i = 0; i < pSequence->GetEventCount() && !bShowsOne; ++i) bShowsOne = pShown == pSequence->GetEvent(i);
    if (bShowsOne) pProperties->ShowProperties(nullptr);
  }
  WE_EventSystemView* pEvents = pWindow ? qobject_cast<WE_EventSystemView*>(pWindow->GetEventSystemView()) : nullptr;
  // Outside an editor window, or when that window has no event pane, the pane that made this tab
  // is refreshed instead.
  if (!pEvents) pEvents = m_pOwner;
  ES_System::GetInstance()->RemoveSequenceAt(static_cast<uint32_t>(m_SequenceIndex));
  // The sequence is saved with the world: its removal is an edit.
  if (pWindow) pWindow->OnWorldChanged();
  if (pEvents) pEvents->Refresh();
  return true;
}

void WE_EventSystemSequenceView::AddEvent(uint16_t uFamilyType, uint16_t uIndex) {
  ES_EventSequence* pSequence = GetSequence();
  if (!pSequence) return;
  std::unique_ptr<ES_BaseFunction> pFunction = ES_System::GetInstance()->CreateFunction(uFamilyType, uIndex);
  // The function is handed over to the sequence. If it cannot be made or the sequence refuses it,
  // nothing is reported as an edit. An event added past the fiftieth is stored but gets no row.
  if (!pFunction || !pSequence->AddEvent(std::move(pFunction))) return;
  if (WE_EditorWindow* pWindow = WE_EditorWindow::OfPane(this)) pWindow->OnWorldChanged();
  Refresh();
}
