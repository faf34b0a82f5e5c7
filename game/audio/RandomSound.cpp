/*
 * Implements two sound classes on top of shared creation code that makes an object by class id,
 * checks its class and hangs it under a parent. RandomSound advances one of two random streams
 * before it plays, and its data methods put its own byte in front of the base block, an order they
 * all have to share. RandomStereoSound passes its life-cycle calls on to two sounds it holds
 * itself, since the task tree does not reach them.
 */
#include "game/audio/RandomSound.h"

#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskUpdateDelays.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_RandomSoundInfo = {
    "RandomSound", 0, sizeof(RandomSound), &CLSID_RandomSound, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass RandomSound::c_class(&s_RandomSoundInfo, &BaseSound::c_class, &QebCreateTracked<RandomSound>,
                                  kCategoryEntity, nullptr);

static const QebClassInfo s_RandomStereoSoundInfo = {"RandomStereoSound", 0, sizeof(RandomStereoSound),
                                                     &CLSID_RandomStereoSound, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass RandomStereoSound::c_class(&s_RandomStereoSoundInfo, &BaseEntity::c_class,
                                        &QebCreateTracked<RandomStereoSound>, kCategoryEntity, nullptr);

namespace RandomSoundLocal {

// The shared creation form: "pParent" for a null parent; the object of the
// class id, of the class asked for, as the parent's child.
template <class T>
QebPtr<T> CreateChild(const GUID& clsid, TaskObject* pParent) {
  // A null parent is reported but does not stop the creation: the object is returned without a
  // parent, held only by the pointer the caller receives.
  if (pParent == nullptr) QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "pParent");
  QebPtr<TaskObject> pObject = FlowCreateTaskObject(clsid, "The legacy sound");
  QebPtr<T> pSound;
  // The cast below is valid only for a T, so an object of another class gives a null result, just
  // as a failed creation does. The Create methods test for null before they store the three
  // values.
  if (!pObject || !pObject->GetClass()->IsKindOf(&T::c_class)) return pSound;
  pSound = static_cast<T*>(pObject.Get());
  if (pParent != nullptr) pParent->AddChild(pSound.Get());
  return pSound;
}

// A graphical draw is refused inside a logic tick: it would make what the
// tick does depend on the frames drawn.
bool MayDraw(bool bLogical) {
  if (!bLogical && TaskManager::GetUpdateType() == TaskManager::kUpdateLogical) {
    QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__,
                    "!bLogical in a logic tick && \"the graphical random stream is not for logic\"");
    return false;
  }
  return true;
}

}  // namespace RandomSoundLocal

// --- RandomSound --------------------------------------------------------------

RandomSound::RandomSound() = default;
RandomSound::~RandomSound() = default;

QebPtr<RandomSound> RandomSound::Create(uint32_t uFirst, uint32_t uSecond, uint32_t uThird, TaskObject* pParent) {
  const uint32_t auValues[3] = {uFirst, uSecond, uThird};
  QebPtr<RandomSound> pSound = RandomSoundLocal::CreateChild<RandomSound>(CLSID_RandomSound, pParent);
  if (pSound)
    for (int i = 0; i < 3; ++i) pSound->m_auCreation[i] = auValues[i];
  return pSound;
}

float RandomSound::LogicUpdate(float fLogicalTime) {
  BaseSound::LogicUpdate(fLogicalTime);
  return kLogicUpdateDelay;
}

// The number itself is thrown away. What matters is that the stream moves on by one, because every
// later draw from it depends on how many came before.
bool RandomSound::DrawRandom(bool bLogical) {
  if (!RandomSoundLocal::MayDraw(bLogical)) return false;
  if (bLogical)
    (void)QebLogicalRandom();
  else
    (void)QebGraphicalRandom();
  return true;
}

bool RandomSound::PlayRandom(bool bLogical) {
  // The draw comes first, so a refused draw also keeps the sound from playing.
  if (!DrawRandom(bLogical)) return false;
  Play(0);
  return true;
}

FLOW_DATA_DEFINE_CHAIN(RandomSound, BaseSound, m_uLd)

uint32_t RandomSound::RestoreData(const uint8_t* pIn) {
  // The own block is 1 byte, so the base sound reads from pIn + 1. The returned sum is the size of
  // the whole chain, which a further derived class would need to find its next block.
  const uint32_t uOwn = FlowData::Restore(this, "RandomSound", &m_uLd, pIn, kOwnDataSize);
  return uOwn + BaseSound::RestoreData(pIn + uOwn);
}

std::string RandomSound::GetDataMemberName(uint32_t uOffset) {
  // Its byte and the sound's block carry the class's name.
  constexpr uint32_t uBlocks = kOwnDataSize + BaseSound::kOwnDataSize;
  // Offsets from uBlocks on belong to BaseEntity, which counts from its own start: offset uBlocks
  // is passed on as 0.
  if (uOffset < uBlocks) return FlowData::ClassName(this);
  return BaseEntity::GetDataMemberName(uOffset - uBlocks);
}

void RandomSound::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseSound::GetChecksumText(strBase);
  // Own byte first, then the base text, matching the order in which the data is stored.
  strOut = FlowData::ChecksumText(&m_uLd, kOwnDataSize) + strBase;
}

// --- RandomStereoSound ----------------------------------------------------------

RandomStereoSound::RandomStereoSound() {
  // An empty id and a null parent: the sounds start without an event and outside the tree.
  m_pLeft = BaseSound::Create("", nullptr);
  m_pRight = BaseSound::Create("", nullptr);
  QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, kRetiredText);
}

// The two sounds go with it: they were never in the task tree.
RandomStereoSound::~RandomStereoSound() = default;

QebPtr<RandomStereoSound> RandomStereoSound::Create(uint32_t uFirst, uint32_t uSecond, uint32_t uThird,
                                                    TaskObject* pParent) {
  const uint32_t auValues[3] = {uFirst, uSecond, uThird};
  QebPtr<RandomStereoSound> pSound =
      RandomSoundLocal::CreateChild<RandomStereoSound>(CLSID_RandomStereoSound, pParent);
  if (pSound)
    for (int i = 0; i < 3; ++i) pSound->m_auCreation[i] = auValues[i];
  return pSound;
}

void RandomStereoSound::Initialize() {
  BaseEntity::Initialize();
  for (BaseSound* pSound : {m_pLeft.Get(), m_pRight.Get()})
    if (pSound) pSound->Initialize();
}

// The delays the two sounds ask for are ignored; both run again at this object's own step.
float RandomStereoSound::LogicUpdate(float fLogicalTime) {
  for (BaseSound* pSound : {m_pLeft.Get(), m_pRight.Get()})
    if (pSound) pSound->LogicUpdate(fLogicalTime);
  return kLogicUpdateDelay;
}

void RandomStereoSound::OnRemoved() {
  // Both sounds are taken down before the base entity, the reverse of Initialize, which sets up
  // the base first.
  for (BaseSound* pSound : {m_pLeft.Get(), m_pRight.Get()})
    if (pSound) pSound->OnRemoved();
  BaseEntity::OnRemoved();
}

void RandomStereoSound::StopFading() {
  for (BaseSound* pSound : {m_pLeft.Get(), m_pRight.Get()})
    if (pSound) pSound->Stop(1);
}

FLOW_DATA_DEFINE_CHAIN(RandomStereoSound, BaseEntity, m_uLd)
FLOW_DATA_DEFINE_NAMES(RandomStereoSound, BaseEntity, m_uLd)

uint32_t RandomStereoSound::RestoreData(const uint8_t* pIn) {
  const uint32_t uOwn = FlowData::Restore(this, "RandomStereoSound", &m_uLd, pIn, kOwnDataSize);
  return uOwn + BaseEntity::RestoreData(pIn + uOwn);
}
