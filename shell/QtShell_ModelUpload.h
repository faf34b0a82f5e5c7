// "/UPLOADMODEL:<name>", a developer option: once the match runs (the
// in-game bundles are loaded by then), the shell makes an instance of the
// loaded model of that name, gives every picture its texture maps reach its
// driver texture as the first draw of the model would, logs what it made
// and lets the instance go. A model that no level places (a model kept for
// its compressed pictures) has its textures go through the driver in a run
// that draws; nothing of it reaches the match.
#pragma once

#include <cstdint>
#include <string>

class QtShell_ModelUpload {
 public:
  // The model to upload; an empty name asks for none.
  void SetModel(const char* pszName) { m_strModel = pszName != nullptr ? pszName : ""; }
  const std::string& GetModel() const { return m_strModel; }
  // After each game frame, with the game's drawing context current: does
  // the upload once, in the first frame of the match.
  void AfterFrame();
  bool IsDone() const { return m_bDone; }

 private:
  std::string m_strModel;
  bool m_bDone = false;
};
