/*
 * Writes a script's captures to the action's file: the state report, the text screen dump, or a
 * rendered PNG. Captures from a recording are opened through open_recorded, which creates, or
 * empties, only a regular file not reached through a final symlink; other captures use plain fopen
 * or write_png. recorded_capture_problem vets a recording's capture name before anything is
 * written. Failures come back as an errno in `reason`, with EIO when the call set none.
 */
#include "host/run/outputs/capture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <string>

#include "host/picture/cp437.h"
#include "host/picture/png.h"
#include "host/picture/png_file.h"

namespace host {

namespace {

// A recording's capture: a regular file or a new one, never a link, a pipe
// or a device under the name. Nullptr with errno set when it is not.
FILE *open_recorded(const std::string &path) {
  // O_CREAT without O_TRUNC, so nothing is emptied before fstat proves the file regular.
  // O_NOFOLLOW fails on a symlink, and O_NONBLOCK keeps a FIFO's open from waiting for a reader.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0)
    return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ftruncate(fd, 0) != 0) {
    // A file that is not regular reports EINVAL. Otherwise the errno of the failing call is saved
    // across close, which may change errno, and restored for the caller.
    int reason = S_ISREG(st.st_mode) ? errno : EINVAL;
    close(fd);
    errno = reason;
    return nullptr;
  }
  // If fdopen fails, the descriptor is closed here, since no FILE owns it.
  FILE *file = fdopen(fd, "wb");
  if (!file)
    close(fd);
  return file;
}

// 0, or the reason the file could not be written.
int write_file(const std::string &path, const std::string &content, bool from_recording) {
  // The "e" in the mode sets close-on-exec, as O_CLOEXEC does for recorded captures.
  FILE *file = from_recording ? open_recorded(path) : std::fopen(path.c_str(), "wbe");
  if (!file)
    return errno;
  int reason = 0;
  // A short write without errno still fails, as EIO; fclose runs either way.
  if (std::fwrite(content.data(), 1, content.size(), file) != content.size())
    reason = errno != 0 ? errno : EIO;
  // A close failure counts only when the write succeeded, so the first cause is the one reported.
  if (std::fclose(file) != 0 && reason == 0)
    reason = errno != 0 ? errno : EIO;
  return reason;
}

// DOS's spelling of a name, for comparing: upper case.
std::string dos_key(std::string name) {
  // Each char goes through unsigned char, since toupper on a negative char is undefined.
  for (char &c : name)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

} // namespace

CaptureResult write_capture(const Action &action, const Font &font, Phosphor phosphor,
                            int &reason) {
  reason = 0;
  // The state capture ends its report with a newline.
  if (action.kind == Action::Kind::state) {
    reason = write_file(action.file, pc::report_state() + "\n", action.from_recording);
  } else {
    pc::Picture picture = pc::scan_out();
    if (action.kind == Action::Kind::text) {
      // A text capture of a graphics screen writes nothing and leaves reason at 0.
      if (picture.kind != pc::Picture::Kind::text)
        return CaptureResult::not_text;
      reason = write_file(action.file, text_dump(picture.text), action.from_recording);
    } else {
      Image image;
      render(picture, font, RenderSettings{phosphor, true, true}, image);
      // Cleared so that a failure which sets no errno shows as EIO, not a stale value.
      errno = 0;
      if (action.from_recording) {
        FILE *file = open_recorded(action.file);
        bool written =
            file && encode_png(file, image.width, image.height, image.pixels.data(), false);
        // When the file opened, fclose is always evaluated, even after a failed encode, so the
        // FILE is never leaked.
        if (!file || (std::fclose(file) != 0 || !written))
          reason = errno != 0 ? errno : EIO;
      } else if (!write_png(action.file, image.width, image.height, image.pixels.data())) {
        reason = errno != 0 ? errno : EIO;
      }
    }
  }
  return reason == 0 ? CaptureResult::written : CaptureResult::failed;
}

std::string recorded_capture_problem(const std::string &name, const RecordedRun &run,
                                     bool must_be_new) {
  // Only a plain name is allowed: no slash, no leading dot (so no "." or ".."), at most 255 bytes.
  if (name == "." || name == ".." || name.find('/') != std::string::npos || name[0] == '.' ||
      name.size() > 255)
    return "a recording's capture is a plain name in the run's folder";
  std::string key = dos_key(name);
  // Comparing upper-cased names makes "kestrax.scr" or "Saves" count as the game's, as DOS would.
  // The loop below adds the five programs each with .EXE, .COM or no extension: fifteen names.
  bool ours = key == "KESTRAX.SCR" || key == "SAVES" || key == "SCREENSHOTS";
  for (const char *program : {"KXSTART", "KXEGAHI", "KXEGALO", "KXHERC", "KXCOLOR"})
    for (const char *extension : {".EXE", ".COM", ""})
      ours = ours || key == std::string(program) + extension;
  // Files the recording carries are the game's too, compared the same way.
  for (const auto &[carried, contents] : run.files)
    ours = ours || key == dos_key(carried);
  if (ours)
    return "a recording's capture may not write " + name + ", a file of the game's or the host's";
  struct stat st;
  // lstat, not stat, so a symlink, even one pointing nowhere, counts as a file already there.
  if (must_be_new && lstat(name.c_str(), &st) == 0)
    return "a recording's capture never replaces a file: " + name + " is there already";
  return "";
}

} // namespace host
