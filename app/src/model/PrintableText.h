#pragma once

#include <string>

// Text that echoes input (file names, file contents, command-line arguments) made safe for a terminal
// or a log: every byte that is not printable (control characters, DEL, bytes that are not part of valid
// UTF-8, and the C1 controls U+0080..U+009F, which terminals read as escape sequences) becomes "\xHH".
// Printable ASCII and valid UTF-8 of printable characters are kept as they are.
namespace PrintableText {
std::string escape(std::string const& text);
}
