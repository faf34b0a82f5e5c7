// "Change Node Parent": gives a node of the edited scene graph a new
// parent, picked from every node that is neither the node itself nor one
// of its descendants. The node keeps its place in the world and becomes
// its new parent's first child; the change is one edit of the world (one
// undo step), after which the scene pane is rebuilt and the node shown
// again in the object pane.
#pragma once

#include <memory>

#include "common/eventsystem/XID.h"
#include "editor/WE_BaseDialog.h"

class QComboBox;
class QDialogButtonBox;

class WE_NodeParentDialog : public WE_BaseDialog {
 public:
  WE_NodeParentDialog(QWidget* pParent, const XIDFull* pNodeID);
  ~WE_NodeParentDialog() override;

  QComboBox* GetParentList() const { return inputParentNode; }
  QDialogButtonBox* GetButtonBox() const { return buttonBox; }

  void Populate() override;
  bool Apply() override;

 private:
  void SetupUi();

  QComboBox* inputParentNode = nullptr;
  QDialogButtonBox* buttonBox = nullptr;
  std::unique_ptr<XIDFull> m_pNodeID;
};
