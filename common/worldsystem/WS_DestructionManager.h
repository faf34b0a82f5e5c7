// The destruction manager: carves the landscape with the damage requests
// of explosions, girders and laser strikes. Least form: it queues nothing
// and carves nothing; loading its theme textures has nothing to load and
// answers success, so a baked world can be loaded.
#pragma once

class WS_DestructionManager {
 public:
  bool IsInitialised() const { return false; }
  bool Shutdown() { return true; }
  void Reset() {}
  bool Update() { return true; }
  bool LoadThemeTextures() { return true; }
};
