// The table of one event sequence on a tab of the event pane: a row per
// event ("[n]" and its function's name), at most the first 50. Clicking a
// row shows the event in the object pane; the context menu adds an event
// from the function catalogue, moves or deletes the current event, or
// deletes the whole sequence.
#pragma once

#include <QPointer>
#include <QTableWidget>
#include <array>
#include <cstdint>

class ES_EventSequence;
class QPoint;
class QTableWidgetItem;
class WE_EventSystemView;

class WE_EventSystemSequenceView : public QTableWidget {
  Q_OBJECT

 public:
  static constexpr int kRows = 50;
  static constexpr int kColumns = 2;
  // What a menu entry does.
  enum MenuCode : int { kDelete = 0, kMoveUp = 1, kMoveDown = 2, kDeleteSequence = 3, kAddEvent = 4 };

  WE_EventSystemSequenceView(QWidget* pParent, int iSequenceIndex);
  ~WE_EventSystemSequenceView() override;

  // Refills the rows from the sequence.
  void Refresh();
  int GetSequenceIndex() const { return m_SequenceIndex; }
  // The shown sequence, or null when the event system has none there.
  ES_EventSequence* GetSequence() const;

 public slots:
  void ShowContextMenu(const QPoint& pos);
  void itemHasChanged(QTableWidgetItem* pItem);
  void cellSelected(int iRow, int iColumn);

 private:
  // The current row when it names an event of the sequence, else -1.
  int ValidCurrentRow() const;
  void DeleteCurrentEvent();
  void MoveCurrentEvent(int iStep);
  // True when the sequence went (the view is going with it).
  bool DeleteSequence();
  void AddEvent(uint16_t uFamilyType, uint16_t uIndex);

  int m_SequenceIndex = 0;
  // The pane whose tab this is (when made by one).
  QPointer<WE_EventSystemView> m_pOwner;
  bool m_bPopulated = false;
  std::array<QTableWidgetItem*, kRows * kColumns> m_Items{};
};
