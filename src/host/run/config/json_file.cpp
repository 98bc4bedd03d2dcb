/*
 * Reads a JSON object whole, giving a discarded value on any read, parse or non-object failure,
 * and writes one by dumping it to PATH.new and renaming that over PATH.
 */
#include "host/run/config/json_file.h"

#include <cstdio>
#include <fstream>

#include "host/run/config/regular_file.h"

namespace host {

using nlohmann::json;

json read_json_object(const std::string &path) {
  std::string text;
  if (read_regular_file(path, 1 << 20, text).status != RegularFileRead::Status::read)
    return json(json::value_t::discarded);
  // Parsing without exceptions yields a discarded value on bad text, which is_object then refuses.
  json file = json::parse(text, nullptr, false);
  return file.is_object() ? file : json(json::value_t::discarded);
}

bool write_json_file(const std::string &path, const json &value) {
  std::string temporary = path + ".new";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << value.dump(1) << "\n";
    if (!out.flush())
      return false;
  }
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

} // namespace host
