#pragma once
// The tool's main window on the test LAN, for the system tests that drive it against the
// simulator.

#include "support/tool_window.h"
#include "test_lan.h"

namespace netvora::systemtest {

using test::ToolWindow;

} // namespace netvora::systemtest
