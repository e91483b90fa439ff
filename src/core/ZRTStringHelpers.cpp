/*
 * Converts display names between letter cases using the character classes of one fixed locale,
 * created once and shared by every call through a function-local static. ASCII characters are
 * classified and mapped by hand; other characters go to the wide-character functions of that
 * locale, or count as no class and keep their case when no locale could be created. Capitalized
 * and sentence case lower the whole text first, then raise the letters that start words or the
 * text, and can afterwards restore the listed spelling of special words. A separate helper
 * replaces runs of control characters with single spaces.
 */
#include "core/ZRTStringHelpers.h"

#include <locale.h>
#include <wctype.h>

namespace
{
/** Character classes of one fixed locale, so that the host's locale cannot change a name's
    case (the C locale knows no letters beyond ASCII). */
class FixedCharacterClasses
{
public:
    FixedCharacterClasses()
    {
        // Tries the names in order and keeps the first one the system knows; if none is known,
        // mLocale stays null.
        for (const auto* name : { "C.UTF-8", "C.utf8", "en_US.UTF-8" })
            if ((mLocale = ::newlocale (LC_CTYPE_MASK, name, static_cast<locale_t> (nullptr))) != static_cast<locale_t> (nullptr))
                break;
    }

    ~FixedCharacterClasses()
    {
        if (mLocale != static_cast<locale_t> (nullptr))
            ::freelocale (mLocale);
    }

    // Below 128 the classes are fixed by hand, so ASCII results do not depend on which locale was
    // found: white space is the space and the codes 9 to 13.
    bool isSpace (juce::juce_wchar c) const { return c < 128 ? (c == ' ' || (c >= 9 && c <= 13)) : has() && ::iswspace_l (static_cast<wint_t> (c), mLocale) != 0; }
    bool isPunct (juce::juce_wchar c) const { return c < 128 ? ((c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126)) : has() && ::iswpunct_l (static_cast<wint_t> (c), mLocale) != 0; }
    bool isLetter (juce::juce_wchar c) const { return c < 128 ? ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) : has() && ::iswalpha_l (static_cast<wint_t> (c), mLocale) != 0; }

    juce::juce_wchar toUpper (juce::juce_wchar c) const
    {
        if (c < 128)
            return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;

        return has() ? static_cast<juce::juce_wchar> (::towupper_l (static_cast<wint_t> (c), mLocale)) : c;
    }

    juce::juce_wchar toLower (juce::juce_wchar c) const
    {
        if (c < 128)
            return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;

        return has() ? static_cast<juce::juce_wchar> (::towlower_l (static_cast<wint_t> (c), mLocale)) : c;
    }

private:
    bool has() const noexcept { return mLocale != static_cast<locale_t> (nullptr); }

    locale_t mLocale = static_cast<locale_t> (nullptr);
};

const FixedCharacterClasses& classes()
{
    // Built on first use; the language makes this initialisation thread-safe, so any thread may
    // call the helpers.
    static const FixedCharacterClasses instance;
    return instance;
}

// Skips leading white space forward, then walks back from the terminating null over trailing white
// space; a text of white space only leaves start at its end and gives an empty string.
juce::String trimWhitespace (const juce::String& text)
{
    const auto& cc = classes();
    auto start = text.getCharPointer();

    while (! start.isEmpty() && cc.isSpace (*start))
        ++start;

    auto end = start.findTerminatingNull();

    while (end > start)
    {
        auto previous = end;
        --previous;

        if (! cc.isSpace (*previous))
            break;

        end = previous;
    }

    return juce::String (start, end);
}
} // namespace

juce::String ZRTStringHelpers::toLowerCase (const juce::String& text)
{
    const auto& cc = classes();
    juce::String result;
    result.preallocateBytes (static_cast<size_t> (text.getNumBytesAsUTF8()) + 4);

    for (auto c : text)
        result += juce::String::charToString (cc.toLower (c));

    return result;
}

juce::String ZRTStringHelpers::toUpperCase (const juce::String& text)
{
    const auto& cc = classes();
    juce::String result;
    result.preallocateBytes (static_cast<size_t> (text.getNumBytesAsUTF8()) + 4);

    for (auto c : text)
        result += juce::String::charToString (cc.toUpper (c));

    return result;
}

juce::String ZRTStringHelpers::_keepSpecialWords (const juce::String& text)
{
    juce::StringArray words;
    words.addTokens (text, " ", {});

    // A text of spaces only gives no tokens; nothing to replace then.
    for (auto& word : words)
        for (const auto& special : ZRTTextCaseSpecialWords)
            if (word.equalsIgnoreCase (special))
            {
                // Takes the list's spelling, e.g. "Lfo" or "lfo" becomes "LFO"; only whole
                // space-separated tokens match, so "Lfo," keeps its case.
                word = special;
                break;
            }

    return text.isEmpty() ? text : words.joinIntoString (" ");
}

juce::String ZRTStringHelpers::toCapitalizedCase (const juce::String& text, bool keepSpecialWords, bool trim)
{
    const auto& cc = classes();
    // Lowering first leaves every letter that is not at a word start in lower case, e.g. "hELLO
    // wORLD" gives "Hello World".
    auto lowered = toLowerCase (text);

    if (trim)
        lowered = trimWhitespace (lowered);

    juce::String result;
    result.preallocateBytes (static_cast<size_t> (lowered.getNumBytesAsUTF8()) + 4);
    bool atWordStart = true;

    for (auto c : lowered)
    {
        // Punctuation counts as a word break, so "don't" gives "Don'T". A digit also uses up the
        // word start: "3d" stays "3d".
        if (cc.isSpace (c) || cc.isPunct (c))
        {
            atWordStart = true;
        }
        else if (atWordStart)
        {
            c = cc.toUpper (c);
            atWordStart = false;
        }

        result += juce::String::charToString (c);
    }

    if (keepSpecialWords)
    {
        // With trim set, the text is trimmed both before and after the special-word pass, so the
        // result has no white space at its edges.
        if (trim)
            result = trimWhitespace (result);

        result = _keepSpecialWords (result);
    }

    return trim ? trimWhitespace (result) : result;
}

juce::String ZRTStringHelpers::toSentenceCase (const juce::String& text, bool keepSpecialWords, bool)
{
    const auto& cc = classes();
    // Trims whatever the unnamed third argument says.
    const auto lowered = trimWhitespace (toLowerCase (text));

    if (lowered.isEmpty())
        return lowered;

    juce::String result;
    result.preallocateBytes (static_cast<size_t> (lowered.getNumBytesAsUTF8()) + 4);
    bool capitalised = false;

    for (auto c : lowered)
    {
        // Only the first letter is raised, past any leading digits or punctuation: "'90s music"
        // gives "'90S music".
        if (! capitalised && cc.isLetter (c))
        {
            c = cc.toUpper (c);
            capitalised = true;
        }

        result += juce::String::charToString (c);
    }

    if (keepSpecialWords)
        result = _keepSpecialWords (trimWhitespace (result));

    return trimWhitespace (result);
}

juce::String ZRTStringHelpers::convertCase (const juce::String& text, ZRTTextCase textCase)
{
    switch (textCase)
    {
        case ZRTTextCase::Unchanged:                      return text;
        case ZRTTextCase::Lower:                          return toLowerCase (text);
        case ZRTTextCase::Upper:                          return toUpperCase (text);
        case ZRTTextCase::Capitalized:                    return toCapitalizedCase (text, false, true);
        case ZRTTextCase::CapitalizedKeepingSpecialWords: return toCapitalizedCase (text, true, true);
        case ZRTTextCase::Sentence:                       return toSentenceCase (text, false, true);
        case ZRTTextCase::SentenceKeepingSpecialWords:    return toSentenceCase (text, true, true);
        // Values outside the enum, which the int overload can pass, return the text unchanged.
        default:                                          return text;
    }
}

juce::String ZRTStringHelpers::withoutControlCharacters (const juce::String& text)
{
    // The C0 codes below 0x20, plus DEL and the C1 range from 0x7f to 0x9f.
    const auto isControl = [] (juce::juce_wchar c) { return c < 0x20 || (c >= 0x7f && c < 0xa0); };

    juce::String shown;
    bool inControlRun = false;
    bool anyControl = false;

    for (const auto c : text)
    {
        if (isControl (c))
        {
            // Only the first character of a run adds a space, so "a\r\nb" gives "a b".
            if (! inControlRun)
                shown << ' ';

            inControlRun = true;
            anyControl = true;
        }
        else
        {
            shown << juce::String::charToString (c);
            inControlRun = false;
        }
    }

    // Returns the input itself when it held no control character.
    return anyControl ? shown : text;
}
