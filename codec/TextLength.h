#ifndef ZOVOZU_CODEC_TEXT_LENGTH_H
#define ZOVOZU_CODEC_TEXT_LENGTH_H

#include <stddef.h>

// strlen, a few cache lines at a time. Some runtimes' own strlen is many
// times slower over megabytes of text: a fifth of the time of encoding it.
size_t TextLength(const char* text);

#endif
