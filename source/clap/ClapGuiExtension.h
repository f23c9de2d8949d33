#pragma once

#include "clap/abi/Extensions.h"

namespace ostrel_clap
{
// The plug-in's side of clap.gui, and of the host's reports on the
// descriptors and timers that drive the framework's message loop.
extern const clap::clap_plugin_gui_t guiExtension;
extern const clap::clap_plugin_posix_fd_support_t posixFdExtension;
extern const clap::clap_plugin_timer_support_t timerExtension;
} // namespace ostrel_clap
