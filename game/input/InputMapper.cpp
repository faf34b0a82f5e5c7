/*
 * Writes a child node below its parent's data node, adding the name that ToDatum leaves out.
 */
#include "game/input/InputMapper.h"

#include "qeb/qebscript/Datum.h"

void InputMapper::AppendChildNode(QebScript::Datum* pParent, const char* pszName, const InputMapper* pNode) {
  if (!pNode) {
    pParent->Insert(pszName, "");
    return;
  }
  QebPtr<QebScript::Datum> pChild = pNode->ToDatum();
  pChild->SetName(pszName);
  pParent->AddChild(pChild.Get());
}
