// The line applier of the replacement engine. No find or replacement text can hold a line break, so
// a match never crosses a line and every line's result depends on that line alone. The engine
// therefore goes through the file line by line: one pass of the pair matcher (upper-casing as it
// reads) tells which find texts occur in the line, and only a line holding one is rewritten, by the
// pairs whose find text occurs in it (or appears in it through an earlier pair's replacement), in
// table order. Unchanged lines are copied as they are. The results equal those of applying every
// pair to every line. Nothing is kept per occurrence, so memory stays a small multiple of the file,
// and the work on a line is its length for each pair that occurs in it: after a pair replaces, only
// the stretches around its replacements are searched for find texts that have newly appeared.
#include "migrate/ReplaceEngine.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>

#include "base/Ascii.h"
#include "base/TextLines.h"
#include "migrate/FoldedSearch.h"

namespace kv {

TPairApplier::TPairApplier(const TPreparedPairs& pairs)
    : Table(pairs), Seen(pairs.Matcher), FirstAt(pairs.Matcher.PatternCount(), 0) {}

void TPairApplier::NotePattern(std::size_t pattern, std::uint32_t afterPair) {
  const std::uint32_t* const pairs = Table.PatternPairs.data();
  const std::uint32_t end = Table.PatternPairsBegin[pattern + 1];
  for (std::uint32_t k = Table.PatternPairsBegin[pattern]; k < end; ++k) {
    if (pairs[k] > afterPair || afterPair == UINT32_MAX) Pending.push_back(pairs[k]);
  }
}

std::size_t TPairApplier::WholeCharacterMatch(const TPreparedPairs::TPreparedPair& pair,
                                              std::size_t at, std::size_t& boundary) const {
  const std::array<bool, 256>& lead = *Table.LeadBytes;
  const std::size_t n = Line.size();
  const std::size_t length = pair.UpperFind.size();
  auto isLead = [&](std::size_t i) { return lead[static_cast<std::uint8_t>(Line[i])]; };
  while (at != std::string::npos) {
    // A lead byte and the byte after it are one character; a lead byte ending the line is one
    // on its own.
    while (boundary < at) boundary += isLead(boundary) && boundary + 1 < n ? 2 : 1;
    if (boundary == at) {
      // The bytes equal the find text's with ASCII letters upper-cased. The match holds when it
      // ends on a boundary too, and every second byte of a character in it is the find text's
      // very byte (it is no letter, so its case counts). Lead bytes lie above the letters and
      // are equal already; the characters of the match line up with those of the find text,
      // since both begin on a boundary.
      bool whole = true;
      for (std::size_t k = 0; k < length;) {
        if (isLead(at + k) && at + k + 1 < n) {
          if (k + 1 == length || Line[at + k + 1] != pair.Find[k + 1]) {
            whole = false;
            break;
          }
          k += 2;
        } else {
          k += 1;
        }
      }
      if (whole) return at;
    }
    at = FindFolded(Line, pair.UpperFind, boundary == at ? at + 1 : boundary, pair.RareOffset);
  }
  return std::string::npos;
}

std::int64_t TPairApplier::ApplyPairsToLine(std::string_view line) {
  // The line as the pairs have made it so far: the file's own bytes until a pair replaces
  // something (double-byte matching reads Line, so it gets a copy at once). Searches upper-case
  // it as they read.
  std::string_view current = line;
  if (Table.LeadBytes != nullptr) {
    Line.assign(line);
    current = Line;
  }
  std::sort(Pending.begin(), Pending.end());

  std::int64_t count = 0;
  for (std::size_t k = 0; k < Pending.size(); ++k) {
    const std::uint32_t index = Pending[k];
    const auto& pair = Table.Pairs[index];
    const std::string_view find = pair.UpperFind;
    // Until a pair has replaced something, the line is as the pass over the text saw it, which
    // noted where each pattern first occurs and whether it may occur again.
    const bool asScanned = count == 0;
    const bool once = asScanned && !Table.Matcher.MayRecur(Seen, pair.Pattern);
    std::size_t at =
        asScanned ? FirstAt[pair.Pattern] : FindFolded(current, find, 0, pair.RareOffset);
    std::size_t boundary = 0;  // double-byte code pages: where the next character begins
    if (Table.LeadBytes != nullptr) at = WholeCharacterMatch(pair, at, boundary);
    if (at == std::string::npos) continue;
    Scratch.clear();
    Scratch.reserve(current.size() + current.size() / 4);
    Windows.clear();
    Replaced.clear();
    const bool feeds = !pair.Feeds.empty();
    const std::size_t reach = pair.LongestLater > 0 ? pair.LongestLater - 1 : 0;
    std::size_t from = 0;
    while (at != std::string::npos) {
      ++count;
      Scratch.append(current, from, at - from);
      // A find text that appears through this replacement holds one of its bytes, or spans the
      // place where the match was taken out: it begins less than the longest find text before
      // the replacement and ends as far after it.
      const std::size_t segment = Scratch.size();
      if (pair.FeedsByScan) {
        const std::size_t windowBegin = segment > reach ? segment - reach : 0;
        const std::size_t windowEnd = segment + pair.Replace.size() + reach;
        if (!Windows.empty() && windowBegin <= Windows.back().second) {
          Windows.back().second = windowEnd;
        } else {
          Windows.emplace_back(windowBegin, windowEnd);
        }
      } else if (feeds) {
        Replaced.push_back(segment);
      }
      Scratch += pair.Replace;
      from = at + find.size();
      at = once ? std::string::npos : FindFolded(current, find, from, pair.RareOffset);
      if (Table.LeadBytes != nullptr) {
        // The text after the match is read on from the end of the replacement: a replacement
        // ending in a lone lead byte makes the next byte its second one.
        boundary = from + (pair.ReplaceEndsInLeadByte && from < current.size() ? 1 : 0);
        at = WholeCharacterMatch(pair, at, boundary);
      }
    }
    Scratch.append(current.substr(from));
    Line.swap(Scratch);
    current = Line;
    // The replacements may have made find texts of later pairs appear in the line.
    const std::size_t before = Pending.size();
    for (const auto& [windowBegin, windowEnd] : Windows) {
      if (windowBegin >= Line.size()) break;
      const std::string_view window = std::string_view(Line).substr(
          windowBegin, std::min(windowEnd, Line.size()) - windowBegin);
      Table.Matcher.ForEachNew(window, Seen,
                                     [&](std::size_t, std::size_t p) { NotePattern(p, index); });
    }
    for (const std::size_t segment : Replaced) {
      for (const auto& feed : pair.Feeds) {
        const auto probe = static_cast<std::ptrdiff_t>(segment) + feed.ProbeOffset;
        if (probe < 0 || static_cast<std::size_t>(probe) >= Line.size() ||
            AsciiUpper(Line[static_cast<std::size_t>(probe)]) != feed.ProbeByte ||
            Seen.Has(feed.Pattern))
          continue;
        const std::string& pattern = Table.Matcher.Pattern(feed.Pattern);
        const auto begin = static_cast<std::ptrdiff_t>(segment) + feed.Offset;
        if (begin < 0 || static_cast<std::size_t>(begin) + pattern.size() > Line.size() ||
            !EqualsUpper(Line.data() + begin, pattern.data(), pattern.size()))
          continue;
        Seen.Mark(feed.Pattern);
        NotePattern(feed.Pattern, index);
      }
    }
    if (Pending.size() > before)
      std::sort(Pending.begin() + static_cast<std::ptrdiff_t>(k) + 1, Pending.end());
  }
  return count;
}

void TPairApplier::Release() {
  std::string().swap(Output);
  std::string().swap(Line);
  std::string().swap(Scratch);
}

std::int64_t TPairApplier::ApplyPairs(std::string& text) {
  // Lines are independent of each other: only the lines holding a find text can change. The
  // matcher goes through the whole text in one pass; a line is looked at only when the matcher
  // stops in it, and is then rewritten on its own. The text between changed lines is copied with
  // its breaks made CR LF.
  if (!Seen.Fits(Table.Matcher)) Seen = TPairMatcher::TSeen(Table.Matcher);
  const std::size_t n = text.size();
  const char* const data = text.data();
  Output.clear();
  std::size_t copyFrom = 0;
  std::int64_t total = 0;
  // The line the matcher stopped in last: [lineBegin, lineEnd), and where the next one begins.
  std::size_t lineBegin = 0;
  std::size_t lineEnd = 0;
  std::size_t next = 0;
  const auto isBreak = [](char c) { return c == '\r' || c == '\n'; };

  const auto finishLine = [&] {
    if (Pending.empty()) return;
    const std::int64_t count =
        ApplyPairsToLine(std::string_view(data + lineBegin, lineEnd - lineBegin));
    if (count == 0) return;
    total += count;
    if (Output.empty() && lineBegin == 0 && next >= n) {
      Output.swap(Line);  // the whole file is one line: no copy
    } else {
      // Room for the whole file, so that the text is seldom moved; the buffer is kept for the
      // next file.
      if (Output.empty()) Reserve(n);
      AppendNormalizedLines(Output, std::string_view(text).substr(copyFrom, lineBegin - copyFrom));
      Output += Line;
    }
    Output += "\r\n";
    copyFrom = next;
  };
  // Called before the matcher compares a position: a position past the current line begins a
  // new one, and the line before is done. A break itself is never part of a match.
  const auto enterLine = [&](std::size_t at) {
    if (isBreak(data[at])) return false;
    finishLine();
    lineBegin = LineStartBefore(text, at, next);
    lineEnd = FindBreak(text, at);
    next = lineEnd;
    if (next < n) next += (data[next] == '\r' && next + 1 < n && data[next + 1] == '\n') ? 2 : 1;
    Seen.Clear();
    Pending.clear();
    return true;
  };
  const auto atCandidate = [&](std::size_t at) { return at < lineEnd || enterLine(at); };
  Pending.clear();
  Table.Matcher.ForEachNewChecked(
      text, Seen, atCandidate, [&](std::size_t at, std::size_t p) {
        FirstAt[p] = at - lineBegin;
        NotePattern(p, UINT32_MAX);
      });
  finishLine();
  if (total == 0) return 0;
  AppendNormalizedLines(Output, std::string_view(text).substr(copyFrom));
  text.swap(Output);
  return total;
}

}  // namespace kv
