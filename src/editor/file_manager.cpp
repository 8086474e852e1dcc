/*
 * Offers a menu for editing, viewing, copying, renaming and deleting files. Call_QVZ_editor owns
 * one TextBuffer for the whole visit, lends it to qvz_edit and shows the menu again after each
 * action until the user leaves. The other actions ask for a name, check it, confirm a deletion or
 * an overwrite, and report failures in a box. They return 1 when done and 0 otherwise, which the
 * menu does not use.
 */
#include "editor/file_manager.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "platform/console.h"
#include "platform/files.h"
#include "screen/filename.h"
#include "screen/hypertext.h"
#include "screen/menu.h"
#include "screen/paragraph.h"
#include "screen/paragraph_table.h"
#include "screen/primitives.h"

namespace editor {
namespace {

constexpr int kNameRow = 12, kSecondNameRow = 18, kPickerRow = 10, kPickerColumn = 35;

// Asks for a name on the input line; empty when the user gave none.
std::string ask_name(const char* prompt, int row) {
    char name[20] = {};
    get_file_name(name, sizeof name, prompt, row, kPickerRow, kPickerColumn);
    return name;
}

// The format may hold one or two %s and nothing else; with one, b is passed but ignored. Text
// beyond 159 characters is cut off.
void say(const char* format, const std::string& a, const std::string& b = {}) {
    char text[160];
    std::snprintf(text, sizeof text, format, a.c_str(), b.c_str());
    show_error_box(text);
}

// A link counts by itself, whatever it points to. Deleting and the overwrite question both rely on
// this wider test, not on the one for regular files.
bool exists(const std::string& name) {
    return platform::is_regular_file(name) || platform::is_symbolic_link(name) || platform::is_directory(name);
}

// A name that is no regular file to read: missing, or a directory, a named pipe or a device.
void say_not_a_file(const std::string& name) {
    // Callers come here after is_regular_file has failed. The directory test goes first because a
    // directory has a modification time too; a time on anything else shows that the name exists
    // but is no file to read.
    if (platform::is_directory(name))
        say("\"%s\" cannot be used: %s.", name, platform::file_error_text(EISDIR));
    else if (platform::modification_time(name))
        say("\"%s\" cannot be used: %s.", name, platform::file_error_text(EINVAL));
    else
        say("File \"%s\" does not exist!", name);
}

}  // namespace

std::int16_t view_file() {
    const std::string name = ask_name("Enter Filename to View (<ENTER> for Menu)", kNameRow);
    if (name.empty()) return 0;
    if (!platform::is_regular_file(name)) {
        say_not_a_file(name);
        return 0;
    }
    hypertext_window(-1, -1, name.c_str(), "", 18, 0);
    return 1;
}

std::int16_t delete_file() {
    const std::string name = ask_name("Enter Filename to Delete (<ENTER> for Menu)", kNameRow);
    if (name.empty()) return 0;
    // Lets directories and links through to the question as well; if the deletion then fails, the
    // system's reason is shown.
    if (!exists(name)) {
        say("File \"%s\" does not exist!", name);
        return 0;
    }
    char question[80];
    std::snprintf(question, sizeof question, "Delete \"%s\"?", name.c_str());
    if (ask_yes_no(question, 0) != 1) return 0;
    if (!platform::delete_file(name)) {
        // Saved before the message is built, as the calls in between may change errno.
        const int err = errno;
        say("\"%s\" could not be deleted: %s.", name, platform::file_error_text(err));
        return 0;
    }
    say("File \"%s\" Deleted.", name);
    return 1;
}

// Mode 1 renames and any other value copies. Both take the same path of prompts and checks and
// differ only in their wording and in the final call.
std::int16_t copy_or_rename_file(int mode) {
    const bool rename = mode == 1;
    const std::string from = ask_name(rename ? "Enter Filename to RENAME (<ENTER> for Menu)"
                                             : "Enter Filename to Copy FROM (<ENTER> for Menu)",
                                      kNameRow);
    if (from.empty()) return 0;
    if (!platform::is_regular_file(from)) {
        say_not_a_file(from);
        return 0;
    }
    char prompt[100];
    std::snprintf(prompt, sizeof prompt,
                  rename ? "Enter New Filename For \"%s\" (<ENTER> for Menu)" : "Enter Filename to Copy \"%s\" TO (<ENTER> for Menu)",
                  from.c_str());
    const std::string to = ask_name(prompt, kSecondNameRow);
    if (to.empty()) return 0;
    // The same file under both names (the same name, another name for it, or a link to it)
    // would be emptied by the copy: refused before any question.
    if (platform::same_file(from, to)) {
        say("\"%s\" and \"%s\" are the same file; nothing was done.", from, to);
        return 0;
    }
    // Asked only when the target exists, with no as the default; any answer but yes ends here with
    // both files untouched.
    if (exists(to)) {
        char question[80];
        std::snprintf(question, sizeof question, "Overwrite \"%s\"?", to.c_str());
        if (ask_yes_no(question, 0) != 1) return 0;
    }
    const bool ok = rename ? platform::move_file(from, to) : platform::copy_file(from, to);
    if (!ok) {
        const int err = errno;
        char text[200];
        std::snprintf(text, sizeof text, "\"%s\" could not be %s \"%s\": %s.  \"%s\" is unchanged.", from.c_str(),
                      rename ? "re-named as" : "copied to", to.c_str(), platform::file_error_text(err).c_str(),
                      from.c_str());
        show_error_box(text);
        return 0;
    }
    say(rename ? "\"%s\" Re-named As \"%s\"." : "\"%s\" Copied to \"%s\".", from, to);
    return 1;
}

}  // namespace editor

std::int16_t Call_QVZ_editor(int* changed, const char* raw_data_file, bool raw_data_ok) {
    using namespace editor;
    show_banner(1, "QVZ Version 1.1    :    File Manager");
    std::vector<std::uint8_t> screen(4000);
    // Taken after the banner is drawn, so each repaint of the menu brings the banner back with it.
    platform::gettext(1, 1, 80, 25, screen.data());

    constexpr int kText = 0, kMenu = 1, kHelp = 2;
    const auto paragraphs = ParagraphTable::load(file_manager_paragraphs, "Call_QVZ_editor() for the menu");
    text_row* rows[3] = {paragraphs->rows(kText), paragraphs->rows(kMenu), paragraphs->rows(kHelp)};
    const int counts[3] = {paragraphs->count(kText), paragraphs->count(kMenu), paragraphs->count(kHelp)};
    // The editor's line buffer, for the whole visit: the full 400 rows, fewer only when the
    // kernel reports less free memory than 101 bytes a row beside the manager's own needs.
    std::unique_ptr<TextBuffer> buffer;
    try {
        const long free_bytes = platform::available_memory_bytes();
        // With 31,278 bytes free this gives (31,278 - 11,078) / 101 = 200 rows; from 51,478 bytes
        // on, the full 400. A result of 0 or less counts as unknown and asks for the full size.
        // The clamp turns a negative room into 0.
        const long room = free_bytes > 0 ? (free_bytes - 11078) / 101 : default_line_limit;
        const int rows = static_cast<int>(std::clamp<long>(room, 0, default_line_limit));
        // Too few rows to fill the window are treated like a failed allocation, so both end in the
        // same message.
        if (rows < default_visible_rows) throw std::bad_alloc();
        buffer = std::make_unique<TextBuffer>(rows);
    } catch (const std::bad_alloc&) {
        platform::cputs("MALLOC Error in Call_QVZ_editor() for P\n");
        wait_key_or_click();
        return 0;
    }
    // The first character of a menu row is the key the switch below compares. It is set in the
    // loaded paragraph, so the copies made in each round carry it.
    if (counts[kMenu] > 0) rows[kMenu][0][0] = raw_data_ok ? '1' : static_cast<char>(disabled_key);
    *changed = 0;
    // Declared outside the loop so that the menu's cursor position carries over from one round to
    // the next.
    std::int16_t cursor = 0;
    for (;;) {
        platform::puttext(1, 1, 80, 25, screen.data());
        text_row help[20];
        // Help and items are copied afresh in each round, so nothing done to the copies reaches
        // the next one. The arrays hold 20 rows, and neither paragraph may have more.
        std::memcpy(help, rows[kHelp], sizeof(text_row) * static_cast<std::size_t>(counts[kHelp]));
        text_row items[20];
        std::memcpy(items, rows[kMenu], sizeof(text_row) * static_cast<std::size_t>(counts[kMenu]));
        menu_result result[8] = {};
        select_menu(&cursor, 35, 16, rows[kText], 0, items, counts[kMenu], help, counts[kHelp], result, "single");
        const char key = result[0][0];
        // No key at all counts as leaving, the same as R.
        if (key == 0 || key == 'R' || key == 'r') break;
        switch (key) {
            case '1':
                // The result is 1 only after a save, so an abandoned edit leaves *changed as it
                // was.
                if (qvz_edit(raw_data_file, *buffer) == 1) *changed = 1;
                break;
            case '2': {
                std::string edited;
                qvz_edit("", *buffer, &edited);
                // edited stays empty when the name prompt was cancelled. The names are compared as
                // text, so raw_data_file must not be null.
                if (!edited.empty() && edited == raw_data_file) *changed = 1;
                break;
            }
            case '3': view_file(); break;
            case '4': copy_or_rename_file(0); break;
            case '5': copy_or_rename_file(1); break;
            case '6': delete_file(); break;
            default: break;
        }
    }
    platform::puttext(1, 1, 80, 25, screen.data());
    return static_cast<std::int16_t>(*changed);
}
