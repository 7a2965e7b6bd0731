#include "run_beside.h"

#include <gtest/gtest.h>

namespace winrun {

namespace {

std::string read_all(HANDLE h) {
  std::string s;
  char buf[4096];
  DWORD got = 0;
  while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) s.append(buf, got);
  CloseHandle(h);
  return s;
}

}  // namespace

Outcome run_beside(const std::wstring& program, const std::wstring& line_rest, Out out, const std::wstring& file) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring exe(self);
  exe = exe.substr(0, exe.find_last_of(L"\\/") + 1) + program;
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE out_read = nullptr, out_write = nullptr, err_read = nullptr, err_write = nullptr;
  if (out == Out::file) {
    out_write = CreateFileW(file.c_str(), GENERIC_WRITE, 0, &sa, CREATE_ALWAYS, 0, nullptr);
  } else {
    CreatePipe(&out_read, &out_write, &sa, 0);
    SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  }
  CreatePipe(&err_read, &err_write, &sa, 0);
  SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = out_write;
  si.hStdError = err_write;
  si.hStdInput = INVALID_HANDLE_VALUE;
  std::wstring line = L"\"" + exe + L"\"" + line_rest;
  PROCESS_INFORMATION pi{};
  Outcome r;
  // No console of its own: a key wait finds no keyboard and goes on.
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr, nullptr, &si, &pi)) {
    ADD_FAILURE() << "cannot start the program beside the tests: error " << GetLastError();
    for (HANDLE h : {out_read, out_write, err_read, err_write})
      if (h) CloseHandle(h);
    return r;
  }
  CloseHandle(out_write);
  CloseHandle(err_write);
  if (out == Out::closed_pipe) CloseHandle(out_read);  // nobody reads: the first write fails
  else if (out_read) r.out = read_all(out_read);
  r.err = read_all(err_read);
  WaitForSingleObject(pi.hProcess, 60000);
  GetExitCodeProcess(pi.hProcess, &r.status);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return r;
}

}  // namespace winrun
