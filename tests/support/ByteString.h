// Bytes written out as numbers, for test data that is mostly control bytes.
#pragma once

#include <initializer_list>
#include <string>

namespace kv::test {

inline std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (const int v : values) bytes.push_back(static_cast<char>(v));
  return bytes;
}

}  // namespace kv::test
