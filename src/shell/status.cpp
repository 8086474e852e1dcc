#include "shell/status.h"

status_record current_status{};
