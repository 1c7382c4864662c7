// The bundle's editor opened by a host inside a real top-level window.
// Needs an X display: ctest runs it through tools/with-xvfb.sh.

#include "HostedFixture.h"

namespace
{
// Runs the message loop until the condition holds, in short slices so the
// plug-in's embedded window gets mapped, sized and painted.
template <typename Condition>
bool pumpMessagesUntil (Condition condition, int maximumSlices = 100)
{
    for (int slice = 0; slice < maximumSlices && ! condition(); ++slice)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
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
            pumpMessagesUntil ([] { return false; }, 5); // let the embedded view settle and paint

            EXPECT_EQ (editor->getWidth(), 280);
            EXPECT_EQ (editor->getHeight(), 400);
            EXPECT_EQ (window.getContentComponent(), editor);

            window.clearContentComponent(); // deletes the editor, as closing a plug-in window does
        }

        EXPECT_EQ (plugin.getActiveEditor(), nullptr);
        pumpMessagesUntil ([] { return false; }, 3);
    }

    plugin.releaseResources();
}
