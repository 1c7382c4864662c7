/*
 * Holds the help wording that names LV2 beside VST3 and CLAP.
 */
#include "HelpTexts.h"

namespace kr9cli::helptexts
{
const char* const program = "Run audio through the KR-9 Reverb plug-in (VST3, LV2 or CLAP) from the command line.";
const char* const pluginKinds = "The .vst3 or .lv2 bundle or .clap file";
// Adjacent literals join without a gap, so the space after "first" has to stay.
const char* const searchOrder = "the first KR-9 Reverb.vst3 in ~/.vst3, /usr/local/lib/vst3, /usr/lib/vst3, else the first "
                                "KR-9 Reverb.clap along CLAP_PATH, in ~/.clap, /usr/lib/clap";
const char* const listedFormats = "VST3, LV2 and CLAP";
} // namespace kr9cli::helptexts
