// The full-screen text editor: a framed window of 14 rows of 70 columns over a TextBuffer,
// with a title, a status line of the cursor position, mouse buttons for the main keys and
// insert and overwrite modes. Keys reach the buffer's commands through key_bindings; the
// window draws only the rows a command reports changed.
#pragma once

#include <cstdint>
#include <string>

#include "editor/text_buffer.h"

namespace editor {

// What a key does in the editing window (printable characters are typed; other keys not
// in the table are ignored).
enum class Command : std::uint8_t {
    backspace, enter, up, down, left, right, home, end, page_up, page_down, toggle_insert,
    delete_char, delete_row, help, save, quit,
};
struct KeyBinding {
    int key;  // character code, or platform::extended_key | scan code
    Command command;
};
extern const KeyBinding key_bindings[16];

// The drawing of the editing window: the frame, title, buttons and rows of a buffer on the
// text screen. After a command only what it changed is drawn again (a key typed in a row
// rewrites that row and the status line).
class EditorView {
public:
    // column and row place the text area (-1 centres it); colours as scrollable_window.
    EditorView(int column, int row, int background, int text_color, int frame_color, TextBuffer& buffer,
               const char* file_name);
    void draw_all();
    // Draws what the command's effect says changed, the mode and the status line.
    void show(const Effect& effect);
    void draw_mode();
    // A left click at a 1-based screen cell: true with the command of a button under it;
    // a click in the text area moves the cursor there.
    bool click(int x, int y, Command& command);

private:
    void draw_rows(int first, int last);
    void draw_status();
    int button_row() const { return y_ + b_.visible_rows() + 1; }

    TextBuffer& b_;
    std::string name_;
    int x_ = 0, y_ = 0;
    std::uint8_t text_ = 0, frame_ = 0, white_ = 0;
};

// The editing window over buffer. column and row place the text area (-1 centres it).
// lines receives the number of rows to write, saved 1 after F2 and 0 after Esc. Returns 1
// after a save, 0 after leaving without saving or when its work memory is missing.
std::int16_t scrollable_window(int column, int row, int background, int text_color, int frame_color,
                               TextBuffer& buffer, const char* file_name, int* lines, std::int16_t* saved);

// Asks for the name of a file to create or edit; name receives it (empty when cancelled).
void enter_edit_file_name(char* name, std::size_t name_size);

// Edits a file: file_name, or (when empty) a name the user is asked for. An existing file
// whose text the editor cannot hold as it stands (long lines, tabs, more lines than the
// buffer) is opened only after the user was told what would change and agreed. A save is
// written through a temporary file and renamed into place; a failed save is reported, the
// file stays as it was and the text stays in the editor. edited_name (when given) receives
// the name that was edited. 1 when the file was saved, else 0.
std::int16_t qvz_edit(const char* file_name, TextBuffer& buffer, std::string* edited_name = nullptr);

}  // namespace editor
