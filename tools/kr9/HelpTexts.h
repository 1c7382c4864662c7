#pragma once

// What kr9's help says of the plug-ins it loads and where it finds them, as
// each platform has them: one implementation per platform, chosen by the
// build (HelpTextsPosix.cpp beside HelpTextsWindows.cpp).
namespace kr9cli::helptexts
{
// The program's one-line description.
extern const char* const program;
// What --plugin and info's BUNDLE take ("The .vst3 ... file").
extern const char* const pluginKinds;
// Where kr9 looks without --plugin, in its order.
extern const char* const searchOrder;
// The formats info lists installed copies of.
extern const char* const listedFormats;
} // namespace kr9cli::helptexts
