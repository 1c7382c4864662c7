/*
 * Checks the paths of audio files, opens inputs and writes outputs that take the target's place
 * only on commit. Problems a user can cause are caught before work starts and end in fail() with
 * the path in the message. SafeOutput joins a JUCE WAV writer to an OutputFile: reserve, then
 * write block by block, then commit.
 */
#include "AudioFiles.h"

#include "Failing.h"

#include <filesystem>

namespace kr9cli
{
std::unique_ptr<AudioInput> openInput (const juce::File& file)
{
    if (! file.exists())
        fail ("no such input file " + shown (file));

    if (file.isDirectory())
        fail ("input " + shown (file) + " is a directory, not an audio file");

    {
        // Opened once only to get the system's reason for a refusal; the scope closes it before
        // decoding starts.
        juce::FileInputStream stream (file);

        if (stream.failedToOpen())
            fail ("cannot read " + shown (file) + ": " + stream.getStatus().getErrorMessage());
    }

    // The lambda holds its own copy of the file, and each call opens a new stream from the start.
    return openAudio ([file] { return std::make_unique<juce::FileInputStream> (file); }, shown (file));
}

void checkOutputPath (const juce::File& output)
{
    if (output.isDirectory())
        fail ("output " + shown (output) + " is a directory");

    const auto folder = output.getParentDirectory();

    if (! folder.isDirectory())
        fail ("cannot write " + shown (output) + ": folder " + shown (folder) + " does not exist");

    if (! folder.hasWriteAccess())
        fail ("cannot write " + shown (output) + ": folder " + shown (folder) + " is not writable");
}

bool isSameFile (const juce::File& a, const juce::File& b)
{
    namespace fs = std::filesystem;
    // As UTF-8 explicitly: from a plain string, Windows' paths would be read
    // in the ANSI code page.
    const auto first = fs::u8path (a.getFullPathName().toStdString());
    const auto second = fs::u8path (b.getFullPathName().toStdString());

    // weakly_canonical also resolves paths whose last parts do not exist yet, as an output's may
    // not.
    const auto canonical = [] (const fs::path& path)
    {
        std::error_code error;
        auto resolved = fs::weakly_canonical (path, error);
        return error ? path.lexically_normal() : resolved;
    };

    // Hard links share no name but are the same file.
    std::error_code error;
    return canonical (first) == canonical (second) || (fs::exists (first, error) && fs::exists (second, error) && fs::equivalent (first, second, error));
}

void checkOutputPath (const juce::File& input, const juce::File& output)
{
    if (isSameFile (input, output))
        fail ("output " + shown (output) + " is the input file; choose another OUT");

    checkOutputPath (output);
}

void replaceFileWith (const juce::File& target, const juce::MemoryBlock& data)
{
    checkOutputPath (target);
    checkFreeSpace (target, (juce::int64) data.getSize());
    OutputFile file (target);

    // The temporary stream is destroyed at the end of this condition, so it is closed before
    // commit().
    if (! file.createStream()->write (data.getData(), data.getSize()))
        fail ("writing " + shown (target) + " failed (disk full?)");

    file.commit();
}

// The comma expression runs the path check before the OutputFile is constructed.
SafeOutput::SafeOutput (const juce::File& targetFile, double sampleRate, int channels)
    : target (targetFile), file ((checkOutputPath (targetFile), targetFile)), numChannels (channels)
{
    juce::WavAudioFormat wav;
    auto stream = file.createStream();
    writer.reset (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, 32, {}, 0));

    if (writer == nullptr)
        fail ("cannot write a " + juce::String (numChannels) + "-channel WAV at " + juce::String (sampleRate) + " Hz");

    // Released only after success: createWriterFor leaves the stream with the caller when it
    // returns null.
    stream.release(); // the writer owns it now
}

SafeOutput::~SafeOutput() = default;

// numSamples counts frames: 48000 in stereo need 1024 + 48000 * 2 * 4 = 385024 bytes.
void SafeOutput::reserve (juce::int64 numSamples)
{
    // The header the framework writes for float data stays under a kilobyte.
    checkFreeSpace (target, 1024 + numSamples * numChannels * (juce::int64) sizeof (float));
}

void SafeOutput::write (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    jassert (buffer.getNumChannels() == numChannels);

    if (! writer->writeFromAudioSampleBuffer (buffer, 0, numSamples))
        fail ("writing " + shown (target) + " failed (disk full?)");

    written += numSamples;
}

// The writer must go first, since its destructor finishes the file that commit() puts in place.
void SafeOutput::commit()
{
    writer.reset(); // completes the header
    file.commit();
}
} // namespace kr9cli
