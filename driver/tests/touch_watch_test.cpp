// The touch-key watch's rules without windows: the fields it opens with, the checks of OK with the
// corrections they make, the settings it keeps and the monitor start it asks for.
#include <gtest/gtest.h>

#include <cstring>

#include "chipdb/ini_file.h"
#include "context/project_settings.h"
#include "dialogs/core/touch_watch.h"
#include "tests/driver_test_support.h"
#include "tool_runner.h"

namespace {

// The host's symbol table: one symbol, and the names it was asked for.
std::vector<std::string> gAsked;
// The return value is 0 for known and unknown names alike; the answer travels back in the record's
// found flag.
uintptr_t HostSymbols(uint32_t code, void *record) {
    if (code != RQ36_CB_SYMBOL) return 0;
    auto *query = static_cast<RQ36SymbolQuery *>(record);
    // The name is stored before the lookup, so gAsked also counts queries that fail.
    gAsked.push_back(query->name);
    // strcmp is case-sensitive, so "TKDATA" is not found although "tkData" is.
    query->found = std::strcmp(query->name, "tkData") == 0;
    if (query->found) query->valueLow = 0xF0000040;
    return 0;
}

// A project in a temporary directory with the host link answered by HostSymbols. The base name
// "proj" makes "proj_.tin" the settings file that Key reads back. The directory is declared before
// the context, so it is destroyed after it.
struct WatchFixture {
    WatchFixture() {
        f.ctx.Project().m_strProjectBase = dir.File("proj");
        f.global.unXRAM_SADDR = 0x0000;
        // 0x0800 bytes from address 0 make 0x7FF the last valid XRAM address. Eight one-byte
        // channels at x:0x7F8 end exactly there, a ninth goes past it, and x:0x800 starts outside.
        f.global.unXRAM_SIZE = 0x0800;
        callback = HostSymbols;
        // The link is given the address of a fixture member, so the fixture has to outlive every
        // call that may ask the host.
        f.ctx.Host().ideLink.callback = &callback;
        // The list is global, so each new fixture empties it; otherwise names asked under an
        // earlier fixture would be counted.
        gAsked.clear();
    }
    std::string Key(const char *key) const {
        std::string value;
        return ReadIniValue(dir.File("proj_.tin"), kTouchStateSection, key, value) ? value : "<none>";
    }
    testsupport::TempDir dir;
    ContextFixture f;
    RQ36HostCallback callback;
};

// One press of OK: the typed texts, whether they pass, the texts afterwards and the expected
// start. Refused rows carry zeros in the start columns, and the loop does not compare those.
struct WatchCase {
    const char *name, *channels, *bits;
    bool accepted;
    // The fields after OK (the correction of a refused check), or the start of an accepted one.
    const char *nameAfter, *channelsAfter, *bitsAfter;
    uint32_t address;
    // In the accepted rows, width is 2 for "11" bits and 1 for "8"; kind is 1 for an i: address, 2
    // for an x: address and 0 for a symbol.
    int count, width, kind;
};

// The end check uses start plus channels times width: I:0xF8 with 8 one-byte channels ends at 0xFF
// and passes, while 9 would reach 0x100 and is refused. A bad name or range replaces the name with
// a notice; a bad channel count or bit number corrects its own field and leaves the name alone.
TEST(TouchWatch, OkChecksTheNameBitsChannelsAndTheBlockEnd) {
    const WatchCase cases[] = {
        {"i:0x20", "1", "11", true, "i:0x20", "1", "11", 0x20, 1, 2, 1},
        {"I:0x100", "1", "11", false, "Find error! ", "1", "11", 0, 0, 0, 0},
        {"I:0xF8", "9", "11", false, "Idata Out of Range! ", "9", "11", 0, 0, 0, 0},
        {"I:0xF8", "8", "8", true, "I:0xF8", "8", "8", 0xF8, 8, 1, 1},
        {"x:0x7F8", "9", "8", false, "Xdata Out of Range! ", "9", "8", 0, 0, 0, 0},
        {"x:0x7F8", "8", "8", true, "x:0x7F8", "8", "8", 0x7F8, 8, 1, 2},
        {"x:0x800", "1", "8", false, "Find error! ", "1", "8", 0, 0, 0, 0},
        {"i:0x20", "0", "11", false, "i:0x20", "10", "11", 0, 0, 0, 0},
        {"i:0x20", "11", "11", false, "i:0x20", "10", "11", 0, 0, 0, 0},
        {"i:0x20", "1", "9", false, "i:0x20", "1", "8", 0, 0, 0, 0},
        {"tkData", "4", "11", true, "tkData", "4", "11", 0xF0000040, 4, 2, 0},
        {"TKDATA", "4", "11", false, "Find error! ", "4", "11", 0, 0, 0, 0},
    };
    for (const WatchCase &c : cases) {
        // Each row gets its own directory, so a settings file kept by an accepted row cannot upset
        // the no-file check of a refused one.
        WatchFixture fx;
        TOUCH_WATCH_FIELDS fields;
        fields.name = c.name, fields.channels = c.channels, fields.bits = c.bits, fields.value = "300";
        TOUCH_WATCH_START start;
        // The fields are passed in and corrected in place, so the comparisons below read the same
        // object.
        EXPECT_EQ(AcceptTouchWatch(fx.f.ctx, fields, start), c.accepted) << c.name << " " << c.channels;
        EXPECT_EQ(fields.name, c.nameAfter) << c.name;
        EXPECT_EQ(fields.channels, c.channelsAfter) << c.name;
        EXPECT_EQ(fields.bits, c.bitsAfter) << c.name;
        if (c.accepted) {
            EXPECT_EQ(start.address, c.address) << c.name;
            EXPECT_EQ(start.channels, c.count) << c.name;
            EXPECT_EQ(start.width, c.width) << c.name;
            EXPECT_EQ(start.kind, c.kind) << c.name;
            // The kept settings are the texts as typed, not the parsed numbers: "i:0x20" is
            // stored, not 0x20.
            EXPECT_EQ(fx.Key("Touch var name"), c.name);
            EXPECT_EQ(fx.Key("Touch var len"), c.channels);
            EXPECT_EQ(fx.Key("Touch var bit"), c.bits);
            EXPECT_EQ(fx.Key("Touch Valve"), "300");
        } else {
            EXPECT_FALSE(fx.dir.Exists("proj_.tin")) << c.name; // a refusal changes no file
        }
    }
}

// Both long names end in the same refusal, so only the list of asked names shows where the limit
// lies: 255 characters still reach the host, 256 do not.
TEST(TouchWatch, ASymbolNameIsAskedAsTypedAndOneOver255BytesIsNotAsked) {
    WatchFixture fx;
    TOUCH_WATCH_FIELDS fields;
    TOUCH_WATCH_START start;
    fields.name = "tkData";
    EXPECT_TRUE(AcceptTouchWatch(fx.f.ctx, fields, start));
    // The name is set again before each call because a refusal overwrites it with the notice.
    fields.name = std::string(255, 'a');
    EXPECT_FALSE(AcceptTouchWatch(fx.f.ctx, fields, start));
    fields.name = std::string(256, 'a');
    EXPECT_FALSE(AcceptTouchWatch(fx.f.ctx, fields, start));
    EXPECT_EQ(fields.name, "Find error! ");
    // Stops the test on a wrong count, since the next lines index the list.
    ASSERT_EQ(gAsked.size(), 2u);
    EXPECT_EQ(gAsked[0], "tkData");
    EXPECT_EQ(gAsked[1], std::string(255, 'a'));
}

// The touch value has three outcomes: empty without a settings file, 240 when the file exists but
// the value is 0 or absent, and otherwise the stored text, such as 75.
TEST(TouchWatch, OpeningTakesTheKeptFieldsAndShows240ForNoTouchValue) {
    WatchFixture fx;
    TOUCH_WATCH_FIELDS none = LoadTouchWatchFields(fx.f.ctx);
    EXPECT_EQ(none.name, "Please key-in symbol name or address");
    EXPECT_EQ(none.channels, "1");
    EXPECT_EQ(none.bits, "11");
    EXPECT_EQ(none.value, ""); // no settings file
    // "Touch var bit" is left out here, so the bits fall back to "11". The length "A" is
    // hexadecimal: the text stays "A" while channelCount becomes 10.
    fx.dir.Write("proj_.tin", "[Project Touch state]\nTouch var name=x:0x10\nTouch var len=A\nTouch Valve=0\n");
    TOUCH_WATCH_FIELDS kept = LoadTouchWatchFields(fx.f.ctx);
    EXPECT_EQ(kept.name, "x:0x10");
    EXPECT_EQ(kept.channels, "A");
    EXPECT_EQ(kept.channelCount, 10);
    EXPECT_EQ(kept.bits, "11");
    EXPECT_EQ(kept.value, "240");
    fx.dir.Write("proj_.tin", "[Project Touch state]\nTouch Valve=75\n");
    EXPECT_EQ(LoadTouchWatchFields(fx.f.ctx).value, "75");
    // A file with only a foreign section still counts as a settings file, so the value is 240 and
    // not empty.
    fx.dir.Write("proj_.tin", "[Project Data state]\nSYSCFG=00\n");
    EXPECT_EQ(LoadTouchWatchFields(fx.f.ctx).value, "240");
}

// Empty text passes the channel check, so the field can be cleared while typing; a leading space
// or a letter past F fails it.
TEST(TouchWatch, TheChannelFieldTakesHexDigitsOnlyAndTheNameFieldEmptiesItsNotices) {
    EXPECT_TRUE(IsTouchChannelText("1aF"));
    EXPECT_TRUE(IsTouchChannelText(""));
    EXPECT_FALSE(IsTouchChannelText("1g"));
    EXPECT_FALSE(IsTouchChannelText(" 1"));
    for (const char *notice :
         {"Please key-in symbol name or address", "Xdata Out of Range! ", "Idata Out of Range! ", "Find error! "})
        EXPECT_TRUE(IsTouchNameNotice(notice)) << notice;
    // A notice has to match in full, trailing space included, so the same words without the space
    // are treated as a typed name.
    EXPECT_FALSE(IsTouchNameNotice("Find error!"));
}

} // namespace
