#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    // The GUI classes need the message manager; this thread becomes the message thread.
    class JuceGuiEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override { gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
        void TearDown() override { gui.reset(); }

    private:
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
    };
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceGuiEnvironment);
    return RUN_ALL_TESTS();
}
