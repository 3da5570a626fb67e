#pragma once
/// The command table moved to core so that every area can register commands; this name stays for
/// the driver's own sources.
#include "engine/core/DriverCommands.h"
