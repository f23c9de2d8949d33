// Any bytes as a whole component state, handed to the instrumented VST3
// module as a host restores a project: the framework's wrapper parses its
// trailer first, then the plug-in its block, then the controller follows.
// Each input goes in once through a stream that tells its size and once
// through one that does not (the wrapper reads those differently). After
// every input: every parameter the controller reports is a finite value in
// 0 ... 1 (the switch exactly 0 or 1), and the state the module then saves
// restores to the same values.
#include "FuzzSupport.h"

#include "BufferStream.h"
#include "ModuleHost.h"

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using namespace module_host;

// Loaded once and never unloaded: the module keeps its state until exit.
HostedModule* module = nullptr;
ParameterIds ids;

std::vector<double> controllerValues ()
{
    std::vector<double> values;
    for (const auto id : ids.automatable)
        values.push_back (module->controller->getParamNormalized (id));
    return values;
}

void restore (const std::vector<char>& bytes, bool offerSize)
{
    BufferStream forComponent (bytes, offerSize), forController (bytes, offerSize);
    module->component->setState (&forComponent);
    module->controller->setComponentState (&forController);
}

void checkValues ()
{
    Vst::ParamID bloomOn = 0;
    for (int32 i = 0; i < module->controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info{};
        module->controller->getParameterInfo (i, info);
        if (info.stepCount == 1 && (info.flags & Vst::ParameterInfo::kIsBypass) == 0)
            bloomOn = info.id;
    }

    for (const auto id : ids.automatable)
    {
        const auto value = module->controller->getParamNormalized (id);
        FUZZ_CHECK (std::isfinite (value) && value >= 0.0 && value <= 1.0, "parameter " + std::to_string (id));
        if (id == bloomOn)
            FUZZ_CHECK (value == 0.0 || value == 1.0, "the switch holds 0 or 1");
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    isolateHome();
    module = new HostedModule();
    const auto error = module->load (OSTREL_VST3_MODULE);
    FUZZ_CHECK (error.empty(), error);
    ids = module->parameterIds();
    FUZZ_CHECK (ids.automatable.size() == 17, "seventeen parameters");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const std::vector<char> bytes (reinterpret_cast<const char*> (data), reinterpret_cast<const char*> (data) + size);

    for (const auto offerSize : { true, false })
    {
        restore (bytes, offerSize);
        checkValues();

        BufferStream saved;
        FUZZ_CHECK (module->component->getState (&saved) == kResultOk, "the module saves its state");
        const auto held = controllerValues();
        restore (saved.data(), true);
        const auto again = controllerValues();
        for (size_t i = 0; i < held.size(); ++i)
            FUZZ_CHECK (std::abs (again[i] - held[i]) <= 1e-6, "a saved state restores unchanged");
    }

    return 0;
}
