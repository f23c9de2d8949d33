#include <gtest/gtest.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstunits.h>
#include <pluginterfaces/vst/vsttypes.h>

#include <dlfcn.h>

#include <array>
#include <cstring>
#include <string>

using namespace Steinberg;

namespace
{
using Words = std::array<uint32, 4>;

// The identifiers as the Windows GUID layout gives them: Data1 (4 bytes) and
// Data2, Data3 (2 bytes each) little-endian, then 8 bytes in order.
constexpr std::array<uint8, 8> windowsHeadProcessor{ 0x01, 0xEF, 0xCD, 0xAB, 0x82, 0x91, 0xEB, 0xFA };
constexpr std::array<uint8, 8> windowsHeadController{ 0x01, 0xEF, 0xCD, 0xAB, 0x34, 0x12, 0xCD, 0xAB };

// The SDK builds a class id from four 32-bit words l1..l4 with INLINE_UID.
// With the Windows layout (COM_COMPATIBLE) l1 is stored little-endian, l2 as
// its high 16 bits then its low 16 bits, each little-endian, and l3, l4
// big-endian. Elsewhere, Linux included, all four words are stored
// big-endian. So the words are the common ground to compare.
Words wordsFromWindowsLayout (const std::array<uint8, 8>& head, const char* manufacturer, const char* plugin)
{
    auto le32 = [] (const uint8* b)
    { return uint32 (b[0]) | uint32 (b[1]) << 8 | uint32 (b[2]) << 16 | uint32 (b[3]) << 24; };
    auto le16 = [] (const uint8* b) { return uint32 (b[0]) | uint32 (b[1]) << 8; };
    auto code = [] (const char* c)
    {
        return uint32 (uint8 (c[0])) << 24 | uint32 (uint8 (c[1])) << 16 | uint32 (uint8 (c[2])) << 8 |
               uint32 (uint8 (c[3]));
    };

    return { le32 (head.data()), le16 (head.data() + 4) << 16 | le16 (head.data() + 6), code (manufacturer),
             code (plugin) };
}

Words wordsFromLinuxUid (const TUID uid)
{
    Words words{};

    for (size_t w = 0; w < 4; ++w)
        for (size_t b = 0; b < 4; ++b)
            words[w] = words[w] << 8 | uint8 (uid[w * 4 + b]);

    return words;
}

std::string fromUtf16 (const char16* text)
{
    std::string result;

    for (; *text != 0; ++text)
        result += *text < 0x80 ? char (*text) : '?';

    return result;
}

class ModuleFactory : public ::testing::Test
{
protected:
    void SetUp () override
    {
        handle = dlopen (OSTREL_VST3_MODULE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE (handle, nullptr) << dlerror();

        auto moduleEntry = reinterpret_cast<bool (*) (void*)> (dlsym (handle, "ModuleEntry"));
        moduleExit = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit"));
        auto getFactory = reinterpret_cast<IPluginFactory*(PLUGIN_API*) ()> (dlsym (handle, "GetPluginFactory"));

        ASSERT_NE (moduleEntry, nullptr);
        ASSERT_NE (moduleExit, nullptr);
        ASSERT_NE (getFactory, nullptr);
        ASSERT_TRUE (moduleEntry (handle));
        entered = true;

        factory = getFactory();
        ASSERT_NE (factory, nullptr);
        ASSERT_EQ (factory->queryInterface (IPluginFactory2_iid, reinterpret_cast<void**> (&factory2)), kResultOk);
        ASSERT_EQ (factory->queryInterface (IPluginFactory3_iid, reinterpret_cast<void**> (&factory3)), kResultOk);
    }

    void TearDown () override
    {
        for (auto* object :
             { static_cast<FUnknown*> (factory3), static_cast<FUnknown*> (factory2), static_cast<FUnknown*> (factory) })
            if (object != nullptr)
                object->release();

        if (entered)
            EXPECT_TRUE (moduleExit());

        if (handle != nullptr)
            dlclose (handle);
    }

    void* handle = nullptr;
    bool (*moduleExit)() = nullptr;
    bool entered = false;
    IPluginFactory* factory = nullptr;
    IPluginFactory2* factory2 = nullptr;
    IPluginFactory3* factory3 = nullptr;
};
} // namespace

TEST_F (ModuleFactory, describesTheVendorWithoutWebAddressOrEmail)
{
    PFactoryInfo info;
    ASSERT_EQ (factory->getFactoryInfo (&info), kResultOk);

    EXPECT_STREQ (info.vendor, "Tamrow Audio");
    EXPECT_STREQ (info.url, "");
    EXPECT_STREQ (info.email, "");
    EXPECT_EQ (info.flags, PFactoryInfo::kUnicode);
}

TEST_F (ModuleFactory, registersProcessorThenControllerWithTheSameDescription)
{
    ASSERT_EQ (factory->countClasses(), 2);

    const char* categories[] = { "Audio Module Class", "Component Controller Class" };

    for (int32 index = 0; index < 2; ++index)
    {
        SCOPED_TRACE (categories[index]);
        PClassInfo2 info;
        ASSERT_EQ (factory2->getClassInfo2 (index, &info), kResultOk);

        EXPECT_STREQ (info.category, categories[index]);
        EXPECT_STREQ (info.name, "Ostrel Veruri");
        EXPECT_EQ (info.cardinality, 0x7FFFFFFF);
        EXPECT_EQ (info.classFlags, 0u);
        EXPECT_STREQ (info.subCategories, "Fx|Modulation");
        EXPECT_STREQ (info.vendor, "Tamrow Audio");
        EXPECT_STREQ (info.version, "0.5.2");
        // The SDK inside JUCE 7.0.5 is 3.7.2; the wrapper reports that.
        EXPECT_STREQ (info.sdkVersion, kVstVersionString);
        EXPECT_STREQ (info.sdkVersion, "VST 3.7.2");

        PClassInfoW wide;
        ASSERT_EQ (factory3->getClassInfoUnicode (index, &wide), kResultOk);
        EXPECT_EQ (fromUtf16 (wide.name), "Ostrel Veruri");
        EXPECT_EQ (fromUtf16 (wide.vendor), "Tamrow Audio");
        EXPECT_EQ (std::memcmp (wide.cid, info.cid, sizeof (TUID)), 0);
    }
}

TEST_F (ModuleFactory, classIdsComeFromTheManufacturerAndPluginCodes)
{
    PClassInfo processor, controller;
    ASSERT_EQ (factory->getClassInfo (0, &processor), kResultOk);
    ASSERT_EQ (factory->getClassInfo (1, &controller), kResultOk);

    EXPECT_EQ (wordsFromLinuxUid (processor.cid), wordsFromWindowsLayout (windowsHeadProcessor, "Tssl", "Ostl"));
    EXPECT_EQ (wordsFromLinuxUid (controller.cid), wordsFromWindowsLayout (windowsHeadController, "Tssl", "Ostl"));

    // On Linux the last eight bytes read as the two codes, first character first.
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (processor.cid) + 8, 8), "TsslOstl");
}

TEST_F (ModuleFactory, handsOutTheSameFactoryWithAReferencePerCall)
{
    auto getFactory = reinterpret_cast<IPluginFactory*(PLUGIN_API*) ()> (dlsym (handle, "GetPluginFactory"));
    auto* second = getFactory();

    ASSERT_NE (second, nullptr);
    EXPECT_EQ (second, factory);
    second->release();
}

// The program list a host reads from the controller's unit information, with
// component and controller connected as a host connects them.
TEST_F (ModuleFactory, controllerPublishesOneProgramNamedDefault)
{
    PClassInfo processorClass, controllerClass;
    ASSERT_EQ (factory->getClassInfo (0, &processorClass), kResultOk);
    ASSERT_EQ (factory->getClassInfo (1, &controllerClass), kResultOk);

    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    ASSERT_EQ (factory->createInstance (processorClass.cid, Vst::IComponent_iid, reinterpret_cast<void**> (&component)),
               kResultOk);
    ASSERT_EQ (
        factory->createInstance (controllerClass.cid, Vst::IEditController_iid, reinterpret_cast<void**> (&controller)),
        kResultOk);
    ASSERT_EQ (component->initialize (nullptr), kResultOk);
    ASSERT_EQ (controller->initialize (nullptr), kResultOk);

    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    ASSERT_EQ (component->queryInterface (Vst::IConnectionPoint_iid, reinterpret_cast<void**> (&componentPoint)),
               kResultOk);
    ASSERT_EQ (controller->queryInterface (Vst::IConnectionPoint_iid, reinterpret_cast<void**> (&controllerPoint)),
               kResultOk);
    componentPoint->connect (controllerPoint);
    controllerPoint->connect (componentPoint);

    Vst::IUnitInfo* units = nullptr;
    ASSERT_EQ (controller->queryInterface (Vst::IUnitInfo_iid, reinterpret_cast<void**> (&units)), kResultOk);
    ASSERT_EQ (units->getProgramListCount(), 1);

    Vst::ProgramListInfo list{};
    ASSERT_EQ (units->getProgramListInfo (0, list), kResultOk);
    EXPECT_EQ (list.programCount, 1);

    Vst::String128 name{};
    ASSERT_EQ (units->getProgramName (list.id, 0, name), kResultOk);
    EXPECT_EQ (fromUtf16 (name), "Default");

    units->release();
    controllerPoint->disconnect (componentPoint);
    componentPoint->disconnect (controllerPoint);
    controllerPoint->release();
    componentPoint->release();
    controller->terminate();
    component->terminate();
    controller->release();
    component->release();
}
