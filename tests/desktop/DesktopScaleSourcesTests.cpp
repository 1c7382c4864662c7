// Where the app and the editors find the desktop's scale: the XSETTINGS bytes a settings
// daemon publishes, the Xft.dpi resource, GDK_SCALE, and which one wins.

#include "CaseName.h"
#include "DesktopScaleSources.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace
{
using kr9test::caseName;

// XSETTINGS bytes as a settings daemon writes them, in either byte order.
class SettingsBlob
{
public:
    explicit SettingsBlob (bool bigEndian) : big (bigEndian)
    {
        // The first byte names the byte order, 1 for big-endian and 0 for little-endian, followed
        // by three unused bytes. With the serial and the count, the header is 12 bytes long.
        bytes = { (std::uint8_t) (big ? 1 : 0), 0, 0, 0 };
        put (7, 4);             // serial
        put (0, 4);             // count, set as settings are added
    }

    // Each setting appends its header, then its value, and lets counted() bring the count up to
    // date, so calls can be chained.
    SettingsBlob& integer (const std::string& name, std::uint32_t value) { header (0, name); put (value, 4); return counted(); }
    SettingsBlob& text (const std::string& name, const std::string& value)
    {
        header (1, name);
        put ((std::uint32_t) value.size(), 4);
        padded (value);
        return counted();
    }
    // A colour's value is four 16-bit channels, 8 bytes in all, which a reader has to step over to
    // reach the next setting.
    SettingsBlob& colour (const std::string& name) { header (2, name); put (0xffff, 2); put (0, 2); put (0, 2); put (0xffff, 2); return counted(); }
    // Overwrites only the count in the header. It has to come last in a chain, because the next
    // setting added writes the true count again.
    SettingsBlob& claimCount (std::uint32_t claimed) { writeAt (8, claimed); return *this; }
    // Kind 9 is none of the three the format defines (0 integer, 1 text, 2 colour), so a reader
    // cannot tell how long its value is.
    SettingsBlob& unknownType (const std::string& name) { header (9, name); put (0, 4); return counted(); }

    std::vector<std::uint8_t> bytes;

private:
    void header (std::uint8_t type, const std::string& name)
    {
        bytes.push_back (type);
        bytes.push_back (0);
        put ((std::uint32_t) name.size(), 2);
        padded (name);
        put (1, 4); // last-change serial
    }
    // Pads to a multiple of 4 measured from the start of the blob, which works because every name
    // and text begins on such a boundary. "Xft/DPI" has 7 bytes and gets one zero; the length
    // written before it stays 7.
    void padded (const std::string& s)
    {
        bytes.insert (bytes.end(), s.begin(), s.end());
        while (bytes.size() % 4 != 0)
            bytes.push_back (0);
    }
    void put (std::uint32_t value, int width)
    {
        // Big-endian takes the highest byte first. The value 7 in 4 bytes becomes 0 0 0 7, or 7 0
        // 0 0 in little-endian.
        for (int i = 0; i < width; ++i)
            bytes.push_back ((std::uint8_t) (value >> (8 * (big ? width - 1 - i : i))));
    }
    void writeAt (std::size_t at, std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + (std::size_t) i] = (std::uint8_t) (value >> (8 * (big ? 3 - i : i)));
    }
    // The count sits at byte 8, after the byte order and the serial.
    SettingsBlob& counted() { writeAt (8, ++count); return *this; }

    bool big;
    std::uint32_t count = 0;
};

// The DPI comes last, behind a text, a colour and another integer, so finding it means stepping
// over each kind correctly. XSETTINGS gives DPI in 1024ths: 196608 / 1024 = 192, and the decoy
// 98304 is 96.
SettingsBlob desktopLike (bool bigEndian)
{
    SettingsBlob blob (bigEndian);
    blob.text ("Net/ThemeName", "Adwaita").colour ("Gtk/Colour").integer ("Gdk/UnscaledDPI", 98304).integer ("Xft/DPI", 196608);
    return blob;
}

std::optional<std::int32_t> dpiIn (const std::vector<std::uint8_t>& bytes)
{
    return xsettingsInteger (bytes.data(), bytes.size(), "Xft/DPI");
}
} // namespace

TEST (XSettingsBytes, FindTheDpiInEitherByteOrderPastOtherKinds)
{
    EXPECT_EQ (dpiIn (desktopLike (false).bytes), 196608);
    EXPECT_EQ (dpiIn (desktopLike (true).bytes), 196608);
}

struct BadBlob
{
    std::string what;
    std::vector<std::uint8_t> bytes;
};

// GoogleTest finds this by argument type and shows the description instead of dumping the bytes.
[[maybe_unused]] static void PrintTo (const BadBlob& c, std::ostream* os) { *os << c.what; }

class XSettingsBadBytes : public testing::TestWithParam<BadBlob> {};

TEST_P (XSettingsBadBytes, GiveNoDpi)
{
    EXPECT_EQ (dpiIn (GetParam().bytes), std::nullopt);
}

// Most blobs spoil one thing each. With the unknown kind, a valid DPI follows but must not be
// reported, as its position cannot be known. The handwritten blob claims a 200-byte name with only
// 4 bytes left.
INSTANTIATE_TEST_SUITE_P (
    Cases, XSettingsBadBytes,
    testing::Values (
        BadBlob { "no settings", SettingsBlob (false).bytes },
        BadBlob { "the dpi absent", SettingsBlob (false).integer ("Gdk/WindowScalingFactor", 2).bytes },
        BadBlob { "the dpi as text", SettingsBlob (false).text ("Xft/DPI", "196608").bytes },
        BadBlob { "more settings claimed than there are", SettingsBlob (false).integer ("Xft/Hinting", 1).claimCount (5).bytes },
        BadBlob { "an unknown kind before the dpi", SettingsBlob (false).unknownType ("Odd/Thing").integer ("Xft/DPI", 196608).bytes },
        BadBlob { "a name length past the end", { 0, 0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0, 0, 0, 200, 0, 'X', 'f', 't', '/' } },
        BadBlob { "shorter than a header", { 0, 0, 0, 0, 1, 0, 0, 0 } }),
    [] (const testing::TestParamInfo<BadBlob>& param) { return caseName (param.param.what); });

TEST (XSettingsBytes, CutShortAnywhereGiveNoDpi)
{
    // Since the DPI is the last setting, even the longest cut loses a byte of its value. Passing
    // the shorter size over the full buffer checks that the reader goes by the size it is given.
    const auto whole = desktopLike (false).bytes;
    for (std::size_t size = 0; size < whole.size(); ++size)
        EXPECT_EQ (xsettingsInteger (whole.data(), size, "Xft/DPI"), std::nullopt) << size << " bytes";
}

struct ResourceCase
{
    std::string what;
    std::string resources;
    std::optional<double> dpi;
};

[[maybe_unused]] static void PrintTo (const ResourceCase& c, std::ostream* os) { *os << c.what; }

class XftDpiResource : public testing::TestWithParam<ResourceCase> {};

TEST_P (XftDpiResource, IsReadWhereGivenAsANumber)
{
    // Exact comparison of doubles works here because 192 and 144.5 have exact binary forms.
    EXPECT_EQ (xftDpiResource (GetParam().resources), GetParam().dpi);
}

// The name has to match up to the colon, and the value has to be a number to the end of its line:
// "192 dots" gives nothing rather than 192.
INSTANTIATE_TEST_SUITE_P (
    Cases, XftDpiResource,
    testing::Values (
        ResourceCase { "as xrdb writes it", "Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n", 192.0 },
        ResourceCase { "fractional, last line without newline", "Xft.dpi:\t144.5", 144.5 },
        ResourceCase { "absent", "Xft.antialias:\t1\n", std::nullopt },
        ResourceCase { "another resource with the name as prefix", "Xft.dpiScale:\t2\n", std::nullopt },
        ResourceCase { "not a number", "Xft.dpi:\thigh\n", std::nullopt },
        ResourceCase { "a number with words after it", "Xft.dpi:\t192 dots\n", std::nullopt },
        ResourceCase { "empty", "", std::nullopt }),
    [] (const testing::TestParamInfo<ResourceCase>& param) { return caseName (param.param.what); });

// The sources are listed as GDK_SCALE, the XSETTINGS DPI in 1024ths, then the resource's plain
// DPI.
struct ScaleCase
{
    std::string what;
    DesktopScaleSources sources;
    std::optional<double> scale;
};

[[maybe_unused]] static void PrintTo (const ScaleCase& c, std::ostream* os) { *os << c.what; }

class DesktopScaleChoice : public testing::TestWithParam<ScaleCase> {};

TEST_P (DesktopScaleChoice, FollowsTheFirstSourceThatSpeaks)
{
    EXPECT_EQ (desktopScale (GetParam().sources), GetParam().scale);
}

// A DPI becomes a scale by dividing by 96: 147456 / 1024 = 144, and 144 / 96 = 1.5. A value of
// 73728 is 72 DPI, below 96, and 9600 would mean a scale of 100; both give no scale. An XSETTINGS
// value of 96 DPI still counts as an answer and hides the resource, while 0 lets the resource
// decide.
INSTANTIATE_TEST_SUITE_P (
    Cases, DesktopScaleChoice,
    testing::Values (
        ScaleCase { "nothing set", {}, std::nullopt },
        ScaleCase { "xsettings at 192 dpi", { std::nullopt, 196608, std::nullopt }, 2.0 },
        ScaleCase { "xsettings at 144 dpi", { std::nullopt, 147456, std::nullopt }, 1.5 },
        ScaleCase { "the resource at 192 dpi", { std::nullopt, std::nullopt, 192.0 }, 2.0 },
        ScaleCase { "xsettings before the resource", { std::nullopt, 98304, 192.0 }, 1.0 },
        ScaleCase { "GDK_SCALE before both", { 3, 196608, 192.0 }, 3.0 },
        ScaleCase { "GDK_SCALE=1 keeps a HiDPI desktop's app at 1", { 1, 196608, std::nullopt }, 1.0 },
        ScaleCase { "below 96 dpi is not honoured", { std::nullopt, 73728, std::nullopt }, std::nullopt },
        ScaleCase { "GDK_SCALE=0 is not honoured", { 0, std::nullopt, std::nullopt }, std::nullopt },
        ScaleCase { "an absurd dpi is not honoured", { std::nullopt, std::nullopt, 9600.0 }, std::nullopt },
        ScaleCase { "a zero xsettings dpi falls through to the resource", { std::nullopt, 0, 192.0 }, 2.0 }),
    [] (const testing::TestParamInfo<ScaleCase>& param) { return caseName (param.param.what); });
