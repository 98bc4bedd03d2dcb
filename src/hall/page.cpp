/*
 * Builds the hall's HTML page and the JSON form of its entries by joining strings. Every text a
 * player gave passes through escape_html or json_string before it is placed, and tick counts
 * become minutes and seconds through game_length. hall_page puts a "Live now" table first when
 * runs are playing. It then adds one table per program in the map's key order, each with rows in
 * the order given.
 */
#include "hall/page.h"

#include <cstdio>
#include <ctime>

namespace hall {

// Replaces the five characters that can close a tag or an attribute value with entities; every
// other byte is copied unchanged.
std::string escape_html(const std::string &text) {
  std::string out;
  for (char c : text) {
    switch (c) {
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '&':
      out += "&amp;";
      break;
    case '"':
      out += "&quot;";
      break;
    case '\'':
      out += "&#39;";
      break;
    default:
      out += c;
    }
  }
  return out;
}

std::string json_string(const std::string &text) {
  std::string out = "\"";
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    // A quote or backslash gets a backslash before it.
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || c == '<' || c == '>' || c == '&') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + '"';
}

std::string game_length(int64_t ticks) {
  // 1193182 / 65536 ticks a second.
  int64_t seconds = ticks * 65536 / 1193182;
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                static_cast<long long>(seconds % 60));
  return text;
}

namespace {

std::string date(int64_t seconds) {
  std::time_t time = static_cast<std::time_t>(seconds);
  std::tm tm{};
  // gmtime_r gives the date in UTC, so every server shows the same day for an entry whatever its
  // local zone.
  gmtime_r(&time, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
  return text;
}

std::string marks(const Entry &e) {
  // A run is either "live verified" or "verified", with "assisted" and "unfinished" appended when
  // they apply.
  std::string marks = e.live ? "live verified" : "verified";
  if (e.assisted)
    marks += " assisted";
  if (!e.finished)
    marks += " unfinished";
  return marks;
}

} // namespace

std::string entry_json(const Entry &e) {
  std::string id = std::to_string(e.submission);
  // Numbers and booleans go in unquoted, and name and program go through json_string. Length and
  // date are built only from digits, colons and dashes, so they are placed between quotes without
  // escaping.
  return "{\"rank\":" + std::to_string(e.rank) + ",\"name\":" + json_string(e.name) +
         ",\"program\":" + json_string(e.program) + ",\"score\":" + std::to_string(e.score) +
         ",\"missions\":" + std::to_string(e.missions) + ",\"ticks\":" + std::to_string(e.ticks) +
         ",\"length\":\"" + game_length(e.ticks) + "\",\"date\":\"" + date(e.created) +
         "\",\"finished\":" + (e.finished ? "true" : "false") +
         ",\"assisted\":" + (e.assisted ? "true" : "false") +
         ",\"live\":" + (e.live ? "true" : "false") + ",\"game\":" + std::to_string(e.game) +
         ",\"url\":\"/api/runs/" + id + "\",\"recording\":\"/runs/" + id + ".txt\"}";
}

std::string entries_json(const std::vector<Entry> &entries) {
  std::string json = "[";
  for (const Entry &e : entries) {
    // A comma goes before every object but the first; a size above 1 means something follows the
    // opening bracket.
    if (json.size() > 1)
      json += ',';
    json += entry_json(e);
  }
  return json + "]";
}

std::string hall_page(const std::map<std::string, std::vector<Entry>> &tables, bool watch,
                      const std::vector<LiveRunSummary> &live_now) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
      "<title>Kestrax hall of fame</title><style>"
      "body{font-family:sans-serif;background:#111;color:#eee}"
      "table{border-collapse:collapse;margin-bottom:2em}"
      "td,th{padding:.2em .8em;text-align:left}td.n{text-align:right}"
      "a{color:#8cf}</style></head><body>\n<h1>Kestrax hall of fame</h1>\n"
      "<p>Every score here was made again by replaying its recording on this server.</p>\n";
  if (!live_now.empty()) {
    html += "<h2>Live now</h2>\n<table><tr><th>Program</th><th>Name</th><th>Score so far</th>"
            "<th>Game time</th><th>Watchers</th><th></th></tr>\n";
    for (const LiveRunSummary &run : live_now) {
      // A live run with no score yet shows "-". Its game time is `through`, in ticks.
      html += "<tr><td>" + escape_html(run.program) + "</td><td>" + escape_html(run.name) +
              "</td><td class=\"n\">" +
              (run.score ? std::to_string(*run.score) : std::string("-")) +
              "</td><td class=\"n\">" + game_length(run.through) + "</td><td class=\"n\">" +
              std::to_string(run.watchers) + "</td><td>";
      // The watch link is added only when the page's player is served; the cell is left empty
      // otherwise.
      if (watch)
        html += "<a href=\"/live/" + std::to_string(run.id) + "\">Watch live</a>";
      html += "</td></tr>\n";
    }
    html += "</table>\n";
  }
  // This shows even when the "Live now" table above has rows, since live runs are not entries yet.
  if (tables.empty())
    html += "<p>No verified runs yet.</p>\n";
  for (const auto &[program, entries] : tables) {
    html += "<h2>" + escape_html(program) +
            "</h2>\n<table><tr><th>Rank</th><th>Name</th>"
            "<th>Score</th><th>Missions</th><th>Length</th><th>Date</th><th>Marks</th>"
            "<th></th></tr>\n";
    for (const Entry &e : entries) {
      std::string id = std::to_string(e.submission);
      html += "<tr><td class=\"n\">" + std::to_string(e.rank) + "</td><td>" + escape_html(e.name) +
              "</td><td class=\"n\">" + std::to_string(e.score) + "</td><td class=\"n\">" +
              std::to_string(e.missions) + "</td><td class=\"n\">" + game_length(e.ticks) +
              "</td><td>" + date(e.created) + "</td><td>" + marks(e) + "</td><td>";
      // The Download link is always present; only the Watch link depends on `watch`.
      if (watch)
        html += "<a href=\"/watch/" + id + "\">Watch</a> ";
      html += "<a href=\"/runs/" + id + ".txt\" download>Download</a></td></tr>\n";
    }
    html += "</table>\n";
  }
  return html + "</body></html>\n";
}

} // namespace hall
