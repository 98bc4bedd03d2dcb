// The speech device of a native run: Speech Dispatcher, through its
// library loaded at run time (dlopen), so that a program run without
// --speech needs neither the library nor the service, and a program gains
// no shared library.
#pragma once
#include <memory>
#include <string>

namespace host {

class SpeechDevice {
public:
  // The device, or nullptr (with one line on standard error) when there is
  // none: no library, no service.
  static std::unique_ptr<SpeechDevice> open(const char *program_name);
  ~SpeechDevice();
  // Queued after what is being said; the device says each in turn.
  void say(const std::string &words);

  struct Library;

private:
  explicit SpeechDevice(std::unique_ptr<Library> library, void *connection);
  std::unique_ptr<Library> library_;
  void *connection_;
};

} // namespace host
