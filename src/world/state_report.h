// The game state as one JSON object, for the host's state capture. The game
// only writes it: each game program's main hands game_state_json to the
// machine, whose diagnostic side calls it.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>

// The score table keeps its "unsaved" flag on a floor above; loading the
// table points the report at it (the report says 0 until then).
void report_unsaved_scores(const uint8_t *flag);

// The report itself; `only`, when given, the top-level keys to write, the
// others left out and the order kept. "TABLE.FIELD" asks for a table with
// only those fields in each slot.
std::string game_state_json(const std::set<std::string> *only = nullptr);

// A kind's slot table in the report, an array under `key`: `write` appends
// one json_slot per slot. Tables appear in the order they were first added; a
// second call with the same key replaces the writer in its place, so a kind
// may register from its init function.
using StateTableWriter = std::function<void(std::string &json)>;
void add_state_table(const char *key, StateTableWriter write);

// Appends {"name":value,...} to an array being written, with the comma.
void json_slot(std::string &json, std::initializer_list<std::pair<const char *, long>> fields);
