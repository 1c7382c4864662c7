/*
 * Runs the app against a throwaway home directory and compares what its window shows with pictures
 * rendered offscreen. A test can write a settings file into an AppHome, launch the app with HOME
 * pointing there, and after the app has exited read back the settings and pedal values from the
 * same directory. For the picture side, pedalSnapshot or noAudioDeviceNotice gives the expected
 * image, and waitForPedal grabs the window repeatedly and hands each grab to findImage.
 */
#include "StandaloneFixture.h"

#include "NoAudioDeviceNotice.h"
#include "../common/PedalFace.h"
#include "../common/UniqueDirectory.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace kr9test
{
AppHome::AppHome()
    : directory (makeUniqueDirectory ("kr9-standalone-home"))
{
}

AppHome::~AppHome()
{
    // The settings, the logs and the snapshot go with the directory, so anything a test wants from
    // them has to be read while the AppHome is alive.
    directory.deleteRecursively();
}

juce::File AppHome::settingsFile() const
{
    return directory.getChildFile (".config").getChildFile ("KR-9 Reverb.settings");
}

// Builds the XML by hand in the layout juce::PropertiesFile reads: a PROPERTIES root with one
// VALUE element per setting. An empty set-up or an unset muteInput leaves its entry out, so the
// app finds no stored value for it.
void AppHome::writeSettings (const juce::String& audioSetupXml, std::optional<bool> muteInput) const
{
    juce::XmlElement root ("PROPERTIES");
    if (audioSetupXml.isNotEmpty())
    {
        auto* value = root.createNewChildElement ("VALUE");
        value->setAttribute ("name", "audioSetup");
        // A setting that is itself XML is stored as a child element, while a plain one goes in the
        // val attribute. The parent element takes ownership, hence the release.
        value->addChildElement (juce::parseXML (audioSetupXml).release());
    }
    if (muteInput.has_value())
    {
        auto* value = root.createNewChildElement ("VALUE");
        value->setAttribute ("name", "shouldMuteInput");
        value->setAttribute ("val", *muteInput ? "1" : "0");
    }
    settingsFile().getParentDirectory().createDirectory();
    // A failed ASSERT returns from this function only; the calling test records the failure but
    // carries on.
    ASSERT_TRUE (root.writeTo (settingsFile()));
}

std::unique_ptr<juce::PropertiesFile> AppHome::readSettings() const
{
    return std::make_unique<juce::PropertiesFile> (settingsFile(), juce::PropertiesFile::Options());
}

// Unwraps the state in layers: base64 text from the settings, the binary block, then the XML
// inside it, whose PARAM children each carry an id and a value. A layer that cannot be decoded
// gives an empty map.
std::map<std::string, float> AppHome::savedPedalValues() const
{
    std::map<std::string, float> values;
    juce::MemoryBlock state;
    if (! state.fromBase64Encoding (readSettings()->getValue ("filterState")))
        return values;
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize()))
        for (const auto* parameter : xml->getChildWithTagNameIterator ("PARAM"))
            values[parameter->getStringAttribute ("id").toStdString()] = (float) parameter->getDoubleAttribute ("value");
    return values;
}

std::unique_ptr<ChildProcess> AppHome::launchApp (const std::string& jackServer) const
{
    return std::make_unique<ChildProcess> (KR9_STANDALONE_APP,
                                           std::vector<std::string> {},
                                           std::map<std::string, std::string> {
                                               { "HOME", directory.getFullPathName().toStdString() },
                                               { "JACK_DEFAULT_SERVER", jackServer },
                                               { "JACK_NO_START_SERVER", "1" } },
                                           file ("app.log").getFullPathName().toStdString());
}

std::string AppHome::appLog() const
{
    return "app output:\n" + file ("app.log").loadFileAsString().toStdString();
}

juce::String jackAudioSetupXml (int sampleRate, int bufferSize)
{
    return "<DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\"system\" audioInputDeviceName=\"system\""
           " audioDeviceRate=\"" + juce::String (sampleRate) + "\" audioDeviceBufferSize=\"" + juce::String (bufferSize) + "\"/>";
}

juce::Image pedalSnapshot (const AppHome& home, int scale)
{
    const auto png = home.file ("snapshot.png");
    // The status must be exactly 0, so a timeout, a non-zero exit code and death by a signal all
    // give a null image, which findImage then never finds.
    ChildProcess tool (KR9_SNAPSHOT_TOOL, { png.getFullPathName().toStdString(), "--scale", std::to_string (scale) }, {},
                       home.file ("snapshot.log").getFullPathName().toStdString());
    const auto status = tool.waitForExit (std::chrono::seconds (30));
    if (! status.has_value() || *status != 0)
        return {};
    return juce::ImageFileFormat::loadFrom (png);
}

juce::Image noAudioDeviceNotice (int width)
{
    NoAudioDeviceNotice notice;
    notice.setSize (width, NoAudioDeviceNotice::height);
    return notice.createComponentSnapshot (notice.getLocalBounds(), true, 1.0f);
}

juce::Point<int> noticeSettingsButtonCentre (int width)
{
    // The button's place is read from a notice laid out at the same width, so the size has to be
    // set before the bounds are asked for.
    NoAudioDeviceNotice notice;
    notice.setSize (width, NoAudioDeviceNotice::height);
    return notice.settingsButtonBounds().getCentre();
}

namespace
{
bool withinOneLevel (juce::Colour a, juce::Colour b)
{
    // The channels are widened to int before the subtraction, so 0 against 1 gives -1 and not a
    // wrapped 255.
    return std::abs (a.getRed() - b.getRed()) <= 1 && std::abs (a.getGreen() - b.getGreen()) <= 1
        && std::abs (a.getBlue() - b.getBlue()) <= 1;
}
} // namespace

int pixelsOneLevelOffAt1x()
{
    return knobEdgePixelsOneLevelOff;
}

// Tries each position from the top left, row by row, and returns the first match. A 280x400 needle
// in a 300x450 picture has left from 0 to 20 and top from 0 to 50; a needle larger than the
// picture has no position and is not found.
std::optional<juce::Point<int>> findImage (const juce::Image& haystack, const juce::Image& needle, int oneLevelOffAllowed)
{
    if (! haystack.isValid() || ! needle.isValid())
        return std::nullopt;

    const juce::Image::BitmapData hay (haystack, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pin (needle, juce::Image::BitmapData::readOnly);

    for (int top = 0; top + needle.getHeight() <= haystack.getHeight(); ++top)
    {
        for (int left = 0; left + needle.getWidth() <= haystack.getWidth(); ++left)
        {
            bool same = true;
            // Counted afresh at each position, so near misses elsewhere do not use up the
            // allowance.
            int oneLevelOff = 0;
            for (int y = 0; y < needle.getHeight() && same; ++y)
            {
                for (int x = 0; x < needle.getWidth(); ++x)
                {
                    const auto wanted = pin.getPixelColour (x, y);
                    if (wanted.getAlpha() != 255)
                        continue;
                    const auto found = hay.getPixelColour (left + x, top + y);
                    if ((wanted.getARGB() & 0xffffff) == (found.getARGB() & 0xffffff))
                        continue;
                    // The order matters: a pixel more than one level off fails at once, and only
                    // near misses are counted. With an allowance of 3 the fourth near miss rejects
                    // the position; with 0 the first does.
                    if (withinOneLevel (wanted, found) && ++oneLevelOff <= oneLevelOffAllowed)
                        continue;
                    same = false;
                    // This leaves only the current row; the test of same in the outer loop's
                    // condition ends the remaining rows.
                    break;
                }
            }
            if (same)
                return juce::Point<int> (left, top);
        }
    }
    return std::nullopt;
}

std::optional<juce::Point<int>> waitForPedal (AppWindow& window, const juce::Image& pedal, juce::Image& grabbed, int oneLevelOff)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    // The window is grabbed at least once, and on a timeout grabbed still holds the last picture,
    // which the caller can save or inspect.
    do
    {
        grabbed = window.grab();
        if (auto where = findImage (grabbed, pedal, oneLevelOff))
            return where;
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}
} // namespace kr9test
