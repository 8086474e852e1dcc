// The paragraphs a screen shows from rows in memory (menu items, headers, help texts held
// in rows), described as data: a table of index file, paragraph name and the rows the
// screen holds for it. Each screen module exposes its table, loads it once at start-up
// through ParagraphTable, and the data-file test checks every entry against the supplied
// paragraph files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "screen/rows.h"

struct paragraph_slot {
    const char* index;  // the index of the paragraph file, "mlox_scr.ind"
    const char* name;
    int rows;           // rows the screen holds; a longer paragraph keeps its first rows
};

// The rows of every slot of a table, in the table's order (a slot is addressed by its
// position, usually an enumeration of the module's own).
class ParagraphTable {
public:
    // Allocates the rows of every slot and retrieves each paragraph (a missing paragraph
    // has no rows). When the memory cannot be had, "malloc error in <who>" is written on the
    // console, a key is waited for and the program ends, as for every start-up allocation.
    static std::unique_ptr<ParagraphTable> load(std::span<const paragraph_slot> slots, const char* who);

    // Retrieves every paragraph again (the rows changed since are overwritten).
    void reload();

    std::size_t size() const { return slots_.size(); }
    const paragraph_slot& slot(std::size_t i) const { return slots_[i]; }
    text_row* rows(std::size_t i) { return rows_.get() + first_[i]; }
    const text_row* rows(std::size_t i) const { return rows_.get() + first_[i]; }
    // The rows retrieved, at most the slot's rows.
    std::int16_t count(std::size_t i) const { return count_[i]; }

private:
    explicit ParagraphTable(std::span<const paragraph_slot> slots) : slots_(slots) {}

    std::span<const paragraph_slot> slots_;
    std::unique_ptr<text_row[]> rows_;
    std::unique_ptr<std::size_t[]> first_;
    std::unique_ptr<std::int16_t[]> count_;
};
