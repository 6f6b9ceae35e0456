#include "build_config.h"
