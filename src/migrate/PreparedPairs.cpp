// The pairs of a table prepared for matching: the matcher over their find texts, each pattern's
// pairs in table order, and where a pair's replacement can make a later pair's find text appear.
#include "migrate/ReplaceEngine.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>

#include "base/Ascii.h"
#include "base/CodePage.h"
#include "migrate/FoldedSearch.h"

namespace kv {

TPreparedPairs::TPreparedPairs(std::vector<TPair> pairs, int codePage)
    : LeadBytes(LeadByteTable(codePage)), Matcher(UniqueUpperFinds(pairs)) {
  std::unordered_map<std::string_view, std::size_t> patternOf;
  for (std::size_t p = 0; p < Matcher.PatternCount(); ++p) patternOf.emplace(Matcher.Pattern(p), p);
  Pairs.reserve(pairs.size());
  for (auto& pair : pairs) {
    TPreparedPair prepared;
    prepared.UpperFind = AsciiUpper(pair.Find);
    prepared.UpperReplace = AsciiUpper(pair.Replace);
    if (LeadBytes != nullptr) {
      prepared.Find = pair.Find;
      const std::string& r = pair.Replace;
      std::size_t i = 0;
      while (i + 1 < r.size()) i += (*LeadBytes)[static_cast<std::uint8_t>(r[i])] ? 2 : 1;
      prepared.ReplaceEndsInLeadByte =
          i + 1 == r.size() && (*LeadBytes)[static_cast<std::uint8_t>(r[i])];
    }
    prepared.Replace = std::move(pair.Replace);
    prepared.RareOffset = RareOffsetOf(prepared.UpperFind);
    prepared.Pattern = static_cast<std::uint32_t>(patternOf.at(prepared.UpperFind));
    Pairs.push_back(std::move(prepared));
  }
  std::size_t longest = 0;
  for (std::size_t i = Pairs.size(); i-- > 0;) {
    Pairs[i].LongestLater = longest;
    longest = std::max(longest, Pairs[i].UpperFind.size());
  }
  // The pairs of each pattern, in table order, in one array (a pair of an empty find text has
  // none): counted, then placed.
  PatternPairsBegin.assign(Matcher.PatternCount() + 1, 0);
  for (const auto& pair : Pairs) {
    if (!pair.UpperFind.empty()) ++PatternPairsBegin[pair.Pattern + 1];
  }
  for (std::size_t p = 0; p < Matcher.PatternCount(); ++p)
    PatternPairsBegin[p + 1] += PatternPairsBegin[p];
  PatternPairs.resize(PatternPairsBegin.back());
  std::vector<std::uint32_t> placed(PatternPairsBegin.begin(), PatternPairsBegin.end() - 1);
  for (std::size_t i = 0; i < Pairs.size(); ++i) {
    if (!Pairs[i].UpperFind.empty())
      PatternPairs[placed[Pairs[i].Pattern]++] = static_cast<std::uint32_t>(i);
  }
  FindFeeds();
}

void TPreparedPairs::FindFeeds() {
  // A pair turns a line P + find + S into P + replacement + S. Take the bytes that the find text
  // and the replacement share at their start and at their end as part of P and S: what is left,
  // the changed middle, turns P' + old middle + S' into P' + new middle + S'. A find text lying
  // wholly in P' or in S' was in the line before. So one that appears newly covers a byte of the
  // new middle, or, when the new middle is empty, the last byte of P' and the first of S'; and
  // where it overlaps the replacement it holds the replacement's bytes. Those places are few for
  // a real table (a name that gains a suffix feeds only the find texts that hold that suffix
  // just after the name's last bytes), and are then checked one by one.
  constexpr std::size_t MaxFeeds = 32;    // more places than this: search stretches instead
  constexpr std::size_t MaxChecks = 512;  // alignments tried for one pair before giving up

  const std::size_t patternCount = Matcher.PatternCount();
  // The last pair of each pattern: pattern p matters after pair i when lastPair[p] > i.
  std::vector<std::size_t> lastPair(patternCount, 0);
  for (std::size_t p = 0; p < patternCount; ++p) {
    if (PatternPairsBegin[p + 1] > PatternPairsBegin[p])
      lastPair[p] = PatternPairs[PatternPairsBegin[p + 1] - 1];
  }
  // Every byte of every pattern: (pattern, offset) by byte value.
  std::array<std::vector<std::pair<std::uint32_t, std::uint32_t>>, 256> byByte;
  for (std::size_t p = 0; p < patternCount; ++p) {
    const std::string& pattern = Matcher.Pattern(p);
    for (std::size_t o = 0; o < pattern.size(); ++o) {
      byByte[static_cast<unsigned char>(pattern[o])].emplace_back(static_cast<std::uint32_t>(p),
                                                                  static_cast<std::uint32_t>(o));
    }
  }

  for (std::size_t i = 0; i < Pairs.size(); ++i) {
    TPreparedPair& pair = Pairs[i];
    const std::string& find = pair.UpperFind;
    const std::string& replace = pair.UpperReplace;
    if (find.empty() || pair.LongestLater == 0 || find == replace) continue;
    const std::size_t shortest = std::min(find.size(), replace.size());
    std::size_t head = 0;
    while (head < shortest && find[head] == replace[head]) ++head;
    std::size_t tail = 0;
    while (head + tail < shortest &&
           find[find.size() - 1 - tail] == replace[replace.size() - 1 - tail])
      ++tail;
    const auto middleBegin = static_cast<std::ptrdiff_t>(head);
    const auto middleEnd = static_cast<std::ptrdiff_t>(replace.size() - tail);
    const auto replaceSize = static_cast<std::ptrdiff_t>(replace.size());

    std::size_t checks = 0;
    // Whether pattern p, begun at offset d from the replacement's first byte, agrees with the
    // replacement wherever the two overlap; adds it when it does.
    auto tryPlace = [&](std::uint32_t p, std::ptrdiff_t d) {
      ++checks;
      const std::string& pattern = Matcher.Pattern(p);
      const std::ptrdiff_t from = std::max<std::ptrdiff_t>(d, 0);
      const std::ptrdiff_t to =
          std::min<std::ptrdiff_t>(d + static_cast<std::ptrdiff_t>(pattern.size()), replaceSize);
      for (std::ptrdiff_t r = from; r < to; ++r) {
        if (pattern[static_cast<std::size_t>(r - d)] != replace[static_cast<std::size_t>(r)])
          return;
      }
      // The probe: the pattern's first byte before the replacement, or else its first byte
      // after it, or else (it lies within the replacement) its first byte.
      std::ptrdiff_t t = 0;
      if (d >= 0 && d + static_cast<std::ptrdiff_t>(pattern.size()) > replaceSize)
        t = replaceSize - d;
      pair.Feeds.push_back({p, static_cast<std::int32_t>(d), static_cast<std::int32_t>(d + t),
                            pattern[static_cast<std::size_t>(t)]});
    };
    const auto overBudget = [&] { return pair.Feeds.size() > MaxFeeds || checks > MaxChecks; };

    if (middleBegin < middleEnd) {
      // Through each byte of the new middle; an alignment is taken at the first middle byte it
      // covers, so that none is taken twice.
      for (std::ptrdiff_t q = middleBegin; q < middleEnd && !overBudget(); ++q) {
        const auto byte = static_cast<unsigned char>(replace[static_cast<std::size_t>(q)]);
        for (const auto& [p, o] : byByte[byte]) {
          if (lastPair[p] <= i) continue;
          const std::ptrdiff_t d = q - static_cast<std::ptrdiff_t>(o);
          if (std::max(d, middleBegin) != q) continue;
          tryPlace(p, d);
          if (overBudget()) break;
        }
      }
    } else {
      // Nothing new in the middle: a find text must span the place where the middle was taken
      // out, from middleBegin - 1 to middleBegin.
      for (std::uint32_t p = 0; p < patternCount && !overBudget(); ++p) {
        if (lastPair[p] <= i) continue;
        const auto length = static_cast<std::ptrdiff_t>(Matcher.Pattern(p).size());
        for (std::ptrdiff_t d = middleBegin + 1 - length; d <= middleBegin - 1; ++d) {
          tryPlace(p, d);
          if (overBudget()) break;
        }
      }
    }
    if (overBudget()) {
      pair.Feeds.clear();
      pair.Feeds.shrink_to_fit();
      pair.FeedsByScan = true;
    }
  }
}

void TPreparedPairs::TuneMatcher(const std::vector<std::string_view>& samples) {
  std::vector<std::string> patterns;
  patterns.reserve(Matcher.PatternCount());
  for (std::size_t p = 0; p < Matcher.PatternCount(); ++p) patterns.push_back(Matcher.Pattern(p));
  TPairMatcher tuned(std::move(patterns), samples);
  Matcher = std::move(tuned);
}

}  // namespace kv
