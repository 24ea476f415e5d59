// The run sequence: prime the reader, parse, report, release, exit.
#pragma once

[[noreturn]] void loopcost_run();
