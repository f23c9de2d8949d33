#pragma once

#include "dsp/engine/EngineKernels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

// Whether the tests run the set of that name. OSTREL_TEST_KERNELS, when set,
// lists the sets to run, comma-separated; "floor" names the narrowest vector
// set this processor runs and "widest" the widest (the Windows build's tests
// under Wine run just those two).
inline bool kernelsChosenForTests (const EngineKernels& set)
{
    const auto* chosen = std::getenv ("OSTREL_TEST_KERNELS");

    if (chosen == nullptr || *chosen == 0)
        return true;

    const auto runnable = runnableKernels();
    const auto* widest = runnable.sets[0];
    const auto* floor = runnable.count > 1 ? runnable.sets[runnable.count - 2] : runnable.sets[0];
    std::istringstream list (chosen);

    for (std::string name; std::getline (list, name, ',');)
        if (name == set.name || (name == "floor" && &set == floor) || (name == "widest" && &set == widest))
            return true;

    return false;
}

// The names of every kernel set this build compiled, for tests that run at
// each; a set this processor cannot run is skipped where it is used.
inline std::vector<std::string> compiledKernelNames()
{
    std::vector<std::string> names;

    for (const auto* set : compiledKernels())
        names.emplace_back (set->name);

    return names;
}

// The set of that name, or a skip of the current test.
#define OSTREL_KERNELS_OR_SKIP(kernelsVariable, name)                                   \
    const auto* kernelsVariable = kernelsNamed (std::string (name).c_str());           \
    if (kernelsVariable == nullptr)                                                     \
        GTEST_SKIP() << "this processor does not run the " << (name) << " kernels";     \
    if (! kernelsChosenForTests (*kernelsVariable))                                     \
        GTEST_SKIP() << "OSTREL_TEST_KERNELS leaves out the " << (name) << " kernels"
