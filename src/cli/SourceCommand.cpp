// kv3conv source: the source migration of listed files and folders with one conversion table.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>

#include "base/CodePage.h"
#include "base/ErrorText.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "cli/Commands.h"
#include "cli/Output.h"
#include "migrate/ConversionTable.h"
#include "migrate/Journal.h"
#include "migrate/LineDiff.h"
#include "migrate/ReplaceEngine.h"
#include "platform/Console.h"
#include "platform/Path.h"
#include "platform/Process.h"

namespace kv::cli {

namespace {

struct TFileLine {
  std::string Path;
  std::int64_t Replacements = 0;
  std::int64_t Microseconds = 0;
  bool Failed = false;
  std::string Error;
  bool HasDiff = false;  // --diff --json: Diff holds the file's unified diff
  std::string Diff;
};

// The name of a file in a diff header: "a/" or "b/" before its path, its unprintable bytes
// escaped so that the header stays one line.
std::string DiffName(const char* side, const std::string& path) {
  std::string name = side;
  if (path.empty() || !os::IsSeparator(path[0])) name += '/';
  return name + Printable(path);
}

// The unified diff of one file that a run would change.
std::string FileDiff(const std::string& path, const kv::TFileResult& done,
                     const kv::TDiffStyle& style) {
  const kv::TTextDiff diff = kv::DiffTexts(done.OldText, done.NewText);
  std::vector<std::string> notes;
  if (done.BinaryForm) {
    notes.push_back(
        "Binary form: it is written as its text form; the lines shown are those of "
        "its text form");
  }
  if (diff.Empty()) {
    notes.push_back("The text stays the same: the file is written again as it is");
  } else if (std::string note = kv::LineEndNote(diff); !note.empty()) {
    notes.push_back(std::move(note));
  }
  std::string out;
  kv::AppendUnifiedDiff(out, DiffName("a", path), DiffName("b", path), diff, notes, style);
  return out;
}

// Whether the diff is coloured: --color=always, or auto with standard output a terminal and
// NO_COLOR not set (or empty).
bool ColourDiff(const std::string& color) {
  if (color == "always") return true;
  if (color == "never") return false;
  const std::optional<std::string> noColor = os::Environment("NO_COLOR");
  return os::IsTerminal(os::TStandardStream::Output) && (!noColor || noColor->empty());
}

// What asked the run to stop (the signal's number: SIGINT, SIGTERM, SIGHUP), 0 while nothing did.
std::atomic<int> StopSignal{0};

void OnStopRequest(int reason) {
  StopSignal.store(reason, std::memory_order_relaxed);
}

// Ctrl+C (or SIGTERM, or the terminal going away) lets the file in hand finish; a second one ends
// the process at once, which leaves every file whole too (temporary files are removed by undo, or
// by the next run in that folder).
void CatchStopRequests() {
  os::OnStopRequest(OnStopRequest);
}

// The JSON document of a run, written as the run goes, so that no file's entry (and diff) is held
// until its end: the opening, one entry per file, then the totals.
void JsonOpen() {
  WriteOut("{\n  \"files\": [");
}

void JsonEntry(const TFileLine& r, bool first, bool withDiff) {
  std::string out = first ? "\n    " : ",\n    ";
  out += "{\"path\": " + JsonString(r.Path) +
         ", \"replacements\": " + std::to_string(r.Replacements) +
         ", \"microseconds\": " + std::to_string(r.Microseconds) +
         ", \"status\": " + (r.Failed ? "\"Failed\"" : "\"Done\"") +
         ", \"error\": " + (r.Failed ? JsonString(r.Error) : "null");
  if (withDiff) out += ", \"diff\": " + (r.HasDiff ? JsonString(r.Diff) : "null");
  out += "}";
  WriteOut(out);
}

void JsonClose(std::size_t files, std::int64_t replacements, std::int64_t microseconds,
               std::size_t failed, bool dryRun, bool interrupted, const std::string& journal) {
  std::string out = files == 0 ? "],\n" : "\n  ],\n";
  out += "  \"total\": {\"files\": " + std::to_string(files) +
         ", \"replacements\": " + std::to_string(replacements) +
         ", \"microseconds\": " + std::to_string(microseconds) +
         ", \"failed\": " + std::to_string(failed) +
         ", \"dryRun\": " + (dryRun ? "true" : "false") +
         ", \"interrupted\": " + (interrupted ? "true" : "false") +
         ", \"journal\": " + (journal.empty() ? "null" : JsonString(journal)) + "}\n}\n";
  WriteOut(out);
}

// Reads the conversion table's lines and warns of those that give no pair; returns nothing (with
// the error shown) when the table cannot be read or gives no pair at all.
std::optional<std::vector<std::string>> ReadTableLines(const std::string& table) {
  std::vector<std::string> lines;
  try {
    lines = ReadConversionData(table);
  } catch (const EConfigError& e) {
    std::fprintf(stderr, "kv3conv: %s\n", Printable(e.what()).c_str());
    return std::nullopt;
  } catch (const std::exception& e) {
    std::fprintf(stderr,
                 "kv3conv: the conversion table cannot be read: %s\n"
                 "Name the table file with --table FILE.\n",
                 Printable(e.what()).c_str());
    return std::nullopt;
  }
  // Lines that give no pair change nothing; say so, since they are most likely mistakes.
  const std::vector<TIgnoredLine> ignored = IgnoredLines(lines);
  for (const auto& line : ignored) {
    std::fprintf(stderr, "kv3conv: %s:%zu: line ignored: %s\n", Printable(table).c_str(),
                 line.Number, line.Reason.c_str());
  }
  if (ignored.size() == lines.size()) {
    std::fprintf(stderr,
                 "kv3conv: The conversion table \"%s\" cannot be used: none of its lines is a "
                 "find=replace pair\n",
                 Printable(table).c_str());
    return std::nullopt;
  }
  return lines;
}

// How the converter runs. A file named twice (twice in the list, by two paths, or found by two
// overlapping folders) is converted once; a diff shows what a run would change and writes
// nothing.
TConvertOptions ConvertOptionsOf(const TSourceArgs& args) {
  TConvertOptions options;
  options.DryRun = args.DryRun || args.Diff;
  options.KeepTexts = args.Diff;
  options.ConvertRepeatsOnce = true;
  // Under a double-byte code page (--codepage) matches keep to whole characters.
  options.CodePage = args.CodePage;
  options.Durable = args.Durable;
  return options;
}

// The diff goes to standard output with the file's bytes as they are, except on a terminal,
// where control bytes (other than tab) and bytes of no valid character are escaped.
kv::TDiffStyle DiffStyleOf(const TSourceArgs& args) {
  kv::TDiffStyle diffStyle;
  if (args.Diff && !args.Json) {
    if (os::IsTerminal(os::TStandardStream::Output)) diffStyle.ShowText = PrintableLine;
    if (ColourDiff(args.Color)) {
      diffStyle.Header = "\x1b[1m";
      diffStyle.HunkHeader = "\x1b[36m";
      diffStyle.Removed = "\x1b[31m";
      diffStyle.Added = "\x1b[32m";
      diffStyle.Reset = "\x1b[0m";
    }
  }
  return diffStyle;
}

// What a run has handed on so far.
struct TRunTotals {
  std::size_t Reported = 0;
  std::int64_t Replacements = 0;
  std::int64_t Microseconds = 0;
  std::size_t Failed = 0;
  std::size_t Changed = 0;
  bool OutputLost = false;
};

// Shows one file's result as it is done (its line, JSON entry or diff; a failure on standard
// error) and counts it; nothing of it is kept.
void ShowFileResult(const TSourceArgs& args, const kv::TDiffStyle& diffStyle,
                    const std::string& path, const kv::TFileResult& done, TRunTotals& totals) {
  TFileLine r;
  r.Path = path;
  r.Replacements = done.Replacements;
  r.Microseconds = done.Microseconds;
  if (done.Error) {
    r.Failed = true;
    r.Error = ErrorText(done.Error);
    ++totals.Failed;
    std::fprintf(stderr, "kv3conv: %s: %s\n", Printable(r.Path).c_str(),
                 Printable(r.Error).c_str());
  } else {
    totals.Replacements += r.Replacements;
    totals.Microseconds += r.Microseconds;
    if (r.Replacements > 0) ++totals.Changed;
    if (args.Diff && r.Replacements > 0) {
      std::string text = FileDiff(r.Path, done, diffStyle);
      if (args.Json) {
        r.HasDiff = true;
        r.Diff = std::move(text);
      } else {
        WriteOut(text);
      }
    }
  }
  if (args.Json) {
    JsonEntry(r, totals.Reported == 0, args.Diff);
  } else if (!args.Diff) {
    // With a diff, standard output holds the diff alone.
    std::printf("%8lld %12lld  %-6s  %s\n", static_cast<long long>(r.Replacements),
                static_cast<long long>(r.Microseconds), r.Failed ? "Failed" : "Done",
                Printable(r.Path).c_str());
  }
  ++totals.Reported;
}

// After a stop signal, or once nobody reads what the run prints (a closed pipe, a full disk), no
// further file is written; those converted meanwhile are dropped with their temporary files.
bool MayGoOn(TRunTotals& totals) {
  if (StopSignal.load(std::memory_order_relaxed) != 0) return false;
  if (OutputLost()) {
    totals.OutputLost = true;
    return false;
  }
  return true;
}

// A seam for the tests of stopping a run: with KV_TEST_HOLD_AFTER_FILES=N, the run holds once the
// N-th file's result is shown (and flushed) until a stop is asked for or the file named by
// KV_TEST_HOLD_UNTIL exists, for a minute at the most. A test's signal then reaches a run that is
// certainly under way, however fast the machine converts.
void HoldForTests(std::size_t shown) {
  static const std::size_t holdAfter = [] {
    const std::optional<std::string> value = os::Environment("KV_TEST_HOLD_AFTER_FILES");
    return value && !value->empty() ? static_cast<std::size_t>(std::stoul(*value)) : 0;
  }();
  if (holdAfter == 0 || shown != holdAfter) return;
  const std::string until = os::Environment("KV_TEST_HOLD_UNTIL").value_or("");
  std::fflush(stdout);
  std::fflush(stderr);
  for (int waited = 0; waited < 60000; ++waited) {
    if (StopSignal.load(std::memory_order_relaxed) != 0) return;
    if (!until.empty() && FileExists(until)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Converts the files, showing each one's result in list order with the progress line between.
TRunTotals ConvertListedFiles(const TSourceArgs& args, TSourceConverter& converter,
                              const std::vector<std::string>& files) {
  const kv::TDiffStyle diffStyle = DiffStyleOf(args);
  TRunTotals totals;
  if (args.Json) JsonOpen();
  TProgressLine progress(files.size());
  converter.ConvertFiles(files, [&](std::size_t i, const kv::TFileResult& done) {
    progress.Clear();
    ShowFileResult(args, diffStyle, files[i], done, totals);
    HoldForTests(totals.Reported);
    if (!MayGoOn(totals)) return false;
    if (i + 1 < files.size()) progress.Show(i + 1, files[i + 1]);
    return true;
  });
  return totals;
}

// The run's totals, and on standard error whether it was cut short and where its journal is.
void ShowRunEnd(const TSourceArgs& args, const TRunTotals& totals, std::size_t fileCount,
                bool interrupted, const std::string& journalPath) {
  const bool dryRun = args.DryRun || args.Diff;
  if (args.Json) {
    JsonClose(totals.Reported, totals.Replacements, totals.Microseconds, totals.Failed, dryRun,
              interrupted, journalPath);
  } else {
    std::fflush(stdout);
    std::fprintf(args.Diff ? stderr : stdout,
                 "Total: %lld replacements in %zu files, %zu changed, %zu failed, %.2f secs%s\n",
                 static_cast<long long>(totals.Replacements), totals.Reported, totals.Changed,
                 totals.Failed,
                 static_cast<double>(static_cast<long double>(totals.Microseconds) / 1000000.0L),
                 dryRun ? " (dry run: no file was written)" : "");
  }
  if (interrupted) {
    std::fprintf(
        stderr, "kv3conv: %s: %zu of %zu files were not converted\n",
        totals.OutputLost ? "stopped, since the output could not be written" : "interrupted",
        fileCount - totals.Reported, fileCount);
  }
  if (!journalPath.empty() && !args.Json) {
    std::fprintf(stderr, "kv3conv: journal of this run (kv3conv undo puts its files back): %s\n",
                 Printable(journalPath).c_str());
  }
}

}  // namespace

int RunSource(const TSourceArgs& args) {
  const std::optional<std::vector<std::string>> lines = ReadTableLines(args.Table);
  if (!lines) return ExitUsage;
  const std::vector<std::string> masks = SplitMaskOption(args.Mask);
  if (masks.empty()) {
    std::fprintf(stderr,
                 "kv3conv: --mask names no file mask (separate masks with \";\" or \",\")\n");
    return ExitUsage;
  }
  // The file list: files as given, folders scanned to every level with the mask list.
  bool failedScan = false;
  const std::vector<std::string> files =
      CollectFiles(args.Paths, masks, {0, args.MaskGiven, true}, failedScan);

  TConvertOptions options = ConvertOptionsOf(args);
  // Every file is announced in the run's journal before it changes, so that undo can put it back.
  TRunJournal journal(args.Table);
  std::optional<TStaleTemporaries> staleTemporaries;
  if (!options.DryRun) {
    options.Journal = &journal;
    staleTemporaries.emplace(files);
  }
  CatchStopRequests();
  TSourceConverter converter(PairsFromLines(*lines), options);
  const TRunTotals totals = ConvertListedFiles(args, converter, files);

  const int stopSignal = StopSignal.load(std::memory_order_relaxed);
  const bool interrupted = stopSignal != 0 || totals.OutputLost;
  if (staleTemporaries) staleTemporaries->Join();
  journal.Finish(totals.Reported, totals.Changed, totals.Failed, interrupted);
  ShowRunEnd(args, totals, files.size(), interrupted, journal.Path());
  if (stopSignal != 0) return 128 + stopSignal;
  return totals.Failed > 0 || failedScan ? ExitFileFailed : ExitOk;
}

}  // namespace kv::cli
