// The standard descriptors: none of them left closed.
#pragma once

// Opens each of descriptors 0, 1 and 2 that is closed on /dev/null, so that
// the X connection or a file opened later never takes its number: prompts
// written into the X socket, or answers read from it, would hang the run.
void open_closed_standard_descriptors();
