/*
 * Holds the program's identity texts; values are matched by position, so keep the declared order.
 */
#include "config/app_config.h"

namespace tavrine::config {

const Identity kIdentity = {
    "Tavrine",
    "0.1.9",
    "com.tavrine.desktop",
    "Tavrine - 100% Offline, Privacy-First Personal Finance & Investment Tracker for Linux",
    "tavrine",
};

}  // namespace tavrine::config
