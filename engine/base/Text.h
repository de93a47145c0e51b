// Outside text in a message: what a file or a flag holds is shown with its control
// characters escaped, so that a message stays on its one line and no escape sequence of a
// damaged file reaches the terminal.
#pragma once

#include <string>
#include <string_view>

namespace hw {

// The text as it stands, but \n, \r, \t, \\ and every other control byte written as an
// escape (\x1b for ESC); with quotes, a double quote inside is escaped too.
std::string Escaped(std::string_view text);
// The text escaped and in double quotes: "a\nb".
std::string Quoted(std::string_view text);

}  // namespace hw
