#include "textui/input.h"

#include "pc/pc.h"
#include "textui/screen.h"

uint16_t get_key() {
  uint16_t word = pc::bios_read_key();
  uint8_t character = word & 0xFF;
  if (character == 0)
    return word & 0xFF00;
  return character;
}

char *read_line(char *buffer, int maximum) {
  int count = 0;
  buffer[0] = '\0';
  for (;;) {
    uint16_t key = get_key();
    if (key == kKeyBackspace) {
      if (count > 0) {
        put_char_advance(8);
        put_char_advance(' ');
        put_char_advance(8);
        --count;
      }
    } else if (key == kKeyEnter) {
      buffer[count] = '\0';
      return buffer;
    } else if (key == kKeyEsc) {
      buffer[0] = static_cast<char>(kKeyEsc);
      buffer[1] = '\0';
      return buffer;
    } else if ((key & 0xFF) == 0) {
      // An arrow or a function key has no character to store: a NUL would
      // end the name where the screen shows more.
    } else if (count < maximum) {
      uint8_t character = key & 0xFF;
      buffer[count++] = static_cast<char>(character);
      put_char_advance(character);
    }
  }
}
