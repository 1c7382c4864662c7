// The program list a host reads from the component's unit interface. The
// framework's host only lists programs behind a program-change parameter,
// which a single program does not get, so this asks the interface directly.

#include "HostedFixture.h"

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

namespace
{
juce::String fromString128 (const Steinberg::Vst::String128& text)
{
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
}

// The component interface of a hosted VST3 instance.
Steinberg::Vst::IComponent* componentOf (juce::AudioPluginInstance& instance)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        void* component = nullptr;
    } visitor;

    instance.getExtensions (visitor);
    return static_cast<Steinberg::Vst::IComponent*> (visitor.component);
}

struct UnitInfoRef
{
    explicit UnitInfoRef (Steinberg::Vst::IComponent& component)
    {
        void* object = nullptr;
        if (component.queryInterface (Steinberg::Vst::IUnitInfo_iid, &object) == Steinberg::kResultOk)
            units = static_cast<Steinberg::Vst::IUnitInfo*> (object);
    }

    ~UnitInfoRef()
    {
        if (units != nullptr)
            units->release();
    }

    Steinberg::Vst::IUnitInfo* units = nullptr;
};
} // namespace

TEST (HostedPrograms, OneProgramNamedDefaultInTheRootUnit)
{
    auto loaded = kr9test::loadBuiltBundle();
    ASSERT_NE (loaded, nullptr);
    auto* component = componentOf (*loaded->instance);
    ASSERT_NE (component, nullptr);

    UnitInfoRef ref (*component);
    ASSERT_NE (ref.units, nullptr);
    auto& units = *ref.units;

    ASSERT_EQ (units.getUnitCount(), 1);
    Steinberg::Vst::UnitInfo unit {};
    ASSERT_EQ (units.getUnitInfo (0, unit), Steinberg::kResultTrue);
    EXPECT_EQ (fromString128 (unit.name), juce::String ("Root Unit"));

    ASSERT_EQ (units.getProgramListCount(), 1);
    Steinberg::Vst::ProgramListInfo list {};
    ASSERT_EQ (units.getProgramListInfo (0, list), Steinberg::kResultTrue);
    EXPECT_EQ (fromString128 (list.name), juce::String ("Factory Presets"));
    EXPECT_EQ (unit.programListId, list.id);
    ASSERT_EQ (list.programCount, 1);

    Steinberg::Vst::String128 name {};
    ASSERT_EQ (units.getProgramName (list.id, 0, name), Steinberg::kResultTrue);
    EXPECT_EQ (fromString128 (name), juce::String ("Default"));

    // A single program needs no program-change parameter: only the pedal's
    // four and the host bypass are listed.
    EXPECT_EQ (loaded->instance->getParameters().size(), 5);
}
