// Linked whole into the programs: offers --video to the session.
#include "host/run/outputs/video_writer_link.h"
#include "host/video/writer.h"

namespace host::video {

namespace {

[[maybe_unused]] const bool g_provided = [] {
  provide_video({&WriterLink::open, &writer_main});
  return true;
}();

} // namespace

} // namespace host::video
