#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "qeb/xbase/QebExitList.h"

namespace {

std::vector<std::string>& Events() {
  static std::vector<std::string> s_Events;
  return s_Events;
}

struct Tracked {
  explicit Tracked(std::string name) : m_Name(std::move(name)) { Events().push_back("make " + m_Name); }
  ~Tracked() { Events().push_back("drop " + m_Name); }
  std::string m_Name;
};

QebExitList& TestList() {
  static QebExitList s_List;
  return s_List;
}

class QebExitListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestList().Run();
    Events().clear();
  }
};

TEST_F(QebExitListTest, GlobalsAreDestroyedInReverseConstructionOrder) {
  {
    QebGlobal<Tracked, &TestList> a("A");
    QebGlobal<Tracked, &TestList> b("B");
    EXPECT_EQ(TestList().GetCount(), 2u);
    EXPECT_TRUE(a.IsAlive());
    // Leaving the scope destroys nothing: only the exit list does.
    EXPECT_EQ(Events(), (std::vector<std::string>{"make A", "make B"}));
    TestList().Run();
    EXPECT_FALSE(a.IsAlive());
    EXPECT_FALSE(b.IsAlive());
  }
  EXPECT_EQ(Events(), (std::vector<std::string>{"make A", "make B", "drop B", "drop A"}));
  EXPECT_EQ(TestList().GetCount(), 0u);
  TestList().Run();  // a second run has nothing left to do
  EXPECT_EQ(Events().size(), 4u);
}

TEST_F(QebExitListTest, LocalStaticIsDestroyedOnlyWhenMade) {
  static constinit QebLocalStatic<Tracked, &TestList> s_Never;
  static constinit QebLocalStatic<Tracked, &TestList> s_Used;
  EXPECT_FALSE(s_Never.IsMade());
  Tracked& first = s_Used.Get("used");
  Tracked& again = s_Used.Get("ignored");
  EXPECT_EQ(&first, &again);
  EXPECT_EQ(first.m_Name, "used");
  EXPECT_EQ(TestList().GetCount(), 1u);
  TestList().Run();
  EXPECT_EQ(Events(), (std::vector<std::string>{"make used", "drop used"}));
  EXPECT_FALSE(s_Never.IsMade());
  EXPECT_FALSE(s_Used.IsMade());
  // Made again after its exit function ran, it joins the list again.
  s_Used.Get("again");
  EXPECT_EQ(TestList().GetCount(), 1u);
  TestList().Run();
}

TEST_F(QebExitListTest, FunctionsAddedWhileRunningRunBeforeEarlierOnes) {
  static std::vector<int> s_Order;
  s_Order.clear();
  EXPECT_FALSE(TestList().Add(nullptr, nullptr));
  TestList().Add([](void*) { s_Order.push_back(1); }, nullptr);
  TestList().Add(
      [](void*) {
        s_Order.push_back(2);
        TestList().Add([](void*) { s_Order.push_back(3); }, nullptr);
      },
      nullptr);
  TestList().Run();
  EXPECT_EQ(s_Order, (std::vector<int>{2, 3, 1}));
}

// The program's list runs after the entry returns, last added first,
// interleaved with the run time's own exit functions; a value never made is
// never destroyed.
void ExitOrderChild() {
  static constinit QebLocalStatic<Tracked> s_First;
  static constinit QebLocalStatic<Tracked> s_Second;
  [[maybe_unused]] static constinit QebLocalStatic<Tracked> s_NeverMade;
  Events().clear();
  // Registered before everything below, so it runs after all of it.
  std::atexit([] {
    std::string text;
    for (const std::string& e : Events()) text += e + ";";
    std::fprintf(stderr, "final:%s\n", text.c_str());
  });
  s_First.Get("first");
  QebExitList::GetProgramList().Add([](void*) { Events().push_back("between"); }, nullptr);
  s_Second.Get("second");
  std::exit(0);
}

TEST(QebExitListDeathTest, ProgramListRunsAtExitInReverseOrder) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ExitOrderChild(), ::testing::ExitedWithCode(0),
              "final:make first;make second;drop second;between;drop first;");
}

}  // namespace
