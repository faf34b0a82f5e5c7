/*
 * Shows the messages of one trigger node as table rows and writes each edit straight back into
 * them. Refresh takes the node, keeps its pointer and id, and fills rows that were all created
 * once by CreateWidgets; rows beyond the message count stay hidden. The edit slots and menu
 * actions fetch the node again through GetTrigger before they touch it, then call RefreshEditor to
 * mark the world changed and update the views. m_bPopulated separates user edits from the table's
 * own filling and must be false whenever cells are written by code.
 */
#include "editor/WE_MessageView.h"

#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QPoint>
#include <QSignalBlocker>
#include <string>

#include "common/worldsystem/WS_RSGNodeTrigger.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "editor/WE_EditorWindow.h"
#include "editor/WE_PaneHost.h"
#include "editor/WE_PropertiesView.h"

namespace {

// The position in each of these lists is the stored value, so the order must not change: here 0 is
// False and 1 is True.
QStringList FlagEntries() { return {QStringLiteral("False"), QStringLiteral("True")}; }

QStringList EntityEntries() {
  QStringList entries{QStringLiteral("Any"), QStringLiteral("Zarn"), QStringLiteral("Explosion"),
                      QStringLiteral("Vehicle"), QStringLiteral("Human Zarn")};
  // The loop adds "Class 5" to "Class 10" at positions 5 to 10, so each number equals the stored
  // entity type.
  for (int i = 5; i <= 10; ++i) entries.append(QStringLiteral("Class %1").arg(i));
  return entries;
}

QStringList TypeEntries() {
  return {QStringLiteral("Always"),  QStringLiteral("Once"),     QStringLiteral("Changed"),
          QStringLiteral("Timer"),   QStringLiteral("On Enter"), QStringLiteral("On Leave")};
}

// A typed number: text that is none stores 0.
float CellNumber(const QTableWidgetItem& item) {
  // QString::toFloat reads the C locale whatever the user's settings: "1.5" gives 1.5, while "1,5"
  // is no number and gives 0.
  bool bOk = false;
  const float f = item.text().toFloat(&bOk);
  return bOk ? f : 0.0f;
}

// The box of that width and height, centred on the trigger.
void Recentre(WS_Rect& box, float fWidth, float fHeight) {
  // Top lies above Bottom, so the height is subtracted. Width 4 and height 2 give Left -2, Top 1,
  // Right 2 and Bottom -1.
  box.Left = -0.5f * fWidth;
  box.Top = 0.5f * fHeight;
  box.Right = box.Left + fWidth;
  box.Bottom = box.Top - fHeight;
}

}  // namespace

// A parent that is no editor window leaves m_pEditorWindow null; RefreshEditor then looks the
// window up each time.
WE_MessageView::WE_MessageView(QWidget* pParent)
    : QTableWidget(pParent), m_pEditorWindow(qobject_cast<WE_EditorWindow*>(pParent)) {
  CreateWidgets();
}

WE_MessageView::~WE_MessageView() {
  // Cleared first, so that signals raised while the cells are taken apart find nothing to edit.
  m_bPopulated = false;
  m_pTrigger = nullptr;
  for (auto& column : m_ComboBoxes) {
    for (QComboBox* pBox : column.second) {
      pBox->disconnect(this);
      delete pBox;
    }
  }
  m_ComboBoxes.clear();
  // takeItem hands ownership back from the table, so each item must be deleted here. m_Items only
  // borrows the same pointers and is emptied afterwards.
  for (int iRow = 0; iRow < kRows; ++iRow)
    for (int iColumn = 0; iColumn < kColumns; ++iColumn) delete takeItem(iRow, iColumn);
  m_Items.fill(nullptr);
}

void WE_MessageView::CreateWidgets() {
  setRowCount(kRows);
  setColumnCount(kColumns);
  setHorizontalHeaderLabels({QStringLiteral("#"), QStringLiteral("Name"), QStringLiteral("Enabled"),
                             QStringLiteral("Destroy"), QStringLiteral("Width"), QStringLiteral("Height"),
                             QStringLiteral("Angle"), QStringLiteral("Entity"), QStringLiteral("Type"),
                             QStringLiteral("Reload MS"), QStringLiteral("Color R"), QStringLiteral("Color G"),
                             QStringLiteral("Color B")});
  verticalHeader()->hide();
  setEditTriggers(QAbstractItemView::AllEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setShowGrid(false);
  for (int iRow = 0; iRow < kRows; ++iRow) {
    for (int iColumn = 0; iColumn < kColumns; ++iColumn) {
      auto* pItem = new QTableWidgetItem();
      if (iColumn == kIndex) {
        // The number column is derived from the row and cannot be edited.
        pItem->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
      } else {
        pItem->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
        if (iColumn != kName) pItem->setData(Qt::DisplayRole, 0);
      }
      // Cells are stored row by row, and Refresh uses the same formula to find them again.
      m_Items[static_cast<size_t>(iRow * kColumns + iColumn)] = pItem;
      setItem(iRow, iColumn, pItem);
    }
    setCellWidget(iRow, kEnabled, CreateComboBox(kEnabled, FlagEntries()));
    setCellWidget(iRow, kDestroy, CreateComboBox(kDestroy, FlagEntries()));
    setCellWidget(iRow, kEntity, CreateComboBox(kEntity, EntityEntries()));
    setCellWidget(iRow, kType, CreateComboBox(kType, TypeEntries()));
    setRowHidden(iRow, true);
  }
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, SIGNAL(customContextMenuRequested(const QPoint&)), this, SLOT(ShowContextMenu(const QPoint&)));
  // Connected after all cells exist, so that creating them does not call the slot.
  connect(this, SIGNAL(itemChanged(QTableWidgetItem*)), this, SLOT(itemHasChanged(QTableWidgetItem*)));
}

QComboBox* WE_MessageView::CreateComboBox(int iColumn, const QStringList& entries) {
  auto* pBox = new QComboBox();
  pBox->addItems(entries);
  // Connected after the entries were added: the first entry moves the current index from -1 to 0,
  // which would otherwise count as a change.
  connect(pBox, SIGNAL(currentIndexChanged(int)), this, SLOT(comboBoxIndexChanged(int)));
  // CreateWidgets calls this once per row in rising order, so a box's position in its list is its
  // row. GetComboBox and comboBoxIndexChanged depend on that.
  m_ComboBoxes[iColumn].append(pBox);
  return pBox;
}

QComboBox* WE_MessageView::GetComboBox(int iColumn, int iRow) const {
  const auto it = m_ComboBoxes.find(iColumn);
  return it != m_ComboBoxes.end() ? it->second.value(iRow, nullptr) : nullptr;
}

WS_RSGNodeTrigger* WE_MessageView::GetTrigger() {
  if (!m_pTrigger) return nullptr;
  // A node deleted or a world replaced since it was shown: let go of it.
  const WS_System* pWorld = WS_System::PeekInstance();
  const WS_SceneGraph* pGraph = pWorld ? pWorld->GetCurrentSceneGraph() : nullptr;
  // The stored pointer is only compared here, never followed, because the node behind it may be
  // gone. The lookup uses the id saved by Refresh.
  if (!pGraph || pGraph->FindNode(m_TriggerID.GetIndex()) != m_pTrigger) m_pTrigger = nullptr;
  return m_pTrigger;
}

void WE_MessageView::Refresh(WS_SGNodeBase* pNode) {
  // Gives null for a null node and for any node that is no trigger; the table then has nothing to
  // edit.
  m_pTrigger = dynamic_cast<WS_RSGNodeTrigger*>(pNode);
  m_TriggerID = m_pTrigger ? m_pTrigger->GetID() : XIDFull();
  if (!GetTrigger()) return;
  for (int iRow = 0; iRow < kRows; ++iRow) setRowHidden(iRow, true);
  // Each cell written below raises itemChanged. Without this the slot would write half-filled rows
  // back into the messages and mark the world changed just for showing them.
  m_bPopulated = false;
  // Limited by the row count as well as by the message count, since m_Items has no cells beyond
  // kRows.
  for (uint32_t i = 0; i < m_pTrigger->GetRTMessageCount() && i < static_cast<uint32_t>(kRows); ++i) {
    const int iRow = static_cast<int>(i);
    const RT_Message& message = m_pTrigger->GetRTMessageRef(i);
    setRowHidden(iRow, false);
    const auto cell = [this, iRow](int iColumn) { return m_Items[static_cast<size_t>(iRow * kColumns + iColumn)]; };
    cell(kIndex)->setText(QStringLiteral("[%1]").arg(iRow));
    cell(kName)->setText(QString::fromUtf8(message.m_Name.c_str()));
    // Width and height are not stored but worked out from the box edges: Left -2 and Right 2 show
    // 4.
    cell(kWidth)->setData(Qt::DisplayRole, message.m_BoundingBox.Right - message.m_BoundingBox.Left);
    cell(kHeight)->setData(Qt::DisplayRole, message.m_BoundingBox.Top - message.m_BoundingBox.Bottom);
    cell(kAngle)->setData(Qt::DisplayRole, message.m_Angle);
    cell(kReload)->setData(Qt::DisplayRole, message.m_ReloadTime);
    // Colours are stored from 0 to 1 and shown on a scale of 255, so 0.2 shows as 51;
    // itemHasChanged divides by 255 again.
    cell(kRed)->setData(Qt::DisplayRole, message.m_Color.r * 255.0f);
    cell(kGreen)->setData(Qt::DisplayRole, message.m_Color.g * 255.0f);
    cell(kBlue)->setData(Qt::DisplayRole, message.m_Color.b * 255.0f);
    // Filling the boxes is no edit: their change signals wait.
    const std::pair<int, int> boxes[] = {{kEnabled, message.m_bEnabled ? 1 : 0},
                                         {kDestroy, message.m_bDestroy ? 1 : 0},
                                         {kEntity, message.m_eEntityType},
                                         {kType, static_cast<int>(message.m_MessageType)}};
    for (const auto& [iColumn, iIndex] : boxes) {
      QComboBox* pBox = GetComboBox(iColumn, iRow);
      const QSignalBlocker blocker(pBox);
      pBox->setCurrentIndex(iIndex);
    }
  }
  m_bPopulated = true;
}

void WE_MessageView::RefreshEditor() {
  QWidget* pWindow = m_pEditorWindow ? m_pEditorWindow : WE_PaneHost::GetEditorWindow(this);
  if (!pWindow) return;
  WE_PaneHost::MarkWorldChanged(pWindow);
  WE_PaneHost::PrimeSceneView(pWindow);
  auto* pEditor = qobject_cast<WE_EditorWindow*>(pWindow);
  if (auto* pProperties = pEditor ? qobject_cast<WE_PropertiesView*>(pEditor->GetPropertiesView()) : nullptr)
    pProperties->ShowProperties(GetTrigger());
}

// Returns -1 without a current row or when that row has no message behind it. The test for 0 comes
// first because a negative row cast to unsigned would turn into a huge number.
int WE_MessageView::ValidCurrentRow(const WS_RSGNodeTrigger& trigger) const {
  const int iRow = currentRow();
  return iRow >= 0 && static_cast<uint32_t>(iRow) < trigger.GetRTMessageCount() ? iRow : -1;
}

void WE_MessageView::ShowContextMenu(const QPoint& pos) {
  if (!GetTrigger()) return;
  QMenu menu;
  QAction* pAdd = menu.addAction(QStringLiteral("Add Message"));
  QAction* pUp = menu.addAction(QStringLiteral("Move Up"));
  QAction* pDown = menu.addAction(QStringLiteral("Move Dw"));
  QAction* pRemove = menu.addAction(QStringLiteral("Remove Message"));
  // Runs its own event loop until the menu closes, which is why each action below asks GetTrigger
  // again. A dismissed menu returns null and matches no action.
  QAction* pChosen = menu.exec(mapToGlobal(pos));
  if (pChosen == pAdd)
    AddEvent();
  else if (pChosen == pUp)
    MoveUpMessage();
  else if (pChosen == pDown)
    MoveDwMessage();
  else if (pChosen == pRemove)
    RemoveEvent();
}

void WE_MessageView::AddEvent() {
  WS_RSGNodeTrigger* pTrigger = GetTrigger();
  if (!pTrigger) return;
  // A full trigger takes no more.
  if (pTrigger->GetRTMessageCount() < WS_RSGNodeTrigger::MAX_MESSAGES) {
    RT_Message message;
    message.Reset();
    pTrigger->AddRTMessage(message);
    // The messages are saved with the world: the addition is an edit.
    RefreshEditor();
  }
  // Also runs when the trigger was full, which just shows the unchanged messages again.
  Refresh(pTrigger);
}

void WE_MessageView::RemoveEvent() {
  WS_RSGNodeTrigger* pTrigger = GetTrigger();
  if (!pTrigger) return;
  const int iRow = ValidCurrentRow(*pTrigger);
  if (iRow >= 0) {
    pTrigger->RemoveRTMessage(static_cast<uint32_t>(iRow));
    RefreshEditor();
  }
  Refresh(pTrigger);
}

void WE_MessageView::MoveUpMessage() {
  WS_RSGNodeTrigger* pTrigger = GetTrigger();
  if (!pTrigger) return;
  const int iRow = ValidCurrentRow(*pTrigger);
  // Row 0 is already at the top, and the -1 for no valid row fails the same test.
  if (iRow > 0) pTrigger->MoveRTMessageUp(static_cast<uint32_t>(iRow));
  RefreshEditor();
  Refresh(pTrigger);
}

void WE_MessageView::MoveDwMessage() {
  WS_RSGNodeTrigger* pTrigger = GetTrigger();
  if (!pTrigger) return;
  const int iRow = ValidCurrentRow(*pTrigger);
  // The last message cannot move down: of three messages, rows 0 and 1 pass and row 2 does not.
  if (iRow >= 0 && static_cast<uint32_t>(iRow) + 1 < pTrigger->GetRTMessageCount())
    pTrigger->MoveRTMessageDown(static_cast<uint32_t>(iRow));
  RefreshEditor();
  Refresh(pTrigger);
}

void WE_MessageView::comboBoxIndexChanged(int iNewIndex) {
  auto* pBox = qobject_cast<QComboBox*>(sender());
  WS_RSGNodeTrigger* pTrigger = GetTrigger();
  // The boxes being filled by Refresh change nothing.
  if (!pBox || !pTrigger || !m_bPopulated) return;
  // The signal carries only the new index, so the box that sent it is searched for in every
  // column's list; the list gives the column and the position in it the row.
  for (const auto& [iColumn, boxes] : m_ComboBoxes) {
    const int iRow = boxes.indexOf(pBox);
    if (iRow < 0) continue;
    if (static_cast<uint32_t>(iRow) >= pTrigger->GetRTMessageCount()) return;
    RT_Message& message = pTrigger->GetRTMessageRef(static_cast<uint32_t>(iRow));
    switch (iColumn) {
      case kEnabled:
        message.m_bEnabled = iNewIndex != 0;
        break;
      case kDestroy:
        message.m_bDestroy = iNewIndex != 0;
        break;
      case kEntity:
        message.m_eEntityType = iNewIndex;
        break;
      case kType:
        message.m_MessageType = static_cast<uint32_t>(iNewIndex);
        break;
      default:
        return;
    }
    RefreshEditor();
    return;
  }
}

// Runs for every cell change, including those made by Refresh, which m_bPopulated filters out
// before the trigger is looked up.
void WE_MessageView::itemHasChanged(QTableWidgetItem* pItem) {
  WS_RSGNodeTrigger* pTrigger = m_bPopulated && pItem ? GetTrigger() : nullptr;
  if (!pTrigger) return;
  const int iRow = pItem->row();
  const int iColumn = pItem->column();
  if (iRow < 0 || static_cast<uint32_t>(iRow) >= pTrigger->GetRTMessageCount()) return;
  RT_Message& message = pTrigger->GetRTMessageRef(static_cast<uint32_t>(iRow));
  WS_Rect& box = message.m_BoundingBox;
  switch (iColumn) {
    case kName:
      // UTF-8 here matches the conversion in Refresh, so names with other than ASCII letters come
      // back unchanged.
      message.SetName(pItem->text().toUtf8().constData());
      break;
    case kWidth:
      // A new width keeps the height, and the reverse below. A box of 4 by 2 given width 6 becomes
      // Left -3, Right 3, Top 1, Bottom -1; a box that was off centre is centred by the edit.
      Recentre(box, CellNumber(*pItem), box.Top - box.Bottom);
      break;
    case kHeight:
      Recentre(box, box.Right - box.Left, CellNumber(*pItem));
      break;
    case kAngle:
      message.m_Angle = CellNumber(*pItem);
      break;
    case kReload:
      message.m_ReloadTime = CellNumber(*pItem);
      break;
    case kRed:
      message.m_Color.r = CellNumber(*pItem) / 255.0f;
      break;
    case kGreen:
      message.m_Color.g = CellNumber(*pItem) / 255.0f;
      break;
    case kBlue:
      message.m_Color.b = CellNumber(*pItem) / 255.0f;
      break;
    default:
      // The number column and the columns with combo boxes end here without marking the world
      // changed; comboBoxIndexChanged stores the boxes' values.
      return;
  }
  RefreshEditor();
}
