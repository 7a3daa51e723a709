/*
 * Constant tables that set what the page may ask of the desktop layer: the operations granted per
 * module, the URL patterns for the opener, and the modules refused with a reason. Each table is
 * paired with a count that readers need to walk it, because the header declares the arrays without
 * a size. A module belongs either among the granted ones or among the refused ones.
 */
#include "config/app_config.h"

namespace tavrine::config {

// The page may ask these of the desktop layer, as "<module>:<operation>". Queries are allowed;
// of the operations that change a window only toggling maximize is. Nothing else is permitted.
const PermittedModule kPermittedOperations[] = {
    {"app",
     {"bundle_type", "identifier", "name", "version", "framework_version", "supports_multiple_windows",
      "register_listener", "remove_listener"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"image", {"new", "from_bytes", "from_path", "rgba", "size"}},
    {"menu",
     {"new", "create_default", "get", "append", "prepend", "insert", "remove", "remove_at", "items", "popup",
      "text", "set_text", "set_icon", "set_accelerator", "set_enabled", "is_enabled", "set_checked",
      "is_checked", "set_as_app_menu", "set_as_window_menu", "set_as_window_list_menu", "set_as_help_menu"}},
    {"opener", {"open_url", "reveal_item_in_dir"}},
    {"path",
     {"resolve", "resolve_directory", "normalize", "join", "dirname", "basename", "extname", "is_absolute"}},
    {"resources", {"close"}},
    {"tray",
     {"new", "get_by_id", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_template",
      "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
      "set_visible"}},
    {"webview", {"get_all", "position", "size", "toggle_devtools"}},
    {"window",
     {"get_all", "current_monitor", "primary_monitor", "available_monitors", "monitor_from_point",
      "cursor_position", "inner_position", "outer_position", "inner_size", "outer_size", "scale_factor", "theme",
      "title", "is_always_on_top", "is_closable", "is_decorated", "is_enabled", "is_focused", "is_fullscreen",
      "is_maximizable", "is_maximized", "is_minimizable", "is_minimized", "is_resizable", "is_visible",
      "activity_name", "scene_identifier", "toggle_maximize"}},
};
// Computed here, where the full array type is known, so a new row is counted without further
// edits. It counts modules, not operations.
const std::size_t kPermittedModuleCount = sizeof kPermittedOperations / sizeof kPermittedOperations[0];

// Each pattern fixes the scheme and leaves the rest open, so any https URL matches the last one,
// while a file: URL matches none.
const char* const kOpenerScope[] = {"mailto:*", "tel:*", "http://*", "https://*"};
const std::size_t kOpenerScopeCount = sizeof kOpenerScope / sizeof kOpenerScope[0];

// Desktop notifications are sent by the back end's own command, never by the page.
const RefusedModule kRefusedModules[] = {
    {"notification", "desktop notifications are sent by the application itself, not by the page"},
};
// One row at present; the count follows the table when modules are added.
const std::size_t kRefusedModuleCount = sizeof kRefusedModules / sizeof kRefusedModules[0];

}  // namespace tavrine::config
