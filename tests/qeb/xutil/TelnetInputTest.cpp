/*
 * Feeds raw telnet bytes into the input buffer and checks what comes out as finished lines or
 * single keys. Bytes go in with Append; ExtractCommands then turns complete lines into queued
 * commands for PopCommand, while TakeKey takes single bytes straight from the buffer. A true
 * result from ExtractCommands means that input was lost, either a line cut short or a full buffer
 * thrown away.
 */
#include <gtest/gtest.h>

#include <string>

#include "qeb/xutil/TelnetInput.h"

namespace {

// Builds strings from byte values, which also allows bytes that would be awkward in a literal.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

// Backspace removes the character before it and does nothing on an empty line. Negotiation bytes
// vanish from the middle of a line, and a run left open by 250 does not swallow the line end.
TEST(TelnetInputTest, LinesAreEditedAndCleaned) {
  struct Case {
    std::string typed;
    std::string command;
  } cases[] = {
      {"ls\x08"
       "a\r\n",
       "la"},
      {"\x08\x08x\r", "x"},
      {"ab" + Bytes({255, 251, 1}) + "c\r\n", "abc"},
      {"a" + Bytes({255, 250, 24, 1, 255, 240}) + "b\r\n", "ab"},
      {"a" + Bytes({255, 250, 24}) + "\r", "a"},
      {"plain\r\0", "plain"},
  };
  for (const Case& c : cases) {
    TelnetInput in;
    in.Append(c.typed.data(), static_cast<uint32_t>(c.typed.size()));
    EXPECT_FALSE(in.ExtractCommands());
    std::string command;
    ASSERT_TRUE(in.PopCommand(command)) << c.typed;
    EXPECT_EQ(command, c.command);
    EXPECT_FALSE(in.PopCommand(command));
  }
}

TEST(TelnetInputTest, SeveralLinesQueueOldestFirstAndLineEndsDoNotLeak) {
  TelnetInput in;
  std::string typed = "one\r\ntwo\r";
  in.Append(typed.data(), static_cast<uint32_t>(typed.size()));
  in.ExtractCommands();
  // Append takes a length: one line feed, five letters and two line end bytes make 8. The leading
  // line feed must not produce an empty command.
  in.Append("\nthree\r\n", 8);  // the line feed of "two" arrives later
  in.ExtractCommands();
  std::string c;
  ASSERT_TRUE(in.PopCommand(c));
  EXPECT_EQ(c, "one");
  ASSERT_TRUE(in.PopCommand(c));
  EXPECT_EQ(c, "two");
  ASSERT_TRUE(in.PopCommand(c));
  EXPECT_EQ(c, "three");
}

TEST(TelnetInputTest, LongLinesAreCutAndAFullBufferIsDiscarded) {
  TelnetInput in;
  std::string line(300, 'x');
  line += "\r\n";
  in.Append(line.data(), static_cast<uint32_t>(line.size()));
  EXPECT_TRUE(in.ExtractCommands());
  std::string c;
  ASSERT_TRUE(in.PopCommand(c));
  EXPECT_EQ(c.size(), 255u);

  std::string flood(TelnetInput::kBufferSize + 10, 'y');
  EXPECT_EQ(in.Append(flood.data(), TelnetInput::kBufferSize - 1), TelnetInput::kBufferSize - 1);
  EXPECT_FALSE(in.ExtractCommands());  // one byte short of full
  // Append stores what fits and returns that number. One place was left, so one byte goes in and
  // the buffer is full without a line end.
  EXPECT_EQ(in.Append(flood.data(), static_cast<uint32_t>(flood.size())), 1u);
  EXPECT_TRUE(in.ExtractCommands());
  EXPECT_TRUE(in.IsEmpty());
  EXPECT_FALSE(in.HasCommand());
}

TEST(TelnetInputTest, KeysSkipNegotiation) {
  TelnetInput in;
  std::string typed = Bytes({'a', 250, 1, 2, 240, 251, 1, 2, 'b', 250, 9});
  in.Append(typed.data(), static_cast<uint32_t>(typed.size()));
  EXPECT_EQ(in.TakeKey(), 'a');
  EXPECT_EQ(in.TakeKey(), 'b');
  // Zero means that no key is ready, which is not the same as an empty buffer: the bytes of the
  // open run are kept.
  EXPECT_EQ(in.TakeKey(), 0);  // the open run waits for its end
  EXPECT_FALSE(in.IsEmpty());
  std::string end = Bytes({240, 'c'});
  in.Append(end.data(), 2);
  EXPECT_EQ(in.TakeKey(), 'c');
  EXPECT_EQ(in.TakeKey(), 0);
}

TEST(TelnetInputTest, LinesAndKeysAcrossTheEndOfTheRing) {
  // Fill most of the ring and take it out again, so that what follows
  // wraps from the end of the storage to its start.
  TelnetInput in;
  // Leaves four places before the end, so the sixteen bytes typed below must wrap.
  const std::string filler(TelnetInput::kBufferSize - 4, 'f');
  ASSERT_EQ(in.Append(filler.data(), static_cast<uint32_t>(filler.size())), filler.size());
  while (in.TakeKey() != 0) {
  }
  ASSERT_TRUE(in.IsEmpty());

  const std::string typed = "say hello\r\n" + Bytes({250, 1, 2, 240}) + "k";
  ASSERT_EQ(in.Append(typed.data(), static_cast<uint32_t>(typed.size())), typed.size());
  EXPECT_TRUE(in.HoldsByte('k'));
  EXPECT_FALSE(in.ExtractCommands());
  std::string c;
  ASSERT_TRUE(in.PopCommand(c));
  EXPECT_EQ(c, "say hello");
  // Taking the line out left the negotiation run and the key behind it in place. TakeKey steps
  // over the run.
  EXPECT_EQ(in.TakeKey(), 'k');
  EXPECT_TRUE(in.IsEmpty());
  EXPECT_EQ(in.GetFreeSize(), TelnetInput::kBufferSize);
}

}  // namespace
