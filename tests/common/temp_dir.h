// A fresh temporary directory for one test, one session or one benchmark
// round, removed with everything in it afterwards.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/vorntal-test-XXXXXX";
    if (::mkdtemp(tmpl) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
  }
  ~TempDir() {
    namespace fs = std::filesystem;
    std::error_code ec;
    // A test may have taken the write permission away from the folder, from
    // one inside it or from a file, which Windows then refuses to delete.
    // Links are left as they are: they may point out of the folder.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    for (fs::recursive_directory_iterator it(path_, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code ignored;
      if (it->is_symlink(ignored)) continue;
      const auto wanted = it->is_directory(ignored) ? fs::perms::owner_all : fs::perms::owner_write;
      fs::permissions(it->path(), wanted, fs::perm_options::add, ignored);
    }
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string path(const std::string& name) const { return path_ + "/" + name; }

  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Names in the directory other than the one given.
  int others(const std::string& keep) const {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(path_))
      if (e.path().filename() != keep) ++n;
    return n;
  }

 private:
  std::string path_;
};

// The same, and the current directory while it lives: the code under test
// writes its file there.
class ScopedTempDir : public TempDir {
 public:
  ScopedTempDir() : old_(std::filesystem::current_path()) { std::filesystem::current_path(path()); }
  ~ScopedTempDir() { std::filesystem::current_path(old_); }

 private:
  std::filesystem::path old_;
};
