// The table of the ten best scores, the score file KESTRAX.SCR that all
// four game programs share, and the name entry after a qualifying game.
#pragma once
#include <cstdint>

constexpr int kScoreEntries = 10;
constexpr int kNameField = 50;  // bytes of a name in the table and the file
constexpr int kNameLength = 25; // a name is padded with dots to this length
constexpr int kScoreFileSize = kScoreEntries * (2 + kNameField); // 520

struct ScoreEntry {
  uint16_t score;
  char name[kNameField]; // 25 characters and a NUL; a damaged file may lack it
};

extern ScoreEntry g_scores[kScoreEntries]; // best first
extern uint8_t g_unsaved_scores;           // 0xFF after a name was entered

extern const char kScoreFile[];

void load_scores();
uint16_t save_scores(uint16_t argument);
uint16_t show_score_review(uint16_t argument);
void check_high_score();
void enter_name(int entry);
