// src/tool: the commands of qdxtool, in the order `qdxtool --help` lists them. A command is one file,
// tool/cmd_NAME.cpp, defining `void register_NAME(CLI::App& app)` (see tool/tool_common.h); adding one is
// that file and its line here.
#pragma once

#include <CLI/CLI.hpp>

#define QDXTOOL_COMMANDS(X) \
  X(new)                    \
  X(info)                   \
  X(check)                  \
  X(report)                 \
  X(read)                   \
  X(write)                  \
  X(clone)                  \
  X(verify)                 \
  X(export)                 \
  X(import)                 \
  X(diff)                   \
  X(detect)

namespace tool {
#define QDXTOOL_DECLARE_COMMAND(name) void register_##name(CLI::App& app);
QDXTOOL_COMMANDS(QDXTOOL_DECLARE_COMMAND)
#undef QDXTOOL_DECLARE_COMMAND
}  // namespace tool
