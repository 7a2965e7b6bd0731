// Runs a test inside a fresh temporary directory, removed afterwards.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Makes a new directory the working directory for the object's lifetime, then restores the
// previous one. The working directory belongs to the whole process, so plain names given to write
// and read, and the listing in others, resolve there; nested instances must end in reverse order.
class ScopedTempDir {
 public:
  ScopedTempDir() {
    char tmpl[] = "/tmp/vorntal-test-XXXXXX";
    path_ = ::mkdtemp(tmpl);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~ScopedTempDir() {
    std::filesystem::current_path(old_);
    std::error_code ec;
    // A test may have made the directory read-only, which would keep its entries from being
    // deleted.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

  static void write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static std::string read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Names in the directory other than the one given.
  static int others(const std::string& keep) {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator("."))
      if (e.path().filename() != keep) ++n;
    return n;
  }

 private:
  std::string path_;
  std::filesystem::path old_;
};
