// The editor's table of the messages of the trigger node selected last
// ("Message View"): a row per message with its name, flags, box, angle,
// entity and message type, reload time and colour, each cell writing its
// edit straight back into the trigger's message. Its context menu adds,
// moves and removes messages.
//
// The view keeps a plain pointer to the shown trigger and checks, before
// each use, that the node is still in the current scene graph; a trigger
// that is gone is let go of, as when a node that is no trigger is shown.
#pragma once

#include <QList>
#include <QTableWidget>
#include <array>
#include <cstdint>
#include <map>

#include "common/eventsystem/XID.h"

class QComboBox;
class QPoint;
class QTableWidgetItem;
class WE_EditorWindow;
class WS_RSGNodeTrigger;
class WS_SGNodeBase;

class WE_MessageView : public QTableWidget {
  Q_OBJECT

 public:
  static constexpr int kRows = 50;
  static constexpr int kColumns = 13;
  enum Column : int {
    kIndex = 0,
    kName = 1,
    kEnabled = 2,
    kDestroy = 3,
    kWidth = 4,
    kHeight = 5,
    kAngle = 6,
    kEntity = 7,
    kType = 8,
    kReload = 9,
    kRed = 10,
    kGreen = 11,
    kBlue = 12,
  };

  explicit WE_MessageView(QWidget* pParent);
  ~WE_MessageView() override;

  // Shows the node's messages when it is a trigger; any other node (or
  // null) lets go of the trigger and leaves the rows as they were.
  void Refresh(WS_SGNodeBase* pNode);
  // The shown trigger when it is still in the current scene graph (else it
  // is let go of), or null.
  WS_RSGNodeTrigger* GetTrigger();
  QComboBox* GetComboBox(int iColumn, int iRow) const;
  // The follow-up of an edit: the world marked changed, the scene pane
  // primed, the trigger shown in the object pane.
  void RefreshEditor();

 public slots:
  void AddEvent();
  void RemoveEvent();
  void MoveUpMessage();
  void MoveDwMessage();
  void ShowContextMenu(const QPoint& pos);
  void itemHasChanged(QTableWidgetItem* pItem);
  void comboBoxIndexChanged(int iNewIndex);

 private:
  void CreateWidgets();
  QComboBox* CreateComboBox(int iColumn, const QStringList& entries);
  // The current row when it names a message of the trigger, else -1.
  int ValidCurrentRow(const WS_RSGNodeTrigger& trigger) const;

  WE_EditorWindow* m_pEditorWindow = nullptr;
  WS_RSGNodeTrigger* m_pTrigger = nullptr;
  XIDFull m_TriggerID;
  bool m_bPopulated = false;
  std::array<QTableWidgetItem*, kRows * kColumns> m_Items{};
  std::map<int, QList<QComboBox*>> m_ComboBoxes;
};
