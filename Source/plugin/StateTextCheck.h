#pragma once

#include <juce_core/juce_core.h>

#include <cstring>
#include <string_view>

// The framework's XML reader is not safe with every text: it reads past the
// end of text that is not valid UTF-8, and loops for ever on a processing
// instruction followed by text inside an element. A saved state is valid UTF-8
// with no processing instruction after its XML declaration, so text that is
// not holds no state and is refused before it is read.
namespace kr9
{
// Well-formed UTF-8 as the standard defines it: no overlong forms (which the
// framework's own check lets through and its writer then mangles), no
// surrogates, nothing above U+10FFFF, no sequence cut short.
inline bool isWellFormedUtf8 (std::string_view text) noexcept
{
    for (size_t i = 0; i < text.size();)
    {
        const auto lead = (unsigned char) text[i];

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        // Continuation bytes, and the narrower range allowed for the first one.
        size_t following = 0;
        unsigned char low = 0x80, high = 0xbf;

        if (lead >= 0xc2 && lead <= 0xdf)
            following = 1;
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            following = 2;
            low = lead == 0xe0 ? 0xa0 : 0x80;
            high = lead == 0xed ? 0x9f : 0xbf;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            following = 3;
            low = lead == 0xf0 ? 0x90 : 0x80;
            high = lead == 0xf4 ? 0x8f : 0xbf;
        }
        else
            return false;

        if (text.size() - i <= following)
            return false;

        for (size_t k = 1; k <= following; ++k)
        {
            const auto byte = (unsigned char) text[i + k];
            if (byte < (k == 1 ? low : 0x80) || byte > (k == 1 ? high : 0xbf))
                return false;
        }
        i += following + 1;
    }
    return true;
}

inline bool stateTextIsSafeToRead (const void* data, int sizeInBytes) noexcept
{
    // Blobs the framework refuses before reading any text are safe as they are.
    if (data == nullptr || sizeInBytes <= 8)
        return data != nullptr || sizeInBytes <= 0;

    const auto declared = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    const auto length = juce::jmin (sizeInBytes - 8, declared);

    if (length <= 0)
        return true;

    // The reader stops at the first zero byte.
    std::string_view rest (static_cast<const char*> (data) + 8, (size_t) length);
    rest = rest.substr (0, rest.find ('\0'));

    if (! isWellFormedUtf8 (rest))
        return false;

    if (rest.substr (0, 5) == "<?xml")
    {
        const auto declarationEnd = rest.find ("?>");
        if (declarationEnd == std::string_view::npos)
            return true; // the reader gives up on an unterminated declaration
        rest.remove_prefix (declarationEnd + 2);
    }

    return rest.find ("<?") == std::string_view::npos;
}
} // namespace kr9
