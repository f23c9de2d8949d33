#include "PresetFiles.h"

namespace presets
{
juce::MemoryBlock presetFileOf (juce::AudioPluginInstance& plugin)
{
    struct Saver : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { file = client.getPreset(); }
        juce::MemoryBlock file;
    } saver;

    plugin.getExtensions (saver);
    return saver.file;
}

bool loadPresetFile (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& file)
{
    struct Loader : juce::ExtensionsVisitor
    {
        explicit Loader (const juce::MemoryBlock& f) : bytes (f) {}
        void visitVST3Client (const VST3Client& client) override { taken = client.setPreset (bytes); }
        const juce::MemoryBlock& bytes;
        bool taken = false;
    } loader (file);

    plugin.getExtensions (loader);
    return loader.taken;
}
} // namespace presets
