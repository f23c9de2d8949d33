#pragma once

#include <atomic>

// Raw (denormalised) parameter values the engine reads once per sub-block.
// The pointers come from the parameter tree and outlive the engine.
struct EngineParameters
{
    std::atomic<float>* rate = nullptr;
    std::atomic<float>* depth = nullptr;
    std::atomic<float>* spread = nullptr;
    std::atomic<float>* swirl = nullptr;
    std::atomic<float>* width = nullptr;
    std::atomic<float>* lush = nullptr;
    std::atomic<float>* mix = nullptr;
    std::atomic<float>* output = nullptr;
    std::atomic<float>* bloom = nullptr;
    std::atomic<float>* bloomOn = nullptr;
    std::atomic<float>* split[3] {};
    std::atomic<float>* amount[4] {};
};
