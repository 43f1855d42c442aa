#ifndef ZOVOZU_CODEC_INVALID_MARKER_H
#define ZOVOZU_CODEC_INVALID_MARKER_H

// Table entry for a byte that is no digit of a codec's alphabet, or that the
// quoted-printable encoder must escape. Its high bit is set, so one mask over
// several looked-up entries tells whether any of them is invalid.
const unsigned char kInvalid = 0x82;

#endif
