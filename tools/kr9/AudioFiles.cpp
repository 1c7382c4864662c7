#include "AudioFiles.h"

#include "Errors.h"

#include <csignal>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace kr9cli
{
namespace
{
[[noreturn]] void fail (const juce::String& message)
{
    throw Failure (message.toStdString());
}

juce::String shown (const juce::File& file)
{
    return "'" + file.getFullPathName() + "'";
}

// The temporary file being written, for the signal handler: a fixed buffer,
// since a handler may only unlink, not allocate.
char pendingTemporary[4096] {};

extern "C" void removeTemporaryAndDie (int signalNumber)
{
    if (pendingTemporary[0] != 0)
        ::unlink (pendingTemporary);

    std::signal (signalNumber, SIG_DFL);
    std::raise (signalNumber);
}

void watchForInterruption (const juce::File& temporary)
{
    const auto path = temporary.getFullPathName().toStdString();

    if (path.size() >= sizeof (pendingTemporary))
        return;

    std::memcpy (pendingTemporary, path.c_str(), path.size() + 1);

    for (int signalNumber : { SIGINT, SIGTERM, SIGHUP, SIGPIPE })
        std::signal (signalNumber, removeTemporaryAndDie);
}

void stopWatching()
{
    pendingTemporary[0] = 0;
}

juce::File temporaryBeside (const juce::File& target)
{
    return target.getParentDirectory().getNonexistentChildFile ("." + target.getFileName() + ".kr9-partial", ".tmp", false);
}

// rename() replaces the target in one step: it is either the old file or the new one.
void moveIntoPlace (const juce::File& temporary, const juce::File& target)
{
    std::error_code error;
    std::filesystem::rename (temporary.getFullPathName().toStdString(), target.getFullPathName().toStdString(), error);

    if (error)
    {
        temporary.deleteFile();
        fail ("cannot move the finished file to " + shown (target) + ": " + juce::String (error.message()));
    }
}
} // namespace

std::unique_ptr<juce::AudioFormatReader> openInput (const juce::File& file)
{
    if (! file.exists())
        fail ("no such input file " + shown (file));

    if (file.isDirectory())
        fail ("input " + shown (file) + " is a directory, not an audio file");

    auto stream = std::make_unique<juce::FileInputStream> (file);

    if (stream->failedToOpen())
        fail ("cannot read " + shown (file) + ": " + stream->getStatus().getErrorMessage());

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));

    if (reader == nullptr)
    {
        juce::StringArray names;

        for (auto* format : formats)
            names.add (format->getFormatName().upToFirstOccurrenceOf (" file", false, true));

        fail (shown (file) + " is not audio in a known format (kr9 reads " + names.joinIntoString (", ") + ")");
    }

    if (reader->numChannels != 1 && reader->numChannels != 2)
        fail (shown (file) + " has " + juce::String (reader->numChannels) + " channels; kr9 renders mono or stereo files only");

    if (! (reader->sampleRate >= 1000.0 && reader->sampleRate <= 768000.0))
        fail (shown (file) + " has an unusable sample rate (" + juce::String (reader->sampleRate) + " Hz)");

    if (reader->lengthInSamples <= 0)
        fail (shown (file) + " holds no audio samples");

    return reader;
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
    const fs::path first (a.getFullPathName().toStdString());
    const fs::path second (b.getFullPathName().toStdString());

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
    const auto temporary = temporaryBeside (target);
    watchForInterruption (temporary);

    bool written = false;

    {
        juce::FileOutputStream stream (temporary);
        written = stream.openedOk() && stream.write (data.getData(), data.getSize());
        stream.flush();
        written = written && stream.getStatus().wasOk();
    }

    if (! written)
    {
        temporary.deleteFile();
        stopWatching();
        fail ("cannot write " + shown (target));
    }

    moveIntoPlace (temporary, target);
    stopWatching();
}

SafeOutput::SafeOutput (const juce::File& targetFile, double sampleRate, int channels)
    : target (targetFile), numChannels (channels)
{
    checkOutputPath (target);
    temporary = temporaryBeside (target);
    watchForInterruption (temporary);

    auto stream = std::make_unique<juce::FileOutputStream> (temporary);

    if (stream->failedToOpen())
    {
        stopWatching();
        fail ("cannot write beside " + shown (target) + ": " + stream->getStatus().getErrorMessage());
    }

    juce::WavAudioFormat wav;
    writer.reset (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, 32, {}, 0));

    if (writer == nullptr)
    {
        stream.reset();
        temporary.deleteFile();
        stopWatching();
        fail ("cannot write a " + juce::String (numChannels) + "-channel WAV at " + juce::String (sampleRate) + " Hz");
    }

    stream.release(); // the writer owns it now
}

SafeOutput::~SafeOutput()
{
    if (! committed)
    {
        writer.reset();
        temporary.deleteFile();
        stopWatching();
    }
}

void SafeOutput::write (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    jassert (buffer.getNumChannels() == numChannels);

    if (! writer->writeFromAudioSampleBuffer (buffer, 0, numSamples))
        fail ("writing " + shown (target) + " failed (disk full?)");

    written += numSamples;
}

void SafeOutput::commit()
{
    writer.reset(); // completes the header and closes the file

    const auto expectedBytes = written * numChannels * (juce::int64) sizeof (float);

    if (temporary.getSize() < expectedBytes)
        fail ("writing " + shown (target) + " failed (disk full?)");

    moveIntoPlace (temporary, target);
    committed = true;
    stopWatching();
}
} // namespace kr9cli
