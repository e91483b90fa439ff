// The guarded XML reader of presets and the host state: what it refuses before the framework's
// reader sees it (inputs that make that reader recurse without bound, expand entities, loop for
// ever or read past malformed text), and that everything this product writes still passes.

#include "presets/ZRTPresetXml.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
// Wraps juce::String::repeatedString so a case can build deep nesting or long runs of siblings
// inside one table entry.
juce::String repeated (const char* text, int times)
{
    return juce::String::repeatedString (text, times);
}
} // namespace

// Each case is either accepted, with a non-null element and an empty failure, or refused, with a
// null element and a failure containing its phrase. Matching is by substring, so a refusal message
// may carry more detail than the phrase.
TEST (PresetXml, RefusesWhatTheReaderCannotTakeAndAcceptsWellFormedDocuments)
{
    struct Case
    {
        const char* label;
        juce::String text;
        const char* refusal; // nullptr: accepted
    };

    // The depth boundary is exact. In "64 levels", 63 opening "<a>" plus the self-closing "<b/>"
    // make 64 nested elements and must pass. "65 levels" opens one more and must be refused. The
    // 10000 "<a/>" siblings check that closed elements give their depth back.
    const Case cases[] = {
        { "a preset", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Pellix><Meta VERSION=\"1.3.0\" TAGS=\"a;b\"/>"
                      "<App_State><Parameters/></App_State></Pellix>", nullptr },
        { "comments and CDATA anywhere", "<!-- <?x?> <!DOCTYPE --><a><!-- <b><b><b> --><![CDATA[<?x?><!ENTITY>]]>t</a>", nullptr },
        { "'>' and quotes in attribute values", "<a b=\"x > y\" c='\"'/>", nullptr },
        { "tabs and line ends", "<a\tb=\"1\"\r\n/>", nullptr },
        { "64 levels", repeated ("<a>", 63) + "<b/>" + repeated ("</a>", 63), nullptr },
        { "65 levels", repeated ("<a>", 65) + repeated ("</a>", 65), "nested deeper" },
        { "deep without closing tags", repeated ("<a>", 100000), "nested deeper" },
        { "self-closing siblings are not nesting", "<r>" + repeated ("<a/>", 10000) + "</r>", nullptr },
        { "a document type", "<!DOCTYPE a><a/>", "declaration" },
        { "an entity bomb", "<!DOCTYPE a [<!ENTITY x \"&x;&x;\">]><a b=\"&x;\"/>", "declaration" },
        { "a declaration after the root", "<a/><!ENTITY x \"y\">", "declaration" },
        { "a processing instruction among children", "<a><?x?>t<b", "processing instruction" },
        { "a processing instruction after an element", "<a/><?x?>", "processing instruction" },
        { "a '<' inside a tag", "<a b=\"<?x?>\"/>", "'<' inside a tag" },
        { "an unbalanced quote hiding tags", "<a b=\"1<c><d>", "'<' inside a tag" },
        { "a control character", juce::String ("<a \x01 b=\"1\"/>"), "control character" },
        { "a control character in text", juce::String ("<a>\x07</a>"), "control character" },
        { "empty", "", "empty" },
        { "not XML", "hello", "not XML" },
        { "unterminated", "<a><b>", "not XML" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto result = ZRTPresetXml::parseText (c.text);

        // Both fields are checked on each side, so a caller may test either the element or the
        // failure and reach the same verdict.
        if (c.refusal == nullptr)
        {
            // Streaming the failure prints the reason when a document that should pass is refused.
            EXPECT_NE (result.element, nullptr) << result.failure;
            EXPECT_TRUE (result.failure.isEmpty());
        }
        else
        {
            EXPECT_EQ (result.element, nullptr);
            EXPECT_TRUE (result.failure.contains (c.refusal)) << result.failure;
        }
    }
}

// Whole messages are compared, for the decoded text and for a file of the same bytes, because the
// two paths word some cases differently. Empty or mark-only bytes give "empty file" from a file,
// and blank bytes give "white space only", while as text all three are "empty text".
TEST (PresetXml, AFailureAlwaysSaysWhyTheTextOrFileCouldNotBeRead)
{
    struct Case
    {
        const char* label;
        std::string bytes;
        const char* asText; // the failure of the text the bytes decode to
        const char* asFile; // the failure of a file holding the bytes
    };

    // The "binary data from a zero byte on" case passes an explicit length of 8 because a
    // std::string built from the bare literal would stop at its leading zero. decodeUtf8 ends at
    // that zero, so the text case is empty, while the file case names the zero byte.
    const Case cases[] = {
        { "empty", "", "empty text", "empty file" },
        { "white space only", " \r\n\t ", "empty text", "white space only" },
        { "a byte-order mark only", "\xef\xbb\xbf", "empty text", "empty file" },
        { "a form feed and a line feed", "\f\n", "empty text", "white space only" },
        { "binary data from a zero byte on", std::string ("\0\x9f\x01\xff<a/>", 8), "empty text", "not XML (a zero byte before any text)" },
        { "binary data without a zero byte", "\xff\xfe\x80\x81", "not XML (no element found)", "not XML (no element found)" },
        { "words without an element", "just some words", "not XML (no element found)", "not XML (no element found)" },
        { "a declaration and a comment only", "<?xml version=\"1.0\"?>\n<!-- nothing -->", "not XML (no element found)",
          "not XML (no element found)" },
        { "an element without its end", "<a><b>", "not XML (unmatched tags)", "not XML (unmatched tags)" },
        { "cut off inside a tag", "<?xml version=\"1.0\"?>\n<ZRTPellixNode><Node_Properties", "not XML (unmatched tags)",
          "not XML (unmatched tags)" },
    };

    const pellix::test::TemporaryFolder temporary ("pellix-preset-xml");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto asText = ZRTPresetXml::parseText (ZRTPresetXml::decodeUtf8 (c.bytes.data(), c.bytes.size()));
        EXPECT_EQ (asText.element, nullptr);
        EXPECT_EQ (asText.failure, c.asText);

        // Every case writes the same file in the one temporary folder, replacing the previous
        // case's bytes.
        const auto file = temporary.getRoot().getChildFile ("Unreadable.xml");
        // The framework deletes a file it is asked to fill with nothing.
        ASSERT_TRUE (c.bytes.empty() ? file.deleteFile() && file.create().wasOk() : file.replaceWithData (c.bytes.data(), c.bytes.size()));
        // parseFile reads and decodes the bytes itself, so this checks its own empty, blank and
        // zero-byte handling rather than reusing the text result.
        const auto asFile = ZRTPresetXml::parseFile (file);
        EXPECT_EQ (asFile.element, nullptr);
        EXPECT_EQ (asFile.failure, c.asFile);

        // Rejects messages built from an empty detail, such as a reason with nothing between its
        // parentheses or quotes.
        for (const auto& failure : { asText.failure, asFile.failure })
            EXPECT_FALSE (failure.contains ("()") || failure.contains ("''")) << failure;
    }
}

// Valid sequences pass through unchanged. A leading byte-order mark is dropped, decoding stops at
// the first zero, and each byte of a rejected sequence becomes one replacement sequence. For
// example, "truncated at the end" keeps 'a' and replaces the two leftover bytes with two
// replacement sequences, and the four bytes beyond the range give four.
TEST (PresetXml, Utf8IsCheckedBeforeAnyoneReadsIt)
{
    struct Case
    {
        const char* label;
        std::vector<unsigned char> bytes;
        const char* expected; // as UTF-8
    };

    const Case cases[] = {
        { "plain", { 'a', 'b' }, "ab" },
        { "two-byte", { 0xc3, 0xa9 }, "\xc3\xa9" },
        { "four-byte", { 0xf0, 0x9f, 0x8e, 0xb5 }, "\xf0\x9f\x8e\xb5" },
        { "byte-order mark dropped", { 0xef, 0xbb, 0xbf, '<', 'a', '/', '>' }, "<a/>" },
        { "ends at the first zero", { 'a', 0, 'b' }, "a" },
        { "truncated at the end", { 'a', 0xf0, 0x9f }, "a\xef\xbf\xbd\xef\xbf\xbd" },
        { "stray continuation", { 0x80, 'a' }, "\xef\xbf\xbd" "a" },
        { "overlong", { 0xc0, 0xaf }, "\xef\xbf\xbd\xef\xbf\xbd" },
        { "surrogate", { 0xed, 0xa0, 0x80 }, "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd" },
        { "beyond U+10FFFF", { 0xf4, 0x90, 0x80, 0x80 }, "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd" },
        { "invalid lead", { 0xff, 'x' }, "\xef\xbf\xbd" "x" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto text = ZRTPresetXml::decodeUtf8 (c.bytes.data(), c.bytes.size());
        EXPECT_EQ (text, juce::String::fromUTF8 (c.expected));
        // Validates the decoded bytes on their own terms, so a mistaken expected value cannot hide
        // output that is not valid UTF-8.
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), (int) text.getNumBytesAsUTF8()));
    }

    // A null pointer with a non-zero size must give an empty string.
    EXPECT_EQ (ZRTPresetXml::decodeUtf8 (nullptr, 10), juce::String());
}

// parseFile applies the same refusals as parseText, shown here by the entity declaration. It also
// adds a size limit and reports a missing path or a directory as "no such file".
TEST (PresetXml, FilesAreReadWithTheSameChecksAndASizeLimit)
{
    const pellix::test::TemporaryFolder temporary ("pellix-preset-xml");
    const auto& folder = temporary.getRoot();

    const auto good = folder.getChildFile ("Good.xml");
    good.replaceWithText ("<Pellix><Meta/></Pellix>");
    EXPECT_NE (ZRTPresetXml::parseFile (good).element, nullptr);

    const auto bomb = folder.getChildFile ("Bomb.xml");
    bomb.replaceWithText ("<!DOCTYPE a [<!ENTITY x \"&x;\">]><a>&x;</a>");
    EXPECT_TRUE (ZRTPresetXml::parseFile (bomb).failure.contains ("declaration"));

    const auto huge = folder.getChildFile ("Huge.xml");
    {
        juce::FileOutputStream out (huge);
        ASSERT_TRUE (out.openedOk());
        // Writing one byte past maxFileBytes makes the file longer than the limit without building
        // its contents in memory. The inner scope closes the stream before parseFile reads the
        // file.
        out.setPosition (ZRTPresetXml::maxFileBytes + 1);
        out.writeByte (0);
    }
    EXPECT_TRUE (ZRTPresetXml::parseFile (huge).failure.contains ("larger than"));
    EXPECT_TRUE (ZRTPresetXml::parseFile (folder.getChildFile ("Missing.xml")).failure.contains ("no such file"));
    EXPECT_TRUE (ZRTPresetXml::parseFile (folder).failure.contains ("no such file"));

    juce::XmlElement parent ("Root");
    parent.createNewChildElement ("Other");
    auto* meta = parent.createNewChildElement ("mEtA");
    parent.createNewChildElement ("Meta");
    // Two children match "META" ignoring case. The expected pointer is "mEtA", the earlier one in
    // child order, so the first match must win.
    EXPECT_EQ (ZRTPresetXml::findChildIgnoringCase (parent, "META"), meta);
    EXPECT_EQ (ZRTPresetXml::findChildIgnoringCase (parent, "Nothing"), nullptr);
}
