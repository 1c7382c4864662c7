// The LV2 bundle's editor (its X11 UI) opened by the framework's LV2 hosting
// inside a real top-level window. Needs an X display: ctest runs it through
// tools/with-xvfb.sh.

#include "../hosted/MessagePump.h"
#include "../hosted/XWindowProbe.h"
#include "Lv2HostedFixture.h"

using kr9test::pumpMessagesUntil;

TEST (Lv2EditorWindow, OpensAtPedalSizeFollowsTheHostAndCloses)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no X display (ctest runs this under tools/with-xvfb.sh)";

    auto loaded = kr9lv2test::loadBuilt (kr9lv2test::builtLv2Bundle());
    ASSERT_NE (loaded, nullptr);
    auto& plugin = *loaded->instance;
    plugin.prepareToPlay (44100.0, 512);

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (testing::Message() << "opening " << round + 1);
        auto* editor = plugin.createEditorIfNeeded();
        ASSERT_NE (editor, nullptr);

        {
            juce::DocumentWindow window ("KR-9 Reverb", juce::Colours::black, juce::DocumentWindow::closeButton);
            window.setUsingNativeTitleBar (true);
            window.setContentOwned (editor, true);
            window.setVisible (true);

            ASSERT_TRUE (pumpMessagesUntil ([&] { return editor->isShowing() && editor->getPeer() != nullptr; }));
            const auto topLevel = (unsigned long) reinterpret_cast<juce::pointer_sized_uint> (editor->getPeer()->getNativeHandle());

            // The plug-in's own view, at the pedal's size, mapped inside the
            // host's window.
            kr9test::WindowSize view;
            EXPECT_TRUE (pumpMessagesUntil ([&] { view = kr9test::embeddedViewSize (topLevel); return view.width == 280; }));
            EXPECT_EQ (view.width, 280);
            EXPECT_EQ (view.height, 400);
            EXPECT_EQ (editor->getWidth(), 280);
            EXPECT_EQ (editor->getHeight(), 400);

            // Host automation reaches the plug-in while the window is up.
            kr9lv2test::parameterById (plugin, "bypass")->setValueNotifyingHost (round % 2 == 0 ? 1.0f : 0.0f);
            kr9lv2test::runOneBlock (plugin);
            pumpMessagesUntil ([] { return false; }, 20);
            kr9lv2test::runOneBlock (plugin);
            EXPECT_EQ (kr9lv2test::valueOf (plugin, "bypass"), round % 2 == 0 ? 1.0f : 0.0f);

            window.clearContentComponent(); // deletes the editor, as closing a plug-in window does
        }

        EXPECT_EQ (plugin.getActiveEditor(), nullptr);
        pumpMessagesUntil ([] { return false; }, 20);
    }

    plugin.releaseResources();
}
