/*
 * Counts each update request, then runs an optional callback.
 */
#include "tests/editor/support/WE_RecordingEditorView.h"

void WE_RecordingEditorView::UpdateCavernWorldNodes() {
  // Counted first, so the callback sees this call included.
  ++m_iCavernUpdates;
  if (m_OnUpdate) m_OnUpdate();
}
