#include "host/dialogs/access_key.h"

std::string StripAccessKey(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;  // the next character is shown as it is
    out += text[i];
  }
  return out;
}
