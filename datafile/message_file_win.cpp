// The data file on Windows: read as on Unix, saved through a temporary file beside it, flushed, then moved over it.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cwchar>

#include "datafile/message_file.h"

namespace mm {

namespace {

constexpr wchar_t kFileNameW[] = L"vorntal2.dat";

// The error number the save dialogue reports for a Windows error; EIO for any other.
constexpr struct {
  DWORD error;
  int number;
} kErrorNumbers[] = {
    {ERROR_ACCESS_DENIED, EACCES}, {ERROR_SHARING_VIOLATION, EACCES}, {ERROR_LOCK_VIOLATION, EACCES},
    {ERROR_FILE_NOT_FOUND, ENOENT}, {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_DISK_FULL, ENOSPC}, {ERROR_HANDLE_DISK_FULL, ENOSPC},
    {ERROR_WRITE_PROTECT, EROFS},
    {ERROR_FILE_EXISTS, EEXIST}, {ERROR_ALREADY_EXISTS, EEXIST},
    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG}};

int errno_of(DWORD e) {
  for (const auto& m : kErrorNumbers)
    if (m.error == e) return m.number;
  return EIO;
}

// The error of the call that failed, ERROR_GEN_FAILURE (EIO) when it left none.
DWORD last_error() {
  const DWORD e = GetLastError();
  return e != 0 ? e : ERROR_GEN_FAILURE;
}

// Never loaded or saved over: a folder, or a file marked read-only (as one without write permission on Unix).
constexpr DWORD kNotWritable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY;

// Reads up to n bytes; returns the count read.
long read_full(HANDLE h, uint8_t* buf, long n) {
  long got = 0;
  while (got < n) {
    DWORD r = 0;
    if (!ReadFile(h, buf + got, static_cast<DWORD>(n - got), &r, nullptr) || r == 0) break;
    got += static_cast<long>(r);
  }
  return got;
}

bool write_full(HANDLE h, const uint8_t* buf, long n) {
  long put = 0;
  while (put < n) {
    DWORD w = 0;
    const bool wrote = WriteFile(h, buf + put, static_cast<DWORD>(n - put), &w, nullptr);
    if (wrote && w == 0) SetLastError(ERROR_DISK_FULL);
    if (!wrote || w == 0) return false;
    put += static_cast<long>(w);
  }
  return true;
}

constexpr int kWidePathMax = 4096;

// The folder part of a wide path, separator included ("" for a bare name).
int folder_length(const wchar_t* path) {
  int n = 0;
  for (int i = 0; path[i] != 0; ++i)
    if (path[i] == L'\\' || path[i] == L'/' || path[i] == L':') n = i + 1;
  return n;
}

// Whether a file was last written longer ago than any save takes.
bool older_than_a_save(const FILETIME& written) {
  constexpr uint64_t kSaveSpan = 10ULL * 60 * 10000000;  // ten minutes in 100 ns units
  FILETIME now_ft{};
  GetSystemTimeAsFileTime(&now_ft);
  auto ticks = [](const FILETIME& t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  return ticks(now_ft) > ticks(written) && ticks(now_ft) - ticks(written) > kSaveSpan;
}

constexpr int kPrefixLength = static_cast<int>(sizeof kTempPrefix - 1);

// The folder part of path and kTempPrefix into name; returns where the rest goes.
wchar_t* start_temp_name(const wchar_t* path, int folder, wchar_t* name) {
  wmemcpy(name, path, static_cast<std::size_t>(folder));
  for (int i = 0; i < kPrefixLength; ++i) name[folder + i] = static_cast<wchar_t>(kTempPrefix[i]);
  return name + folder + kPrefixLength;
}

// Removes the plain files of the temporary pattern that killed saves left in the folder. A running save holds its
// file unshared, so deleting it fails; between its close and its move the file is unheld, so only one older than any
// save takes is taken for a killed save's.
void remove_stale_temps(const wchar_t* path, int folder) {
  wchar_t name[kWidePathMax];
  if (folder + kPrefixLength + 8 > kWidePathMax) return;
  wcscpy(start_temp_name(path, folder, name), L"*");
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW(name, &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    char narrow[MAX_PATH * 3];
    if (WideCharToMultiByte(CP_UTF8, 0, found.cFileName, -1, narrow, sizeof narrow, nullptr, nullptr) == 0 ||
        !is_temp_name(narrow))
      continue;
    if (found.dwFileAttributes & (kNotWritable | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
    if (!older_than_a_save(found.ftLastWriteTime)) continue;
    const std::size_t len = wcslen(found.cFileName);
    if (static_cast<std::size_t>(folder) + len >= kWidePathMax) continue;
    wmemcpy(name + folder, found.cFileName, len + 1);
    DeleteFileW(name);
  } while (FindNextFileW(find, &found));
  FindClose(find);
}

// After the sweep, a fresh temporary file in the folder, shared with nobody while it is written; its path in name.
HANDLE create_temp(const wchar_t* path, int folder, wchar_t* name) {
  remove_stale_temps(path, folder);
  if (folder + kPrefixLength + 7 > kWidePathMax) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return INVALID_HANDLE_VALUE;
  }
  wchar_t* const rest = start_temp_name(path, folder, name);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::ranges::copy(random_part(), rest);
    HANDLE h = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return h;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return INVALID_HANDLE_VALUE;
}

}  // namespace

LoadResult read_message_file(LineTable& lines) {
  // Opened for writing too: a file that could not be saved over is not loaded either.
  const DWORD attrs = GetFileAttributesW(kFileNameW);
  if (attrs == INVALID_FILE_ATTRIBUTES) return {LoadResult::kCannotOpen, errno_of(GetLastError())};
  if ((attrs & kNotWritable) != 0) return {LoadResult::kCannotOpen, EACCES};
  HANDLE h = CreateFileW(kFileNameW, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {LoadResult::kCannotOpen, errno_of(GetLastError())};
  const bool disk = GetFileType(h) == FILE_TYPE_DISK;
  uint8_t data[kHeaderBytes + kMaxText];
  const long size = disk ? read_full(h, data, sizeof data) : 0;
  CloseHandle(h);
  if (!disk) return {LoadResult::kCannotOpen, EINVAL};
  if (size < kHeaderBytes) return {LoadResult::kNoHeader, 0};
  decode_message_text(data, static_cast<std::size_t>(size), lines);
  return {LoadResult::kLoaded, 0};
}

bool widen_path(const char* utf8, wchar_t* out, int cap) {
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, out, cap) > 0;
}

WriteResult write_message_file(const Signature& signature, const ExecName& exec_name, const LineTable& lines,
                               int kept_lines, const char* target) {
  // Names are UTF-8 here and UTF-16 to the system: no code page between.
  wchar_t path[kWidePathMax];
  if (!widen_path(target, path, kWidePathMax))
    return {GetLastError() == ERROR_INSUFFICIENT_BUFFER ? ENAMETOOLONG : EILSEQ};
  const int folder = folder_length(path);
  if (path[folder] == 0) return {EISDIR};

  // Replaced only once the new file is on disk: at every moment the target is the whole old file or the whole new one.
  const DWORD old_attrs = GetFileAttributesW(path);
  const bool existed = old_attrs != INVALID_FILE_ATTRIBUTES;
  if (existed && (old_attrs & kNotWritable) != 0) return {EACCES};

  wchar_t tmp_name[kWidePathMax];
  HANDLE h = create_temp(path, folder, tmp_name);
  if (h == INVALID_HANDLE_VALUE) return {errno_of(GetLastError())};

  const bool written = encode_message_file(signature, exec_name, lines, kept_lines,
                                           [&](const uint8_t* data, long n) { return write_full(h, data, n); });
  DWORD err = (written && FlushFileBuffers(h)) ? 0 : last_error();
  if (!CloseHandle(h) && err == 0) err = last_error();
  // The hidden and archive marks of the old file stay with the new one.
  constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  if (err == 0 && existed && (old_attrs & kKept) != 0) SetFileAttributesW(tmp_name, old_attrs & kKept);
  if (err == 0 && !MoveFileExW(tmp_name, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) err = last_error();
  if (err != 0) DeleteFileW(tmp_name);
  return {err == 0 ? 0 : errno_of(err), err == 0};
}

RescueResult write_rescue_file(const Signature& signature, const ExecName& exec_name, const LineTable& lines,
                               int kept_lines) {
  RescueResult r{EEXIST};  // while the names tried are taken
  for (int n = 0; r.error == EEXIST && n <= 999; ++n) {
    if (n == 0) std::snprintf(r.path, sizeof r.path, "%s", kSaveName);
    else std::snprintf(r.path, sizeof r.path, "%s.%d", kSaveName, n);
    wchar_t wide[64];
    widen_path(r.path, wide, 64);
    HANDLE h = CreateFileW(wide, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD e = GetLastError();
      // A folder of that name answers "access denied".
      const bool folder = e == ERROR_ACCESS_DENIED && GetFileAttributesW(wide) != INVALID_FILE_ATTRIBUTES;
      r.error = folder ? EEXIST : errno_of(e);
      continue;
    }
    const bool written = encode_message_file(signature, exec_name, lines, kept_lines,
                                             [&](const uint8_t* data, long len) { return write_full(h, data, len); });
    DWORD err = (written && FlushFileBuffers(h)) ? 0 : last_error();
    // A failed close is reported as EIO here.
    if (!CloseHandle(h) && err == 0) err = ERROR_GEN_FAILURE;
    if (err != 0) DeleteFileW(wide);
    r.error = err == 0 ? 0 : errno_of(err);
    break;
  }
  if (!r.ok()) r.path[0] = '\0';
  return r;
}

}  // namespace mm
