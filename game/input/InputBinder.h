// InputBinder: for every channel index at most one root InputMapper that
// gives the channel its value from the input sources (every local user owns
// one). Channels beyond the array or without a node are unbound and read 0.
//
// A binder is saved as a data-tree node "Binder" whose children bind one
// channel each: the child's name is the channel, its value the node kind
// ("Get", "Map", "Xor", compared exactly), its children the kind's keys
// ("Source", "Action"; "Imin", "Imax", "Omin", "Omax", "Mapper"; "MapperA",
// "MapperB"; compared ignoring case).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qeb/xbase/QebDefs.h"
#include "game/input/InputMapper.h"
#include "qeb/xbase/QebPtr.h"

class InputSource;
namespace QebScript {
class Datum;
}

class InputBinder {
 public:
  // Node nesting accepted from data; deeper graphs fail their binding.
  static constexpr int32_t kMaxLoadDepth = 32;
  // Channel indices a binder covers at most.
  static constexpr uint32_t kMaxChannels = 124;

  InputBinder() = default;
  // A copy referencing the same nodes.
  explicit InputBinder(const InputBinder& rOther);
  InputBinder& operator=(const InputBinder&) = delete;

  void AddRef() { ++m_uRefs; }
  void Release() {
    if (--m_uRefs == 0) delete this;
  }

  uint32_t GetSize() const { return static_cast<uint32_t>(m_Mappers.size()); }
  // Grows the array to cover the channel (new entries unbound).
  void EnsureSize(uint32_t uChannel);
  // Binds the channel (null unbinds), releasing the node it replaces; 0, or
  // E_FAIL for a channel index beyond kMaxChannels.
  HRESULT SetChannelMapper(uint32_t uChannel, InputMapper* pMapper);
  // By channel name; a name no channel has reports
  // "uIndex != ~0u&&\"Input channel not created\"" and gives E_FAIL.
  HRESULT SetChannelMapperByName(const char* pszChannel, InputMapper* pMapper);
  InputMapper* GetChannelMapper(uint32_t uChannel) const;
  InputMapper* GetChannelMapperByName(const char* pszChannel) const;
  // 0 and the value (0 when unbound); E_FAIL and 0 beyond the array.
  HRESULT GetChannelValue(uint32_t uChannel, float* pValue) const;
  // E_FAIL for an unknown name (the value untouched); otherwise as above.
  HRESULT GetChannelValueByName(const char* pszChannel, float* pValue) const;

  // Every source the bound nodes read, in channel order, each once.
  void CollectSources(std::vector<InputSource*>& rSources) const;
  // While a lighting keyboard is there (InputSystem's lighting hooks say
  // so), every change of a channel's node lights the keyboard keys the
  // binder binds, in channel order: the lit keys are those of the binder
  // changed last.
  void LightBoundKeys() const;
  // Reads of a source of the same device move to this source.
  void ReplaceSource(InputSource* pSource);
  // Every read of those sources is taken out of the bound nodes (a channel
  // left with none is unbound); whether anything changed.
  bool DropSources(const std::vector<const InputSource*>& rSources);
  // The first pending connection event among the sources read, in the order
  // CollectSources gives; later sources keep theirs.
  bool PollSourceEvents(bool* pConnected, bool* pChanged, int32_t* pArgument);
  // The names of the source's actions the channel reads; 0 when there is at
  // least one, E_FAIL otherwise.
  HRESULT CollectActionNames(uint32_t uChannel, const InputSource* pSource, std::vector<std::string>& rNames) const;
  HRESULT CollectActionNames(const char* pszChannel, const InputSource* pSource,
                             std::vector<std::string>& rNames) const;

  // Loads a "Binder" node (or one binding node): each binding that parses
  // and names a channel replaces that channel's node; the others are
  // skipped. 0, or E_FAIL when any binding failed.
  HRESULT LoadFromDatum(const QebScript::Datum* pNode);
  // A new "Binder" node with one child per bound channel.
  QebPtr<QebScript::Datum> ToDatum() const;

  // One node from its data form; null with *pOk false on a parse failure,
  // null with *pOk true for a "Get" with an empty "Source".
  static QebPtr<InputMapper> ParseMapper(const QebScript::Datum* pNode, int32_t iDepth, bool* pOk);

 private:
  ~InputBinder();
  HRESULT LoadBinding(const QebScript::Datum* pNode);

  std::vector<QebPtr<InputMapper>> m_Mappers;
  uint32_t m_uRefs = 0;
};
