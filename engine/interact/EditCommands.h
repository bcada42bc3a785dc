#pragma once
// The edit commands of the view's menus, tool bars and context menu reach the stream operations
// through zp7126; zp7211 tells the view whether the document holds any element. Both are engine
// exports (Delvane.h); this header only names the command table's answers.

#include <cstdint>

enum EditCommandResult : uint8_t {
    EditNothingDone = 0,
    EditRepaint = 1,
    EditRepaintAndModified = 2,
};
