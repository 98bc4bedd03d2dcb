/*
 * Drives the EGA in modes 0x10 and 0x0E along the game's drawing path. Set_draw_colour and
 * draw_sprite together put in the colour through Enable Set/Reset, XOR the function register, set
 * a bit mask per byte, and latch by a read before each write. Sprites sit at two-pixel units and
 * may spill into the next byte, while opaque blocks are byte-aligned. Results are read back plane
 * by plane through ega_pixel or compared as whole scan_outs. Further tests cover set/reset with
 * the map mask, rotate and logic functions, write modes 1 to 3, read mode 1, the defaults a mode
 * set restores, palettes and memory windows.
 */
#include <cstring>
#include <vector>

#include "video_test_util.h"

using namespace video_test;

namespace {

// The game's drawing path: colour through Enable Set/Reset, XOR in the
// function register, bit mask per byte, then read (latch) and write back.
void set_draw_colour(int colour) {
  // Set/Reset stays 0 here, so planes where the colour bit is 0 are forced to 0, which XOR leaves
  // unchanged. Only planes with a 1 take the data. Worked example: colour 9 (1001) gives enable
  // 0110, so only planes 0 and 3 change.
  gc(1, static_cast<uint8_t>(colour ^ 0x0F));
  gc(3, 0x18);
}

// The bit mask index must already be selected at 0x3CE. The data byte is ORed with the mask, so
// every unmasked bit flips on the enabled planes, and bits outside the mask come from the latches.
void xor_into(uint16_t address, uint8_t mask) {
  out(0x3CF, mask);
  poke(0xA000, address, peek(0xA000, address) | mask);
}

// Sprite of `width` bytes by `rows.size()` rows at logical unit x, row y.
void draw_sprite(const std::vector<uint8_t> &bytes, int width, int x, int y) {
  // The index is selected once, so each xor_into writes only the data port; nothing between here
  // and those writes touches 0x3CE.
  out(0x3CE, 8);
  // x counts two-pixel units, four to a byte. Worked example: x = 41 gives byte 10 and shift 2, so
  // v >> 2 goes to byte 10 and v << 6 to byte 11.
  int shift = (x % 4) * 2;
  int height = static_cast<int>(bytes.size()) / width;
  for (int r = 0; r < height; ++r) {
    uint16_t address = static_cast<uint16_t>((y + r) * 80 + x / 4);
    for (int i = 0; i < width; ++i, ++address) {
      int v = bytes[r * width + i];
      xor_into(address, static_cast<uint8_t>(v >> shift));
      // With shift 0 the spill mask is 0, so that write changes no bits.
      xor_into(static_cast<uint16_t>(address + 1), static_cast<uint8_t>(v << (8 - shift)));
    }
  }
}

// A full bit mask and the replace function write whole bytes. Column counts bytes of eight pixels,
// and the current enable register still decides which planes get the data and which get 0.
void draw_opaque(const std::vector<uint8_t> &bytes, int width, int column, int y) {
  gc(8, 0xFF);
  gc(3, 0x00);
  int height = static_cast<int>(bytes.size()) / width;
  for (int r = 0; r < height; ++r)
    for (int i = 0; i < width; ++i)
      poke(0xA000, static_cast<uint16_t>((y + r) * 80 + column + i), bytes[r * width + i]);
}

// Maps a screen pixel to the sprite bit over it. The sprite starts at pixel 2 * x, and the
// leftmost pixel is the byte's top bit.
bool sprite_bit(const std::vector<uint8_t> &bytes, int width, int x, int y, int px, int py) {
  int sx = px - 2 * x, sy = py - y;
  if (sx < 0 || sx >= 8 * width || sy < 0 || sy * width >= static_cast<int>(bytes.size()))
    return false;
  return bytes[sy * width + sx / 8] >> (7 - sx % 8) & 1;
}

const std::vector<uint8_t> kSprite = {0xF0, 0x0F, 0x81, 0xFF, 0x3C, 0x00, 0xA5, 0x5A, 0x18};

class EgaTest : public ::testing::Test {
protected:
  void SetUp() override {
    pc::video::reset(pc::Adapter::ega);
    pc::video::set_mode(0x10);
  }
};

TEST_F(EgaTest, XorSpriteDrawsColourAndSecondDrawRestores) {
  // A background of colour 9; under the sprite, row 44 is replaced by colour
  // 4 and colour 0 in byte-wide stripes.
  set_draw_colour(9);
  // Rows 40 to 59 become colour 9 across all 80 bytes.
  draw_opaque(std::vector<uint8_t>(80 * 20, 0xFF), 80, 0, 40);
  set_draw_colour(4);
  // Bytes 10 and 12 of row 44 take colour 4; bytes 11 and 13, written as 0x00, become colour 0.
  draw_opaque({0xFF, 0x00, 0xFF, 0x00}, 4, 10, 44);
  pc::Picture before = pc::video::scan_out();

  // Logical x 41 to 44 give shifts 2, 4, 6 and 0.
  for (int x : {41, 42, 43, 44}) { // every shift; a multiple of 4 leaves spill bytes alone
    set_draw_colour(6);
    draw_sprite(kSprite, 3, x, 42);
    for (int py = 40; py < 48; ++py)
      for (int px = 2 * x - 8; px < 2 * x + 32; ++px) {
        int background = 9;
        if (py == 44 && px / 8 >= 10 && px / 8 <= 13)
          background = px / 8 % 2 == 0 ? 4 : 0;
        int expected = sprite_bit(kSprite, 3, x, 42, px, py) ? background ^ 6 : background;
        ASSERT_EQ(ega_pixel(px, py), expected) << "x " << x << " pixel " << px << "," << py;
      }
    set_draw_colour(6);
    draw_sprite(kSprite, 3, x, 42);
    ASSERT_EQ(pc::video::scan_out().pixels, before.pixels) << "x " << x;
  }
}

// With colour 0 every plane is enabled and forced to 0, so XOR changes nothing. The sprite is 2
// bytes by 4 rows at pixel 238, on rows 99 to 102, and overlaps the block at byte 30 of row 100.
TEST_F(EgaTest, ColourZeroChangesNothing) {
  set_draw_colour(13);
  draw_opaque({0x5A, 0xC3}, 2, 30, 100);
  pc::Picture before = pc::video::scan_out();
  set_draw_colour(0);
  draw_sprite(std::vector<uint8_t>(8, 0xFF), 2, 119, 99);
  EXPECT_EQ(pc::video::scan_out().pixels, before.pixels);
}

TEST_F(EgaTest, OverlappingSpritesShowXorAndEraseIndependently) {
  struct Case {
    int a, b;
  };
  for (Case c : {Case{6, 9}, Case{15, 15}, Case{1, 14}, Case{12, 3}}) {
    pc::video::set_mode(0x10);
    set_draw_colour(c.b);
    draw_sprite({0xFF, 0xFF}, 1, 100, 10); // pixels 200..207, rows 10..11
    set_draw_colour(c.a);
    draw_sprite({0xFF, 0xFF}, 1, 102, 11); // pixels 204..211, rows 11..12
    // Sprite b covers pixels 200 to 207 on rows 10 and 11. Sprite a covers 204 to 211 on rows 11
    // and 12, so they overlap at 204 to 207 on row 11.
    EXPECT_EQ(ega_pixel(200, 10), c.b);
    EXPECT_EQ(ega_pixel(205, 11), c.a ^ c.b);
    EXPECT_EQ(ega_pixel(210, 12), c.a);
    set_draw_colour(c.a);
    draw_sprite({0xFF, 0xFF}, 1, 102, 11);
    EXPECT_EQ(ega_pixel(205, 11), c.b);
    EXPECT_EQ(ega_pixel(210, 12), 0);
    set_draw_colour(c.b);
    draw_sprite({0xFF, 0xFF}, 1, 100, 10);
    EXPECT_EQ(ega_pixel(205, 11), 0);
  }
}

TEST_F(EgaTest, ReplaceWritesColourWhereBitsAreSetAndZeroElsewhere) {
  set_draw_colour(7);
  draw_sprite(std::vector<uint8_t>(4, 0xFF), 2, 0, 0); // colour 7 under the glyph
  set_draw_colour(11);
  draw_opaque({0xA0, 0x0F}, 2, 0, 0);
  // 0xA0 is 1010 0000 and 0x0F is 0000 1111; the set bits get colour 11 and the clear bits get 0.
  const int expected[16] = {11, 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11, 11, 11, 11};
  for (int px = 0; px < 16; ++px)
    EXPECT_EQ(ega_pixel(px, 0), expected[px]) << px;
  // Draw_sprite covered rows 0 and 1, but draw_opaque replaced only row 0.
  EXPECT_EQ(ega_pixel(0, 1), 7); // the row below keeps its colour
}

// Each case starts with 0x11 in every plane, and the read latches it, so planes outside the map
// mask keep 0x11. An enabled plane takes 0xFF or 0x00 from its set/reset bit. Worked example: case
// three gives planes 0 and 1 the values 0xFF and 0x00, and planes 2 and 3 the data.
TEST_F(EgaTest, SetResetAndMapMaskChooseWhatEachPlaneGets) {
  struct Case {
    uint8_t set_reset, enable, map_mask, data;
    uint8_t planes[4];
  };
  const Case cases[] = {
      {0x00, 0x00, 0x0F, 0x3C, {0x3C, 0x3C, 0x3C, 0x3C}},
      {0x05, 0x0F, 0x0F, 0x3C, {0xFF, 0x00, 0xFF, 0x00}},
      {0x05, 0x03, 0x0F, 0x3C, {0xFF, 0x00, 0x3C, 0x3C}},
      {0x00, 0x0A, 0x0F, 0x81, {0x81, 0x00, 0x81, 0x00}}, // the game's colour 5
      {0x0F, 0x0F, 0x05, 0x00, {0xFF, 0x11, 0xFF, 0x11}}, // planes 1 and 3 keep 0x11
  };
  for (const Case &c : cases) {
    map_mask(0x0F);
    gc(1, 0);
    poke(0xA000, 0, 0x11);
    peek(0xA000, 0);
    gc(0, c.set_reset);
    gc(1, c.enable);
    map_mask(c.map_mask);
    poke(0xA000, 0, c.data);
    for (int plane = 0; plane < 4; ++plane) {
      // Read Map Select picks the plane that a read returns.
      gc(4, static_cast<uint8_t>(plane));
      EXPECT_EQ(peek(0xA000, 0), c.planes[plane]) << "plane " << plane;
    }
    gc(4, 0);
  }
}

TEST_F(EgaTest, RotateFunctionsAndOtherModes) {
  // Planes 0..3 of address 0 hold 0xF0, 0xCC, 0xAA, 0x0F.
  const uint8_t planes[4] = {0xF0, 0xCC, 0xAA, 0x0F};
  for (int plane = 0; plane < 4; ++plane) {
    map_mask(static_cast<uint8_t>(1 << plane));
    poke(0xA000, 0, planes[plane]);
  }
  map_mask(0x0F);
  // Latches 0xF0 in every plane at address 1, writes data through the given function and rotate,
  // then reads plane 0. Worked example: AND gives 0x3C & 0xF0 = 0x30.
  auto plane0_after = [&](uint8_t function_rotate, uint8_t data) {
    map_mask(0x0F);
    gc(3, 0);
    gc(5, 0);
    poke(0xA000, 1, planes[0]);
    peek(0xA000, 1);
    gc(3, function_rotate);
    poke(0xA000, 1, data);
    gc(3, 0);
    return peek(0xA000, 1);
  };
  EXPECT_EQ(plane0_after(0x02, 0x0F), 0xC3); // rotate right by 2
  EXPECT_EQ(plane0_after(0x08, 0x3C), 0x30); // AND
  EXPECT_EQ(plane0_after(0x10, 0x0F), 0xFF); // OR
  EXPECT_EQ(plane0_after(0x18, 0xFF), 0x0F); // XOR

  // Write mode 1 copies the latches: address 0 to address 2.
  peek(0xA000, 0);
  // Write mode 1 stores the latches whatever the data byte is.
  gc(5, 1);
  poke(0xA000, 2, 0x00);
  gc(5, 0);
  for (int plane = 0; plane < 4; ++plane) {
    gc(4, static_cast<uint8_t>(plane));
    EXPECT_EQ(peek(0xA000, 2), planes[plane]);
  }
  gc(4, 0);

  // Write mode 2: the low nibble is the colour of the bits the mask lets through.
  gc(5, 2);
  // Only pixels 24 to 27 take colour 11 (1011). Pixels 28 to 31 keep their latched value, 0 since
  // the mode set cleared memory.
  gc(8, 0xF0);
  peek(0xA000, 3);
  poke(0xA000, 3, 0x0B);
  gc(8, 0xFF);
  gc(5, 0);
  EXPECT_EQ(ega_pixel(24, 0), 11);
  EXPECT_EQ(ega_pixel(28, 0), 0);

  // Read mode 1: bits whose colour matches Color Compare on the planes that
  // Color Don't Care includes.
  gc(5, 0x08);
  gc(2, 0x05);
  gc(7, 0x0F);
  // Worked example: pixel 2 has plane bits 1, 0, 1, 0, which is 5, so only bit 5 (0x20) is set.
  EXPECT_EQ(peek(0xA000, 0), 0x20); // the pixels are 7, 3, 5, 1, 14, 10, 12, 8
  gc(7, 0x01);
  EXPECT_EQ(peek(0xA000, 0), 0xF0); // only plane 0 compared: its ones
  gc(5, 0);
}

// The result must not depend on whether the mode or the function register is written first. With
// bit mask 0x0F the low nibble comes from the write and the high nibble from the latches. Worked
// example: mode 0, XOR, plane 0 gives (0x3C ^ 0xF0) & 0x0F | 0xF0 = 0xFC.
TEST_F(EgaTest, EveryWriteModeWithEveryFunctionInEitherOrderOfRegisters) {
  // Planes 0 and 1 of address 0 hold 0xF0 and 0xCC (the latches below);
  // the processor writes 0x3C to address 1 with the bit mask at 0x0F.
  const uint8_t latches[2] = {0xF0, 0xCC};
  auto combine = [](int function, uint8_t data, uint8_t latch) -> uint8_t {
    switch (function) {
    case 1:
      return data & latch;
    case 2:
      return data | latch;
    case 3:
      return data ^ latch;
    default:
      return data;
    }
  };
  for (int mode = 0; mode < 4; ++mode) {
    for (int function = 0; function < 4; ++function) {
      for (bool mode_first : {false, true}) {
        pc::video::set_mode(0x10);
        for (int plane = 0; plane < 2; ++plane) {
          map_mask(static_cast<uint8_t>(1 << plane));
          poke(0xA000, 0, latches[plane]);
        }
        map_mask(0x0F);
        if (mode_first)
          gc(5, static_cast<uint8_t>(mode));
        gc(3, static_cast<uint8_t>(function << 3));
        if (!mode_first)
          gc(5, static_cast<uint8_t>(mode));
        gc(8, 0x0F);
        peek(0xA000, 0);
        poke(0xA000, 1, 0x3C);
        gc(5, 0);
        for (int plane = 0; plane < 2; ++plane) {
          // In write mode 2, bit p of the data fills plane p with ones or zeros: 0x3C gives 0x00
          // for planes 0 and 1.
          uint8_t data = mode == 2 ? (0x3C >> plane & 1 ? 0xFF : 0x00) : 0x3C;
          uint8_t expected = static_cast<uint8_t>((combine(function, data, latches[plane]) & 0x0F) |
                                                  (latches[plane] & 0xF0));
          if (mode == 1)
            expected = latches[plane];
          if (mode == 3) // not an EGA write mode: nothing is written
            expected = 0;
          gc(4, static_cast<uint8_t>(plane));
          EXPECT_EQ(peek(0xA000, 1), expected)
              << "mode " << mode << " function " << function << " plane " << plane << " mode first "
              << mode_first;
        }
        gc(4, 0);
      }
    }
  }
}

// Every register and the map mask are scrambled and plane 1 of byte 123 is written, so the later
// checks show that mode 0x0E restores the defaults and clears memory.
TEST_F(EgaTest, ModeSetRestoresDefaultsAndClearsMemory) {
  gc(0, 0x0F);
  gc(1, 0x0F);
  gc(3, 0x1B);
  gc(4, 2);
  gc(5, 0x0A);
  gc(8, 0x01);
  map_mask(0x02);
  poke(0xA000, 123, 0x55);
  pc::video::set_mode(0x0E);
  poke(0xA000, 0, 0xFF); // all planes take the data: colour 15
  for (int px = 0; px < 8; ++px)
    EXPECT_EQ(ega_pixel(px, 0), 15);
  // Byte 123 is row 1, byte 43, in rows of 80 bytes.
  EXPECT_EQ(ega_pixel(43 * 8 + 1, 1), 0); // where plane 1 was written
}

TEST_F(EgaTest, ScanOutUsesThePaletteOfTheMode) {
  struct Case {
    uint8_t mode;
    int colour;
    uint32_t rgb;
  };
  const Case cases[] = {
      {0x10, 1, 0x0000AA},  {0x10, 6, 0xAA5500},  {0x10, 7, 0xAAAAAA},  {0x10, 8, 0x555555},
      {0x10, 14, 0xFFFF55}, {0x10, 15, 0xFFFFFF}, {0x0E, 1, 0x0000AA},  {0x0E, 6, 0xAA5500},
      {0x0E, 8, 0x555555},  {0x0E, 9, 0x5555FF},  {0x0E, 14, 0xFFFF55}, {0x0E, 15, 0xFFFFFF},
  };
  for (const Case &c : cases) {
    pc::video::set_mode(c.mode);
    int last_row = c.mode == 0x10 ? 349 : 199;
    // Enable gets colour ^ 0x0F, so the planes of the colour's bits take data 0x01, which is pixel
    // 639.
    gc(1, static_cast<uint8_t>(c.colour ^ 0x0F));
    poke(0xA000, static_cast<uint16_t>(last_row * 80 + 79), 0x01);
    pc::Picture picture = pc::video::scan_out();
    ASSERT_EQ(picture.kind, pc::Picture::Kind::graphics);
    EXPECT_EQ(picture.width, 640);
    EXPECT_EQ(picture.height, last_row + 1);
    EXPECT_EQ(pixel(picture, 639, last_row), c.rgb) << int(c.mode) << " colour " << c.colour;
    EXPECT_EQ(pixel(picture, 638, last_row), 0u);
  }
}

TEST_F(EgaTest, MemoryOutsideTheModesWindowIsUnmapped) {
  uint8_t value = 0;
  // In mode 0x10 only the 0xA0000 window is mapped; a read elsewhere reports false and gives 0xFF.
  EXPECT_FALSE(pc::video::read(0xB8000, value));
  EXPECT_EQ(value, 0xFF);
  EXPECT_FALSE(pc::video::write(0xB0000, 1));
  pc::video::set_mode(3);
  EXPECT_FALSE(pc::video::read(0xA0000, value));
  EXPECT_EQ(value, 0xFF);
  poke(0xB800, 0, 'K');
  EXPECT_EQ(peek(0xB800, 0), 'K');
  // The mode set cleared the text to attribute 0x07, which sits in the high byte of the cell.
  EXPECT_EQ(pc::video::scan_out().text.cells[0], 0x0700 | 'K');
}

} // namespace
