/*
 * Picks the video container from a file name's extension, ignoring case.
 */
#include "host/run/outputs/video_sink.h"

#include <cctype>

namespace host {

bool video_kind_of(const std::string &path, VideoKind &kind) {
  // Any case: BEST.MP4 too.
  auto ends_with = [&](const std::string &end) {
    // `<=` demands at least one character before the extension, so ".mp4" alone is refused.
    if (path.size() <= end.size())
      return false;
    for (size_t i = 0; i < end.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(path[path.size() - end.size() + i])) != end[i])
        return false;
    return true;
  };
  // Example: "BEST.MP4" gives mp4; "clip.avi" returns false and leaves `kind` as it was.
  if (ends_with(".mp4"))
    kind = VideoKind::mp4;
  else if (ends_with(".webm"))
    kind = VideoKind::webm;
  else if (ends_with(".mkv"))
    kind = VideoKind::mkv;
  else
    return false;
  return true;
}

} // namespace host
