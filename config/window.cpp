/*
 * Defines the main window's starting state: centred at 1280 x 840 logical pixels, and resizable
 * down to 960 x 640.
 */
#include "config/app_config.h"

namespace tavrine::config {

// Designated initializers must stay in the order the struct declares its fields.
const WindowConfig kMainWindow = {
    .label = "main",
    .page = "/index.html",
    .title = "Tavrine \u2014 Personal Finance & Investments",
    .width = 1280,
    .height = 840,
    .min_width = 960,
    .min_height = 640,
    .centred = true,
    .resizable = true,
    .decorated = true,
    .visible = true,
    .focused = true,
    .fullscreen = false,
    .maximized = false,
    .always_on_top = false,
    .skip_taskbar = false,
};

}  // namespace tavrine::config
