// The bundle's editor opened by a host inside a real top-level window.
// Needs an X display: ctest runs it through tools/with-xvfb.sh.

#include "HostedFixture.h"
#include "XWindowProbe.h"

// The shared JUCE library is built without modal loops, so there is no
// runDispatchLoopUntil; this is the call that loop makes for each message.
namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
// Dispatches pending messages (X events, timers, async calls) until the
// condition holds, so the plug-in's embedded window gets mapped, sized and
// painted. Bounded, so a window that never appears fails instead of hanging.
template <typename Condition>
bool pumpMessagesUntil (Condition condition, int maximumRounds = 200)
{
    for (int round = 0; round < maximumRounds && ! condition(); ++round)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (5);
    return condition();
}
} // namespace

TEST (HostedEditorWindow, OpensAtPedalSizeAndClosesRepeatedly)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no X display (ctest runs this under tools/with-xvfb.sh)";

    auto loaded = kr9test::loadBuiltBundle();
    ASSERT_NE (loaded, nullptr);
    auto& plugin = *loaded->instance;
    plugin.prepareToPlay (44100.0, 512);

    for (int round = 0; round < 4; ++round)
    {
        SCOPED_TRACE (testing::Message() << "opening " << round + 1);

        auto* editor = plugin.createEditorIfNeeded();
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (plugin.getActiveEditor(), editor);
        EXPECT_EQ (editor->getWidth(), 280);
        EXPECT_EQ (editor->getHeight(), 400);

        {
            juce::DocumentWindow window ("KR-9 Reverb", juce::Colours::black, juce::DocumentWindow::closeButton);
            window.setUsingNativeTitleBar (true);
            window.setContentOwned (editor, true);
            window.setVisible (true);

            ASSERT_TRUE (pumpMessagesUntil ([&] { return editor->isShowing() && editor->getPeer() != nullptr; }));
            const auto topLevel = (unsigned long) reinterpret_cast<juce::pointer_sized_uint> (editor->getPeer()->getNativeHandle());

            // The plug-in's own view is mapped inside the host's window.
            kr9test::WindowSize view;
            EXPECT_TRUE (pumpMessagesUntil ([&] { view = kr9test::embeddedViewSize (topLevel); return view.width > 0; }));
            pumpMessagesUntil ([] { return false; }, 50); // let it settle and paint
            view = kr9test::embeddedViewSize (topLevel);

            EXPECT_EQ (editor->getWidth(), 280);
            EXPECT_EQ (editor->getHeight(), 400);
            EXPECT_EQ (view.width, 280);
            EXPECT_EQ (view.height, 400);
            EXPECT_EQ (window.getContentComponent(), editor);

            window.clearContentComponent(); // deletes the editor, as closing a plug-in window does
        }

        EXPECT_EQ (plugin.getActiveEditor(), nullptr);
        pumpMessagesUntil ([] { return false; }, 20);
    }

    plugin.releaseResources();
}
