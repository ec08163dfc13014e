#pragma once

#include <array>

// The host table's shape, the same in the window and in quorvel-sweep's
// table.

// The most hosts a table holds.
constexpr int MaxHosts = 256;

// The table's columns, left to right.
enum THostColumn : int {
    SuccessColumn, // echoes answered in the latest sweep
    AttemptColumn, // results in
    MessageColumn, // the latest reply's address or failure text
    HostColumn,
    NoteColumn,
    FillerColumn, // untitled, takes the width left over
    HostColumnCount,
};

// The header texts of the titled columns, UTF-8.
constexpr std::array<const char *, FillerColumn> HostColumnTitles = {"成功", "回数", "メッセージ", "ホスト", "備　考"};

// The slot of the per-row state that belongs to host row `row`: host rows
// count from 1, below the header row; slots from 0.
constexpr int SlotOf(int row) { return row - 1; }
