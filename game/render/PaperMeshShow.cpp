/*
 * Reads a mesh name and a position from the game options and, given both a name and a parent, sets
 * up one visible BaseMesh under that parent and logs it.
 */
#include "game/render/PaperMeshShow.h"

#include "game/app/GameApp.h"
#include "game/app/GameOptions.h"
#include "game/render/BaseMesh.h"

bool PaperMeshShow::Start(TaskObject* pParent) {
  XString strName;
  if (pParent == nullptr || GameOptions::GetText("?PaperMesh", strName) != S_OK || strName.IsEmpty()) return false;
  float afAt[3] = {0.0f, 0.0f, 0.0f};
  // Zeroed again on failure, so nothing a failed read may have left in the array is used.
  if (GameOptions::GetVector3("?PaperMeshAt", afAt) != S_OK) afAt[0] = afAt[1] = afAt[2] = 0.0f;
  QebPtr<BaseMesh> pMesh = BaseMesh::CreateChild(pParent, "the options' paper mesh");
  pMesh->SetOwnerName("PaperMeshShow");
  pMesh->SetResourceName(strName.c_str());
  pMesh->SetLayer(kLayer);
  pMesh->SetPosition(afAt[0], afAt[1], afAt[2]);
  pMesh->SetScale(1.0f, 1.0f, 1.0f);
  pMesh->SetVisible(true);
  GameApp::Log(20, "GameApp", "PaperMesh: a BaseMesh on %s in %s at %g, %g, %g", strName.c_str(), kLayer, afAt[0],
               afAt[1], afAt[2]);
  return true;
}
