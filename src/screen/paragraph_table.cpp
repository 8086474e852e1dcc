#include "screen/paragraph_table.h"

#include <new>
#include <string>

#include "platform/console.h"
#include "screen/paragraph.h"

std::unique_ptr<ParagraphTable> ParagraphTable::load(std::span<const paragraph_slot> slots, const char* who) {
    std::unique_ptr<ParagraphTable> t(new (std::nothrow) ParagraphTable(slots));
    std::size_t total = 0;
    for (const paragraph_slot& s : slots) total += static_cast<std::size_t>(s.rows > 0 ? s.rows : 0);
    if (t) {
        t->rows_.reset(new (std::nothrow) text_row[total > 0 ? total : 1]());
        t->first_.reset(new (std::nothrow) std::size_t[slots.size() + 1]);
        t->count_.reset(new (std::nothrow) std::int16_t[slots.size() + 1]);
    }
    if (!t || !t->rows_ || !t->first_ || !t->count_) {
        platform::cputs(("\nmalloc error in " + std::string(who) + "\n").c_str());
        platform::getch();
        platform::exit_program(0);
    }
    std::size_t at = 0;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        t->first_[i] = at;
        at += static_cast<std::size_t>(slots[i].rows > 0 ? slots[i].rows : 0);
    }
    t->reload();
    return t;
}

void ParagraphTable::reload() {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const paragraph_slot& s = slots_[i];
        count_[i] = 0;
        if (s.rows <= 0) continue;
        const int n = retrieve_paragraph(s.index, s.name, rows(i), s.rows);
        count_[i] = static_cast<std::int16_t>(n < 0 ? 0 : n > s.rows ? s.rows : n);
    }
}
