// Text from outside (an argument, a configuration entry) as it may be
// written to a terminal.
#pragma once

#include <string>

// `text` with every byte a terminal could take for a control written as
// \xNN: C0 controls and DEL, C1 controls (U+0080 to U+009F), and any byte
// that is not part of well-formed UTF-8, since a terminal in a one-byte
// code takes 0x9b alone as the start of an escape sequence.
std::string printable(const char *text);
