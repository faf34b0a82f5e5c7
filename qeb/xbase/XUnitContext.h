// The log context of a library unit.
//
// XLogContext holds four log streams: message, console, warning and error.
// Each unit has one static XUnitContext as its hook: while the unit is
// initialised it owns four prefixing streams that write beneath the global
// log streams of the unit's log set (so the unit's lines bypass the global
// streams' own prefixes) with the prefix "%-10s | " made from the unit's name.
// The log accessors of a unit give the context's stream when it has one,
// else the global stream.
#pragma once

#include "qeb/xbase/XAutoInit.h"

class XEventLogStream;

class XLogContext {
 public:
  enum Kind : uint32_t { kMessage = 0, kConsole = 1, kWarning = 2, kError = 3, kKindCount = 4 };

  constexpr XLogContext() = default;
  XEventLogStream* GetStream(uint32_t uKind) const { return uKind < kKindCount ? m_pStreams[uKind] : nullptr; }

 protected:
  XEventLogStream* m_pStreams[kKindCount] = {nullptr, nullptr, nullptr, nullptr};
};

class XUnitContext : public XLogContext, public IXUnitHook {
 public:
  constexpr XUnitContext() = default;
  // Frees the streams if the unit was never stopped.
  ~XUnitContext() override;

  // Creates the four streams of the unit's log set with the unit's prefix.
  // Returns 0.
  HRESULT OnInit(XAutoInitUnit* pUnit) override;
  // Frees the four streams and clears them. Returns 0.
  HRESULT OnShutdown(XAutoInitUnit* pUnit) override;
};
