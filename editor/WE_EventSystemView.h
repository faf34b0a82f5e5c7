// The editor's pane of the level's event sequences ("Event View"): one tab
// per sequence, titled by its position ("Sequence [1]", ...), each a table
// of that sequence's events. The pane keeps no copy of the event data: each
// refresh reads the event system. Its context menu adds a sequence.
#pragma once

#include <QList>
#include <QTabWidget>

class QPoint;
class WE_EventSystemSequenceView;

class WE_EventSystemView : public QTabWidget {
  Q_OBJECT

 public:
  explicit WE_EventSystemView(QWidget* pParent);
  ~WE_EventSystemView() override;

  // The tabs brought in line with the event system: rebuilt when the
  // number of sequences changed, else each tab re-reads its sequence.
  Q_INVOKABLE void Refresh();
  const QList<WE_EventSystemSequenceView*>& GetSequenceViews() const { return m_SequenceViews; }

 public slots:
  // Appends an empty sequence named after its position; the world is not
  // marked changed here (the menu does that).
  void AddSequence();
  void ShowContextMenu(const QPoint& pos);

 private:
  QList<WE_EventSystemSequenceView*> m_SequenceViews;
};
