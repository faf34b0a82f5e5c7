// The main menu asks a player who has not answered it the first-time
// question of the pad layout. The program runs of the tests play a player
// who answered it long ago unless they are about that question: the new
// gamer's save template of their data copy has it answered.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace shelltest {

// Marks the question answered (or not) in the template of new gamers' saves
// of a data copy; a copy without the template, or whose template does not
// hold the mark, is left as it is.
inline void MarkLayoutQuestionAnswered(const std::filesystem::path& dataRoot, bool bAnswered = true) {
  const std::filesystem::path file = dataRoot / "InitSave.txt";
  std::ifstream in(file, std::ios::binary);
  if (!in) return;
  std::string strText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  const std::string strFrom = bAnswered ? "SeenControlLayoutDialog = false;" : "SeenControlLayoutDialog = true;";
  const size_t uAt = strText.find(strFrom);
  if (uAt == std::string::npos) return;
  strText.replace(uAt, strFrom.size(), bAnswered ? "SeenControlLayoutDialog = true;" : "SeenControlLayoutDialog = false;");
  // A new file, not a write into a file a linked copy shares.
  std::filesystem::remove(file);
  std::ofstream(file, std::ios::binary) << strText;
}

}  // namespace shelltest
