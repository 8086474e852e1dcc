/*
 * Checks that the options and printer settings survive the trip between memory and their
 * fixed-layout files. The file tests load or save in a scratch directory, then look either at the
 * raw bytes by offset or at the globals optcfg and printcfg that the loaders fill. The record
 * tests touch no file: a struct is encoded, compared with a table of offsets, decoded and encoded
 * again. A test that loads the options a second time frees optcfg first, because the loader puts a
 * new record in its place.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/exit.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "platform/record.h"
#include "settings/config_files.h"
#include "screen/screen_state.h"
#include "settings/current_settings.h"
#include "support/test_kit.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

// One fixture serves both suites: the two aliases below only give gtest separate suite names for
// the options and the printer tests.
class InTempDir : public test_kit::ScratchTest {
protected:
    InTempDir() : ScratchTest({.loads_settings = true}) {}
protected:
    // A failed read is recorded but does not stop the test, so a caller that reads at offsets
    // asserts the size before it touches the bytes.
    static std::vector<std::uint8_t> bytes_of(const char* name) {
        std::vector<std::uint8_t> b;
        EXPECT_EQ(read_file(name, b), ReadError::none);
        return b;
    }
};

using OptionsFile = InTempDir;
using PrinterFile = InTempDir;

TEST_F(OptionsFile, CreatedWithTheDefaultsAtTheirOffsets) {
    load_options_cfg();
    auto b = bytes_of("qvzopt.cfg");
    // The last field starts at 152 and takes 31 bytes, which ends the record at 183. This is an
    // ASSERT because the reads below reach that far.
    ASSERT_EQ(b.size(), 183u);
    EXPECT_EQ(rec::get_text(b, 0, 21), "TABLE");
    // The fields are packed without padding: the 21 bytes of text end where this float begins, at
    // an odd offset, so the record cannot be read by laying a struct over it.
    EXPECT_EQ(rec::get_f32(b, 21), 0.0f);
    EXPECT_EQ(rec::get_f32(b, 25), 1.0f);
    for (std::size_t off : {29u, 39u, 41u, 43u, 45u, 68u, 70u}) EXPECT_EQ(rec::get_i16(b, off), 0) << off;
    EXPECT_EQ(rec::get_text(b, 47, 21), "NONE");
    EXPECT_EQ(rec::get_text(b, 72, 41), ".");
    EXPECT_EQ(rec::get_i16(b, 113), 1) << "sound";
    EXPECT_EQ(rec::get_i16(b, 115), 1) << "title font";
    EXPECT_EQ(rec::get_text(b, 117, 31), "Stroked triplex");
    EXPECT_EQ(rec::get_i16(b, 148), 0);
    EXPECT_EQ(rec::get_i16(b, 150), 0);
    EXPECT_EQ(rec::get_text(b, 152, 31), "8x8 bit mapped");
}

TEST_F(OptionsFile, SavedFieldsComeBackAndAShortFileKeepsTheDefaults) {
    options_config o;
    set_options_defaults(o);
    std::snprintf(o.control_limit_type, sizeof o.control_limit_type, "User Defined");
    // 12.5 and 0.25 are exact in binary, so the comparisons after the load need no tolerance. Both
    // differ from the defaults, as do the other values set here.
    o.process_mean = 12.5f;
    o.process_sigma = 0.25f;
    o.sound = 0;
    o.title_font_size = 3;
    ASSERT_EQ(save_options_cfg("qvzopt.cfg", &o), 1);
    load_options_cfg();
    EXPECT_STREQ(optcfg->control_limit_type, "User Defined");
    EXPECT_EQ(optcfg->process_mean, 12.5f);
    EXPECT_EQ(optcfg->sound, 0);
    EXPECT_EQ(optcfg->title_font_size, 3);

    // Only the first 30 bytes: the limit type, mean, sigma and part of the flags.
    auto b = bytes_of("qvzopt.cfg");
    // The limit type takes bytes 0 to 20, the mean 21 to 24 and sigma 25 to 28, so byte 29 is one
    // half of the two-byte field there. The cut falls inside a field on purpose.
    std::ofstream("qvzopt.cfg", std::ios::binary | std::ios::trunc).write(reinterpret_cast<char*>(b.data()), 30);
    // The old record is freed here and the load on the next line points the global at a new one;
    // nothing may read optcfg in between.
    delete optcfg;
    load_options_cfg();
    EXPECT_STREQ(optcfg->control_limit_type, "User Defined");
    EXPECT_EQ(optcfg->process_sigma, 0.25f);
    // The full file held 0 for sound, so a 1 can only come from the defaults and not from the
    // earlier load.
    EXPECT_EQ(optcfg->sound, 1) << "fields past the end of a short file keep their defaults";
    EXPECT_STREQ(optcfg->text_font_name, "8x8 bit mapped");
    EXPECT_EQ(bytes_of("qvzopt.cfg").size(), 30u) << "loading never rewrites the file";

    // A file far longer than the record: the record is its start, the rest is ignored.
    b.resize(3u << 20, 0xAB);
    // The vector was filled before the cut, so this file is the whole saved record of 183 bytes
    // followed by 0xAB up to 3,145,728 bytes.
    std::ofstream("qvzopt.cfg", std::ios::binary | std::ios::trunc).write(reinterpret_cast<char*>(b.data()), b.size());
    delete optcfg;
    load_options_cfg();
    EXPECT_STREQ(optcfg->control_limit_type, "User Defined");
    EXPECT_EQ(optcfg->process_mean, 12.5f);
    EXPECT_EQ(bytes_of("qvzopt.cfg").size(), 3u << 20);
}

TEST_F(OptionsFile, GarbageCannotSelectAFontThatDoesNotExist) {
    // With every byte 0xFF each 16-bit field reads as -1 and no text has a terminator, so one file
    // tries both the range of the fonts and the end of the strings.
    std::vector<std::uint8_t> junk(183, 0xFF);
    std::ofstream("qvzopt.cfg", std::ios::binary).write(reinterpret_cast<char*>(junk.data()), junk.size());
    load_options_cfg();
    EXPECT_GE(optcfg->title_font, 0);
    EXPECT_LE(optcfg->title_font, 4);
    EXPECT_GE(optcfg->text_font, 0);
    EXPECT_LE(optcfg->text_font, 4);
    // The file holds no zero byte, so the terminator found here must have been put there by the
    // load.
    EXPECT_LT(std::strlen(optcfg->control_limit_type), sizeof optcfg->control_limit_type);
}

TEST_F(OptionsFile, AFailedSaveSaysSoAndKeepsTheOldFile) {
    load_options_cfg();
    auto before = bytes_of("qvzopt.cfg");
    optcfg->sound = 0;
    auto& con = static_cast<HeadlessConsole&>(*backend());
    // The message box waits for a key, so the key has to be queued before the save that raises it.
    con.key(' ');
    bool said = false;
    // The box is already gone when the save returns, so its text has to be caught while it is
    // presented. The flag is only ever raised, so later screens without the text do not clear it.
    con.on_present = [&](const TextScreen& s) {
        std::string all;
        for (const Cell& c : s.cells) all.push_back(static_cast<char>(c.ch));
        said = said || all.find("Could not save \"qvzopt.cfg\"") != std::string::npos;
    };
    const TextScreen shown = screen();
    simulate_full_disk(true);
    EXPECT_EQ(save_options_cfg("qvzopt.cfg", optcfg), -1);
    simulate_full_disk(false);
    // The hook refers to a local variable of this test and must be taken off before that goes out
    // of scope.
    con.on_present = nullptr;
    EXPECT_TRUE(said);
    EXPECT_TRUE(screen().cells == shown.cells) << "the message box is gone again, nothing written over the screen";
    EXPECT_EQ(bytes_of("qvzopt.cfg"), before);
}

TEST_F(OptionsFile, ADirectoryInPlaceOfTheFileEndsTheProgramWithItsMessage) {
    fs::create_directory("qvzopt.cfg");
    auto& con = static_cast<HeadlessConsole&>(*backend());
    con.key(' ');
    try {
        // The end of the program arrives as a ProgramExit exception, which lets the test check the
        // status and go on.
        load_options_cfg();
        FAIL() << "expected the program to end";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.status, 253);
    }
}

TEST_F(PrinterFile, CreatedWithTheDefaultsAtTheirOffsets) {
    load_printer_cfg();
    auto b = bytes_of("qvzprint.cfg");
    // The printer type is the last field, two bytes at 174, which gives 176.
    ASSERT_EQ(b.size(), 176u);
    EXPECT_EQ(rec::get_text(b, 0, 20), "");
    EXPECT_EQ(rec::get_i16(b, 20), 0);
    EXPECT_EQ(rec::get_text(b, 22, 10), "$FX");
    EXPECT_EQ(rec::get_i16(b, 32), 0);
    EXPECT_EQ(rec::get_i16(b, 36), 163);
    EXPECT_EQ(rec::get_text(b, 40, 40), "Epson FX/IBM Pro Printer");
    EXPECT_EQ(rec::get_i16(b, 80), 0);
    EXPECT_EQ(rec::get_text(b, 82, 40), "Half Page");
    EXPECT_EQ(rec::get_i16(b, 122), 75);
    EXPECT_EQ(rec::get_text(b, 124, 40), "75 dpi");
    EXPECT_EQ(rec::get_text(b, 164, 10), "LPT1");
    EXPECT_EQ(rec::get_i16(b, 174), 0);
}

TEST_F(PrinterFile, AForeignPrinterTypeIsNotUsedAsAnIndex) {
    printer_config p;
    set_printer_defaults(p);
    std::uint8_t b[176];
    encode_printer(p, b);
    // The value is patched in after the encoding, so the rest of the record stays valid and the 0
    // expected below is due to the printer type alone.
    rec::put_i16(b, 174, 300);
    std::ofstream("qvzprint.cfg", std::ios::binary).write(reinterpret_cast<char*>(b), sizeof b);
    load_printer_cfg();
    EXPECT_EQ(printcfg->printer_type, 0);
}

}  // namespace

namespace {

// Every field of both records with a value of its own, so that two fields sharing or
// swapping an offset cannot pass: written, each read at its offset, then read back whole.
struct FieldAt {
    const char* what;
    std::size_t offset;
    char kind;  // 'i' int16, 'f' float, 't' text of `width` bytes
    std::size_t width;
    // A double holds each 16-bit value exactly; for kind 'f' it is narrowed to float before the
    // comparison.
    double number;
    // Read for kind 't' only and null for the others.
    const char* text;
};

// Every row is checked even after a mismatch, so one run names all misplaced fields. The buffer
// must reach to the end of the last field.
void expect_fields_at(const std::vector<std::uint8_t>& b, const std::vector<FieldAt>& fields) {
    for (const FieldAt& f : fields) {
        if (f.kind == 'i') {
            EXPECT_EQ(rec::get_i16(b, f.offset), f.number) << f.what;
        } else if (f.kind == 'f') {
            EXPECT_EQ(rec::get_f32(b, f.offset), static_cast<float>(f.number)) << f.what;
        } else {
            EXPECT_EQ(rec::get_text(b, f.offset, f.width), f.text) << f.what;
            EXPECT_EQ(b[f.offset + f.width - 1], 0) << f.what << ": the field keeps its terminator";
        }
    }
}

TEST(ConfigRecords, OptionsFieldsLieAtTheirOffsetsAndComeBack) {
    options_config o{};
    // Twenty characters fill the 21-byte field up to its terminator at byte 20, the tightest fit
    // it allows.
    std::snprintf(o.control_limit_type, sizeof o.control_limit_type, "%s", "User Defined limits!");
    o.process_mean = 1.5f;
    o.process_sigma = 2.5f;
    o.show_specs = 3;
    o.upper_spec = 4.5f;
    o.lower_spec = -5.5f;
    o.process_potential = 6;
    o.detailed_statistics = 7;
    o.eliminate_outliers = 8;
    o.highlight_outliers = 9;
    std::snprintf(o.outlier_definition, sizeof o.outlier_definition, "%s", "3 SIGMA");
    o.enhanced_print = 10;
    o.regression_line = 11;
    std::snprintf(o.default_directory, sizeof o.default_directory, "%s", "/home/quality/data with blanks");
    o.sound = 12;
    o.title_font = 2;
    std::snprintf(o.title_font_name, sizeof o.title_font_name, "%s", "Stroked sans serif");
    o.title_font_size = 4;
    o.text_font = 3;
    std::snprintf(o.text_font_name, sizeof o.text_font_name, "%s", "Stroked gothic");
    // None of the values above encodes to a byte 0xEE, so any 0xEE left after the encoding is a
    // byte that was never written.
    std::vector<std::uint8_t> b(183, 0xEE);
    encode_options(o, b.data());
    // Each offset is the one before plus its width, as in 47 + 21 = 68, so the rows cover the
    // record without a gap up to 152 + 31 = 183.
    expect_fields_at(b, {
        {"control_limit_type", 0, 't', 21, 0, "User Defined limits!"},
        {"process_mean", 21, 'f', 4, 1.5, nullptr},
        {"process_sigma", 25, 'f', 4, 2.5, nullptr},
        {"show_specs", 29, 'i', 2, 3, nullptr},
        {"upper_spec", 31, 'f', 4, 4.5, nullptr},
        {"lower_spec", 35, 'f', 4, -5.5, nullptr},
        {"process_potential", 39, 'i', 2, 6, nullptr},
        {"detailed_statistics", 41, 'i', 2, 7, nullptr},
        {"eliminate_outliers", 43, 'i', 2, 8, nullptr},
        {"highlight_outliers", 45, 'i', 2, 9, nullptr},
        {"outlier_definition", 47, 't', 21, 0, "3 SIGMA"},
        {"enhanced_print", 68, 'i', 2, 10, nullptr},
        {"regression_line", 70, 'i', 2, 11, nullptr},
        {"default_directory", 72, 't', 41, 0, "/home/quality/data with blanks"},
        {"sound", 113, 'i', 2, 12, nullptr},
        {"title_font", 115, 'i', 2, 2, nullptr},
        {"title_font_name", 117, 't', 31, 0, "Stroked sans serif"},
        {"title_font_size", 148, 'i', 2, 4, nullptr},
        {"text_font", 150, 'i', 2, 3, nullptr},
        {"text_font_name", 152, 't', 31, 0, "Stroked gothic"},
    });
    EXPECT_EQ(std::count(b.begin(), b.end(), 0xEE), 0) << "every byte of the record is written";
    options_config back{};
    decode_options(b.data(), b.size(), back);
    std::vector<std::uint8_t> again(183);
    encode_options(back, again.data());
    // Comparing whole records covers every field at once: as the values differ, one that the
    // decoding drops or swaps changes the bytes.
    EXPECT_EQ(again, b);
    EXPECT_STREQ(back.default_directory, o.default_directory);
    EXPECT_EQ(back.lower_spec, -5.5f);
}

TEST(ConfigRecords, PrinterFieldsLieAtTheirOffsetsAndComeBack) {
    printer_config p{};
    std::snprintf(p.reserved_text, sizeof p.reserved_text, "%s", "nineteen characters");
    p.port_code = 160;
    std::snprintf(p.driver_name, sizeof p.driver_name, "%s", "$LJ");
    p.mode_bits = 5;
    p.serial_setup_flag = 1;
    p.serial_param = 227;
    // A negative number shows that the sign survives the two-byte form.
    p.reserved = -7;
    std::snprintf(p.printer_type_name, sizeof p.printer_type_name, "%s", "HP LaserJet");
    p.orientation = 2;
    std::snprintf(p.orientation_name, sizeof p.orientation_name, "%s", "Full Page");
    p.density = 300;
    std::snprintf(p.density_name, sizeof p.density_name, "%s", "300 dpi");
    std::snprintf(p.port_name, sizeof p.port_name, "%s", "COM2");
    p.printer_type = 8;
    std::vector<std::uint8_t> b(176, 0xEE);
    encode_printer(p, b.data());
    // The rows join without a gap here too, from 0 + 20 = 20 up to 174 + 2 = 176.
    expect_fields_at(b, {
        {"reserved_text", 0, 't', 20, 0, "nineteen characters"},
        {"port_code", 20, 'i', 2, 160, nullptr},
        {"driver_name", 22, 't', 10, 0, "$LJ"},
        {"mode_bits", 32, 'i', 2, 5, nullptr},
        {"serial_setup_flag", 34, 'i', 2, 1, nullptr},
        {"serial_param", 36, 'i', 2, 227, nullptr},
        {"reserved", 38, 'i', 2, -7, nullptr},
        {"printer_type_name", 40, 't', 40, 0, "HP LaserJet"},
        {"orientation", 80, 'i', 2, 2, nullptr},
        {"orientation_name", 82, 't', 40, 0, "Full Page"},
        {"density", 122, 'i', 2, 300, nullptr},
        {"density_name", 124, 't', 40, 0, "300 dpi"},
        {"port_name", 164, 't', 10, 0, "COM2"},
        {"printer_type", 174, 'i', 2, 8, nullptr},
    });
    EXPECT_EQ(std::count(b.begin(), b.end(), 0xEE), 0) << "every byte of the record is written";
    printer_config back{};
    decode_printer(b.data(), b.size(), back);
    std::vector<std::uint8_t> again(176);
    encode_printer(back, again.data());
    EXPECT_EQ(again, b);
}

// A text that fills its field without a terminator is read cut to the field less one byte;
// what follows it is never taken into the text.
TEST(ConfigRecords, UnterminatedTextIsCutToItsField) {
    std::vector<std::uint8_t> b(176, 'A');
    printer_config p{};
    decode_printer(b.data(), b.size(), p);
    EXPECT_EQ(std::strlen(p.driver_name), sizeof p.driver_name - 1);
    // This field ends at 174, two bytes before the end of the record, so a copy that waited for a
    // zero would run out of the buffer.
    EXPECT_EQ(std::strlen(p.port_name), sizeof p.port_name - 1);
}

}  // namespace
