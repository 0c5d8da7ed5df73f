// The plain line-by-line form of a pass: one pair applied to every line on its own. The engine
// gives the same results on a whole file at once.
#include "migrate/ReplaceEngine.h"

#include <string>

#include "base/Ascii.h"

namespace kv {

std::int64_t ReplacePair(std::vector<std::string>& lines, std::string_view upperFind,
                         std::string_view replacement) {
  std::int64_t count = 0;
  if (upperFind.empty()) return 0;
  for (auto& line : lines) {
    std::string rest = line;
    std::string restUpper = AsciiUpper(line);
    std::string result;
    for (;;) {
      const std::size_t at = restUpper.find(upperFind);
      if (at == std::string::npos) break;
      ++count;
      result += rest.substr(0, at);
      result += replacement;
      rest.erase(0, at + upperFind.size());
      restUpper.erase(0, at + upperFind.size());
    }
    line = result + rest;
  }
  return count;
}

}  // namespace kv
