// A modal message box with one OK button. The text also goes to standard error, so it is seen when
// there is no display to show the box on.
#pragma once

#include <string>

enum class MessageIcon { Error, Information };

void ShowMessageBox(const std::string& title, const std::string& text, MessageIcon icon);
