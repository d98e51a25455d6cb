// In every test program: the user's data folders are out of reach. The process (and what it
// starts) takes a data home of its own ($XDG_DATA_HOME, where the program's default scan root
// lives) in a temporary folder, removed at the end; a test may still set another.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace {
struct TOwnDataHome {
  std::string Dir;
  TOwnDataHome() {
    std::error_code ec;
    std::string tmpl =
        (std::filesystem::temp_directory_path(ec) / "corvesta-test-home-XXXXXX").string();
    if (ec || !mkdtemp(tmpl.data())) return;
    Dir = tmpl;
    setenv("XDG_DATA_HOME", Dir.c_str(), 1);
  }
  ~TOwnDataHome() {
    std::error_code ec;
    if (!Dir.empty()) std::filesystem::remove_all(Dir, ec);
  }
} g_ownDataHome;
}  // namespace
