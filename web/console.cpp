// The dialogue over what was typed: the same dialogue() as on a terminal,
// reading the typed bytes through a stream of their own and writing into a
// transcript. Typed text reaches it a line at a time, as on a terminal, and
// each line runs it again from the start over everything typed so far: the
// answers read are the same each time, so the transcript up to the point
// where the input ran out is what a terminal would show by then.
#include "console.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/dialogue.h"
#include "core/waves.h"

namespace {

struct typed_input {
    const char *bytes;
    size_t length;
    size_t pos;
    bool ended;
};

std::string transcript;
size_t cut;   // where the transcript stops: the point the dialogue waits at
bool waiting; // the dialogue ran out of typed text before it was done

ssize_t read_typed(void *cookie, char *buf, size_t size)
{
    auto *in = static_cast<typed_input *>(cookie);
    const size_t n = std::min(size, in->length - in->pos);
    std::copy_n(in->bytes + in->pos, n, buf);
    in->pos += n;
    if (n == 0 && !in->ended && !waiting) { // a terminal would wait here for the next line
        waiting = true;
        cut = transcript.size();
    }
    return static_cast<ssize_t>(n);
}

ssize_t write_transcript(void *, const char *buf, size_t size)
{
    transcript.append(buf, size);
    return static_cast<ssize_t>(size);
}

// Unbuffered, so that the two streams reach the transcript in the order
// they were written, as a terminal shows them.
FILE *transcript_stream()
{
    FILE *f = fopencookie(nullptr, "w", {nullptr, write_transcript, nullptr, nullptr});
    if (f)
        setvbuf(f, nullptr, _IONBF, 0);
    return f;
}

} // namespace

int run_dialogue(const char *typed, int length, int ended)
{
    typed_input input = {typed, static_cast<size_t>(std::max(length, 0)), 0, ended != 0};
    transcript.clear();
    waiting = false;
    // The dialogue writes only where an answer converts: a new run starts
    // from the zeroed table, as the program does.
    zero_wave_table();
    FILE *in = fopencookie(&input, "r", {read_typed, nullptr, nullptr, nullptr});
    FILE *out = transcript_stream();
    FILE *err = transcript_stream();
    if (in && out && err)
        dialogue(in, out, err);
    for (FILE *f : {in, out, err})
        if (f)
            fclose(f);
    if (!waiting)
        cut = transcript.size();
    return waiting ? 0 : 1;
}

const char *dialogue_text()
{
    return transcript.data();
}

int dialogue_length()
{
    return static_cast<int>(cut);
}
