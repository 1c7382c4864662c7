/*
 * Turns preset files into a component state and a name, and back. Reading goes from the header to
 * the chunk list and from there to each chunk, and checks every offset and size against the file's
 * size before following it; the first failed check ends the reading with a one-line reason.
 * Writing works the sizes out first, so the header can give the list's position before the chunks
 * are appended. Both directions share the size constants and the little-endian helpers, so a
 * change to one side's layout must be made on the other.
 */
#include "VstPresetFile.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace kr9
{
namespace
{
// The header is 48 bytes: tag, version, class ID and list offset. A list entry is 20: ID, offset
// and size.
constexpr size_t headerSize = 4 + 4 + 32 + 8;
constexpr size_t listEntrySize = 4 + 8 + 8;
constexpr std::int32_t formatVersion = 1;

// Goes from the last byte to the first, so bytes[0] ends up lowest: 01 02 with a count of 2 gives
// 0x0201. The caller makes sure that count bytes are there, and count is at most 8.
std::uint64_t readLittleEndian (const unsigned char* bytes, size_t count)
{
    std::uint64_t value = 0;
    for (size_t i = count; i-- > 0;)
        value = (value << 8) | bytes[i];
    return value;
}

// Lowest byte first: 0x0201 with a count of 2 appends 01, then 02. Bits above count bytes are
// dropped.
void appendLittleEndian (std::vector<unsigned char>& out, std::uint64_t value, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        out.push_back ((unsigned char) (value >> (8 * i)));
}

void appendText (std::vector<unsigned char>& out, std::string_view text)
{
    for (const auto c : text)
        out.push_back ((unsigned char) c);
}

// Shown in a message as it is, or as hex escapes where not printable.
std::string printable (std::string_view text)
{
    std::string shown;
    for (const auto c : text)
    {
        // Bytes from 0x80 up fail this test whether char is signed (they are negative) or unsigned
        // (they are above 0x7e). The casts below keep a negative char from indexing before the
        // digits: byte 0xe9 is shown as \xe9.
        if (c >= 0x20 && c < 0x7f)
            shown += c;
        else
        {
            static const char digits[] = "0123456789abcdef";
            shown += "\\x";
            shown += digits[(unsigned char) c >> 4];
            shown += digits[(unsigned char) c & 15];
        }
    }
    return shown;
}

// Works on one character at a time, so the ampersand of an entity it has just written is not
// escaped again. An apostrophe can stay, as metaInfo puts its values in double quotes.
std::string escapeXml (std::string_view text)
{
    std::string escaped;
    for (const auto c : text)
    {
        switch (c)
        {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

// One pass from left to right that never looks again at what it has produced: "&amp;lt;" becomes
// "&lt;", not "<". An ampersand that starts none of these five entities is copied as it is.
std::string unescapeXml (std::string_view text)
{
    static const std::pair<std::string_view, char> entities[] {
        { "&amp;", '&' }, { "&lt;", '<' }, { "&gt;", '>' }, { "&quot;", '"' }, { "&apos;", '\'' }
    };
    std::string plain;
    for (size_t i = 0; i < text.size();)
    {
        bool replaced = false;
        for (const auto& [entity, c] : entities)
            if (text.substr (i, entity.size()) == entity)
            {
                plain += c;
                i += entity.size();
                replaced = true;
                break;
            }
        if (! replaced)
            plain += text[i++];
    }
    return plain;
}

// The value of the attribute whose id is "Name", in the meta-information:
// <Attr id="Name" value="..." .../>. Empty where there is none.
std::string nameFromMetaInfo (std::string_view xml)
{
    for (size_t at = xml.find ("<Attr"); at != std::string_view::npos; at = xml.find ("<Attr", at + 1))
    {
        const auto end = xml.find ('>', at);
        if (end == std::string_view::npos)
            break;
        const auto tag = xml.substr (at, end - at);
        // The space before id keeps the match from starting inside a longer attribute name.
        if (tag.find (" id=\"Name\"") == std::string_view::npos)
            continue;
        const auto valueStart = tag.find (" value=\"");
        if (valueStart == std::string_view::npos)
            continue;
        // 8 is the length of the search text above, from its leading space to the opening quote.
        const auto first = valueStart + 8;
        const auto last = tag.find ('"', first);
        if (last == std::string_view::npos)
            continue;
        return unescapeXml (tag.substr (first, last - first));
    }
    return {};
}

std::string metaInfo (const std::string& name)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MetaInfo>\n";
    const std::pair<const char*, std::string> attributes[] {
        { "MediaType", "VstPreset" }, { "PlugInName", "KR-9 Reverb" }, { "PlugInCategory", "Fx" }, { "Name", escapeXml (name) }
    };
    for (const auto& [id, value] : attributes)
        xml += std::string ("\t<Attr id=\"") + id + "\" value=\"" + value + "\" type=\"string\" flags=\"writeProtected\"/>\n";
    return xml + "</MetaInfo>\n";
}
} // namespace

VstPresetReading readVstPreset (const unsigned char* data, size_t size)
{
    const auto refuse = [] (std::string why) { return VstPresetReading { std::nullopt, std::move (why) }; };

    if (data == nullptr || size < 4 || std::memcmp (data, "VST3", 4) != 0)
        return refuse ("not a VST3 preset file");
    if (size < headerSize)
        return refuse ("the VST3 preset file is cut short");

    // Read as signed, so four ff bytes give -1 and are reported as damage, not as a later format.
    const auto version = (std::int32_t) readLittleEndian (data + 4, 4);
    if (version > formatVersion)
        return refuse ("the VST3 preset file is of a later format (version " + std::to_string (version) + ") than this version reads");
    if (version < formatVersion)
        return refuse ("the VST3 preset file is damaged (format version " + std::to_string (version) + ")");

    const std::string_view classId (reinterpret_cast<const char*> (data + 8), 32);
    if (classId != vst3ComponentClassId)
        return refuse ("the VST3 preset file is for another plug-in (class " + printable (classId) + ", not the KR-9 Reverb's "
                       + vst3ComponentClassId + ")");

    const auto listOffset = readLittleEndian (data + 40, 8);
    // The order matters: the subtraction is unsigned and would wrap if listOffset were above size.
    // The 8 bytes are the list's tag and count.
    if (listOffset < headerSize || listOffset > size || size - listOffset < 8)
        return refuse ("the VST3 preset file is cut short or damaged (its chunk list is missing)");
    if (std::memcmp (data + listOffset, "List", 4) != 0)
        return refuse ("the VST3 preset file is damaged (no chunk list where its header says)");

    const auto count = (std::int32_t) readLittleEndian (data + listOffset + 4, 4);
    // Dividing the room left avoids a product that could overflow: 65 bytes after the count hold 3
    // entries of 20, so a count of 4 is refused.
    if (count < 0 || (std::uint64_t) count > (size - listOffset - 8) / listEntrySize)
        return refuse ("the VST3 preset file is cut short or damaged (its chunk list is incomplete)");

    VstPreset preset;
    // Kept apart from the state's size, so that an empty "Comp" chunk still counts as a state.
    bool hasState = false;

    for (std::int32_t i = 0; i < count; ++i)
    {
        const auto* entry = data + listOffset + 8 + (size_t) i * listEntrySize;
        const auto offset = readLittleEndian (entry + 4, 8);
        const auto length = readLittleEndian (entry + 12, 8);

        // Written without offset + length, which could wrap round in 64 bits and pass. Chunks of
        // every kind are checked, also those whose content is not used.
        if (offset > size || length > size - offset)
            return refuse ("the VST3 preset file is cut short or damaged (a chunk lies past its end)");

        const auto* chunk = data + offset;
        if (std::memcmp (entry, "Comp", 4) == 0 && ! hasState)
        {
            preset.componentState.assign (chunk, chunk + length);
            hasState = true;
        }
        else if (std::memcmp (entry, "Info", 4) == 0)
            preset.name = nameFromMetaInfo (std::string_view (reinterpret_cast<const char*> (chunk), (size_t) length));
    }

    if (! hasState)
        return refuse ("the VST3 preset file holds no state of the plug-in");

    return { std::move (preset), {} };
}

std::vector<unsigned char> writeVstPreset (const std::vector<unsigned char>& componentState, const std::string& name)
{
    const auto info = metaInfo (name);
    const std::pair<const char*, size_t> chunks[] { { "Comp", componentState.size() }, { "Cont", 0 }, { "Info", info.size() } };

    std::vector<unsigned char> file;
    file.reserve (headerSize + componentState.size() + info.size() + 8 + std::size (chunks) * listEntrySize);
    appendText (file, "VST3");
    appendLittleEndian (file, (std::uint64_t) formatVersion, 4);
    appendText (file, vst3ComponentClassId);
    // Must equal the number of bytes written before "List". "Cont" is empty and adds nothing: a
    // state of 100 bytes and 300 of meta-information put the list at 48 + 100 + 300 = 448.
    const auto listOffset = headerSize + componentState.size() + info.size();
    appendLittleEndian (file, listOffset, 8);
    file.insert (file.end(), componentState.begin(), componentState.end());
    appendText (file, info);

    appendText (file, "List");
    appendLittleEndian (file, std::size (chunks), 4);
    // Runs through the chunks in the order their bytes were appended, which the chunks array must
    // follow. For the same sizes "Comp" is at 48, "Cont" and "Info" both at 148, and the sum ends
    // at the list's offset, 448.
    size_t offset = headerSize;
    for (const auto& [id, length] : chunks)
    {
        appendText (file, id);
        appendLittleEndian (file, offset, 8);
        appendLittleEndian (file, length, 8);
        offset += length;
    }
    return file;
}
} // namespace kr9
