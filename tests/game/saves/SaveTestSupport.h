// Save documents for tests: trees parsed from text, the program's own save
// template (data/InitSave.txt) as the document's template, and gamers made
// from it, as the save manager makes a new gamer.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include <vector>

#include "game/saves/SaveData.h"
#include "game/saves/SaveGame.h"
#include "game/saves/SaveGameMan.h"
#include "qeb/qebplatform/QebPlatformPersistSteam.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xnet/XCryptSymKey.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/support/SourceData.h"

namespace savetest {

// A remote file as the persistence part keeps it: the main file
// enciphered with the save key from its first byte. The cipher runs a key
// stream, so one pass enciphers and deciphers. Empty when the key cannot be
// read.
inline std::vector<uint8_t> SaveCiphered(const std::vector<uint8_t>& bytes) {
  uint8_t key[32];
  if (!QebPlatform::PersistSteam::ReadCipherKey(key)) return {};
  XCryptSymKey cipher;
  cipher.SetKey(key);
  std::vector<uint8_t> out(bytes.size());
  cipher.Encrypt(0, bytes.data(), out.data(), static_cast<uint32_t>(bytes.size()));
  return out;
}
inline std::vector<uint8_t> Deciphered(const std::vector<uint8_t>& bytes) { return SaveCiphered(bytes); }
inline std::vector<uint8_t> Enciphered(const std::vector<uint8_t>& bytes) { return SaveCiphered(bytes); }

// The text of a save file's image; empty when the image is not one.
inline std::string MainText(const std::vector<uint8_t>& image) {
  const uint8_t* pText = nullptr;
  uint32_t uText = 0;
  if (!SaveGameMan::ReadFileImage(image.data(), image.size(), pText, uText)) return "";
  return std::string(reinterpret_cast<const char*>(pText), uText);
}

inline QebPtr<QebScript::Datum> ParseTree(const std::string& text) {
  return QebScript::Datum::Parse("test", text.data(), text.data() + text.size());
}

inline std::string ProgramTemplateText() {
  std::ifstream in(test_support::SourceDataFolder() + "/InitSave.txt", std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A fresh save document whose template is the program's; false when the
// template cannot be read.
inline bool StartWithProgramTemplate() {
  SaveGame::Shutdown();
  SaveGame::Initialise();
  const QebPtr<QebScript::Datum> tmpl = ParseTree(ProgramTemplateText());
  SaveGame::SetTemplate(tmpl.Get());
  return tmpl && SaveGame::GetTemplateMainData() != nullptr;
}

// A gamer whose main data is the given text (the inside of "MainData").
inline bool AddGamerWith(uint64_t uCode, const std::string& strMain) {
  if (!SaveData::IsInitialised()) SaveGame::Initialise();
  if (!SaveData::HasGamer(uCode)) SaveData::AddGamer(uCode);
  const QebPtr<QebScript::Datum> main = ParseTree("MainData = { " + strMain + " }");
  return main && SaveGame::SetMainData(uCode, main.Get());
}

}  // namespace savetest
