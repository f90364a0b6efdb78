// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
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

TEST(UploadsTest, TheServerNamesTheFileAndItGoesWithItsLastHolder) {
  Uploads uploads;
  std::shared_ptr<const UploadedFile> first =
      uploads.Save("calibration", ".dat", std::string("line\0with a zero", 16), "../../FT 1.dat");
  std::shared_ptr<const UploadedFile> second =
      uploads.Save("calibration", ".dat", "another", "/etc/passwd");
  const std::filesystem::path path = first->Path();
  const std::filesystem::path folder = path.parent_path();
  // Nothing the page sent is in the path: a number and the server's words.
  EXPECT_EQ(path.filename(), "1-calibration.dat");
  EXPECT_EQ(std::filesystem::path(second->Path()).filename(), "2-calibration.dat");
  EXPECT_EQ(second->Path().find("passwd"), std::string::npos);
  EXPECT_EQ(std::filesystem::path(second->Path()).parent_path(), folder);
  // The page's name is kept for the record, made safe.
  EXPECT_EQ(first->GivenName(), "FT1.dat");
  EXPECT_EQ(second->GivenName(), "passwd");

  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  EXPECT_EQ(content.str(), std::string("line\0with a zero", 16));
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // The operation that held the file has ended: the file goes, the folder stays for the next.
  std::shared_ptr<const UploadedFile> held = first;
  first.reset();
  EXPECT_TRUE(std::filesystem::exists(path)) << "still held";
  held.reset();
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(std::filesystem::exists(second->Path()));
}

TEST(UploadsTest, TheFolderGoesWithTheDashboardWithWhatIsLeftInIt) {
  std::filesystem::path folder;
  std::shared_ptr<const UploadedFile> outliving;
  {
    Uploads uploads;
    outliving = uploads.Save("microcode", ".mot", "S9030000FC", "ft.mot");
    folder = std::filesystem::path(outliving->Path()).parent_path();
    EXPECT_TRUE(std::filesystem::exists(folder));
  }
  EXPECT_FALSE(std::filesystem::exists(folder));
  outliving.reset();  // its file is gone already; letting go of it is harmless
}

TEST(UploadsTest, ADialogsFileTakesTheExtensionOfItsFilter) {
  struct Case {
    std::string filter;
    std::string extension;
  };
  const Case cases[] = {
      {"Dat Files (*.dat) | *.dat", ".dat"},
      {"Motorola S-Records (*.mot)|*.mot", ".mot"},
      {"Data|*.dat;*.cal", ".dat"},
      {"Anything|*.*", ""},
      {"Odd|*.d/t", ""},
      {"No pattern", ""},
      {"Long|*.abcdefghijk", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FilterExtension(c.filter), c.extension) << c.filter;
}

}  // namespace
}  // namespace brellix::cli::dashboard
