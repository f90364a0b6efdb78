// Files the page hands over for an open-file dialog.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "dashboard/Uploads.h"

namespace brellix::cli::dashboard {
namespace {

TEST(UploadsTest, KeepsOnlySafeCharactersOfTheName) {
  struct Case {
    std::string given;
    std::string kept;
  };
  const Case cases[] = {
      {"FT12345.dat", "FT12345.dat"},
      {"../../etc/passwd", "passwd"},
      {"C:\\cal\\FT 9.dat", "FT9.dat"},
      {".hidden.mot", "hidden.mot"},
      {"", "upload"},
      {"...", "upload"},
      {"a\nb\"c.dat", "abc.dat"},
  };
  for (const Case& c : cases) EXPECT_EQ(SafeFileName(c.given), c.kept) << c.given;
}

TEST(UploadsTest, KeepsEachFileForThisUserOnlyAndRemovesThemAtTheEnd) {
  std::string first, second;
  {
    Uploads uploads;
    first = uploads.Save("FT12345.dat", std::string("line\0with a zero", 16));
    second = uploads.Save("FT12345.dat", "another");
    EXPECT_NE(first, second) << "the same name twice keeps both";
    EXPECT_EQ(std::filesystem::path(first).filename(), "FT12345.dat");
    std::ifstream in(first, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_EQ(content.str(), std::string("line\0with a zero", 16));
    struct stat info {};
    ASSERT_EQ(::stat(first.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(std::filesystem::path(first).parent_path().parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
  }
  EXPECT_FALSE(std::filesystem::exists(first));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(first).parent_path().parent_path()));
}

}  // namespace
}  // namespace brellix::cli::dashboard
