#include "game/input/LogicalGuiInput.h"

#include <algorithm>
#include <cstdio>

#include "game/gui/GuiHash.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/stream/StreamWriter.h"
#include "qeb/xbase/QebAssert.h"

namespace {

// The per-tick routing's buffers (the routed events, the copy of a node's
// links), kept from tick to tick so that routing allocates nothing once they
// have grown. Logic thread only, as the router is.
std::vector<LogicalGuiInput::Event> g_LogicalGuiRoutedEvents;
std::vector<size_t> g_LogicalGuiRouteLinks;
bool g_bLogicalGuiRouting = false;

}  // namespace

LogicalGuiInput& LogicalGuiInput::Get() {
  static LogicalGuiInput s_Input;
  return s_Input;
}

bool LogicalGuiInput::NodeOk(Node eNode) {
  if (eNode >= 0 && eNode < kNumNodes) return true;
  QebAssertFailed("LogicalGuiInput", __LINE__, "eNode < kNumNodes");
  return false;
}

int32_t LogicalGuiInput::FindLink(const char* pszKey, int32_t iLink) const {
  if (pszKey == nullptr) return -1;
  for (size_t i = 0; i < m_Links.size(); ++i)
    if (m_Links[i].m_Link == iLink && m_Links[i].m_Key == pszKey) return static_cast<int32_t>(i);
  return -1;
}

uint32_t LogicalGuiInput::NewLinkKey(const char* pszKey) const {
  uint32_t uLink = 0;
  while (FindLink(pszKey, static_cast<int32_t>(uLink)) >= 0) ++uLink;
  return uLink;
}

bool LogicalGuiInput::RegisterLink(const char* pszKey, int32_t iLink, Handler pfnHandler, void* pData) {
  if (pszKey == nullptr || pfnHandler == nullptr) return false;
  if (FindLink(pszKey, iLink) >= 0) {
    QebAssertFailed("LogicalGuiInput", __LINE__, "Gui key already used");
    return false;
  }
  m_Links.push_back({pszKey, iLink, pfnHandler, pData});
  return true;
}

void LogicalGuiInput::UnregisterLink(const char* pszKey, int32_t iLink) {
  if (pszKey == nullptr) return;
  const int32_t iFound = FindLink(pszKey, iLink);
  if (iFound < 0) return;
  const size_t uGone = static_cast<size_t>(iFound);
  for (NodeState& node : m_Nodes) {
    node.m_Links.erase(std::remove(node.m_Links.begin(), node.m_Links.end(), uGone), node.m_Links.end());
    for (size_t& u : node.m_Links)
      if (u > uGone) --u;
  }
  m_Links.erase(m_Links.begin() + static_cast<std::ptrdiff_t>(uGone));
}

void LogicalGuiInput::UnregisterKey(const char* pszKey) {
  if (pszKey == nullptr) return;
  for (size_t i = m_Links.size(); i > 0; --i) {
    if (m_Links[i - 1].m_Key != pszKey) continue;
    const size_t uGone = i - 1;
    for (NodeState& node : m_Nodes) {
      node.m_Links.erase(std::remove(node.m_Links.begin(), node.m_Links.end(), uGone), node.m_Links.end());
      for (size_t& u : node.m_Links)
        if (u > uGone) --u;
    }
    m_Links.erase(m_Links.begin() + static_cast<std::ptrdiff_t>(uGone));
  }
}

bool LogicalGuiInput::AddToNode(Node eNode, const char* pszKey, int32_t iLink) {
  if (!NodeOk(eNode)) return false;
  const int32_t i = FindLink(pszKey, iLink);
  if (i < 0) return false;
  std::vector<size_t>& links = m_Nodes[eNode].m_Links;
  if (std::find(links.begin(), links.end(), static_cast<size_t>(i)) == links.end())
    links.push_back(static_cast<size_t>(i));
  return true;
}

void LogicalGuiInput::RemoveFromNode(Node eNode, const char* pszKey, int32_t iLink) {
  if (!NodeOk(eNode)) return;
  const int32_t i = FindLink(pszKey, iLink);
  if (i < 0) return;
  std::vector<size_t>& links = m_Nodes[eNode].m_Links;
  links.erase(std::remove(links.begin(), links.end(), static_cast<size_t>(i)), links.end());
}

bool LogicalGuiInput::IsInNode(Node eNode, const char* pszKey, int32_t iLink) const {
  if (!NodeOk(eNode)) return false;
  const int32_t i = FindLink(pszKey, iLink);
  const std::vector<size_t>& links = m_Nodes[eNode].m_Links;
  return i >= 0 && std::find(links.begin(), links.end(), static_cast<size_t>(i)) != links.end();
}

bool LogicalGuiInput::EnableNode(Node eNode) {
  if (!NodeOk(eNode) || (eNode == kNode_Turn && m_bTurnLocked)) return false;
  m_Nodes[eNode].m_bEnabled = true;
  return true;
}

bool LogicalGuiInput::DisableNode(Node eNode) {
  if (!NodeOk(eNode) || (eNode == kNode_Turn && m_bTurnLocked)) return false;
  m_Nodes[eNode].m_bEnabled = false;
  return true;
}

bool LogicalGuiInput::IsNodeEnabled(Node eNode) const { return NodeOk(eNode) && m_Nodes[eNode].m_bEnabled; }

void LogicalGuiInput::SetNodeUsers(Node eNode, uint32_t uUserMask) {
  if (NodeOk(eNode)) m_Nodes[eNode].m_Users = uUserMask;
}

uint32_t LogicalGuiInput::GetNodeUsers(Node eNode) const {
  return NodeOk(eNode) ? m_Nodes[eNode].m_Users : 0;
}

bool LogicalGuiInput::IsNodeOpenTo(Node eNode, uint32_t uUserBit) const {
  // The nodes hang in one chain below the GUI root; a user reaches a node
  // only when the node and every node above it are open to the user.
  static constexpr Node kChain[kNumNodes] = {kNode_Game,   kNode_CameraMan, kNode_CrateMan, kNode_Turn,
                                             kNode_Gadget, kNode_Payload,   kNode_Zarn,     kNode_Vehicle};
  for (const Node eLink : kChain) {
    if ((m_Nodes[eLink].m_Users & uUserBit) == 0) return false;
    if (eLink == eNode) return true;
  }
  return false;
}

uint32_t LogicalGuiInput::Route(const Event& rEvent) {
  if (rEvent.m_User >= 32) return 0;
  const uint32_t uBit = 1u << rEvent.m_User;
  // A handler may change the tree: walk a copy of the node's links, made in
  // the routing's kept buffer (a route from within a handler copies into a
  // buffer of its own).
  std::vector<size_t> nested;
  const bool bOuter = !g_bLogicalGuiRouting;
  std::vector<size_t>& rLinks = bOuter ? g_LogicalGuiRouteLinks : nested;
  g_bLogicalGuiRouting = true;
  uint32_t uCalls = 0;
  for (int32_t n = 0; n < kNumNodes; ++n) {
    if (!m_Nodes[n].m_bEnabled || !IsNodeOpenTo(static_cast<Node>(n), uBit)) continue;
    rLinks.assign(m_Nodes[n].m_Links.begin(), m_Nodes[n].m_Links.end());
    for (size_t i : rLinks) {
      if (i >= m_Links.size()) continue;
      m_Links[i].m_pfnHandler(rEvent, m_Links[i].m_pData);
      ++uCalls;
    }
  }
  if (bOuter) g_bLogicalGuiRouting = false;
  return uCalls;
}

bool LogicalGuiInput::QueueInput(const Event& rEvent) {
  if (m_Queue.size() >= kMaxQueued) return false;
  m_Queue.push_back(rEvent);
  return true;
}

uint32_t LogicalGuiInput::Update(float fLogicalTime, bool bNetworkGame, bool bPaused) {
  const bool bRoute = bNetworkGame ? !bPaused : fLogicalTime != m_fLastRoutedTime;
  m_fLastRoutedTime = fLogicalTime;
  // A handler may queue more input: it waits for the next tick. The queue
  // and the routed events trade buffers, so both keep their room.
  std::vector<Event>& rEvents = g_LogicalGuiRoutedEvents;
  rEvents.clear();
  rEvents.swap(m_Queue);
  uint32_t uCalls = 0;
  if (bRoute)
    for (const Event& rEvent : rEvents) uCalls += Route(rEvent);
  rEvents.clear();
  return uCalls;
}

void LogicalGuiInput::PrepareRound() {
  for (NodeState& node : m_Nodes) node = NodeState();
  m_bTurnLocked = false;
}

void LogicalGuiInput::Clear() {
  PrepareRound();
  m_Links.clear();
  m_Queue.clear();
  m_fLastRoutedTime = -1.0f;
}

std::string LogicalGuiInput::Describe() const {
  std::string str = "LogicalGuiInput(";
  for (int32_t n = 0; n < kNumNodes; ++n) {
    char sz[64];
    std::snprintf(sz, sizeof(sz), "%s%d:%d:%03x:%u", n > 0 ? " " : "", n, m_Nodes[n].m_bEnabled ? 1 : 0,
                  m_Nodes[n].m_Users, static_cast<unsigned>(m_Nodes[n].m_Links.size()));
    str += sz;
  }
  return str + ")";
}

uint64_t LogicalGuiInput::MakeKey(const char* pszKey, int32_t iLink) {
  return (static_cast<uint64_t>(Gui::Hash(pszKey).Value()) << 32) | static_cast<uint32_t>(iLink);
}

HRESULT LogicalGuiInput::SaveState(StreamWriter& rWriter) const {
  for (const NodeState& node : m_Nodes) {
    const uint8_t uEnabled = node.m_bEnabled ? 1 : 0;
    const uint32_t uCount = static_cast<uint32_t>(node.m_Links.size());
    HRESULT hr = rWriter.WriteScalar(&uEnabled, sizeof(uEnabled));
    if (FAILED(hr)) return hr;
    hr = rWriter.WriteScalar(&uCount, sizeof(uCount));
    if (FAILED(hr)) return hr;
    for (const size_t uLink : node.m_Links) {
      const uint64_t uKey = MakeKey(m_Links[uLink].m_Key.c_str(), m_Links[uLink].m_Link);
      hr = rWriter.WriteScalar(&uKey, sizeof(uKey));
      if (FAILED(hr)) return hr;
    }
  }
  return 0;
}

HRESULT LogicalGuiInput::LoadState(StreamReader& rReader) {
  bool abEnabled[kNumNodes] = {};
  std::vector<size_t> aLinks[kNumNodes];
  for (int32_t n = 0; n < kNumNodes; ++n) {
    uint8_t uEnabled = 0;
    uint32_t uCount = 0;
    HRESULT hr = rReader.ReadScalar(&uEnabled, sizeof(uEnabled));
    if (FAILED(hr)) return hr;
    hr = rReader.ReadScalar(&uCount, sizeof(uCount));
    if (FAILED(hr)) return hr;
    if (uCount > kMaxNodeLinks) return E_FAIL;
    abEnabled[n] = uEnabled != 0;
    for (uint32_t i = 0; i < uCount; ++i) {
      uint64_t uKey = 0;
      hr = rReader.ReadScalar(&uKey, sizeof(uKey));
      if (FAILED(hr)) return hr;
      size_t uFound = m_Links.size();
      for (size_t l = 0; l < m_Links.size() && uFound == m_Links.size(); ++l)
        if (MakeKey(m_Links[l].m_Key.c_str(), m_Links[l].m_Link) == uKey) uFound = l;
      if (uFound == m_Links.size()) return E_FAIL;
      aLinks[n].push_back(uFound);
    }
  }
  for (int32_t n = 0; n < kNumNodes; ++n) {
    m_Nodes[n].m_bEnabled = abEnabled[n];
    m_Nodes[n].m_Links = std::move(aLinks[n]);
  }
  return 0;
}
