#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace kr9cli
{
// A file written out of sight and put in place only when complete: an unnamed
// file (O_TMPFILE) in the target's folder, synced and then linked in, so
// nothing partial ever carries a name, even if the process is killed or the
// machine stops. Where the file system has no unnamed files, a hidden
// temporary file beside the target stands in and is renamed over it; a
// handled signal removes it, SIGKILL cannot. Windows has no unnamed files:
// there the hidden temporary file is always used, marked to be deleted when
// the process ends before it is done, however it ends, and flushed, kept and
// moved over the target in one step (OutputFileWindows.cpp beside
// OutputFilePosix.cpp).
class OutputFile
{
public:
    explicit OutputFile (const juce::File& target); // throws Failure
    ~OutputFile();                                    // discards the file unless committed

    // A stream writing to the file. The caller (or a writer it hands the
    // stream to) deletes it; the file stays open here until commit().
    std::unique_ptr<juce::OutputStream> createStream();

    // Syncs the data and puts the file in place of the target. Throws Failure,
    // leaving the target as it was.
    void commit();

    bool isUnnamed() const noexcept { return hiddenName.isEmpty(); }

private:
    juce::File target;
    juce::String hiddenName; // the fallback's temporary path
    int descriptor = -1;
    bool committed = false;
    bool markedForDeletion = false; // Windows: the file goes when its handle closes

    JUCE_DECLARE_NON_COPYABLE (OutputFile)
};

// Throws Failure unless the file system holding `target`'s folder has room
// for `bytes` more.
void checkFreeSpace (const juce::File& target, juce::int64 bytes);
} // namespace kr9cli
