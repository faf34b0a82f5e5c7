// The game's boot bundles, built from the lists below: the bundle string
// tables (bundle, scene and callback names the bundle data refers to by
// index) and the world system's bundle, a custom resource per world-system
// creation callback. zarns_bundles writes them; tests check the committed
// files against them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace BootBundles {

struct File {
  std::string strName;  // below data/DataPC/Bundles
  std::vector<uint8_t> bytes;
};

// The creation callbacks the game registers at start-up, in table order.
const std::vector<std::string>& CallbackNames();
// The resource name of the world system's custom resource built by the
// callback (its name without "Create", after "WS.").
std::string ResourceNameOf(const std::string& strCallback);
// Registers the classes the files hold (once per process).
void StartClasses();
// "BundleStrings.qeb" and "WorldSystem.bdl"; empty bytes when a file could
// not be written.
std::vector<File> Build();
// Seeds of the bundle fuzz target: each file is a choice byte (1: string
// tables, 0: bundle) and the bytes; the boot bundles, a custom bundle, a null
// bundle, a bundle of a mesh, a bitmap, a sprite set and a text, and one whose
// items are of the wrong type or class.
std::vector<File> BuildFuzzSeeds();

}  // namespace BootBundles
