/*
 * Produces damaged variants of a text for fuzz tests. mutate() applies one to three random edits
 * in a row. Each edit splits the current text into whitespace-separated tokens, then flips, cuts,
 * swaps, replaces, deletes or doubles bytes or tokens, or inserts an overlong line or a token from
 * hostileTokens(). All randomness goes through below(), drawn from the generator seeded in the
 * constructor.
 */
#include "TextMutator.h"

#include <cctype>
#include <cstdlib>

namespace {

// Long enough to overflow any fixed-size line buffer, short enough to keep a test fast.
const size_t LONG_LINE_LENGTH = 100000;

// below(NUM_EDITS) draws uniformly from the nine edits listed before NUM_EDITS.
enum Edit {
    FLIP_BYTE,
    TRUNCATE,
    SWAP_TOKENS,
    REPLACE_TOKEN,
    DELETE_TOKEN,
    DOUBLE_TOKEN,
    LONG_LINE,
    REPLACE_VALUE,
    INSERT_TOKEN,
    NUM_EDITS
};

} // namespace

TextMutator::TextMutator(uint32_t seed) : random(seed) {}

std::vector<std::string> const& TextMutator::hostileTokens()
{
    // No mesh size of a few thousand: a mutated file may allocate a refused mesh, never a huge one.
    static const std::vector<std::string> values = {
        "nan",     "-nan",       "NaN",         "inf",        "-inf",       "infinity",
        "1e308",   "-1e308",     "1e309",       "4.9e-324",   "-0",         "0",
        "-1",      "2147483647", "-2147483648", "2147483648", "4294967297", "99999999999999999999999",
        "1000000", "-1000000",   "0x1p3",       "1e",         "--1",        "+",
        "-",       ".",          "1.5.5",       "1,5",        "3"};
    return values;
}

int TextMutator::iterations(int defaultCount)
{
    char const* text = std::getenv("QUELMAR_FUZZ_ITERATIONS");
    if (!text)
        return defaultCount;
    // A non-numeric or non-positive value gives 0 or less from atoi and falls back to the default.
    int const count = std::atoi(text);
    return count > 0 ? count : defaultCount;
}

size_t TextMutator::below(size_t count)
{
    // Uniform over 0 to count - 1, and 0 for an empty range. With count equal to the text's size,
    // TRUNCATE keeps at most size - 1 bytes.
    return count == 0 ? 0 : std::uniform_int_distribution<size_t>(0, count - 1)(random);
}

// Each pair is a token's start and one past its end: "a=1  b" gives (0, 3) and (5, 6). Each char
// is cast to unsigned char before isspace.
std::vector<std::pair<size_t, size_t>> TextMutator::tokens(std::string const& text)
{
    std::vector<std::pair<size_t, size_t>> found;
    size_t position = 0;
    while (position < text.size()) {
        while (position < text.size() && std::isspace(static_cast<unsigned char>(text[position])))
            ++position;
        size_t const start = position;
        while (position < text.size() && !std::isspace(static_cast<unsigned char>(text[position])))
            ++position;
        if (position > start)
            found.emplace_back(start, position);
    }
    return found;
}

std::string TextMutator::mutate(std::string const& text)
{
    std::string result = text;
    // Each edit works on the result of the one before.
    size_t const count = 1 + below(3);
    for (size_t k = 0; k < count; ++k)
        edit(result);
    return result;
}

std::vector<unsigned char> TextMutator::mutateBytes(std::vector<unsigned char> const& bytes)
{
    // The bytes pass through a string unchanged, zero bytes included.
    std::string const mutated = mutate(std::string(bytes.begin(), bytes.end()));
    return std::vector<unsigned char>(mutated.begin(), mutated.end());
}

void TextMutator::edit(std::string& text)
{
    std::vector<std::pair<size_t, size_t>> const found = tokens(text);
    std::vector<std::string> const& hostile = hostileTokens();
    Edit const kind = static_cast<Edit>(below(NUM_EDITS));
    // An empty text, or a text of whitespace only when the edit needs a token, gets a hostile
    // token appended instead.
    if (text.empty() || (found.empty() && kind != LONG_LINE && kind != INSERT_TOKEN)) {
        text += hostile[below(hostile.size())];
        return;
    }
    switch (kind) {
    case FLIP_BYTE:
        text[below(text.size())] = static_cast<char>(below(256));
        break;
    case TRUNCATE:
        text.resize(below(text.size()));
        break;
    case SWAP_TOKENS: {
        std::pair<size_t, size_t> first = found[below(found.size())];
        std::pair<size_t, size_t> second = found[below(found.size())];
        // With the tokens ordered by start, the later one is replaced first so the earlier one's
        // offsets still hold: "ab c" with (0, 2) and (3, 4) becomes "ab ab", then "c ab". Picking
        // the same token twice changes nothing.
        if (first.first > second.first)
            std::swap(first, second);
        if (first.first == second.first)
            break;
        std::string const a = text.substr(first.first, first.second - first.first);
        std::string const b = text.substr(second.first, second.second - second.first);
        text.replace(second.first, b.size(), a);
        text.replace(first.first, a.size(), b);
        break;
    }
    case REPLACE_TOKEN: {
        std::pair<size_t, size_t> const token = found[below(found.size())];
        text.replace(token.first, token.second - token.first, hostile[below(hostile.size())]);
        break;
    }
    case DELETE_TOKEN: {
        std::pair<size_t, size_t> const token = found[below(found.size())];
        text.erase(token.first, token.second - token.first);
        break;
    }
    case DOUBLE_TOKEN: {
        std::pair<size_t, size_t> const token = found[below(found.size())];
        // The copy goes right after the token, with a space before it: "ab c" with (0, 2) becomes
        // "ab ab c".
        text.insert(token.second, " " + text.substr(token.first, token.second - token.first));
        break;
    }
    case LONG_LINE:
        // The insertion point may be anywhere, the end included, even inside a token.
        text.insert(below(text.size() + 1), "\n" + std::string(LONG_LINE_LENGTH, below(2) ? '9' : 'x') + "\n");
        break;
    case REPLACE_VALUE: {
        // The value of a "key=value" token, as in settings files.
        std::pair<size_t, size_t> const token = found[below(found.size())];
        size_t const equals = text.find('=', token.first);
        // No '=' inside the token (npos included) leaves the text as it is. For "k=5" at (0, 3),
        // the "5" is replaced.
        if (equals >= token.second)
            break;
        text.replace(equals + 1, token.second - equals - 1, hostile[below(hostile.size())]);
        break;
    }
    case INSERT_TOKEN:
    // NUM_EDITS is never drawn; it shares the insertion so that the switch covers every
    // enumerator.
    case NUM_EDITS:
        text.insert(below(text.size() + 1), " " + hostile[below(hostile.size())] + " ");
        break;
    }
}
