// Reads the bundle's VST3 factory straight from the module, as a host's
// scanner does, with nothing but the SDK's interface declarations.

#include "ClapLibrary.h"
#include "Vst3ModuleEntry.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/vsttypes.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace
{
using namespace Steinberg;

using ClassId = std::array<unsigned char, 16>;

struct ExpectedClass
{
    const char* category;
    TUID id;
};

// The framework derives both IDs from two fixed words plus the manufacturer
// code "Quel" and the plug-in code "Kr90". An ID is four words, whose bytes
// each platform lays out as the SDK's macro does (on Windows in COM's GUID
// order), so hosts everywhere read the same four words.
const ExpectedClass expectedClasses[] {
    { "Audio Module Class", INLINE_UID (0xABCDEF01, 0x9182FAEB, 0x5175656C, 0x4B723930) },
    { "Component Controller Class", INLINE_UID (0xABCDEF01, 0x1234ABCD, 0x5175656C, 0x4B723930) },
};

constexpr const char* pluginName = "KR-9 Reverb";
constexpr const char* vendor = "Quelmar Pedals";
constexpr const char* version = "1.0.0";
constexpr const char* subCategories = "Fx";
// The version string of the VST3 SDK that ships inside the framework we build
// with (3.7.2 in JUCE 7, 3.7.12 in JUCE 8); the module reports the SDK it was
// compiled against.
constexpr const char* sdkVersion = kVstVersionString;

// JUCE 8's client lists a third class after the pedal's two, the plug-in
// compatibility class, through which a host learns which older plug-ins this
// one replaces (none here).
#if KR9_JUCE_MAJOR_VERSION >= 8
constexpr int frameworkClasses = 1;
#else
constexpr int frameworkClasses = 0;
#endif
constexpr int32 allClasses = (int32) std::size (expectedClasses) + frameworkClasses;

ClassId idOf (const TUID cid)
{
    ClassId id;
    std::memcpy (id.data(), cid, id.size());
    return id;
}

std::u16string utf16 (const char16* text)
{
    return std::u16string (reinterpret_cast<const char16_t*> (text));
}

std::u16string utf16 (const char* ascii)
{
    return std::u16string (ascii, ascii + std::strlen (ascii));
}

class Vst3Factory : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        std::string reason;
        handle = kr9clap::library::open (KR9_MODULE_BINARY, reason);
        ASSERT_NE (handle, nullptr) << reason;
        ASSERT_TRUE (kr9test::vst3module::enter (handle, entered));

        auto getFactory = reinterpret_cast<IPluginFactory* (PLUGIN_API*) ()> (kr9clap::library::symbol (handle, "GetPluginFactory"));
        ASSERT_NE (getFactory, nullptr) << "GetPluginFactory is not exported";
        factory = getFactory();
        ASSERT_NE (factory, nullptr);
    }

    static void TearDownTestSuite()
    {
        if (factory != nullptr)
            factory->release();
        if (entered)
            kr9test::vst3module::leave (handle);
        if (handle != nullptr)
            kr9clap::library::close (handle);
        factory = nullptr;
        entered = false;
        handle = nullptr;
    }

    void SetUp() override
    {
        if (factory == nullptr)
            GTEST_FAIL() << "the module's factory could not be obtained";
    }

    // Each newer factory interface, queried by its 16-byte ID.
    template <typename Interface>
    static Interface* query (const TUID iid)
    {
        void* object = nullptr;
        if (factory->queryInterface (iid, &object) != kResultOk)
            return nullptr;
        return static_cast<Interface*> (object);
    }

    static inline void* handle = nullptr;
    static inline bool entered = false;
    static inline IPluginFactory* factory = nullptr;
};
} // namespace

TEST_F (Vst3Factory, FactoryInfo)
{
    PFactoryInfo info {};
    ASSERT_EQ (factory->getFactoryInfo (&info), kResultOk);
    EXPECT_STREQ (info.vendor, vendor);
    EXPECT_STREQ (info.url, "");
    EXPECT_STREQ (info.email, "");
    EXPECT_EQ (info.flags, 16); // strings are Unicode
    EXPECT_EQ (factory->countClasses(), allClasses);
}

TEST_F (Vst3Factory, ClassesInAllThreeInfoVersions)
{
    auto* factory2 = query<IPluginFactory2> (IPluginFactory2_iid);
    auto* factory3 = query<IPluginFactory3> (IPluginFactory3_iid);
    ASSERT_NE (factory2, nullptr);
    ASSERT_NE (factory3, nullptr);

    for (int32 index = 0; index < (int32) std::size (expectedClasses); ++index)
    {
        const auto& expected = expectedClasses[index];
        SCOPED_TRACE (expected.category);

        PClassInfo info {};
        ASSERT_EQ (factory->getClassInfo (index, &info), kResultOk);
        EXPECT_EQ (idOf (info.cid), idOf (expected.id));
        EXPECT_EQ (info.cardinality, 0x7FFFFFFF);
        EXPECT_STREQ (info.category, expected.category);
        EXPECT_STREQ (info.name, pluginName);

        PClassInfo2 info2 {};
        ASSERT_EQ (factory2->getClassInfo2 (index, &info2), kResultOk);
        EXPECT_EQ (idOf (info2.cid), idOf (expected.id));
        EXPECT_EQ (info2.cardinality, 0x7FFFFFFF);
        EXPECT_STREQ (info2.category, expected.category);
        EXPECT_STREQ (info2.name, pluginName);
        EXPECT_EQ (info2.classFlags, 0u);
        EXPECT_STREQ (info2.subCategories, subCategories);
        EXPECT_STREQ (info2.vendor, vendor);
        EXPECT_STREQ (info2.version, version);
        EXPECT_STREQ (info2.sdkVersion, sdkVersion);

        PClassInfoW infoW {};
        ASSERT_EQ (factory3->getClassInfoUnicode (index, &infoW), kResultOk);
        EXPECT_EQ (idOf (infoW.cid), idOf (expected.id));
        EXPECT_EQ (infoW.cardinality, 0x7FFFFFFF);
        EXPECT_STREQ (infoW.category, expected.category);
        EXPECT_EQ (utf16 (infoW.name), utf16 (pluginName));
        EXPECT_EQ (infoW.classFlags, 0u);
        EXPECT_STREQ (infoW.subCategories, subCategories);
        EXPECT_EQ (utf16 (infoW.vendor), utf16 (vendor));
        EXPECT_EQ (utf16 (infoW.version), utf16 (version));
        EXPECT_EQ (utf16 (infoW.sdkVersion), utf16 (sdkVersion));
    }

    for (int32 index = (int32) std::size (expectedClasses); index < allClasses; ++index)
    {
        PClassInfo2 info2 {};
        ASSERT_EQ (factory2->getClassInfo2 (index, &info2), kResultOk);
        EXPECT_STREQ (info2.category, "Plugin Compatibility Class");
        EXPECT_STREQ (info2.name, pluginName);
        EXPECT_STREQ (info2.vendor, vendor);
        EXPECT_STREQ (info2.version, version);
    }

#if KR9_FACTORY_ANSWERS_PAST_THE_LAST
    // Asked only where the framework's factory answers it safely (see the
    // CMakeLists).
    PClassInfo beyond {};
    EXPECT_NE (factory->getClassInfo (allClasses, &beyond), kResultOk);
#endif

    factory3->release();
    factory2->release();
}
