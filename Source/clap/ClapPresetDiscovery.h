#pragma once

// CLAP 1.2's preset discovery factory: one provider, whose one location is
// the plug-in itself, holding the factory presets, each under its key.
const void* kr9ClapPresetDiscoveryFactory();

// The provider's id, and the pedal's plug-in id its presets are for.
inline constexpr char kr9ClapPresetProviderId[] = "com.quelmar-pedals.kr9-reverb.factory-presets";
inline constexpr char kr9ClapPluginId[] = "com.quelmar-pedals.kr9-reverb";
