// A round's tree for the giblet tests and benchmarks: the physics manager
// with its masks, the sound, water and giblet managers, and a giblet folder
// of its own mounted as "scripts:" (removed with the tree).
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "game/audio/BaseSound.h"
#include "game/audio/SoundMan.h"
#include "game/effects/Giblet.h"
#include "game/effects/GibletMan.h"
#include "game/effects/GibletPool.h"
#include "game/effects/WaterMan.h"
#include "game/render/BaseMesh.h"
#include "game/tasktree/BaseEntity.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/Qebmo.h"
#include "tests/game/equipment/EquipTestSupport.h"
#include "tests/game/world/PhysicsWorldTestSupport.h"

namespace giblettest {

// Tests call MakePool, then Request, then Tick, since a request waits in the giblet manager until
// a tick carries it out. Keep one tree alive at a time in a process: the folder name depends on
// the process id alone, and the destructor deletes that folder.
class GibletTestTree {
 public:
  GibletTestTree() {
    // The class registry outlives a tree, so a class that an earlier tree registered is skipped.
    for (QebClass* p : {&GibletPool::c_class, &Giblet::c_class, &BaseMesh::c_class, &BaseSound::c_class})
      if (Qebmo::GetInstance()->FindClass(*p->GetClassId()) == nullptr)
        Qebmo::GetInstance()->RegisterClass(p);
    m_Folder = std::filesystem::temp_directory_path() / ("giblet_tree_" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_Folder / "Scripts" / "Giblets");
    equiptest::MountScripts(m_Folder.string());
    QebScript::Datum::InitSystem();
    m_pPhysics = std::make_unique<physics_world_test::PhysicsWorld>();
    m_pEngine = new TaskManager;
    m_pTaskMan = new TaskMan;
    m_pTaskMan->OnTaskBirth();
    m_pRoot = new BaseEntity;
    m_pTaskMan->SetRoot(m_pRoot.Get());
    m_pSounds = new SoundMan;
    m_pRoot->AddChild(m_pSounds.Get());
    m_pSounds->Activate();
    m_pWater = new WaterMan;
    m_pRoot->AddChild(m_pWater.Get());
    m_pGiblets = new GibletMan;
    m_pRoot->AddChild(m_pGiblets.Get());
  }
  ~GibletTestTree() {
    // The root leaves the task manager first; then the references are dropped in the reverse of
    // the constructor's order. Datum is shut down once the objects are released, and the folder
    // goes last.
    m_pTaskMan->RemoveRoot();
    m_pGiblets = nullptr;
    m_pWater = nullptr;
    m_pSounds = nullptr;
    m_pRoot = nullptr;
    m_pTaskMan = nullptr;
    m_pEngine = nullptr;
    m_pPhysics.reset();
    QebScript::Datum::ShutdownSystem();
    std::filesystem::remove_all(m_Folder);
  }
  void WriteGibletFile(const std::string& strName, const std::string& text) const {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before MakePool has the manager read it.
    std::ofstream(m_Folder / "Scripts" / "Giblets" / (strName + ".txt"), std::ios::binary) << text;
  }
  // A name that already has a pool gives back that pool, so use a new name for new text.
  GibletPool* MakePool(const std::string& strName, const std::string& text) {
    WriteGibletFile(strName, text);
    m_pGiblets->CreateGibletPool(strName.c_str());
    return m_pGiblets->FindGibletPool(strName.c_str());
  }
  void Tick(int iTicks = 1) {
    for (int i = 0; i < iTicks; ++i) {
      // The update takes absolute time, so the sum carries on across calls: two calls of Tick(1)
      // reach the same time as one Tick(2).
      m_fTime += TaskMan::kLogicStep;
      m_pTaskMan->LogicalUpdate(m_fTime);
    }
  }
  // Pieces fly away from the direction given: (1, 0) sends them towards negative x, and (0, 0)
  // sends them towards negative y.
  void Request(const char* pszPool, float x, float y, float dx, float dy, float fScale = 1.0f) {
    const float afPosition[2] = {x, y};
    const float afDirection[2] = {dx, dy};
    m_pGiblets->RequestGiblets(pszPool, afPosition, afDirection, fScale);
  }

  std::filesystem::path m_Folder;
  std::unique_ptr<physics_world_test::PhysicsWorld> m_pPhysics;
  QebPtr<TaskManager> m_pEngine;
  QebPtr<TaskMan> m_pTaskMan;
  QebPtr<BaseEntity> m_pRoot;
  QebPtr<SoundMan> m_pSounds;
  QebPtr<WaterMan> m_pWater;
  QebPtr<GibletMan> m_pGiblets;
  float m_fTime = 0.0f;
};

}  // namespace giblettest
