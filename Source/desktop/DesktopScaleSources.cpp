/*
 * Turns raw desktop settings into one scale. xsettingsInteger walks the XSETTINGS bytes with a
 * bounds-checked Reader, and xftDpiResource scans the resource text line by line. desktopScale
 * then picks one source by priority and passes its scale through usable(), which drops values out
 * of range. Failures come back as empty optionals, and no state is kept between calls.
 */
#include "DesktopScaleSources.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace
{
// A cursor over borrowed bytes. `position` never passes `size`, so `size - position` can't wrap,
// and a failed call leaves the cursor where it was.
class Reader
{
public:
    Reader (const std::uint8_t* b, std::size_t s, bool big) : bytes (b), size (s), bigEndian (big) {}

    bool skip (std::size_t n)
    {
        // Comparing with what remains avoids the overflow that `position + n` could have.
        if (n > size - position)
            return false;
        position += n;
        return true;
    }

    std::optional<std::uint32_t> read (std::size_t width)
    {
        if (width > size - position)
            return std::nullopt;
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < width; ++i)
        {
            // The most significant byte goes in first: little-endian 07 00 is taken as 00, then
            // 07, giving 7.
            const auto byte = bytes[position + (bigEndian ? i : width - 1 - i)];
            value = (value << 8) | byte;
        }
        position += width;
        return value;
    }

    // The result is a view into the buffer, valid only as long as the bytes are. "Xft/DPI" has
    // length 7 and moves the cursor by 8.
    std::optional<std::string_view> text (std::size_t length)
    {
        if (length > size - position)
            return std::nullopt;
        const std::string_view result (reinterpret_cast<const char*> (bytes + position), length);
        // Strings are padded to a multiple of four bytes.
        if (! skip ((length + 3) & ~std::size_t (3)))
            return std::nullopt;
        return result;
    }

private:
    const std::uint8_t* bytes;
    std::size_t size;
    bool bigEndian;
    std::size_t position = 0;
};

enum SettingType : std::uint8_t { integerType = 0, stringType = 1, colourType = 2 };

constexpr double minimumScale = 1.0;
constexpr double maximumScale = 4.0;

std::optional<double> usable (double scale)
{
    // NaN compares false with both limits, so it needs the isfinite test. Exactly 1 and 4 pass.
    if (! std::isfinite (scale) || scale < minimumScale || scale > maximumScale)
        return std::nullopt;
    return scale;
}
} // namespace

std::optional<std::int32_t> xsettingsInteger (const std::uint8_t* bytes, std::size_t size, std::string_view name)
{
    // Twelve bytes is the full header, and the check must come before bytes[0] is read for the
    // byte order.
    if (bytes == nullptr || size < 12)
        return std::nullopt;

    // Byte order (0 LSB first, 1 MSB first), three unused bytes, the serial,
    // the number of settings.
    Reader reader (bytes, size, bytes[0] == 1);
    reader.skip (8);
    const auto count = reader.read (4);
    if (! count.has_value())
        return std::nullopt;

    // The count comes from the data; one that is too large ends at the first read past the buffer.
    for (std::uint32_t i = 0; i < *count; ++i)
    {
        const auto type = reader.read (1);
        const bool unusedByte = reader.skip (1);
        const auto nameLength = reader.read (2);
        if (! type || ! unusedByte || ! nameLength)
            return std::nullopt;
        const auto settingName = reader.text (*nameLength);
        if (! settingName || ! reader.skip (4)) // the serial it last changed at
            return std::nullopt;

        switch (*type)
        {
            case integerType:
            {
                const auto value = reader.read (4);
                if (! value)
                    return std::nullopt;
                // The value is consumed before the names are compared, so a mismatch leaves the
                // cursor at the next setting.
                if (*settingName == name)
                    return (std::int32_t) *value;
                break;
            }
            case stringType:
            {
                const auto length = reader.read (4);
                if (! length || ! reader.text (*length))
                    return std::nullopt;
                break;
            }
            case colourType:
                if (! reader.skip (8))
                    return std::nullopt;
                break;
            // The length of an unknown type isn't known, so the next setting can't be found.
            default:
                return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<double> xftDpiResource (std::string_view resources)
{
    constexpr std::string_view key = "Xft.dpi:";
    std::size_t start = 0;
    while (start < resources.size())
    {
        // Without a final newline, find returns npos and min turns it into the text's end; `start`
        // then passes the end and stops the loop.
        const auto end = std::min (resources.find ('\n', start), resources.size());
        auto line = resources.substr (start, end - start);
        start = end + 1;
        if (line.substr (0, key.size()) != key)
            continue;

        // strtod needs a terminated string, which a view doesn't guarantee.
        const std::string value (line.substr (key.size()));
        char* parsedTo = nullptr;
        const double dpi = std::strtod (value.c_str(), &parsedTo);
        if (parsedTo == value.c_str())
            return std::nullopt;
        for (const char* rest = parsedTo; *rest != '\0'; ++rest)
            if (*rest != ' ' && *rest != '\t')
                return std::nullopt;
        return dpi;
    }
    return std::nullopt;
}

// The first source present decides, even if its scale is unusable: GDK_SCALE=0 gives nothing and
// doesn't fall through to the DPIs.
std::optional<double> desktopScale (const DesktopScaleSources& sources)
{
    if (sources.gdkScale.has_value())
        return usable ((double) *sources.gdkScale);
    // For example 147456 / 1024 is 144 DPI, and 144 / 96 is 1.5. Zero or less counts as unset and
    // falls through.
    if (sources.xsettingsDpiTimes1024.has_value() && *sources.xsettingsDpiTimes1024 > 0)
        return usable ((double) *sources.xsettingsDpiTimes1024 / 1024.0 / 96.0);
    if (sources.resourceDpi.has_value())
        return usable (*sources.resourceDpi / 96.0);
    return std::nullopt;
}
