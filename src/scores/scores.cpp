#include "scores/scores.h"

#include <cstdio>
#include <cstring>

#include "pc/pc.h"
#include "textui/textui.h"
#include "world/game_state.h"
#include "world/play_mode.h"
#include "world/state_report.h"

namespace {
constexpr ScoreEntry kDefaultEntry = {500, "........................."};
}

// The default table until a score file is read.
ScoreEntry g_scores[kScoreEntries] = {kDefaultEntry, kDefaultEntry, kDefaultEntry, kDefaultEntry,
                                      kDefaultEntry, kDefaultEntry, kDefaultEntry, kDefaultEntry,
                                      kDefaultEntry, kDefaultEntry};
uint8_t g_unsaved_scores = 0;

const char kScoreFile[] = "KESTRAX.SCR";

namespace {

constexpr int kEntrySize = 2 + kNameField;

// A name as a string, never reaching past its field even without a NUL.
void name_string(const ScoreEntry &entry, char (&text)[kNameField + 1]) {
  std::memcpy(text, entry.name, kNameField);
  text[kNameField] = '\0';
}

// Copies a name up to and including its NUL, at most the whole field.
void copy_name(char *to, const char *from) {
  for (int i = 0; i < kNameField; ++i) {
    to[i] = from[i];
    if (from[i] == '\0')
      break;
  }
}

void table_to_bytes(uint8_t *bytes) {
  for (int i = 0; i < kScoreEntries; ++i) {
    uint8_t *record = bytes + i * kEntrySize;
    record[0] = g_scores[i].score & 0xFF;
    record[1] = g_scores[i].score >> 8;
    std::memcpy(record + 2, g_scores[i].name, kNameField);
  }
}

void bytes_to_table(const uint8_t *bytes) {
  for (int i = 0; i < kScoreEntries; ++i) {
    const uint8_t *record = bytes + i * kEntrySize;
    g_scores[i].score = uint16_t(record[0] | record[1] << 8);
    std::memcpy(g_scores[i].name, record + 2, kNameField);
  }
}

// The state capture: [score, "name"] pairs, the name's bytes as \u00XX
// escapes where they are not plain printable ASCII.
void write_scores(std::string &json) {
  for (int i = 0; i < kScoreEntries; ++i) {
    char name[kNameField + 1];
    name_string(g_scores[i], name);
    if (i > 0)
      json += ',';
    json += '[' + std::to_string(g_scores[i].score) + ",\"";
    for (const char *c = name; *c; ++c) {
      uint8_t byte = uint8_t(*c);
      if (byte < 0x20 || byte >= 0x7F || byte == '"' || byte == '\\') {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04x", byte);
        json += escape;
      } else {
        json += char(byte);
      }
    }
    json += "\"]";
  }
}

} // namespace

void load_scores() {
  g.score = 0;
  g.high_score = 500;
  for (ScoreEntry &entry : g_scores)
    entry = kDefaultEntry;
  add_state_table("scores", write_scores);
  report_unsaved_scores(&g_unsaved_scores);

  // A file that may be read but not written still gives its table.
  int file = pc::dos_open(kScoreFile, "r+b");
  if (file < 0)
    file = pc::dos_open(kScoreFile, "rb");
  if (file < 0)
    return;
  // A short file fills only the front of the table.
  uint8_t bytes[kScoreFileSize];
  table_to_bytes(bytes);
  pc::dos_read(file, bytes, kScoreFileSize);
  pc::dos_close(file);
  bytes_to_table(bytes);
  g.high_score = g_scores[0].score;
  g_unsaved_scores = 0;
}

uint16_t save_scores(uint16_t) {
  // DOS puts the new table in the file's place only when all of it was
  // written; a file that may not be read and written is left as it is.
  int file = pc::dos_open(kScoreFile, "w+b");
  if (file < 0)
    return 0;
  uint8_t bytes[kScoreFileSize];
  table_to_bytes(bytes);
  bool written = pc::dos_write(file, bytes, kScoreFileSize) == kScoreFileSize;
  if (pc::dos_close(file) == 0 && written)
    g_unsaved_scores = 0;
  return 0;
}

uint16_t show_score_review(uint16_t) {
  Window *window = open_exploding_window(5, 5, 74, 19, 0x0E, ' ');
  write_centred(5, "[ Score Review ]");
  for (int i = 0; i < kScoreEntries; ++i) {
    char text[kNameField + 1];
    std::snprintf(text, sizeof text, "%u", unsigned(i + 1));
    write_at(7, 7 + i, text);
    name_string(g_scores[i], text);
    write_at(10, 7 + i, text);
    std::snprintf(text, sizeof text, "%u", unsigned(g_scores[i].score));
    write_at(38, 7 + i, text);
  }
  char highscore[32];
  std::snprintf(highscore, sizeof highscore, "Highscore is: %u", unsigned(g.high_score));
  write_at(50, 7, highscore);
  write_at(25, 18, "---Press any key to continue---");
  get_key();
  close_window(window);
  return 0;
}

void check_high_score() {
  for (int i = 0; i < kScoreEntries; ++i) {
    if (g_scores[i].score > g.score)
      continue;
    for (int j = kScoreEntries - 2; j >= i; --j) {
      g_scores[j + 1].score = g_scores[j].score;
      copy_name(g_scores[j + 1].name, g_scores[j].name);
    }
    g_scores[i].score = g.score;
    enter_name(i);
    g_unsaved_scores = 0xFF;
    return;
  }
}

void enter_name(int entry) {
  end_play_mode();
  draw_panel(0, 0, 79, 24, 0x13, 0xB0);
  draw_panel(10, 8, 69, 15, 0x03, ' ');
  write_at(12, 11, "You've qualified to have your name on the high-score list");
  write_at(12, 12, "Enter your name:");
  char *name = g_scores[entry].name;
  read_line(name, kNameLength);
  if (name[0] == '\0')
    std::strcpy(name, "No name");
  for (int i = int(std::strlen(name)); i < kNameLength; ++i)
    name[i] = '.';
  name[kNameLength] = '\0';
  hide_cursor();
  show_score_review(0);
  start_play_mode();
}
