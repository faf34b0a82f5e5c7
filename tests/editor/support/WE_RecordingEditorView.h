// A 3-D view stand-in for the panes' tests: it counts the cavern-border
// updates the panes ask of the editor's 3-D view and records the world's
// cavern flag at each.
#pragma once

#include <QWidget>
#include <functional>

class WE_RecordingEditorView : public QWidget {
  Q_OBJECT

 public:
  explicit WE_RecordingEditorView(QWidget* pParent) : QWidget(pParent) {}

  Q_INVOKABLE void UpdateCavernWorldNodes();

  int m_iCavernUpdates = 0;
  std::function<void()> m_OnUpdate;
};
