// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ErrorMatchers.h"
#include "MountSandbox.h"
#include "TempFolder.h"
#include "automation/Error.h"
#include "calvex/CalvexWriter.h"

namespace calvex {
namespace {

using testing::FailsWith;
using testing::ReadText;
using testing::TempFolder;
using testing::WriteText;
namespace runtime = automation::runtime;

const std::string kOldText = "the old calibration file, which must survive a failed save\r\n";

class CalFileSaveFailure : public ::testing::Test {
 protected:
  void SetUp() override { WriteText(target, kOldText); }

  void ExpectOldFileWholeAndAlone() {
    EXPECT_EQ(ReadText(target), kOldText);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"cal.dat"});
  }

  TempFolder folder;
  const std::string target = folder.File("cal.dat");
  TempFolder otherFolder;
};

// The process may not write more than a few hundred bytes to any file for the life of the
// object: the write of the new file fails part way.
class SmallFileSizeLimit {
 public:
  SmallFileSizeLimit() {
    getrlimit(RLIMIT_FSIZE, &saved);
    previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 300;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  SmallFileSizeLimit(const SmallFileSizeLimit&) = delete;
  SmallFileSizeLimit& operator=(const SmallFileSizeLimit&) = delete;
  ~SmallFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
  }

 private:
  rlimit saved{};
  void (*previousHandler)(int) = nullptr;
};

TEST_F(CalFileSaveFailure, AWriteThatFailsPartWayLeavesTheOldFileWhole) {
  CalvexWriter w;
  w.Description(std::string(2000, 'd'));
  {
    SmallFileSizeLimit limit;
    EXPECT_TRUE(FailsWith(runtime::kDiskFull, [&] { w.Save(target); }));
  }
  ExpectOldFileWholeAndAlone();
  // With room again the same object saves.
  w.Save(target);
  EXPECT_NE(ReadText(target), kOldText);
}

TEST_F(CalFileSaveFailure, AValueThatCannotBeWrittenIsOverflowAndTouchesNoFile) {
  const struct {
    const char* name;
    void (*spoil)(CalvexWriter&);
  } cases[] = {
      {"NaN", [](CalvexWriter& w) { w.CalLow(std::numeric_limits<double>::quiet_NaN()); }},
      {"Infinity",
       [](CalvexWriter& w) { w.CalibrationMatrix(3, 3, std::numeric_limits<double>::infinity()); }},
      {"AxisRangeInfinity",
       [](CalvexWriter& w) { w.AxisRange(5, -std::numeric_limits<double>::infinity()); }},
      {"TimeBeyondTheCalendar", [](CalvexWriter& w) { w.Time(3e6); }},
      {"TimeNaN", [](CalvexWriter& w) { w.Time(std::numeric_limits<double>::quiet_NaN()); }},
  };
  for (const auto& c : cases) {
    CalvexWriter w;
    c.spoil(w);
    EXPECT_TRUE(FailsWith(runtime::kOverflow, [&] { w.Save(target); })) << c.name;
    EXPECT_TRUE(FailsWith(runtime::kOverflow, [&] { w.Save(folder.File("new.dat")); })) << c.name;
    ExpectOldFileWholeAndAlone();
  }
}

TEST_F(CalFileSaveFailure, APathThatCannotBeWrittenFailsWithThePlatformError) {
  std::filesystem::create_directory(folder.path / "sub");
  const struct {
    const char* name;
    std::string path;
    std::uint32_t number;
  } cases[] = {
      {"MissingFolder", folder.File("no-such-folder/cal.dat"), runtime::kPathNotFound},
      {"ThroughAFile", folder.File("cal.dat/x.dat"), runtime::kPathNotFound},
      {"AFolder", folder.File("sub"), runtime::kPathFileAccessError},
      {"NoFileName", folder.File("sub") + "/", runtime::kPathFileAccessError},
      {"Empty", "", runtime::kPathFileAccessError},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(FailsWith(c.number, [&] { CalvexWriter().Save(c.path); })) << c.name;
  }
  EXPECT_FALSE(std::filesystem::exists(folder.path / "no-such-folder"));
  EXPECT_TRUE(std::filesystem::is_empty(folder.path / "sub"));
  std::filesystem::remove(folder.path / "sub");
  ExpectOldFileWholeAndAlone();
}

TEST_F(CalFileSaveFailure, ReadOnlyFilesAndFoldersRefuseTheSave) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not hold for root";
  chmod(folder.path.c_str(), 0555);
  EXPECT_TRUE(FailsWith(runtime::kPathFileAccessError, [&] { CalvexWriter().Save(target); }));
  chmod(folder.path.c_str(), 0755);
  ExpectOldFileWholeAndAlone();
  // The folder would allow the rename, but the file itself is not to be written.
  chmod(target.c_str(), 0444);
  EXPECT_TRUE(FailsWith(runtime::kPathFileAccessError, [&] { CalvexWriter().Save(target); }));
  ExpectOldFileWholeAndAlone();
}

// What a failed save leaves in a folder: the old file as it was and nothing beside it but what
// the test put there; a text of what differs, empty when it all holds.
std::string LeftWhole(const TempFolder& folder, const std::string& file,
                      const std::vector<std::string>& names) {
  std::string wrong;
  if (ReadText(file) != kOldText) wrong += "the old file changed; ";
  if (folder.Names() != names) wrong += "the folder holds other files; ";
  return wrong;
}

TEST_F(CalFileSaveFailure, AFullDiskAReadOnlyFolderAndARenameThatFailsLeaveTheOldFileWhole) {
  // Each stage runs inside the mount namespace, given the folder, the target and a spare file.
  using Stage = std::function<bool(const std::string&, const std::string&, const std::string&)>;
  const struct {
    const char* name;
    Stage stage;
    std::uint32_t number;
    std::vector<std::string> names;
  } cases[] = {
      {"a disk that fills while the new file is written",
       [](const std::string& folder, const std::string& file, const std::string&) {
         if (!brellix::testing::MountSmallDisk(folder, 64 * 1024)) return false;
         WriteText(file, kOldText);
         brellix::testing::FillDisk(folder);
         return true;
       },
       runtime::kDiskFull,
       {"cal.dat", "filler"}},
      // Root may write any folder whose mode says it may not; a read-only mount holds for root.
      {"a read-only folder",
       [](const std::string& folder, const std::string&, const std::string&) {
         return brellix::testing::BindReadOnly(folder);
       },
       runtime::kPathFileAccessError,
       {"cal.dat"}},
      // A file mounted in the target's place cannot be renamed over: the temporary file is
      // written whole and the rename fails.
      {"a rename that fails",
       [](const std::string&, const std::string& file, const std::string& spare) {
         WriteText(spare, kOldText);
         return brellix::testing::BindOver(spare, file);
       },
       runtime::kPathFileAccessError,
       {"cal.dat"}},
  };
  for (const auto& c : cases) {
    auto outcome = brellix::testing::InMountNamespace([&]() -> std::string {
      if (!c.stage(folder.path.string(), target, otherFolder.File("old.dat"))) {
        return "could not stage it";
      }
      CalvexWriter w;
      w.Description(std::string(100000, 'd'));
      std::string wrong;
      if (!FailsWith(c.number, [&] { w.Save(target); })) wrong += "another error; ";
      return wrong + LeftWhole(folder, target, c.names);
    });
    if (!outcome) GTEST_SKIP() << "this machine gives no mount namespace to stage " << c.name;
    EXPECT_EQ(*outcome, "") << c.name;
  }
  ExpectOldFileWholeAndAlone();
}

TEST_F(CalFileSaveFailure, ATemporaryFileAnotherSaveHoldsStays) {
  // Another Save to the same file, still writing: it holds its temporary file's lock, however
  // old the file looks.
  const std::string busy = folder.File(".cal.dat.k3v0q8m2ab.tmp");
  WriteText(busy, "half a file");
  std::filesystem::last_write_time(
      busy, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  const int fd = ::open(busy.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  CalvexWriter().Save(target);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{".cal.dat.k3v0q8m2ab.tmp", "cal.dat"}));
  ::close(fd);
  // Once its writer is gone, the next Save takes it away.
  CalvexWriter().Save(target);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"cal.dat"});
}

TEST_F(CalFileSaveFailure, TheReplacementKeepsTheOldFilesPermissions) {
  chmod(target.c_str(), 0640);
  CalvexWriter().Save(target);
  struct stat status {};
  ASSERT_EQ(stat(target.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_NE(ReadText(target), kOldText);
}

TEST_F(CalFileSaveFailure, SavingThroughALinkReplacesTheFileItPointsAt) {
  const std::string link = folder.File("link.dat");
  std::filesystem::create_symlink(target, link);
  CalvexWriter w;
  w.PartType("through the link");
  w.Save(link);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadText(target).substr(0, 16), "through the link");
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"cal.dat", "link.dat"}));
}

}  // namespace
}  // namespace calvex
