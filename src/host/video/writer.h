// The video writer's process (kx-video-writer, which a program started
// with --video spawns), reading pictures and sound from the program's
// socket (kWriterSocket). Each video frame shows the last picture taken at or
// before its moment, scaled the window's sharp way to the video's size.
// Interrupting the program (Ctrl+C) leaves the writer to complete the file
// with what it got.
#pragma once

namespace host::video {

int writer_main();

} // namespace host::video
