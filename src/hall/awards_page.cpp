/*
 * Builds the HTML of the hall page's achievements section from the run tables, the awards and the
 * splits. It gathers every name that holds an award and gets each name's achievements through
 * achievements_of, derived ones included. That one pass both fills by_name, reused for the
 * players' table, and counts players per achievement id. It then lists each run of the tables
 * once, with the achievements awarded to that submission and the splits of that game, and ends
 * with best_parts over all splits. Every name, title and part goes through escape_html before it
 * reaches the page.
 */
#include "hall/awards_page.h"

#include <set>

#include "hall/page.h"
#include "host/run/achievements/achievement_list.h"

namespace hall {

namespace {

std::string title_of(const std::string &id) {
  // An id the achievement list does not know is shown as the id itself, so it still gets a
  // readable label.
  const host::Achievement *a = host::find_achievement(id);
  return a ? a->title : id;
}

// Titles come in the set's order, which sorts by id, not by title; an empty set gives "-" so no
// cell is left blank.
std::string titles(const std::set<std::string> &ids) {
  std::string out;
  for (const std::string &id : ids)
    out += (out.empty() ? "" : ", ") + escape_html(title_of(id));
  return out.empty() ? "-" : out;
}

} // namespace

std::string awards_section(const std::map<std::string, std::vector<Entry>> &tables,
                           const std::vector<Award> &awards, const std::vector<RunSplit> &splits) {
  std::string html = "<h2>Achievements</h2>\n<p>Awarded by the replay here, hardcore only (no "
                     "load, rewind, take-over or slowed speed before it).</p>\n"
                     "<table><tr><th>Achievement</th><th>What it takes</th><th>Players</th></tr>\n";
  std::set<std::string> names;
  for (const Award &a : awards)
    names.insert(a.name);
  std::map<std::string, int> players;
  std::map<std::string, std::set<std::string>> by_name;
  // The assignment stores each name's set in by_name and the loop counts over that stored set; a
  // set holds each id once, so a name adds at most one to any achievement.
  for (const std::string &name : names)
    for (const std::string &id : by_name[name] = achievements_of(name, awards))
      ++players[id];
  // players[a.id] inserts 0 for an achievement nobody has, so every listed achievement gets a row;
  // counted ids absent from the list get no row here.
  for (const host::Achievement &a : host::achievement_list())
    html += "<tr><td>" + escape_html(a.title) + "</td><td>" + escape_html(a.description) +
            "</td><td class=\"n\">" + std::to_string(players[a.id]) + "</td></tr>\n";
  html += "</table>\n<h2>Players' achievements</h2>\n<table><tr><th>Name</th>"
          "<th>Achievements</th></tr>\n";
  for (const auto &[name, ids] : by_name)
    html += "<tr><td>" + escape_html(name) + "</td><td>" + titles(ids) + "</td></tr>\n";
  html += "</table>\n<h2>Runs' achievements and splits</h2>\n<table><tr><th>Run</th>"
          "<th>Program</th><th>Name</th><th>Achievements</th><th>Splits</th></tr>\n";
  // A submission has an entry per kept game and can appear under several programs; only its first
  // entry makes a row, so the row shows that entry's program, name and game, and only that game's
  // splits.
  std::set<int64_t> shown;
  for (const auto &[program, entries] : tables)
    for (const Entry &e : entries) {
      if (!shown.insert(e.submission).second)
        continue;
      std::set<std::string> run;
      for (const Award &a : awards)
        if (a.submission == e.submission)
          run.insert(a.achievement);
      std::string parts;
      // Splits keep the order of the splits vector, each shown as its part and its length, for
      // example "mission 1 1:23".
      for (const RunSplit &s : splits)
        if (s.submission == e.submission && s.game == e.game)
          parts += (parts.empty() ? "" : ", ") + escape_html(s.part) + " " + game_length(s.ticks);
      html += "<tr><td class=\"n\">" + std::to_string(e.submission) + "</td><td>" +
              escape_html(program) + "</td><td>" + escape_html(e.name) + "</td><td>" + titles(run) +
              "</td><td>" + (parts.empty() ? "-" : parts) + "</td></tr>\n";
    }
  html += "</table>\n<h2>Best times</h2>\n<p>Each part's best time on each program, from runs "
          "with no load, rewind, take-over or slowed speed.</p>\n<table><tr><th>Program</th>"
          "<th>Part</th><th>Time</th><th>Ticks</th><th>Run</th></tr>\n";
  for (const BestPart &b : best_parts(splits))
    html += "<tr><td>" + escape_html(b.program) + "</td><td>" + escape_html(b.part) +
            "</td><td class=\"n\">" + game_length(b.ticks) + "</td><td class=\"n\">" +
            std::to_string(b.ticks) + "</td><td class=\"n\">" + std::to_string(b.submission) +
            "</td></tr>\n";
  return html + "</table>\n";
}

} // namespace hall
