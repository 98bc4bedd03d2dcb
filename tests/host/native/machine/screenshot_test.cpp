// Screenshot files: numbered on from the highest in the folder, never over
// another file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "host/fixture_runner.h"
#include "host/native/machine/screenshot.h"

namespace {

// Pixels go row by row, so (3,1) is index 1*4+3 = 7, which is 0x123456, the value checked after
// reading back.
host::Image small_image() {
  host::Image image;
  image.width = 4;
  image.height = 2;
  image.pixels = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0, 0x555555, 0xAAAAAA, 0x123456};
  return image;
}

TEST(Screenshot, MakesTheFolderAndNumbersOn) {
  std::string folder = fixture::scratch_dir() + "/screenshots";
  std::string error;
  // The folder does not exist yet and is made; numbering starts at 0001, padded to four digits.
  EXPECT_EQ(host::save_screenshot(small_image(), folder, error), folder + "/kestrax-0001.png");
  EXPECT_EQ(host::save_screenshot(small_image(), folder, error), folder + "/kestrax-0002.png");
  fixture::Png png = fixture::read_png(folder + "/kestrax-0001.png");
  ASSERT_EQ(png.width, 4);
  ASSERT_EQ(png.height, 2);
  EXPECT_EQ(png.at(3, 1), 0x123456u);
}

TEST(Screenshot, GoesOnFromTheHighestAndLeavesOtherFilesAlone) {
  std::string folder = fixture::scratch_dir();
  // The highest name of the form kestrax-NNNN.png is 0041, so the next is 0042; the 99999x name,
  // the empty number, the other prefix and the .jpg are not counted.
  const char *others[] = {"kestrax-0041.png", "kestrax-0007.png", "kestrax-99999x.png",
                          "kestrax-.png",     "other-0500.png",   "kestrax-0600.jpg"};
  for (const char *name : others)
    fixture::write_file(folder + "/" + name, name);
  std::string error;
  EXPECT_EQ(host::save_screenshot(small_image(), folder, error), folder + "/kestrax-0042.png");
  // Each file was written with its own name as contents, so reading the name back shows it was not
  // touched.
  for (const char *name : others)
    EXPECT_EQ(fixture::read_file(folder + "/" + name), name);
  // Past 9999 the number grows a digit.
  fixture::write_file(folder + "/kestrax-9999.png", "");
  EXPECT_EQ(host::save_screenshot(small_image(), folder, error), folder + "/kestrax-10000.png");
}

TEST(Screenshot, TroubleIsReportedNotHidden) {
  std::string dir = fixture::scratch_dir();
  fixture::write_file(dir + "/file", "");
  std::string error;
  // A path that is a regular file cannot hold screenshots: the result is empty and the error names
  // that path.
  EXPECT_EQ(host::save_screenshot(small_image(), dir + "/file", error), "");
  EXPECT_NE(error.find(dir + "/file"), std::string::npos) << error;
  // The test expects "no" not to be made on the way to "no/such", so saving fails with "cannot
  // make".
  EXPECT_EQ(host::save_screenshot(small_image(), dir + "/no/such", error), "");
  EXPECT_NE(error.find("cannot make"), std::string::npos) << error;
}

} // namespace
