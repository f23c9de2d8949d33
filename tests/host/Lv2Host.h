#pragma once

// The built LV2 plug-in loaded with dlopen as an LV2 host loads it, on the
// LV2 headers that ship with the framework.
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <map>
#include <string>

// What a host offers the plug-in when it instantiates it: by default every
// feature the plug-in can use and a largest block of 512 frames. A block
// length of 0 is not offered.
struct Lv2Offer
{
    const char* binary = OSTREL_LV2_BINARY;
    bool uridMap = true;
    bool options = true;
    bool boundedBlockLength = true;
    int32_t maxBlockLength = 512;
    int32_t nominalBlockLength = 0;
};

// The host side: URIDs, the features the plug-in asks for, and one saved
// value (the plug-in stores its whole state under one key).
class Lv2Host
{
public:
    explicit Lv2Host (const Lv2Offer& offer = {})
    {
        handle = dlopen (offer.binary, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return;

        auto entry = reinterpret_cast<const LV2_Descriptor* (*) (uint32_t)> (dlsym (handle, "lv2_descriptor"));
        descriptor = entry != nullptr ? entry (0) : nullptr;
        if (descriptor == nullptr)
            return;

        maxBlock = offer.maxBlockLength;
        nominalBlock = offer.nominalBlockLength;
        size_t option = 0;
        if (maxBlock > 0)
            options[option++] = { LV2_OPTIONS_INSTANCE, 0,        map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
                                  map (LV2_ATOM__Int),  &maxBlock };
        if (nominalBlock > 0)
            options[option++] = { LV2_OPTIONS_INSTANCE, 0,        map (LV2_BUF_SIZE__nominalBlockLength),
                                  sizeof (int32_t),     map (LV2_ATOM__Int), &nominalBlock };
        options[option] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };

        size_t feature = 0;
        if (offer.uridMap)
            features[feature++] = &mapFeatureEntry;
        if (offer.boundedBlockLength)
            features[feature++] = &boundedFeature;
        if (offer.options)
            features[feature++] = &optionsFeature;
        features[feature] = nullptr;

        instance = descriptor->instantiate (descriptor, 48000.0, OSTREL_LV2_BUNDLE, features);
        if (instance != nullptr)
            state = static_cast<const LV2_State_Interface*> (descriptor->extension_data (LV2_STATE__interface));
    }

    ~Lv2Host()
    {
        if (instance != nullptr)
            descriptor->cleanup (instance);
        if (handle != nullptr)
            dlclose (handle);
    }

    bool ready () const { return instance != nullptr && state != nullptr; }

    // The state text the plug-in saves.
    std::string save ()
    {
        saved.clear();
        EXPECT_EQ (state->save (instance, &Lv2Host::store, this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features),
                   LV2_STATE_SUCCESS);
        return saved;
    }

    // Hands the plug-in `text` under the key it saved its state under.
    LV2_State_Status restore (const std::string& text)
    {
        toRetrieve = text;
        return state->restore (instance, &Lv2Host::retrieve, this, 0, features);
    }

    LV2_Handle pluginHandle () const { return instance; }
    const LV2_Descriptor* plugin () const { return descriptor; }
    void* library () const { return handle; }
    const LV2_Feature* mapFeature () const { return &mapFeatureEntry; }

    LV2_URID map (const char* uri)
    {
        const auto [it, added] = urids.emplace (uri, LV2_URID (urids.size() + 1));
        return it->second;
    }

private:
    static LV2_URID mapUri (LV2_URID_Map_Handle self, const char* uri)
    {
        return static_cast<Lv2Host*> (self)->map (uri);
    }

    static LV2_State_Status store (LV2_State_Handle self, uint32_t key, const void* value, size_t size, uint32_t type,
                                   uint32_t)
    {
        auto& host = *static_cast<Lv2Host*> (self);
        if (type != host.map (LV2_ATOM__String) || size == 0)
            return LV2_STATE_ERR_BAD_TYPE;
        host.stateKey = key;
        host.saved.assign (static_cast<const char*> (value), size - 1); // without its terminating zero
        return LV2_STATE_SUCCESS;
    }

    static const void* retrieve (LV2_State_Handle self, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
    {
        auto& host = *static_cast<Lv2Host*> (self);
        if (key != host.stateKey)
            return nullptr;
        *size = host.toRetrieve.size() + 1;
        *type = host.map (LV2_ATOM__String);
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        return host.toRetrieve.c_str();
    }

    std::map<std::string, LV2_URID> urids;
    LV2_URID_Map mapping{ this, &Lv2Host::mapUri };
    int32_t maxBlock = 0, nominalBlock = 0;
    LV2_Options_Option options[3]{};
    LV2_Feature mapFeatureEntry{ LV2_URID__map, &mapping };
    LV2_Feature boundedFeature{ LV2_BUF_SIZE__boundedBlockLength, nullptr };
    LV2_Feature optionsFeature{ LV2_OPTIONS__options, options };
    const LV2_Feature* features[4]{ &mapFeatureEntry, &boundedFeature, &optionsFeature, nullptr };

    void* handle = nullptr;
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle instance = nullptr;
    const LV2_State_Interface* state = nullptr;
    LV2_URID stateKey = 0;
    std::string saved, toRetrieve;
};
