// InputMapper: a node of a binder's expression graph that gives a channel
// its value from source actions. Nodes are shared, not copied, and live
// while referenced (a binder or a parent node holds them).
//
// Kinds: InputMapGet reads one action of one source, InputMapMap maps
// another node's value from an input range to an output range, InputMapXor
// lets exactly one of two nodes be active.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qeb/xbase/QebPtr.h"

class InputSource;
namespace QebScript {
class Datum;
}

class InputMapper {
 public:
  InputMapper() = default;
  InputMapper(const InputMapper&) = delete;
  InputMapper& operator=(const InputMapper&) = delete;

  void AddRef() { ++m_uRefs; }
  void Release() {
    if (--m_uRefs == 0) delete this;
  }

  // The node's current value, computed afresh.
  virtual float GetValue() const = 0;
  // Appends every source read, each once.
  virtual void CollectSources(std::vector<InputSource*>& rSources) const = 0;
  // A new data-tree node (unnamed) whose value is the kind.
  virtual QebPtr<QebScript::Datum> ToDatum() const = 0;
  // Reads of a source of the same device move to this one.
  virtual void ReplaceSource(InputSource* pSource) = 0;
  // Polls the connection events of the sources read; whether one was pending.
  virtual bool PollSourceEvent(bool* pConnected, bool* pChanged, int32_t* pArgument) = 0;
  // Appends the names of the actions of that source the node reads.
  virtual void CollectActionNames(const InputSource* pSource, std::vector<std::string>& rNames) const = 0;
  // The node with every read of those sources taken out: this node when it
  // reads none of them, null when nothing is left, otherwise new nodes over
  // what remains (a combination missing one side is the other side alone).
  // Nodes are shared, so this one is left as it is.
  virtual QebPtr<InputMapper> WithoutSources(const std::vector<const InputSource*>& rSources) = 0;

 protected:
  virtual ~InputMapper() = default;

  // The node written as "Name" below pParent; an absent node is the key with
  // an empty value.
  static void AppendChildNode(QebScript::Datum* pParent, const char* pszName, const InputMapper* pNode);

 private:
  uint32_t m_uRefs = 0;
};
