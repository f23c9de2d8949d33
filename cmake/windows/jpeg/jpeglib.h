// JUCE 7.0.5's JPEG loader includes <jpeglib.h> inside a namespace of its own
// and then names `boolean` from that namespace. On Windows libjpeg-turbo
// leaves out its `boolean` typedef when <windows.h> has already declared the
// same type at global scope, so the namespace would lack it: declare it here,
// in whichever scope includes this header, with the type both agree on.
typedef unsigned char boolean;
#ifndef HAVE_BOOLEAN
#define HAVE_BOOLEAN
#endif
#include_next <jpeglib.h>
