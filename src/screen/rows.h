// Text rows: every text shown on the text screen travels as an array of 100-byte rows,
// each a zero-terminated line, plus a row count.
#pragma once

inline constexpr int row_bytes = 100;
using text_row = char[row_bytes];
