// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Where the upload log goes when nobody named a folder: the build tree's logs/, else the folder
// the system keeps a user's logs in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "TempFolder.h"
#include "brellix/UploadLogFolder.h"
#include "link/LibraryFolder.h"
#include "microcode/LogFolder.h"

namespace brellix::microcode {
namespace {

using calvex::testing::TempFolder;
namespace fs = std::filesystem;

// Sets (or, with nullopt, removes) an environment variable for one scope.
class ScopedVariable {
 public:
  ScopedVariable(std::string name, const std::optional<std::string>& value)
      : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    Put(value);
  }
  ~ScopedVariable() { Put(old_); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  void Put(const std::optional<std::string>& value) {
#ifdef _WIN32
    _putenv_s(name_.c_str(), value ? value->c_str() : "");
#else
    if (value) {
      ::setenv(name_.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
#endif
  }
  std::string name_;
  std::optional<std::string> old_;
};

TEST(UploadLogDefault, ALibraryInABuildTreeWritesIntoTheTreesLogs) {
  TempFolder tree;
  fs::create_directory(tree.path / "lib");
  std::ofstream(tree.path / "CMakeCache.txt") << "# a build tree\n";
  EXPECT_EQ(DefaultUploadLogFolder(tree.path / "lib"), tree.path / "logs");
  // An installed tree has no CMakeCache.txt beside its library folder.
  TempFolder installed;
  fs::create_directory(installed.path / "lib");
  EXPECT_EQ(DefaultUploadLogFolder(installed.path / "lib"), PlatformLogFolder());
  EXPECT_FALSE(PlatformLogFolder().empty());
  // A folder named CMakeCache.txt is no build tree's cache.
  fs::create_directory(installed.path / "CMakeCache.txt");
  EXPECT_EQ(DefaultUploadLogFolder(installed.path / "lib"), PlatformLogFolder());
}

#ifndef _WIN32
TEST(UploadLogDefault, LinuxFollowsTheXdgStateFolder) {
  struct Case {
    const char* what;
    std::optional<std::string> state;
    std::optional<std::string> home;
    std::string expected;  // empty: the user's home from the password database
  };
  const Case cases[] = {
      {"the state folder named", "/srv/state", "/home/ada", "/srv/state/brellix"},
      {"no state folder", std::nullopt, "/home/ada", "/home/ada/.local/state/brellix"},
      {"an empty state folder", "", "/home/ada", "/home/ada/.local/state/brellix"},
      {"a relative state folder is ignored", "state", "/home/ada",
       "/home/ada/.local/state/brellix"},
      {"no HOME either", std::nullopt, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    ScopedVariable state("XDG_STATE_HOME", c.state);
    ScopedVariable home("HOME", c.home);
    const fs::path folder = PlatformLogFolder();
    if (c.expected.empty()) {
      EXPECT_TRUE(folder.is_absolute()) << c.what << ": " << folder;
      EXPECT_EQ(folder.filename(), "brellix") << c.what;
      EXPECT_EQ(folder.parent_path().filename(), "state") << c.what;
    } else {
      EXPECT_EQ(folder, c.expected) << c.what;
    }
  }
}
#else
TEST(UploadLogDefault, WindowsUsesTheLocalApplicationDataFolder) {
  const fs::path folder = PlatformLogFolder();
  ASSERT_TRUE(folder.is_absolute()) << folder;
  EXPECT_EQ(folder.filename(), "logs");
  EXPECT_EQ(folder.parent_path().filename(), "Brellix");
  // The user's own folder, not the machine's.
  EXPECT_NE(folder.string().find("AppData"), std::string::npos) << folder;
}
#endif

TEST(UploadLogDefault, TheUpdateMakesTheDefaultFolderButNeverANamedOne) {
  TempFolder folder;
  const std::string named = (folder.path / "not-made").string();
  SetUploadLogFolder(named);
  EXPECT_EQ(UploadLogFolder(), named);
  EXPECT_EQ(UploadLogFolderForUpdate(), named);
  EXPECT_FALSE(fs::exists(named)) << "a named folder is taken as it is";

  SetUploadLogFolder("");
  const fs::path fallback = DefaultUploadLogFolder(FolderOfThisLibrary());
  EXPECT_EQ(UploadLogFolder(), fallback.string());
  EXPECT_EQ(UploadLogFolderForUpdate(), fallback.string());
  EXPECT_TRUE(fs::is_directory(fallback));
}

}  // namespace
}  // namespace brellix::microcode
