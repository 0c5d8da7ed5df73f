// The message of an error caught as an exception_ptr, for showing it.
#pragma once

#include <exception>
#include <string>

namespace kv {

// e.what() of a std::exception; "unknown error" for anything else.
inline std::string ErrorText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace kv
