#pragma once

// The framework's message loop, run by the host: CLAP and LV2 give a plug-in
// no thread of its own for its window, so the host's main thread becomes the
// framework's message thread, and the host's timer (and, where offered, its
// file-descriptor callbacks) dispatch what is pending. Shared by the CLAP
// and LV2 wrappers; one implementation per platform beside the other's,
// chosen by this folder's CMakeLists.txt.
namespace kr9loop
{
// Makes the calling thread (the host's main thread) the message thread.
void adoptMessageThread();

// Dispatches every pending message and X event, without waiting.
void dispatchPendingMessages();
} // namespace kr9loop
