// The bytes of a file, empty when it cannot be read.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/FileBytes.h"

namespace wetest {

inline std::string FileText(const std::filesystem::path& path) { return test_support::FileBytes(path); }

}  // namespace wetest
