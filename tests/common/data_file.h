// The bytes the data file must hold, built independently of the writer.
#pragma once

#include <string>

// The 80-byte header: signature and program name zero-filled to 40 and 38
// bytes, then the text length n, low byte first (n need not be the length
// of the text that follows: a damaged file is built the same way).
inline std::string header(const std::string& signature, const std::string& exec, int n) {
  std::string f(80, '\0');
  f.replace(0, signature.size(), signature);
  f.replace(40, exec.size(), exec);
  f[78] = static_cast<char>(n & 0xFF);
  f[79] = static_cast<char>((n >> 8) & 0xFF);
  return f;
}

// A whole, well-formed data file.
inline std::string data_file(const std::string& signature, const std::string& exec, const std::string& text) {
  return header(signature, exec, static_cast<int>(text.size())) + text;
}
