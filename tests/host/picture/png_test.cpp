#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/picture/png.h"

namespace {

// A write that fails takes away the cut file it made, and nothing else: a
// name that leads to a device stays (as root, removing it would remove
// the device node itself when named directly).
TEST(Png, AFailedWriteRemovesOnlyACutFile) {
  char folder[] = "/tmp/kx-png-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string link = std::string(folder) + "/full.png";
  ASSERT_EQ(symlink("/dev/full", link.c_str()), 0);
  std::vector<uint32_t> pixels(64 * 64, 0x00FF8800u);

  EXPECT_FALSE(host::write_png(link, 64, 64, pixels.data(), host::PngFile::replace));
  struct stat st;
  EXPECT_EQ(lstat(link.c_str(), &st), 0) << "the link to the device was removed";

  std::string good = std::string(folder) + "/good.png";
  EXPECT_TRUE(host::write_png(good, 64, 64, pixels.data(), host::PngFile::replace));
  EXPECT_EQ(stat(good.c_str(), &st), 0);

  unlink(link.c_str());
  unlink(good.c_str());
  rmdir(folder);
}

} // namespace
