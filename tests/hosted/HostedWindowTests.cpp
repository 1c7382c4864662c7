// The bundle's editor opened by a host inside a real top-level window.
// Needs an X display: ctest runs it through tools/with-xvfb.sh.

#include "HostedFixture.h"
#include "XWindowProbe.h"
#include "MessagePump.h"

#include <atomic>
#include <cmath>
#include <thread>

using kr9test::pumpMessagesUntil;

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

TEST (HostedEditorWindow, OpensAndClosesAHundredTimesWhileAudioRuns)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no X display (ctest runs this under tools/with-xvfb.sh)";

    auto loaded = kr9test::loadBuiltBundle();
    ASSERT_NE (loaded, nullptr);
    auto& plugin = *loaded->instance;
    plugin.prepareToPlay (44100.0, 256);

    // The audio thread a DAW keeps running while its user opens and closes the
    // plug-in window; it counts blocks and any sample that is not finite.
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 }, nonFinite { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (3);
        while (! stop.load())
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, random.nextFloat() - 0.5f);
            plugin.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        nonFinite.fetch_add (1);
            blocks.fetch_add (1);
        }
    });

    auto& params = plugin.getParameters();
    for (int round = 0; round < 100; ++round)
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

            // Automation arrives while the window is up; the bypass watcher and the
            // knobs follow it on the message thread.
            params[round % 3]->setValueNotifyingHost ((float) (round % 10) / 9.0f);
            params[3]->setValueNotifyingHost (round % 7 == 0 ? 1.0f : 0.0f);
            pumpMessagesUntil ([] { return false; }, 4);

            EXPECT_EQ (editor->getWidth(), 280);
            EXPECT_EQ (editor->getHeight(), 400);
            window.clearContentComponent();
        }

        EXPECT_EQ (plugin.getActiveEditor(), nullptr);
    }

    stop.store (true);
    audio.join();
    EXPECT_GT (blocks.load(), 0);
    EXPECT_EQ (nonFinite.load(), 0);
    plugin.releaseResources();
}
