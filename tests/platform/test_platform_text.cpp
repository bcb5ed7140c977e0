// Number and text conventions: Str, Val, Format and the string helpers.
#include "platform/Latin1.h"
#include "platform/VbText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <string>

using namespace platform;

namespace {

struct StrCase {
    double value;
    const char* expected;
};

// Non-negative integers get one leading blank where a minus sign would stand, and the digits are
// written in full. The int64 minimum at 390 shows that the negative extreme is printed without
// overflowing.
TEST(Str, IntegersCarryABlankInPlaceOfThePlusSign)
{
    EXPECT_EQ(Str(std::int64_t{7}), " 7");
    EXPECT_EQ(Str(std::int64_t{-7}), "-7");
    EXPECT_EQ(Str(std::int64_t{0}), " 0");
    EXPECT_EQ(Str(std::int64_t{1000}), " 1000");
    EXPECT_EQ(Str(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(Str(std::numeric_limits<std::int64_t>::max()), " 9223372036854775807");
    // Every integer type goes the integer way, not through double.
    EXPECT_EQ(Str(3), " 3");
    // Small, unsigned and size types are all expected to take the integer path, so no double
    // rounding or exponent form can appear.
    EXPECT_EQ(Str(static_cast<short>(-2)), "-2");
    EXPECT_EQ(Str(std::uint8_t{200}), " 200");
    EXPECT_EQ(Str(std::size_t{32}), " 32");
}

// At most 15 significant digits, and no zero before the decimal point. Negative zero prints as "
// 0". E notation begins at 1e15 and below 1e-4, with at least two exponent digits. For example,
// 0.1 + 0.2 is 0.30000000000000004, which rounds at 15 digits to " .3".
TEST(Str, DoublesUseFifteenDigitsWithoutALeadingZero)
{
    const StrCase cases[] = {
        {0.01, " .01"},
        {-0.5, "-.5"},
        {2.5, " 2.5"},
        {0.0, " 0"},
        {-0.0, " 0"},
        {7.0, " 7"},
        {100.0, " 100"},
        {-1234.5, "-1234.5"},
        {0.1 + 0.2, " .3"},
        {1.0 / 3.0, " .333333333333333"},
        {2.0 / 3.0, " .666666666666667"},
        {123456789012345.0, " 123456789012345"},
        {1e15, " 1E+15"},
        {1e20, " 1E+20"},
        {-2.5e20, "-2.5E+20"},
        {1e300, " 1E+300"},
        {0.0001, " .0001"},
        {0.00001, " 1E-05"},
        {1.5e-7, " 1.5E-07"},
        {-1.5e-7, "-1.5E-07"},
    };
    for (const StrCase& c : cases)
        EXPECT_EQ(Str(c.value), c.expected) << c.value;
}

// Floats keep only 7 significant digits. 16777216 has eight, so it becomes " 1.677722E+07".
TEST(Str, FloatsUseSevenDigits)
{
    EXPECT_EQ(Str(1.41f), " 1.41");
    EXPECT_EQ(Str(0.1f), " .1");
    EXPECT_EQ(Str(-9772.0f), "-9772");
    EXPECT_EQ(Str(16777216.0f), " 1.677722E+07");
}

struct ValCase {
    const char* text;
    double expected;
};

// Blanks, tabs and line feeds are skipped even inside the number, so "  1615 198th" reads as
// 1615198 and stops at 't'. A carriage return ends the reading. An exponent may use E or D. An
// incomplete exponent is dropped. Overflow clamps to plus or minus DBL_MAX and underflow gives 0.
// Text with no number gives 0.
TEST(Val, ReadsTheNumberATextStartsWith)
{
    const ValCase cases[] = {
        {"", 0},
        {"abc", 0},
        {"$5", 0},
        {"--5", 0},
        {".", 0},
        {"-", 0},
        {"7", 7},
        {"-7", -7},
        {"+7", 7},
        {"  1615 198th Street N.E.", 1615198},
        {" - 5", -5},
        {"\t4\n2", 42},
        {"4\r2", 4},  // a carriage return is not skipped
        {"1.5", 1.5},
        {".5", 0.5},
        {"-.5", -0.5},
        {"1.2.3", 1.2},
        {"1,000", 1},
        {"12abc", 12},
        {"9772Hz", 9772},
        {"15.0 secs", 15},
        {"00012", 12},
        {"0.000", 0},
        {"1e3", 1000},
        {"1E+3", 1000},
        {"2.5D-1", 0.25},
        {"2.5d-1", 0.25},
        {"1 e 3", 1000},
        {"1e", 1},
        {"1e+", 1},
        {"1.5e3.2", 1500},
        {"1e-400", 0},
        {"1e400", DBL_MAX},
        {"-1e400", -DBL_MAX},
    };
    for (const ValCase& c : cases)
        EXPECT_EQ(Val(c.text), c.expected) << '"' << c.text << '"';
}

// "&H" or "&O" prefixes select the base, and a bare "&" means octal. A value that fits 16 bits
// reads as signed 16-bit, so "&HFFFF" is -1. One that fits 32 bits reads as signed 32-bit.
// Anything larger, such as "&H100000000", stays positive.
TEST(Val, ReadsHexadecimalAndOctalAsSixteenOrThirtyTwoBitValues)
{
    const ValCase cases[] = {
        {"&H1F", 31},       {"&h1f", 31},         {"&HFFFF", -1},     {"&H8000", -32768},
        {"&H7FFF", 32767},  {"&H10000", 65536},   {"&HFFFFFFFF", -1}, {"&H80000000", -2147483648.0},
        {"&H100000000", 4294967296.0},            {"&O17", 15},       {"&o17", 15},
        {"&17", 15},        {"&O177777", -1},     {"&H", 0},          {"&HG", 0},
        {"&", 0},           {"&H1FZ", 31},        {"&O8", 0},
    };
    for (const ValCase& c : cases)
        EXPECT_EQ(Val(c.text), c.expected) << '"' << c.text << '"';
}

TEST(Val, HandlesDigitStringsBeyondDoubleRange)
{
    // 401 digits clamp to DBL_MAX instead of becoming infinity; leading zeros do not count toward
    // the range.
    EXPECT_EQ(Val("1" + std::string(400, '0')), DBL_MAX);
    EXPECT_EQ(Val("0." + std::string(400, '0') + "1"), 0.0);
    EXPECT_DOUBLE_EQ(Val(std::string(40, '0') + "3.25"), 3.25);
}

TEST(Val, ReadsBackWhatStrWrites)
{
    // Each value listed must read back exactly from its Str text, including the E forms.
    for (const double v : {0.0, 7.0, -7.0, 0.01, -0.5, 2.5, 1e20, 1.5e-7, 123456789012345.0})
        EXPECT_EQ(Val(Str(v)), v) << v;
}

struct FormatCase {
    double value;
    const char* pattern;
    const char* expected;
};

// Here '#' is an optional digit, '0' a required one, a comma turns on grouping, '%' scales by 100,
// and a backslash or quotes make literals; other characters are copied. So 0 with "####" gives
// nothing. For 2 with "0.###" the point stays, giving "2.". For 2.675 the table expects "2.68",
// although the double nearest 2.675 lies just below it.
TEST(Format, LaysOutNumbersByPictures)
{
    const FormatCase cases[] = {
        // File numbers inside generated names.
        {3, "#### from ", "3 from "},
        {0, "#### from ", " from "},
        {12, "####", "12"},
        {0, "####", ""},
        {1, "# ", "1 "},
        {6, "# ", "6 "},
        // List keys.
        {5, "0000", "0005"},
        {10, "0000", "0010"},
        {12345, "0000", "12345"},
        // Counts with thousands separators.
        {1234567, "###,###,##0", "1,234,567"},
        {0, "###,###,##0", "0"},
        {999, "###,###,##0", "999"},
        {1000, "###,###,##0", "1,000"},
        {-1234567, "###,###,##0", "-1,234,567"},
        {1234567890123.0, "###,###,##0", "1,234,567,890,123"},
        {131328, "#,###,###,##0", "131,328"},
        {1000000, "#,##0", "1,000,000"},
        // Kilobytes sent: rounded to whole numbers, nothing for what rounds to 0.
        {0.4, "######", ""},
        {0.5, "######", "1"},
        {2.5, "######", "3"},
        {131.328, "######", "131"},
        // Time stamps and time-outs.
        {1, "#0:", "1:"},
        {0, "#0:", "0:"},
        {5.3, "#0.0", "5.3"},
        {59.6, "#0.0", "59.6"},
        {0, "#0.0", "0.0"},
        {1.9, "  0.0", "  1.9"},
        {15, "0.0", "15.0"},
        {2, "0.0", "2.0"},
        {1.95, "0.0", "2.0"},
        // Oscillator frequencies.
        {1.5, "#0.0##", "1.5"},
        {1.41, "#0.0##", "1.41"},
        {1.4142, "#0.0##", "1.414"},
        {10, "#0.0##", "10.0"},
        {0.75, "0.###", "0.75"},
        {2, "0.###", "2."},
        {1, "#.000", "1.000"},
        {0.5, "#.000", ".500"},
        {3.162, "#0.00", "3.16"},
        {31.62, "##0.0", "31.6"},
        {1000, "0000", "1000"},
        // Listing columns.
        {5, " ##0", " 5"},
        {123, " ##0", " 123"},
        {3, "#######", "3"},
        {0.123, "0.000  ", "0.123  "},
        {12.345, "#0.00  ", "12.35  "},
        {123.45, "000.0  ", "123.5  "},
        {1234.4, " 0000  ", " 1234  "},
        // Grid values.
        {7, "#0", "7"},
        {0, "#0", "0"},
        {99, "#0", "99"},
        // Rounding is half away from zero; a negative value that rounds to zero has no sign.
        {1234.5, "0", "1235"},
        {-1.25, "0.0", "-1.3"},
        {-0.04, "0.0", "0.0"},
        {2.675, "0.00", "2.68"},
        {0.999, "0.00", "1.00"},
        {9.96, "0.0", "10.0"},
        // Other picture characters.
        {0.25, "0%", "25%"},
        {5, "\\#0", "#5"},
        {5, "\"n=\"0", "n=5"},
        {1234, "##-##", "12-34"},
        {1e20, "0", "100000000000000000000"},
        {5, "no digits", "no digits"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(Format(c.value, c.pattern), c.expected)
            << c.value << " with \"" << c.pattern << '"';
}

// The int64 overload keeps every digit. 604 uses 2^53 + 1, which a double cannot hold.
TEST(Format, IntegersAreExact)
{
    EXPECT_EQ(Format(std::int64_t{3}, "#### from "), "3 from ");
    EXPECT_EQ(Format(std::int64_t{0}, "#### from "), " from ");
    EXPECT_EQ(Format(std::int64_t{1234567}, "###,###,##0"), "1,234,567");
    EXPECT_EQ(Format(std::numeric_limits<std::int64_t>::min(), "0"), "-9223372036854775808");
    EXPECT_EQ(Format(std::numeric_limits<std::int64_t>::max(), "#,##0"),
              "9,223,372,036,854,775,807");
    EXPECT_EQ(Format(9007199254740993LL, "0"), "9007199254740993");  // not representable as double
    // Plain int arguments pick the integer overload.
    EXPECT_EQ(Format(5, "0000"), "0005");
    EXPECT_EQ(Format(static_cast<std::int16_t>(42), "0000"), "0042");
}

// "General Number", matched without regard to case, and the empty pattern drop the sign blank that
// Str adds and keep the leading zero, as in "0.0625".
TEST(Format, GeneralNumberHasNoSignBlank)
{
    EXPECT_EQ(Format(0.0625, "General Number"), "0.0625");
    EXPECT_EQ(Format(2.0, "General Number"), "2");
    EXPECT_EQ(Format(32.0, "general number"), "32");
    EXPECT_EQ(Format(-0.5, ""), "-0.5");
    EXPECT_EQ(Format(1e20, ""), "1E+20");
    EXPECT_EQ(Format(7, ""), "7");
}

// Floats round from their 7-digit form, so 2.675f gives "2.68" and 0.5f * 3.0f + 0.5f, which is
// exactly 2, gives "2.".
TEST(Format, FloatsRoundFromTheirOwnDigits)
{
    EXPECT_EQ(Format(2.675f, "0.00"), "2.68");
    EXPECT_EQ(Format(1.41f, "#0.0##"), "1.41");
    EXPECT_EQ(Format(0.5f * 3.0f + 0.5f, "0.###"), "2.");
}

// Each '@' takes one character, filled right-aligned with blanks. Text longer than the
// placeholders is kept whole, and characters other than '@' are copied in place.
TEST(FormatText, FillsCharacterPlaceholdersFromTheRight)
{
    EXPECT_EQ(FormatText("5", "@@@"), "  5");
    EXPECT_EQ(FormatText("5", " @@"), "  5");
    EXPECT_EQ(FormatText("12", " @@"), " 12");
    EXPECT_EQ(FormatText("-24", "@@@@@"), "  -24");
    EXPECT_EQ(FormatText("12345", "@@@"), "12345");
    EXPECT_EQ(FormatText("", "@@"), "  ");
    EXPECT_EQ(FormatText("ab", "[@@@]"), "[ ab]");
}

// Only spaces are removed: tabs stay, and a NUL byte counts as content, not as a blank.
TEST(Text, TrimRemovesBlanksOnly)
{
    EXPECT_EQ(Trim("  a b  "), "a b");
    EXPECT_EQ(LTrim("  a b  "), "a b  ");
    EXPECT_EQ(RTrim("  a b  "), "  a b");
    EXPECT_EQ(Trim("\ta\t"), "\ta\t");
    EXPECT_EQ(Trim("    "), "");
    EXPECT_EQ(LTrim(""), "");
    EXPECT_EQ(RTrim(std::string("A\0 ", 3)), std::string("A\0", 2));
}

// Only the ASCII letters change; bytes above 127 pass through unchanged.
TEST(Text, CaseChangesTouchAsciiLettersOnly)
{
    EXPECT_EQ(UCase("abc xyz 09"), "ABC XYZ 09");
    EXPECT_EQ(LCase("ABC XYZ 09"), "abc xyz 09");
    EXPECT_EQ(UCase("\xe9\xff"), "\xe9\xff");
    EXPECT_EQ(LCase("\xc9\xdf"), "\xc9\xdf");
}

// Positions are 1-based. Mid("abc", 0, 2) covers positions 0 and 1, so only "a" remains, and a
// span wholly before position 1 is empty. The extremes tested at 672 to 674 must not overflow.
TEST(Text, LeftRightAndMidClampTheirArguments)
{
    EXPECT_EQ(Left("abc", 2), "ab");
    EXPECT_EQ(Left("abc", 0), "");
    EXPECT_EQ(Left("abc", -1), "");
    EXPECT_EQ(Left("abc", 5), "abc");
    EXPECT_EQ(Right("abc", 2), "bc");
    EXPECT_EQ(Right("abc", -3), "");
    EXPECT_EQ(Right("abc", 99), "abc");
    EXPECT_EQ(Mid("abcdef", 2, 3), "bcd");
    EXPECT_EQ(Mid("abcdef", 5), "ef");
    EXPECT_EQ(Mid("abc", 4), "");
    EXPECT_EQ(Mid("abc", 0, 2), "a");
    EXPECT_EQ(Mid("abc", -5, 2), "");
    EXPECT_EQ(Mid("abc", 2, -1), "");
    EXPECT_EQ(Mid("abc", 2, std::numeric_limits<std::int64_t>::max()), "bc");
    EXPECT_EQ(Mid("abc", std::numeric_limits<std::int64_t>::max(), 5), "");
    EXPECT_EQ(Mid("abc", std::numeric_limits<std::int64_t>::min(), 5), "");
}

TEST(Text, SetMidOverwritesWithoutChangingTheLength)
{
    // SetMid writes as many characters as the smallest of the length, the replacement and the room
    // left. A negative length means the whole replacement. So on "abcdef", SetMid at 2 with "XY"
    // writes two characters, and SetMid at 5 with "XYZ" has room for only "XY". A start of 0 or
    // past the end changes nothing.
    std::string s = "abcdef";
    SetMid(s, 2, 6, "XY");
    EXPECT_EQ(s, "aXYdef");
    SetMid(s, 5, -1, "XYZ");
    EXPECT_EQ(s, "aXYdXY");
    SetMid(s, 1, 1, "QRS");
    EXPECT_EQ(s, "QXYdXY");
    SetMid(s, 0, 2, "!!");
    SetMid(s, 7, 2, "!!");
    EXPECT_EQ(s, "QXYdXY");
}

TEST(Text, CountdownOverwritesTheTailOfAStatusText)
{
    // A waiting text with its count-down tail; the remaining seconds replace the hyphen and
    // the four blanks after it.
    std::string text = std::string("Waiting for bank") + " -       secs. left to timeout";
    // The text is 46 bytes long, so the start is 18, the hyphen. Format(1.9, "  0.0") gives "
    // 1.9", five bytes, so only the hyphen and the four blanks after it are overwritten.
    SetMid(text, static_cast<std::int64_t>(text.size()) - 28, 6, Format(1900 / 1000.0, "  0.0"));
    EXPECT_EQ(text, "Waiting for bank   1.9   secs. left to timeout");
}

TEST(Text, SpaceAndString)
{
    EXPECT_EQ(Space(3), "   ");
    EXPECT_EQ(Space(0), "");
    // Negative counts give an empty string, not an error.
    EXPECT_EQ(Space(-4), "");
    EXPECT_EQ(String(3, '*'), "***");
    EXPECT_EQ(String(-1, '*'), "");
}

TEST(Robustness, ArbitraryPatternsAndTextsAreHandled)
{
    // Patterns and texts of picture characters, digits and odd bytes in any order; the
    // point is that nothing reads out of bounds or misbehaves (the sanitizer build checks).
    std::mt19937 rng(12345);
    // The alphabet mixes picture characters, signs, exponent letters, radix prefixes, a tab, a
    // line feed and byte 0xFF. The fixed seed makes every run draw the same cases.
    const std::string alphabet = "0#.,%\\\"@ eE+-&HhOoDd19\t\n\xff";
    auto randomText = [&](std::size_t maxLen) {
        std::string t(rng() % (maxLen + 1), ' ');
        for (char& c : t)
            c = alphabet[rng() % alphabet.size()];
        return t;
    };
    const double values[] = {0.0, -0.0, 0.5, -1.5, 1234567.891, 1e-300, -1e300, 9.999999e15,
                             std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    for (int i = 0; i < 20000; ++i) {
        const std::string pattern = randomText(12);
        const std::string text = randomText(20);
        // The values cycle in order, so infinity and NaN reach Format as well.
        const double v = values[static_cast<std::size_t>(i) % std::size(values)];
        const std::string laidOut = Format(v, pattern);
        // -1e300 with a required digit yields 301 digits. Up to 100 group separators and a sign
        // stay well under the margin of 500.
        EXPECT_LE(laidOut.size(), pattern.size() + 500) << pattern;  // 301 digits and separators
        (void)Format(static_cast<std::int64_t>(rng()) - (1LL << 31), pattern);
        (void)FormatText(text, pattern);
        const double read = Val(text);
        EXPECT_FALSE(std::isnan(read)) << text;
        std::string target = text;
        // Values from -5 to 24 cover negative, zero, in-range and past-end positions and lengths
        // for texts of at most 20 bytes.
        auto smallNumber = [&] { return static_cast<std::int64_t>(rng() % 30) - 5; };
        SetMid(target, smallNumber(), smallNumber(), pattern);
        EXPECT_EQ(target.size(), text.size());
        (void)Mid(text, smallNumber(), smallNumber());
    }
}

// fromBytes maps each byte to the QChar of the same code and toBytes maps it back, so all 256
// bytes survive the round trip. A character beyond Latin-1 becomes '?'.
TEST(Latin1, EveryByteSurvivesTheWayThroughQString)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const QString text = fromBytes(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(text.at(0xE9), QChar(0xE9));
    EXPECT_EQ(toBytes(text), all);
    EXPECT_EQ(fromBytes("ab"), QStringLiteral("ab"));
    EXPECT_EQ(toBytes(QString(QChar(0x20AC))), "?");  // beyond Latin-1
}

TEST(Latin1, TextsAreCutOnALetterNeverInsideOne)
{
    // Letters of one, two, three and four bytes, and an e with a combining acute; then the
    // same after a byte order mark, which the reader does not show: it is no letter, and
    // stays whole with the first letter.
    const std::string bom = "\xEF\xBB\xBF";
    for (const std::string& lead : {std::string(), bom}) {
        SCOPED_TRACE(lead.size());
        const std::string text = lead + "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x8E\xB9""e\xCC\x81";
        // These are the byte offsets where each of the five letters ends; the last letter is 'e'
        // plus a combining mark, three bytes counted as one letter.
        std::size_t ends[] = {0, 1, 3, 6, 10, 13};
        // Every end except the first is shifted by the byte-order mark, so the mark stays with the
        // first letter and a cut at zero bytes is still empty.
        std::for_each(std::begin(ends) + 1, std::end(ends), [&](std::size_t& end) { end += lead.size(); });
        EXPECT_EQ(letterCount(text), 5U);
        for (std::size_t n = 0; n <= 6; ++n)
            EXPECT_EQ(leftLetters(text, n), text.substr(0, ends[std::min<std::size_t>(n, 5)])) << n;
        // cutText keeps the longest prefix that ends on a letter boundary within the byte limit:
        // upper_bound minus one finds the largest end not above that limit. For example, 5 bytes
        // with no mark keep 3, the first two letters.
        for (std::size_t bytes = 0; bytes <= text.size(); ++bytes)
            EXPECT_EQ(cutText(text, bytes),
                      text.substr(0, *(std::upper_bound(std::begin(ends), std::end(ends), bytes) - 1)))
                << bytes;
    }
    // The mark alone has no letters, yet leftLetters keeps it whole when asked for one letter.
    EXPECT_EQ(letterCount(bom), 0U);
    EXPECT_EQ(leftLetters(bom, 1), bom);
    EXPECT_EQ(leftLetters(bom + "ab", 0), "");
    // Not UTF-8: each byte is a letter.
    EXPECT_EQ(letterCount("\xE9t\xE9 \xC3"), 5U);
    // Bytes that do not form valid UTF-8 each count as a letter, so two letters are the first two
    // bytes.
    EXPECT_EQ(leftLetters("\xE9t\xE9 \xC3", 2), "\xE9t");
}

}  // namespace
