/*
 * Keeps a flat graph of trigger nodes and checks them against the probes gathered since the last
 * update. Nodes come in as clones of a source graph or are read from JSON; FileNode then sorts
 * them into the trigger, collidable and text tables. The tables hold bare pointers to nodes of the
 * graph, so both are emptied together. Probes collect through the Add methods until Update brings
 * the graph up to date, tests them and drops them. Saved runtime state depends on the order of the
 * trigger table.
 */
#include "common/worldsystem/WS_RunTimeSceneGraph.h"

#include <json/json.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "common/eventsystem/ES_System.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WS_Json.h"
#include "common/worldsystem/WS_Report.h"
#include "common/worldsystem/WS_JsonBlob.h"
#include "common/worldsystem/WS_RSGNodeEntity.h"
#include "common/worldsystem/WS_RSGNodeParticle.h"
#include "common/worldsystem/WS_RSGNodeQEBObject.h"
#include "common/worldsystem/WS_RSGNodeText.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/stream/IXStream.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/stream/StreamWriter.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xrm/XGraphicalResourceManager.h"

namespace WS_RunTimeSceneGraphImpl {
// False as well when there is no world system, so nodes are then built or read without being
// prepared.
bool RuntimeMode() {
  const WS_System* pWorld = WS_System::PeekInstance();
  return pWorld && pWorld->IsRuntimeMode();
}

// A read that succeeds with fewer bytes counts as a failure, so a cut stream is not taken for a
// whole value. Zero bytes succeed without touching the stream.
bool ReadExactly(IXSequentialStream* pStream, void* pBuffer, uint32_t uCount) {
  uint32_t uRead = 0;
  return uCount == 0 || (SUCCEEDED(pStream->Read(pBuffer, uCount, &uRead)) && uRead == uCount);
}
}  // namespace WS_RunTimeSceneGraphImpl

// --- table ---------------------------------------------------------------------------

void WS_TriggerNodeTable::Add(WS_RSGNodeTrigger* pNode) {
  QEB_ASSERT(m_Count < m_uMaxTriggerNodes && "m_Count < m_uMaxTriggerNodes");
  // A full table turns the node away even where the assertion does nothing; the node then takes
  // part in no lookup here.
  if (m_Count >= m_uMaxTriggerNodes || !pNode) return;
  m_pNodes[m_Count++] = pNode;
  // Only the size of the bounds is used, centred on the node's position: bounds 100 wide and 40
  // high at (10, 20) give Left -40, Top 40, Right 60 and Bottom 0. The box is taken now and does
  // not follow a node that moves later.
  const WS_Rect& b = pNode->GetBounds();
  const float fHalfW = std::fabs(b.Right - b.Left) / 2.0f;
  const float fHalfH = std::fabs(b.Top - b.Bottom) / 2.0f;
  const WS_Rect box{pNode->GetX() - fHalfW, pNode->GetY() + fHalfH, pNode->GetX() + fHalfW, pNode->GetY() - fHalfH};
  m_Boxes[m_Count - 1] = box;
  // The node's bit is set in each column its box touches: node 70 is bit 6 of word 1, and a box
  // from x = -100 to 100 marks columns 31 and 32.
  const uint32_t uBit = m_Count - 1;
  for (int32_t c = ColumnOf(box.Left); c <= ColumnOf(box.Right); ++c) m_ColumnNodes[c][uBit >> 6] |= 1ull << (uBit & 63);
  // The first box replaces the extent, because Clear leaves an inverted one. Merged into that, a
  // box from x = 500 to 600 would give a Left of 1.
  if (m_Count == 1) {
    m_Extent = box;
    return;
  }
  m_Extent.Left = box.Left < m_Extent.Left ? box.Left : m_Extent.Left;
  m_Extent.Right = box.Right > m_Extent.Right ? box.Right : m_Extent.Right;
  m_Extent.Top = box.Top > m_Extent.Top ? box.Top : m_Extent.Top;
  m_Extent.Bottom = box.Bottom < m_Extent.Bottom ? box.Bottom : m_Extent.Bottom;
}

// The limit is the capacity, not the count: an unused slot gives the null that Clear left there.
WS_RSGNodeTrigger* WS_TriggerNodeTable::operator[](uint32_t uIndex) const {
  QEB_ASSERT(uIndex < m_uMaxTriggerNodes && "index < m_uMaxTriggerNodes");
  return uIndex < m_uMaxTriggerNodes ? m_pNodes[uIndex] : nullptr;
}

// Columns are 128 units wide from x = -4096: x = 0 gives 4096 >> 7 = 32 and x = 4095 gives 63. The
// result never falls as x grows, so a point inside a box lands in a column Add marked for it. The
// negated comparisons keep a value that is not a number away from the cast.
int32_t WS_TriggerNodeTable::ColumnOf(float x) {
  // Beyond the world's edges (or not a number) the edge columns answer.
  if (!(x >= -4096.0f)) return 0;
  if (!(x < 4096.0f)) return kColumns - 1;
  return static_cast<int32_t>(x + 4096.0f) >> 7;
}

// Returns the lowest index from uFrom on whose box holds the point, edges included, or
// m_uMaxTriggerNodes when there is none. Passing the last result plus one finds the next holder.
// Only nodes marked in the point's column are tested.
uint32_t WS_TriggerNodeTable::FindHolder(float x, float y, uint32_t uFrom) const {
  const uint64_t* pWords = m_ColumnNodes[ColumnOf(x)];
  for (uint32_t uWord = uFrom >> 6; uWord < 2; ++uWord) {
    uint64_t uBits = pWords[uWord];
    // Drops the indices below uFrom, in its own word only: 70 starts at word 1 and clears bits 0
    // to 5 there.
    if (uWord == (uFrom >> 6)) uBits &= ~0ull << (uFrom & 63);
    while (uBits != 0) {
      const uint32_t i = uWord * 64 + static_cast<uint32_t>(std::countr_zero(uBits));
      // Clears the lowest set bit, so the next round finds the following node and the loop ends.
      uBits &= uBits - 1;
      const WS_Rect& b = m_Boxes[i];
      if (x >= b.Left && x <= b.Right && y >= b.Bottom && y <= b.Top) return i;
    }
  }
  return m_uMaxTriggerNodes;
}

void WS_TriggerNodeTable::Clear() {
  // The boxes may stay as they are: without a column bit FindHolder does not reach them.
  std::memset(m_ColumnNodes, 0, sizeof(m_ColumnNodes));
  std::memset(m_pNodes, 0, sizeof(m_pNodes));
  m_Count = 0;
  // Left above Right and Bottom above Top: an empty table's extent holds no point.
  m_Extent = {1.0f, -1.0f, -1.0f, 1.0f};
}

// --- life --------------------------------------------------------------------------------

WS_RunTimeSceneGraph::WS_RunTimeSceneGraph() {
  std::memset(m_Probes, 0, sizeof(m_Probes));
  Clear();
  // A cleared graph that stays in use is initialised again, here as in the two reading methods.
  m_SceneGraph.Initialise();
}

WS_RunTimeSceneGraph::~WS_RunTimeSceneGraph() { Clear(); }

void WS_RunTimeSceneGraph::ClearRuntime() {
  // Must come before RemoveAll: the release finds its nodes by walking the graph.
  ReleaseRuntimeInstances(&m_SceneGraph);
  m_SceneGraph.RemoveAll();
  m_uProbeCount = 0;
  m_Wind[0] = 0.0f;
  m_Wind[1] = 0.0f;
  std::memset(m_Probes, 0, sizeof(m_Probes));
  m_TriggerNodes.Clear();
  m_CollidableNodes.Clear();
  m_TextNodes.clear();
}

void WS_RunTimeSceneGraph::Clear() {
  ClearRuntime();
  m_SceneGraph.Clear();
}

// --- building --------------------------------------------------------------------------

void WS_RunTimeSceneGraph::FileNode(WS_RSGNodeTrigger* pNode) {
  // A collidable object goes into the collidable table alone. A text goes into the text list and
  // the trigger table too, and everything else, objects that do not collide included, into the
  // trigger table.
  const uint16_t uType = pNode->GetID().Type;
  if (uType == WS_TYPE_NODE_QEB_OBJECT) {
    const auto* pObject = dynamic_cast<const WS_RSGNodeQEBObject*>(pNode);
    if (pObject && pObject->IsCollidable()) {
      m_CollidableNodes.Add(pNode);
      return;
    }
  } else if (uType == WS_TYPE_NODE_TEXT) {
    if (auto* pText = dynamic_cast<WS_RSGNodeText*>(pNode)) m_TextNodes.push_back(pText);
  }
  m_TriggerNodes.Add(pNode);
}

// Texts need no loop of their own, as they are in the trigger table too.
void WS_RunTimeSceneGraph::PrepareTables() {
  for (uint32_t i = 0; i < m_TriggerNodes.GetCount(); ++i) m_TriggerNodes[i]->PrepareRuntime();
  for (uint32_t i = 0; i < m_CollidableNodes.GetCount(); ++i) m_CollidableNodes[i]->PrepareRuntime();
}

// Replaces the content with parentless copies of the source's active triggers. Pending probes and
// the wind are kept, unlike in ClearRuntime.
void WS_RunTimeSceneGraph::BuildFromSceneGraph(WS_SceneGraph* pSource) {
  m_SceneGraph.RemoveAll();
  m_TriggerNodes.Clear();
  m_CollidableNodes.Clear();
  m_TextNodes.clear();
  std::vector<WS_RSGNodeTrigger*> sources;
  WS_VisitNodesOfClass<WS_RSGNodeTrigger>(
      pSource, [&](WS_RSGNodeTrigger* pNode) { sources.push_back(pNode); },
      [](WS_SGNodeBase* pNode) {
        // A trigger directly below another trigger is not copied on its own. A root passes, since
        // the cast of a null parent gives null.
        return pNode->IsActive() && !dynamic_cast<WS_RSGNodeTrigger*>(pNode->GetParent());
      });
  for (WS_RSGNodeTrigger* pSourceNode : sources) {
    XIDBase* pClone = pSourceNode->Clone();
    auto* pCopy = dynamic_cast<WS_RSGNodeTrigger*>(pClone);
    QEB_ASSERT(pCopy && "clonedTriggerNode");
    if (!pCopy) {
      // Only a faulty node kind clones into something else: skip it.
      delete pClone;
      continue;
    }
    // Zero means that no index is free: the copy is dropped and the loop goes on. The copy keeps
    // its source's type but takes an index of this graph, as sources can come from several graphs
    // whose indices may coincide.
    const uint32_t uIndex = m_SceneGraph.GetFreeIndex();
    if (uIndex == 0) {
      delete pCopy;
      continue;
    }
    const XID id(pSourceNode->GetID().Type, static_cast<uint16_t>(uIndex));
    pCopy->SetID(id);
    // Detach, keeping the world position and the node's own scale.
    if (WS_SGNodeBase* pParent = pCopy->GetParent()) {
      // Both positions are read before RemoveChild clears the parent. A parent at x = 100 and an
      // own x of 20 place the copy at 120.
      const XVector3f parentPos = pParent->GetWorldMatrix().GetTranslation();
      const XVector3f own = pCopy->GetPosition3D();
      // The copy is in no child list: this only clears its parent.
      pParent->RemoveChild(pCopy);
      pCopy->SetPosition3D({parentPos.x + own.x, parentPos.y + own.y, parentPos.z + own.z});
    } else if (pSourceNode->GetSceneGraph() && pSourceNode->GetSceneGraph() != pSource) {
      // A root of a prefab's own graph: its world position is where the
      // prefab's pivot pass placed it, not its place inside the prefab.
      pCopy->SetPosition3D(pSourceNode->GetFinalPosition());
    }
    // From here on the copy is a root with a world position; the flag marks that its matrix does
    // not show this yet.
    pCopy->SetParentID(XID());
    pCopy->SetFlags(WS_SGFLAG_POSITION);
    FileNode(pCopy);
    if (!m_SceneGraph.AddNode(pCopy, id, false)) delete pCopy;
  }
  // Done after the loop, when the tables are filled. Unlike CollectTriggerNodes, this path does
  // not register the nodes with the event system.
  if (WS_RunTimeSceneGraphImpl::RuntimeMode()) PrepareTables();
}

void WS_RunTimeSceneGraph::CollectTriggerNodes() {
  // The nodes are already in the graph and are only filed again; without emptying the tables a
  // second call would enter each one twice.
  m_TriggerNodes.Clear();
  m_CollidableNodes.Clear();
  m_TextNodes.clear();
  WS_VisitNodesOfClass<WS_RSGNodeTrigger>(
      &m_SceneGraph,
      [&](WS_RSGNodeTrigger* pNode) {
        // Read nodes carry the matrix of no update yet.
        pNode->SetFlags(WS_SGFLAG_POSITION);
        FileNode(pNode);
      },
      [](WS_SGNodeBase* pNode) { return pNode->IsActive(); });
  // Registered before they are prepared, so the event system already knows every active trigger
  // when the first one is prepared.
  RegisterTriggersWithEventSystem();
  PrepareTables();
}

// Walks the graph rather than the tables, so a trigger that a full table turned away is registered
// too.
void WS_RunTimeSceneGraph::RegisterTriggersWithEventSystem() {
  ES_EntityManager& entities = ES_System::GetInstance()->GetEntityManager();
  WS_VisitNodesOfClass<WS_RSGNodeTrigger>(
      &m_SceneGraph, [&](WS_RSGNodeTrigger* pNode) { entities.RegisterEntity(pNode->GetEventID(), pNode); },
      [](WS_SGNodeBase* pNode) { return pNode->IsActive(); });
}

// No filter is passed, so inactive triggers are reset as well.
void WS_RunTimeSceneGraph::ResetTriggers() {
  WS_VisitNodesOfClass<WS_RSGNodeTrigger>(&m_SceneGraph, [](WS_RSGNodeTrigger* pNode) { pNode->ResetRuntime(); },
                                          nullptr);
}

// Works on the graph it is given, not on the tables, and takes inactive nodes too.
// ReleaseRuntimeInstances is its counterpart.
bool WS_RunTimeSceneGraph::CreateRuntimeInstances(WS_SceneGraph* pGraph) {
  WS_VisitNodesOfClass<WS_RSGNodeQEBObject>(pGraph, [](WS_RSGNodeQEBObject* pNode) { pNode->PrepareRuntime(); },
                                            nullptr);
  WS_VisitNodesOfClass<WS_RSGNodeEntity>(pGraph, [](WS_RSGNodeEntity* pNode) { pNode->PrepareRuntime(); }, nullptr);
  return true;
}

bool WS_RunTimeSceneGraph::ReleaseRuntimeInstances(WS_SceneGraph* pGraph) {
  WS_VisitNodesOfClass<WS_RSGNodeQEBObject>(pGraph, [](WS_RSGNodeQEBObject* pNode) { pNode->ReleaseInstance(); },
                                            nullptr);
  WS_VisitNodesOfClass<WS_RSGNodeEntity>(pGraph, [](WS_RSGNodeEntity* pNode) { pNode->ReleaseInstance(); }, nullptr);
  // The editor makes the instances again at once: what was let go goes
  // back to the fixed pools now rather than at the frame's end.
  const WS_System* pWorld = WS_System::PeekInstance();
  if (pWorld && pWorld->IsEditorMode())
    if (XGraphicalResourceManager* pResources = XGraphicalResourceManager::c_pTheInstance)
      pResources->ReleaseAllInstances();
  return true;
}

WS_SGNodeBase* WS_RunTimeSceneGraph::GetNode(uint16_t uIndex) const {
  return m_SceneGraph.IsIndexUsed(uIndex) ? m_SceneGraph.FindNode(uIndex) : nullptr;
}

// --- probes ------------------------------------------------------------------------------

WS_TriggerProbe* WS_RunTimeSceneGraph::NextProbe() {
  // When the list is full, further probes are dropped without a report until Update empties it.
  if (m_uProbeCount >= kMaxProbes) return nullptr;
  WS_TriggerProbe* pProbe = &m_Probes[m_uProbeCount++];
  // The slot may hold an older probe. The Add methods set only the fields their shape needs and
  // rely on zero in the rest.
  std::memset(pProbe, 0, sizeof(*pProbe));
  return pProbe;
}

void WS_RunTimeSceneGraph::AddExplosionProbe(float x, float y, float fSize) {
  if (WS_TriggerProbe* p = NextProbe()) {
    p->x = x;
    p->y = y;
    p->size = fSize;
    p->shape = WS_PROBE_CIRCLE;
    p->entityType = WS_ENTITY_EXPLOSION;
  }
}

// (x, y) is the top left corner: a width of 30 and a height of 20 store right 30 and bottom -20,
// with left and top at zero. Bottom is negative because y grows upwards.
void WS_RunTimeSceneGraph::AddRectProbe(int32_t iEntityType, float x, float y, float fWidth, float fHeight) {
  if (WS_TriggerProbe* p = NextProbe()) {
    p->x = x;
    p->y = y;
    p->right = fWidth;
    p->bottom = -fHeight;
    p->shape = WS_PROBE_RECT;
    p->entityType = iEntityType;
  }
}

// All four sides come from the caller, so unlike in AddRectProbe the box need not begin at (x, y).
void WS_RunTimeSceneGraph::AddBoxProbe(float x, float y, const WS_Rect& rect, int32_t iEntityType) {
  if (WS_TriggerProbe* p = NextProbe()) {
    p->x = x;
    p->y = y;
    p->left = rect.Left;
    p->top = rect.Top;
    p->right = rect.Right;
    p->bottom = rect.Bottom;
    p->shape = WS_PROBE_RECT;
    p->entityType = iEntityType;
  }
}

// The direction is stored as given, without being normalised, and the angle is half of the cone's
// opening.
void WS_RunTimeSceneGraph::AddConeProbe(int32_t iEntityType, float x, float y, float fDirX, float fDirY,
                                        float fHalfAngle) {
  if (WS_TriggerProbe* p = NextProbe()) {
    p->x = x;
    p->y = y;
    p->dirX = fDirX;
    p->dirY = fDirY;
    p->angle = fHalfAngle;
    p->right = 1.0f;
    p->bottom = -1.0f;
    p->shape = WS_PROBE_CONE;
    p->entityType = iEntityType;
  }
}

bool WS_RunTimeSceneGraph::Update(const uint32_t* pDirtyMask, const XMatrix4f& parentMatrix, float fAngle) {
  // Runs before the probes are checked, so that they meet the nodes as this update leaves them.
  m_SceneGraph.UpdateAllRuntime(pDirtyMask, true, parentMatrix, fAngle);
  // The count is read anew each round, so a probe added during a check is still handled in this
  // update.
  for (uint32_t p = 0; p < m_uProbeCount && p < kMaxProbes; ++p) {
    for (uint32_t i = 0; i < m_TriggerNodes.GetCount(); ++i) m_TriggerNodes[i]->CheckProbe(m_Probes[p]);
    for (uint32_t i = 0; i < m_CollidableNodes.GetCount(); ++i) m_CollidableNodes[i]->CheckProbe(m_Probes[p]);
  }
  // A probe lasts for one update. Only the count is reset; NextProbe clears each slot when it is
  // used again.
  m_uProbeCount = 0;
  return true;
}

// --- serialisation -----------------------------------------------------------------------

bool WS_RunTimeSceneGraph::SerialiserOut(Json::Value& root) const {
  return m_SceneGraph.SerialiserOut(root["WS_RunTimeSceneGraph"]);
}

bool WS_RunTimeSceneGraph::SerialiserIn(const Json::Value& root) {
  // Clears before looking for the member: when it is absent the old content is already gone and an
  // empty, initialised graph remains.
  Clear();
  m_SceneGraph.Initialise();
  const Json::Value& graph = WS_Json::Member(root, "WS_RunTimeSceneGraph");
  if (graph.isNull()) return false;
  const bool bResult = m_SceneGraph.SerialiserIn(graph);
  // Also done after a failed read, so the tables match whatever nodes the graph then holds.
  if (WS_RunTimeSceneGraphImpl::RuntimeMode()) CollectTriggerNodes();
  return bResult;
}

bool WS_RunTimeSceneGraph::SerialiseOutBinary(IXStream* pStream) const {
  Json::Value root(Json::objectValue);
  SerialiserOut(root);
  return WS_JsonBlob::Write(pStream, root);
}

// Until the text has been parsed, a failure leaves the current graph untouched; from SerialiserIn
// on it is replaced.
bool WS_RunTimeSceneGraph::SerialiseInBinary(IXSequentialStream* pStream) {
  using WS_RunTimeSceneGraphImpl::ReadExactly;
  uint8_t aCount[4] = {};
  if (!pStream || !ReadExactly(pStream, aCount, 4)) return false;
  // The count is stored low byte first and put together by hand, so the host's byte order does not
  // matter: 10 27 00 00 is 10,000.
  const uint32_t uCount = static_cast<uint32_t>(aCount[0]) | (static_cast<uint32_t>(aCount[1]) << 8) |
                          (static_cast<uint32_t>(aCount[2]) << 16) | (static_cast<uint32_t>(aCount[3]) << 24);
  if (uCount > kMaxBlobBytes) {
    WS_Report(30, "WS_RunTimeSceneGraph::SerialiseInBinary --> a blob of %u bytes is refused", uCount);
    return false;
  }
  // Handled apart because the removal of the last character further down needs at least one.
  if (uCount == 0) {
    // No text at all: an empty runtime graph.
    Clear();
    m_SceneGraph.Initialise();
    return true;
  }
  // Read in slices so that a count beyond the bytes present allocates no
  // more than the bytes that are really there.
  std::string strText;
  char aSlice[16384];
  for (uint32_t uLeft = uCount; uLeft > 0;) {
    // A count of 40,000 is read as 16,384, 16,384 and 7,232 bytes.
    const uint32_t uStep = uLeft < sizeof(aSlice) ? uLeft : static_cast<uint32_t>(sizeof(aSlice));
    if (!ReadExactly(pStream, aSlice, uStep)) {
      WS_Report(30, "WS_RunTimeSceneGraph::SerialiseInBinary --> the blob ends before its %u bytes", uCount);
      return false;
    }
    strText.append(aSlice, uStep);
    uLeft -= uStep;
  }
  // The writer's final line feed is not part of the JSON.
  strText.pop_back();
  Json::Value root;
  Json::CharReaderBuilder builder;
  builder["collectComments"] = true;
  std::unique_ptr<Json::CharReader> pReader(builder.newCharReader());
  std::string strErrors;
  if (!pReader->parse(strText.data(), strText.data() + strText.size(), &root, &strErrors)) {
    WS_Report(30, "WS_RunTimeSceneGraph::SerialiseInBinary --> %s", strErrors.c_str());
    return false;
  }
  return SerialiserIn(root);
}

// --- runtime state -------------------------------------------------------------------------

bool WS_RunTimeSceneGraph::SaveRuntimeState(StreamWriter& writer) {
  // The whole probe array is written, used or not, so this part has a fixed size. ReadRuntimeState
  // expects the same order, and since no trigger count is stored, it needs the same triggers in
  // the same table order.
  bool bOK = SUCCEEDED(writer.WriteBytes(m_Probes, sizeof(m_Probes)));
  bOK = bOK && SUCCEEDED(writer.WriteScalar(&m_uProbeCount, 4));
  bOK = bOK && SUCCEEDED(writer.WriteBytes(m_Wind, sizeof(m_Wind)));
  for (uint32_t i = 0; i < m_TriggerNodes.GetCount(); ++i) bOK = bOK && m_TriggerNodes[i]->SaveRuntimeState(writer);
  return bOK;
}

bool WS_RunTimeSceneGraph::ReadRuntimeState(StreamReader& reader) {
  // Read into locals, so the graph's own probes, count and wind change only after every trigger
  // has accepted its part. The triggers themselves change as they read, which is why
  // LoadRuntimeState keeps a backup.
  WS_TriggerProbe aProbes[kMaxProbes];
  uint32_t uCount = 0;
  uint64_t uWind = 0;
  if (FAILED(reader.ReadBytes(aProbes, sizeof(aProbes))) || FAILED(reader.ReadScalar(&uCount, 4)) ||
      FAILED(reader.ReadScalar(&uWind, 8)))
    return false;
  // A larger count would send later loops and saves beyond what the array can hold.
  if (uCount > kMaxProbes) return false;
  for (uint32_t i = 0; i < m_TriggerNodes.GetCount(); ++i)
    if (!m_TriggerNodes[i]->LoadRuntimeState(reader)) return false;
  std::memcpy(m_Probes, aProbes, sizeof(m_Probes));
  m_uProbeCount = uCount;
  std::memcpy(m_Wind, &uWind, sizeof(m_Wind));
  return true;
}

bool WS_RunTimeSceneGraph::LoadRuntimeState(StreamReader& reader) {
  // The triggers read their parts one after another: keep the current state
  // so that a refusal half-way puts every trigger back as it was.
  IXMemoryMappedStream* pBackup = QebCreateMemoryStream(false);
  if (!pBackup) return false;
  StreamWriter backupWriter;
  const bool bSaved = SUCCEEDED(backupWriter.Attach(pBackup, false)) && SaveRuntimeState(backupWriter);
  backupWriter.Detach();
  // Without a complete backup the new state is not even begun, as a refusal could not be undone.
  bool bResult = bSaved && ReadRuntimeState(reader);
  if (!bResult && bSaved) {
    uint32_t uPrevious = 0;
    // The stream stands at its end after the save and must be rewound. The triggers have not
    // changed places, so the backup fits them.
    pBackup->Seek(0, 0, &uPrevious);
    StreamReader backupReader;
    if (SUCCEEDED(backupReader.Attach(pBackup))) ReadRuntimeState(backupReader);
    backupReader.Detach();
    WS_Report(30, "WS_RunTimeSceneGraph::LoadRuntimeState --> the state is short or out of range: refused");
  }
  pBackup->Release();
  return bResult;
}

// Counts the emitters that are defined, not those running: a node with 2 idle emitters and two
// actions of 3 and 1 adds 6.
uint32_t WS_RunTimeSceneGraph::CountParticleEmitters() const {
  uint32_t uCount = 0;
  for (uint32_t i = 0; i < m_TriggerNodes.GetCount(); ++i) {
    auto* pNode = dynamic_cast<WS_RSGNodeParticle*>(m_TriggerNodes[i]);
    if (pNode == nullptr) continue;
    uCount += static_cast<uint32_t>(pNode->GetIdleParticleEvent().m_Emitters.size());
    for (const auto& [uHash, def] : pNode->GetParticleActions()) uCount += static_cast<uint32_t>(def.m_Emitters.size());
  }
  return uCount;
}

// Texts are counted among the triggers too: 10 triggers and 3 texts can be 10 nodes, not 13.
std::string WS_RunTimeSceneGraph::DescribeNodes() const {
  return std::to_string(m_TriggerNodes.GetCount()) + " triggers, " + std::to_string(m_CollidableNodes.GetCount()) +
         " collidable objects, " + std::to_string(m_TextNodes.size()) + " texts, " +
         std::to_string(CountParticleEmitters()) + " particle emitters";
}
