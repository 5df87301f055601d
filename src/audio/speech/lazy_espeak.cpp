// espeak-ng, loaded when the own voice first speaks; most users hear their
// screen reader and never need it. Every espeak-ng function the program calls
// is defined here and forwarded.
#include "core/lazy_library.h"

#include <espeak-ng/speak_lib.h>

namespace {

qv::LazyLibrary espeak("libespeak-ng.so.1");

} // namespace

QV_LAZY_FUNCTION(espeak, int, espeak_Initialize, EE_INTERNAL_ERROR,
                 (espeak_AUDIO_OUTPUT output, int buflength, const char* path, int options),
                 (output, buflength, path, options))
QV_LAZY_PROCEDURE(espeak, espeak_SetSynthCallback, (t_espeak_callback * callback), (callback))
QV_LAZY_FUNCTION(espeak, espeak_ERROR, espeak_Synth, EE_INTERNAL_ERROR,
                 (const void* text, size_t size, unsigned int position, espeak_POSITION_TYPE positionType,
                  unsigned int endPosition, unsigned int flags, unsigned int* uniqueIdentifier, void* userData),
                 (text, size, position, positionType, endPosition, flags, uniqueIdentifier, userData))
QV_LAZY_FUNCTION(espeak, espeak_ERROR, espeak_SetParameter, EE_INTERNAL_ERROR,
                 (espeak_PARAMETER parameter, int value, int relative), (parameter, value, relative))
