// The answers that give the waves on screen: read by the dialogue, they
// store the same floats again (a speed of 0 is already stored as 1).
#include "link.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "waves.h"

namespace {

std::string text;

// The shortest %g form that reads back to v, sign included: at most 9
// significant digits, which any float needs.
void append_number(float v)
{
    char buf[32];
    if (std::isnan(v)) {
        text += "nan";
        return;
    }
    for (int digits = 1; digits <= 9; digits++) {
        snprintf(buf, sizeof buf, "%.*g", digits, double(v));
        const float back = std::strtof(buf, nullptr);
        if (back == v && std::signbit(back) == std::signbit(v))
            break;
    }
    text += buf;
}

} // namespace

const char *answers_text()
{
    text = std::to_string(nolines);
    for (int i = 0; i < nolines; i++)
        for (float v : {amps[i], nums[i], wavespeeds[i], xpos[i], ypos[i]}) {
            text += ',';
            append_number(v);
        }
    return text.c_str();
}
