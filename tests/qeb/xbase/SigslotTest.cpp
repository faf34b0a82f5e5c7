/*
 * Connects receivers to signals, emits, and compares a shared call log with the expected sequence
 * of names. A connection is known on both sides, so the tests look at the signal's connection
 * count and also at the receiver's set of senders. One receiver type edits the connections from
 * inside its own slot, which pins down what a running emission does with additions and removals.
 * The log is a global, so tests that read it must clear it first.
 */
#include "qeb/xbase/Sigslot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_SlotCalls;

class Receiver : public sigslot::has_slots<> {
 public:
  explicit Receiver(std::string strName) : m_strName(std::move(strName)) {}
  void OnEvent() { g_SlotCalls.push_back(m_strName); }
  void OnValue(unsigned int u) { g_SlotCalls.push_back(m_strName + ":" + std::to_string(u)); }

  std::string m_strName;
};

// A receiver whose slot changes the signal's connections while it is emitted.
class Meddler : public sigslot::has_slots<> {
 public:
  void DisconnectSelf() {
    g_SlotCalls.push_back("meddler");
    // Drops the entry whose slot is running right now, so the emission has to find its next entry
    // without relying on this one.
    DisconnectAll();
  }
  void DisconnectOther() {
    g_SlotCalls.push_back("meddler");
    m_pSignal->Disconnect(m_pVictim);
  }
  void DestroyOther() {
    g_SlotCalls.push_back("meddler");
    // Destroying the receiver must also end its connection. On the second emission the pointer is
    // already null and the reset does nothing.
    m_pOwned.reset();
  }
  void ConnectAnother() {
    g_SlotCalls.push_back("meddler");
    m_pSignal->Connect(m_pVictim, &Receiver::OnEvent);
  }

  sigslot::signal0<>* m_pSignal = nullptr;
  // Not owning: it points at the object held by m_pOwned, so it must not be used once DestroyOther
  // has run.
  Receiver* m_pVictim = nullptr;
  std::unique_ptr<Receiver> m_pOwned;
};

TEST(SigslotTest, EmitsInConnectionOrder) {
  g_SlotCalls.clear();
  sigslot::signal1<unsigned int> signal;
  signal(1);  // no connections: nothing happens
  EXPECT_TRUE(g_SlotCalls.empty());
  Receiver a("a"), b("b");
  signal.Connect(&a, &Receiver::OnValue);
  signal.connect(&b, &Receiver::OnValue);
  signal.Connect(&a, &Receiver::OnValue);  // twice: called twice
  signal.Emit(7);
  EXPECT_EQ(g_SlotCalls, (std::vector<std::string>{"a:7", "b:7", "a:7"}));
  EXPECT_EQ(signal.GetConnectionCount(), 3u);
}

TEST(SigslotTest, DestroyedReceiverIsNoLongerCalled) {
  g_SlotCalls.clear();
  sigslot::signal0<> signal;
  Receiver a("a");
  {
    Receiver b("b");
    signal.Connect(&b, &Receiver::OnEvent);
    signal.Connect(&a, &Receiver::OnEvent);
    EXPECT_EQ(b.GetSenders().size(), 1u);
  }
  EXPECT_EQ(signal.GetConnectionCount(), 1u);
  signal();
  EXPECT_EQ(g_SlotCalls, (std::vector<std::string>{"a"}));
}

TEST(SigslotTest, DisconnectAllClearsEveryReceiverSet) {
  sigslot::signal0<> first;
  sigslot::signal1<unsigned int> second;
  Receiver a("a"), b("b");
  first.Connect(&a, &Receiver::OnEvent);
  first.Connect(&b, &Receiver::OnEvent);
  second.Connect(&a, &Receiver::OnValue);
  // The set counts signals: a is connected to two of them here, b to one.
  EXPECT_EQ(a.GetSenders().size(), 2u);
  first.DisconnectAll();
  EXPECT_EQ(first.GetConnectionCount(), 0u);
  EXPECT_EQ(a.GetSenders().size(), 1u);
  EXPECT_TRUE(b.GetSenders().empty());
  {
    sigslot::signal0<> third;
    third.Connect(&b, &Receiver::OnEvent);
  }
  EXPECT_TRUE(b.GetSenders().empty());  // a destroyed signal leaves no trace
}

TEST(SigslotTest, SlotsMayChangeConnectionsDuringAnEmission) {
  struct Case {
    const char* pszName;
    void (Meddler::*pSlot)();
    std::vector<std::string> firstEmit;
    std::vector<std::string> secondEmit;
  };
  // The order of connection is a, meddler, victim, z. A removed victim is skipped at once, while
  // an added connection goes to the end and waits for the next emission. In the last case the
  // first run therefore calls victim once and the second twice; the second run also adds a third
  // connection, which it does not reach.
  const Case cases[] = {
      {"disconnect itself", &Meddler::DisconnectSelf, {"a", "meddler", "victim", "z"}, {"a", "victim", "z"}},
      {"disconnect the next", &Meddler::DisconnectOther, {"a", "meddler", "z"}, {"a", "meddler", "z"}},
      {"destroy the next", &Meddler::DestroyOther, {"a", "meddler", "z"}, {"a", "meddler", "z"}},
      {"connect another", &Meddler::ConnectAnother,
       {"a", "meddler", "victim", "z"}, {"a", "meddler", "victim", "z", "victim"}},
  };
  for (const Case& c : cases) {
    g_SlotCalls.clear();
    sigslot::signal0<> signal;
    Receiver a("a"), z("z");
    Meddler meddler;
    meddler.m_pSignal = &signal;
    meddler.m_pOwned = std::make_unique<Receiver>("victim");
    meddler.m_pVictim = meddler.m_pOwned.get();
    signal.Connect(&a, &Receiver::OnEvent);
    signal.Connect(&meddler, c.pSlot);
    signal.Connect(meddler.m_pVictim, &Receiver::OnEvent);
    // Stands behind the victim to show that the emission goes on past the changed entry.
    signal.Connect(&z, &Receiver::OnEvent);
    signal();
    EXPECT_EQ(g_SlotCalls, c.firstEmit) << c.pszName;
    g_SlotCalls.clear();
    signal();
    EXPECT_EQ(g_SlotCalls, c.secondEmit) << c.pszName;
  }
}

TEST(SigslotTest, CopiedReceiverIsConnectedToo) {
  g_SlotCalls.clear();
  sigslot::signal0<> signal;
  Receiver a("a");
  signal.Connect(&a, &Receiver::OnEvent);
  {
    // Copying takes over the source's connections along with its name, hence the rename. The end
    // of the scope must remove only the copy's connection.
    Receiver copy(a);
    copy.m_strName = "copy";
    signal();
    EXPECT_EQ(g_SlotCalls, (std::vector<std::string>{"a", "copy"}));
  }
  g_SlotCalls.clear();
  signal();
  EXPECT_EQ(g_SlotCalls, (std::vector<std::string>{"a"}));
  sigslot::signal0<> signalCopy(signal);
  // The copied signal is a sender of its own, so the receiver now knows two.
  EXPECT_EQ(a.GetSenders().size(), 2u);
}

}  // namespace
