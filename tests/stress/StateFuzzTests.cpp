#include "StateRestoreCheck.h"
#include "StressSupport.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

// Deterministic fuzzing of state restore: every generated blob goes through
// kr9fuzz::checkRestore on a processor whose values are moved away from the
// defaults now and then, so "changed nothing" means something.
namespace
{
using Blob = std::vector<char>;

Blob blobOf (const juce::MemoryBlock& block)
{
    const auto* bytes = static_cast<const char*> (block.getData());
    return { bytes, bytes + block.getSize() };
}

// Packed by hand, so that text the XML parser would refuse still gets in; the
// declared length counts the terminating zero unless one is given.
Blob blobFromBytes (const std::string& text, int declaredLength = -1)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356); // the container's magic number
    out.writeInt (declaredLength >= 0 ? declaredLength : (int) text.size() + 1);
    out.write (text.c_str(), text.size() + 1);
    return blobOf (out.getMemoryBlock());
}

Blob blobFromText (const juce::String& xmlText) { return blobFromBytes (xmlText.toStdString()); }

Blob validBlob()
{
    Kr9Processor source;
    stress::setNatural (source, "decay", 0.321f);
    stress::setNatural (source, "bypass", 1.0f);
    return blobOf (kr9fuzz::savedState (source));
}

std::string printable (const Blob& blob)
{
    std::string text;
    for (const char c : blob)
    {
        const auto byte = (unsigned char) c;
        if (byte >= 32 && byte < 127)
            text += c;
        else
            text += juce::String::formatted ("\\x%02x", byte).toStdString();
    }
    return text;
}

void randomiseParameters (Kr9Processor& processor, TestRandom& random)
{
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (random.unit());
}

struct FuzzRun
{
    Kr9Processor processor;
    TestRandom random { 1234u };
    int cases = 0;

    void check (const Blob& blob, const std::string& what)
    {
        if (++cases % 16 == 0)
            randomiseParameters (processor, random);
        const auto problem = kr9fuzz::checkRestore (processor, blob.data(), (int) blob.size());
        ASSERT_EQ (problem, "") << what << " (case " << cases << "): " << printable (blob);
    }
};

TEST (StateFuzzTest, RandomBytes)
{
    FuzzRun run;
    for (int i = 0; i < 600 && ! HasFatalFailure(); ++i)
    {
        Blob blob (run.random.next() % (i < 300 ? 32u : 2048u));
        for (auto& byte : blob)
            byte = (char) run.random.next();
        // Half of them carry the container's magic number, so the length gets
        // read, and half of those a length that fits, so the text does too.
        if (i % 2 == 0 && blob.size() >= 8)
            std::memcpy (blob.data(), "\x56\x43\x32\x21", 4);
        if (i % 4 == 0 && blob.size() >= 8)
        {
            const int length = (int) blob.size() - 8;
            std::memcpy (blob.data() + 4, &length, 4);
        }
        run.check (blob, "random bytes " + std::to_string (i));
    }
}

TEST (StateFuzzTest, TruncatedAndBitFlippedValidState)
{
    FuzzRun run;
    const auto valid = validBlob();

    for (size_t length = 0; length <= valid.size() && ! HasFatalFailure(); ++length)
        run.check (Blob (valid.begin(), valid.begin() + (std::ptrdiff_t) length), "first " + std::to_string (length) + " bytes");

    for (int i = 0; i < 1500 && ! HasFatalFailure(); ++i)
    {
        auto blob = valid;
        const int flips = 1 + (int) (run.random.next() % 3);
        for (int f = 0; f < flips; ++f)
            blob[run.random.next() % blob.size()] ^= (char) (1u << (run.random.next() % 8));
        run.check (blob, "bit flips " + std::to_string (i));
    }
}

TEST (StateFuzzTest, TextThatIsNotUtf8)
{
    // Lead bytes whose continuation is cut short by the end of the text, in
    // the places the reader scans (declarations, comments, attribute values,
    // element text). The framework's reader stepped over the terminating zero
    // of these and went on reading past the blob; a sanitizer build sees that.
    FuzzRun run;
    const char* prefixes[] = { "<?xml version=\"1.0\"", "<PARAMS><?pi ", "<!-- ", "<PARAMS><!-- ", "<PARAMS a=\"",
                               "<PARAMS><PARAM id=\"decay\" value=\"", "<PARAMS>text" };
    const char leads[] = { '\xc3', '\xe3', '\xf0', '\xff', '\xfe' };

    for (const auto* prefix : prefixes)
        for (const char lead : leads)
            for (int following = 0; following < 4 && ! HasFatalFailure(); ++following)
                run.check (blobFromBytes (prefix + std::string (1, lead) + std::string ((size_t) following, 'd')),
                           std::string (prefix) + " then a cut sequence");

    // Found by the libFuzzer target.
    run.check (blobFromBytes ("<?xml ~ersng<PARAMS>=\"UTF-" + std::string (83, '\xff') + "8\"?> \xe3" "d", 196),
               "found by the fuzzer");

    // Overlong forms, a surrogate, a code point past U+10FFFF and a five-byte
    // form, in an element name (the fuzzer found one saved back changed) and in
    // a value; the same places with well-formed characters are ordinary state.
    for (const char* sequence : { "\xc1\x87", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xf8\x88\x80\x80\x80",
                                  "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9d\x84\x9e" })
    {
        const std::string bytes (sequence);
        run.check (blobFromBytes ("<PARAMS><X" + bytes + "ml/><PARAM id=\"tone\" value=\"0.25\"/></PARAMS>"), "name " + bytes);
        run.check (blobFromBytes ("<PARAMS><PARAM id=\"level\" value=\"0.75" + bytes + "\"/></PARAMS>"), "value " + bytes);
    }

    // Bytes that cannot occur in UTF-8, anywhere in a valid blob: no change.
    const auto valid = validBlob();
    for (size_t position = 8; position < valid.size() && ! HasFatalFailure(); ++position)
    {
        for (const char byte : { '\xff', '\xe3', '\x80' })
        {
            auto blob = valid;
            blob[position] = byte;
            run.check (blob, "byte " + std::to_string ((unsigned char) byte) + " at " + std::to_string (position));
        }
    }
}

TEST (StateFuzzTest, MarkupBesidesElements)
{
    // A processing instruction followed by text inside an element sent the
    // framework's reader round in circles (found by the fuzzer); comments, a
    // document type and entities are read as usual.
    FuzzRun run;
    const char* texts[] = {
        "<PARAMS><?x?>a</PARAMS>",
        "<?xml version=\"1.0\"?> <PARAMS><PARAM id=\"tone\" value=\"0.2\"/><?pi data?>text</PARAMS>",
        "<PARAMS><PARAM id=\"level\" value=\"0.2\"/><?pi?></PARAMS>",
        "<PARAMS><!-- note --><PARAM id=\"tone\" value=\"0.2\"/>text<![CDATA[<x>]]></PARAMS>",
        "<!DOCTYPE PARAMS [<!ENTITY a \"&a;\">]><PARAMS><PARAM id=\"tone\" value=\"&a;\"/></PARAMS>",
        "<!DOCTYPE PARAMS SYSTEM \"/etc/passwd\"><PARAMS><PARAM id=\"decay\" value=\"&x;\"/></PARAMS>",
        "<PARAMS><PARAM id=\"decay\" value=\"&#48;.&#x37;\"/><PARAM id=\"tone\" value=\"&amp;&lt;&bogus;\"/></PARAMS>",
    };
    for (const auto* text : texts)
        run.check (blobFromText (text), text);
}

TEST (StateFuzzTest, DeclaredSizesThatDisagreeWithTheData)
{
    FuzzRun run;
    const auto valid = validBlob();
    const int actual = (int) valid.size() - 8;
    const int declared[] = { 0, -1, 1, actual - 1, actual, actual + 1, 1 << 20, 0x7fffffff, (int) 0x80000000 };

    for (const int size : declared)
    {
        auto blob = valid;
        std::memcpy (blob.data() + 4, &size, 4); // little-endian, as the container writes it
        run.check (blob, "declared size " + std::to_string (size));
    }

    // A large but honest document: many foreign children around the real ones.
    juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><PARAMS>";
    for (int i = 0; i < 5000; ++i)
        text << "<OTHER n=\"" << i << "\"/>";
    text << "<PARAM id=\"tone\" value=\"0.25\"/></PARAMS>";
    run.check (blobFromText (text), "large document");
    EXPECT_EQ (run.processor.parameters.getRawParameterValue ("tone")->load(), 0.25f);
}

TEST (StateFuzzTest, DocumentsWithOtherRootsChangeNothing)
{
    FuzzRun run;
    randomiseParameters (run.processor, run.random);
    const char* roots[] = { "PARAM", "PARAMETERS", "PARAMSX", "Params2", "VST3PluginState", "state", "a" };

    for (const auto* root : roots)
    {
        juce::String text;
        text << "<" << root << "><PARAM id=\"decay\" value=\"0.9\"/><PARAM id=\"bypass\" value=\"1\"/>"
             << "<PARAMS><PARAM id=\"tone\" value=\"0.1\"/></PARAMS></" << root << ">";
        run.check (blobFromText (text), root);
    }

    for (const auto* text : { "", "<", "<PARAMS", "<PARAMS>", "<PARAMS><PARAM id=\"decay\" value=\"0.9\"></PARAMS>",
                              "PARAMS", "<?xml version=\"1.0\"?>", "<PARAMS/><PARAMS/>" })
        run.check (blobFromText (text), std::string ("text: ") + text);
}

TEST (StateFuzzTest, JunkValuesLeaveLegalValuesThatSaveBackIdentically)
{
    FuzzRun run;
    const char* junk[] = { "nan", "NaN", "-nan", "inf", "-inf", "Infinity", "1e999", "-1e999", "", " ", "abc",
                           "0x10", "1,5", " 0.7 ", "1e-50", "-0", "3.4e38", "0.5junk", "1.0000000001", "\xc3\xa9",
                           "0.1e9996000000238", "1e-999", "+0.25", "-1e30" };
    const char* ids[] = { "decay", "tone", "level", "bypass" };

    for (const auto* id : ids)
    {
        for (const auto* value : junk)
        {
            for (int form = 0; form < 5 && ! HasFatalFailure(); ++form)
            {
                juce::String text = "<PARAMS>";
                if (form == 0)
                    text << "<PARAM id=\"" << id << "\" value=\"" << value << "\"/>";
                else if (form == 1) // the same parameter named twice, the junk last
                    text << "<PARAM id=\"" << id << "\" value=\"0.4\"/><PARAM id=\"" << id << "\" value=\"" << value << "\"/>";
                else if (form == 2) // the attribute given twice, the junk first
                    text << "<PARAM id=\"" << id << "\" value=\"" << value << "\" value=\"0.7\"/>";
                else if (form == 3) // two ids on one child
                    text << "<PARAM id=\"" << id << "\" id=\"" << value << "\" value=\"0.3\"/><PARAM id=\"tone\" id=\"" << id << "\" value=\"" << value << "\"/>";
                else // every parameter junk, plus children without an id or with a foreign one
                    text << "<PARAM id=\"decay\" value=\"" << value << "\"/><PARAM id=\"tone\" value=\"" << value
                         << "\"/><PARAM id=\"level\" value=\"" << value << "\"/><PARAM id=\"bypass\" value=\"" << value
                         << "\"/><PARAM value=\"1\"/><PARAM id=\"gain\" value=\"" << value << "\"/><PARAM id=\"" << value << "\"/>";
                text << "</PARAMS>";
                run.check (blobFromText (text), text.toStdString());
            }
        }
    }
}

TEST (StateFuzzTest, JunkStateNeverReachesTheAudio)
{
    // Whatever a restore leaves behind must still give finite audio.
    const char* junk[] = { "nan", "inf", "-inf", "1e999", "" };
    for (const auto* value : junk)
    {
        Kr9Processor processor;
        processor.prepareToPlay (44100.0, 256);
        juce::String text;
        text << "<PARAMS><PARAM id=\"decay\" value=\"" << value << "\"/><PARAM id=\"tone\" value=\"" << value
             << "\"/><PARAM id=\"level\" value=\"" << value << "\"/></PARAMS>";
        const auto blob = blobFromText (text);
        processor.setStateInformation (blob.data(), (int) blob.size());

        const auto signal = testSignal (256 * 20, 5u);
        for (int block = 0; block < 20; ++block)
        {
            juce::AudioBuffer<float> buffer (2, 256);
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, signal.data() + block * 256, 256);
            stress::process (processor, buffer);
            ASSERT_EQ (stress::describeBadSample (buffer, 1.0f), "") << "value \"" << value << "\" block " << block;
        }
    }
}
} // namespace
