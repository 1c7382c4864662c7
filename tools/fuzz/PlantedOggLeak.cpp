// Linked in place of the decoder's ov_clear (--wrap=ov_clear): the Ogg reader's
// close does nothing, so every file it opens leaks the decoder's buffers, a
// fault in kr9's own reader that the leak checker must still report.
#include <vorbis/vorbisfile.h>

extern "C" int __wrap_ov_clear (OggVorbis_File*);

extern "C" int __wrap_ov_clear (OggVorbis_File*)
{
    return 0;
}
