// Control texts as the dialog templates write them: a '&' marks the next character as the access key
// and "&&" stands for one '&'. ImGui has no access keys, so the views show the text without the marks.
#pragma once

#include <string>
#include <string_view>

// "&Display Settings..." → "Display Settings..."; "A && B" → "A & B".
std::string StripAccessKey(std::string_view text);
