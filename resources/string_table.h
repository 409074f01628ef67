// The program's string table: titles, error texts and the texts of the display-settings dialog,
// looked up by number.
#pragma once

#include <string_view>

// The text of entry `id`, or an empty view when there is none.
std::string_view LoadString(int id);
