// Where the data files are kept when ZARIN= names no directory: the user's configuration
// directory, $XDG_CONFIG_HOME/zarin/ (~/.config/zarin/), made private on first start.
#pragma once

#include <string>

namespace zarin {

// The directory, ending in "/", made with mode 0700 (and so are the parents it lacks); empty
// when neither an absolute XDG_CONFIG_HOME nor HOME is set.
std::string user_data_directory(const char* xdg_config_home, const char* home);

}  // namespace zarin
