/*
 * Feeds property-list texts to the XML reader and checks the resulting dictionaries, the
 * conversions between value types, the refusals with their messages, and the parsing of geometry
 * strings. Most inputs are short bodies that Doc() wraps in a standard header and Read() passes on
 * as bytes with a length. A good document yields a holder of the root dictionary; a refused one
 * yields an empty holder and a message. The geometry functions work on strings taken from such
 * dictionaries and give zero values in place of errors.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Android/AndroidLog.h"
#include "Engine/GeometryFromString.h"
#include "Engine/PlistReader.h"

namespace {

using engine::Array;
using engine::Dictionary;
using engine::PlistLimits;
using engine::PlistValue;
using engine::ReadPlistFromBytes;
using namespace std::string_literals;

const char kHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";

EngineObjectPtr<Dictionary> Read(const std::string& text, std::string* error = nullptr,
                                 const PlistLimits& limits = PlistLimits()) {
    // Passes the size along, so a zero byte inside the text reaches the reader and does not end
    // the input.
    return ReadPlistFromBytes(text.data(), text.size(), error, limits);
}

// Closes the <plist> that the header opens. A case that needs an unclosed document builds it from
// kHead directly.
std::string Doc(const std::string& body) { return kHead + body + "\n</plist>\n"; }

// A sprite sheet as the packing tools write it: frame keys out of alphabetical order.
const char kSheet[] =
    "<dict>\n"
    "  <key>frames</key>\n"
    "  <dict>\n"
    "    <key>run_peace/e/1</key>\n"
    "    <dict>\n"
    "      <key>frame</key><string>{{2,4},{30,40}}</string>\n"
    "      <key>offset</key><string>{-1.5,2}</string>\n"
    "      <key>rotated</key><true/>\n"
    "      <key>sourceSize</key><string>{32,44}</string>\n"
    "    </dict>\n"
    "    <key>attack/e/0</key>\n"
    "    <dict><key>rotated</key><false/></dict>\n"
    "    <key>b.png</key><dict/>\n"
    "    <key>a.png</key><dict/>\n"
    "  </dict>\n"
    "  <!-- a comment between entries -->\n"
    "  <key>metadata</key>\n"
    "  <dict>\n"
    "    <key>format</key><integer> 2 </integer>\n"
    "    <key>scale</key><real>0.5</real>\n"
    "    <key>textureFileName</key><string>sheet.png</string>\n"
    "    <key>tags</key><array><string>x</string><integer>-7</integer><array/></array>\n"
    "    <key>blob</key><data>\n  AAEC\n  /w==\n</data>\n"
    "    <key>name</key><string>a &lt;b&gt; &amp; &quot;c&quot; &apos;d&apos; &#65;&#x4E2D;</string>\n"
    "    <key>raw</key><string><![CDATA[<not a tag> & more]]></string>\n"
    "    <key>lines</key><string>one\r\ntwo\rthree</string>\n"
    "    <key></key><string>empty key</string>\n"
    "    <key>empty</key><string/>\n"
    "  </dict>\n"
    "</dict>";

TEST(PlistReader, KeepsFileOrderAndEveryType) {
    std::string error;
    // Starts with a UTF-8 byte order mark, which must be skipped before the XML declaration.
    EngineObjectPtr<Dictionary> root = Read("\xEF\xBB\xBF" + Doc(kSheet), &error);
    ASSERT_FALSE(!root) << error;
    EXPECT_EQ(error, "");
    // The returned holder is the only owner, so dropping it frees the tree.
    EXPECT_EQ(root->retainCount(), 1u);

    Dictionary* frames = root->getDictionary("frames");
    ASSERT_NE(frames, nullptr);
    std::vector<std::string> keys;
    for (const Dictionary::Entry& e : frames->entries()) keys.push_back(e.first);
    // Sorted keys would begin with "a.png"; here they stand as written in the text.
    EXPECT_EQ(keys, (std::vector<std::string>{"run_peace/e/1", "attack/e/0", "b.png", "a.png"}));

    Dictionary* f = frames->getDictionary("run_peace/e/1");
    ASSERT_NE(f, nullptr);
    // The first pair is the origin and the second the size.
    EXPECT_EQ(engine::RectFromString(f->getString("frame")), engine::Rect(2, 4, 30, 40));
    EXPECT_EQ(engine::PointFromString(f->getString("offset")), engine::Vec2(-1.5f, 2));
    EXPECT_EQ(engine::SizeFromString(f->getString("sourceSize")), engine::Size(32, 44));
    EXPECT_TRUE(f->getBool("rotated"));
    Dictionary* g = frames->getDictionary("attack/e/0");
    // The fallback is true, so a false result can only come from the stored <false/>.
    EXPECT_FALSE(g->getBool("rotated", true));
    // Missing keys read as empty texts, hence zero geometry.
    EXPECT_EQ(engine::RectFromString(g->getString("frame")), engine::Rect());
    EXPECT_EQ(engine::SizeFromString(g->getString("sourceSize")), engine::Size());

    Dictionary* meta = root->getDictionary("metadata");
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta->get("format").getType(), PlistValue::kInteger);
    // The text is " 2 " with blanks, which the number parser must ignore.
    EXPECT_EQ(meta->getInt("format"), 2);
    EXPECT_EQ(meta->get("scale").getType(), PlistValue::kReal);
    EXPECT_FLOAT_EQ(meta->getFloat("scale"), 0.5f);
    EXPECT_EQ(meta->getString("textureFileName"), "sheet.png");

    Array* tags = meta->getArray("tags");
    ASSERT_NE(tags, nullptr);
    ASSERT_EQ(tags->count(), 3u);
    EXPECT_EQ(tags->at(0).text(), "x");
    EXPECT_EQ(tags->at(1).asInt(), -7);
    ASSERT_NE(tags->at(2).asArray(), nullptr);
    EXPECT_EQ(tags->at(2).asArray()->count(), 0u);
    // Index 3 is one past the end and gives an empty value, not a failure.
    EXPECT_TRUE(tags->at(3).isNone());

    EXPECT_EQ(meta->get("blob").getType(), PlistValue::kData);
    // Base64 "AAEC" is 00 01 02 and "/w==" is ff, with the line breaks and blanks between them
    // ignored. The explicit length 4 is needed because the first byte is zero.
    EXPECT_EQ(meta->getString("blob"), std::string("\x00\x01\x02\xff", 4));
    // Named entities and both kinds of character reference: &#65; is A, and &#x4E2D; becomes the
    // three UTF-8 bytes E4 B8 AD.
    EXPECT_EQ(meta->getString("name"), "a <b> & \"c\" 'd' A\xE4\xB8\xAD");
    EXPECT_EQ(meta->getString("raw"), "<not a tag> & more");
    // As XML demands, CR LF and a lone CR both become a single LF.
    EXPECT_EQ(meta->getString("lines"), "one\ntwo\nthree");
    EXPECT_EQ(meta->getString(""), "empty key");
    // find() tells an empty string that is present from a key that is absent, which getString()
    // alone may not.
    ASSERT_NE(meta->find("empty"), nullptr);
    EXPECT_EQ(meta->find("empty")->getType(), PlistValue::kString);
    EXPECT_EQ(meta->find("absent"), nullptr);
    EXPECT_TRUE(meta->get("absent").isNone());
    EXPECT_EQ(meta->getInt("absent", 9), 9);
}

TEST(PlistReader, DuplicateKeyKeepsItsPlaceAndTakesTheLaterValue) {
    EngineObjectPtr<Dictionary> d =
        Read(Doc("<dict><key>a</key><integer>1</integer><key>b</key><integer>2</integer>"
                 "<key>a</key><integer>3</integer></dict>"));
    ASSERT_FALSE(!d);
    // Three entries in the text, two in the result: the second "a" overwrites 1 with 3 in slot 0
    // and is not appended after "b".
    ASSERT_EQ(d->count(), 2u);
    EXPECT_EQ(d->entries()[0].first, "a");
    EXPECT_EQ(d->getInt("a"), 3);
    EXPECT_EQ(d->entries()[1].first, "b");
}

TEST(PlistValue, ConvertsLikeATextBasedReader) {
    // Expected results of all four conversions of one value. The number conversions are called
    // with a fallback of -1, so -1 in a row means that the value could not be read as a number.
    struct Case {
        PlistValue value;
        int asInt;
        double asDouble;
        bool asBool;
        std::string asString;
    };
    // Integers out of range are clamped and not wrapped: 2^40 gives INT32_MAX, -1e300 gives
    // INT32_MIN, and NaN gives 0. Reals lose their fraction, 2.9 to 2. Text must be a number as a
    // whole, blanks around it aside, so "12abc" takes the fallback; "yes" is true as a bool but no
    // number.
    const Case cases[] = {
        {PlistValue::fromInteger(-42), -42, -42, true, "-42"},
        {PlistValue::fromInteger(int64_t(1) << 40), INT32_MAX, 1099511627776.0, true, "1099511627776"},
        {PlistValue::fromReal(2.9), 2, 2.9, true, "2.9"},
        {PlistValue::fromReal(-1e300), INT32_MIN, -1e300, true, "-1e+300"},
        {PlistValue::fromReal(NAN), 0, NAN, true, "nan"},
        {PlistValue::fromBool(true), 1, 1, true, "true"},
        {PlistValue::fromBool(false), 0, 0, false, "false"},
        {PlistValue::fromString(" 12 "), 12, 12, true, " 12 "},
        {PlistValue::fromString("7.5"), 7, 7.5, true, "7.5"},
        {PlistValue::fromString("0"), 0, 0, false, "0"},
        {PlistValue::fromString("yes"), -1, -1, true, "yes"},
        {PlistValue::fromString("12abc"), -1, -1, false, "12abc"},
        {PlistValue(), -1, -1, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asString);
        EXPECT_EQ(c.value.asInt(-1), c.asInt);
        // NaN is unequal to itself, so it needs a check of its own.
        if (std::isnan(c.asDouble))
            EXPECT_TRUE(std::isnan(c.value.asDouble(-1)));
        else
            EXPECT_DOUBLE_EQ(c.value.asDouble(-1), c.asDouble);
        // With false as the fallback, a false row covers both a real false, such as "0", and text
        // that is no bool.
        EXPECT_EQ(c.value.asBool(false), c.asBool);
        EXPECT_EQ(c.value.asString(), c.asString);
    }
    // A real beyond the float range reads as an infinite float, not undefined behaviour.
    EXPECT_TRUE(std::isinf(PlistValue::fromReal(1e300).asFloat()));
}

TEST(PlistReader, RefusesMalformedInput) {
    struct Case {
        const char* name;
        // A std::string and not a pointer, because the raw NUL case holds a zero byte in its
        // middle.
        std::string text;
        const char* error;  // a part of the message
    };
    // Each row breaks one rule, and its message part tells which check must catch it. Some sit
    // right at a limit: 9223372036854775808 is 2^63, one above the largest signed 64-bit integer,
    // and five base64 characters leave one over, whose 6 bits cannot fill a byte.
    const Case cases[] = {
        {"empty", "", "no root element"},
        {"not xml", "hello", "no root element"},
        {"other root", "<dict></dict>", "is not <plist>"},
        {"empty plist", "<plist/>", "holds no value"},
        {"two values", Doc("<dict/><dict/>"), "more than one value"},
        {"top array", Doc("<array/>"), "not a dictionary"},
        {"top string", Doc("<string>x</string>"), "not a dictionary"},
        {"unclosed dict", kHead + std::string("<dict><key>a</key><string>b</string>"), "unterminated <dict>"},
        {"unclosed string", Doc("<dict><key>a</key><string>b</dict>"), "</dict> closes <string>"},
        {"element in string", Doc("<dict><key>a</key><string>b<true/></string></dict>"), "element inside <string>"},
        {"mismatched end", Doc("<dict><key>a</key><string>b</strin></dict>"), "closes <string>"},
        {"key without value", Doc("<dict><key>a</key></dict>"), "without a value"},
        {"two keys", Doc("<dict><key>a</key><key>b</key><true/></dict>"), "where a value is expected"},
        {"value without key", Doc("<dict><string>a</string></dict>"), "where a <key> is expected"},
        {"key in array", Doc("<dict><key>a</key><array><key>k</key></array></dict>"), "where a value is expected"},
        {"text in dict", Doc("<dict>stray<key>a</key><true/></dict>"), "text inside <dict>"},
        {"text in array", Doc("<dict><key>a</key><array>stray</array></dict>"), "text inside <array>"},
        {"bad integer", Doc("<dict><key>a</key><integer>12x</integer></dict>"), "bad integer '12x'"},
        {"integer overflow", Doc("<dict><key>a</key><integer>9223372036854775808</integer></dict>"), "bad integer"},
        {"empty integer", Doc("<dict><key>a</key><integer/></dict>"), "bad integer"},
        {"bad real", Doc("<dict><key>a</key><real>1.5.2</real></dict>"), "bad real"},
        {"text in true", Doc("<dict><key>a</key><true>yes</true></dict>"), "text inside <true>"},
        {"bad base64", Doc("<dict><key>a</key><data>AA*A</data></dict>"), "bad base64"},
        {"base64 padding inside", Doc("<dict><key>a</key><data>AA==AAAA</data></dict>"), "bad base64"},
        {"base64 one left over", Doc("<dict><key>a</key><data>AAAAA</data></dict>"), "bad base64"},
        {"date", Doc("<dict><key>a</key><date>2024-01-01T00:00:00Z</date></dict>"), "unsupported element <date>"},
        {"unknown entity", Doc("<dict><key>a</key><string>&nbsp;</string></dict>"), "unknown entity &nbsp;"},
        {"bare ampersand", Doc("<dict><key>a</key><string>a & b</string></dict>"), "bad entity"},
        {"reference to NUL", Doc("<dict><key>a</key><string>&#0;</string></dict>"), "does not allow"},
        {"reference to a surrogate", Doc("<dict><key>a</key><string>&#xD800;</string></dict>"), "does not allow"},
        {"huge reference", Doc("<dict><key>a</key><string>&#99999999;</string></dict>"), "bad character reference"},
        {"raw NUL", Doc("<dict><key>a</key><string>a\0b</string></dict>"s), "bad character"},
        {"unterminated comment", Doc("<dict><!-- </dict>"), "unterminated comment"},
        {"unquoted attribute", "<plist version=1.0><dict/></plist>", "unquoted attribute"},
        {"content after the end", Doc("<dict/>") + "<dict/>", "content after </plist>"},
        {"internal subset", "<!DOCTYPE plist [<!ENTITY a \"aaaa\">]><plist><dict/></plist>", "internal subset"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_TRUE(!Read(c.text, &error));
        // Only a part is compared, since the message also carries the line number in front.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(PlistReader, RefusalNamesTheLineAndIsLogged) {
    AndroidLogSetCapture(true);
    // Drops entries from earlier tests, so the count of one below covers this refusal alone.
    AndroidLogClearCapture();
    std::string error;
    EXPECT_TRUE(!Read(Doc("<dict>\n<key>a</key>\n<integer>x</integer>\n</dict>"), &error));
    EXPECT_EQ(error, "line 6: bad integer 'x'");
    const std::vector<AndroidLogEntry> log = AndroidLogCaptured();
    // Switched off before the assertion, which leaves the test at once when it fails and would
    // otherwise keep the capture on for later tests.
    AndroidLogSetCapture(false);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].prio, ALOG_ERROR);
    EXPECT_EQ(log[0].tag, "engine");
    EXPECT_EQ(log[0].text, "property list refused: line 6: bad integer 'x'");
}

// Builds dictionaries inside each other. Depth 2 gives <dict><key>k</key><dict></dict></dict>:
// each level below the first needs a key to hang from.
std::string Nested(size_t depth) {
    std::string open, close;
    for (size_t i = 0; i < depth; ++i) {
        open += i == 0 ? "<dict>" : "<key>k</key><dict>";
        close += "</dict>";
    }
    return Doc(open + close);
}

TEST(PlistReader, RefusesHostileInputWithinBounds) {
    std::string error;
    // 64 levels are the last accepted depth and 65 the first refused one, which pins the bound
    // from both sides.
    EXPECT_FALSE(!Read(Nested(64), &error)) << error;
    EXPECT_TRUE(!Read(Nested(65), &error));
    EXPECT_NE(error.find("nesting deeper than 64"), std::string::npos) << error;
    // Far beyond the bound: refused without exhausting the stack.
    EXPECT_TRUE(!Read(Nested(100000), &error));

    PlistLimits small;
    small.maxValues = 100;
    std::string many = "<dict><key>a</key><array>";
    for (int i = 0; i < 97; ++i) many += "<true/>";
    // Keys count towards the limit as well: 1 + 1 + 1 + 97 makes exactly 100, and the next line
    // goes one over.
    EXPECT_FALSE(!Read(Doc(many + "</array></dict>"), &error, small)) << error;  // dict, key, array, 97 values
    EXPECT_TRUE(!Read(Doc(many + "<true/></array></dict>"), &error, small));
    EXPECT_NE(error.find("more than 100 values"), std::string::npos) << error;

    // The header alone is longer than 64 bytes. The body is a single value, far below the value
    // limit still set to 100, so only the size can be the cause.
    small.maxBytes = 64;
    EXPECT_TRUE(!Read(Doc("<dict/>"), &error, small));
    EXPECT_NE(error.find("larger than 64 bytes"), std::string::npos) << error;
}

TEST(PlistReader, ReadsFromAFileOnAnotherThreadWithoutAnAutoreleaseScope) {
    // The environment variable, when set, chooses the directory; otherwise a folder under the test
    // framework's temporary directory is used.
    const char* env = std::getenv("BRISK_TEST_TMP");
    const std::string tmp = env ? env : testing::TempDir() + "brisk_plist";
    std::filesystem::create_directories(tmp);
    const std::string path = tmp + "/sheet.plist";
    // Binary mode keeps the CR LF in the sheet as written. The stream is a temporary, closed at
    // the end of this statement, so the file is complete before the thread opens it.
    std::ofstream(path, std::ios::binary) << Doc(kSheet);

    EngineObjectPtr<Dictionary> loaded;
    // Starts at 1, so the 0 expected below must have been written by the thread.
    size_t pending = 1;
    std::thread loader([&] {
        loaded = engine::ReadPlistFromFile(path);
        // Asked on the loader thread, right after the read: no object may be left waiting for a
        // scope that this thread does not have.
        pending = engine::AutoreleaseScope::PendingCount();
    });
    // The join comes before any use of loaded and pending, which the thread writes without a lock.
    loader.join();
    ASSERT_FALSE(!loaded);
    EXPECT_EQ(pending, 0u);
    EXPECT_EQ(loaded->retainCount(), 1u);
    EXPECT_EQ(loaded->getDictionary("metadata")->getString("textureFileName"), "sheet.png");

    std::string error;
    EXPECT_TRUE(!engine::ReadPlistFromFile(tmp + "/missing.plist", &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

TEST(GeometryFromString, ReadsPointsSizesAndRectangles) {
    // Every text goes through all three functions, so a rectangle must read as a zero point and a
    // point as a zero rectangle.
    struct Case {
        const char* text;
        engine::Rect rect;
        engine::Vec2 point;
    };
    // Blanks, signs and exponents are accepted, so 3e1 is 30. Anything else wrong makes the whole
    // result zero, not just the bad part: "{1,2,3}" does not give (1, 2), and a missing or extra
    // brace, trailing text or "inf" is refused alike.
    const Case cases[] = {
        {"{{1,2},{3,4}}", engine::Rect(1, 2, 3, 4), engine::Vec2()},
        {" { {1.5 , -2} , {3e1,4} } ", engine::Rect(1.5f, -2, 30, 4), engine::Vec2()},
        {"{5,-6}", engine::Rect(), engine::Vec2(5, -6)},
        {"{ +0.25, 7 }", engine::Rect(), engine::Vec2(0.25f, 7)},
        {"", engine::Rect(), engine::Vec2()},
        {"{1,2", engine::Rect(), engine::Vec2()},
        {"{1,2,3}", engine::Rect(), engine::Vec2()},
        {"{1,2}x", engine::Rect(), engine::Vec2()},
        {"{a,2}", engine::Rect(), engine::Vec2()},
        {"{inf,2}", engine::Rect(), engine::Vec2()},
        {"{{1,2},{3,4}", engine::Rect(), engine::Vec2()},
        {"{{1,2},{3,4}}}", engine::Rect(), engine::Vec2()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(engine::RectFromString(c.text), c.rect);
        EXPECT_EQ(engine::PointFromString(c.text), c.point);
        // Sizes follow the same form as points, so the expected size is built from the point's two
        // numbers.
        EXPECT_EQ(engine::SizeFromString(c.text), engine::Size(c.point.x, c.point.y));
    }
}

}  // namespace
