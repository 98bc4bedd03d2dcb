/*
 * Loads libspeechd.so.2 at run time with dlopen, looks up spd_open, spd_say and spd_close, and
 * opens one Speech Dispatcher connection. On any failure, open prints one line and returns
 * nullptr. The device keeps the Library, so the looked-up functions stay loaded for as long as the
 * connection is in use.
 */
#include "host/native/machine/speech_device.h"

#include <dlfcn.h>
#include <speech-dispatcher/libspeechd.h>

#include <cstdio>

namespace host {

struct SpeechDevice::Library {
  void *handle = nullptr;
  decltype(&spd_open) open = nullptr;
  decltype(&spd_say) say = nullptr;
  decltype(&spd_close) close = nullptr;
  // The Library owns the handle, so each early return in open releases the library through its
  // unique_ptr.
  ~Library() {
    if (handle)
      dlclose(handle);
  }
};

std::unique_ptr<SpeechDevice> SpeechDevice::open(const char *program_name) {
  auto library = std::make_unique<Library>();
  // RTLD_NOW resolves every symbol at load, and RTLD_LOCAL keeps them out of the program's global
  // lookup.
  library->handle = dlopen("libspeechd.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!library->handle) {
    std::fprintf(stderr, "%s: no speech (libspeechd.so.2: %s); the speech log still works\n",
                 program_name, dlerror());
    return nullptr;
  }
  library->open = reinterpret_cast<decltype(&spd_open)>(dlsym(library->handle, "spd_open"));
  library->say = reinterpret_cast<decltype(&spd_say)>(dlsym(library->handle, "spd_say"));
  library->close = reinterpret_cast<decltype(&spd_close)>(dlsym(library->handle, "spd_close"));
  if (!library->open || !library->say || !library->close) {
    std::fprintf(stderr, "%s: no speech (libspeechd.so.2 lacks its functions)\n", program_name);
    return nullptr;
  }
  SPDConnection *connection = library->open("kestrax", "main", nullptr, SPD_MODE_SINGLE);
  if (!connection) {
    std::fprintf(stderr, "%s: no speech (Speech Dispatcher does not answer)\n", program_name);
    return nullptr;
  }
  return std::unique_ptr<SpeechDevice>(new SpeechDevice(std::move(library), connection));
}

SpeechDevice::SpeechDevice(std::unique_ptr<Library> library, void *connection)
    : library_(std::move(library)), connection_(connection) {}

SpeechDevice::~SpeechDevice() {
  // This body runs before library_ is destroyed, so spd_close is called while the library is still
  // loaded.
  library_->close(static_cast<SPDConnection *>(connection_));
}

void SpeechDevice::say(const std::string &words) {
  // SPD_MESSAGE: queued, each said whole, in order.
  library_->say(static_cast<SPDConnection *>(connection_), SPD_MESSAGE, words.c_str());
}

} // namespace host
