// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "brellix/UploadLogFolder.h"

#include <filesystem>
#include <mutex>
#include <system_error>

#include "link/Errors.h"
#include "link/LibraryFolder.h"
#include "microcode/LogFolder.h"

namespace brellix {
namespace {

std::mutex& FolderMutex() {
  static std::mutex mutex;
  return mutex;
}

std::string& Folder() {
  static std::string folder;
  return folder;
}

std::string NamedFolder() {
  std::lock_guard lock(FolderMutex());
  return Folder();
}

}  // namespace

void SetUploadLogFolder(std::string folder) {
  std::lock_guard lock(FolderMutex());
  Folder() = std::move(folder);
}

std::string UploadLogFolder() {
  std::string named = NamedFolder();
  if (!named.empty()) return named;
  return microcode::DefaultUploadLogFolder(FolderOfThisLibrary()).string();
}

namespace microcode {

std::filesystem::path DefaultUploadLogFolder(const std::filesystem::path& libraryFolder) {
  std::error_code ignored;
  if (!libraryFolder.empty() &&
      std::filesystem::is_regular_file(libraryFolder.parent_path() / "CMakeCache.txt", ignored)) {
    return libraryFolder.parent_path() / "logs";
  }
  std::filesystem::path platform = PlatformLogFolder();
  if (!platform.empty()) return platform;
  return libraryFolder.empty() ? std::filesystem::path(".") : libraryFolder;
}

std::string UploadLogFolderForUpdate() {
  std::string named = NamedFolder();
  if (!named.empty()) return named;
  const std::filesystem::path folder = DefaultUploadLogFolder(FolderOfThisLibrary());
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    throw errors::UploadLogFailed((folder / kUploadLogName).string(),
                                  "could not be created: its folder could not be made (" +
                                      error.message() + "); nothing was sent");
  }
  return folder.string();
}

}  // namespace microcode
}  // namespace brellix
