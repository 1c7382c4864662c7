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
inline bool stateTextIsSafeToRead (const void* data, int sizeInBytes) noexcept
{
    // Blobs the framework refuses before reading any text are safe as they are.
    if (data == nullptr || sizeInBytes <= 8)
        return data != nullptr || sizeInBytes <= 0;

    const auto declared = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    const auto length = juce::jmin (sizeInBytes - 8, declared);

    if (length <= 0)
        return true;

    const auto* text = static_cast<const char*> (data) + 8;

    if (! juce::CharPointer_UTF8::isValidString (text, length))
        return false;

    // The reader stops at the first zero byte.
    std::string_view rest (text, (size_t) length);
    rest = rest.substr (0, rest.find ('\0'));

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
