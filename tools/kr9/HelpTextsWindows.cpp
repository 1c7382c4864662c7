/*
 * Holds the help wording for Windows, where the plug-in kinds and listed formats leave LV2 out.
 */
#include "HelpTexts.h"

namespace kr9cli::helptexts
{
// LV2 is for Linux hosts: kr9.exe hosts none.
const char* const program = "Run audio through the KR-9 Reverb plug-in (VST3 or CLAP; LV2 hosting is left out on Windows) from "
                            "the command line.";
const char* const pluginKinds = "The .vst3 bundle or .clap file";
// The %...% names stay in the string as they stand, not expanded here, and each doubled backslash
// puts a single one in the text.
const char* const searchOrder = "the first KR-9 Reverb.vst3 in %CommonProgramFiles%\\VST3 (C:\\Program Files\\Common Files\\VST3), "
                                "%LOCALAPPDATA%\\Programs\\Common\\VST3, else the first KR-9 Reverb.clap along CLAP_PATH, in "
                                "%CommonProgramFiles%\\CLAP, %LOCALAPPDATA%\\Programs\\Common\\CLAP";
const char* const listedFormats = "VST3 and CLAP";
} // namespace kr9cli::helptexts
