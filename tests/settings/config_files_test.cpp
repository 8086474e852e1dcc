#include <gtest/gtest.h>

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

class InTempDir : public test_kit::ScratchTest {
protected:
    InTempDir() : ScratchTest({.loads_settings = true}) {}
protected:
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
    ASSERT_EQ(b.size(), 183u);
    EXPECT_EQ(rec::get_text(b, 0, 21), "TABLE");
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
    std::ofstream("qvzopt.cfg", std::ios::binary | std::ios::trunc).write(reinterpret_cast<char*>(b.data()), 30);
    delete optcfg;
    load_options_cfg();
    EXPECT_STREQ(optcfg->control_limit_type, "User Defined");
    EXPECT_EQ(optcfg->process_sigma, 0.25f);
    EXPECT_EQ(optcfg->sound, 1) << "fields past the end of a short file keep their defaults";
    EXPECT_STREQ(optcfg->text_font_name, "8x8 bit mapped");
    EXPECT_EQ(bytes_of("qvzopt.cfg").size(), 30u) << "loading never rewrites the file";

    // A file far longer than the record: the record is its start, the rest is ignored.
    b.resize(3u << 20, 0xAB);
    std::ofstream("qvzopt.cfg", std::ios::binary | std::ios::trunc).write(reinterpret_cast<char*>(b.data()), b.size());
    delete optcfg;
    load_options_cfg();
    EXPECT_STREQ(optcfg->control_limit_type, "User Defined");
    EXPECT_EQ(optcfg->process_mean, 12.5f);
    EXPECT_EQ(bytes_of("qvzopt.cfg").size(), 3u << 20);
}

TEST_F(OptionsFile, GarbageCannotSelectAFontThatDoesNotExist) {
    std::vector<std::uint8_t> junk(183, 0xFF);
    std::ofstream("qvzopt.cfg", std::ios::binary).write(reinterpret_cast<char*>(junk.data()), junk.size());
    load_options_cfg();
    EXPECT_GE(optcfg->title_font, 0);
    EXPECT_LE(optcfg->title_font, 4);
    EXPECT_GE(optcfg->text_font, 0);
    EXPECT_LE(optcfg->text_font, 4);
    EXPECT_LT(std::strlen(optcfg->control_limit_type), sizeof optcfg->control_limit_type);
}

TEST_F(OptionsFile, AFailedSaveSaysSoAndKeepsTheOldFile) {
    load_options_cfg();
    auto before = bytes_of("qvzopt.cfg");
    optcfg->sound = 0;
    auto& con = static_cast<HeadlessConsole&>(*backend());
    con.key(' ');
    bool said = false;
    con.on_present = [&](const TextScreen& s) {
        std::string all;
        for (const Cell& c : s.cells) all.push_back(static_cast<char>(c.ch));
        said = said || all.find("Could not save \"qvzopt.cfg\"") != std::string::npos;
    };
    const TextScreen shown = screen();
    simulate_full_disk(true);
    EXPECT_EQ(save_options_cfg("qvzopt.cfg", optcfg), -1);
    simulate_full_disk(false);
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
        load_options_cfg();
        FAIL() << "expected the program to end";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.status, 253);
    }
}

TEST_F(PrinterFile, CreatedWithTheDefaultsAtTheirOffsets) {
    load_printer_cfg();
    auto b = bytes_of("qvzprint.cfg");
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
    rec::put_i16(b, 174, 300);
    std::ofstream("qvzprint.cfg", std::ios::binary).write(reinterpret_cast<char*>(b), sizeof b);
    load_printer_cfg();
    EXPECT_EQ(printcfg->printer_type, 0);
}

}  // namespace
