// The migration summary page: plain HTML with its styles, pictures and sorting script inside.
#include "app/RunSummary.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include <exception>

#include "base/Base64.h"
#include "base/CodePage.h"
#include "base/Markup.h"
#include "legacy/Context.h"
#include "legacy/Report.h"
#include "legacy/ReportPrompter.h"
#include "writer/PageSvg.h"
#include "writer/ReportHost.h"

namespace kv {

namespace {

// Text for an HTML element or a quoted attribute. Bytes that are no UTF-8 become U+FFFD through
// the code-page conversion before they get here.
std::string Html(std::string_view text) { return MarkupText(text); }

// Failed reports first, then those with warnings, then the done ones; list order within each.
int StatusRank(TConversionStatus status) {
  switch (status) {
    case TConversionStatus::Failed:
      return 0;
    case TConversionStatus::Warnings:
      return 1;
    case TConversionStatus::Done:
      return 2;
  }
  return 0;
}

constexpr const char* Style = R"(<style>
body{font-family:sans-serif;margin:1.5em;color:#222}
h1{font-size:1.4em;margin:0 0 .3em}
.when{color:#666;margin:0 0 1em}
.totals{display:flex;gap:1em;margin:0 0 1em;padding:0;list-style:none}
.totals li{padding:.4em .8em;border-radius:4px;background:#eef2f6}
.nopictures{padding:.6em .8em;background:#fff4d6;border:1px solid #e0c060;margin:0 0 1em}
table{border-collapse:collapse;width:100%}
th,td{border-bottom:1px solid #ddd;padding:.4em;text-align:left;vertical-align:top}
th button{font:inherit;font-weight:bold;background:none;border:0;padding:0;cursor:pointer}
.Failed .status{color:#b00020;font-weight:bold}
.Warnings .status{color:#8a5a00;font-weight:bold}
.Done .status{color:#176f2c}
.path{word-break:break-all}
ul.notes{margin:0;padding-left:1.2em}
.thumbs a{display:inline-block;margin:0 .3em .3em 0;border:1px solid #bbb;background:#fff}
.thumbs img{display:block;width:120px;height:auto}
.thumbs a:target{position:fixed;inset:0;margin:0;border:0;background:rgba(0,0,0,.75);overflow:auto;padding:2em;text-align:center;z-index:1;cursor:zoom-out}
.thumbs a:target img{display:inline-block;width:auto;max-width:none;background:#fff}
.unshown{color:#b00020}
</style>)";

// Sorts the table by a column when its header is clicked (again: the other way), and marks each
// picture as shown or says that it could not be.
constexpr const char* Script = R"(<script>
(function () {
  var table = document.getElementById('reports');
  var body = table.tBodies[0];
  var order = {};
  function key(row, column) {
    var cell = row.cells[column];
    var value = cell.getAttribute('data-key');
    return value !== null ? value : cell.textContent;
  }
  table.querySelectorAll('th button').forEach(function (button, column) {
    button.addEventListener('click', function () {
      var rows = Array.prototype.slice.call(body.rows);
      var up = order[column] = !order[column];
      var numeric = button.hasAttribute('data-numeric');
      rows.sort(function (a, b) {
        var x = key(a, column), y = key(b, column);
        var c = numeric ? Number(x) - Number(y) : x.localeCompare(y);
        return up ? c : -c;
      });
      rows.forEach(function (row) { body.appendChild(row); });
    });
  });
  // A click on a page shown at full size closes it again.
  document.querySelectorAll('.thumbs a').forEach(function (link) {
    link.addEventListener('click', function (event) {
      if (location.hash === '#' + link.id) {
        event.preventDefault();
        history.replaceState(null, '', location.pathname + location.search);
      }
    });
  });
  document.querySelectorAll('img').forEach(function (img) {
    function shown() { img.setAttribute('data-shown', img.naturalWidth > 0 ? 'yes' : 'no'); }
    if (img.complete) { shown(); } else { img.addEventListener('load', shown); }
    img.addEventListener('error', function () {
      img.setAttribute('data-shown', 'no');
      var text = document.createElement('span');
      text.className = 'unshown';
      text.textContent = 'picture could not be shown';
      img.parentNode.insertBefore(text, img);
    });
  });
})();
</script>)";

// Reading a report for its pictures asks the user nothing: no message boxes, no password.
class TSilentPrompter : public TReportPrompter {
 public:
  void ReportMessage(const std::string&, const std::string&, TMessageIcon) override {}
  std::optional<std::string> AskReportPassword() override { return std::nullopt; }
};

}  // namespace

// SVG is text: it goes in as it is, with only what would end the attribute or the URL escaped,
// which is smaller and quicker than base64.
TSummaryPicture SummaryPicture(std::string_view mediaType, std::string_view bytes) {
  TSummaryPicture picture;
  std::string& out = picture.DataUrl;
  const bool svg = mediaType == "image/svg+xml";
  out.reserve(mediaType.size() + 16 +
              (svg ? bytes.size() + bytes.size() / 16 : bytes.size() / 3 * 4 + 4));
  out += "data:";
  out += Html(mediaType);
  if (!svg) {
    out += ";base64,";
    AppendBase64(out, bytes);
    return picture;
  }
  out += ";charset=utf-8,";
  // Runs of plain text are copied whole; only what would end the attribute or the URL, start a
  // character reference, or be dropped by the URL parser (tabs and line breaks) is escaped. Markup
  // characters may stand in a quoted attribute and in a data URL as they are.
  static constexpr auto Escaped = [] {
    std::array<bool, 256> escaped{};
    for (const unsigned char c : std::string_view("%#\"&\t\n\r")) escaped[c] = true;
    return escaped;
  }();
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (!Escaped[c]) continue;
    out.append(bytes.data() + start, i - start);
    out += '%';
    out += Hex[c >> 4];
    out += Hex[c & 15];
    start = i + 1;
  }
  out.append(bytes.data() + start, bytes.size() - start);
  return picture;
}

std::vector<TPagePicture> ReadPagePictures(const std::string& path, int codePage,
                                           char decimalSeparator,
                                           const TConversionOutcome* outcome,
                                           std::string& problem) {
  problem.clear();
  try {
    TConversionContext context(codePage, decimalSeparator);
    TReportHost host(context);
    TkvReport& report = host.Report();
    TSilentPrompter silent;
    report.Prompter = &silent;
    std::vector<TPagePicture> pictures;
    if (!report.LoadReportFile(path)) {
      problem = "the file is missing";
    } else if (!report.LastLoad.Read()) {
      problem = CodePageToUtf8(LoadFailureText(report.LastLoad), codePage);
    } else {
      pictures = BuildPagePictures(report, outcome);
    }
    report.Prompter = nullptr;
    return pictures;
  } catch (const std::exception& e) {
    problem = CodePageToUtf8(e.what(), codePage);
  }
  return {};
}

std::vector<TSummaryPicture> SummaryPicturesOf(const std::vector<TPagePicture>& pages) {
  std::vector<TSummaryPicture> pictures;
  pictures.reserve(pages.size());
  for (const TPagePicture& page : pages) {
    pictures.push_back(SummaryPicture("image/svg+xml", PagePictureSvg(page)));
  }
  return pictures;
}

std::vector<TSummaryPicture> SummaryPictures(const std::string& path,
                                             const TConversionOutcome& outcome, int codePage,
                                             char decimalSeparator) {
  std::string problem;
  return SummaryPicturesOf(ReadPagePictures(path, codePage, decimalSeparator, &outcome, problem));
}

TRunSummary::TRunSummary(TSummaryOptions options) : Options(std::move(options)) {}

void TRunSummary::Add(const std::string& path, const TConversionOutcome& o,
                      const std::vector<TSummaryPicture>& pages) {
  const std::size_t index = Reports++;
  if (o.Written()) ++Written;
  if (o.Status == TConversionStatus::Warnings) ++Warned;
  if (o.Status == TConversionStatus::Failed) ++Failed;
  Microseconds += o.Microseconds;
  const auto text = [&](const std::string& reportText) {
    return kv::Html(CodePageToUtf8(reportText, Options.CodePage));
  };

  std::string& out = Rows[StatusRank(o.Status)];
  const char* status = StatusWord(o.Status);
  out += "<tr class=\"" + std::string(status) + "\">";
  out += "<td class=\"status\" data-key=\"" + std::to_string(StatusRank(o.Status)) + "\">" +
         status + "</td>";
  out += "<td class=\"path\">" + kv::Html(path);
  if (o.Written()) out += "<br><small>" + kv::Html(o.OutputPath) + "</small>";
  out += "</td><td data-key=\"" + std::to_string(o.Notes.size() + o.Messages.size()) + "\">";
  if (!o.Problem.empty() || !o.Notes.empty() || !o.Messages.empty()) {
    out += "<ul class=\"notes\">";
    if (!o.Problem.empty()) {
      out += "<li><strong>No document was written: " + text(o.Problem) + "</strong></li>";
    }
    for (const std::string& message : o.Messages) out += "<li>" + text(message) + "</li>";
    for (const std::string& note : o.Notes) out += "<li>" + text(note) + "</li>";
    out += "</ul>";
  }
  out += "</td><td data-key=\"" + std::to_string(o.Microseconds) + "\">" +
         std::to_string(o.Microseconds) + "</td><td class=\"thumbs\">";
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const std::string id = "r" + std::to_string(index) + "p" + std::to_string(p + 1);
    const std::string alt = "page " + std::to_string(p + 1) + " of " + kv::Html(path);
    out += "<a id=\"" + id + "\" href=\"#" + id + "\" title=\"" + alt + "\"><img src=\"";
    out += pages[p].DataUrl;
    out += "\" alt=\"" + alt + "\"></a>";
  }
  out += "</td></tr>\n";
}

std::string TRunSummary::Html() const {
  std::string out;
  out.reserve(Rows[0].size() + Rows[1].size() + Rows[2].size() + 8192);
  out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  out += "<meta name=\"viewport\" content=\"width=device-width\">\n";
  out += "<title>" + kv::Html(Options.Title) + "</title>\n";
  out += Style;
  out += "\n</head>\n<body>\n<h1>" + kv::Html(Options.Title) + "</h1>\n";
  if (!Options.When.empty()) out += "<p class=\"when\">" + kv::Html(Options.When) + "</p>\n";
  if (!Options.NoPictures.empty()) {
    out += "<p class=\"nopictures\" id=\"nopictures\">This summary has no page pictures: " +
           kv::Html(Options.NoPictures) + "</p>\n";
  }
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.2f", static_cast<double>(Microseconds) / 1e6);
  out += "<ul class=\"totals\" id=\"totals\">";
  out += "<li>" + std::to_string(Reports) + " reports</li>";
  out += "<li>" + std::to_string(Written) + " written</li>";
  out += "<li>" + std::to_string(Warned) + " with warnings</li>";
  out += "<li>" + std::to_string(Failed) + " failed</li>";
  out += "<li>" + std::string(seconds) + " s</li></ul>\n";

  out += "<table id=\"reports\">\n<thead><tr>"
         "<th><button type=\"button\">Status</button></th>"
         "<th><button type=\"button\">Report</button></th>"
         "<th><button type=\"button\" data-numeric>Notes and messages</button></th>"
         "<th><button type=\"button\" data-numeric>Microseconds</button></th>"
         "<th>Pages</th></tr></thead>\n<tbody>\n";
  for (const std::string& rows : Rows) out += rows;
  out += "</tbody>\n</table>\n";
  out += Script;
  out += "\n</body>\n</html>\n";
  return out;
}

std::string RunSummaryHtml(const std::vector<TSummaryReport>& reports,
                           const TSummaryOptions& options) {
  TRunSummary summary(options);
  for (const TSummaryReport& report : reports) summary.Add(report);
  return summary.Html();
}

}  // namespace kv
